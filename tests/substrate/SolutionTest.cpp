// Solutions: the probes load from a file, talk, and go away with a wipe; bad files name the file
// and the entry, leave nothing loaded and the substrate usable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "framework/core/LLKBDecoder.h"
#include "framework/core/LLKBEncoder.h"
#include "framework/core/LLKFFiles.h"
#include "framework/substrate/MRKCClassRegistry.h"
#include "framework/substrate/MRKCReader.h"
#include "framework/substrate/MRKCSolution.h"
#include "framework/substrate/ZRNBFUNRunner.h"
#include "tests/core/TemporaryFolder.h"
#include "tests/substrate/Recorder.h"

namespace {

// Folder that holds the solution files; every load below appends "/" and a file name to it, and an
// empty name makes the path name the folder itself.
const std::string kFolder = ZRN_SOLUTIONS;

// Each test holds its own reference to a substrate and works only through it.
class SolutionTest : public ::testing::Test {
protected:
  // Adds an observer: it attaches a recorder with an empty label, then makes it follow each given
  // label so that squibs and queries sent to those labels show up among its events.
  Ref<Recorder> watch(std::initializer_list<const char*> labels) {
    Ref<Recorder> recorder = adoptRef(new Recorder({}));
    // The watcher follows labels that carry queries, so answering is turned off; otherwise its
    // replies would mix with the ones the probes send.
    recorder->answerQueries = false;
    // Attached synchronously (false), so the recorder is attached before disclose runs; disclose
    // returns false for a guid the substrate does not know.
    EXPECT_TRUE(substrate->attach(recorder.get(), false));
    for (const char* label : labels) EXPECT_TRUE(substrate->disclose(label, recorder->guid()));
    return recorder;
  }

  Ref<MRKCSubstrate> substrate = MRKCSubstrate::substrate();
};

// The event strings are the recorder's text form of what it got: kind, label, then the terms.
TEST_F(SolutionTest, ProbesExchangeSquibsQueriesAndReplies) {
  Ref<Recorder> watcher = watch({"news", "teller.seen", "oracle.seen"});
  std::string error;
  // On failure load fills error with the reason, and it is streamed into the assertion message.
  ASSERT_TRUE(substrate->load(kFolder + "/probes.json", &error)) << error;
  ASSERT_TRUE(watcher->waitForEvent("squib teller.seen [reply, oracle, [blue]]"));
  ASSERT_TRUE(watcher->waitForEvent("squib news [hello(1), \"quoted\", 2.5]"));
  ASSERT_TRUE(watcher->waitForEvent("squib oracle.seen [squib, news, [hello(1), \"quoted\", 2.5]]"));
  ASSERT_TRUE(watcher->waitForEvent("squib oracle.seen [query, oracle, ?oracle(colour(sky, X))]"));
  {
    // Alias and time to live are checked on the one processor labelled "oracle" that the solution
    // created.
    auto oracles = substrate->processorsForLabel("oracle");
    ASSERT_EQ(oracles.size(), 1u);
    EXPECT_EQ(oracles[0]->alias(), "the oracle");
    EXPECT_FLOAT_EQ(oracles[0]->ttl(), 5.0f);
  }
  // The constant stored by the solution is compared as term text, so the variable X must come back
  // as written.
  EXPECT_EQ(MRKFTermText(substrate->constants()->fetch<MRKBTerm>("probe.pattern").get()), "g(X)");

  // The wipe takes away what the solution brought: after it only the watcher is attached, and the
  // probe class is gone from the registry because its module was unloaded.
  substrate->wipe();
  EXPECT_EQ(substrate->processors().size(), 1u) << "only the watcher stays";
  EXPECT_FALSE(MRKCClassRegistry::shared().hasClass("ZRNCProbe")) << "the module is unloaded";
}

// A Ref taken before the wipe outlives it; the module must stay loaded while that object exists,
// because releasing it runs code the module holds.
TEST_F(SolutionTest, AProcessorHeldAcrossAWipeKeepsItsModuleLoaded) {
  std::string error;
  ASSERT_TRUE(substrate->load(kFolder + "/probes.json", &error)) << error;
  auto held = substrate->processorsForLabel("oracle");
  ASSERT_EQ(held.size(), 1u);
  // The wipe detaches the held processor but cannot unload its module yet.
  substrate->wipe();
  EXPECT_FALSE(held[0]->isAttached());
  EXPECT_TRUE(MRKCClassRegistry::shared().hasClass("ZRNCProbe")) << "unloading would leave it without code";
  held.clear();  // released safely: its code is still there
  // The unload is checked after a second wipe, once nothing holds a processor from the module.
  substrate->wipe();
  EXPECT_FALSE(MRKCClassRegistry::shared().hasClass("ZRNCProbe")) << "unloaded once released";
}

// Entries are counted from zero, so processors[1] is the second entry; after each failed load no
// processor and no probe class may remain, whatever was read before the faulty entry.
TEST_F(SolutionTest, BadSolutionsNameFileAndEntryAndLeaveNothingLoaded) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"unknown-class.json", "unknown-class.json: processors[1].class: unknown class ZRNCNoSuchProbe"},
      {"unknown-module.json", "unknown-module.json: modules[1]: module modNoSuchModule not found"},
      {"bad-property.json", "bad-property.json: processors[1].properties: \"answer\": term: expected"},
      {"not-json.json", "not-json.json: not JSON"},
      {"missing.json", "missing.json: cannot be read"},
      {"", "solutions/: is a folder"},
      {"twin-guid.json", "twin-guid.json: processors[1].guid: 6d1f0c1e-0000-4000-8000-000000000001 is already taken"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The message is searched for, not compared, because the full path comes before the file name
    // in it.
    EXPECT_FALSE(substrate->load(kFolder + "/" + c.file, &error)) << c.file;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(substrate->processors().empty()) << c.file;
    EXPECT_FALSE(MRKCClassRegistry::shared().hasClass("ZRNCProbe")) << c.file << ": module left loaded";
  }
  std::string error;
  // A good load after all the failures shows the substrate still works; the wipe unloads it again.
  EXPECT_TRUE(substrate->load(kFolder + "/probes.json", &error)) << "still usable: " << error;
  substrate->wipe();
}

// Runs the primitives named by the flashes it gets.
class Caller : public ZRNBFUNRunner {
public:
  // Forwards everything to ZRNBFUNRunner; it adds no state.
  Caller(std::string guid, std::string label, std::string alias, Ref<MRKCFrame> properties)
      : ZRNBFUNRunner(std::move(guid), std::move(label), std::move(alias), std::move(properties)) {}
  // The source is ignored; each flash starts one run over a list holding only the flash's functor.
  void onReceivedFlash(MRKCFlash* flash, const std::string& source) override {
    start(MRKCList::listWithTerms({flash->functor()}).get());
  }
};
// This namespace-scope object registers Caller under "ZRNTestCaller" during static initialization,
// before any test runs, so the registry can make it by that name.
MRKTClassRegistrar<Caller> callerRegistrar("ZRNTestCaller");

// A pipe would block the load for ever and a device fill the memory: both are refused at once.
TEST_F(SolutionTest, OnlyRegularFilesAreRead) {
  // The process id in the name keeps two test runs at once from colliding on the same FIFO path.
  const std::string pipe = testing::TempDir() + "solution-pipe-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // /dev/zero is a character device that never ends; both paths must be refused by their kind,
  // with the exact message.
  for (const std::string& path : {pipe, std::string("/dev/zero")}) {
    std::string error;
    EXPECT_FALSE(substrate->load(path, &error));
    EXPECT_EQ(error, path + ": is not a regular file");
  }
  // EXPECT failures do not return, so the FIFO is always removed here.
  std::remove(pipe.c_str());
}

// "./libm.so.6" names the file in the working folder, never the system's library of that name.
TEST_F(SolutionTest, AModulePathIsLoadedExactlyAsResolved) {
  // The folder name includes the process id for the same reason as the FIFO above.
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / ("modules-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  { std::ofstream(folder / "libm.so.6") << "not a library"; }
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder is changed so that "./libm.so.6" resolves against the new folder.
  std::filesystem::current_path(folder);
  const std::string resolved = MRKCModule::resolve("./libm.so.6", "");
  std::string error;
  const bool loaded = substrate->loadModule("./libm.so.6", &error);
  // The working folder is restored and the folder removed before any check; the values the checks
  // need are already captured.
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(resolved, (folder / "libm.so.6").lexically_normal().string());
  EXPECT_FALSE(loaded);
  // The failure must name the resolved path, which shows the loader opened that file and did not
  // search for the name.
  EXPECT_NE(error.find("cannot load " + resolved + ": "), std::string::npos) << error;
}

// Two solutions are loaded one after the other; the flash makes the Caller start the primitive
// probe.hold, and the wipe runs only after the watcher has seen the probe.holding squib.
TEST_F(SolutionTest, AWipeUnloadsNoModuleUnderAHookOfAnEarlierSolution) {
  Ref<Recorder> watcher = watch({"probe.holding"});
  std::string error;
  ASSERT_TRUE(substrate->load(kFolder + "/caller.json", &error)) << error;
  ASSERT_TRUE(substrate->load(kFolder + "/holder.json", &error)) << error;
  // A functor labelled probe.hold with an empty argument list.
  Ref<MRKCFunc> hold = MRKCFunc::funcWithLabel("probe.hold", MRKCList::list().get());
  // Sent to the label "caller", with no source guid given.
  substrate->flash(MRKCFlash::flashWithFunctor(hold.get()).get(), {"caller"});
  ASSERT_TRUE(watcher->waitForEvent("squib probe.holding []"));
  substrate->wipe();
  // The constant must never be set, and once the wipe is done the primitive must be gone from the
  // table.
  EXPECT_FALSE(substrate->constants()->objectForKey("probe.unloaded.under.hook"));
  EXPECT_FALSE(substrate->primitives()->objectForKey("probe.hold")) << "unloaded in the end";
}

// The demonstration solution followed by a NUL byte and junk is no solution: refused at the NUL.
TEST(SolutionParse, ANulByteAfterTheSolutionIsRefusedAtItsPlace) {
  // The demonstration file is parsed unchanged first, so a later failure can only come from the
  // appended bytes.
  std::string text, error;
  ASSERT_TRUE(LLKFReadFile(VESKO_DEMO_SOLUTION, text));
  MRKTSolution solution;
  ASSERT_TRUE(MRKFSolutionParse(text, "demo.json", &solution, &error)) << error;
  EXPECT_FALSE(solution.processors.empty());
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  ASSERT_TRUE(text.ends_with("\n"));
  // std::string("\0", 1) is needed: a bare "\0" literal would turn into an empty string, and no
  // NUL would be appended.
  text += std::string("\0", 1) + "junk";
  EXPECT_FALSE(MRKFSolutionParse(text, "demo.json", &solution, &error));
  EXPECT_NE(error.find("demo.json: not JSON at line " + std::to_string(lines + 1) + ", column 1: a NUL byte"),
            std::string::npos)
      << error;
}

// A solution file may be as large as the stated limit; one byte more is refused before it is read,
// naming the file and the limit.
TEST(SolutionParse, AFileLargerThanTheLimitIsRefusedNamingTheLimit) {
  TemporaryFolder folder;
  const std::string text = R"J({"processors": []})J", path = folder.file("large.json");
  // Tried at exactly the limit and at one byte more; the padding is spaces, which JSON allows
  // after a value, so only the size can decide the result.
  for (size_t size : {kMRKSolutionFileLimit, kMRKSolutionFileLimit + 1}) {
    SCOPED_TRACE(size);
    // size - text.size() requires the limit to be at least the length of the short JSON text.
    std::ofstream(path, std::ios::trunc) << text << std::string(size - text.size(), ' ');
    ASSERT_EQ(std::filesystem::file_size(path), size);
    MRKTSolution solution;
    std::string error;
    const bool read = MRKFSolutionRead(path, &solution, &error);
    // The read must succeed exactly when the size is within the limit.
    EXPECT_EQ(read, size <= kMRKSolutionFileLimit) << error;
    if (!read) {
      // The message states the limit as 8 MiB.
      EXPECT_EQ(error, path + ": is larger than 8 MiB");
    }
  }
}

TEST(SolutionParse, ShapesAreChecked) {
  // Far deeper than any term may nest: refused, not a stack overflow.
  const std::string nested = R"J({"constants": {"k": )J" + std::string(200000, '[') + std::string(200000, ']') + "}}";
  // Each case pairs a text with a part of the message it must produce; the message starts with the
  // file name given to the parser.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"J([])J", "s.json: must hold a JSON object"},
      {R"J({"modulez": []})J", "s.json: modulez: is not a solution key"},
      {R"J({"modules": "modJUX"})J", "s.json: modules: must be a list"},
      {R"J({"modules": [3]})J", "s.json: modules[0]: must be a module name or path"},
      {R"J({"configs": {"ttl": -1}})J", "s.json: configs.ttl: must be a number of seconds above 0"},
      {R"J({"configs": {"pulse": 0.5}})J", "s.json: configs.pulse: must be a whole number"},
      {R"J({"configs": {"speed": 1}})J", "s.json: configs.speed: is not a config"},
      {R"J({"constants": {"k": {"$term": "[1,"}}})J", "s.json: constants.k: term: expected"},
      {R"J({"processors": {}})J", "s.json: processors: must be a list"},
      {R"J({"processors": [{"label": "x"}]})J", "s.json: processors[0]: has no class"},
      {R"J({"processors": [{"class": 7}]})J", "s.json: processors[0].class: must be a string"},
      {R"J({"processors": [{"class": "C", "label": ["x"]}]})J", "s.json: processors[0].label: must be a string"},
      {R"J({"processors": [{"class": "C", "properties": [1]}]})J",
       "s.json: processors[0].properties: must be an object"},
      {R"J({"processors": [{"class": "C", "colour": 1}]})J", "s.json: processors[0].colour: is not a processor key"},
      {nested.c_str(), "s.json: constants.k: nested deeper than 256 levels"},
      {R"J({"modules": [], "modules": ["modJUX"]})J", "s.json: modules: is given twice"},
      {R"J({"processors": [{"class": "C"}, {"class": "C", "properties": {"size": 1, "size": 2}}]})J",
       "s.json: processors[1].properties.size: is given twice"},
      {R"J({"modules": ["modJUX\u0000trailing"]})J", "s.json: modules[0]: must not contain a NUL character"},
  };
  for (const auto& c : cases) {
    MRKTSolution solution;
    std::string error;
    EXPECT_FALSE(MRKFSolutionParse(c.text, "s.json", &solution, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
  MRKTSolution solution;
  std::string error;
  // A valid entry: the "alias" property becomes the processor's alias, and a {"$term": ...} object
  // is read as a term.
  ASSERT_TRUE(MRKFSolutionParse(
      R"J({"processors": [{"class": "C", "label": "l", "properties": {"alias": "nick", "g": {"$term": "g(X)"}}}]})J",
      "s.json", &solution, &error))
      << error;
  ASSERT_EQ(solution.processors.size(), 1u);
  EXPECT_EQ(solution.processors[0].alias, "nick") << "the alias property names the alias";
  // fetchForLabel returns the term stored under "g", and it is compared as text.
  EXPECT_EQ(MRKFTermText(solution.processors[0].properties->fetchForLabel("g")), "g(X)");
}

// Each message names the cause it has, once: the documented depth of 256 levels holds exactly (256
// lists one inside the other are read, 257 are not, said of the constant once), a number out of
// range is named at its place, and a module path that is there but no file is said for what it is.
TEST(SolutionParse, MessagesNameTheRightCause) {
  TemporaryFolder folder;
  // A FIFO and a folder in the temporary folder; the cases name them as ./pipe.so and ./plugins,
  // each to be refused by its kind.
  const std::string pipe = folder.file("pipe.so");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directory(folder.file("plugins"));
  // Puts depth brackets around inside; for example, lists(2, "1") is "[[1]]".
  auto lists = [](int depth, const std::string& inside) {
    return std::string(size_t(depth), '[') + inside + std::string(size_t(depth), ']');
  };
  // Wraps a value as the constant "deep"; depth is counted from that value, so 256 lists pass and
  // 257 do not.
  auto constant = [](const std::string& value) { return R"J({"constants": {"deep": )J" + value + "}}"; };
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // the whole message after "<file>: "; empty: read
  };
  // The mixed case counts 128 lists, one object and 128 lists, which makes 257 levels; in the
  // property case the properties object plus 256 lists makes 257, and it is reported at
  // properties.
  const Case cases[] = {
      {"256 lists", constant(lists(256, "")), ""},
      {"256 lists holding a number", constant(lists(256, "1")), ""},
      {"257 lists", constant(lists(257, "")), "constants.deep: nested deeper than 256 levels"},
      {"258 lists", constant(lists(258, "")), "constants.deep: nested deeper than 256 levels"},
      {"257 levels of objects and lists", constant(lists(128, R"J({"a": )J" + lists(128, "") + "}")),
       "constants.deep: nested deeper than 256 levels"},
      {"a property 257 levels deep",
       R"J({"processors": [{"class": "C", "properties": {"links": )J" + lists(256, "") + "}}]}",
       "processors[0].properties: nested deeper than 256 levels"},
      {"a number out of range", "{\"constants\":\n  {\"big\": 1e400}}",
       "the number 1e400 at line 2, column 11 is out of range"},
      {"a FIFO", R"J({"modules": ["./pipe.so"]})J", "modules[0]: module ./pipe.so is a FIFO, not a library file"},
      {"a folder", R"J({"modules": ["./plugins"]})J", "modules[0]: module ./plugins is a folder, not a library file"},
      {"a device", R"J({"modules": ["/dev/null"]})J",
       "modules[0]: module /dev/null is a character device, not a library file"},
      {"a path to nothing", R"J({"modules": ["./missing.so"]})J",
       "modules[0]: module ./missing.so not found: No such file or directory"},
      {"a name found nowhere", R"J({"modules": ["modNone"]})J",
       "modules[0]: module modNone not found (searched VESKO_MODULE_PATH and the build tree)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes the same path, and std::ofstream truncates by default, so nothing is left
    // over from the case before.
    const std::string path = folder.file("s.json");
    std::ofstream(path) << c.text;
    std::string error;
    // The check must succeed exactly when no error is expected.
    EXPECT_EQ(MRKFSolutionCheck(path, &error), c.error.empty()) << error;
    if (!c.error.empty()) {
      // The whole message is compared, so a cause named twice or a wrong cause fails.
      EXPECT_EQ(error, path + ": " + c.error);
    }
  }
}

}  // namespace

namespace {

// A processor with no hooks overridden, used to test making by name.
class Plain : public MRKBProcessor {
public:
  Plain(std::string guid, std::string label, std::string alias, Ref<MRKCFrame> properties)
      : MRKBProcessor(std::move(guid), std::move(label), std::move(alias), std::move(properties)) {}
};
// Registered at static initialization as "ZRNTestPlain".
MRKTClassRegistrar<Plain> plainRegistrar("ZRNTestPlain");

TEST(ClassRegistry, MakesByNameFromPartsManifestosAndCoders) {
  auto& registry = MRKCClassRegistry::shared();
  // An unknown name makes nothing and returns null.
  EXPECT_FALSE(registry.make("ZRNNoSuchClass", {}, "x", {}, nullptr));
  // A second registration under a taken name is refused; the working make below shows Plain's
  // factory still serves the name, not this lambda that returns null.
  EXPECT_FALSE(registry.registerClass("ZRNTestPlain", [](auto&&...) { return Ref<MRKBProcessor>(); }))
      << "the first stays";

  Ref<MRKBTerm> properties = MRKCReader::reader()->readTermFromString(R"J({"alias": nick, "g": g(X, "s")})J");
  Ref<MRKCManifesto> manifesto = MRKCManifesto::manifestoWithLabel("plain", properties->asFrame());
  // The label comes from the manifesto, the alias from its "alias" property, and the guid is
  // generated: 36 characters is the text form of a UUID (8-4-4-4-12 with hyphens).
  Ref<MRKBProcessor> made = registry.makeWithManifesto("ZRNTestPlain", manifesto.get());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->label(), "plain");
  EXPECT_EQ(made->alias(), "nick");
  EXPECT_EQ(made->guid().size(), 36u);

  Ref<LLKBEncoder> encoder = LLKBEncoder::encoder();
  ASSERT_TRUE(made->encodeWithCoder(encoder.get()));
  // Decodes the bytes just encoded; the copy must have the same guid, alias and properties, and
  // compareTo returns 0 for equal properties.
  Ref<LLKBDecoder> decoder = LLKBDecoder::decoderWithStream(encoder->stream().data(), encoder->stream().size());
  Ref<MRKBProcessor> again = registry.makeWithCoder("ZRNTestPlain", decoder.get());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->guid(), made->guid());
  EXPECT_EQ(again->alias(), "nick");
  EXPECT_EQ(again->properties()->compareTo(made->properties()), 0);

  // The last three bytes are dropped; decoding the truncated stream must make no processor.
  std::vector<uint8_t> cut(encoder->stream().begin(), encoder->stream().end() - 3);
  Ref<LLKBDecoder> shortStream = LLKBDecoder::decoderWithStream(cut.data(), cut.size());
  EXPECT_FALSE(registry.makeWithCoder("ZRNTestPlain", shortStream.get()));
}

}  // namespace
