// The main window's state in the settings: restored at opening, saved at closing.
#include <string>
#include <vector>

#include "app/shell/VSKCWindow.h"
#include "app/shell/VSKFCommandLine.h"
#include "app/shell/VSKFWindowFrame.h"
#include "app/shell/VSKFWindowViews.h"
#include "framework/core/JSKCReader.h"
#include "framework/core/JSKCWriter.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"
#include "ui/widgets/QELBApplication.h"

// Without settings nothing is saved. Otherwise the frame, the recents and the statistics view's
// state are written into the same settings frame, in that order.
void VSKCWindow::VSKFWindowArchive() const {
  JSKCFrame* settings = config();
  if (!settings) return;
  VSKFWindowStoreFrame(*settings, frame());
  recents_.archive(*settings);
  VSKFWindowWringCTMStats(stats_, *settings);
}

void VSKCWindow::VSKFWindowRestore() {
  JSKCFrame* settings = config();
  // Without settings the statistics view is set up from a fresh empty frame, so it is built in
  // either case.
  Ref<JSKCFrame> empty = JSKCFrame::frame();
  VSKFWindowSetupCTMStats(stats_, this, settings ? *settings : *empty);
  VSKFWindowRestoreViews(this, settings);
  if (settings) recents_.restore(*settings);
  // The recents list is refreshed even when nothing was restored, so its menu list still shows the
  // recents it holds.
  VSKFWindowRefreshRecents();
}

void VSKCWindow::VSKFWindowRestoreFrame() {
  JSKCFrame* settings = config();
  if (!settings) return;
  VSKTWindowFrame saved = VSKFWindowSavedFrame(*settings);
  // Size and position are each set only when they were saved.
  if (saved.size) setSize(*saved.size);
  if (saved.position) setPosition(*saved.position);
}

void VSKCWindow::VSKFWindowTakeLayout() {
  JSKCFrame* settings = config();
  QELBApplication* application = QELBApplication::shared();
  // Only a first start, with settings that have no entries, takes a layout; any saved entry keeps
  // the layout out.
  if (!settings || !application || settings->count() != 0) return;
  const std::string layout = VSKFReadCommandLine(static_cast<int>(application->argc()), application->argv()).layout;
  if (layout.empty()) return;
  std::string text, why;
  std::vector<std::string> repeated;
  // A file that cannot be read and text that does not parse both give null, and why says which it
  // was.
  Ref<JSKCFrame> taken = LLKFReadFile(layout.c_str(), text, &why, JSKCReader::maxLength)
                             ? JSKCReader::reader()->readFromString(text, &why, &repeated)
                             : nullptr;
  if (!taken) {
    LLKFLog("vesko : the layout %s %s; the window opens at its defaults", layout.c_str(),
            JSKCReader::reasonAfterName(why).c_str());
    return;
  }
  // As in the settings: a key given twice is said, and its last value taken.
  for (const std::string& key : repeated)
    LLKFLog("vesko : the layout %s gives \"%s\" more than once; the last value is taken", layout.c_str(),
            JSKCWriter::escaped(key).c_str());
  // Each top-level entry of the layout is copied under its label. A failed store is not reported.
  for (size_t i = 0; i < taken->count(); ++i) (void)settings->store(taken->fetchAtIndex(i), taken->labelAtIndex(i));
}
