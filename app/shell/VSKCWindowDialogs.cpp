// The main window's own dialogs: where the data folder is, and the about box.
#include "app/base/VSKFPaths.h"
#include "app/shell/VSKCWindow.h"
#include "app/shell/VSKFWindowCodes.h"
#include "framework/core/LLKCString.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCString.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "ui/widgets/QELBMessageDialog.h"
#include "ui/widgets/QELBPickDialog.h"

namespace {

constexpr const char* kDataDialogAlias = "dlg.data.path";
constexpr const char* kAboutAlias = "dlg.about";

// A framework global's text, or "unknown".
std::string globalText(const char* key) {
  Ref<MRKCString> text = MRKCSubstrate::shared()->globals()->fetch<MRKCString>(key);
  return text ? text->value() : std::string("unknown");
}

// The text with the paths in the folder named from it ("name", "name/more"), so that a cause
// fits a dialog's title beside the folder that the dialog shows. The root folder is left whole.
std::string fromFolder(std::string text, const std::string& folder) {
  if (folder.empty() || folder == "/") return text;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) text.erase(at, prefix.size());
  return text;
}

}  // namespace

bool VSKCWindow::raiseShown(const char* alias) {
  QELBWidget* shown = locate(alias);
  if (!shown) return false;
  (void)raise(shown);
  return true;
}

bool VSKCWindow::VSKFWindowAskForDataPath(const std::string& folder, const std::string& why) {
  if (raiseShown(kDataDialogAlias)) return true;
  const std::string question = "Where is the data folder located?";
  const std::string start = VSKFNearestFolder(folder);
  Ref<QELCFolderPickDialog> dialog = QELCFolderPickDialog::widgetWithSize(
      {0, 0}, {0, 0}, why.empty() ? question : fromFolder(why, start) + ": " + question);
  if (dialog) {
    dialog->setPath(start.empty() ? LLKFTakeString(LLKFGetUserHomePath()) : start);
    dialog->setLayer(kQELDialogLayer);
    dialog->setVisible(true);
    dialog->setAlias(kDataDialogAlias);
    dialog->setOnSelect(LLKCMessage::messageWithCode({kVSKDataFolder, kVSKDataFolderPicked, 0}));
    // Cancel keeps the folder in use, and the status names it.
    dialog->setOnCancel(LLKCMessage::messageWithCode({kVSKDataFolder, kVSKDataFolderCancelled, 0}));
    // A dialog without a folder to start from is not shown.
    if (!dialog->path().empty() && attach(dialog)) return true;
  }
  VSKFWindowTell("Cannot show the data folder dialog");
  return false;
}

void VSKCWindow::VSKFWindowShowAbout() {
  if (raiseShown(kAboutAlias)) return;
  Ref<QELCMessageDialog> dialog = QELCMessageDialog::widgetWithSize({0, 0}, {20, 400}, "About ...");
  if (!dialog) {
    LLKFLog("vesko : the About dialog cannot be made (out of memory)");
    return;
  }
  dialog->setWidth(400);
  dialog->setSymbol(0xE801);
  Ref<LLKCString> message = LLKCString::stringWithFormat(
      "vesko, an environment for Conscious\nTuring Machines development.\n\n\nPreview: %s\nZarn:    %s\nArch:    "
      "%s.%s\nBuild:   %s",
      "45.1", globalText("zarn.version").c_str(), globalText("zarn.os").c_str(), globalText("zarn.arch").c_str(),
      "20230929.2238");
  if (message) dialog->setMessage(message->string());
  dialog->setButtons({"Okay"});
  dialog->setLayer(kQELDialogLayer);
  dialog->setAlias(kAboutAlias);
  dialog->setVisible(true);
  if (!attach(dialog)) LLKFLog("vesko : the window refused to show the About dialog");
}
