#include "ui/widgets/QELBApplication.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include "framework/core/JSKCReader.h"
#include "framework/core/JSKCWriter.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"

const LLKTSchedulerSetup QELKApplicationSetup = {0, 4, 500};

namespace {

std::atomic<QELBApplication*> gApplication{nullptr};
// Set by the signal handler, read by the application's periodic check.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal flag must be lock-free");

constexpr uint32_t kSignalCheckMs = 100;

// The folder of the application inside the preferences folder, made when missing; "" when
// there is no preferences folder or the folder cannot be made (logged, and said in *problem when
// given: "there is no settings folder" or the true cause).
std::string applicationFolder(const std::string& name, std::string* problem = nullptr) {
  std::string preferences = LLKFTakeString(LLKFGetPreferencesPath());
  std::string folder = preferences.empty() ? std::string() : preferences + "/" + name, why;
  if (folder.empty()) why = "there is no settings folder";
  else if (!LLKFMakeFolder(folder.c_str(), &why)) LLKFLog("QELBApplication : %s", why.c_str());
  else return folder;
  if (problem) *problem = why;
  return {};
}

// Whether a settings file is there to be read: something that stat finds, or links that go round
// in a loop (unusable, and said so). A link to a file still to be made is no file yet.
bool settingsFileIsThere(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 || errno == ELOOP;
}

// Whether a text reads whole as settings (why not in *why).
bool wholeSettings(std::string_view text, std::string* why) {
  return JSKCReader::reader()->readFromString(text, why) != nullptr;
}

// Finishes a save into the settings file that a crash cut short, and nothing else; what was found
// beside the file is logged. A copy that was not used is also said on screen: the text to say.
std::string finishInterruptedSave(const std::string& path) {
  const LLKTKeptCopy copy = LLKFFinishInterruptedWrite(path.c_str(), JSKCReader::maxLength, wholeSettings);
  if (copy.outcome == LLKTKeptCopy::Outcome::none) return {};
  LLKFLog("QELBApplication : %s", copy.said.c_str());
  const bool unused = copy.outcome == LLKTKeptCopy::Outcome::setAside || copy.outcome == LLKTKeptCopy::Outcome::left;
  return unused ? "The settings are read from " + path + " as it stands: " + copy.said : std::string();
}

// What is set aside when the settings cannot be used: the file that links lead to, beside itself
// (the links kept, so the next save goes through them to its place), else what is at the path (a
// file, or links that lead round, nowhere or to no regular file).
std::string unusableFile(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::string target = LLKFTakeString(realpath(path.c_str(), nullptr));
  return !target.empty() && stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? target : path;
}

// This session's settings when the settings file changed on disk while it ran (the person's own
// edit, another program's save): written beside it under the first free name of the file's +
// ".session", the file kept as it stands. The name taken; "" with *reason.
std::string saveBeside(const std::string& path, const std::string& text, std::string* reason) {
  const std::string part = LLKFWriteLeftoverName(path.c_str());
  if (!LLKFWriteNewFileAtomically(part.c_str(), text.data(), text.size(), nullptr)) {
    *reason = std::string("cannot write ") + part + ": " + std::strerror(errno);
    return {};
  }
  std::string saved = LLKFMoveAside(part.c_str(), path + ".session");
  if (saved.empty()) {
    *reason = "cannot name " + part + " " + path + ".session: " + std::strerror(errno);
    unlink(part.c_str());
  }
  return saved;
}

// What a save cut short (a crash, a kill) left beside the settings file.
void clearLeftovers(const std::string& path) {
  if (const size_t removed = LLKFRemoveWriteLeftovers(path.c_str()))
    LLKFLog("QELBApplication : removed %zu unfinished %s of %s that an interrupted save left", removed,
            removed == 1 ? "copy" : "copies", path.c_str());
}

// A key given twice: the last value is taken, the others are said and dropped.
void sayRepeatedKeys(const std::string& path, std::vector<std::string> repeated) {
  std::sort(repeated.begin(), repeated.end());
  repeated.erase(std::unique(repeated.begin(), repeated.end()), repeated.end());
  for (const std::string& key : repeated)
    LLKFLog("QELBApplication : %s gives \"%s\" more than once; the last value is taken, the others are dropped",
            path.c_str(), JSKCWriter::escaped(key).c_str());
}

}  // namespace

extern "C" void QELFApplicationSignalHandler(int) { gInterrupted.store(true); }

Ref<JSKCFrame> QELFApplicationReadJSON(const char* path) {
  Ref<JSKCReader> reader = JSKCReader::reader();
  Ref<JSKCFrame> frame = path ? reader->readFromPath(path) : nullptr;
  return frame ? frame : JSKCFrame::frame();
}

bool QELFApplicationWriteJSON(const char* path, const JSKCFrame* frame) {
  Ref<JSKCWriter> writer = JSKCWriter::writer();
  return writer && path && frame && writer->write(frame, path);
}

Ref<JSKCFrame> QELFApplicationReadConfig(const char* path) {
  if (!path || !LLKFDoesFilePathExists(path)) return JSKCFrame::frame();
  return QELFApplicationReadJSON(path);
}

QELBApplication* QELBApplication::shared() { return gApplication.load(); }

QELBApplication::QELBApplication(std::string name, uint32_t argc, char** argv)
    : name_(std::move(name)), argc_(argc), argv_(argv) {}

QELBApplication::~QELBApplication() {
  if (scheduler_) scheduler_->stopAndJoin();
  QELBApplication* self = this;
  if (registered_) gApplication.compare_exchange_strong(self, nullptr);
}

bool QELBApplication::setUp(const LLKTSchedulerSetup& setup) {
  QELBApplication* none = nullptr;
  if (!gApplication.compare_exchange_strong(none, this)) return false;
  registered_ = true;
  scheduler_ = LLKCScheduler::schedulerWithSetup(setup);
  return static_cast<bool>(scheduler_);
}

Ref<QELCApplication> QELCApplication::applicationWithName(std::string name, uint32_t argc, char** argv) {
  return applicationWithName(std::move(name), argc, argv, QELKApplicationSetup);
}

Ref<QELCApplication> QELCApplication::applicationWithName(std::string name, uint32_t argc, char** argv,
                                                          const LLKTSchedulerSetup& setup) {
  Ref<QELCApplication> application = adoptRef(new QELCApplication(std::move(name), argc, argv));
  return application->setUp(setup) ? application : nullptr;
}

QELBApplication::OnDisk QELBApplication::onDisk(const std::string& path) {
  if (!settingsFileIsThere(path)) return {};
  // Its length and an FNV-1a checksum, taken piece by piece: a settings file of 8 MiB is judged at
  // the end of a session without being held whole once more.
  OnDisk found{OnDisk::Kind::text, 0, 14695981039346656037u};
  auto take = [&found](std::string_view piece) {
    found.size += piece.size();
    for (unsigned char byte : piece) found.hash = (found.hash ^ byte) * 1099511628211u;
  };
  if (!LLKFReadFileInPieces(path.c_str(), take, nullptr, JSKCReader::maxLength)) return {OnDisk::Kind::other};
  return found;
}

std::string QELBApplication::configPath() const {
  std::string folder = applicationFolder(name_);
  return folder.empty() ? std::string() : folder + "/config.json";
}

std::string QELBApplication::userDataPath() const {
  std::string folder = applicationFolder(name_);
  if (folder.empty()) return {};
  std::string data = folder + "/data";
  return LLKFTakeString(LLKFRelativeToAbsolutePath(data.c_str()));
}

void QELBApplication::onStarting() {
  std::string folderProblem;
  const std::string folder = applicationFolder(name_, &folderProblem);
  std::string path = folder.empty() ? std::string() : folder + "/config.json";
  // The settings are read from the file and nothing else: a copy beside it only finishes a save
  // into the file itself that a crash cut short.
  const std::string copyNote = path.empty() ? std::string() : finishInterruptedSave(path);
  Ref<JSKCFrame> config;
  std::string unreadable;  // why the saved settings cannot be used, said on screen below
  if (!path.empty()) clearLeftovers(path);
  if (!path.empty() && settingsFileIsThere(path)) {
    std::string why, text;
    std::vector<std::string> repeated;
    if (LLKFReadFile(path.c_str(), text, &why, JSKCReader::maxLength))
      config = JSKCReader::reader()->readFromString(text, &why, &repeated);
    text = std::string();
    sayRepeatedKeys(path, repeated);
    if (!config) {
      // Kept aside for the user under a name nothing holds: the settings written at stop must not
      // replace it unseen, nor may it replace a file of that name.
      const std::string unusable = unusableFile(path);
      const std::string aside = LLKFMoveAside(unusable.c_str(), unusable + ".unreadable");
      const int error = errno;
      unreadable = "The settings cannot be used (" + path + ": " + why + "); this session starts from the defaults";
      if (aside.empty()) {
        // Left where it is; the settings of this run are not written over it at stop.
        keepUnreadableConfig_ = true;
        LLKFLog("QELBApplication : %s cannot be read nor set aside : %s", unusable.c_str(), std::strerror(error));
        unreadable += " and will not be saved: the file cannot be set aside";
      } else {
        LLKFLog("QELBApplication : %s cannot be read; kept as %s", path.c_str(), aside.c_str());
        unreadable += "; the file is kept as " + aside;
      }
    }
  }
  config_ = config ? config : JSKCFrame::frame();
  if (!path.empty()) readAtStart_ = onDisk(path);
  std::string reason;
  if (!unreadable.empty()) settingsProblem_ = unreadable;
  else if (path.empty()) settingsProblem_ = "The settings of this session cannot be saved: " + folderProblem;
  else if (!LLKFCanWriteFile(path.c_str(), &reason))
    settingsProblem_ = "The settings of this session cannot be saved: " + reason;
  if (!settingsProblem_.empty()) LLKFLog("QELBApplication : %s", settingsProblem_.c_str());
  if (!copyNote.empty()) settingsProblem_ += (settingsProblem_.empty() ? "" : ". ") + copyNote;
  gInterrupted.store(false);
  std::signal(SIGINT, QELFApplicationSignalHandler);
  setPeriod(kSignalCheckMs);
}

void QELBApplication::onPeriod() {
  if (gInterrupted.exchange(false)) stop();
}

void QELBApplication::onStopping() {
  std::string path = configPath();
  if (keepUnreadableConfig_) {
    LLKFLog("QELBApplication : settings not written, %s is kept as it was", path.c_str());
  } else if (!path.empty()) {
    if (!config_) config_ = JSKCFrame::frame();
    Ref<JSKCWriter> writer = JSKCWriter::writer();
    std::string text, reason;
    if (!config_ || !writer || !writer->writeToString(config_.get(), text, &reason)) {
      LLKFLog("QELBApplication : the settings are not saved: %s", reason.c_str());
    } else if (const OnDisk now = onDisk(path); now.kind != OnDisk::Kind::none && now != readAtStart_) {
      // Never over a file that is no longer the one read at start: the person's edit is kept. Where
      // nothing stands any more, nothing is replaced, so the settings are written there.
      const std::string saved = saveBeside(path, text, &reason);
      if (saved.empty())
        LLKFLog("QELBApplication : %s changed while this session ran and is kept as it is; this session's settings are "
                "not saved: %s", path.c_str(), reason.c_str());
      else
        LLKFLog("QELBApplication : %s changed while this session ran and is kept as it is; this session's settings are "
                "saved as %s", path.c_str(), saved.c_str());
    } else if (!LLKFWriteFileSafely(path.c_str(), text.data(), text.size(), &reason)) {
      LLKFLog("QELBApplication : the settings are not saved: %s", reason.c_str());
    }
  }
  std::signal(SIGINT, SIG_DFL);
}
