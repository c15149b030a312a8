/*
 * Keeps the recent-files list and judges duplicates by display form rather than by raw path.
 * restore feeds the saved items through append, so capacity and duplicates are handled as for a
 * new load. archive writes the whole list back. An item that is not a string causes the stored
 * list to be dropped.
 */
#include "app/shell/VSKTRecents.h"

#include <algorithm>

#include "app/base/VSKFConfig.h"
#include "app/base/VSKFPaths.h"
#include "framework/app/ZRVFSavedValues.h"
#include "framework/core/JSKCArray.h"
#include "framework/core/JSKCString.h"
#include "framework/core/LLKFFiles.h"

namespace {

constexpr const char* kRecentsKey = "load.recents";
constexpr const char* kItemsKey = "items";

}  // namespace

VSKTRecents::VSKTRecents() : VSKTRecents(LLKFTakeString(LLKFRelativeToAbsolutePath(kVSKTestsFolder))) {}

VSKTRecents::VSKTRecents(std::string base) : base_(std::move(base)) {}

std::string VSKTRecents::displayForm(const std::string& path) const { return VSKFPathDisplayForm(path, base_); }

bool VSKTRecents::append(const std::string& path) {
  if (path.empty()) return false;
  std::string shown = displayForm(path);
  // Recomputes the display form of every entry, at most five, on each append.
  if (std::any_of(paths_.begin(), paths_.end(), [&](const std::string& p) { return displayForm(p) == shown; }))
    return false;
  // At capacity the oldest, first entry goes: appending f to a..e leaves b..f.
  if (paths_.size() >= kCapacity) paths_.erase(paths_.begin());
  paths_.push_back(path);
  return true;
}

void VSKTRecents::restore(JSKCFrame& config) {
  Ref<JSKCFrame> recents = VSKFConfigMake(config, kRecentsKey);
  // No items key at all is not an error and leaves the list as it is.
  if (!recents || !recents->fetchForLabel(kItemsKey)) return;
  Ref<JSKCArray> items = recents->arrayForLabel(kItemsKey);
  if (!items) {
    ZRVFSavedDrop(*recents, kRecentsKey, kItemsKey, "is not a list");
    return;
  }
  size_t unusable = 0;
  for (size_t i = 0; i < items->count(); ++i) {
    Ref<JSKCString> item = refCast<JSKCString>(items->atIndex(i));
    if (!item) ++unusable;
    else if (LLKFDoesFilePathExists(item->string().c_str())) (void)append(item->string());
  }
  // Entries that are not paths are dropped with the list, which archive() writes anew.
  if (unusable)
    ZRVFSavedDrop(
        *recents, kRecentsKey, kItemsKey,
        "holds " + std::to_string(unusable) + (unusable == 1 ? " entry that is" : " entries that are") + " not a path");
}

void VSKTRecents::archive(JSKCFrame& config) const {
  Ref<JSKCFrame> recents = VSKFConfigMake(config, kRecentsKey);
  if (!recents || paths_.empty()) return;
  Ref<JSKCArray> items = JSKCArray::arrayWithCapacity(paths_.size());
  for (const std::string& path : paths_) (void)items->append(JSKCString::stringWithString(path));
  (void)recents->store(items, kItemsKey);
}
