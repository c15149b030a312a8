// The main window in process, on the display: opening publishes the constants and settles the
// data folder (the saved one when it exists, else the default made under XDG_DATA_HOME), and the
// observer follows the stage's ticks until closing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "app/ctm/VSKCTimelineView.h"
#include "app/shell/VSKCWindow.h"
#include "app/shell/VSKFWindowCodes.h"
#include "app/vision/VSKCLabelingView.h"
#include "ui/widgets/QELBGraph.h"
#include "framework/app/ZRVCSolutionPickDialog.h"
#include "framework/core/LLKCFSFolder.h"
#include "framework/core/LLKCString.h"
#include "tests/app/RecordingWindow.h"
#include "ui/widgets/QELBMessageDialog.h"
#include "framework/app/ZRVCApplication.h"
#include "framework/substrate/MRKCNumber.h"
#include "framework/substrate/MRKCReader.h"
#include "framework/substrate/MRKCSquib.h"
#include "framework/substrate/MRKCString.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/gl/OGLTestXServer.h"
#include "ui/gl/OGLBWindow.h"

namespace {

// Reads a string constant from the shared substrate's constants and returns its text, or an empty
// string when the fetch yields nothing, so a missing constant shows up as "" in a failed
// comparison rather than as a crash.
std::string constantText(const char* key) {
  Ref<MRKCString> text = MRKCSubstrate::shared()->constants()->fetch<MRKCString>(key);
  return text ? std::string(text->value()) : std::string();
}

using Step = std::function<void(VSKCWindow&)>;

// Runs the window with its application until it opened, runs the steps one turn of the window's
// thread after the other (what a step pokes or posts arrives before the next), then closes it
// as Quit does.
void runOpened(std::vector<Step> steps) {
  // Each call builds a new window and application, so state a step leaves in the window does not
  // carry into the next run; only the settings and data folders on disk and the shared substrate's
  // constants outlive it.
  Ref<VSKCWindow> window = VSKCWindow::window();
  ASSERT_TRUE(window);
  // argv needs mutable char pointers, so the program name is copied into a local array instead of
  // pointing at a string literal.
  char name[] = "vesko-test";
  char* argv[] = {name, nullptr};
  Ref<ZRVCApplication> application = ZRVCApplication::applicationWithName("vesko", window.get(), 1, argv);
  ASSERT_TRUE(application && application->start());
  // Steps may only be scheduled once the application reports ready; before that the window has
  // nothing opened for them to inspect.
  application->ready()->wait();
  std::atomic<size_t> done{0};
  // next runs step number done, then reschedules itself on the window's thread while steps remain;
  // with two steps, step 0 runs, done becomes 1 and next is scheduled again, step 1 runs, done
  // becomes 2 and the window is stopped. A failed sched also stops the window, which leaves done
  // short and fails the count check below.
  std::function<void()> next = [&] {
    // An ASSERT inside a step returns only from that step's lambda, so done still advances and the
    // following steps still run.
    steps[done](*window);
    if (++done < steps.size() && window->sched(next)) return;
    window->stop();
  };
  // The first step is queued before the loop starts; startSync then blocks this thread until a
  // step calls stop.
  ASSERT_TRUE(window->sched(next));
  EXPECT_TRUE(window->startSync());
  // The application is stopped and joined only after the window's loop has ended, so no step can
  // still be running when the count is checked.
  application->stopAndJoin();
  EXPECT_EQ(done.load(), steps.size());
}

// A single check runs as a one-step run.
void runOpened(const Step& check) { runOpened(std::vector<Step>{check}); }

// The command of the Commands menu as its item sends it.
Ref<LLKCMessage> command(uint32_t tag) { return LLKCMessage::messageWithCode({kVSKCommand, tag, 1}); }

// Each test gets fresh settings and data folders, because gtest builds a new fixture, and so new
// TemporaryFolder members, for every test.
class WindowOpeningTest : public ::testing::Test {
protected:
  // The GL layer stays open to the end: closing it unloads the software driver, whose blocks
  // the leak checker could then no longer tell from ours.
  static void SetUpTestSuite() { opened = OGLTestEnsureDisplay() && OGLFInit(); }
  void SetUp() override {
    ASSERT_TRUE(opened);
    // The third argument 1 overwrites any value from the environment, so the window reads its
    // config from the temporary settings folder and makes its default data folder under the
    // temporary data folder.
    setenv("VESKO_CONFIG_DIR", settings.path().c_str(), 1);
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  }
  // Set once for the whole suite by SetUpTestSuite; every SetUp checks it, so without a display or
  // GL every test fails at once.
  static inline bool opened = false;
  TemporaryFolder settings, data;
};

// With no saved data path, the window uses XDG_DATA_HOME/vesko, creates it, publishes it as
// path.data, and attaches its observer to the statistics view.
TEST_F(WindowOpeningTest, PublishesTheConstantsAndUsesTheDefaultDataFolder) {
  runOpened([&](VSKCWindow& window) {
    std::string folder = data.path() + "/vesko";
    EXPECT_EQ(window.dataPath(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(constantText("path.data"), folder);
    EXPECT_TRUE(std::filesystem::exists(constantText("path.rscs") + "/app.json")) << constantText("path.rscs");
    Ref<MRKCNumber> ux = MRKCSubstrate::shared()->constants()->fetch<MRKCNumber>("vesko.ux");
    EXPECT_TRUE(ux && ux->boolean());
    EXPECT_TRUE(window.observer()->isAttached());
    EXPECT_EQ(window.observer()->target().get(), window.stats().view.get());
    ASSERT_TRUE(window.menubar());
  });
}

// Both frames exist with no entries even though config.json was never written.
TEST_F(WindowOpeningTest, WithEmptySettingsTheRecentsAndTheStatisticsHaveTheirFramesFromTheStart) {
  runOpened([&](VSKCWindow& window) {
    ASSERT_TRUE(window.config());
    for (const char* key : {"load.recents", "ui.stats.ctm"}) {
      Ref<JSKCFrame> frame = window.config()->frameForLabel(key);
      ASSERT_TRUE(frame) << key;
      EXPECT_EQ(frame->count(), 0u) << key;
    }
    // The statistics view is made hidden at its default place.
    ASSERT_TRUE(window.stats().view);
    EXPECT_FALSE(window.stats().view->visible());
    EXPECT_EQ(window.stats().view->position().x, 10);
    EXPECT_EQ(window.stats().view->position().y, 100);
  });
}

// The three graphs differ only in label and colour; every other setting is the same, and the
// sample buffer is already filled to its capacity of 100.
TEST_F(WindowOpeningTest, TheStatisticsGraphsHaveTheirLabelsColoursAndRanges) {
  struct Case {
    const char* label;
    OGLTColor colour;
  };
  runOpened([&](VSKCWindow& window) {
    const VSKTStatsRecord& stats = window.stats();
    const std::pair<QELCGraph*, Case> cases[] = {
        {stats.sck.get(), {"SCK", {0.149f, 0.545f, 0.823f, 1.0f}}},
        {stats.bck.get(), {"BCK", {0.827f, 0.211f, 0.509f, 1.0f}}},
        {stats.uck.get(), {"UCK", {0.423f, 0.443f, 0.768f, 1.0f}}},
    };
    for (const auto& [graph, c] : cases) {
      SCOPED_TRACE(c.label);
      ASSERT_TRUE(graph);
      EXPECT_EQ(graph->label(), c.label);
      const QELTGraphSetup& setup = graph->record().setup;
      EXPECT_EQ(setup.kind, 3);
      EXPECT_FLOAT_EQ(setup.colour.r, c.colour.r);
      EXPECT_FLOAT_EQ(setup.colour.g, c.colour.g);
      EXPECT_FLOAT_EQ(setup.colour.b, c.colour.b);
      EXPECT_FLOAT_EQ(setup.colour.a, c.colour.a);
      EXPECT_EQ(setup.capacity, 100u);
      EXPECT_EQ(graph->record().samples.size(), 100u);
      EXPECT_FLOAT_EQ(setup.min, 0.0f);
      EXPECT_FLOAT_EQ(setup.max, 1.0f);
      EXPECT_FALSE(setup.mean);
      EXPECT_TRUE(setup.dynamic);
      EXPECT_EQ(graph->size().w, 160);
      EXPECT_EQ(graph->size().h, 40);
    }
  });
}

// The saved folder is used only while it exists; the run after its removal must fall back to the
// default and open the data-path dialog.
TEST_F(WindowOpeningTest, UsesTheSavedDataFolderWhileItExists) {
  std::string saved = data.path() + "/elsewhere";
  // The saved folder must exist before the run, else the window treats the path as gone.
  std::filesystem::create_directories(saved);
  std::filesystem::create_directories(settings.path() + "/vesko");
  std::string text = "{\"data.path\": \"" + saved + "\"}";
  FILE* file = std::fopen((settings.path() + "/vesko/config.json").c_str(), "w");
  ASSERT_TRUE(file);
  std::fputs(text.c_str(), file);
  std::fclose(file);
  runOpened([&](VSKCWindow& window) {
    EXPECT_EQ(window.dataPath(), saved);
    EXPECT_FALSE(window.locate("dlg.data.path"));
  });
  // Once it is gone the default is used and the user is asked where the folder is.
  std::filesystem::remove_all(saved);
  runOpened([&](VSKCWindow& window) {
    EXPECT_EQ(window.dataPath(), data.path() + "/vesko");
    EXPECT_TRUE(window.locate("dlg.data.path"));
  });
}

// A data folder that cannot hold samples is said, with the cause, at start and when it is picked: a
// "data.path" that names no folder (a regular file, a link loop, a link to nothing, a folder gone)
// is asked for again, the dialog titled with the cause (the default used meanwhile); a folder whose
// "qav/peri" is a file stays the data folder.
TEST_F(WindowOpeningTest, ADataFolderThatCannotHoldSamplesIsSaidAtStartAndWhenPicked) {
  const std::string file = data.path() + "/a-file", blocked = data.path() + "/blocked";
  const std::string loop = data.path() + "/loop", dangling = data.path() + "/dangling", gone = data.path() + "/gone";
  std::filesystem::create_directories(blocked + "/qav");
  std::fclose(std::fopen(file.c_str(), "w"));
  std::fclose(std::fopen((blocked + "/qav/peri").c_str(), "w"));
  // A link to itself makes a loop, so resolving it never ends in a folder.
  std::filesystem::create_symlink(loop, loop);
  // The target is never created, so the link leads nowhere; the later "a folder gone" case uses
  // the same missing path directly.
  std::filesystem::create_symlink(gone, dangling);
  const std::string peri = blocked + "/qav/peri cannot be made: Not a directory";
  // The title names the cause from the folder the dialog shows (the one holding the saved path).
  const std::string question = ": Where is the data folder located?";
  // An empty title means no dialog is expected; the check below compares "" when locate finds
  // none.
  struct Case {
    const char* name;
    std::string saved, status, used, title;  // title "": not asked
  };
  const Case cases[] = {
      {"a regular file", file,
       "The data folder " + file + " cannot hold samples: " + file + " is a file, not a folder",
       data.path() + "/vesko", "a-file is a file, not a folder" + question},
      {"a folder whose qav/peri is a file", blocked, "The data folder " + blocked + " cannot hold samples: " + peri,
       blocked, ""},
      {"a link loop", loop,
       "The data folder " + loop + " cannot hold samples: " + loop + " is a link that leads round in a loop",
       data.path() + "/vesko", "loop is a link that leads round in a loop" + question},
      {"a link to nothing", dangling,
       "The data folder " + dangling + " cannot hold samples: " + dangling + " is a link to " + gone +
           ", which does not exist",
       data.path() + "/vesko", "dangling is a link to gone, which does not exist" + question},
      {"a folder gone", gone, "The data folder " + gone + " no longer exists", data.path() + "/vesko",
       "gone no longer exists" + question},
  };
  std::filesystem::create_directories(settings.path() + "/vesko");
  // config.json is rewritten for each case, so each run sees only that case's saved path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* config = std::fopen((settings.path() + "/vesko/config.json").c_str(), "w");
    ASSERT_TRUE(config);
    std::fputs(("{\"data.path\": \"" + c.saved + "\"}").c_str(), config);
    std::fclose(config);
    runOpened([&](VSKCWindow& window) {
      EXPECT_EQ(window.status()->text(), c.status);
      EXPECT_EQ(window.dataPath(), c.used);
      // The cast yields null both when no dialog is found and when the view is not a QELBView;
      // either way the title compared is "".
      auto* dialog = dynamic_cast<QELBView*>(window.locate("dlg.data.path"));
      EXPECT_EQ(dialog ? dialog->title() : std::string(), c.title);
    });
  }
  // With no config left, the last run starts on the default folder; the pick message then names
  // the blocked folder, which is taken although it cannot hold samples.
  std::filesystem::remove(settings.path() + "/vesko/config.json");
  runOpened([&](VSKCWindow& window) {
    Ref<LLKCMessage> choice = LLKCMessage::messageWithCode({kVSKDataFolder, kVSKDataFolderPicked, 0});
    (void)choice->details().storeObject(LLKCFSFolder::folderWithFullPath(blocked.c_str()), "folder");
    EXPECT_TRUE(window.onMessaged(choice));
    EXPECT_EQ(window.status()->text(), "Data folder: " + blocked + ", but it cannot hold samples: " + peri);
  });
}

TEST_F(WindowOpeningTest, TheDataFolderPickedIsSavedPublishedAndToldToTheLabellingViews) {
  std::string picked = data.path() + "/picked";
  std::filesystem::create_directories(picked);
  struct Case {
    const char* name;
    uint32_t tag;
    std::string folder;  // "" for none
    bool taken;
  };
  const Case cases[] = {
      {"picked", kVSKDataFolderPicked, picked, true},
      {"no folder", kVSKDataFolderPicked, "", false},
      {"another tag", kVSKDataFolderPicked + 1, picked, false},
      {"a folder gone", kVSKDataFolderPicked, data.path() + "/gone", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Records every message the window sends it; the alias is the one the window tells of a new
    // data folder.
    Ref<RecordingWidget> labelling = RecordingWidget::make();
    labelling->setAlias("ui.qav.labeling.fovl");
    // Two steps: the message the window posts to the labelling widget arrives only after the first
    // step's turn, so it is counted in the second.
    runOpened({[&](VSKCWindow& window) {
                 ASSERT_TRUE(window.attach(labelling));
                 Ref<LLKCMessage> choice = LLKCMessage::messageWithCode({kVSKDataFolder, c.tag, 0});
                 if (!c.folder.empty()) {
                   // The folder may go between the choice and its message.
                   std::filesystem::create_directories(c.folder);
                   Ref<LLKCFSFolder> folder = LLKCFSFolder::folderWithFullPath(c.folder.c_str());
                   ASSERT_TRUE(folder);
                   if (c.folder != picked) std::filesystem::remove(c.folder);
                   (void)choice->details().storeObject(folder, "folder");
                 }
                 EXPECT_TRUE(window.onMessaged(choice));
                 // A refused choice leaves the default folder in use and no data.path saved.
                 std::string expected = c.taken ? picked : data.path() + "/vesko";
                 EXPECT_EQ(window.dataPath(), expected);
                 EXPECT_EQ(constantText("path.data"), expected);
                 EXPECT_EQ(window.config()->stringForLabel("data.path", ""), c.taken ? picked : "");
               },
               [&](VSKCWindow&) {
                 // Exactly one message is expected when the choice is taken and none otherwise.
                 ASSERT_EQ(labelling->messages.size(), c.taken ? 1u : 0u);
                 if (!c.taken) return;
                 const LLKCMessage& poked = *labelling->messages[0];
                 EXPECT_EQ(poked.code(), (LLKTMessageCode{kVSKLabelingDataFolderUid, 1, 0}));
                 Ref<LLKCString> path = poked.payloadAs<LLKCString>();
                 EXPECT_TRUE(path && path->string() == picked);
               }});
    // Removing the saved path keeps a taken choice from becoming the starting folder of the next
    // case.
    std::filesystem::remove(settings.path() + "/vesko/config.json");
  }
}

TEST_F(WindowOpeningTest, LoadCommandsOpenOneSolutionPickDialogWhereTheyStart) {
  TemporaryFolder home, work;
  std::string tests = work.path() + "/etc/vesko";
  std::filesystem::create_directories(tests);
  // The working folder and HOME are changed for the cases and put back after the loop.
  std::filesystem::path before = std::filesystem::current_path();
  const char* homeBefore = std::getenv("HOME");
  std::string savedHome = homeBefore ? homeBefore : "";
  setenv("HOME", home.path().c_str(), 1);
  struct Case {
    const char* name;
    uint32_t command;
    std::string workingFolder;
    std::string shown;
  };
  // Loading a solution starts at HOME whatever the working folder; loading a test starts at
  // ./etc/vesko when it exists under the working folder, else at HOME.
  const Case cases[] = {
      {"a solution, from home", kVSKCommandLoadSolution, work.path(), home.path()},
      {"a test, from ./etc/vesko", kVSKCommandLoadTest, work.path(), tests},
      {"a test without ./etc/vesko, from home", kVSKCommandLoadTest, home.path(), home.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::current_path(c.workingFolder);
    runOpened([&](VSKCWindow& window) {
      EXPECT_TRUE(window.onMessaged(command(c.command)));
      auto* dialog = dynamic_cast<ZRVCSolutionPickDialog*>(window.locate("ui.sol.pick"));
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->path(), c.shown);
      EXPECT_EQ(dialog->filters(), std::vector<std::string>{"json"});
      EXPECT_EQ(dialog->onSelect()->code(), (LLKTMessageCode{kVSKLoadRequest, 0, kVSKFromMenu}));
      // Asked again while it is shown: no second dialog.
      EXPECT_TRUE(window.onMessaged(command(kVSKCommandLoadSolution)));
      EXPECT_TRUE(window.detach(Ref<QELBWidget>(dialog)));
      EXPECT_FALSE(window.locate("ui.sol.pick"));
    });
  }
  std::filesystem::current_path(before);
  setenv("HOME", savedHome.c_str(), 1);
}

// What the window says of the runs: once a load or a wipe has wiped the substrate the timeline
// forgets the ticks of the run that ended and says so, and a load refused afterwards does not
// claim that a running solution is kept; after a load that ran, it does.
TEST_F(WindowOpeningTest, AfterAWipeTheTimelineForgetsTheRunAndARefusedLoadKeepsNoSolution) {
  // Built outside the window and attached in the step, so the test can read its ticks directly;
  // its label matches the squibs sent below.
  Ref<VSKCTimelineView> timeline =
      VSKCTimelineView::viewWithSize({450, 320}, {640, 374}, "ui.timeline", "test.tick", JSKCFrame::frame());
  ASSERT_TRUE(timeline);
  timeline->setVisible(true);
  // Builds an operation message with the given flags and context; only completion messages carry
  // the solution path as payload, and every message carries a "string" and an "error" detail.
  auto operation = [](uint32_t tag, std::initializer_list<std::pair<const char*, bool>> flags, uint32_t ctx) {
    Ref<LLKCMessage> message = LLKCMessage::messageWithCode(
        {kVSKOperation, tag, ctx}, tag == kVSKOperationComplete ? Ref<LLKBObject>(LLKCString::stringWithString("/x/s.json"))
                                                                : Ref<LLKBObject>());
    for (const auto& [name, flag] : flags) (void)message->details().storeBool(flag, name);
    (void)message->details().storeObject(LLKCString::stringWithString("Wiped"), "string");
    (void)message->details().storeObject(LLKCString::stringWithString("/x/s.json: no such file"), "error");
    return message;
  };
  // Builds a ctm.tick statement with the given tick number and hands it to the timeline directly
  // as a squib labelled test.tick, bypassing the substrate.
  auto tick = [&](uint64_t number) {
    Ref<MRKBTerm> term = MRKCReader::reader()->readTermFromString(
        "<ctm.tick [" + std::to_string(number) + ", [[a, 7, u1, tweet, hello, 1.0, 0.5, 0.25]], {\"drop\": 0, " +
        "\"chunks\": [], \"links\": [], \"tick\": 250}] 1.0>");
    ASSERT_TRUE(term && term->asStatement());
    timeline->onMessaged(LLKCMessage::messageWithCode(
        LLKTMessageCode{kVSKTimelineSquib, kVSKTimelineSquibArrived, 0},
        MRKCSquib::squibWithLabel("test.tick", term->asStatement(), 5.0f)));
  };
  auto status = [](VSKCWindow& window) { return window.status()->text(); };
  runOpened([&](VSKCWindow& window) {
               ASSERT_TRUE(window.attach(timeline));
               // Five ticks, 180 to 184, give the run the wipe must later forget.
               for (uint64_t n = 180; n <= 184; ++n) tick(n);
               ASSERT_EQ(timeline->ticks().count(), 5u);
               // A load that ran, then one refused: what ran is kept.
               EXPECT_TRUE(window.onMessaged(operation(kVSKOperationComplete, {{"success", true}}, kVSKLoadContext)));
               EXPECT_TRUE(window.onMessaged(
                   operation(kVSKOperationComplete, {{"success", false}, {"kept", true}}, kVSKLoadContext)));
               EXPECT_NE(status(window).find("The running solution is kept."), std::string::npos) << status(window);
               // The substrate wiped: the timeline lets the run go.
               EXPECT_TRUE(window.onMessaged(operation(kVSKOperationProgress, {{"wiped", true}}, kVSKWipeContext)));
               EXPECT_EQ(timeline->ticks().count(), 0u);
               EXPECT_FALSE(timeline->surface()->tick());
               EXPECT_EQ(timeline->status(), "no ticks: the substrate was wiped");
               // The same refused load as before now reports that no solution is running, because
               // the wipe ended the run that had been kept.
               EXPECT_TRUE(window.onMessaged(
                   operation(kVSKOperationComplete, {{"success", false}, {"kept", true}}, kVSKLoadContext)));
               EXPECT_EQ(status(window).find("running solution is kept"), std::string::npos) << status(window);
               EXPECT_NE(status(window).find("No solution is running."), std::string::npos) << status(window);
               // The next run's ticks alone.
               tick(1);
               tick(2);
               EXPECT_EQ(timeline->ticks().count(), 2u);
               EXPECT_EQ(timeline->ticks().at(0)->tick(), 1u);
               EXPECT_TRUE(window.detach(Ref<QELBWidget>(timeline)));
             });
}

TEST_F(WindowOpeningTest, TheAboutBoxIsShownOnceWithTheFrameworksVersion) {
  runOpened([&](VSKCWindow& window) {
    // About is sent twice: after the second, a single detach leaves no dialog to locate.
    EXPECT_TRUE(window.onMessaged(LLKCMessage::messageWithCode({kZRVWindowCommand, kZRVCommandAbout, 0})));
    auto* about = dynamic_cast<QELCMessageDialog*>(window.locate("dlg.about"));
    ASSERT_TRUE(about);
    EXPECT_NE(about->message().find("Preview: 45.1\nZarn:    0.1.0\nArch:    linux."), std::string::npos)
        << about->message();
    EXPECT_EQ(about->symbol(), 0xE801u);
    EXPECT_TRUE(window.onMessaged(LLKCMessage::messageWithCode({kZRVWindowCommand, kZRVCommandAbout, 0})));
    EXPECT_TRUE(window.detach(Ref<QELBWidget>(about)));
    EXPECT_FALSE(window.locate("dlg.about"));
  });
}

}  // namespace
