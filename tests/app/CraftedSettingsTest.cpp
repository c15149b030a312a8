// The real program on settings files crafted as an attacker or a careless user would write them:
// values nested hundreds of levels deep, an object of a hundred thousand members, a number out of
// range, view sizes no screen holds. Each time: started, ended with SIGTERM (ended within the 1 s
// it is given), started again, and the settings it knows come back; what it cannot use is said.
// Screenshots go under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <csignal>
#include <string>

#include "framework/core/JSKCNumber.h"
#include "framework/core/JSKCReader.h"
#include "tests/app/WorkbenchFixture.h"
#include "tests/support/Sanitized.h"

namespace {

using CraftedSettingsTest = WorkbenchFixture;

// How long the shipped program may take to end after SIGTERM. A sanitizer's debug build writes and
// frees the crafted trees many times slower: there the road is checked for faults and for ending
// at all (a hang), not for the shipped program's time.
constexpr std::chrono::seconds kEnding{kVSKTestSanitized ? 30 : 1};

// The longest list of small numbers the reader holds (8 MiB of "0,"): the shipped program's time
// is measured on it. A sanitizer's build measures no time and checks the same road on a tenth of it.
constexpr size_t kZeros = kVSKTestSanitized ? 400000 : 4000000;

std::string nestedZeros(int depth, size_t count) {
  std::string zeros = "0";
  for (size_t i = 1; i < count; ++i) zeros += ",0";
  return std::string(size_t(depth), '[') + zeros + std::string(size_t(depth), ']');
}

std::string objectOf(int members) {
  std::string text = "{";
  for (int i = 0; i < members; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

TEST_F(CraftedSettingsTest, EveryCraftedFileEndsInTimeAndTheKnownSettingsComeBack) {
  struct Case {
    const char* name;
    std::string crafted;  // members added to the known settings
    const char* said;     // a line the first start must say; none: nothing expected
    bool readable;        // else the file is kept aside, unread
    int starts = 2;       // a readable file: the second start reads what the first one saved
  };
  const Case cases[] = {
      {"deep", R"("crafted.deep": )" + nestedZeros(250, 700000), nullptr, true},
      {"wide", R"("crafted.wide": )" + objectOf(100000), nullptr, true},
      {"absurd-sizes",
       R"("ui.timeline": {"visible": true, "size": {"w": 18446744073709551615, "h": 9223372036854775807}},)"
       "\n"
       R"( "ui.expression": {"visible": true, "size": {"w": 1e308, "h": 300}, "position": {"x": 1e308, "y": 90}})",
       "ui.timeline has a \"size\" that is 1.8446744e+19 × 9.223372e+18, not a size a screen holds", true},
      {"number-out-of-range", R"("ui.window": {"size": {"w": 640, "h": 1e400}})",
       "the number 1e400 at line 3, column 39 is out of range", false},
      // A list of small numbers fills the most memory for its size: within the reader's limit it
      // is read, past it refused from its size alone, before anything is read (a few bytes past
      // the limit are refused as many are). The program keeps the list it does not know as it
      // read it, so a second start would read the same list again: the saved file read back
      // below, under the reader's own limits, shows what it would find.
      {"zeros-within-the-limit", R"("crafted.zeros": [)" + nestedZeros(0, kZeros) + "]", nullptr, true, 1},
      {"zeros-past-the-limit", R"("crafted.zeros": [)" + nestedZeros(0, (JSKCReader::maxLength + 1) / 2) + "]",
       "is larger than 8 MiB", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(settings.path() + "/vesko");
    std::filesystem::create_directories(settings.path() + "/vesko");
    const std::string text = "{\"load.recents\": {\"items\": [\"" + demo + "\"]},\n" +
                             R"("ui.stats.ctm": {"visible": true, "position": {"x": 30, "y": 140}},)" + "\n" +
                             c.crafted + "\n}\n";
    ASSERT_TRUE(LLKFWriteFileAtomically(configPath().c_str(), text.data(), text.size()));

    for (int run = 1; run <= (c.readable ? c.starts : 1); ++run) {
      SCOPED_TRACE(run);
      auto program = start({});
      ScreenRect window;
      ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
      if (c.said && run == 1) {
        EXPECT_TRUE(program->waitForOutput(c.said)) << program->output();
      }
      // The statistics view shows once the settings were read; a file kept aside shows none.
      (void)capture(("crafted-settings-" + std::string(c.name) + "-" + std::to_string(run)).c_str(), &window,
                    c.readable ? drawnAt(window, 40, 150) : nullptr);
      ASSERT_TRUE(program->signal(SIGTERM));
      EXPECT_EQ(program->waitForExit(kEnding), 0) << program->output();
      if (!c.readable) {
        EXPECT_EQ(fileText(configPath() + ".unreadable"), text) << "the unreadable file is kept as it was";
        continue;
      }
      EXPECT_EQ(program->output().find("cannot be read"), std::string::npos) << program->output();
      std::string reason;
      Ref<JSKCFrame> saved = JSKCReader::reader()->readFromPath(configPath().c_str(), &reason);
      ASSERT_TRUE(saved) << reason;
      EXPECT_EQ(recents(), std::vector<std::string>{demo});
      Ref<JSKCFrame> stats = saved->frameForLabel("ui.stats.ctm");
      ASSERT_TRUE(stats);
      EXPECT_TRUE(stats->boolForLabel("visible", false));
      EXPECT_EQ(OGL::pointForLabel(*stats, "position", {}).x, 30);
      // Every saved size and place is one a screen holds.
      for (const char* key : {"ui.window", "ui.timeline", "ui.expression"}) {
        Ref<JSKCFrame> state = saved->frameForLabel(key);
        if (!state) continue;
        const OGLTSize size = OGL::sizeForLabel(*state, "size", {});
        const OGLTPoint place = OGL::pointForLabel(*state, "position", {});
        EXPECT_LE(size.w, 32767) << key;
        EXPECT_LE(size.h, 32767) << key;
        EXPECT_LE(std::abs(place.x), 32767) << key;
        EXPECT_LE(std::abs(place.y), 32767) << key;
      }
    }
  }
}

// One rule for every saved value: what cannot be used is said on standard error with its key,
// the rest opens, and the value is dropped, so the settings written at the end hold it no more.
TEST_F(CraftedSettingsTest, EveryValueThatCannotBeUsedIsSaidWithItsKeyAndDropped) {
  using Saved = std::function<bool(const JSKCFrame&)>;
  auto member = [](const JSKCFrame& saved, const char* key) { return saved.frameForLabel(key); };
  auto isBool = [](const Ref<JSKCFrame>& state, const char* label) {
    Ref<JSKCNumber> flag = state ? refCast<JSKCNumber>(state->fetchForLabel(label)) : nullptr;
    return flag && flag->form() == JSKCNumber::Form::boolean;
  };
  struct Case {
    const char* name;
    std::string crafted;            // the members of the settings file
    std::vector<std::string> said;  // lines the start must say
    Saved dropped;                  // the settings written at the end no longer hold the values
  };
  const Case cases[] = {
      {"not-objects",
       R"("ui.window": [1, 2], "load.recents": ["/etc/passwd"], "data.path": ["/tmp"])",
       {R"(the saved settings have a "ui.window" that is not a JSON object; it is dropped)",
        R"(the saved settings have a "load.recents" that is not a JSON object; it is dropped)",
        R"(the saved settings have a "data.path" that is not a string; it is dropped)"},
       [&](const JSKCFrame& saved) {
         Ref<JSKBValue> dataPath = saved.fetchForLabel("data.path");
         return member(saved, "ui.window") && member(saved, "load.recents") && (!dataPath || !dataPath->asArray());
       }},
      {"recents-not-paths",
       R"("load.recents": {"items": [3, {"path": "/tmp"}]}, "ui.gist": {"visible": "yes", "rolled": 0})",
       {R"(the saved state of load.recents has a "items" that holds 2 entries that are not a path; it is dropped)",
        R"(the saved state of ui.gist has a "visible" that is not true or false; it is dropped)",
        R"(the saved state of ui.gist has a "rolled" that is not true or false; it is dropped)"},
       [&](const JSKCFrame& saved) {
         Ref<JSKCFrame> gist = member(saved, "ui.gist");
         return member(saved, "load.recents") && !member(saved, "load.recents")->fetchForLabel("items") &&
                (!gist || !gist->fetchForLabel("rolled") || isBool(gist, "rolled"));
       }},
      {"views-own-settings",
       R"("ui.timeline": {"visible": true, "hide.kudos": "yes", "hide.links": 1},)"
       R"( "ui.cocofeed": {"visible": true, "position": {"x": 700, "y": 100}, "src.path": 42},)"
       R"( "ui.qav.labeling.fovl": {"visible": true, "position": {"x": 100, "y": 400}, "auto.save": "on",)"
       R"( "threshold": "high", "proximity": -2})",
       {R"(the saved state of ui.timeline has a "hide.kudos" that is not true or false; it is dropped)",
        R"(the saved state of ui.timeline has a "hide.links" that is not true or false; it is dropped)",
        R"(the saved state of ui.cocofeed has a "src.path" that is not a string; it is dropped)",
        R"(the saved state of ui.qav.labeling.fovl has a "auto.save" that is not true or false; it is dropped)",
        R"(the saved state of ui.qav.labeling.fovl has a "threshold" that is not a number; it is dropped)",
        R"(the saved state of ui.qav.labeling.fovl has a "proximity" that is not a whole number of 0 or more)"},
       [&](const JSKCFrame& saved) {
         Ref<JSKCFrame> timeline = member(saved, "ui.timeline"), feed = member(saved, "ui.cocofeed"),
                        labelling = member(saved, "ui.qav.labeling.fovl");
         return isBool(timeline, "hide.kudos") && isBool(timeline, "hide.links") && feed &&
                !feed->fetchForLabel("src.path") && isBool(labelling, "auto.save") &&
                labelling->realForLabel("threshold", -1) >= 0 && labelling->uintForLabel("proximity", 1000) != 1000;
       }},
      {"repeated-keys",
       R"("ui.stats.ctm": {"visible": false, "position": {"x": 30, "y": 140}, "visible": true},)"
       R"( "ui.gist": {"visible": true}, "ui.gist": {"visible": false})",
       {R"(gives "ui.gist" more than once; the last value is taken, the others are dropped)",
        R"(gives "ui.stats.ctm.visible" more than once; the last value is taken, the others are dropped)"},
       [&](const JSKCFrame& saved) {
         return member(saved, "ui.stats.ctm")->boolForLabel("visible", false) &&
                !member(saved, "ui.gist")->boolForLabel("visible", true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(settings.path() + "/vesko");
    std::filesystem::create_directories(settings.path() + "/vesko");
    const std::string text = "{" + c.crafted + "}\n";
    ASSERT_TRUE(LLKFWriteFileAtomically(configPath().c_str(), text.data(), text.size()));
    auto program = start({});
    ScreenRect window;
    ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
    for (const std::string& line : c.said) {
      EXPECT_TRUE(program->waitForOutput(line)) << line << "\n" << program->output();
    }
    (void)capture(("crafted-values-" + std::string(c.name)).c_str(), &window, drawnAt(window, 78, 13));
    ASSERT_TRUE(program->signal(SIGTERM));
    EXPECT_EQ(program->waitForExit(kEnding), 0) << program->output();
    std::string reason;
    Ref<JSKCFrame> saved = JSKCReader::reader()->readFromPath(configPath().c_str(), &reason);
    ASSERT_TRUE(saved) << reason;
    EXPECT_TRUE(c.dropped(*saved)) << fileText(configPath());
  }
}

}  // namespace
