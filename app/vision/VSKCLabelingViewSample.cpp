// The labelling view's sample as it arrives and is worked on: frames taken from the feed, the
// background operations that map, paint and outline the sample, the cursor on it, the controls
// row's boxes and buttons, and the list of recent samples.
#include <chrono>
#include <mutex>

#include "app/base/VSKFPaths.h"
#include "app/vision/VSKCLabelingView.h"
#include "app/vision/VSKCOutlineOperation.h"
#include "app/vision/VSKCSampleOperations.h"
#include "app/vision/VSKFLabelingLabels.h"
#include "app/vision/VSKFVisionView.h"
#include "framework/core/JSKCFrame.h"
#include "framework/core/LLKCObjectTuple.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFFormat.h"
#include "framework/core/LLKFLog.h"
#include "framework/core/LLKFUniqueString.h"
#include "framework/substrate/MRKCString.h"
#include "framework/substrate/MRKFTerms.h"
#include "imagekit/IMKFImageConvert.h"
#include "imagekit/IMKFImageFormat.h"
#include "modules/vision/statement/QAVFImageStatement.h"
#include "ui/widgets/QELBApplication.h"
#include "ui/widgets/QELFGeometry.h"

namespace {
constexpr uint32_t kSamplesKept = 10;
constexpr uint32_t kAutoSaveDelayMs = 125;
}  // namespace

bool VSKCLabelingView::submit(const Ref<QELBOperation>& operation, LLKTMessageCode onComplete, uint32_t ctx) {
  onComplete.ctx = ctx;
  return submit(operation, LLKCMessage::messageWithCode(onComplete));
}

bool VSKCLabelingView::submit(const Ref<QELBOperation>& operation, const Ref<LLKCMessage>& message) {
  QELBApplication* application = QELBApplication::shared();
  if (!operation || !message || !application || !application->scheduler()) return false;
  operation->setTarget(Ref<QELBWidget>(this));
  operation->setOnComplete(message);
  return application->scheduler()->submit(operation);
}

void VSKCLabelingView::onSquib(const LLKCMessage& message) {
  if (!record_.waiting) return;
  MRKCStatement* statement = VSKFVisionViewFirstStatement(message, nullptr);
  if (!statement || statement->label() != record_.feed) return;
  record_.statement = Ref<MRKCStatement>(statement);
  VSKFLabelingViewOnNewFrame();
  record_.waiting = false;
  record_.asked = false;
}

void VSKCLabelingView::VSKFLabelingViewOnNewFrame() {
  QAVTImageStatement image;
  if (QAVFImageStatementRead(record_.statement.get(), &image) != kQAVImageValid ||
      image.pixelFormat != IMKPixelFormatBGR)
    return;
  Ref<QELCBitmap> bitmap =
      QELCBitmap::bitmapWithSize({static_cast<float>(image.width), static_cast<float>(image.height)});
  if (!bitmap) return;
  MRKCString* name = MRKFFrameFetchString(image.meta, "sample");
  Ref<LLKCString> random = name ? nullptr : LLKFUniqueStringWithLength(16);
  const std::string sampleName = name ? name->value() : random ? random->string() : std::string();
  record_.sample = VSKCImageSample::sampleFromStatement(record_.statement.get(), sampleName, 0);
  record_.shown = false;
  record_.contours = nullptr;
  if (!record_.sample) {
    setStatus("no sample could be made of this image");
    return;
  }
  rememberSample(record_.sample->name());
  MRKCBinary* received = asBinary(MRKFFrameFetchTerm(image.ancillary, "image"));
  Ref<VSKBOperationImageSampleMapping> operation;
  if (!received || !record_.useImage) {
    operation = VSKCOperationImageSampleRender::operationWithImageSample(record_.sample, bitmap, record_.labelsTable);
  } else {
    (void)IMKFImageConvert(image.width, image.height, received->bytes(), received->length(), IMKPixelFormatBGR,
                           bitmap->bytes(), bitmap->length(), IMKPixelFormatRGBA);
    operation = VSKCOperationImageSampleProcess::operationWithImageSample(record_.sample, bitmap, record_.labelsTable);
  }
  // The image's labelling saved earlier is shown rather than the annotations' mapping.
  record_.saved = {};
  if (operation && !record_.sampleFolder.empty()) {
    record_.saved.file = VSKFImageSamplePath(record_.sampleFolder, record_.sample->name());
    operation->setSavedLabelling(record_.saved.file);
  }
  record_.pending = bitmap;
  if (!submit(operation, kVSKLabelingShown)) setStatus("the sample cannot be shown");
}

void VSKCLabelingView::onShown(const LLKCMessage& message) {
  Ref<QELCBitmap> bitmap = message.payloadAs<QELCBitmap>();
  if (!bitmap || !record_.sample || bitmap != record_.pending) return;
  record_.pending = nullptr;
  record_.shown = true;
  record_.cursor.selectedObject = 1;
  record_.cursor.currentLabel = record_.sample->objects()[0];
  record_.labels->setSelected(record_.cursor.currentLabel);
  record_.labels->setEnabled(true);
  record_.objects->setSelected(0);
  record_.objects->setEnabled(true);
  record_.picture->setBitmap(bitmap);
  record_.picture->redraw();
  // A loaded sample's render says nothing of a saved labelling: it is its own file.
  record_.saved.holds = static_cast<VSKSavedLabelling>(message.details().uintForKey("saved", 0));
  Ref<LLKCString> why = message.details().objectForKeyAs<LLKCString>("why");
  record_.saved.why = why ? why->string() : std::string();
  tellShown();
  VSKFLabelingViewContourUpdate();
  // A sample loaded from its file is that file already.
  if (!record_.autoSave || !record_.sampleFile.empty()) return;
  // Automatic save writes only an image that has no labelling yet: a saved one is the user's.
  if (record_.saved.holds == VSKSavedLabelling::none) {
    save(kVSKLabelingAutoSaved, VSKLabelingSaveCause::moving, kAutoSaveDelayMs);
  } else if (record_.autoNext) {
    (void)poke(LLKCMessage::messageWithCode(kVSKLabelingNext), kAutoSaveDelayMs);
  }
}

void VSKCLabelingView::onLabelsLoaded(const LLKCMessage& message) {
  Ref<LLKCObjectTuple> frames = message.payloadAs<LLKCObjectTuple>();
  Ref<JSKCFrame> labels = frames && frames->count() > 0 ? frames->fetchAtIndexAs<JSKCFrame>(0) : nullptr;
  Ref<JSKCFrame> coco =
      frames && frames->count() > 1 ? frames->fetchAtIndexAs<JSKCFrame>(frames->count() - 1) : nullptr;
  if (!labels) {
    LLKFLog("%s : the labels cannot be listed: labels.json in the resources is missing or not JSON", alias().c_str());
    return;
  }
  // Made anew each time: attaching the view again must not list the labels twice.
  size_t leftOut = 0;
  const std::vector<std::string> names = VSKFLabelingLabelNames(*labels, record_.feed, &leftOut);
  if (leftOut) {
    const std::string said = VSKFResourcePath("labels.json") + " holds " + std::to_string(names.size() - 1 + leftOut) +
                             " label names for " + record_.feed + ": the last " + LLKFCountText(leftOut, "is", "are") +
                             " left out, as a sample file holds label numbers up to " +
                             std::to_string(kVSKLargestLabel);
    LLKFLog("%s : %s", alias().c_str(), said.c_str());
    setStatus(said);
  }
  record_.labelNames->clear();
  for (const std::string& name : names) (void)record_.labelNames->append(LLKCString::stringWithString(name));
  record_.labels->setValues(record_.labelNames);
  record_.cursor.currentLabel = 0;
  if (Ref<LLKCData> table = coco ? VSKFLabelingLabelsTable(*coco, record_.peripheral, names) : nullptr) {
    record_.labelsTable = table;
    return;
  }
  // Without the table every object comes unnamed: said, with the file's true cause.
  const std::string file = VSKFResourcePath("coco.json");
  std::string cause = LLKFBrokenLinkCause(file.c_str());
  if (cause.empty())
    cause = LLKFDoesFilePathExists(file.c_str()) ? "holds no \"labels\" list to read" : "does not exist";
  const std::string said = "the objects' categories have no names: " + file + " " + cause;
  LLKFLog("%s : %s", alias().c_str(), said.c_str());
  setStatus(said);
}

bool VSKCLabelingView::onInputWithCursor(const OGLTCursorEvent& cursor) {
  const bool overPanel =
      record_.panel->visible() && QELFRectContains(record_.panel->bounds(), record_.panel->worldToLocal(cursor.point));
  VSKCImageSample* sample = record_.sample.get();
  if (!overPanel && sample && record_.shown &&
      (cursor.action == kOGLActionPress || cursor.action == kOGLActionRepeat)) {
    const OGLTPoint p = record_.picture->worldToLocal(cursor.point);
    if (QELFRectContains(record_.picture->bounds(), p) && sample->rows() > 0) {
      // The picture box centres the image: the sample is in the image's pixels.
      const OGLTPoint origin = VSKFVisionViewPictureOrigin(*record_.picture);
      std::string status;
      VSKLabelingClick click;
      {
        // A save of the sample may still be writing it out.
        std::lock_guard lock(sample->monitor());
        click = VSKFLabelingClick(*sample, record_.cursor, {p.x - origin.x, p.y - origin.y}, cursor.mods, &status);
      }
      if (click == VSKLabelingClick::compared || click == VSKLabelingClick::missed) {
        setStatus(status);
      } else if (click == VSKLabelingClick::unlabelled) {
        setStatus("pick a label first: object " + std::to_string(record_.cursor.selectedObject) +
                  " has none to draw it with");
      } else if (click == VSKLabelingClick::toggled || click == VSKLabelingClick::picked) {
        VSKFLabelingViewStatusUpdate(record_.sample.get(), this);
        VSKFLabelingViewContourUpdate();
      }
      if (click != VSKLabelingClick::missed) record_.overlay->redraw();
    }
  }
  return ZRVBView::onInputWithCursor(cursor);
}

void VSKFLabelingViewStatusUpdate(const VSKCImageSample* sample, QELBView* view) {
  view->setStatus(sample ? VSKFLabelingObjectsText(*sample) : std::string());
}

void VSKCLabelingView::VSKFLabelingViewContourUpdate() {
  if (!record_.sample || !record_.shown) return;
  const uint32_t ticket = ++record_.outlineTicket;
  const uint32_t object = record_.cursor.selectedObject;
  Ref<LLKCObjectDeque> polygons =
      record_.cursor.currentLabel != 0 && object != 0 ? record_.sample->polygonsForObject(object) : nullptr;
  if (!polygons || polygons->isEmpty()) {
    // The outline shows what the object holds: with nothing, none.
    record_.contours = nullptr;
    record_.overlay->redraw();
    return;
  }
  // A small object is outlined here and now, so that the frame that draws a click draws the
  // outline it makes too; a large one in the background, drawn in the frame after it arrives.
  if (VSKFLabelingOutlineIsQuick(*polygons)) {
    std::string note;
    Ref<LLKCObjectDeque> outline = VSKFLabelingOutline(*polygons, &note);
    return takeOutline(std::move(outline), note);
  }
  if (!submit(VSKCOperationOutline::operationWithPolygons(polygons), kVSKLabelingOutlined, ticket))
    setStatus("the object's outline cannot be made");
}

void VSKCLabelingView::onOutlined(const LLKCMessage& message) {
  if (message.ctx() != record_.outlineTicket || !record_.sample || !record_.shown) return;
  Ref<LLKCString> note = message.details().objectForKeyAs<LLKCString>("note");
  takeOutline(message.payloadAs<LLKCObjectDeque>(), note ? note->string() : std::string());
}

void VSKCLabelingView::takeOutline(Ref<LLKCObjectDeque> contours, const std::string& note) {
  if (!note.empty()) {
    LLKFLog("%s - object %u of sample %s: %s", alias().c_str(), record_.cursor.selectedObject,
            record_.sample->name().c_str(), note.c_str());
    if (!contours) setStatus("the object is not outlined: " + note);
  }
  if (contours) record_.contours = std::move(contours);
  record_.overlay->redraw();
}

void VSKCLabelingView::onControl(const LLKCMessage& message) {
  switch (message.tag()) {
    case kVSKLabelingBoxChangedTag:
      if (message.ctx() == kVSKLabelingObjectsBox) {
        record_.contours = nullptr;
        const uint64_t selected = message.details().uintForKey("selected", 0);
        if (selected >= kVSKObjectSlots) return;
        record_.cursor.selectedObject = static_cast<uint32_t>(selected) + 1;
        record_.cursor.currentLabel = record_.sample ? record_.sample->objects()[selected] : 0;
        record_.labels->setSelected(record_.cursor.currentLabel);
        VSKFLabelingViewContourUpdate();
      } else if (message.ctx() == kVSKLabelingSamplesBox) {
        Ref<LLKCString> name = message.details().objectForKeyAs<LLKCString>("value");
        // A pick only asks for the sample: the box names it once it is taken, and meanwhile (or
        // when it is not taken) the sample on screen, so that the same pick can ask again.
        nameSampleOnScreen();
        if (!name || (record_.sample && record_.sample->name() == name->string())) return;
        submitLoad(record_.sampleFolder, name->string());
      } else if (message.ctx() == kVSKLabelingLabelBox) {
        const uint64_t n = message.details().uintForKey("selected", 0);
        if (n == record_.cursor.currentLabel || n > kVSKLargestLabel) return;
        record_.cursor.currentLabel = static_cast<uint32_t>(n);
        const uint32_t object = record_.cursor.selectedObject;
        if (!record_.sample || object < 1 || object > kVSKObjectSlots) return;
        {
          std::lock_guard lock(record_.sample->monitor());
          record_.sample->objects()[object - 1] = static_cast<uint8_t>(n);
        }
        record_.sample->setTouched(true);
        VSKFLabelingViewStatusUpdate(record_.sample.get(), this);
        VSKFLabelingViewContourUpdate();
      }
      return;
    case kVSKLabelingNextTag:
      // The second click of a double click on the button asks for nothing more: the image the
      // first one asked for may well be on screen by then (the feed and the segmenter take a few
      // tens of milliseconds), and that click was not made to accept it.
      if (message.details().objectForKeyAs<QELBWidget>("sender")) {
        const auto now = std::chrono::steady_clock::now();
        const bool second = record_.nextClicked && now - *record_.nextClicked < kQELDoubleClickTime;
        record_.nextClicked = now;
        if (second) return;
      }
      return next();
    case kVSKLabelingSaveTag:
      if (record_.sample) save(kVSKLabelingSaved, VSKLabelingSaveCause::asked);
      return;
    case kVSKLabelingLoadedTag:
      return loaded(message);
    case kVSKLabelingRevertTag:
      return revert();
    case kVSKLabelingCloneTag:
      return cloneSample();
    case kVSKLabelingLoadTag:
      return pickFile();
    default:
      return;
  }
}

void VSKCLabelingView::rememberSample(const std::string& name) {
  std::string wanted = name;
  size_t index = 0;
  while (index < record_.sampleNames->count() &&
         !VSKFLabelingMatchStringInContainer(record_.sampleNames->fetchAtIndex(index).get(), &wanted))
    ++index;
  if (index < record_.sampleNames->count()) {
    record_.samples->setSelected(static_cast<uint32_t>(index));
  } else {
    if (record_.sampleNames->count() >= kSamplesKept) (void)record_.sampleNames->removeHead();
    (void)record_.sampleNames->append(LLKCString::stringWithString(name));
    record_.samples->setSelected(static_cast<uint32_t>(record_.sampleNames->count() - 1));
  }
  record_.samples->setEnabled(true);
}

void VSKCLabelingView::nameSampleOnScreen() {
  if (record_.sample) rememberSample(record_.sample->name());
  else record_.samples->setSelected(kQELChoiceNone);
}

bool VSKFLabelingMatchStringInContainer(LLKBObject* element, void* string) {
  auto* name = dynamic_cast<LLKCString*>(element);
  return name && string && name->string() == *static_cast<const std::string*>(string);
}
