// The sample operations: save, render, process and load.
#include "app/vision/VSKCSampleOperations.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>

#include <sys/stat.h>

#include "framework/core/LLKCString.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"

namespace fs = std::filesystem;

namespace {
// A sample's labelling: its object slots and every superpixel's mask.
struct Labelling {
  VSKCImageSample::Objects objects{};
  std::vector<uint32_t> masks;
  bool operator==(const Labelling&) const = default;
};

Labelling labellingOf(const VSKCImageSample& sample) {
  Labelling labelling{sample.objects(), {}};
  labelling.masks.reserve(sample.superpixels().size());
  for (const VSKTSuperpixel& record : sample.superpixels()) labelling.masks.push_back(record.mask);
  return labelling;
}

// Saves land one at a time, in the order they encoded their samples.
std::mutex& saveOrder() {
  static std::mutex order;
  return order;
}

// What the symbolic link at path is, worded to follow its name: where it leads, or why nowhere.
std::string linkCause(const std::string& path) {
  if (std::string broken = LLKFBrokenLinkCause(path.c_str()); !broken.empty()) return broken;
  std::error_code error;
  const fs::path target = fs::read_symlink(path, error);
  return "is a symbolic link to " + (error ? std::string("another file") : target.string());
}

// The sample saved in the file at path, and what that is to a mapping: none (nothing there), taken
// (read) or unreadable, with *why then.
Ref<VSKCImageSample> savedSample(const std::string& path, VSKSavedLabelling* found, std::string* why) {
  if (path.empty() || VSKFNothingAt(path)) {
    *found = VSKSavedLabelling::none;
    return nullptr;
  }
  Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath(path, why);
  *found = saved ? VSKSavedLabelling::taken : VSKSavedLabelling::unreadable;
  return saved;
}
}  // namespace

bool VSKFNothingAt(const std::string& path) {
  struct stat status {};
  // A path through a file ("Not a directory") leads to no entry either: a write there fails and says so.
  return lstat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

VSKSavedLabelling VSKFImageSamplePlaceHolds(VSKCImageSample& sample, const std::string& path, std::string* cause) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return VSKSavedLabelling::none;
    *cause = std::string("cannot be looked at: ") + std::strerror(errno);
    return VSKSavedLabelling::unreadable;
  }
  if (S_ISLNK(status.st_mode)) {
    *cause = linkCause(path);
    return VSKSavedLabelling::link;
  }
  if (S_ISDIR(status.st_mode)) {
    *cause = "is a folder, not a regular file";
    return VSKSavedLabelling::unreadable;
  }
  if (!S_ISREG(status.st_mode)) {
    *cause = "is " + LLKFFileKindText(status.st_mode) + ", not a regular file";
    return VSKSavedLabelling::unreadable;
  }
  {
    std::lock_guard lock(sample.monitor());
    if (sample.fileStamp().known() && sample.fileStamp() == VSKFSampleFileStampAt(path))
      return VSKSavedLabelling::itsOwn;
  }
  // Another file: read only to say what it holds.
  VSKSavedLabelling found;
  Ref<VSKCImageSample> saved = savedSample(path, &found, cause);
  if (!saved) return found;
  std::lock_guard lock(sample.monitor());
  return VSKFImageSamplesShareSuperpixels(sample, *saved) ? VSKSavedLabelling::taken
                                                          : VSKSavedLabelling::otherSuperpixels;
}

Ref<VSKCOperationImageSampleSave> VSKCOperationImageSampleSave::operationWithImageSample(Ref<VSKCImageSample> sample,
                                                                                         std::string folder,
                                                                                         VSKSampleFileWriter writer) {
  if (!sample || folder.empty()) return nullptr;
  if (!writer) writer = VSKFSampleFileWriteAtomically;
  return makeRef<VSKCOperationImageSampleSave>(std::move(sample), std::move(folder), std::move(writer));
}

bool VSKFSampleFileWriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                   VSKSampleFilePlacement placement) {
  switch (placement) {
    case VSKSampleFilePlacement::throughLinks: {
      std::string reason;
      return LLKFWriteFileSafely(path.c_str(), bytes.data(), bytes.size(), &reason);
    }
    case VSKSampleFilePlacement::newFile: {
      bool exists = false;
      if (LLKFWriteNewFileAtomically(path.c_str(), bytes.data(), bytes.size(), &exists)) return true;
      if (exists) errno = EEXIST;
      return false;
    }
    case VSKSampleFilePlacement::overItsOwn:
      return LLKFWriteFileAtomically(path.c_str(), bytes.data(), bytes.size());
  }
  return false;
}

bool VSKFImageSampleSave(VSKCImageSample& sample, const std::string& path, const VSKSampleFileWriter& writer,
                         std::string* why, VSKLabelingSaveCause cause, VSKLabelingSavePlace* place) {
  std::lock_guard order(saveOrder());
  // A sample that makes no file (its name is none a file takes) says so before its place is looked at.
  std::vector<uint8_t> bytes;
  Labelling encoded;
  std::string refusal;
  {
    std::lock_guard lock(sample.monitor());
    if (sample.encodeToBytes(&bytes, &refusal)) encoded = labellingOf(sample);
  }
  if (!refusal.empty() || bytes.empty()) {
    LLKFLog("VSKCOperationImageSampleSave - %s not written: %s", path.c_str(), refusal.c_str());
    if (why) *why = refusal;
    return false;
  }
  const std::string fileName = fs::path(path).filename().string();
  std::string found;
  VSKSavedLabelling holds =
      cause == VSKLabelingSaveCause::asked ? VSKSavedLabelling::none : VSKFImageSamplePlaceHolds(sample, path, &found);
  auto kept = [&] {
    if (place) *place = VSKFLabelingSavePlace(cause, holds);
    const std::string reason = VSKFLabelingKeptFileReason(holds, fileName, found);
    LLKFLog("VSKCOperationImageSampleSave - %s not written: %s", path.c_str(), reason.c_str());
    if (why) *why = reason;
    return false;
  };
  if (place) *place = VSKLabelingSavePlace::itsFile;
  if (VSKFLabelingSavePlace(cause, holds) != VSKLabelingSavePlace::itsFile) return kept();
  const VSKSampleFilePlacement placement = cause == VSKLabelingSaveCause::asked ? VSKSampleFilePlacement::throughLinks
                                           : holds == VSKSavedLabelling::none   ? VSKSampleFilePlacement::newFile
                                                                                : VSKSampleFilePlacement::overItsOwn;
  // Outside the monitor: the window goes on answering clicks on the sample while the disk works.
  errno = 0;
  if (!writer(path, bytes, placement)) {
    // The system's cause, when the writer left one: "File name too long", "Not a directory", ...
    const int error = errno;
    // Something came in the new file's way since it was looked at: kept as what it is.
    if (placement == VSKSampleFilePlacement::newFile && error == EEXIST) {
      found.clear();
      holds = VSKFImageSamplePlaceHolds(sample, path, &found);
      if (holds == VSKSavedLabelling::none || holds == VSKSavedLabelling::itsOwn) holds = VSKSavedLabelling::unreadable;
      return kept();
    }
    LLKFLog("VSKCOperationImageSampleSave - %s could not be written", path.c_str());
    // A link that leads nowhere is said as such: the system's word for it names no link.
    const std::string link = LLKFBrokenLinkCause(path.c_str());
    if (why)
      *why = !link.empty()
                 ? fileName + " " + link
                 : std::string("the file cannot be written") + (error ? std::string(": ") + std::strerror(error) : "");
    return false;
  }
  const VSKTSampleFileStamp stamp = VSKFSampleFileStampAt(path);
  std::lock_guard lock(sample.monitor());
  sample.setFile(path, stamp);
  // A click while the file was written changed the sample again: it stays changed.
  if (labellingOf(sample) == encoded) sample.markUnchanged();
  return true;
}

bool VSKFImageSampleTakeLabelling(VSKCImageSample& sample, const VSKCImageSample& saved) {
  if (!VSKFImageSamplesShareSuperpixels(sample, saved)) return false;
  sample.setFile(saved.file(), saved.fileStamp());
  sample.objects() = saved.objects();
  for (size_t i = 0; i < saved.superpixels().size(); ++i) sample.superpixels()[i].mask = saved.superpixels()[i].mask;
  return true;
}

void VSKCOperationImageSampleSave::onExecute() {
  std::string why;
  VSKLabelingSavePlace place = VSKLabelingSavePlace::itsFile;
  const bool written =
      VSKFImageSampleSave(*sample_, VSKFImageSamplePath(folder_, sample_->name()), writer_, &why, cause_, &place);
  Ref<LLKCMessage> complete = onComplete();
  Ref<LLKCMessage> message = complete ? complete->copy() : nullptr;
  if (!message) return;
  (void)message->details().storeBool(written, "outcome");
  if (!written) (void)message->details().storeObject(LLKCString::stringWithString(why), "why");
  if (place != VSKLabelingSavePlace::itsFile) (void)message->details().storeBool(true, "kept");
  // A report asked for later waits among the window's timers, not on a scheduler thread.
  if (const uint32_t reportDelayMs = message->ctx()) {
    if (Ref<QELBWidget> widget = target()) (void)widget->poke(message, reportDelayMs);
    return;
  }
  notify(message);
}

std::string VSKFImageSamplePath(const std::string& folder, const std::string& name) {
  return folder + "/" + name + ".bin";
}

void VSKBOperationImageSampleMapping::onExecute() {
  Ref<LLKCMessage> complete = onComplete();
  Ref<LLKCMessage> message = complete ? LLKCMessage::messageWithCode(complete->code(), bitmap_) : nullptr;
  if (complete && !message) {
    notify(complete);
    return;
  }
  // Read before the monitor is taken: no file is read while the sample is held.
  VSKSavedLabelling found;
  std::string why;
  Ref<VSKCImageSample> saved = savedSample(saved_, &found, &why);
  {
    std::lock_guard lock(sample_->monitor());
    sample_->processCocoDataWithLabels(labels_.get());
    if (saved && !VSKFImageSampleTakeLabelling(*sample_, *saved)) found = VSKSavedLabelling::otherSuperpixels;
    // The annotations mapped, or the labelling saved, are the sample as it came: what revert
    // gives back.
    if (!sample_->touched()) sample_->markUnchanged();
    if (paints_) {
      const OGLTSize size = bitmap_->size();
      sample_->render(bitmap_->bytes(), uint32_t(size.w), uint32_t(size.h));
    }
  }
  if (message) {
    (void)message->details().storeUint(static_cast<uint32_t>(found), "saved");
    if (found == VSKSavedLabelling::unreadable)
      (void)message->details().storeObject(LLKCString::stringWithString(why), "why");
  }
  notify(message);
}

Ref<VSKCOperationImageSampleRender> VSKCOperationImageSampleRender::operationWithImageSample(
    Ref<VSKCImageSample> sample, Ref<QELCBitmap> bitmap, Ref<LLKCData> labels) {
  if (!sample || !bitmap || !labels) return nullptr;
  return makeRef<VSKCOperationImageSampleRender>(std::move(sample), std::move(bitmap), std::move(labels));
}

Ref<VSKCOperationImageSampleProcess> VSKCOperationImageSampleProcess::operationWithImageSample(
    Ref<VSKCImageSample> sample, Ref<QELCBitmap> bitmap, Ref<LLKCData> labels) {
  if (!sample || !bitmap || !labels) return nullptr;
  return makeRef<VSKCOperationImageSampleProcess>(std::move(sample), std::move(bitmap), std::move(labels));
}

Ref<VSKCOperationImageSampleLoad> VSKCOperationImageSampleLoad::operationWithPath(std::string folder,
                                                                                  std::string name) {
  if (folder.empty() || name.empty()) return nullptr;
  return makeRef<VSKCOperationImageSampleLoad>(std::move(folder), std::move(name));
}

void VSKCOperationImageSampleLoad::onExecute() {
  Ref<LLKCMessage> complete = onComplete();
  const std::string path = VSKFImageSamplePath(folder_, name_);
  const bool safe = VSKFImageSampleNameIsSafe(name_);
  if (!safe)
    LLKFLog("VSKCOperationImageSampleLoad - refused to load a sample named \"%s\" from %s", name_.c_str(),
            folder_.c_str());
  if (safe && !LLKFDoesFilePathExists(path.c_str())) {
    notify(complete);
    return;
  }
  std::string why;
  Ref<VSKCImageSample> sample = safe ? VSKCImageSample::sampleFromPath(path, &why) : nullptr;
  // Named after its file, whatever name it holds: the samples list then leads back to this file,
  // and a save writes the name that matches it.
  if (sample) sample->setName(name_);
  Ref<LLKCMessage> message = complete ? LLKCMessage::messageWithCode(complete->code(), sample) : nullptr;
  if (message && !sample) {
    why = safe ? name_ + ".bin " + why : "the name \"" + name_ + "\" is not a plain file name";
    (void)message->details().storeObject(LLKCString::stringWithString(why), "why");
  }
  notify(message);
}
