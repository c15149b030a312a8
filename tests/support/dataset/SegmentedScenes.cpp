/*
 * Turns one dataset scene into the image statement a labelling run starts from, and then into the
 * segmenter's answer to it. loaded writes the scene into the folder through write, reads its JPEG
 * back as BGR pixels, and wraps them with a meta frame and an ancillary frame that holds the
 * decoded annotations. segmented takes that statement, splits it into its image parts and hands
 * them to a grid segmenter worker whose superpixel size is the step. Each failed step returns null
 * at once, and the files written stay in the folder.
 */
#include "tests/support/dataset/SegmentedScenes.h"

#include "framework/substrate/MRKCBinary.h"
#include "framework/substrate/MRKCSymbol.h"
#include "framework/substrate/MRKFTerms.h"
#include "imagekit/IMKFImageLoad.h"
#include "modules/vision/segmenter/QAVCGRIDSegmenterWorker.h"

namespace dataset {

Ref<MRKCStatement> loaded(const Scene& scene, const std::string& folder) {
  // Writing first means the pixels come from the JPEG as it stands in the folder, so they match
  // what any reader of the folder decodes, not the scene's pixels before encoding.
  if (!write({scene}, folder, nullptr)) return nullptr;
  Ref<LLKCData> pixels;
  uint32_t width = 0, height = 0;
  const std::string path = folder + "/" + scene.name + ".jpg";
  // A nonzero return is a failed load; pixels, width and height are then never used.
  if (IMKFImageLoadFromFile(path.c_str(), IMKPixelFormatBGR, &pixels, &width, &height) != 0) return nullptr;

  Ref<MRKCFrame> meta = MRKCFrame::frame();
  (void)meta->store(MRKCSymbol::symbolWithValue("bgr").get(), "format");
  MRKFFrameStoreUint(meta.get(), "width", width);
  MRKFFrameStoreUint(meta.get(), "height", height);
  MRKFFrameStoreUint(meta.get(), "frameid", 1);
  (void)meta->store(MRKCString::stringWithValue(scene.name + ".jpg").get(), "sample");
  Ref<MRKCFrame> ancillary = MRKCFrame::frame();
  // The annotations are JSON text decoded into a frame; text that does not decode gives null here,
  // and so a null statement.
  Ref<MRKCFrame> coco = MRKFJSONDecodeFrame(scene.annotations, 0);
  if (!coco || ancillary->store(coco.get(), "coco") != 0) return nullptr;
  Ref<MRKCBinary> binary = MRKCBinary::binaryWithBytes(pixels->bytes(), pixels->length());
  // The four terms are the symbol image, the meta frame, the pixel bytes and the ancillary frame,
  // with a value of 1.0.
  return MRKFMakeStatementWith4Terms("qav.stream.raw", MRKCSymbol::symbolWithValue("image").get(), meta.get(),
                                     binary.get(), ancillary.get(), 1.0);
}

Ref<MRKCStatement> segmented(const Scene& scene, const std::string& folder, uint32_t step) {
  Ref<MRKCStatement> image = loaded(scene, folder);
  if (!image) return nullptr;

  Ref<QAVCGRIDSegmenterWorker> worker =
      QAVCGRIDSegmenterWorker::workerWithLabel("qav.stream.fovl.seg", "dataset", nullptr, 0);
  // The worker's own config is copied and only spixsize is changed, so every other setting keeps
  // the worker's default; it is set before process so the step applies to this image.
  QAVTGRIDSegmenterConfig config = worker->config();
  config.spixsize = step;
  worker->setConfig(config);
  QAVTImageStatement parts;
  // Splitting the statement into its parts comes first; a statement that does not read as a valid
  // image gives null instead of reaching the worker.
  if (QAVFImageStatementRead(image.get(), &parts) != kQAVImageValid) return nullptr;
  return worker->process(parts);
}

}  // namespace dataset
