// Load operations report progress and exactly one completion, which says whether every path
// loaded and why not; an operation dropped before it ran still completes, as a failure.
#include <gtest/gtest.h>

#include "framework/app/ZRVCLoadOperation.h"
#include "framework/core/LLKCString.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"
#include "framework/substrate/MRKCOffloader.h"
#include "framework/substrate/MRKCSubstrate.h"
#include "tests/app/RecordingWindow.h"
#include "tests/core/TemporaryFolder.h"

namespace {

// The two codes differ only in their middle field, and that field is all completions() and texts()
// use to tell a progress message from a completion.
constexpr LLKTMessageCode kProgress{0xb00, 0x20, 4};
constexpr LLKTMessageCode kComplete{0xb00, 0x10, 4};

class LoadOperationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(window);
    LLKFLogSetQuiet(true);
    empty = folder.path() + "/empty.json";
    broken = folder.path() + "/broken.json";
    ASSERT_TRUE(LLKFWriteFileAtomically(empty.c_str(), "{\"processors\": []}", 18));
    ASSERT_TRUE(LLKFWriteFileAtomically(broken.c_str(), "{\"processors\": [", 16));
  }
  void TearDown() override { LLKFLogSetQuiet(false); }

  // Each call builds a fresh context aimed at the window. The completion carries the string "the
  // file" as its payload, which the success test reads back.
  Ref<ZRVCOperationContext> context() {
    Ref<ZRVCOperationContext> made = ZRVCOperationContext::context();
    made->setTarget(window.get());
    made->setOnProgress(LLKCMessage::messageWithCode(kProgress));
    made->setOnComplete(LLKCMessage::messageWithCode(kComplete, LLKCString::stringWithString("the file")));
    return made;
  }
  // Runs the operation as the offloader does and hands back what the window heard.
  void run(std::vector<std::string> paths, bool main) {
    Ref<ZRVCLoadOperation> operation = ZRVCLoadOperation::operationWithPaths(std::move(paths), context());
    ASSERT_TRUE(operation);
    operation->setWipe(true);
    operation->setMain(main);
    Ref<MRKCOffloader> offloader = MRKCSubstrate::shared()->globals()->fetch<MRKCOffloader>("offloader");
    ASSERT_TRUE(offloader && offloader->submit(Ref<LLKBOperation>(operation)));
    // The test drops its own reference right after submitting, so the run depends on whatever the
    // offloader holds and not on the caller.
    operation.reset();
    // This returns as soon as one completion has arrived. A later pump is needed to show that no
    // second completion follows.
    ASSERT_TRUE(window->pumpUntil([&] { return completions() > 0; }));
  }
  size_t completions() const {
    size_t n = 0;
    // The comparison adds 1 for each completion and 0 otherwise.
    for (const Ref<LLKCMessage>& message : window->messages) n += message->code() == kComplete;
    return n;
  }
  // The progress texts, a progress that says the substrate is wiped marked " (wiped)".
  std::vector<std::string> texts() const {
    std::vector<std::string> seen;
    for (const Ref<LLKCMessage>& message : window->messages) {
      Ref<LLKCString> text = message->details().objectForKeyAs<LLKCString>("string");
      // Completions, and progress messages with no "string" detail, add no text.
      if (message->code() == kProgress && text)
        seen.push_back(text->string() + (message->details().boolForKey("wiped") ? " (wiped)" : ""));
    }
    return seen;
  }
  const LLKCMessage& completion() const {
    for (const Ref<LLKCMessage>& message : window->messages)
      if (message->code() == kComplete) return *message;
    // Without any completion, this falls back to the first message rather than failing.
    return *window->messages.front();
  }

  TemporaryFolder folder;
  std::string empty, broken;
  // The window is made when the fixture is constructed, before SetUp checks it.
  Ref<RecordingWindow> window = RecordingWindow::make();
};

TEST_F(LoadOperationTest, EveryPathLoadedCompletesOnceWithSuccessAndThePayload) {
  // A main load wipes once before anything else, then reports a Loading/Loaded pair for each path,
  // repeated paths included.
  run({empty, empty}, true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Wiping ...", "Wiped (wiped)", "Loading empty.json ...", "Loaded empty.json",
                                               "Loading empty.json ...", "Loaded empty.json"}));
  EXPECT_TRUE(completion().details().boolForKey("success"));
  EXPECT_EQ(completion().payloadAs<LLKCString>()->string(), "the file");
  // A further pump after the first completion shows that no second one arrives late.
  window->pump();
  EXPECT_EQ(completions(), 1u);
}

// A main load checks its files before it wipes: a broken one is refused with nothing wiped and
// nothing loaded, and the completion says that what ran is kept. Other loads try every path.
TEST_F(LoadOperationTest, AFailedPathCompletesAsAFailureThatSaysWhyNamingTheFileOnce) {
  struct Case {
    bool main;
    long loadsTried;
    bool wiped;
    bool kept;
  };
  // A main load checks files before wiping, so it tries no load, wipes nothing and keeps what ran.
  // A non-main load wipes and then tries all three paths, the broken one among them.
  for (const Case& c : {Case{true, 0, false, true}, Case{false, 3, true, false}}) {
    SCOPED_TRACE(c.main ? "main" : "not main");
    // Clearing the messages makes the second case count only its own progress and completion.
    window->messages.clear();
    run({empty, broken, empty}, c.main);
    std::vector<std::string> seen = texts();
    auto starting = [&](const char* start) {
      // rfind(start, 0) == 0 is a starts-with test, matching only at position 0.
      return std::count_if(seen.begin(), seen.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(starting("Loading"), c.loadsTried);
    EXPECT_EQ(starting("Wiping"), c.wiped ? 1 : 0);
    EXPECT_EQ(starting("Wiped (wiped)"), c.wiped ? 1 : 0);
    EXPECT_EQ(completion().details().boolForKey("kept", false), c.kept);
    EXPECT_FALSE(completion().details().boolForKey("success", true));
    Ref<LLKCString> error = completion().details().objectForKeyAs<LLKCString>("error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->string().rfind(broken + ": not JSON at line 1, column 17: ", 0), 0u) << error->string();
    // Since the line above proved the name is present, equal first and last positions mean it
    // appears exactly once.
    EXPECT_EQ(error->string().find("broken.json"), error->string().rfind("broken.json")) << error->string();
    EXPECT_EQ(completions(), 1u);
  }
}

TEST_F(LoadOperationTest, AnOperationDroppedBeforeItRanCompletesAsAFailure) {
  Ref<ZRVCLoadOperation> operation = ZRVCLoadOperation::operationWithPaths({empty}, context());
  ASSERT_TRUE(operation);
  // The operation was never submitted. Releasing its only reference must still post one
  // completion, marked as a failure.
  operation.reset();
  window->pump();
  ASSERT_EQ(completions(), 1u);
  EXPECT_FALSE(completion().details().boolForKey("success", true));
}

TEST_F(LoadOperationTest, NoOperationWithoutPathsOrContext) {
  // An empty path list, or a null context, yields no operation at all.
  EXPECT_FALSE(ZRVCLoadOperation::operationWithPaths({}, context()));
  EXPECT_FALSE(ZRVCLoadOperation::operationWithPaths({empty}, nullptr));
}

}  // namespace
