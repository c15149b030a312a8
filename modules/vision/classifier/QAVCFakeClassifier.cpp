/*
 * Publishes object detections replayed from sample files instead of computed ones. For each image
 * in a squib, the image's "sample" meta names a ".bin" file in the configured folder. The labelled
 * object slots of that file become outlines, named with class names from a labels file. The labels
 * file is read off-thread at attach, and its completion fills classes_ under mutex_. The same
 * mutex guards the sample cache and the sets that limit each log message to once per path, channel
 * or slot. A sample is used only when its superpixels match the image's, if the image has any.
 */
#include "modules/vision/classifier/QAVCFakeClassifier.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFFormat.h"
#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCString.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "framework/substrate/MRKFTerms.h"
#include "imagekit/VSKFPolygon.h"
#include "modules/vision/classifier/QAVFFakeClassifier.h"

namespace {
// The path as the log shows it: the labels file's is relative to the working folder.
std::string absolute(const std::string& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  // On error the given path is returned unchanged.
  return error ? path : full.lexically_normal().string();
}

// A file whose times are this close to now may still change without changing them.
constexpr int64_t kSettledNs = 2'000'000'000;

// For example, 3 s and 5 ns give 3'000'000'005.
int64_t nanoseconds(const timespec& time) { return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

// The file's stamp; true only when its times are old enough for a later change to show in them.
bool settledStamp(const std::string& path, std::array<int64_t, 5>* stamp) {
  struct stat status {};
  timespec now{};
  if (stat(path.c_str(), &status) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const int64_t modified = nanoseconds(status.st_mtim), changed = nanoseconds(status.st_ctim);
  *stamp = {int64_t(status.st_dev), int64_t(status.st_ino), int64_t(status.st_size), modified, changed};
  return nanoseconds(now) - std::max(modified, changed) >= kSettledNs;
}
}  // namespace

Ref<QAVCFakeClassifier> QAVCFakeClassifier::classifierWithGuid(const std::string& guid, const std::string& label,
                                                               const std::string& alias, Ref<MRKCFrame> properties) {
  return makeRef<QAVCFakeClassifier>(guid, label, alias, std::move(properties));
}

void QAVCFakeClassifier::onAttached() {
  QAVBProcessor::onAttached();
  MRKCString* folder = MRKFFrameFetchString(properties(), "folder");
  // An empty folder makes onReceivedSquib ignore every squib, yet the labels file is still loaded.
  folder_ = folder ? folder->value() : "";
  if (folder_.empty()) LLKFLog("%s : 'folder' property is requiered", label().c_str());
  Ref<QAVCFakeClassifierActionLoad> action = QAVCFakeClassifierActionLoad::actionWithPath(kLabelsPath);
  MRKCSubstrate* host = substrate();
  // The completion callback captures this and hands the finished load to onActionCompleted.
  if (!action || !host || !host->runtime()->offloader()->submit(action, this, [this](LLKBOperation* done) {
        onActionCompleted(static_cast<QAVCFakeClassifierActionLoad*>(done));
      }))
    LLKFLog("%s : the labels file could not be read", label().c_str());
}

void QAVCFakeClassifier::onActionCompleted(QAVCFakeClassifierActionLoad* action) {
  if (!action) return;
  const std::string file = absolute(action->path());
  // On any failure classes_ stays empty and classesRead_ stays false, so classFor later returns
  // null for every channel without logging.
  if (action->outcome() != 0 || !action->content() || !action->problem().empty()) {
    LLKFLog("%s : no class names, so nothing is published: %s %s", label().c_str(), file.c_str(),
            action->problem().empty() ? "cannot be read" : action->problem().c_str());
    return;
  }
  std::map<std::string, size_t> longer;
  QAVTFakeClassifierClasses classes = QAVFFakeClassifierClassTable(*action->content(), &longer);
  if (classes.empty()) {
    LLKFLog("%s : no class names, so nothing is published: %s holds no array of names", label().c_str(), file.c_str());
    return;
  }
  // One line per channel whose names go beyond kVSKLargestLabel, giving count minus
  // kVSKLargestLabel as the number of names left out.
  for (const auto& [channel, count] : longer)
    LLKFLog("%s : %s holds %zu class names for %s: the last %s left out, as a sample file holds label numbers up to %u",
            label().c_str(), file.c_str(), count, channel.c_str(),
            LLKFCountText(count - kVSKLargestLabel, "is", "are").c_str(), kVSKLargestLabel);
  // The table is swapped in under the same lock that classFor reads it under.
  std::lock_guard lock(mutex_);
  classes_ = std::move(classes);
  classesRead_ = true;
  labelsFile_ = file;
}

void QAVCFakeClassifier::onReceivedSquib(MRKCSquib* squib, const std::string& source) {
  if (folder_.empty() || !squib) return;
  const std::string channel = squib->label();
  // Each image in the squib is replayed against the squib's label as the channel.
  forEachImage(squib, source, [&](const QAVTImageStatement& image) { publishImage(process(image, channel).get()); });
}

Ref<MRKCStatement> QAVCFakeClassifier::process(const QAVTImageStatement& image, const std::string& channel) {
  return guarded([&] { return replay(image, channel); });
}

Ref<MRKCStatement> QAVCFakeClassifier::replay(const QAVTImageStatement& image, const std::string& channel) {
  MRKCString* name = MRKFFrameFetchString(image.meta, "sample");
  // A name that would reach outside the folder names no sample of ours.
  if (!name || !VSKFImageSampleNameIsSafe(name->value())) return nullptr;
  // For example, folder "/data" and sample "cat" give "/data/cat.bin".
  const std::string path = folder_ + "/" + name->value() + ".bin";
  if (!LLKFDoesFilePathExists(path.c_str())) return nullptr;
  Ref<VSKCImageSample> sample = sampleAt(path);
  if (!sample || !labelsThisFrame(*sample, image, path)) return nullptr;
  Ref<MRKCList> objects = detections(*sample, channel);
  if (!objects || objects->count() == 0) return nullptr;

  // The objects list is stored under "objects" in a copy of the image's ancillary frame. The new
  // statement reuses the image's head, meta and pixels with weight 1.0.
  Ref<MRKCFrame> ancillary = image.ancillary->copy();
  if (!ancillary || ancillary->store(objects.get(), "objects") != 0) return nullptr;
  return MRKFMakeStatementWith4Terms(outputLabel(), image.head, image.meta, image.pixels, ancillary.get(), 1.0);
}

bool QAVCFakeClassifier::labelsThisFrame(const VSKCImageSample& sample, const QAVTImageStatement& image,
                                         const std::string& path) {
  // An image that was never segmented has no superpixels to tell one picture from another by.
  if (!MRKFFrameFetchTerm(image.ancillary, "superpixels")) return true;
  // Made only to be compared: its name is none of the files'.
  Ref<VSKCImageSample> frame = VSKCImageSample::sampleFromStatement(image.statement, "frame", 0);
  // A match removes the path from otherPictures_, so a mismatch that comes after a match is logged
  // again; repeated mismatches are logged once.
  const bool same = frame && VSKFImageSamplesShareSuperpixels(*frame, sample);
  std::lock_guard lock(mutex_);
  if (same) {
    otherPictures_.erase(path);
  } else if (otherPictures_.insert(path).second) {
    LLKFLog("%s : nothing detected: %s holds %s", label().c_str(), path.c_str(), kVSKOtherSuperpixelsText);
  }
  return same;
}

Ref<VSKCImageSample> QAVCFakeClassifier::sampleAt(const std::string& path) {
  Stamp stamp{};
  // Only settled files are cached, and a cache hit needs an equal stamp. An unsettled file is read
  // afresh on every call, and any entry it had is dropped.
  const bool settled = settledStamp(path, &stamp);
  if (settled) {
    std::lock_guard lock(mutex_);
    auto kept = kept_.find(path);
    if (kept != kept_.end() && kept->second.stamp == stamp) return kept->second.sample;
  }
  Ref<VSKCImageSample> sample = VSKCImageSample::sampleFromPath(path);
  if (!sample) {
    LLKFLog("%s - failed to open %s", label().c_str(), path.c_str());
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  if (!settled) {
    kept_.erase(path);
    return sample;
  }
  // At kKeptSamples entries the whole cache is cleared rather than trimmed.
  if (kept_.size() >= kKeptSamples) kept_.clear();
  kept_[path] = {sample, stamp};
  return sample;
}

Ref<MRKCSymbol> QAVCFakeClassifier::classFor(const std::string& channel, uint8_t value) {
  std::lock_guard lock(mutex_);
  auto classes = classes_.find(channel);
  if (classes == classes_.end()) {
    // A channel without names of its own takes kFallbackChannel's names, logged once per channel.
    classes = classes_.find(kFallbackChannel);
    if (classes != classes_.end() && fellBack_.insert(channel).second)
      LLKFLog("%s : %s names no classes for %s: the names of %s are taken", label().c_str(), labelsFile_.c_str(),
              channel.c_str(), kFallbackChannel);
  }
  if (classes == classes_.end()) {
    if (classesRead_ && unnamed_.insert(channel).second)
      LLKFLog("%s : no class names for %s, so nothing of it is published: %s has none for it nor for %s",
              label().c_str(), channel.c_str(), labelsFile_.c_str(), kFallbackChannel);
    return nullptr;
  }
  // Label values start at 1: value 1 gives the first name; 0 or a value past the table gives null.
  if (value == 0 || value > classes->second.size()) return nullptr;
  return classes->second[value - 1u];
}

bool QAVCFakeClassifier::firstNote(const std::string& sample, uint32_t slot) {
  std::lock_guard lock(mutex_);
  // True only the first time a given sample name and slot are seen.
  return noted_.insert({sample, slot}).second;
}

Ref<MRKCList> QAVCFakeClassifier::detections(const VSKCImageSample& sample, const std::string& channel) {
  Ref<MRKCList> found = MRKCList::list();
  for (uint32_t slot = 0; slot < kVSKObjectSlots; ++slot) {
    const uint8_t value = sample.objects()[slot];
    if (value == 0) continue;
    Ref<MRKCSymbol> name = classFor(channel, value);
    // Slot i holds object number i + 1, so slot 0 asks for object 1's polygons.
    Ref<LLKCObjectDeque> outlines = sample.polygonsForObject(slot + 1);
    if (!name || !outlines || outlines->count() == 0) continue;
    Ref<LLKCObjectDeque> united = LLKCObjectDeque::deque();
    std::string note;
    const bool made = united && VSKFPolygonsUnion(outlines.get(), united.get(), &note);
    // The union's note is logged once per sample and slot, even when the union succeeded.
    if (!note.empty() && firstNote(sample.name(), slot))
      LLKFLog("%s - object %u of sample %s: %s", label().c_str(), slot, sample.name().c_str(), note.c_str());
    if (!made) continue;
    // An outline that cannot be resampled is published as it is.
    Ref<LLKCObjectDeque> resampled = LLKCObjectDeque::deque();
    for (size_t i = 0; resampled && i < united->count(); ++i) {
      Ref<NRKCPolygon> outline = united->fetchAtIndexAs<NRKCPolygon>(i);
      Ref<NRKCPolygon> even = VSKFPolygonResample(outline, kQAVDetectionPoints);
      // A resample that fails keeps the united outline; an append that fails drops the whole
      // object.
      if (resampled->append(even ? even : outline) != 0) resampled = nullptr;
    }
    if (!resampled) continue;
    if (Ref<MRKCList> entry = QAVFFakeClassifierMakeTerms(slot, name.get(), resampled.get()))
      found->append(entry.get());
  }
  return found;
}
