#pragma once
// The single application object of a program built on the UI library: a looper that owns the
// job scheduler and the settings frame. At start it reads the settings from
// <preferences>/<name>/config.json and routes SIGINT to an orderly stop; at stop it writes the
// settings back (atomically, through a symbolic link that stands for the file; into the file
// itself when it cannot be replaced, as a file mounted over it; in place when its folder takes no
// new file) and gives SIGINT its default action again. Settings that cannot be saved are known,
// tried as the save will go, and logged at start, when the unfinished copies that an interrupted
// save left beside the file are removed and a save into the file that a crash cut short is
// finished (only then is the whole copy kept beside it used; any other copy there is set aside and
// said). The settings are read from the file alone. A key given twice is logged; its last value
// is taken. Files of more than JSKCReader::maxLength bytes are not read.
//
// A settings file that does not parse (or links that go round in a loop) is renamed aside
// (config.json.unreadable, or .unreadable.1 and on when that name is held, a link that leads
// nowhere included; behind a link, the file it leads to, beside itself, the link kept) and
// logged, so it is never overwritten silently, nor anything of the user's. The save at stop writes
// where nothing stands or only over what the start found at the path: a file changed meanwhile
// (the person's edit) is kept, and the session's settings go beside it (config.json.session, or .session.1 and on),
// logged; a failed write is logged. SIGINT only raises a flag (the one thing a signal handler may
// safely do); the application notices it within a tenth of a second and stops. A subclass that
// overrides onPeriod calls this class's first.
#include <cstdint>
#include <string>

#include "framework/core/JSKCFrame.h"
#include "framework/core/LLKBLooper.h"
#include "framework/core/LLKCScheduler.h"

extern "C" {
// The default scheduler setup: {flags 0, threads 4, capacity 500}.
extern const LLKTSchedulerSetup QELKApplicationSetup;

// Asks the application (when there is one) to stop; safe inside a signal handler.
void QELFApplicationSignalHandler(int signal);
// Written through a temporary file that replaces the path; false when it was not written.
bool QELFApplicationWriteJSON(const char* path, const JSKCFrame* frame);
}

// Hand back counted objects, so C++ linkage.
// The file's JSON frame; an empty frame (never null) when it cannot be read.
Ref<JSKCFrame> QELFApplicationReadJSON(const char* path);
// An empty frame for a null path or a missing file; else as QELFApplicationReadJSON.
Ref<JSKCFrame> QELFApplicationReadConfig(const char* path);

class QELBApplication : public LLKBLooper {
public:
  // The application object, or null.
  static QELBApplication* shared();
  ~QELBApplication() override;

  const std::string& name() const { return name_; }
  uint32_t argc() const { return argc_; }
  char** argv() const { return argv_; }
  LLKCScheduler* scheduler() const { return scheduler_.get(); }
  // The settings frame; null until the application started.
  JSKCFrame* config() const { return config_.get(); }
  // <preferences>/<name>/data as an absolute path ("" without a preferences folder); the folder
  // of the name is made when missing, "data" itself is not.
  std::string userDataPath() const;
  // <preferences>/<name>/config.json, "" without a preferences folder.
  std::string configPath() const;
  // What is wrong with the settings of this session, as found at start: a saved file that cannot
  // be used (with why, its line and column for one that is not JSON, and where it was set aside),
  // or why they cannot be saved (no settings folder, with the true cause when it cannot be made;
  // a file that can be neither replaced nor written, in a folder or not); then a copy found beside
  // the file that was not used (why, and where it was set aside); "" when nothing is.
  const std::string& settingsProblem() const { return settingsProblem_; }

protected:
  // argv is kept, not copied.
  QELBApplication(std::string name, uint32_t argc, char** argv);
  // Becomes the application object and makes the scheduler; false when another application
  // object lives or the scheduler cannot be made. Factories answer null then.
  bool setUp(const LLKTSchedulerSetup& setup);

  void onStarting() override;
  void onStopping() override;
  void onPeriod() override;

private:
  std::string name_;
  uint32_t argc_;
  char** argv_;
  Ref<LLKCScheduler> scheduler_;
  Ref<JSKCFrame> config_;
  bool registered_ = false;
  // What stands at the settings path: nothing, a text (its size and hash) or something that cannot
  // be read as one.
  struct OnDisk {
    enum class Kind { none, text, other };
    Kind kind = Kind::none;
    size_t size = 0;
    size_t hash = 0;
    bool operator==(const OnDisk&) const = default;
  };
  static OnDisk onDisk(const std::string& path);

  bool keepUnreadableConfig_ = false;  // an unreadable settings file that could not be set aside
  OnDisk readAtStart_;                 // what the start found at the path: the save at stop writes only over it
  std::string settingsProblem_;
};

class QELCApplication : public QELBApplication {
public:
  [[nodiscard]] static Ref<QELCApplication> applicationWithName(std::string name, uint32_t argc, char** argv);
  [[nodiscard]] static Ref<QELCApplication> applicationWithName(std::string name, uint32_t argc, char** argv,
                                                                const LLKTSchedulerSetup& setup);

protected:
  using QELBApplication::QELBApplication;
};
