// Settings files in the places users and containers put them, with the real program: a file
// mounted over config.json (as a container mounts one), a link to a file that cannot be changed,
// and a name taken by the user's own file where a file that cannot be used would be set aside.
// Each is started, ended with SIGTERM and, where the settings were saved, started again to read
// them back. Screenshots go under the build folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/WorkbenchFixture.h"

namespace {

using SettingsPlacesTest = WorkbenchFixture;

// A file mounted over another (mount --bind), in a mount namespace of the calling thread's own
// (made private, so only this thread and the programs it starts see it). mounted() is false where
// mounting is not allowed: the test skips then.
class BoundFile {
public:
  BoundFile(const std::string& source, std::string target) : target_(std::move(target)) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    mounted_ = mount(source.c_str(), target_.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BoundFile() {
    if (mounted_) umount2(target_.c_str(), MNT_DETACH);
  }
  BoundFile(const BoundFile&) = delete;
  BoundFile& operator=(const BoundFile&) = delete;
  bool mounted() const { return mounted_; }

private:
  std::string target_;
  bool mounted_ = false;
};

// A file made immutable (chattr +i): no one, root included, may write, replace or remove it. It
// is given back as it was when the test ends; made() is false where the file system refuses.
class ImmutableFile {
public:
  explicit ImmutableFile(std::string path) : path_(std::move(path)) { made_ = set(true); }
  ~ImmutableFile() {
    if (made_) (void)set(false);
  }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;
  bool made() const { return made_; }

private:
  bool set(bool immutable) const {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    return done;
  }
  std::string path_;
  bool made_ = false;
};

// config.json mounted over by a file of the host: it cannot be replaced (the rename is refused as
// busy), so the session's settings are written into it; nothing is said at start, nothing is
// lost at the end, and the next start reads them back, also after a crash in the middle.
TEST_F(SettingsPlacesTest, ASettingsFileMountedOverIsSavedIntoItselfAndReadBackAtTheNextStart) {
  const std::string folder = settings.path() + "/vesko", host = data.path() + "/host.json";
  writeStatisticsOpenConfig();
  std::filesystem::copy_file(configPath(), host);
  BoundFile bound(host, configPath());
  if (!bound.mounted()) GTEST_SKIP() << "no file can be mounted here";

  ScreenRect window;
  auto program = startDemo(&window);  // loading the demonstration adds it to the recents
  ASSERT_FALSE(HasFailure());
  (void)capture("settings-mounted-over", &window, drawnAt(window, 40, 150));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_EQ(program->output().find("cannot be saved"), std::string::npos) << program->output();
  EXPECT_EQ(program->output().find("not saved"), std::string::npos) << program->output();
  EXPECT_EQ(recents(), std::vector<std::string>{demo}) << program->output();
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"config.json"}) << "a copy was left beside the settings";

  program = start({});
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  // The statistics view, saved as open, opens again.
  EXPECT_TRUE(drawnAt(window, 40, 150)(capture("settings-mounted-over-read-back", &window, drawnAt(window, 40, 150))));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_EQ(recents(), std::vector<std::string>{demo}) << program->output();

  // A crash while the text was written into the file left it half written, and the whole text
  // kept beside it: the next start finishes the save from that copy and reads it.
  const std::string whole = fileText(configPath()), kept = folder + "/.config.json.kept";
  ASSERT_TRUE(LLKFWriteFileAtomically(kept.c_str(), whole.data(), whole.size()));
  {
    std::ofstream cut(host, std::ios::in | std::ios::out);
    cut << std::string(whole.size() / 2, ' ');
  }
  ASSERT_NE(fileText(configPath()), whole);
  program = start({});
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  EXPECT_TRUE(drawnAt(window, 40, 150)(capture("settings-mounted-over-finished", &window, drawnAt(window, 40, 150))));
  EXPECT_EQ(program->output().find("cannot be used"), std::string::npos) << program->output();
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_EQ(recents(), std::vector<std::string>{demo}) << program->output();
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"config.json"}) << "the kept copy was left";
}

// The sequence a container's user meets: config.json mounted over, the program killed (kill -9)
// right after its save went into the file and before the copy kept beside it was removed; the
// person then edits config.json by hand while the program is down (the window's width to 1234).
// The next start keeps the edit: the copy of the save that had ended is set aside, and said.
TEST_F(SettingsPlacesTest, AnEditAfterAKillAtTheEndOfASaveIntoAMountedFileIsKept) {
  const std::string folder = settings.path() + "/vesko", host = data.path() + "/host.json",
                    kept = folder + "/.config.json.kept";
  writeStatisticsOpenConfig();
  std::filesystem::copy_file(configPath(), host);
  BoundFile bound(host, configPath());
  if (!bound.mounted()) GTEST_SKIP() << "no file can be mounted here";

  auto program = start({}, {"LD_PRELOAD=" VESKO_KILL_AT_REMOVAL, "VESKO_KILL_AT_REMOVAL=/.config.json.kept"});
  ScreenRect window;
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  ASSERT_TRUE(program->signal(SIGTERM));
  EXPECT_EQ(program->waitForExit(), -1) << "killed as it removed the copy\n" << program->output();
  const std::string saved = fileText(configPath());
  ASSERT_EQ(fileText(kept), saved) << "the save went into the file whole, and its copy is left";
  Ref<JSKCFrame> state = config()->frameForLabel("ui.window");
  ASSERT_TRUE(state);
  const float width = OGL::sizeForLabel(*state, "size", {}).w;

  // Edited by hand, in place (a file mounted over cannot be replaced).
  std::string edited = saved;
  const std::string was = "\"w\": " + std::to_string(int(width)), now = "\"w\": 1234";
  ASSERT_NE(edited.find(was), std::string::npos) << edited;
  edited.replace(edited.find(was), was.size(), now);
  std::ofstream(configPath(), std::ios::trunc) << edited;
  ASSERT_EQ(fileText(configPath()), edited);

  program = start({});
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  EXPECT_EQ(window.w, 1234) << "the window opens as edited";
  (void)capture("settings-mounted-edited-after-a-kill", &window, drawnAt(window, 40, 150));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_NE(program->output().find(kept + " is not written into " + configPath() +
                                   ": the file reads whole, so no save into it was cut short; it is kept as " + kept +
                                   ".unused"),
            std::string::npos)
      << program->output();
  state = config()->frameForLabel("ui.window");
  ASSERT_TRUE(state);
  EXPECT_EQ(OGL::sizeForLabel(*state, "size", {}).w, 1234) << fileText(configPath());
  EXPECT_EQ(fileText(kept + ".unused"), saved) << "the copy is kept aside";
  EXPECT_EQ(fileText(host), fileText(configPath()));
}

// config.json links to a file that nothing may change: the window says as it opens that this
// session's settings cannot be saved, the end says it once, and the file stays as it was.
TEST_F(SettingsPlacesTest, AnImmutableFileBehindTheSettingsLinkIsSaidAsTheWindowOpens) {
  const std::string dotfiles = data.path() + "/dotfiles", kept = dotfiles + "/vesko.json";
  std::filesystem::create_directories(dotfiles);
  writeStatisticsOpenConfig();
  std::filesystem::rename(configPath(), kept);
  std::filesystem::create_symlink(kept, configPath());
  const std::string before = fileText(kept);
  ImmutableFile immutable(kept);
  if (!immutable.made()) GTEST_SKIP() << "no file can be made immutable here";

  auto program = start({});
  ASSERT_TRUE(program->waitForOutput("The settings of this session cannot be saved")) << program->output();
  ScreenRect window;
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  (void)capture("settings-immutable", &window, drawnAt(window, 40, 150));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  EXPECT_NE(program->output().find("Operation not permitted"), std::string::npos) << program->output();
  EXPECT_EQ(linesWith(program->output(), "not saved"), 1u) << program->output();
  EXPECT_EQ(fileText(kept), before);
  EXPECT_TRUE(std::filesystem::is_symlink(configPath()));
}

// A settings file that cannot be used is set aside under the next name that nothing holds: the
// user's own link named config.json.unreadable stays as it was, and the status says which name.
TEST_F(SettingsPlacesTest, AFileSetAsideNeverReplacesOneOfTheUsers) {
  const std::string folder = settings.path() + "/vesko", mine = configPath() + ".unreadable";
  std::filesystem::create_directories(folder);
  const std::string broken = "{\"ui.window\": ";
  ASSERT_TRUE(LLKFWriteFileAtomically(configPath().c_str(), broken.data(), broken.size()));
  std::filesystem::create_symlink("elsewhere/mine.json", mine);

  auto program = start({});
  ASSERT_TRUE(program->waitForOutput("the file is kept as " + mine + ".1")) << program->output();
  ScreenRect window;
  ASSERT_TRUE(WorkbenchFindWindow("vesko", &window));
  (void)capture("settings-set-aside-beside-the-users", &window, drawnAt(window, 78, 13));
  ASSERT_TRUE(program->signal(SIGTERM));
  ASSERT_EQ(program->waitForExit(), 0) << program->output();
  ASSERT_TRUE(std::filesystem::is_symlink(mine)) << "the user's link was replaced";
  EXPECT_EQ(std::filesystem::read_symlink(mine), "elsewhere/mine.json");
  EXPECT_EQ(fileText(mine + ".1"), broken);
  EXPECT_TRUE(config()->frameForLabel("ui.window")) << "this session's settings are saved in its place";
}

}  // namespace
