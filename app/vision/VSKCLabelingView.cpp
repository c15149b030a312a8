// The labelling view's construction, attachment, menu, keys, settings, bubbles and data folder.
// The sample's life is in VSKCLabelingViewSample.cpp and VSKCLabelingViewFiles.cpp; the settings
// panel, the controls row and the bubbles are made in VSKCLabelingViewPanels.cpp.
#include "app/vision/VSKCLabelingView.h"

#include "app/base/VSKFPaths.h"
#include "app/vision/VSKCCocoFeedView.h"
#include "app/vision/VSKCFileOperations.h"
#include "app/vision/VSKFVisionPanel.h"
#include "app/vision/VSKFVisionView.h"
#include "framework/app/ZRVFSavedValues.h"
#include "framework/core/LLKCFSFile.h"
#include "framework/core/LLKCFSFolder.h"
#include "framework/core/LLKCString.h"
#include "framework/core/LLKFLog.h"
#include "ui/widgets/QELBWindow.h"

namespace {
// The surface's column puts the graphics above the centred controls row (attach order below).
const QELTGroupSetup kSetupSurface = {kQELGroupColumn, 1.0f, 1.0f, 0.0f, kQELGroupUniformCross};
const QELTGroupSetup kSetupGraphics = {kQELGroupCentered, 0.0f, 0.0f, 0.0f, kQELGroupUniformMain};
const QELTGroupSetup kSetupControls = {kQELGroupRow, 0.0f, 0.0f, 0.0f, kQELGroupUniformCross};
const QELTGroupSetup kSetupCentered = {kQELGroupCentered, 0.0f, 0.0f, 0.0f, 0};
// The message's box, placed by the view: bordered, so that its background hides the picture
// under the text.
const QELTGroupSetup kSetupMessage = {kQELGroupFree, 0.0f, 0.0f, 1.0f, 0};
// Used for both the settings panel and the controls row.
constexpr OGLTSize kPanelSize = {320, 240};
// Upper ends of the proximity and threshold sliders; threshold's lower end is 1.
constexpr uint32_t kProximityMax = kVSKLabelingProximityMax;
constexpr uint32_t kThresholdMax = static_cast<uint32_t>(kVSKLabelingThresholdMax);

// Tags without text give null, and onBubble then shows no bubble.
const char* bubbleText(uint32_t ctx) {
  switch (ctx) {
    case kVSKLabelingNextTag:
      return "accept next image";
    case kVSKLabelingSaveTag:
      return "save sample";
    case kVSKLabelingRevertTag:
      return "revert image";
    case kVSKLabelingCloneTag:
      return "clone image";
    case kVSKLabelingLoadTag:
      return "load image";
    default:
      return nullptr;
  }
}
}  // namespace

VSKCLabelingView::VSKCLabelingView(OGLTSize size, OGLTPoint position, Ref<JSKCFrame> config)
    : ZRVBView(size, position, "feed",
               kQELViewTitleBar | kQELViewStatusBar | kQELViewCloseButton | kQELViewDraggable | kQELViewLongPress |
                   kQELViewMenuButton,
               std::move(config)) {}

Ref<VSKCLabelingView> VSKCLabelingView::viewWithSize(OGLTSize size, OGLTPoint position, std::string alias,
                                                     std::string feed, uint32_t fov, Ref<JSKCFrame> config) {
  // config is dereferenced below, so a null config gives no view.
  if (feed.empty() || !config) return nullptr;
  Ref<VSKCLabelingView> view = makeRef<VSKCLabelingView>(size, position, config);
  private_t& record = view->record_;
  record.fov = fov;
  record.feed = std::move(feed);
  // A feed whose name holds "peri" is taken as peripheral.
  record.peripheral = record.feed.find("peri") != std::string::npos;
  // Saved settings may come from an older or hand-edited file: taken within their ranges.
  JSKCFrame& saved = *config;
  // Defaults are a threshold of 10.0 and a proximity of 5 when nothing is saved.
  record.cursor.threshold = VSKFLabelingClampThreshold(ZRVFSavedReal(saved, alias, "threshold", 10.0));
  record.cursor.proximity =
      VSKFLabelingClampProximity(static_cast<double>(ZRVFSavedUint(saved, alias, "proximity", 5)));
  record.useImage = ZRVFSavedBool(saved, alias, "use.image", false);
  record.autoSave = ZRVFSavedBool(saved, alias, "auto.save", false);
  record.autoNext = ZRVFSavedBool(saved, alias, "auto.next", false);

  // Until the resource files are read (or when the COCO file cannot be), every category is
  // "null": frames are shown all the same.
  const uint32_t none = 0;
  // A one-entry table holding a single zero.
  record.labelsTable = LLKCData::dataWithBytes(&none, sizeof none);
  const auto side = static_cast<float>(fov);
  record.graphics = QELCGroup::widgetWithSize({0, 0}, {0, 0}, &kSetupGraphics);
  record.picture = QELCPicturebox::widgetWithSize({side, side}, {0, 0});
  record.overlay = VSKCLabelingViewOverlay::widgetWithSize({side, side}, {0, 0}, *view);
  record.panel = QELCPanel::widgetWithSize(kPanelSize, {0, 0});
  record.controls = QELCGroup::widgetWithSize(kPanelSize, {0, 0}, &kSetupControls);
  // Checked only after all widgets are made; any failure gives no view.
  if (!record.labelsTable) return nullptr;
  if (!VSKFLabelingViewSettingsSetup(*record.panel) || !view->VSKFLabelingViewControlsSetup()) return nullptr;
  record.observer = VSKFVisionViewObserver(alias);
  record.surface = QELCGroup::widgetWithSize({0, 0}, {0, 0}, &kSetupSurface);
  record.messageBox = QELCGroup::widgetWithSize({0, 0}, {0, 0}, &kSetupMessage);
  record.message = QELCLabel::widgetWithAlignment(kOGLAlignLeft | kOGLAlignTop, "");
  Ref<QELCGroup> centred = QELCGroup::widgetWithSize({0, 0}, {0, 0}, &kSetupCentered);
  QELCGroup& surface = *record.surface;
  if (!record.graphics->attach(record.picture) || !record.graphics->attach(record.overlay) ||
      !centred->attach(record.controls) || !surface.attach(record.graphics) || !surface.attach(centred) ||
      !record.messageBox->attach(record.message) || !view->attach(record.surface) || !view->attach(record.messageBox) ||
      !view->attach(record.panel))
    return nullptr;
  // Hidden until there is a message to show.
  record.messageBox->setVisible(false);
  // Set last; sampleFolderName reads the alias.
  view->setAlias(std::move(alias));
  return view;
}

// Squibs come back as kVSKLabelingSquib and reach onSquib through onMessaged. The labels load runs
// in the background, and its completion is sent as kVSKLabelingLabelsLoaded.
void VSKCLabelingView::onAttachedIntoWindow() {
  Ref<VSKCOperationJSONLoad> load =
      VSKCOperationJSONLoad::operationWithFilePaths({VSKFResourcePath("labels.json"), VSKFResourcePath("coco.json")});
  ZRVBView::onAttachedIntoWindow();
  QELBWindow* owner = window();
  record_.graphics->resizeWithWindow(owner);
  record_.panel->resizeWithWindow(owner);
  record_.controls->resizeWithWindow(owner);
  (void)record_.observer->follow(this, {.onSquib = LLKCMessage::messageWithCode(kVSKLabelingSquib)}, {record_.feed});
  resizeWithWindow(owner);
  // A load that cannot start is only logged; categories stay at the "null" table.
  if (!load || !submit(load, kVSKLabelingLabelsLoaded))
    LLKFLog("%s : the loading of the labels (labels.json, coco.json) cannot be started", alias().c_str());
  record_.cursor.selectedObject = 1;
  setStatus("Waiting for sample ...");
}

void VSKCLabelingView::onLeavingWindow() {
  // Settings are written only when the view has a config frame. saveBeforeLeaving runs before the
  // observer lets go.
  if (JSKCFrame* settings = config()) {
    (void)settings->storeReal(record_.cursor.threshold, "threshold");
    (void)settings->storeUint(record_.cursor.proximity, "proximity");
    (void)settings->storeBool(record_.useImage, "use.image");
    (void)settings->storeBool(record_.autoSave, "auto.save");
    (void)settings->storeBool(record_.autoNext, "auto.next");
  }
  saveBeforeLeaving();
  record_.observer->letGo();
}

void VSKCLabelingView::onToggleMenu() {
  VSKFVisionViewToggleMenu(this, true, kVSKLabelingMenuUid, kVSKLabelingMenuSettings);
}

bool VSKCLabelingView::onInputWithKeypad(const OGLTKeypadEvent& key) {
  if (ZRVBView::onInputWithKeypad(key)) return true;
  // An escape release is consumed even when the panel is already hidden.
  if (key.key != kOGLKeyEscape || key.action != kOGLActionRelease) return false;
  if (record_.panel->visible()) record_.panel->dismiss();
  return true;
}

void VSKCLabelingView::onMessaged(const Ref<LLKCMessage>& message) {
  if (!message) return;
  // The settings entry is checked first, before VSKFLabelingViewMenuMessaged is handed the same
  // menu uid.
  if (message->is(kVSKLabelingMenuUid, kVSKLabelingMenuSettings)) return toggleSettings();
  if (VSKFVisionViewMenuMessaged(this, *message, kVSKLabelingMenuUid)) return;
  switch (message->uid()) {
    case kVSKLabelingFileUid:
      // A pick needs both the folder and the file; the load takes the folder's full path and the
      // file's base name.
      if (message->is(kVSKLabelingFilePicked)) {
        Ref<LLKCFSFolder> folder = message->details().objectForKeyAs<LLKCFSFolder>("folder");
        Ref<LLKBFSEntry> entry = message->details().objectForKeyAs<LLKBFSEntry>("file");
        LLKCFSFile* file = entry ? entry->asFile() : nullptr;
        if (folder && file) submitLoad(folder->fullPath(), file->basename());
      }
      return;
    case kVSKLabelingBubbleUid:
      return onBubble(*message);
    case kVSKLabelingDataFolderUid:
      return onDataFolder(*message);
    case kVSKLabelingFeedUid:
      if (message->is(kVSKLabelingSquib)) onSquib(*message);
      return;
    case kVSKSettingsUid:
      return onSettings(*message);
    case kVSKLabelingControlUid:
      return onControl(*message);
    case kVSKLabelingCompletionUid:
      return onCompleted(*message);
    default:
      return;
  }
}

// The base handles the broadcast first. Only a no-image reply to a request this view made is
// taken.
void VSKCLabelingView::onBroadcast(const Ref<LLKBObject>& object) {
  ZRVBView::onBroadcast(object);
  auto* message = dynamic_cast<LLKCMessage*>(object.get());
  if (!message || !message->is(kVSKCocoFeedNoImage) || !record_.asked) return;
  // The feed sends nothing for this request: "next" may ask again.
  record_.asked = false;
  Ref<LLKCString> why = message->payloadAs<LLKCString>();
  // For example, "no image came from the COCO feed: no more images".
  setStatus("no image came from the COCO feed" + (why ? ": " + why->string() : std::string()));
}

void VSKCLabelingView::onSettings(const LLKCMessage& message) {
  // The same "value" key is read as a real and as a bool; each tag uses the one it needs.
  const double value = message.details().realForKey("value", 0.0);
  const bool on = message.details().boolForKey("value", false);
  switch (message.tag()) {
    case kVSKSettingsClose:
      record_.panel->dismiss();
      break;
    case kVSKLabelingSettingsProximity:
      // The slider's value is mapped into [kVSKLabelingProximityMin, kProximityMax], and the label
      // shows the result.
      record_.cursor.proximity = VSKFVisionPanelSliderValue(value, kVSKLabelingProximityMin, kProximityMax);
      VSKFVisionPanelShowValue(*record_.panel, "proximity.label", record_.cursor.proximity);
      break;
    case kVSKLabelingSettingsThreshold: {
      const uint32_t threshold = VSKFVisionPanelSliderValue(value, 1, kThresholdMax);
      record_.cursor.threshold = threshold;
      VSKFVisionPanelShowValue(*record_.panel, "threshold.label", threshold);
      break;
    }
    case kVSKLabelingSettingsUseImage:
      record_.useImage = on;
      break;
    case kVSKLabelingSettingsAutoSave:
      record_.autoSave = on;
      break;
    case kVSKLabelingSettingsAutoNext:
      record_.autoNext = on;
      break;
    default:
      break;
  }
}

// Pressing again while the panel is up dismisses it.
void VSKCLabelingView::toggleSettings() {
  if (record_.panel->visible()) {
    record_.panel->dismiss();
    return;
  }
  // The threshold is truncated to a whole number for the slider.
  const auto threshold = static_cast<uint32_t>(record_.cursor.threshold);
  QELBPanel& panel = *record_.panel;
  // If either slider cannot be synced, the panel is not shown.
  if (!VSKFLabelingViewSettingsSyncSlider(panel, "proximity.label", "proximity.slider", record_.cursor.proximity,
                                          kVSKLabelingProximityMin, kProximityMax) ||
      !VSKFLabelingViewSettingsSyncSlider(panel, "threshold.label", "threshold.slider", threshold, 1, kThresholdMax))
    return;
  (void)VSKFLabelingViewSettingsSyncCBox(panel, "useImage", record_.useImage);
  (void)VSKFLabelingViewSettingsSyncCBox(panel, "autosave", record_.autoSave);
  (void)VSKFLabelingViewSettingsSyncCBox(panel, "autonext", record_.autoNext);
  record_.panel->request();
}

void VSKCLabelingView::onBubble(const LLKCMessage& message) {
  // Entering replaces any bubble shown. The new bubble carries the sender's ctx as its tag.
  if (message.tag() == kVSKLabelingBubbleEnterTag) {
    if (record_.bubble) (void)detach(record_.bubble);
    record_.bubble = nullptr;
    const char* text = bubbleText(message.ctx());
    Ref<QELBWidget> sender = message.details().objectForKeyAs<QELBWidget>("sender");
    Ref<QELCBubble> bubble = text ? VSKFLabelingViewMakeBubble(this, text) : nullptr;
    if (!bubble || !sender) return;
    bubble->setTag(message.ctx());
    VSKFLabelingViewPlaceBubble(this, sender.get(), bubble.get());
    if (attach(bubble)) record_.bubble = bubble;
  } else if (message.tag() == kVSKLabelingBubbleLeaveTag && record_.bubble && record_.bubble->tag() == message.ctx()) {
    (void)detach(record_.bubble);
    record_.bubble = nullptr;
  }
}

// "labeling.front" gives "front". An alias without a dot gives "", and onDataFolder then does
// nothing.
std::string VSKCLabelingView::sampleFolderName() const {
  const size_t dot = alias().rfind('.');
  return dot == std::string::npos ? std::string() : alias().substr(dot + 1);
}

void VSKCLabelingView::onDataFolder(const LLKCMessage& message) {
  Ref<LLKCString> path = message.payloadAs<LLKCString>();
  const std::string name = sampleFolderName();
  if (!path || name.empty()) return;
  // The folder is <path>/qav named by the alias's last part.
  Ref<LLKCFSFolder> folder = LLKCFSFolder::folderWithPath((path->string() + "/qav").c_str(), name);
  if (!folder) return;
  // If the folder cannot be made, only the status tells; its path is still taken as the sample
  // folder.
  if (!folder->touch()) setStatus("cannot make the sample folder " + folder->fullPath());
  const std::string before = record_.sampleFolder;
  record_.sampleFolder = folder->absFullPath();
  // The labelling on screen came from the folder before: the status now names its file by its path.
  if (record_.sample && record_.shown && record_.sampleFolder != before &&
      record_.saved.holds != VSKSavedLabelling::none)
    tellShown();
}
