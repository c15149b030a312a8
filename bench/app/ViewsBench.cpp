// The workbench's views all open at once in a headless window of 1280 x 960, reopened from
// settings that say every view was visible (four CTM views, the vision feeds, the inject and
// COCO feed views and both labelling views), one whole frame per step, with the UI application's
// scheduler for the views' background loads. The resource folder (rsc) is copied beside the
// benchmark, where the program looks for it beside itself.
//
// Each step a tick of three chunks reaches the timeline and the chunk viewer as their observers
// would hand it over. Every tenth step the vision road publishes an image set, handed to the
// vision views' own observers, which deliver it on the window's thread as they do in the
// program: the 640 x 480 image of "qav.stream" (image feed), the segmented images of both
// fields (segmented feeds and labelling views: 640 x 480 peripheral, the 320 x 240 foveal
// region) and the labelled ones (labelled feeds: the segmenter's input with the scene's objects
// as detections named and coloured from the resources). One step in ten (three image sets a
// second at 30 frames a second) gives a thousand frames that take new images, ten times the
// hundred slowest frames the 99th percentile stands on: the percentile is that of the image
// frames, which an image every hundredth step would only graze. A labelling view takes the
// first image only and then waits for its user, as in the program. The statements are made
// before the timed loop from one synthetic scene per field (segmented at step 16, as the
// demonstration does): only the views' handling, the frame and the due work after it are timed.
//
// BM_ClickFrame and BM_HoverFrame time what a person's pointer costs with every view open at
// 2400 x 1400 showing its images: a click on the peripheral labelling view's picture (its press
// and its release frames) and a one-pixel move over it, each in a window that draws again only
// what changed (as the workbench's does; argument 1) beside the same frames drawn whole (0).
//
// Counters: the frame time's median and 99th percentile in ms, the peak resident memory in kB
// after 1 000 and after 10 000 ticks (it should not grow once the views' bounded memories of
// ticks are full and their bitmaps made), the ticks a view dropped and the log lines that say
// something failed (both should be 0). Target: p99 under 16 ms on one core with the software GL
// driver, and no memory growth after warm-up.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>  // the vision kit's tap checks with it

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ctm/VSKBTermViewer.h"
#include "app/ctm/VSKCTimelineView.h"
#include "app/base/VSKFPaths.h"
#include "app/shell/VSKFWindowViews.h"
#include "app/vision/VSKCImageView.h"
#include "app/vision/VSKCLabeledView.h"
#include "app/vision/VSKCLabelingView.h"
#include "app/vision/VSKCSegmentedView.h"
#include "app/vision/VSKFVisionView.h"
#include "app/vision/VSKFLabelingLabels.h"
#include "framework/core/JSKCReader.h"
#include "framework/core/LLKCObjectDeque.h"
#include "framework/core/LLKFLog.h"
#include "framework/core/NRKCPolygon.h"
#include "framework/substrate/MRKCReader.h"
#include "framework/substrate/MRKCSquib.h"
#include "imagekit/VSKFPolygon.h"
#include "modules/vision/classifier/QAVFFakeClassifier.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/support/dataset/SegmentedScenes.h"
#include "tests/vision/VisionTestKit.h"
#include "tests/widgets/QELTestHeadlessWindow.h"
#include "ui/widgets/QELBApplication.h"

namespace {

const char* const kEveryView[] = {"ui.conversation",      "ui.timeline",         "ui.expression",   "ui.gist",
                                  "ui.uvc.feed",          "ui.qav.seg.fovl",     "ui.qav.seg.peri", "ui.qav.lab.fovl",
                                  "ui.qav.lab.peri",      "ui.inject",           "ui.inject.keys",  "ui.cocofeed",
                                  "ui.qav.labeling.fovl", "ui.qav.labeling.peri"};
// What log lines saying that something failed contain.
const char* const kFailed[] = {"fail", "cannot", "could not"};
constexpr uint64_t kImageEvery = 10;
constexpr uint32_t kSuperpixelStep = 16;

double peakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  return 0;
}

// A tick squib of the stage: three submitted chunks, one of them the winner.
Ref<MRKCSquib> tickSquib(uint64_t tick) {
  std::string chunks;
  for (int i = 0; i < 3; ++i) {
    const std::string uid = "u" + std::to_string(tick * 3 + i);
    chunks += (i ? ", " : "") + std::string("[actor") + std::to_string(i) + ", 7, " + uid + ", tweet, said(" +
              std::to_string(tick) + ", hello), 1.0, 0.5, 0.25]";
  }
  const std::string text = "<ctm.tick [" + std::to_string(tick) + ", [" + chunks.substr(0, chunks.find("], ") + 1) +
                           "], {\"drop\": 0, \"chunks\": [" + chunks + "], \"links\": [], \"tick\": 250}] 1.0>";
  Ref<MRKBTerm> term = MRKCReader::reader()->readTermFromString(text);
  MRKCStatement* statement = term ? term->asStatement() : nullptr;
  return statement ? MRKCSquib::squibWithLabel("ctm.tick", statement, 5.0f) : nullptr;
}

Ref<MRKCSquib> squibOf(const Ref<MRKCStatement>& statement) {
  return statement ? MRKCSquib::squibWithLabel(statement->label(), statement.get(), 2.0f) : nullptr;
}

// The scene's objects as the fake classifier publishes them for the channel: slot, the class
// the resources name for the object's COCO category, and the outlines resampled. An object whose
// category has no class is left out, as the classifier leaves out unlabelled objects.
Ref<MRKCList> detections(const dataset::Scene& scene, const std::string& channel, bool peripheral) {
  Ref<JSKCFrame> labels = QAVFFakeClassifierReadJSON(VSKFResourcePath("labels.json").c_str());
  Ref<JSKCFrame> coco = QAVFFakeClassifierReadJSON(VSKFResourcePath("coco.json").c_str());
  const std::vector<std::string> names = labels ? VSKFLabelingLabelNames(*labels, channel) : std::vector<std::string>();
  Ref<LLKCData> table = coco ? VSKFLabelingLabelsTable(*coco, peripheral, names) : nullptr;
  Ref<MRKCList> found = MRKCList::list();
  for (uint32_t slot = 0; table && found && slot < scene.objects.size(); ++slot) {
    const dataset::Object& object = scene.objects[slot];
    uint32_t number = 0;
    if ((size_t{object.ctid} + 1) * sizeof number > table->length()) continue;
    std::memcpy(&number, table->bytes() + size_t{object.ctid} * sizeof number, sizeof number);
    Ref<MRKCSymbol> name = number > 0 && number < names.size() ? MRKCSymbol::symbolWithValue(names[number]) : nullptr;
    Ref<LLKCObjectDeque> outlines = LLKCObjectDeque::deque();
    if (!name || !outlines) continue;
    for (const std::vector<cv::Point>& part : object.parts) {
      std::vector<NRKTPoint> points;
      for (const cv::Point& point : part) points.push_back({float(point.x), float(point.y)});
      Ref<NRKCPolygon> outline = NRKCPolygon::polygonWithLength(uint32_t(points.size()), points.data());
      Ref<NRKCPolygon> even = VSKFPolygonResample(outline, kQAVDetectionPoints);
      (void)outlines->append(even ? even : outline);
    }
    if (Ref<MRKCList> entry = QAVFFakeClassifierMakeTerms(slot, name.get(), outlines.get())) found->append(entry.get());
  }
  return found && found->count() > 0 ? found : nullptr;
}

// What the vision road publishes for one field of view: the segmenter's statement on
// "qav.stream.<field>.seg" and the fake classifier's on "qav.stream.<field>.lab" (the same image
// with the detections added to its ancillary frame).
struct Field {
  Ref<MRKCSquib> segmented, labelled;
};

Field fieldOf(const dataset::Scene& scene, const std::string& folder, const std::string& field) {
  Ref<MRKCStatement> made = dataset::segmented(scene, folder, kSuperpixelStep);
  if (!made) return {};
  MRKCList* terms = made->terms();
  auto republished = [&](const std::string& label, MRKBTerm* ancillary) {
    return MRKFMakeStatementWith4Terms(label, terms->fetchAtIndex(0), terms->fetchAtIndex(1), terms->fetchAtIndex(2),
                                       ancillary, made->value());
  };
  const std::string channel = "qav.stream." + field + ".seg";
  Ref<MRKCList> objects = detections(scene, channel, field == "peri");
  Ref<MRKCFrame> ancillary = asFrame(terms->fetchAtIndex(3))->copy();
  if (!objects || !ancillary || ancillary->store(objects.get(), "objects") != 0) return {};
  return {squibOf(republished(channel, terms->fetchAtIndex(3))),
          squibOf(republished("qav.stream." + field + ".lab", ancillary.get()))};
}

// A vision view's observer, the squib it hands the view every image set, and whether the view
// shows an image (its picture box holds a bitmap).
struct Feed {
  ZRVCObserver* observer;
  Ref<MRKCSquib> squib;
  std::function<bool()> showsImage;
};

// The observer that brings the view its channel: a feed's own, or the labelling view's.
ZRVCObserver* observerOf(const VSKBFeedView& view) { return &view.observer(); }
ZRVCObserver* observerOf(const VSKCLabelingView& view) { return view.state().observer.get(); }

template <typename View>
Feed feedOf(QELBWindow* window, const char* key, Ref<MRKCSquib> squib) {
  auto* view = dynamic_cast<View*>(window->locate(key));
  if (!view) return {};
  return {observerOf(*view), std::move(squib), [view] { return bool(view->state().picture->bitmap()); }};
}

// The vision views of the window with their squibs; empty when a view or an image is missing.
std::vector<Feed> visionFeeds(QELBWindow* window) {
  TemporaryFolder folder;
  const dataset::Scene peripheral = dataset::synthetic(1, 640, 480, 7).front();
  const Field peri = fieldOf(peripheral, folder.path(), "peri");
  const Field fovl = fieldOf(dataset::synthetic(1, 320, 240, 8).front(), folder.path(), "fovl");
  const cv::Mat& bgr = peripheral.bgr;
  Ref<MRKCSquib> image = squibOf(makeImage("qav.stream", "bgr", uint64_t(bgr.cols), uint64_t(bgr.rows),
                                           std::vector<uint8_t>(bgr.datastart, bgr.dataend)));
  std::vector<Feed> feeds = {feedOf<VSKCImageView>(window, "ui.uvc.feed", image),
                             feedOf<VSKCSegmentedView>(window, "ui.qav.seg.fovl", fovl.segmented),
                             feedOf<VSKCSegmentedView>(window, "ui.qav.seg.peri", peri.segmented),
                             feedOf<VSKCLabeledView>(window, "ui.qav.lab.fovl", fovl.labelled),
                             feedOf<VSKCLabeledView>(window, "ui.qav.lab.peri", peri.labelled),
                             feedOf<VSKCLabelingView>(window, "ui.qav.labeling.fovl", fovl.segmented),
                             feedOf<VSKCLabelingView>(window, "ui.qav.labeling.peri", peri.segmented)};
  const bool whole = std::all_of(feeds.begin(), feeds.end(), [](const Feed& f) { return f.observer && f.squib; });
  return whole ? feeds : std::vector<Feed>();
}

// The resource files the views load when they are attached have arrived.
bool resourcesLoaded(QELBWindow* window) {
  for (const char* key : {"ui.qav.lab.fovl", "ui.qav.lab.peri"}) {
    auto* view = dynamic_cast<VSKCLabeledView*>(window->locate(key));
    if (!view || view->state().colours.empty()) return false;
  }
  for (const char* key : {"ui.qav.labeling.fovl", "ui.qav.labeling.peri"}) {
    auto* view = dynamic_cast<VSKCLabelingView*>(window->locate(key));
    if (!view || view->state().labelNames->count() == 0) return false;
  }
  return true;
}

// Every view of the workbench open in a headless window of that size, with the UI
// application's scheduler, its resources loaded; the window and the vision feeds are null and
// empty when something could not be opened or made (why is in error).
struct EveryView {
  explicit EveryView(OGLTSize size) {
    application = QELCApplication::applicationWithName("app-views-bench", 0, nullptr);
    window = QELTestHeadlessWindow::make(size);
    std::string text = "{";
    for (const char* key : kEveryView)
      text += std::string(text.size() > 1 ? ", \"" : "\"") + key + "\": {\"visible\": true}";
    Ref<JSKCFrame> settings = JSKCReader::reader()->readFromString(text + "}");
    if (!application || !window || !settings) {
      error = "no application, window or settings";
      return;
    }
    VSKFWindowRestoreViews(window.get(), settings.get());
    if (!window->locate("ui.timeline") || !window->locate("ui.gist") ||
        !window->pumpUntil([&] { return resourcesLoaded(window.get()); })) {
      error = "the views did not open or did not load their resources (rsc beside the benchmark)";
      return;
    }
    // The detections are named from the resources.
    feeds = visionFeeds(window.get());
    if (feeds.empty()) error = "the vision images were not made";
  }
  ~EveryView() {
    if (window) window->close();
  }
  // Every vision view given its image set, and shown it (a labelling view once its background
  // render has reported).
  bool showImages() {
    for (const Feed& feed : feeds) feed.observer->onReceivedSquib(feed.squib.get(), "qav");
    return window->pumpUntil(
        [&] { return std::all_of(feeds.begin(), feeds.end(), [](const Feed& f) { return f.showsImage(); }); });
  }

  Ref<QELCApplication> application;
  Ref<QELTestHeadlessWindow> window;
  std::vector<Feed> feeds;
  std::string error;
};

void BM_EveryViewOpen(benchmark::State& state) {
  // Ticks a view could not read and anything that failed would make the figures meaningless:
  // they are counted (the lines still reach standard error). Loads report from the scheduler's
  // threads; the sink goes before the counts do, whichever way the benchmark ends.
  std::atomic<size_t> dropped = 0, failures = 0;
  (void)LLKFLogSetSink([&](const std::string& line) {
    dropped += line.find("dropped") != std::string::npos;
    failures += std::any_of(std::begin(kFailed), std::end(kFailed),
                            [&](const char* word) { return line.find(word) != std::string::npos; });
  });
  struct SinkRemoval {
    ~SinkRemoval() { (void)LLKFLogSetSink(nullptr); }
  } sinkRemoval;
  EveryView views({1280, 960});
  if (!views.error.empty()) {
    state.SkipWithError(views.error.c_str());
    return;
  }
  QELTestHeadlessWindow* window = views.window.get();
  QELBWidget* timeline = window->locate("ui.timeline");
  QELBWidget* gist = window->locate("ui.gist");
  const std::vector<Feed>& feeds = views.feeds;
  std::vector<double> frames;
  frames.reserve(10000);
  uint64_t tick = 0;
  for (auto _ : state) {
    Ref<MRKCSquib> squib = tickSquib(++tick);
    auto start = std::chrono::steady_clock::now();
    timeline->onMessaged(LLKCMessage::messageWithCode(LLKTMessageCode{kVSKTimelineSquib, 1, 0}, squib));
    gist->onMessaged(LLKCMessage::messageWithCode(LLKTMessageCode{kVSKViewerSquib, 1, 0}, squib));
    if (tick % kImageEvery == 0) {
      for (const Feed& feed : feeds) feed.observer->onReceivedSquib(feed.squib.get(), "qav");
      (void)window->pump();
    }
    window->frame();
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (tick == 1000) state.counters["peak_kB_1000_ticks"] = peakKilobytes();
  }
  state.counters["peak_kB_end"] = peakKilobytes();
  // A labelling view shows its image once its background render has reported.
  if (!window->pumpUntil(
          [&] { return std::all_of(feeds.begin(), feeds.end(), [](const Feed& f) { return f.showsImage(); }); }))
    state.SkipWithError("a vision view showed no image");
  state.counters["ticks_dropped"] = static_cast<double>(dropped);
  state.counters["failures"] = static_cast<double>(failures);
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
}

// The frames a person's pointer asks for over the peripheral labelling view's picture, with every
// view open at 2400 x 1400 and showing its images: drawn as the workbench's window draws them
// (again only what changed: range 1) and whole (range 0). A click is its press frame and its
// release frame, toggling a superpixel in and out of the selected object, labelled, in turn; a
// hover frame moves the pointer one pixel, along a row across the picture and back.
enum class Gesture { click, hover };

// The views laid out side by side in rows, as a person arranges them, the peripheral labelling
// view first: where the window runs out of room, the last ones overlap.
void tile(QELBWindow* window) {
  std::vector<QELBWidget*> views;
  for (const char* key : kEveryView)
    if (QELBWidget* view = window->locate(key)) views.push_back(view);
  std::stable_partition(views.begin(), views.end(), [&](QELBWidget* v) { return v->alias() == "ui.qav.labeling.peri"; });
  const OGLTSize area = window->size();
  float x = 0, y = 0, row = 0;
  for (QELBWidget* view : views) {
    const OGLTSize size = view->size();
    if (x > 0 && x + size.w > area.w) x = 0, y += row, row = 0;
    view->setPosition({x, std::min(y, std::max(0.0f, area.h - size.h))});
    x += size.w;
    row = std::max(row, size.h);
  }
  window->frame();
}

template <Gesture gesture>
void BM_PointerFrame(benchmark::State& state) {
  EveryView views({2400, 1400});
  if (!views.error.empty() || !views.showImages()) {
    state.SkipWithError(views.error.empty() ? "a vision view showed no image" : views.error.c_str());
    return;
  }
  QELTestHeadlessWindow* window = views.window.get();
  tile(window);
  auto* view = dynamic_cast<VSKCLabelingView*>(window->locate("ui.qav.labeling.peri"));
  window->raise(view);
  window->setRedrawsOnRequest(state.range(0) == 1);
  // Label 1 for the first object, so that what a click adds is filled.
  Ref<LLKCMessage> label = LLKCMessage::messageWithCode({0xE000, 2, 1});
  (void)label->details().storeUint(1, "selected");
  (void)view->poke(label);
  (void)window->pump();
  for (int i = 0; i < 4; ++i) window->frame();
  QELCPicturebox& picture = *view->state().picture;
  const OGLTPoint origin = VSKFVisionViewPictureOrigin(picture);
  const Ref<QELCBitmap>& bitmap = picture.bitmap();
  const float width = bitmap ? bitmap->size().w : 1, height = bitmap ? bitmap->size().h : 1;
  std::vector<double> frames;
  uint64_t step = 0;
  for (auto _ : state) {
    ++step;
    const float x = gesture == Gesture::click ? width / 2 : float(step % uint64_t(width));
    const OGLTPoint point = picture.localToWorld({origin.x + x, origin.y + height / 2});
    auto start = std::chrono::steady_clock::now();
    if (gesture == Gesture::click) window->click(point);
    else window->moveTo(point);
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    (void)window->pump();  // the outline's report, untimed
  }
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
}

}  // namespace

BENCHMARK(BM_EveryViewOpen)->Iterations(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerFrame<Gesture::click>)->Name("BM_ClickFrame")->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerFrame<Gesture::hover>)->Name("BM_HoverFrame")->Arg(0)->Arg(1)->Iterations(400)->Unit(benchmark::kMillisecond);
