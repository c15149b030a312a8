/*
 * Opens the workbench's views through one dispatch, openKind, which maps a tag and an fov to the
 * function that builds that view. Views can come from a menu tag or from the saved settings. At
 * start, SavedViews logs saved states under ui. keys that no kind claims. It also collects the
 * checked states of known views marked visible, in kViewKinds order, and RestoreViews opens each
 * view with its state. The menu path passes no state and passes the data path, which only the
 * labelling views use.
 */
#include "app/shell/VSKFWindowViews.h"

#include <string_view>

#include "app/ctm/VSKCConversationView.h"
#include "app/ctm/VSKCExpressionView.h"
#include "app/ctm/VSKCGistView.h"
#include "app/ctm/VSKCTimelineView.h"
#include "app/base/VSKFConfig.h"
#include "app/base/VSKFViewOpening.h"
#include "app/shell/VSKFWindowCodes.h"
#include "app/shell/VSKFWindowFrame.h"
#include "app/vision/VSKFVisionOpeners.h"
#include "framework/core/JSKCWriter.h"
#include "framework/core/LLKFLog.h"

namespace {

constexpr OGLTSize kViewSize = {640, 480};
constexpr OGLTPoint kViewPosition = {10, 100};

// Every view kind: its settings key, the menu tag and fov that open it, in the order in which
// they are restored (views attached later stack above those before them).
struct ViewKind {
  const char* key;
  uint32_t tag;
  uint32_t fov;
};
// Order matters: restoring attaches later entries above earlier ones. Menu tags and vision-opener
// tags share one switch in openKind, so a value used twice would not compile. The fov tells apart
// the two fields of view of the same opener.
constexpr ViewKind kViewKinds[] = {
    {"ui.conversation", kVSKCommandConversation, 0}, {"ui.timeline", kVSKCommandTimeline, 0},
    {"ui.expression", kVSKCommandExpression, 0},     {"ui.gist", kVSKCommandGist, 0},
    {"ui.uvc.feed", kVSKOpenImageFeed, 0},           {"ui.qav.seg.fovl", kVSKOpenSegmentedFeed, 1},
    {"ui.qav.seg.peri", kVSKOpenSegmentedFeed, 2},   {"ui.qav.lab.fovl", kVSKOpenLabeledFeed, 1},
    {"ui.qav.lab.peri", kVSKOpenLabeledFeed, 2},     {"ui.inject", kVSKOpenInjectImage, 0},
    {"ui.inject.keys", kVSKOpenInjectKey, 0},        {"ui.cocofeed", kVSKOpenCocoFeed, 0},
    {"ui.qav.labeling.fovl", kVSKOpenLabeling, 1},   {"ui.qav.labeling.peri", kVSKOpenLabeling, 2},
};
// Keys of the settings that hold a view's state but are restored elsewhere (the statistics view).
constexpr const char* kOtherViewKeys[] = {"ui.stats.ctm"};

bool isKnownViewKey(std::string_view key) {
  for (const ViewKind& kind : kViewKinds)
    if (key == kind.key) return true;
  for (const char* other : kOtherViewKeys)
    if (key == other) return true;
  return false;
}

// The view's saved state, checked, when it says the view was visible; a state that cannot be read
// is logged and counts as not visible.
Ref<JSKCFrame> visibleState(JSKCFrame& settings, const char* key) {
  Ref<JSKBValue> saved = settings.fetchForLabel(key);
  // A value of another kind is removed from the settings, so it is logged only once. An absent key
  // passes this test and yields null below.
  if (saved && saved->kind() != JSKBValue::Kind::frame) {
    LLKFLog("vesko : the saved state of %s is not a frame; the view stays closed and the state is dropped", key);
    (void)settings.removeForLabel(key);
    return nullptr;
  }
  Ref<JSKCFrame> state = VSKFConfigFind(settings, key);
  // Null when the key is absent or the check rejects the state.
  return state && VSKFConfigCheckViewState(*state, key) ? state : nullptr;
}

// Whether the key can hold a view's state: views keep theirs under "ui." keys; the window's own
// key and the settings outside "ui." are read by others, whatever they hold.
bool isViewKey(std::string_view key) { return key.starts_with("ui.") && key != kVSKWindowKey; }

// Saved states of views this workbench no longer has: said once at start-up, left in place.
void logUnknownViews(const JSKCFrame& settings) {
  for (size_t i = 0; i < settings.count(); ++i) {
    const std::string& key = settings.labelAtIndex(i);
    Ref<JSKCFrame> state = refCast<JSKCFrame>(settings.fetchAtIndex(i));
    // A key is named only when its frame is marked visible, it sits under ui. but is not
    // ui.window, and neither list knows it. For example, ui.stats.ctm is skipped because
    // kOtherViewKeys holds it.
    if (!state || !state->boolForLabel("visible", false) || !isViewKey(key) || isKnownViewKey(key)) continue;
    // The key is escaped because it comes from the settings and may hold any characters.
    LLKFLog("vesko : no view is named %s; its saved state is skipped", JSKCWriter::escaped(key).c_str());
  }
}

bool openKind(QELBWindow* window, JSKCFrame* settings, Ref<JSKCFrame> frame, uint32_t tag, uint32_t fov,
              const std::string& dataPath) {
  // Returns false only for a tag with no view. Every known tag returns true whether or not its
  // opener succeeded.
  switch (tag) {
    case kVSKCommandConversation:
      VSKFWindowConversation(window, settings, std::move(frame));
      return true;
    case kVSKCommandTimeline:
      VSKFWindowTimeline(window, settings, std::move(frame));
      return true;
    case kVSKCommandExpression:
      VSKFWindowExpression(window, settings, std::move(frame));
      return true;
    case kVSKCommandGist:
      VSKFWindowGist(window, settings, std::move(frame));
      return true;
    case kVSKOpenImageFeed:
      VSKFWindowImageFeed(window, settings, std::move(frame));
      return true;
    case kVSKOpenSegmentedFeed:
      VSKFWindowSegmentedFeed(window, settings, std::move(frame), fov);
      return true;
    case kVSKOpenLabeledFeed:
      VSKFWindowLabeledFeed(window, settings, std::move(frame), fov);
      return true;
    case kVSKOpenInjectImage:
      VSKFWindowInjectImageView(window, settings, std::move(frame));
      return true;
    case kVSKOpenInjectKey:
      VSKFWindowInjectKeyView(window, settings, std::move(frame));
      return true;
    case kVSKOpenCocoFeed:
      VSKFWindowCocoFeedView(window, settings, std::move(frame));
      return true;
    case kVSKOpenLabeling:
      // The data path is handed over only when the labelling view opened; restoring passes an
      // empty path.
      if (VSKFWindowLabelingView(window, settings, std::move(frame), fov))
        VSKFWindowLabelingDataFolder(window, dataPath);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Each of these four openers gives VSKFWindowOpenView the key, the title and the log text, plus a
// factory that builds the view at the shared default size and position from the frame it is given.
void VSKFWindowTimeline(QELBWindow* window, JSKCFrame* settings, Ref<JSKCFrame> frame) {
  (void)VSKFWindowOpenView(
      window, settings, std::move(frame),
      {"ui.timeline", "Conscious contents", "timeline : out of memory", false, false}, [](Ref<JSKCFrame> f) {
        return VSKCTimelineView::viewWithSize(kViewSize, kViewPosition, "ui.timeline", "ctm.tick", std::move(f));
      });
}

void VSKFWindowExpression(QELBWindow* window, JSKCFrame* settings, Ref<JSKCFrame> frame) {
  (void)VSKFWindowOpenView(window, settings, std::move(frame),
                           {"ui.expression", "Expression", "expression : out of memory", false, false},
                           [](Ref<JSKCFrame> f) {
                             return VSKCExpressionView::viewWithSize(kViewSize, kViewPosition, "ui.expression",
                                                                     {"nlp.decode", "nlp.decode.all"}, std::move(f));
                           });
}

void VSKFWindowGist(QELBWindow* window, JSKCFrame* settings, Ref<JSKCFrame> frame) {
  (void)VSKFWindowOpenView(window, settings, std::move(frame),
                           {"ui.gist", "Chunk viewer", "gist : out of memory", false, false}, [](Ref<JSKCFrame> f) {
                             return VSKCGistView::viewWithSize(kViewSize, kViewPosition, "ui.gist", {"ctm.tick"},
                                                               std::move(f));
                           });
}

void VSKFWindowConversation(QELBWindow* window, JSKCFrame* settings, Ref<JSKCFrame> frame) {
  (void)VSKFWindowOpenView(
      window, settings, std::move(frame),
      {"ui.conversation", "Conversation", "conversation : out of memory", false, true, "conversation: out of memory"},
      [](Ref<JSKCFrame> f) {
        return VSKCConversationView::viewWithSize(kViewSize, kViewPosition, "ui.conversation", std::move(f));
      });
}

bool VSKFWindowOpenViewForTag(QELBWindow* window, JSKCFrame* settings, uint32_t tag, uint32_t fov,
                              const std::string& dataPath) {
  // The menu passes no saved state, so the opener receives a null frame.
  return openKind(window, settings, nullptr, tag, fov, dataPath);
}

std::vector<VSKTSavedView> VSKFWindowSavedViews(JSKCFrame& settings) {
  // Unknown keys are logged on every call, and RestoreViews calls this function too, so calling
  // both logs them twice.
  logUnknownViews(settings);
  std::vector<VSKTSavedView> views;
  // Views come out in kViewKinds order, not in the order of the settings.
  for (const ViewKind& kind : kViewKinds)
    if (Ref<JSKCFrame> state = visibleState(settings, kind.key))
      views.push_back({kind.key, kind.tag, kind.fov, std::move(state)});
  return views;
}

void VSKFWindowRestoreViews(QELBWindow* window, JSKCFrame* settings) {
  // A null window or null settings opens nothing.
  if (!window || !settings) return;
  for (const VSKTSavedView& view : VSKFWindowSavedViews(*settings))
    (void)openKind(window, settings, view.state, view.tag, view.fov, "");
}
