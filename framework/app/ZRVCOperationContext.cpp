/*
 * Builds the progress and completion messages that an operation posts to its target window. Each
 * call copies the configured message under the mutex, fills its details, and posts the copy. The
 * completed_ flag allows a single completion, whether it comes from the operation or from the
 * destructor.
 */
#include "framework/app/ZRVCOperationContext.h"

#include "framework/core/LLKCString.h"

ZRVCOperationContext::~ZRVCOperationContext() {
  // A context released without a completion still tells its target, using the target and message
  // that were set.
  if (!completed_.load()) (void)complete(false, "the operation was dropped before it ran");
}

void ZRVCOperationContext::setTarget(QELBWindow* target) {
  std::lock_guard lock(mutex_);
  target_ = Ref<QELBWindow>(target);
}

void ZRVCOperationContext::setOnProgress(Ref<LLKCMessage> message) {
  std::lock_guard lock(mutex_);
  onProgress_ = std::move(message);
}

void ZRVCOperationContext::setOnComplete(Ref<LLKCMessage> message) {
  std::lock_guard lock(mutex_);
  onComplete_ = std::move(message);
}

bool ZRVCOperationContext::progress(const std::string& text,
                                    std::initializer_list<std::pair<const char*, bool>> flags) {
  std::lock_guard lock(mutex_);
  // Without a target or a progress message nothing is built, and the call returns false.
  Ref<LLKCMessage> copy = target_ && onProgress_ ? onProgress_->copy() : nullptr;
  if (!copy) return false;
  (void)copy->details().storeObject(LLKCString::stringWithString(text), "string");
  for (const auto& [name, flag] : flags) (void)copy->details().storeBool(flag, name);
  return target_->post(copy);
}

bool ZRVCOperationContext::complete(bool success, const std::string& error,
                                    std::initializer_list<std::pair<const char*, bool>> flags) {
  // The exchange happens before the lock, so the first caller wins even if nothing gets posted for
  // lack of a target or message. Every later call returns false.
  if (completed_.exchange(true)) return false;
  std::lock_guard lock(mutex_);
  Ref<LLKCMessage> copy = target_ && onComplete_ ? onComplete_->copy() : nullptr;
  if (!copy) return false;
  (void)copy->details().storeBool(success, "success");
  if (!success) (void)copy->details().storeObject(LLKCString::stringWithString(error), "error");
  for (const auto& [name, flag] : flags) (void)copy->details().storeBool(flag, name);
  return target_->post(copy);
}
