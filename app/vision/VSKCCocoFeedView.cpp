/*
 * A view whose buttons drive a background worker that feeds images from a chosen source folder.
 * Clicks and the folder dialog return as feed-uid messages to onMessaged, which passes work on
 * through toWorker. The worker reports back through tell messages. The worker is made in build and
 * started on each attach. It is replaced when the view is attached again or when it does not stop
 * within the grace. The source folder persists under src.path in the view's config.
 */
#include "app/vision/VSKCCocoFeedView.h"

#include "app/base/VSKFPaths.h"
#include "app/vision/VSKFVisionView.h"
#include "framework/app/ZRVFSavedValues.h"
#include "framework/core/LLKCString.h"
#include "framework/core/LLKFConsole.h"
#include "framework/core/LLKFLog.h"
#include "ui/widgets/QELBButton.h"
#include "ui/widgets/QELBCheckbox.h"
#include "ui/widgets/QELBPickDialog.h"
#include "ui/widgets/QELBWindow.h"

#include <chrono>

namespace {
const QELTGroupSetup kSetupSurface = {kQELGroupColumn, 1.0f, 1.0f, 0.0f, kQELGroupUniformCross | kQELGroupUniformMain};
constexpr const char* kSourcePath = "src.path";
// How long closing the feed waits for its worker to end.
constexpr std::chrono::milliseconds kWorkerGrace{500};

// Every feed message uses the feed uid with ctx 0; the tag names the action.
Ref<LLKCMessage> feedMessage(uint32_t tag, Ref<LLKBObject> payload = nullptr) {
  return LLKCMessage::messageWithCode({kVSKCocoFeedUid, tag, 0}, std::move(payload));
}
}  // namespace

VSKCCocoFeedView::VSKCCocoFeedView(OGLTSize size, OGLTPoint position, Ref<JSKCFrame> config)
    : ZRVBView(size, position, "COCO feeder",
               kQELViewTitleBar | kQELViewStatusBar | kQELViewCloseButton | kQELViewDraggable | kQELViewMenuButton,
               std::move(config)) {}

VSKCCocoFeedView::~VSKCCocoFeedView() {
  if (worker_) worker_->stopAndJoin();
}

Ref<VSKCCocoFeedView> VSKCCocoFeedView::viewWithSize(OGLTSize size, OGLTPoint position, Ref<JSKCFrame> config) {
  Ref<VSKCCocoFeedView> view = makeRef<VSKCCocoFeedView>(size, position, std::move(config));
  // A view whose build fails is discarded, and null is returned.
  return view->build() ? view : nullptr;
}

bool VSKCCocoFeedView::build() {
  Ref<QELCGroup> group = QELCGroup::widgetWithSize({0, 0}, {0, 0}, &kSetupSurface);
  buttons_ = group;
  message_ = QELCLabel::widgetWithAlignment(kOGLAlignLeft | kOGLAlignTop, "");
  const struct {
    const char* label;
    uint32_t tag;
  } buttons[] = {{"Set source folder", kVSKCocoFeedFolder},
                 {"Submit", kVSKCocoFeedNext},
                 {"Repeat", kVSKCocoFeedRepeat},
                 {"Rewind", kVSKCocoFeedRewind}};
  for (const auto& entry : buttons) {
    Ref<QELCButton> button = QELCButton::widgetWithSize({0, 0}, {0, 0}, entry.label);
    button->setOnClick(feedMessage(entry.tag));
    if (!group->attach(button)) return false;
  }
  Ref<QELCCheckbox> random = QELCCheckbox::widgetWithSize({0, 0}, {0, 0}, "random sample");
  random->setOnClick(feedMessage(kVSKCocoFeedRandom));
  // The worker is created here but started only in onAttachedIntoWindow.
  worker_ = VSKCCocoFeedWorker::workerWithTarget(this);
  return group->attach(random) && attach(group) && attach(message_);
}

void VSKCCocoFeedView::onAttachedIntoWindow() {
  const std::string path = ZRVFSavedString(*config(), alias(), kSourcePath, "");
  // An empty saved path leaves folder null without a lookup.
  Ref<LLKCFSFolder> folder = path.empty() ? nullptr : LLKCFSFolder::folderWithFullPath(path.c_str());
  ZRVBView::onAttachedIntoWindow();
  tell(status(), "");
  // A worker runs once: a view attached again gets one that goes on with the random order its
  // check box shows and the frame count.
  if (worker_->getUid() != 0) worker_ = VSKCCocoFeedWorker::workerFollowing(*worker_);
  if (!worker_->start()) {
    tell("the feed cannot start", "close the view and open it again");
    LLKFLog("cocofeed : the worker cannot start");
    return;
  }
  if (folder) toWorker(kVSKCocoFeedFolder, folder);
  else if (!path.empty()) tell("the source folder is gone", path + " no longer exists: choose another");
}

void VSKCCocoFeedView::onLeavingWindow() {
  // Reading an image must hold neither the window's closing nor the program's end: a worker still
  // busy after the grace is let go, forgetting this view, and a successor takes its place.
  if (worker_->stopAndJoinWithin(kWorkerGrace)) return;
  Ref<VSKCCocoFeedWorker> successor = VSKCCocoFeedWorker::workerFollowing(*worker_);
  worker_->forgetTarget();
  LLKFLog("cocofeed : the worker is still reading an image: the feed closes without waiting for it");
  // The old worker is left to finish on its own. worker_ now holds the successor, which is not
  // started until the next attach.
  worker_ = std::move(successor);
}

void VSKCCocoFeedView::onToggleMenu() { VSKFVisionViewToggleMenu(this, false); }

void VSKCCocoFeedView::onBroadcast(const Ref<LLKBObject>& object) {
  auto* message = dynamic_cast<LLKCMessage*>(object.get());
  // A next-image broadcast from elsewhere in the window is handled like a Submit click.
  if (message && message->is(kVSKCocoFeedNextImage)) toWorker(kVSKCocoFeedNext);
}

void VSKCCocoFeedView::onMessaged(const Ref<LLKCMessage>& message) {
  // Menu messages are handled first, and any other message not on the feed uid is ignored.
  if (!message || VSKFVisionViewMenuMessaged(this, *message) || message->uid() != kVSKCocoFeedUid) return;
  switch (message->tag()) {
    case kVSKCocoFeedFolder:
      openFolderDialog();
      break;
    case kVSKCocoFeedNext:
    case kVSKCocoFeedRepeat:
    case kVSKCocoFeedRewind:
    case kVSKCocoFeedRandom:
      // Clears the earlier status text before the worker answers.
      tell("", "");
      toWorker(message->tag());
      break;
    case kVSKCocoFeedPicked:
      if (Ref<LLKCFSFolder> folder = message->details().objectForKeyAs<LLKCFSFolder>("folder")) {
        (void)config()->storeString(folder->absFullPath(), kSourcePath);
        tell("", "");
        toWorker(kVSKCocoFeedFolder, folder);
      }
      break;
    case kVSKCocoFeedTell:
      if (Ref<LLKCString> text = message->payloadAs<LLKCString>()) {
        Ref<LLKCString> detail = message->details().objectForKeyAs<LLKCString>("detail");
        tell(text->string(), detail ? detail->string() : std::string());
        // The labelling tool that asked for this image may ask again.
        if (window()) (void)window()->broadcast(LLKCMessage::messageWithCode(kVSKCocoFeedNoImage, text));
      }
      break;
    default:
      break;
  }
}

void VSKCCocoFeedView::openFolderDialog() {
  Ref<QELCFolderPickDialog> dialog =
      QELCFolderPickDialog::widgetWithSize({0, 0}, {0, 0}, "Where is the source folder located?");
  if (!dialog) {
    LLKFConsolePrintf("sorry, out of memory\n");
    return;
  }
  // Where the source is now: its folder, the nearest one above it when it has gone, else the
  // working folder.
  const std::string start = VSKFNearestFolder(config()->stringForLabel(kSourcePath, ""));
  // An empty nearest folder, for example when no path was saved, starts the dialog at ./.
  dialog->setPath(start.empty() ? "./" : start);
  dialog->setLayer(kQELDialogLayer);
  dialog->setVisible(true);
  dialog->setTarget(Ref<QELBWidget>(this));
  // The choice returns to this view as a picked message whose details hold the folder.
  dialog->setOnSelect(feedMessage(kVSKCocoFeedPicked));
  if (!window() || !window()->attach(dialog)) setStatus("the folder dialog cannot be opened");
}

void VSKCCocoFeedView::tell(const std::string& text, const std::string& detail) {
  VSKFVisionViewTell(this, buttons_.get(), message_.get(), text, detail);
}

void VSKCCocoFeedView::toWorker(uint32_t tag, Ref<LLKBObject> payload) {
  // A post the worker refuses is shown in the status bar instead of being dropped without a word.
  if (!worker_->post(feedMessage(tag, std::move(payload)))) setStatus("the feed is not running");
}
