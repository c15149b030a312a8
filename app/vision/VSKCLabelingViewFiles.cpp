// The labelling view's sample files: saving (also as the view leaves its window), loading,
// cloning, reverting and moving on to the next frame, and the operations' reports that follow.
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "app/base/VSKFPaths.h"
#include "app/vision/VSKCCocoFeedView.h"
#include "app/vision/VSKCLabelingView.h"
#include "app/vision/VSKCSampleOperations.h"
#include "framework/app/ZRVBWindow.h"
#include "framework/core/LLKCString.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"
#include "ui/widgets/QELBMessageDialog.h"
#include "ui/widgets/QELBPickDialog.h"
#include "ui/widgets/QELBWindow.h"

namespace {
// What a failed save of a changed sample leaves and how to go on.
constexpr const char* kStaysChanged = "; it stays changed, save it again or revert it to move on";
// The message's text within its box's border.
constexpr float kMessageInset = 2;
// What a save that kept another picture's file leaves, and the choice.
constexpr const char* kKeptStaysChanged =
    "; it stays changed: save it to write it there all the same, or revert it to move on";
// The longest path a status names whole: a status bar as wide as the picture holds about twice
// that, and a path there must leave room for what is said of it.
constexpr size_t kStatusPathMax = 48;
constexpr size_t kStatusPathHead = 16;
// How many places a sample that cannot be saved where it belongs is tried in at the close.
constexpr size_t kRescueFolders = 1000;

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The path as a status names it: whole when short, else its start and its end (the file's name)
// around "…", cut between characters.
std::string statusPath(const std::string& path) {
  if (path.size() <= kStatusPathMax) return path;
  size_t head = kStatusPathHead, tail = path.size() - (kStatusPathMax - kStatusPathHead - 1);
  while (head > 0 && continuationByte(path[head])) --head;
  while (tail < path.size() && continuationByte(path[tail])) ++tail;
  return path.substr(0, head) + "…" + path.substr(tail);
}
}  // namespace

void VSKCLabelingView::revert() {
  if (record_.sample) {
    std::lock_guard lock(record_.sample->monitor());
    record_.sample->revert();
  }
  clearNotSaved();
  followSelectedObject();
  setStatus("sample reset");
}

void VSKCLabelingView::followSelectedObject() {
  record_.contours = nullptr;
  ++record_.outlineTicket;  // an outline on its way is of the sample as it was
  const uint32_t object = record_.cursor.selectedObject;
  record_.cursor.currentLabel =
      record_.sample && object >= 1 && object <= kVSKObjectSlots ? record_.sample->objects()[object - 1] : 0;
  record_.labels->setSelected(record_.cursor.currentLabel);
  VSKFLabelingViewContourUpdate();
  record_.overlay->redraw();
}

void VSKCLabelingView::saveBeforeLeaving() {
  VSKCImageSample* sample = record_.sample.get();
  // A save on its way may have written the sample by now: it is written here only if still changed.
  if (!sample || !sample->touched()) return;
  const std::string folder = saveFolder(*sample);
  const std::string path = savePath(*sample);
  const VSKSampleFileWriter& writer = record_.writer ? record_.writer : VSKFSampleFileWriteAtomically;
  std::string why = path.empty() ? "there is no sample folder to save it in" : std::string();
  // Nobody is there to choose: what stands in its place and is not its own is kept, and this one
  // rescued.
  if (!path.empty() && remakeSampleFolder(folder, &why) &&
      VSKFImageSampleSave(*sample, path, writer, &why, VSKLabelingSaveCause::leaving)) {
    LLKFLog("%s : the changed sample %s was saved as %s", alias().c_str(), sample->name().c_str(), path.c_str());
    return;
  }
  const std::string place = path.empty() ? std::string() : " as " + path;
  // What the person labelled is not lost: it goes where the log and the window's status say.
  const std::string rescued = rescue(*sample, path);
  const std::string said =
      rescued.empty() ? "the changed sample " + sample->name() + " could not be saved" + place + " and is lost: " + why
                      : "the changed sample " + sample->name() + " could not be saved" + place + " (" + why +
                            "): it was saved as " + rescued + " instead";
  LLKFLog("%s : %s", alias().c_str(), said.c_str());
  if (auto* main = dynamic_cast<ZRVBWindow*>(window())) main->setStatus(said);
}

std::string VSKCLabelingView::rescue(VSKCImageSample& sample, const std::string& failedPath) {
  const std::string defaultData = VSKFDefaultDataPath();
  if (defaultData.empty()) return {};
  const std::string sub = "/qav/" + sampleFolderName();
  const VSKSampleFileWriter& writer = record_.writer ? record_.writer : VSKFSampleFileWriteAtomically;
  // Images of one name may be kept again and again (every generated dataset names its scenes
  // alike): "rescued", then "rescued-2", "rescued-3"... until one has no file of that name.
  for (size_t place = 0; place < kRescueFolders; ++place) {
    const std::string folder =
        place == 0 ? defaultData + sub
                   : defaultData + "/rescued" + (place == 1 ? std::string() : "-" + std::to_string(place)) + sub;
    const std::string path = VSKFImageSamplePath(folder, sample.name());
    std::error_code error;
    std::string why;
    if (path == failedPath || !VSKFNothingAt(path)) continue;
    std::filesystem::create_directories(folder, error);
    // A new file only: whatever came in its place meanwhile is kept, and the next folder tried.
    if (!error && VSKFImageSampleSave(sample, path, writer, &why, VSKLabelingSaveCause::leaving)) return path;
  }
  return {};
}

bool VSKCLabelingView::remakeSampleFolder(const std::string& folder, std::string* why) {
  std::error_code error;
  if (folder.empty() || folder != record_.sampleFolder || std::filesystem::is_directory(folder, error)) return true;
  std::string reason;
  if (!LLKFMakeFolder(folder.c_str(), &reason)) {
    LLKFLog("%s : the sample folder %s cannot be made again: %s", alias().c_str(), folder.c_str(), reason.c_str());
    if (why) *why = reason;
    return false;
  }
  LLKFLog("%s : the sample folder %s was gone: it is made again", alias().c_str(), folder.c_str());
  return true;
}

bool VSKCLabelingView::save(LLKTMessageCode onComplete, VSKLabelingSaveCause cause, uint32_t delayMs) {
  if (!record_.sample) return false;
  onComplete.ctx = delayMs;
  return saveSample(record_.sample, LLKCMessage::messageWithCode(onComplete), cause);
}

std::string VSKCLabelingView::saveFolder(const VSKCImageSample& sample) const {
  // A loaded sample is named after its file: that file is its folder, its name and ".bin".
  if (&sample == record_.sample.get() && !record_.sampleFile.empty())
    return std::filesystem::path(record_.sampleFile).parent_path().string();
  return record_.sampleFolder;
}

std::string VSKCLabelingView::savePath(const VSKCImageSample& sample) const {
  const std::string folder = saveFolder(sample);
  return folder.empty() ? std::string() : VSKFImageSamplePath(folder, sample.name());
}

bool VSKCLabelingView::saveSample(const Ref<VSKCImageSample>& sample, Ref<LLKCMessage> onComplete,
                                  VSKLabelingSaveCause cause) {
  const std::string folder = saveFolder(*sample);
  if (folder.empty()) {
    setStatus("sample not saved: there is no sample folder yet; it stays changed, revert it to move on");
    return false;
  }
  // A data folder removed while the program runs comes back with the save into it.
  (void)remakeSampleFolder(folder);
  // The completion names the sample saved (the view may show another by then) and the save.
  if (onComplete) {
    onComplete->setPayload(sample);
    (void)onComplete->details().storeUint(++record_.saveTicket, "ticket");
  }
  Ref<VSKCOperationImageSampleSave> operation =
      VSKCOperationImageSampleSave::operationWithImageSample(sample, folder, record_.writer);
  if (operation) operation->setCause(cause);
  if (!submit(operation, onComplete)) {
    setStatus("sample not saved: the save could not be started; it stays changed, revert it to move on");
    return false;
  }
  return true;
}

void VSKCLabelingView::tellNotSaved(const LLKCMessage& report) {
  Ref<VSKCImageSample> sample = report.payloadAs<VSKCImageSample>();
  Ref<LLKCString> why = report.details().objectForKeyAs<LLKCString>("why");
  // Why first: a long path would push it out of the status bar.
  std::string text = "sample not saved: " + (why ? why->string() : std::string("the file cannot be written"));
  if (const std::string path = sample ? savePath(*sample) : std::string(); !path.empty())
    text += " (" + statusPath(path) + ")";
  if (sample && sample->touched())
    text += report.details().boolForKey("kept", false) ? kKeptStaysChanged : kStaysChanged;
  LLKFLog("%s : %s", alias().c_str(), text.c_str());
  tell(text);
}

void VSKCLabelingView::clearNotSaved() {
  if (!record_.message->text().empty()) tell("");
}

void VSKCLabelingView::tell(const std::string& text) {
  setStatus(text);
  record_.message->setText(text);
  record_.messageBox->setVisible(!text.empty());
  QELBWindow* owner = window();
  if (text.empty() || !owner) return;
  // As wide as the view, from the picture's top down: it covers the picture's empty margin first
  // and stays clear of the controls and their bubbles; the view's edges stay where they are.
  const OGLTRect surface = record_.surface->frame(), graphics = record_.graphics->frame();
  const float width = surface.right - surface.left, top = surface.top + graphics.top;
  record_.message->setWidth(width - 2 * kMessageInset);
  const float height =
      std::min(record_.message->preferredSizeWithWindow(owner).h + 2 * kMessageInset, graphics.bottom - graphics.top);
  record_.message->setFrame({kMessageInset, kMessageInset, width - kMessageInset, height - kMessageInset});
  record_.messageBox->setFrame({surface.left, top, surface.right, top + height});
}

void VSKCLabelingView::tellShown() {
  VSKCImageSample& sample = *record_.sample;
  std::filesystem::path looked = record_.saved.file;
  if (record_.saved.holds == VSKSavedLabelling::taken) {
    // The labelling taken belongs to its file until a save puts it in another.
    std::lock_guard lock(sample.monitor());
    if (!sample.file().empty()) looked = sample.file();
  }
  // Named by its path once the data folder is another: a file of that name there is not it.
  const std::string file =
      looked.parent_path() == record_.sampleFolder ? looked.filename().string() : statusPath(looked.string());
  std::string text = VSKFLabelingObjectsText(sample);
  switch (record_.saved.holds) {
    case VSKSavedLabelling::none:
    case VSKSavedLabelling::itsOwn:
    case VSKSavedLabelling::link:
      setStatus(text);
      return;
    case VSKSavedLabelling::taken:
      text += ", as saved in " + file;
      break;
    case VSKSavedLabelling::otherSuperpixels:
      text += ", as mapped: " + file + " is kept, its superpixels are not this frame's";
      break;
    case VSKSavedLabelling::unreadable:
      text += ", as mapped: " + file + " is kept, it " +
              (record_.saved.why.empty() ? std::string("cannot be read") : record_.saved.why);
      break;
  }
  LLKFLog("%s : %s has a saved labelling in %s: %s", alias().c_str(), sample.name().c_str(), looked.c_str(),
          text.c_str());
  setStatus(text);
}

void VSKCLabelingView::tellAutoSaved(const LLKCMessage& report) {
  Ref<VSKCImageSample> sample = report.payloadAs<VSKCImageSample>();
  // The report comes a little later: the view may show another sample by then.
  if (!sample || sample != record_.sample) return;
  setStatus(VSKFLabelingObjectsText(*sample) + ", sample saved as " + statusPath(savePath(*sample)));
}

void VSKCLabelingView::next() {
  // A changed sample goes only once it is saved: the save's report moves on.
  if (record_.sample && record_.sample->touched()) {
    save(kVSKLabelingSavedForNext, VSKLabelingSaveCause::moving);
    return;
  }
  // The image asked for is on its way: asking again would bring one more, and one would be lost.
  if (record_.waiting && !record_.sample && record_.autoNext && record_.asked) return;
  acceptNext();
}

void VSKCLabelingView::acceptNext() {
  clearNotSaved();
  record_.waiting = true;
  record_.sampleFile.clear();
  record_.saved = {};
  record_.statement = nullptr;
  record_.sample = nullptr;
  record_.incoming = nullptr;
  record_.shown = false;
  record_.pending = nullptr;
  record_.contours = nullptr;
  record_.picture->setBitmap(nullptr);
  record_.picture->redraw();
  record_.overlay->redraw();
  record_.cursor.selectedObject = 1;
  record_.cursor.currentLabel = 0;
  record_.cursor.firstPick = -1;
  record_.labels->setSelected(0);
  record_.labels->setEnabled(false);
  record_.objects->setSelected(0);
  record_.objects->setEnabled(false);
  nameSampleOnScreen();
  if (record_.autoNext && window())
    record_.asked = window()->broadcast(LLKCMessage::messageWithCode(kVSKCocoFeedNextImage));
  setStatus("Waiting for sample ...");
}

void VSKCLabelingView::onCompleted(const LLKCMessage& message) {
  const bool saved = message.details().boolForKey("outcome", false);
  // A save's report that comes after a later save's report says nothing of the sample: a failure
  // said must not be cleared, nor a later outcome replaced, by an earlier save that ended last.
  bool stale = false;
  if (const uint64_t ticket = message.details().uintForKey("ticket", 0)) {
    stale = ticket < record_.saveReported;
    if (!stale) record_.saveReported = static_cast<uint32_t>(ticket);
  }
  if (saved && !stale) clearNotSaved();
  switch (message.tag()) {
    case kVSKLabelingLabelsLoadedTag:
      return onLabelsLoaded(message);
    case kVSKLabelingSavedTag:
      if (stale) return;
      if (saved) setStatus("sample saved");
      else tellNotSaved(message);
      return;
    case kVSKLabelingAutoSavedTag:
      if (!saved) {
        if (!stale) tellNotSaved(message);
        return;
      }
      if (!stale) tellAutoSaved(message);
      if (record_.autoNext) (void)poke(LLKCMessage::messageWithCode(kVSKLabelingNext));
      return;
    case kVSKLabelingSavedForNextTag:
      // A second "next" may have moved on already, the save having been done by then: one
      // "next" is one image.
      if (message.payloadAs<VSKCImageSample>() != record_.sample) return;
      // A click while the file was written changed the sample again: "next" saves that first.
      if (saved) return next();
      if (!stale) tellNotSaved(message);
      return;
    case kVSKLabelingSavedForSwitchTag: {
      Ref<VSKCImageSample> incoming = std::move(record_.incoming);
      if (!incoming) return;
      if (saved) return replaceSample(std::move(incoming), record_.incomingIsLoaded);
      if (!stale) tellNotSaved(message);
      return;
    }
    case kVSKLabelingShownTag:
      return onShown(message);
    case kVSKLabelingOutlinedTag:
      return onOutlined(message);
    default:
      return;
  }
}

void VSKCLabelingView::takeSample(Ref<VSKCImageSample> sample) {
  record_.sample = std::move(sample);
  record_.saved = {};
  record_.contours = nullptr;
  rememberSample(record_.sample->name());
}

void VSKCLabelingView::loaded(const LLKCMessage& message) {
  Ref<VSKCImageSample> sample = message.payloadAs<VSKCImageSample>();
  if (!sample) {
    // A missing file comes back as the view's own message, which names the file looked for.
    Ref<LLKCString> reason = message.details().objectForKeyAs<LLKCString>("why");
    Ref<LLKCString> file = message.details().objectForKeyAs<LLKCString>("file");
    const std::filesystem::path looked = file ? file->string() : std::string();
    const std::string why =
        reason ? reason->string()
        : file ? "its file " + looked.filename().string() + " is missing from " + looked.parent_path().string()
               : std::string("its file is missing");
    LLKFLog("%s : the sample could not be loaded: %s", alias().c_str(), why.c_str());
    setStatus("the sample could not be loaded: " + why);
    return;
  }
  replaceSample(std::move(sample), true);
}

void VSKCLabelingView::cloneSample() {
  if (!record_.sample) return;
  if (Ref<VSKCImageSample> clone = record_.sample->clone()) replaceSample(std::move(clone), false);
}

void VSKCLabelingView::replaceSample(Ref<VSKCImageSample> sample, bool loaded) {
  // A changed sample is never dropped unsaved: the other waits for its save's report, and
  // stays out when that save fails.
  if (record_.sample && record_.sample->touched()) {
    record_.incoming = std::move(sample);
    record_.incomingIsLoaded = loaded;
    if (!save(kVSKLabelingSavedForSwitch, VSKLabelingSaveCause::moving)) record_.incoming = nullptr;
    return;
  }
  if (loaded) return showLoaded(std::move(sample));
  // A clone shows the same picture: the label box, the outline and the status now describe it.
  takeSample(std::move(sample));
  record_.sampleFile.clear();
  followSelectedObject();
  VSKFLabelingViewStatusUpdate(record_.sample.get(), this);
}

void VSKCLabelingView::showLoaded(Ref<VSKCImageSample> sample) {
  takeSample(std::move(sample));
  // Loaded by the user: it stays with its file wherever the data folder moves.
  record_.sampleFile = record_.sample->file();
  record_.shown = false;  // until its render reports
  // As large as the image it was made of, as a fed frame's: the picture box centres both alike.
  const VSKTImageExtent extent = record_.sample->imageExtent();
  const auto side = static_cast<float>(record_.fov);
  const OGLTSize size = extent.width && extent.height
                            ? OGLTSize{static_cast<float>(extent.width), static_cast<float>(extent.height)}
                            : OGLTSize{side, side};
  Ref<QELCBitmap> bitmap = QELCBitmap::bitmapWithSize(size);
  record_.pending = bitmap;
  if (!bitmap ||
      !submit(VSKCOperationImageSampleRender::operationWithImageSample(record_.sample, bitmap, record_.labelsTable),
              kVSKLabelingShown))
    setStatus("the sample cannot be shown");
}

void VSKCLabelingView::submitLoad(const std::string& folder, const std::string& name) {
  Ref<LLKCMessage> onComplete = LLKCMessage::messageWithCode(kVSKLabelingLoaded);
  if (onComplete)
    (void)onComplete->details().storeObject(LLKCString::stringWithString(VSKFImageSamplePath(folder, name)), "file");
  if (!submit(VSKCOperationImageSampleLoad::operationWithPath(folder, name), onComplete))
    setStatus("the sample " + name + " cannot be loaded");
}

void VSKCLabelingView::pickFile() {
  QELBWindow* owner = window();
  if (!owner) return;
  if (!record_.sampleFolder.empty() && LLKFDoesFilePathExists(record_.sampleFolder.c_str())) {
    Ref<QELCFilePickDialog> dialog = QELCFilePickDialog::widgetWithSize({0, 0}, {0, 0}, "Pick a file ..");
    if (!dialog) {
      LLKFLog("%s : the file picker for %s cannot be made (out of memory)", alias().c_str(),
              record_.sampleFolder.c_str());
      return;
    }
    dialog->setFilters({"bin"});
    dialog->setPath(record_.sampleFolder);
    dialog->setLayer(kQELDialogLayer);
    dialog->setVisible(true);
    dialog->setTarget(Ref<QELBWidget>(this));
    dialog->setOnSelect(LLKCMessage::messageWithCode(kVSKLabelingFilePicked));
    dialog->setOnCancel(LLKCMessage::messageWithCode(kVSKLabelingFileCancelled));
    if (!owner->attach(dialog)) LLKFLog("%s : the window refused to show the file picker", alias().c_str());
    return;
  }
  Ref<QELCMessageDialog> dialog = QELCMessageDialog::widgetWithSize({0, 0}, {20, 400}, "Sorry, but ...");
  if (!dialog) {
    LLKFLog("%s : the message that the sample folder \"%s\" is missing cannot be made (out of memory)", alias().c_str(),
            record_.sampleFolder.c_str());
    return;
  }
  dialog->setWidth(400);
  dialog->setSymbol(0xE813);
  dialog->setMessage("Sorry, it looks like that path doesn't exists.");
  dialog->setButtons({"Whoopsy"});
  dialog->setLayer(kQELDialogLayer);
  dialog->setAlias("dlg.error");
  dialog->setVisible(true);
  if (!attach(dialog)) LLKFLog("%s : the view refused to show that the sample folder is missing", alias().c_str());
}
