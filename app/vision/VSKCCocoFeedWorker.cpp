/*
 * Reads the dataset folder one image-and-annotation pair at a time and publishes each image, with
 * its annotations, to the substrate. The view's messages set the folder, ask for the next or the
 * same image, rewind or toggle random order; these only set fields, and onRunning then carries the
 * request out. seekPair may take several runs to find a pair, and publishPair reads the image and
 * its annotations, builds the statement and publishes it. A request that fails ends in tell, which
 * clears seek_ and pokes the target under targetMutex_. That is the only field touched from other
 * threads.
 */
#include "app/vision/VSKCCocoFeedWorker.h"

#include "app/vision/VSKFCocoFeed.h"
#include "framework/core/LLKCGuid.h"
#include "framework/core/LLKCString.h"
#include "framework/core/LLKFLog.h"
#include "framework/core/LLKFTime.h"
#include "framework/substrate/MRKCBinary.h"
#include "framework/substrate/MRKCSquib.h"
#include "framework/substrate/MRKCString.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "framework/substrate/MRKCSymbol.h"
#include "framework/substrate/MRKFTerms.h"
#include "imagekit/IMKCBitmap.h"
#include "imagekit/IMKFImageFormat.h"
#include "imagekit/IMKFImageLoad.h"

namespace {
// The label of both the statement and the squib that carries it.
constexpr const char* kChannel = "qav.stream.raw";
// In random order every image is passed over with a chance of one half; a request that finds
// nothing in this many passes over the folder gives up (a folder without any pair ends there).
constexpr uint32_t kMaxWraps = 16;
}  // namespace

// Each new worker gets a fresh guid, which publishPair gives as the source of every squib.
Ref<VSKCCocoFeedWorker> VSKCCocoFeedWorker::workerWithTarget(QELBWidget* target) {
  return makeRef<VSKCCocoFeedWorker>(target, LLKCGuid::guid()->string());
}

// The target is read under the stopped worker's mutex because forgetTarget may clear it from any
// thread. The folder, the held pair and told_ are not carried over, so the successor tells "no
// source folder" until a folder message reaches it.
Ref<VSKCCocoFeedWorker> VSKCCocoFeedWorker::workerFollowing(const VSKCCocoFeedWorker& stopped) {
  QELBWidget* target = nullptr;
  {
    std::lock_guard lock(stopped.targetMutex_);
    target = stopped.target_;
  }
  Ref<VSKCCocoFeedWorker> worker = makeRef<VSKCCocoFeedWorker>(target, stopped.guid_);
  worker->random_ = stopped.random_;
  worker->frames_ = stopped.frames_;
  return worker;
}

VSKCCocoFeedWorker::~VSKCCocoFeedWorker() { stopAndJoin(); }

// Messages of another uid, or with an unknown tag, are left unhandled (false).
bool VSKCCocoFeedWorker::onMessaged(const Ref<LLKCMessage>& message) {
  if (!message || message->uid() != kVSKCocoFeedUid) return false;
  switch (message->tag()) {
    case kVSKCocoFeedFolder:
      // A folder message without a folder payload is still taken, and the current folder stays.
      if (Ref<LLKCFSFolder> folder = message->payloadAs<LLKCFSFolder>()) {
        folder_ = std::move(folder);
        folder_->rewind();
        told_.clear();
      }
      return true;
    case kVSKCocoFeedNext:
      seek_ = true;
      wraps_ = 0;
      forgetPair();
      return true;
    // Unlike next, the held pair is kept, so onRunning publishes the same image again. With no
    // pair held yet, a new one is sought.
    case kVSKCocoFeedRepeat:
      seek_ = true;
      wraps_ = 0;
      return true;
    case kVSKCocoFeedRewind:
      if (folder_) folder_->rewind();
      forgetPair();
      told_.clear();
      return true;
    case kVSKCocoFeedRandom:
      random_ = !random_;
      return true;
    default:
      return false;
  }
}

// Trace: with seek_ set and no pair, a found pair is published in the same run. Without one, true
// asks for another run. After a publish jpg_ stays set, which is what repeat relies on.
bool VSKCCocoFeedWorker::onRunning() {
  if (!seek_) return false;
  if (!jpg_ && !seekPair()) return false;
  if (!jpg_) return true;
  if (!publishPair()) return false;
  seek_ = false;
  return false;
}

bool VSKCCocoFeedWorker::seekPair() {
  if (!folder_) {
    tell("no source folder", "choose one with \"Set source folder\"");
    return false;
  }
  bool atEnd = false;
  // Fills jpg_ and json_ when a pair is found.
  if (VSKFCocoFeedViewNext(*folder_, &jpg_, &json_, random_, &atEnd)) return true;
  // A "jpg" without its ".json" was passed over: look further on the next run.
  if (atEnd) {
    // Sequential order ends at the folder's end. Random order rewinds and tries again: wraps_ goes
    // 1..16, and the 17th arrival at the end gives up.
    if (!random_ || ++wraps_ > kMaxWraps) {
      tell("no more images", folder_->absFullPath() + " is at its end" + passedOverForNames() +
                                 ": press \"Rewind\" or choose another folder");
      return false;
    }
    folder_->rewind();
  }
  // Not at the end and nothing found: a jpg without its json was skipped, so look again on the
  // next run.
  return true;
}

bool VSKCCocoFeedWorker::publishPair() {
  const std::string name = jpg_->name();
  int loaded = IMKResultDone;
  Ref<IMKCBitmap> bitmap = IMKCBitmap::bitmapfromPath(jpg_->absFullPath(), IMKPixelFormatBGR, &loaded);
  // Reading can take long; a worker asked to stop meanwhile tells nothing.
  if (stopping()) return false;
  if (!bitmap) {
    const std::string why = IMKFImageLoadFailure(loaded, jpg_->absFullPath().c_str());
    // An empty reason from the loader is reported as out of memory. The pair stays held, and
    // "Submit" (next) forgets it.
    tell("cannot read " + name, (why.empty() ? "out of memory" : why) + ": press \"Submit\" for the next one");
    return false;
  }
  std::string why;
  Ref<MRKCFrame> annotations = VSKFCocoFeedReadAnnotations(json_->absFullPath(), &why);
  if (!annotations) {
    tell("cannot read " + json_->name(),
         json_->name() + " " + why + ", so " + name + " is not published: press \"Submit\" for the next one");
    return false;
  }
  Ref<MRKCBinary> pixels = MRKCBinary::binaryWithValue(bitmap->data().get());
  Ref<MRKCFrame> meta = MRKCFrame::frame();
  Ref<MRKCFrame> ancillary = MRKCFrame::frame();
  Ref<MRKCSymbol> head = MRKCSymbol::symbolWithValue("image");
  Ref<MRKCSymbol> format = MRKCSymbol::symbolWithValue("bgr");
  Ref<MRKCSymbol> source = MRKCSymbol::symbolWithValue("coco");
  Ref<MRKCString> sample = MRKCString::stringWithValue(json_->basename());
  // A request that cannot be built is dropped: only memory can be short here.
  if (!pixels || !meta || !ancillary || !head || !format || !source || !sample) return true;
  // The number is committed to frames_ only after the squib is built. For example, with frames_ 4
  // the frame id is 5; if a store fails, frames_ stays 4 and the next try uses 5 again.
  const uint64_t frameid = frames_ + 1;
  // The ancillary store is checked for 0, and the frame helpers for true.
  bool stored =
      ancillary->store(annotations.get(), "coco") == 0 && MRKFFrameStoreUint(meta.get(), "width", bitmap->width()) &&
      MRKFFrameStoreUint(meta.get(), "height", bitmap->height()) &&
      MRKFFrameStoreUint(meta.get(), "frameid", frameid) && MRKFFrameStoreReal(meta.get(), "stamp", LLKFNowInS()) &&
      MRKFFrameStoreTerm(meta.get(), "format", format.get()) &&
      MRKFFrameStoreUint(meta.get(), "length", pixels->value().size()) &&
      MRKFFrameStoreTerm(meta.get(), "source", source.get()) && MRKFFrameStoreTerm(meta.get(), "sample", sample.get());
  // Returning true ends the request quietly: onRunning clears seek_ without a tell.
  if (!stored) return true;
  Ref<MRKCStatement> statement =
      MRKFMakeStatementWith4Terms(kChannel, head.get(), meta.get(), pixels.get(), ancillary.get(), 1.0);
  Ref<MRKCSquib> squib = statement ? MRKCSquib::squibWithLabel(kChannel, statement.get(), 1.0f) : nullptr;
  MRKCSubstrate* substrate = MRKCSubstrate::shared();
  if (!squib || !substrate) return true;
  // A failed publish below is only logged, and the frame number stays used.
  frames_ = frameid;
  // Cleared so that a later refusal is logged again.
  told_.clear();
  if (!substrate->publish(squib.get(), guid_)) LLKFLog("cocofeed : the image %s could not be published", name.c_str());
  return true;
}

// Called only from seekPair, after folder_ is known to be set. For example, a count of 3 gives ";
// 3 image files were passed over for their names (only <name>.jpg is taken)".
std::string VSKCCocoFeedWorker::passedOverForNames() const {
  const size_t count = VSKFCocoFeedImagesPassedOverForTheirNames(folder_->absFullPath());
  if (count == 0) return "";
  const std::string files = count == 1 ? " image file was passed over for its name"
                                       : " image files were passed over for their names";
  return "; " + std::to_string(count) + files + " (only <name>.jpg is taken)";
}

// Under the mutex, so it waits for any poke that tell is making and no later poke sees the old
// target.
void VSKCCocoFeedWorker::forgetTarget() {
  std::lock_guard lock(targetMutex_);
  target_ = nullptr;
}

void VSKCCocoFeedWorker::forgetPair() {
  jpg_ = nullptr;
  json_ = nullptr;
}

// The same text twice in a row is logged once but still poked each time. The detail goes under
// "detail" of the message's details; a failure to store it is ignored.
void VSKCCocoFeedWorker::tell(const std::string& text, const std::string& detail) {
  seek_ = false;
  if (text != told_) LLKFLog("cocofeed : %s: %s", text.c_str(), detail.c_str());
  told_ = text;
  Ref<LLKCMessage> message =
      LLKCMessage::messageWithCode({kVSKCocoFeedUid, kVSKCocoFeedTell, 0}, LLKCString::stringWithString(text));
  if (message) (void)message->details().storeObject(LLKCString::stringWithString(detail), "detail");
  std::lock_guard lock(targetMutex_);
  if (target_) (void)target_->poke(message);
}
