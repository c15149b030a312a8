/*
 * Runs the main window from opening to closing and routes its messages. window() makes it with an
 * observer under a fresh guid. onStarting takes the layout and the saved frame before the base
 * class makes the GL window. onOpening runs its steps with opening_ set, so every VSKFWindowTell
 * in that span holds its text, and onClosing lets the observer go before archiving. onMessaged
 * dispatches on the message uid, and onCommand on the tag of kVSKCommand messages. Every change of
 * data folder goes through useDataPath, which keeps dataPath_, the labelling views and the
 * "path.data" constant in step.
 */
#include "app/shell/VSKCWindow.h"

#include <filesystem>
#include <system_error>

#include "app/base/VSKFPaths.h"
#include "app/shell/VSKFCommandLine.h"
#include "app/shell/VSKFWindowCodes.h"
#include "app/shell/VSKFWindowViews.h"
#include "app/vision/VSKFVisionOpeners.h"
#include "framework/app/ZRVCApplication.h"
#include "framework/app/ZRVFSavedValues.h"
#include "framework/core/LLKCFSFolder.h"
#include "framework/core/LLKCGuid.h"
#include "framework/core/LLKCString.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCNumber.h"
#include "framework/substrate/MRKCString.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "ui/widgets/QELBGraph.h"

namespace {

// Each squib under this label comes back from the observer as (kVSKTick, 0, 0) and is plotted into
// the statistics in onMessaged.
constexpr const char* kTickLabel = "ctm.tick";
// settleDataPath reads this settings key, and onDataFolderPicked writes it.
constexpr const char* kDataPathKey = "data.path";

// Stores the term under the key among the substrate's constants, under their monitor.
void storeConstant(Ref<LLKBObject> term, const char* key) {
  MRKCTable* constants = MRKCSubstrate::shared()->constants();
  std::lock_guard lock(constants->monitor());
  // A null term and a failed store (a nonzero result) are both only logged, and the caller goes
  // on.
  if (!term || constants->store(std::move(term), key) != 0) LLKFLog("vesko : cannot store the constant %s", key);
}

// The text a menu item carries as payload; "" without one.
std::string payloadText(const LLKCMessage& message) {
  // A message with no payload, or one that is not an LLKCString, gives "", and VSKFWindowLoad
  // takes that as a request for the pick dialog.
  Ref<LLKCString> text = message.payloadAs<LLKCString>();
  return text ? text->string() : std::string();
}

}  // namespace

Ref<VSKCWindow> VSKCWindow::window() {
  Ref<VSKCWindow> window = makeRef<VSKCWindow>();
  window->setTitle("vesko");
  // An idle workbench draws nothing: frames are drawn when a widget, input or exposure asks.
  window->setSkipsUnchangedFrames(true);
  window->observer_ = ZRVCObserver::observerWithGuid(LLKCGuid::guid()->string(), {}, "ui.window", nullptr);
  return window;
}

void VSKCWindow::onStarting() {
  // The layout goes into empty settings first, so the frame restored next may come from it, and
  // both happen before the base class makes the window.
  VSKFWindowTakeLayout();
  VSKFWindowRestoreFrame();
  ZRVBWindow::onStarting();
}

void VSKCWindow::onOpening() {
  ZRVBWindow::onOpening();
  // What is told while the window opens is held: the start-up load's progress would hide it
  // before the person could read it.
  opening_ = true;
  VSKFWindowBuildMenus();
  VSKFWindowRestore();
  // This runs after VSKFWindowRestore, so the views it reopens already exist when useDataPath
  // labels them.
  settleDataPath();
  publishConstants();
  (void)observer_->follow(stats_.view.get(), {.onSquib = LLKCMessage::messageWithCode({kVSKTick, 0, 0})}, {kTickLabel});
  // This comes last: the command-line load only posts a request, which is handled after opening_
  // is cleared.
  loadFromCommandLine();
  opening_ = false;
}

void VSKCWindow::onClosing() {
  // Ticks stop first, and the archive reads the views while they still exist; the base class's
  // onClosing comes last.
  observer_->letGo();
  VSKFWindowArchive();
  ZRVBWindow::onClosing();
}

void VSKCWindow::settleDataPath() {
  JSKCFrame* settings = config();
  std::string saved = settings ? ZRVFSavedString(*settings, "", kDataPathKey, "") : std::string();
  // An empty "data.path" names no folder: said and dropped, as every unusable saved value.
  if (settings && saved.empty() && settings->stringForLabel(kDataPathKey, "x").empty())
    ZRVFSavedDrop(*settings, "", kDataPathKey, "is empty");
  const std::string absence = saved.empty() ? std::string() : VSKFFolderAbsence(saved);
  // An existing folder is used even when VSKFDataFolderProblem names a problem; only the status
  // message differs.
  if (!saved.empty() && absence.empty()) {
    const std::string problem = VSKFDataFolderProblem(saved);
    if (problem.empty()) {
      useDataPath(saved);
      return;
    }
    // A folder whose sample folders are in the way is still the user's data folder.
    VSKFWindowTell("The data folder " + saved + " cannot hold samples: " + problem);
    useDataPath(saved);
    return;
  }
  // Anything else is asked for again; meanwhile, as without a saved folder, the default one is
  // used, made when missing.
  if (absence == kVSKFolderGone) {
    VSKFWindowTell("The data folder " + saved + " " + kVSKFolderGone);
    (void)VSKFWindowAskForDataPath(saved, saved + " " + kVSKFolderGone);
  } else if (!saved.empty()) {
    VSKFWindowTell("The data folder " + saved + " cannot hold samples: " + saved + " " + absence);
    (void)VSKFWindowAskForDataPath(saved, saved + " " + absence);
  }
  std::string fallback = VSKFDefaultDataPath();
  std::error_code error;
  // The error_code overload does not throw, and a folder that already exists is not an error.
  if (!fallback.empty()) std::filesystem::create_directories(fallback, error);
  if (fallback.empty() || error) {
    // An empty default is reported as "No data folder: no home folder", and dataPath_ stays as it
    // was.
    VSKFWindowTell("No data folder: " + (fallback.empty() ? std::string("no home folder") : error.message()));
    return;
  }
  useDataPath(fallback);
}

void VSKCWindow::useDataPath(const std::string& path) {
  dataPath_ = path;
  VSKFWindowLabelingDataFolder(this, path);
  storeConstant(MRKCString::stringWithValue(path), "path.data");
}

void VSKCWindow::onDataFolderPicked(const LLKCMessage& message) {
  // Cancel keeps the folder in use.
  if (message.tag() == kVSKDataFolderCancelled) {
    VSKFWindowTell(dataPath_.empty() ? std::string("No data folder in use") : "Data folder in use: " + dataPath_);
    return;
  }
  if (message.tag() != kVSKDataFolderPicked) return;
  Ref<LLKCFSFolder> folder = message.details().objectForKeyAs<LLKCFSFolder>("folder");
  // A picked message without a folder under "folder", or with an empty path, is ignored without a
  // word.
  if (!folder || folder->fullPath().empty()) return;
  const std::string& path = folder->fullPath();
  if (!LLKFDoesFilePathExists(path.c_str())) {
    VSKFWindowTell("The data folder " + path + " does not exist");
    return;
  }
  JSKCFrame* settings = config();
  // The folder is used even when saving fails: it serves this session, and the saved value stays
  // as it was.
  if (!settings || settings->storeString(path, kDataPathKey) != 0)
    VSKFWindowTell("Cannot save the data folder in the settings");
  useDataPath(path);
  // The check comes after the folder is taken, as in settleDataPath, so a folder that cannot hold
  // samples is still used and the status says why.
  const std::string problem = VSKFDataFolderProblem(path);
  VSKFWindowTell("Data folder: " + path + (problem.empty() ? std::string() : ", but it cannot hold samples: " + problem));
}

void VSKCWindow::onAboutBoxRequested() { VSKFWindowShowAbout(); }

void VSKCWindow::VSKFWindowTell(const std::string& text) { VSKFWindowTell(text, text); }

void VSKCWindow::VSKFWindowTell(const std::string& shown, const std::string& logged) {
  // Held text outlasts the start-up load's progress, which uses setStatus. The log gets the logged
  // text in both cases.
  if (opening_) holdStatus(shown);
  else setStatus(shown);
  LLKFLog("vesko : %s", logged.c_str());
}

void VSKCWindow::publishConstants() {
  // "vesko.ux" is stored before the resources check, so it is published even when the resources
  // are missing.
  storeConstant(MRKCNumber::numberWithBool(true), "vesko.ux");
  std::string resources = VSKFResourcesPath();
  if (resources.empty()) {
    VSKFWindowTell(kVSKMissingResources);
    return;
  }
  storeConstant(MRKCString::stringWithValue(resources), "path.rscs");
}

void VSKCWindow::loadFromCommandLine() {
  QELBApplication* application = QELBApplication::shared();
  if (!application) return;
  // Only the solution field is used here; VSKFWindowTakeLayout reads the layout field.
  const std::string path = VSKFReadCommandLine(static_cast<int>(application->argc()), application->argv()).solution;
  if (path.empty()) return;
  // An existing file is requested directly; a missing one is reported, and no dialog is offered.
  if (LLKFDoesFilePathExists(path.c_str())) {
    (void)VSKFWindowLoad(kVSKFromCommandLine, path, false);
    return;
  }
  VSKFWindowTell("Cannot load " + path + ": no such file. No solution is running.");
}

bool VSKCWindow::onCommand(const LLKCMessage& message) {
  // The default case opens a view for any other tag, so onCommand always returns true.
  switch (message.tag()) {
    case kVSKCommandLoadTest:
      (void)VSKFWindowLoad(kVSKFromMenu, payloadText(message), false);
      break;
    case kVSKCommandLoadSolution:
      (void)VSKFWindowLoad(kVSKFromMenu, payloadText(message), true);
      break;
    case kVSKCommandResetDataPath:
      (void)VSKFWindowAskForDataPath(dataPath_);
      break;
    case kVSKCommandWipe:
      (void)VSKFWindowWipe();
      break;
    case kVSKCommandToggleStats:
      VSKFWindowToggleCTMStats(stats_);
      break;
    default:
      (void)VSKFWindowOpenViewForTag(this, config(), message.tag(), message.ctx(), dataPath_);
      break;
  }
  return true;
}

bool VSKCWindow::onMessaged(const Ref<LLKCMessage>& message) {
  if (!message) return false;
  // A null message is not handled. kVSKCommand is the only case whose result comes from its
  // handler.
  switch (message->uid()) {
    case kVSKLoadRequest:
      VSKFWindowOnLoadRequest(*message);
      return true;
    case kVSKOperation:
      VSKFWindowOnOperation(*message);
      return true;
    case kVSKDataFolder:
      onDataFolderPicked(*message);
      return true;
    case kVSKTick:
      VSKFWindowPlotTick(stats_, *message);
      return true;
    case kVSKGraphHover:
      VSKFWindowOnGraphHover(stats_, this, *message);
      return true;
    case kVSKCommand:
      return onCommand(*message);
    default:
      return ZRVBWindow::onMessaged(message);
  }
}
