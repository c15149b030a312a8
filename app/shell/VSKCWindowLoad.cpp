// The main window's loading of solutions and wiping of the substrate, as operations on the
// substrate's offloader that report back to the window.
#include "app/base/VSKFPaths.h"
#include "app/shell/VSKCWindow.h"
#include "app/ctm/VSKFBroadcasts.h"
#include "app/shell/VSKFWindowCodes.h"
#include "framework/app/ZRVCLoadOperation.h"
#include "framework/app/ZRVCSolutionPickDialog.h"
#include "framework/core/LLKCFSFile.h"
#include "framework/core/LLKCString.h"
#include "framework/core/LLKFConsole.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCOffloader.h"
#include "framework/substrate/MRKCSubstrate.h"

namespace {

// raiseShown finds the open pick dialog by this alias.
constexpr const char* kPickDialogAlias = "ui.sol.pick";

// The detail under the key as text, or "" when it is absent or not a string.
std::string detailText(const LLKCMessage& message, std::string_view key) {
  Ref<LLKCString> text = message.details().objectForKeyAs<LLKCString>(key);
  return text ? text->string() : std::string();
}

// The error as the status shows it: the file's name in place of its full path, which the log
// keeps.
std::string withFileName(const std::string& error, const std::string& path) {
  // Only an error that begins with the full path is shortened. For example, path "/a/b/s.json"
  // with error "/a/b/s.json: bad" gives "s.json: bad"; any other error is returned whole.
  if (path.empty() || error.compare(0, path.size(), path) != 0) return error;
  return std::string(LLKFStringGetFilenameFromPath(path.c_str())) + error.substr(path.size());
}

}  // namespace

bool VSKCWindow::submitLoad(const std::string& extra, uint32_t ctx) {
  Ref<MRKCOffloader> offloader = MRKCSubstrate::shared()->globals()->fetch<MRKCOffloader>("offloader");
  // Without an offloader global nothing is submitted, and nothing is told.
  if (!offloader) return false;
  std::string own = VSKFResourcePath("app.json");
  if (own.empty()) {
    VSKFWindowTell(kVSKMissingResources);
    return false;
  }
  // The workbench's own app.json always comes first and the extra file follows, so a wipe submits
  // app.json alone.
  std::vector<std::string> paths{own};
  if (!extra.empty()) paths.push_back(extra);
  Ref<ZRVCOperationContext> context = ZRVCOperationContext::context();
  Ref<ZRVCLoadOperation> operation = ZRVCLoadOperation::operationWithPaths(std::move(paths), context);
  if (!operation) return false;
  // Every submit wipes first. setMain is true only when there is an extra file.
  operation->setWipe(true);
  operation->setMain(!extra.empty());
  // Progress and completion come back to this window as kVSKOperation messages carrying ctx, which
  // VSKFWindowOnOperation uses to tell a wipe from a load.
  context->setTarget(this);
  context->setOnProgress(LLKCMessage::messageWithCode({kVSKOperation, kVSKOperationProgress, ctx}));
  // The completion payload is the extra path, or null for a wipe. A load's completion needs it to
  // name the file.
  context->setOnComplete(LLKCMessage::messageWithCode(
      {kVSKOperation, kVSKOperationComplete, ctx},
      extra.empty() ? Ref<LLKBObject>() : Ref<LLKBObject>(LLKCString::stringWithString(extra))));
  if (offloader->submit(Ref<LLKBOperation>(operation))) return true;
  // A refused submit is reported on the console as out of memory.
  LLKFConsolePrintf("sorry, out of memory.\n");
  return false;
}

bool VSKCWindow::showPickDialog(uint32_t ctx, bool fromHome) {
  if (raiseShown(kPickDialogAlias)) {
    // One at a time: the open one, at the folder the person walked to, is the one to pick in.
    VSKFWindowTell("A solution pick dialog is open already: pick in it, or cancel it to open another");
    // This returns true even though no new dialog is made.
    return true;
  }
  Ref<ZRVCSolutionPickDialog> dialog = ZRVCSolutionPickDialog::widgetWithSize({0, 0}, {0, 0}, "Select a solution ...");
  if (dialog) {
    std::string home = LLKFTakeString(LLKFGetUserHomePath());
    dialog->setPath(fromHome ? home : LLKFTakeString(LLKFRelativeToAbsolutePath(kVSKTestsFolder)));
    // A tests folder that cannot be made absolute leaves the path empty, and the dialog falls back
    // to the home folder.
    if (dialog->path().empty() && !fromHome) dialog->setPath(home);
    dialog->setLayer(kQELDialogLayer);
    dialog->setVisible(true);
    dialog->setAlias(kPickDialogAlias);
    dialog->setOnSelect(LLKCMessage::messageWithCode({kVSKLoadRequest, 0, ctx}));
    if (attach(dialog)) return true;
  }
  VSKFWindowTell("Cannot show the solution pick dialog");
  return false;
}

bool VSKCWindow::VSKFWindowLoad(uint32_t ctx, const std::string& path, bool fromHome) {
  if (path.empty()) return showPickDialog(ctx, fromHome);
  std::string full = LLKFTakeString(LLKFRelativeToAbsolutePath(path.c_str()));
  Ref<LLKCFSFile> file = full.empty() ? nullptr : LLKCFSFile::fileWithFullPath(full.c_str());
  // If the path cannot be made absolute or made a file, there is no request and the call returns
  // false without telling the user.
  Ref<LLKCMessage> request = file ? LLKCMessage::messageWithCode({kVSKLoadRequest, 0, ctx}) : nullptr;
  if (!request) return false;
  (void)request->details().storeObject(file, "file");
  // The request is posted, so a path given here and a file picked in the dialog both reach
  // submitLoad through VSKFWindowOnLoadRequest.
  return post(request);
}

bool VSKCWindow::VSKFWindowWipe() { return submitLoad({}, kVSKWipeContext); }

void VSKCWindow::VSKFWindowOnLoadRequest(const LLKCMessage& message) {
  Ref<LLKCFSFile> file = message.details().objectForKeyAs<LLKCFSFile>("file");
  // A request without a file, or with an empty path, is ignored.
  if (!file || file->fullPath().empty()) return;
  (void)submitLoad(file->fullPath(), kVSKLoadContext);
}

void VSKCWindow::VSKFWindowOnOperation(const LLKCMessage& message) {
  if (message.tag() == kVSKOperationProgress) {
    setStatus(detailText(message, "string"));
    // The "wiped" flag marks the point where the old solution is gone, so solutionRunning_ is
    // cleared before anything of the next load runs.
    if (message.details().boolForKey("wiped")) {
      // What ran is gone, before anything of the next load runs: the views let its traces go.
      solutionRunning_ = false;
      onBroadcast(LLKCMessage::messageWithCode(kVSKSubstrateWiped));
    }
    return;
  }
  if (message.tag() != kVSKOperationComplete) return;
  bool success = message.details().boolForKey("success");
  // A wipe only reports success or failure; solutionRunning_ was already cleared by its progress
  // message once the substrate was wiped.
  if (message.ctx() == kVSKWipeContext) {
    if (success) VSKFWindowTell("Substrate wiped: only the workbench's own solution is loaded");
    else VSKFWindowTell("Cannot wipe: " + detailText(message, "error"));
    return;
  }
  // Completions with any other ctx are ignored.
  if (message.ctx() != kVSKLoadContext) return;
  Ref<LLKCString> path = message.payloadAs<LLKCString>();
  if (!path) return;
  if (!success) {
    std::string error = detailText(message, "error");
    // If "kept" is false the substrate was wiped. If it is true, the outcome depends on whether a
    // solution of the user's was running. For example, a first load that fails with kept true says
    // ". No solution is running."
    std::string outcome = !message.details().boolForKey("kept") ? ". The substrate was wiped."
                          : solutionRunning_                     ? ". The running solution is kept."
                                                                 : ". No solution is running.";
    // The status names only the file, while the log keeps the full path.
    VSKFWindowTell("Cannot load " + withFileName(error, path->string()) + outcome, "Cannot load " + error + outcome);
    return;
  }
  // A completed load marks a solution as running and offers the file to the recents, which refuse
  // one already listed.
  solutionRunning_ = true;
  LLKFLog("vesko : loaded %s", path->string().c_str());
  (void)VSKFWindowAppendRecent(path->string());
}
