#include "framework/core/LLKCFSFile.h"
#include "framework/core/LLKCFSFolder.h"
#include "framework/core/LLKFConsole.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFTime.h"

#include "tests/core/TemporaryFolder.h"
#include "tests/support/FullFileSystem.h"
#include "tests/support/OutputCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Paths, PreferencesFolderFollowsTheOverrideThenXdgThenHome) {
  Environment env;
  env.set("VESKO_CONFIG_DIR", "/tmp/vesko-test-config");
  env.set("XDG_CONFIG_HOME", "/xdg");
  env.set("HOME", "/home/someone");
  EXPECT_EQ(LLKFTakeString(LLKFGetPreferencesPath()), "/tmp/vesko-test-config");
  env.set("VESKO_CONFIG_DIR", nullptr);
  EXPECT_EQ(LLKFTakeString(LLKFGetPreferencesPath()), "/xdg");
  env.set("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(LLKFTakeString(LLKFGetPreferencesPath()), "/home/someone/.config");
  env.set("XDG_CONFIG_HOME", "");
  EXPECT_EQ(LLKFTakeString(LLKFGetPreferencesPath()), "/home/someone/.config");
  EXPECT_EQ(LLKFTakeString(LLKFGetUserHomePath()), "/home/someone");
}

TEST(Paths, RelativePathsBecomeCleanAbsolutePaths) {
  char* cwd = getcwd(nullptr, 0);
  std::string here = cwd;
  std::free(cwd);
  EXPECT_EQ(LLKFTakeString(LLKFRelativeToAbsolutePath("./rsc")), here + "/rsc");
  EXPECT_EQ(LLKFTakeString(LLKFRelativeToAbsolutePath("/a/b/../c/./d")), "/a/c/d");
  EXPECT_EQ(LLKFRelativeToAbsolutePath(""), nullptr);
  EXPECT_EQ(LLKFRelativeToAbsolutePath(nullptr), nullptr);
  EXPECT_STREQ(LLKFStringGetFilenameFromPath("/data/qav/x.bin"), "x.bin");
  EXPECT_STREQ(LLKFStringGetFilenameFromPath("plain"), "plain");
  EXPECT_FALSE(LLKFDoesFilePathExists(nullptr));
  EXPECT_FALSE(LLKFDoesFilePathExists("/no/such/path"));
  EXPECT_TRUE(LLKFDoesFilePathExists("/"));
}

TEST(Folder, ListsEntriesInNameOrderAndRewinds) {
  TemporaryFolder temp;
  for (const char* name : {"b.jpg", "a.json", "c.jpg"}) std::ofstream(temp.file(name)) << "x";
  Ref<LLKCFSFolder> sub = LLKCFSFolder::folderWithPath(temp.path().c_str(), "sub");
  ASSERT_TRUE(sub->touch());

  Ref<LLKCFSFolder> folder = LLKCFSFolder::folderWithFullPath(temp.path().c_str());
  ASSERT_TRUE(folder);
  std::string seen;
  while (Ref<LLKBFSEntry> entry = folder->nextEntry()) seen += entry->name() + (entry->asFolder() ? "/ " : " ");
  EXPECT_EQ(seen, "a.json b.jpg c.jpg sub/ ");
  EXPECT_FALSE(folder->nextEntry());  // stays at the end
  folder->rewind();
  Ref<LLKBFSEntry> first = folder->nextEntry();
  ASSERT_TRUE(first && first->asFile());
  EXPECT_EQ(first->asFile()->extension(), "json");
  EXPECT_EQ(first->parent()->absFullPath(), folder->absFullPath());
}

TEST(Folder, OnlyExistingFoldersOpenByFullPath) {
  TemporaryFolder temp;
  std::ofstream(temp.file("file.txt")) << "x";
  EXPECT_FALSE(LLKCFSFolder::folderWithFullPath(temp.file("file.txt").c_str()));
  EXPECT_FALSE(LLKCFSFolder::folderWithFullPath(temp.file("missing").c_str()));
  EXPECT_FALSE(LLKCFSFolder::folderWithFullPath(nullptr));
  EXPECT_FALSE(LLKCFSFolder::folderWithPath(temp.path().c_str(), "a/b"));
  Ref<LLKCFSFolder> deep = LLKCFSFolder::folderWithPath(temp.file("x/y/z").c_str());
  EXPECT_FALSE(deep->exists());
  EXPECT_TRUE(deep->touch());
  EXPECT_TRUE(deep->exists());
  Ref<LLKCFSFolder> unreadable = LLKCFSFolder::folderWithPath(temp.file("gone").c_str());
  EXPECT_FALSE(unreadable->nextEntry());
  EXPECT_FALSE(LLKCFSFolder::folderWithPath("/")->parent());
}

TEST(File, NamePartsSizeAndTime) {
  TemporaryFolder temp;
  std::ofstream(temp.file("sample.tar.gz")) << "12345";
  Ref<LLKCFSFolder> folder = LLKCFSFolder::folderWithFullPath(temp.path().c_str());
  Ref<LLKCFSFile> file = LLKCFSFile::fileWithParent(*folder, "sample.tar.gz");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->extension(), "gz");
  EXPECT_EQ(file->basename(), "sample.tar");
  EXPECT_EQ(file->size(), 5u);
  double seconds = 0;
  EXPECT_TRUE(file->getTime(&seconds));
  EXPECT_NEAR(seconds, LLKFNowInS(), 60);

  struct Case {
    const char* path;
    const char* extension;
    const char* basename;
  };
  for (const Case& c : {Case{"/a/.profile", "", ".profile"}, Case{"/a/noext", "", "noext"}, Case{"/a.b/c", "", "c"}}) {
    Ref<LLKCFSFile> f = LLKCFSFile::fileWithFullPath(c.path);
    EXPECT_EQ(f->extension(), c.extension) << c.path;
    EXPECT_EQ(f->basename(), c.basename) << c.path;
  }
  Ref<LLKCFSFile> missing = LLKCFSFile::fileWithFullPath(temp.file("none").c_str());
  EXPECT_FALSE(missing->exists());
  EXPECT_EQ(missing->size(), 0u);
  EXPECT_FALSE(missing->getTime(&seconds));
  EXPECT_FALSE(LLKCFSFile::fileWithFullPath(""));
  EXPECT_FALSE(LLKCFSFile::fileWithParent(*folder, "a/b"));
}

TEST(Time, ClocksAndFormatting) {
  int64_t before = LLKFNowInMS();
  LLKFSnoozeMS(2);
  EXPECT_GE(LLKFNowInMS() - before, 2);
  struct tm local {};
  ASSERT_TRUE(LLKFThenInLocalTime(0.0, &local));
  char text[64];
  EXPECT_GT(LLKFTimeToString(&local, "%d %b %y %T", text, sizeof text), 0u);
  char tiny[2];
  EXPECT_EQ(LLKFTimeToString(&local, "%d %b %y %T", tiny, sizeof tiny), 0u);
  EXPECT_STREQ(tiny, "");
  EXPECT_FALSE(LLKFThenInLocalTime(1e300, &local));
}

// Only regular files are read, up to the limit: a pipe with no writer or a device would block or
// grow for ever. Each refusal says why. Read whole or in pieces, a file gives the same bytes and
// the same refusals.
TEST(File, ReadsOnlyRegularFilesOfBoundedSize) {
  TemporaryFolder folder;
  const std::string plain = folder.file("plain.json"), longer = folder.file("longer.json"), pipe = folder.file("pipe"),
                    huge = folder.file("huge"), loop = folder.file("loop");
  std::ofstream(plain) << "{}";
  std::string manyPieces(200001, ' ');
  for (size_t i = 0; i < manyPieces.size(); ++i) manyPieces[i] = char('a' + i % 26);
  std::ofstream(longer) << manyPieces;
  ASSERT_EQ(symlink("loop", loop.c_str()), 0);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::ofstream(huge).close();
  ASSERT_EQ(truncate(huge.c_str(), off_t(kLLKReadFileLimit) + 1), 0);  // sparse: no disk taken
  struct Case {
    std::string path;
    bool read;
    std::string reason;
    std::string contents;  // read: the bytes; refused: none
  } cases[] = {
      {plain, true, "", "{}"},
      {longer, true, "", manyPieces},
      {folder.path(), false, "is a folder", ""},
      {pipe, false, "is not a regular file", ""},
      {"/dev/zero", false, "is not a regular file", ""},
      {huge, false, "is larger than 256 MiB", ""},
      {loop, false, "is a symbolic link that leads round in a loop", ""},
      {folder.file("missing"), false, "cannot be read: No such file or directory", ""},
  };
  for (const Case& c : cases) {
    std::string contents, reason;
    EXPECT_EQ(LLKFReadFile(c.path.c_str(), contents, &reason), c.read) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
    EXPECT_EQ(contents, c.contents) << c.path;
    std::string pieces, piecesReason;
    size_t count = 0;
    auto take = [&](std::string_view piece) {
      pieces += piece;
      ++count;
    };
    EXPECT_EQ(LLKFReadFileInPieces(c.path.c_str(), take, &piecesReason), c.read) << c.path;
    EXPECT_EQ(piecesReason, c.reason) << c.path;
    EXPECT_EQ(pieces, c.contents) << c.path;
    EXPECT_EQ(count, (c.contents.size() + 65535) / 65536) << c.path;
  }
}

// Console lines are diagnostics: they go to standard error, never into a program's output.
TEST(Console, LinesGoToStandardError) {
  std::string printed, diagnosed;
  {
    StreamTap out(STDOUT_FILENO), err(STDERR_FILENO);
    LLKFConsolePrintf("segmenter : a line");
    LLKFConsoleExit();
    printed = out.take();
    diagnosed = err.take();
  }
  EXPECT_EQ(printed, "");
  EXPECT_EQ(diagnosed, "segmenter : a line\n");
}

TEST(Console, LinesReachTheSinkWhole) {
  std::vector<std::string> lines;
  LLKFConsoleSetQuiet(true);
  auto previous = LLKFConsoleSetSink([&](const std::string& line) { lines.push_back(line); });
  EXPECT_TRUE(LLKFConsoleInit(0));
  LLKFConsolePrintf("%s : unknown command", "stage");
  LLKFConsolePrintf("done\n");
  LLKFConsoleExit();
  LLKFConsoleSetSink(previous);
  LLKFConsoleSetQuiet(false);
  EXPECT_EQ(lines, (std::vector<std::string>{"stage : unknown command", "done"}));
}

}  // namespace

// A new file is written only where nothing is: a file there is never replaced, and says so.
TEST(Files, ANewFileNeverReplacesOneThere) {
  TemporaryFolder temp;
  const std::string path = temp.file("sample.bin");
  bool exists = true;
  ASSERT_TRUE(LLKFWriteNewFileAtomically(path.c_str(), "first", 5, &exists));
  EXPECT_FALSE(exists);
  EXPECT_FALSE(LLKFWriteNewFileAtomically(path.c_str(), "second", 6, &exists));
  EXPECT_TRUE(exists);
  std::string contents;
  ASSERT_TRUE(LLKFReadFile(path.c_str(), contents));
  EXPECT_EQ(contents, "first");
  EXPECT_FALSE(LLKFWriteNewFileAtomically(temp.file("none/sample.bin").c_str(), "x", 1, &exists));
  EXPECT_FALSE(exists) << "a folder that is not there is another failure";
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file left behind";
}

// On a disk without a free block or inode no file can be made beside the settings, so they are
// rewritten in place: a text that needs more room than the file has is refused with the disk's
// reason and the old file stays whole; one that fits in the file's own room replaces it.
TEST(Files, AFullDiskLeavesTheOldFileWholeOrRewritesItInItsOwnRoom) {
  struct Case {
    const char* name;
    size_t oldLength, newLength;
    bool written;
  };
  const Case cases[] = {
      {"a longer text than the old one's blocks hold", 3000, 6000, false},
      {"a shorter text", 3000, 1000, true},
      {"a longer text within the old one's blocks", 6000, 7000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder temp;
    FullFileSystem disk(temp.path(), 64 * 1024, 16);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string path = temp.file("config.json");
    const std::string old(c.oldLength, 'o'), text(c.newLength, 'n');
    ASSERT_TRUE(LLKFWriteFileAtomically(path.c_str(), old.data(), old.size()));
    ASSERT_TRUE(disk.fill());
    std::string reason;
    EXPECT_EQ(LLKFWriteFileSafely(path.c_str(), text.data(), text.size(), &reason), c.written) << reason;
    if (!c.written) {
      EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
    }
    std::string contents;
    ASSERT_TRUE(LLKFReadFile(path.c_str(), contents));
    EXPECT_EQ(contents == text, c.written);
    EXPECT_EQ(contents == old, !c.written) << contents.size() << " bytes";
  }
}

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string textOf(const std::string& path) {
  std::string contents;
  return LLKFReadFile(path.c_str(), contents) ? contents : "(unreadable)";
}

}  // namespace

// Every name a folder takes can be written, by each writer, whatever its length: the file being
// written has a name that fits too (or none), and nothing is left beside the file.
TEST(Files, EveryNameThatFitsIsWrittenAtomically) {
  using Writer = bool (*)(const std::string&, const std::string&);
  const std::pair<const char*, Writer> writers[] = {
      {"replacing", [](const std::string& p,
                       const std::string& t) { return LLKFWriteFileAtomically(p.c_str(), t.data(), t.size()); }},
      {"new", [](const std::string& p,
                 const std::string& t) { return LLKFWriteNewFileAtomically(p.c_str(), t.data(), t.size(), nullptr); }},
      {"safely",
       [](const std::string& p, const std::string& t) {
         std::string reason;
         return LLKFWriteFileSafely(p.c_str(), t.data(), t.size(), &reason);
       }},
  };
  for (const auto& [what, write] : writers)
    for (size_t length : {size_t{1}, size_t{244}, size_t{249}, size_t{255}}) {
      SCOPED_TRACE(std::string(what) + ", a name of " + std::to_string(length) + " bytes");
      TemporaryFolder temp;
      // A 251-byte image name and its ".bin" make the longest name a folder takes.
      const std::string name = length > 4 ? std::string(length - 4, 'n') + ".bin" : "n";
      EXPECT_TRUE(write(temp.file(name), "first"));
      EXPECT_EQ(textOf(temp.file(name)), "first");
      if (std::string(what) != "new") {
        EXPECT_TRUE(write(temp.file(name), "second"));
        EXPECT_EQ(textOf(temp.file(name)), "second");
      }
      EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{name});
    }
}

// The settings may be a link into a folder of the user's own: they are written through it, the
// link kept (however it leads: relatively, through another link, to a file still to be made);
// links that go round in a loop are refused with the reason. The plain atomic writer still
// replaces a link in its way.
TEST(Files, TheSafeWriterWritesThroughSymbolicLinks) {
  TemporaryFolder temp;
  std::filesystem::create_directories(temp.file("dotfiles"));
  std::filesystem::create_directories(temp.file("settings"));
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, where it leads
    std::string target;                                      // the file written; "": none
  };
  const Case cases[] = {
      {"absolute", {{"settings/a.json", temp.file("dotfiles/a.json")}}, "dotfiles/a.json"},
      {"relative", {{"settings/b.json", "../dotfiles/b.json"}}, "dotfiles/b.json"},
      {"through another link",
       {{"settings/c.json", "c2.json"}, {"settings/c2.json", "../dotfiles/c.json"}},
       "dotfiles/c.json"},
      {"to a file still to be made", {{"settings/d.json", "../dotfiles/new-d.json"}}, "dotfiles/new-d.json"},
      {"in a loop", {{"settings/e.json", "e2.json"}, {"settings/e2.json", "e.json"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [link, to] : c.links) ASSERT_EQ(symlink(to.c_str(), temp.file(link).c_str()), 0);
    if (!c.target.empty() && c.target.find("new-") == std::string::npos) {
      ASSERT_TRUE(LLKFWriteFileAtomically(temp.file(c.target).c_str(), "old", 3));
    }
    const std::string path = temp.file(c.links.front().first);
    std::string reason;
    EXPECT_TRUE(LLKFCanWriteFile(path.c_str(), &reason) == !c.target.empty()) << reason;
    const bool written = LLKFWriteFileSafely(path.c_str(), "new", 3, &reason);
    EXPECT_EQ(written, !c.target.empty()) << reason;
    for (const auto& [link, to] : c.links)
      EXPECT_TRUE(std::filesystem::is_symlink(temp.file(link))) << link << " is kept as a link";
    if (c.target.empty()) {
      EXPECT_NE(reason.find("Too many levels of symbolic links"), std::string::npos) << reason;
      continue;
    }
    EXPECT_EQ(textOf(temp.file(c.target)), "new");
  }
  // Nothing is left beside the files written.
  EXPECT_EQ(namesIn(temp.file("dotfiles")), (std::vector<std::string>{"a.json", "b.json", "c.json", "new-d.json"}));

  ASSERT_TRUE(LLKFWriteFileAtomically(temp.file("settings/a.json").c_str(), "replaced", 8));
  EXPECT_FALSE(std::filesystem::is_symlink(temp.file("settings/a.json")));
  EXPECT_EQ(textOf(temp.file("dotfiles/a.json")), "new");
}

// What a write cut short by a crash leaves beside the file is removed at the next call, through
// the file's links; nothing else is: files of the user, of another file, or of a write under way.
TEST(Files, OnlyTheLeftoversOfCutWritesAreRemoved) {
  TemporaryFolder temp;
  std::filesystem::create_directories(temp.file("dotfiles"));
  ASSERT_EQ(symlink("dotfiles/config.json", temp.file("config.json").c_str()), 0);
  const std::string leftover = ".config.json.part-Ab12Cd";
  const std::vector<std::string> kept = {
      "config.json",          "config.json.backup",      "config.json.6D82V6",       ".config.json.part-Ab12Cd.old",
      ".config.json.part-Ab", ".other.json.part-Ab12Cd", ".config.json.part-Held01", ".config.json.part-Folder"};
  const std::string folder = temp.file("dotfiles");
  for (const std::string& name : kept)
    if (name != ".config.json.part-Folder") std::ofstream(folder + "/" + name) << name;
  std::filesystem::create_directories(folder + "/.config.json.part-Folder");
  std::ofstream(folder + "/" + leftover) << "a cut write";
  // A write under way holds its file locked.
  const int held = open((folder + "/.config.json.part-Held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  EXPECT_EQ(LLKFRemoveWriteLeftovers(temp.file("config.json").c_str()), 1u);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(folder), expected);
  close(held);
  EXPECT_EQ(LLKFRemoveWriteLeftovers(temp.file("config.json").c_str()), 1u) << "released, the held one goes too";
}

// The copy that a write into the file itself keeps beside it is applied only to a file that the
// write left cut (here, a "whole" text is one in braces); every other copy is never applied, never
// lost: it goes to a free name of its own, and what was done is said with its cause.
TEST(Files, AKeptCopyFinishesOnlyAWriteThatWasCutShort) {
  using Outcome = LLKTKeptCopy::Outcome;
  auto whole = [](std::string_view text, std::string* why) {
    const bool braced = text.size() >= 2 && text.front() == '{' && text.back() == '}';
    if (!braced && why) *why = "no closing brace";
    return braced;
  };
  constexpr size_t kLimit = 64;
  const std::string saved = "{\"w\": 900}", edited = "{\"w\": 1234}";
  struct Case {
    const char* name;
    std::function<void(const TemporaryFolder&)> make;  // config.json (when there) and the copy
    Outcome outcome;
    std::string file;  // what config.json holds after; "-": nothing is there
    const char* said;
  };
  auto file = [](const char* text) {
    return [text](const TemporaryFolder& temp) { std::ofstream(temp.file("config.json")) << text; };
  };
  auto copy = [](std::string text) {
    return [text](const TemporaryFolder& temp) { std::ofstream(temp.file(".config.json.kept")) << text; };
  };
  auto both = [](auto first, auto second) {
    return [first, second](const TemporaryFolder& temp) { first(temp), second(temp); };
  };
  const Case cases[] = {
      {"no copy", file("{\"w\": 1234}"), Outcome::none, edited, ""},
      {"a cut file", both(file("{\"w\": 9"), copy(saved)), Outcome::finished, saved, "that was cut short is finished"},
      {"an empty file", both(file(""), copy(saved)), Outcome::finished, saved, "that was cut short is finished"},
      {"the file's own text", both(file("{\"w\": 900}"), copy(saved)), Outcome::removed, saved, "that had ended, is removed"},
      {"a whole file", both(file("{\"w\": 1234}"), copy(saved)), Outcome::setAside, edited,
       "the file reads whole, so no save into it was cut short"},
      {"no file", copy(saved), Outcome::setAside, "-", "the file is missing"},
      {"an empty copy", both(file("{\"w\": 9"), copy("")), Outcome::setAside, "{\"w\": 9", "it is empty"},
      {"a cut copy", both(file("{\"w\": 9"), copy("{\"w\": 90")), Outcome::setAside, "{\"w\": 9",
       "it is not whole (no closing brace)"},
      {"a copy too large", both(file("{\"w\": 9"), copy("{" + std::string(kLimit, ' ') + "}")), Outcome::setAside,
       "{\"w\": 9", "it is larger than 64 bytes"},
      {"a link to nothing", both(file("{\"w\": 1234}"), [](const TemporaryFolder& temp) {
         std::filesystem::create_symlink("gone.json", temp.file(".config.json.kept"));
       }), Outcome::setAside, edited, "it is a symbolic link whose target is missing"},
      {"a link loop", both(file("{\"w\": 1234}"), [](const TemporaryFolder& temp) {
         std::filesystem::create_symlink(".config.json.kept", temp.file(".config.json.kept"));
       }), Outcome::setAside, edited, "it is a symbolic link that leads round in a loop"},
      {"a link to a whole text", both(file("{\"w\": 9"), [&](const TemporaryFolder& temp) {
         std::ofstream(temp.file("other.json")) << saved;
         std::filesystem::create_symlink("other.json", temp.file(".config.json.kept"));
       }), Outcome::setAside, "{\"w\": 9", "it is a symbolic link, not a copy that a save left"},
      {"a folder", both(file("{\"w\": 1234}"), [](const TemporaryFolder& temp) {
         std::filesystem::create_directory(temp.file(".config.json.kept"));
       }), Outcome::setAside, edited, "it is a folder"},
      {"a FIFO", both(file("{\"w\": 9"), [](const TemporaryFolder& temp) {
         ASSERT_EQ(mkfifo(temp.file(".config.json.kept").c_str(), 0600), 0);
       }), Outcome::setAside, "{\"w\": 9", "it is a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder temp;
    c.make(temp);
    struct stat before {};
    const bool copied = lstat(temp.file(".config.json.kept").c_str(), &before) == 0;
    const LLKTKeptCopy found = LLKFFinishInterruptedWrite(temp.file("config.json").c_str(), kLimit, whole);
    EXPECT_EQ(found.outcome, c.outcome) << found.said;
    EXPECT_NE(found.said.find(c.said), std::string::npos) << found.said;
    if (c.file == "-") {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp.file("config.json"))));
    } else {
      EXPECT_EQ(textOf(temp.file("config.json")), c.file);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp.file(".config.json.kept"))));
    if (c.outcome != Outcome::setAside) continue;
    // Kept as it was, a link as a link, under a free name that is said.
    struct stat after {};
    ASSERT_TRUE(copied);
    ASSERT_EQ(lstat(temp.file(".config.json.kept.unused").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_NE(found.said.find("it is kept as " + temp.file(".config.json.kept.unused")), std::string::npos)
        << found.said;
  }
}

// Through the settings' link, the copy is looked for beside the file it leads to; a name taken by
// the user's own file is never replaced: the copy takes the next.
TEST(Files, AKeptCopyIsLookedForBesideTheLinkedFileAndSetAsideUnderAFreeName) {
  TemporaryFolder temp;
  std::filesystem::create_directories(temp.file("dotfiles"));
  ASSERT_EQ(symlink("dotfiles/config.json", temp.file("config.json").c_str()), 0);
  std::ofstream(temp.file("dotfiles/config.json")) << "{1234}";
  std::ofstream(temp.file("dotfiles/.config.json.kept")) << "{900}";
  std::ofstream(temp.file("dotfiles/.config.json.kept.unused")) << "the user's";
  auto whole = [](std::string_view text, std::string*) { return text.ends_with('}'); };
  const LLKTKeptCopy found = LLKFFinishInterruptedWrite(temp.file("config.json").c_str(), 64, whole);
  EXPECT_EQ(found.outcome, LLKTKeptCopy::Outcome::setAside) << found.said;
  EXPECT_EQ(textOf(temp.file("dotfiles/config.json")), "{1234}");
  EXPECT_EQ(textOf(temp.file("dotfiles/.config.json.kept.unused")), "the user's");
  EXPECT_EQ(textOf(temp.file("dotfiles/.config.json.kept.unused.1")), "{900}");
  EXPECT_TRUE(std::filesystem::is_symlink(temp.file("config.json")));
}

// A file mounted over another (as a container mounts one) is written into itself, its whole text
// kept beside it first; a name of that copy that the user holds (here a link) is never replaced:
// the file is then written without the copy, and the link stays as it was.
TEST(Files, TheCopyOfAWriteIntoAMountedFileNeverReplacesWhatHoldsItsName) {
  TemporaryFolder temp;
  std::ofstream(temp.file("host.json")) << "old";
  std::ofstream(temp.file("config.json")) << "under";
  // In a mount namespace of this thread's own, so nothing else sees the mount.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount(temp.file("host.json").c_str(), temp.file("config.json").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no file can be mounted here";
  ASSERT_EQ(symlink("elsewhere/mine.json", temp.file(".config.json.kept").c_str()), 0);
  std::string reason;
  EXPECT_TRUE(LLKFWriteFileSafely(temp.file("config.json").c_str(), "new", 3, &reason)) << reason;
  EXPECT_EQ(textOf(temp.file("config.json")), "new");
  ASSERT_TRUE(std::filesystem::is_symlink(temp.file(".config.json.kept")));
  EXPECT_EQ(std::filesystem::read_symlink(temp.file(".config.json.kept")), "elsewhere/mine.json");
  EXPECT_EQ(umount2(temp.file("config.json").c_str(), MNT_DETACH), 0);
  EXPECT_EQ(textOf(temp.file("host.json")), "new");
}
