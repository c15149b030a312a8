/*
 * Loads solution files in onExecute and reports every step through the context. A main load with
 * the wipe flag first checks each path, then the shared substrate is wiped if asked, then each
 * path is loaded in turn. The run ends with a single completion.
 */
#include "framework/app/ZRVCLoadOperation.h"

#include "framework/core/LLKFFiles.h"
#include "framework/substrate/MRKCSolution.h"
#include "framework/substrate/MRKCSubstrate.h"

Ref<ZRVCLoadOperation> ZRVCLoadOperation::operationWithPaths(std::vector<std::string> paths,
                                                             Ref<ZRVCOperationContext> context) {
  if (paths.empty() || !context) return nullptr;
  return makeRef<ZRVCLoadOperation>(std::move(paths), std::move(context));
}

void ZRVCLoadOperation::onExecute() {
  MRKCSubstrate* substrate = MRKCSubstrate::shared();
  // The check runs before the wipe, so a refused path leaves the substrate as it was. The first
  // path that fails ends the run, and later paths are not checked.
  if (wipe_ && main_)
    for (const std::string& path : paths_) {
      std::string error;
      if (MRKFSolutionCheck(path, &error)) continue;
      (void)context_->progress("Cannot load " + error);
      (void)context_->complete(false, error, {{"kept", true}});
      return;
    }
  if (wipe_) {
    (void)context_->progress("Wiping ...");
    substrate->wipe();
    (void)context_->progress("Wiped", {{"wiped", true}});
  }
  std::string failure;
  for (const std::string& path : paths_) {
    std::string name = LLKFStringGetFilenameFromPath(path.c_str());
    (void)context_->progress("Loading " + name + " ...");
    std::string error;
    if (substrate->load(path, &error)) {
      (void)context_->progress("Loaded " + name);
      continue;
    }
    (void)context_->progress("Cannot load " + error);
    // Only the first error is kept. If paths a and b both fail in a load that is not main, the
    // completion names a. Success means that no path set a failure.
    if (failure.empty()) failure = error;
    if (main_) break;
  }
  (void)context_->complete(failure.empty(), failure);
}
