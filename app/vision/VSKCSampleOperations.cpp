// The sample operations: save, render, process and load.
#include "app/vision/VSKCSampleOperations.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>

#include "framework/core/LLKCString.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"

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

// The sample saved in the file at path, and what that is to a mapping: none (no file), taken (read)
// or unreadable.
Ref<VSKCImageSample> savedSample(const std::string& path, VSKSavedLabelling* found) {
  if (path.empty() || !LLKFDoesFilePathExists(path.c_str())) {
    *found = VSKSavedLabelling::none;
    return nullptr;
  }
  Ref<VSKCImageSample> saved = VSKCImageSample::sampleFromPath(path);
  *found = saved ? VSKSavedLabelling::taken : VSKSavedLabelling::unreadable;
  return saved;
}
}  // namespace

VSKSavedLabelling VSKFImageSampleFileHolds(VSKCImageSample& sample, const std::string& path) {
  VSKSavedLabelling found;
  Ref<VSKCImageSample> saved = savedSample(path, &found);
  if (!saved) return found;
  std::lock_guard lock(sample.monitor());
  return VSKFImageSamplesShareSuperpixels(sample, *saved) ? VSKSavedLabelling::taken : VSKSavedLabelling::otherSuperpixels;
}

Ref<VSKCOperationImageSampleSave> VSKCOperationImageSampleSave::operationWithImageSample(Ref<VSKCImageSample> sample,
                                                                                         std::string folder,
                                                                                         VSKSampleFileWriter writer) {
  if (!sample || folder.empty()) return nullptr;
  if (!writer) writer = VSKFSampleFileWriteAtomically;
  return makeRef<VSKCOperationImageSampleSave>(std::move(sample), std::move(folder), std::move(writer));
}

bool VSKFSampleFileWriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  return LLKFWriteFileAtomically(path.c_str(), bytes.data(), bytes.size());
}

bool VSKFImageSampleSave(VSKCImageSample& sample, const std::string& path, const VSKSampleFileWriter& writer,
                         std::string* why, VSKLabelingSaveCause cause, VSKLabelingSavePlace* place) {
  std::lock_guard order(saveOrder());
  const VSKSavedLabelling holds =
      cause == VSKLabelingSaveCause::asked ? VSKSavedLabelling::none : VSKFImageSampleFileHolds(sample, path);
  const VSKLabelingSavePlace decided = VSKFLabelingSavePlace(cause, holds);
  if (place) *place = decided;
  if (decided != VSKLabelingSavePlace::itsFile) {
    const std::string kept = VSKFLabelingKeptFileReason(holds, std::filesystem::path(path).filename().string());
    LLKFLog("VSKCOperationImageSampleSave - %s not written: %s", path.c_str(), kept.c_str());
    if (why) *why = kept;
    return false;
  }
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
  // Outside the monitor: the window goes on answering clicks on the sample while the disk works.
  errno = 0;
  if (!writer(path, bytes)) {
    // The system's cause, when the writer left one: "File name too long", "Not a directory", ...
    const int error = errno;
    LLKFLog("VSKCOperationImageSampleSave - %s could not be written", path.c_str());
    if (why) *why = std::string("the file cannot be written") + (error ? std::string(": ") + std::strerror(error) : "");
    return false;
  }
  std::lock_guard lock(sample.monitor());
  sample.setFile(path);
  // A click while the file was written changed the sample again: it stays changed.
  if (labellingOf(sample) == encoded) sample.markUnchanged();
  return true;
}

bool VSKFImageSampleTakeLabelling(VSKCImageSample& sample, const VSKCImageSample& saved) {
  if (!VSKFImageSamplesShareSuperpixels(sample, saved)) return false;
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
  Ref<VSKCImageSample> saved = savedSample(saved_, &found);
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
  if (message) (void)message->details().storeUint(static_cast<uint32_t>(found), "saved");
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
