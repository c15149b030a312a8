#pragma once
// The vision views' background work on image samples: four small operations, each submitted to
// the UI application's scheduler with a target view and a completion message. onExecute does the
// work on a scheduler thread and hands a completion message to the target with notify, which
// delivers it to the view's onMessaged on the window's thread.
//
//   operation          work                                          message delivered
//   sample save        VSKFImageSampleSave into <folder>/<name>.bin  copy of onComplete, "outcome" (bool),
//                                                                    "why" (text) when not saved, "kept"
//                                                                    when a file was kept; delivered
//                                                                    ctx ms later when ctx is set
//   sample render      COCO mapping, a saved labelling taken, then   onComplete's code, the bitmap, "saved"
//                      the superpixels painted                       (VSKSavedLabelling), "why" (text) for
//                                                                    a file that cannot be read
//   sample process     COCO mapping, a saved labelling taken         onComplete's code, the bitmap, "saved"
//                      (an untouched sample is unchanged as mapped or taken)
//   sample load        <folder>/<name>.bin read, named <name> and    onComplete's code, the sample; none when
//                      belonging to that file                        unreadable, "why" (text) naming the file
//                                                                    then; onComplete itself when no file
//
// New messages carry only onComplete's code; copies keep its payload and details. Without an
// onComplete the work is done and nothing is delivered. When a new message cannot be made,
// onComplete itself is delivered (render and process then do no work).
//
// The sample and bitmap belong to the submitting view, which leaves them alone until the
// completion arrives, but for clicks on a sample that is being saved: the save holds the sample's
// monitor only while it encodes it, never while the file is written, so a click waits for no
// disk. Sample names that are not plain file names ("", ".", "..", with "/", or longer than a
// file name takes) are refused: the save delivers "outcome" NO and why, the load no payload and why.
#include <functional>
#include <string>
#include <vector>

#include "app/vision/VSKFLabelingSavePlace.h"
#include "framework/core/LLKCData.h"
#include "imagekit/VSKCImageSample.h"
#include "ui/widgets/QELBOperation.h"
#include "ui/widgets/QELCBitmap.h"

// "<folder>/<name>.bin".
std::string VSKFImageSamplePath(const std::string& folder, const std::string& name);

// How a sample file is put in the path's place.
enum class VSKSampleFilePlacement {
  throughLinks,  // the person's save: the file the symbolic links at the path lead to is written, the links kept
  newFile,       // only where nothing is: nothing in the way is ever replaced
  overItsOwn,    // over the sample's own file, found unchanged just before
};
// Puts a sample file's bytes in the path's place; true once they are there, else false with errno
// (EEXIST: a new file found something in its way).
using VSKSampleFileWriter =
    std::function<bool(const std::string& path, const std::vector<uint8_t>& bytes, VSKSampleFilePlacement placement)>;
// The writer of sample files: the bytes written to a temporary file put in the path's place.
bool VSKFSampleFileWriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                   VSKSampleFilePlacement placement);

// Writes the sample to the file at path: encoded under the sample's monitor, written with the
// writer outside it. Once written that is its file (stamped as written), and the sample is
// unchanged (touched cleared) unless its labelling changed while the file was written. False,
// with the reason in *why, when the sample cannot make a file (its name is not a plain file name,
// or too long) or the file cannot be written; the sample is left as it was. Saves run one at a
// time, so a later save of a file lands after an earlier one. The caller does not hold the
// sample's monitor.
//
// A save for another cause than the person's asking first looks at what stands in the path's place
// (in the same step, among saves), and writes only as VSKFLabelingSavePlace puts it there: a new
// file where nothing is, or over the sample's own file unchanged. Else it is not written, *why says
// why what is there is kept and *place where the sample is to go instead.
bool VSKFImageSampleSave(VSKCImageSample& sample, const std::string& path, const VSKSampleFileWriter& writer,
                         std::string* why, VSKLabelingSaveCause cause = VSKLabelingSaveCause::asked,
                         VSKLabelingSavePlace* place = nullptr);

// What stands at path for the sample (looked at there and then, without following a link): nothing,
// its own file unchanged, this picture's labelling, another's, a link, or what cannot be read, with
// *cause saying what was found of a link or an unreadable file ("is a FIFO, not a regular file").
// The caller does not hold the sample's monitor.
VSKSavedLabelling VSKFImageSamplePlaceHolds(VSKCImageSample& sample, const std::string& path, std::string* cause);
// Whether nothing at all stands at the path (not even a link that leads nowhere).
bool VSKFNothingAt(const std::string& path);
// Takes the saved sample's objects and masks when its superpixels are the sample's (the grid's
// rows, columns and step, and every record's id, outline and mean colour: the same picture
// segmented alike), the saved sample's file becoming the sample's; false, the sample untouched,
// when they are not.
bool VSKFImageSampleTakeLabelling(VSKCImageSample& sample, const VSKCImageSample& saved);

class VSKCOperationImageSampleSave : public QELBOperation {
public:
  // Saves the sample into the folder, as <folder>/<the sample's name>.bin, with the writer
  // (VSKFSampleFileWriteAtomically when none). Null without a sample or a folder.
  [[nodiscard]] static Ref<VSKCOperationImageSampleSave> operationWithImageSample(Ref<VSKCImageSample> sample,
                                                                                  std::string folder,
                                                                                  VSKSampleFileWriter writer = {});
  void onExecute() override;
  // Why it is saved (the person's "save" unless set): another cause keeps what it may not write
  // over, and the report then says "kept" (bool) beside "outcome" NO and "why".
  void setCause(VSKLabelingSaveCause cause) { cause_ = cause; }

private:
  template <typename T, typename... Args>
  friend Ref<T> makeRef(Args&&... args);
  VSKCOperationImageSampleSave(Ref<VSKCImageSample> sample, std::string folder, VSKSampleFileWriter writer)
      : sample_(std::move(sample)), folder_(std::move(folder)), writer_(std::move(writer)) {}
  Ref<VSKCImageSample> sample_;
  std::string folder_;
  VSKSampleFileWriter writer_;
  VSKLabelingSaveCause cause_ = VSKLabelingSaveCause::asked;
};

// Render and process share their inputs; process maps the annotations only.
class VSKBOperationImageSampleMapping : public QELBOperation {
public:
  void onExecute() override;

  // The file of the labelling saved for the sample's image, taken after the mapping when its
  // superpixels are the sample's (the sample then belongs to that file); "" (the default) looks
  // for none.
  void setSavedLabelling(std::string path) { saved_ = std::move(path); }

protected:
  VSKBOperationImageSampleMapping(Ref<VSKCImageSample> sample, Ref<QELCBitmap> bitmap, Ref<LLKCData> labels,
                                  bool paints)
      : sample_(std::move(sample)), bitmap_(std::move(bitmap)), labels_(std::move(labels)), paints_(paints) {}

private:
  Ref<VSKCImageSample> sample_;
  Ref<QELCBitmap> bitmap_;
  Ref<LLKCData> labels_;
  bool paints_;
  std::string saved_;
};

class VSKCOperationImageSampleRender : public VSKBOperationImageSampleMapping {
public:
  // Null without a sample, a bitmap or labels.
  [[nodiscard]] static Ref<VSKCOperationImageSampleRender> operationWithImageSample(Ref<VSKCImageSample> sample,
                                                                                    Ref<QELCBitmap> bitmap,
                                                                                    Ref<LLKCData> labels);

private:
  template <typename T, typename... Args>
  friend Ref<T> makeRef(Args&&... args);
  VSKCOperationImageSampleRender(Ref<VSKCImageSample> sample, Ref<QELCBitmap> bitmap, Ref<LLKCData> labels)
      : VSKBOperationImageSampleMapping(std::move(sample), std::move(bitmap), std::move(labels), true) {}
};

class VSKCOperationImageSampleProcess : public VSKBOperationImageSampleMapping {
public:
  // Null without a sample, a bitmap or labels.
  [[nodiscard]] static Ref<VSKCOperationImageSampleProcess> operationWithImageSample(Ref<VSKCImageSample> sample,
                                                                                     Ref<QELCBitmap> bitmap,
                                                                                     Ref<LLKCData> labels);

private:
  template <typename T, typename... Args>
  friend Ref<T> makeRef(Args&&... args);
  VSKCOperationImageSampleProcess(Ref<VSKCImageSample> sample, Ref<QELCBitmap> bitmap, Ref<LLKCData> labels)
      : VSKBOperationImageSampleMapping(std::move(sample), std::move(bitmap), std::move(labels), false) {}
};

class VSKCOperationImageSampleLoad : public QELBOperation {
public:
  // Null for an empty folder or name.
  [[nodiscard]] static Ref<VSKCOperationImageSampleLoad> operationWithPath(std::string folder, std::string name);
  void onExecute() override;

private:
  template <typename T, typename... Args>
  friend Ref<T> makeRef(Args&&... args);
  VSKCOperationImageSampleLoad(std::string folder, std::string name)
      : folder_(std::move(folder)), name_(std::move(name)) {}
  std::string folder_;
  std::string name_;
};
