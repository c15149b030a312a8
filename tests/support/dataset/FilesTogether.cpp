#include "tests/support/dataset/FilesTogether.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "framework/core/LLKFFiles.h"
#include "tests/support/dataset/Journal.h"

namespace dataset {

namespace {

constexpr std::string_view kJournalTag = ".journal-";
// The random letters that end a journal's name, as they end the core kit's temporary names.
constexpr size_t kRandomLength = 6;
// As much of the place's name as a journal's name keeps within the longest name a folder takes
// (a long place name is cut, and its journal is then put back by no run that owns the name).
constexpr size_t kJournalStem = 255 - 1 - kJournalTag.size() - kRandomLength;
// A journal of a scene holds two short lines; anything longer is no journal of ours.
constexpr off_t kLargestJournal = 4096;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One place of a journal, the second name of what was in it ("": it was empty), both paths in
// the journal's folder, and what tells the file the run put there.
struct Entry {
  std::string place, aside;
  FileMark made;
};

FileMark markOf(const struct stat& file) {
  return {uint64_t(file.st_ino), uint64_t(file.st_size), int64_t(file.st_mtim.tv_sec), uint32_t(file.st_mtim.tv_nsec)};
}

// A new file under a fresh hidden name beside the place, named as the core kit names its
// temporary files, and locked while fd is open so that no run clears it while it is in use. -1
// with errno.
int openBeside(const std::string& place, std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = LLKFWriteLeftoverName(place.c_str());
    const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      (void)flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// A second name beside the place for what is there (a link itself, not its target), named as
// openBeside names; "" when nothing is there. False with errno.
bool linkAside(const std::string& place, std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = LLKFWriteLeftoverName(place.c_str());
    if (linkat(AT_FDCWD, place.c_str(), AT_FDCWD, name->c_str(), 0) == 0) return true;
    if (errno == ENOENT) {
      name->clear();
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The bytes written to fd, flushed to the disk, with the mode of the regular file at place if
// any; false with errno set.
bool writeNew(int fd, std::string_view bytes, const std::string& place) {
  struct stat old {};
  bool written = lstat(place.c_str(), &old) != 0 || !S_ISREG(old.st_mode) || fchmod(fd, old.st_mode & 07777) == 0;
  written = written && LLKFWriteAll(fd, bytes.data(), bytes.size());
  return written && fsync(fd) == 0;
}

// The journal written (step 3) beside the first place, open and locked as fd; -1 with errno.
int writeJournal(const std::vector<Entry>& entries, std::string* name) {
  std::string pattern = folderOf(entries.front().place) + "/." + nameOf(entries.front().place).substr(0, kJournalStem) +
                        std::string(kJournalTag) + "XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  *name = pattern;
  (void)flock(fd, LOCK_EX | LOCK_NB);
  std::vector<JournalEntry> lines;
  for (const Entry& entry : entries) lines.push_back({nameOf(entry.place), nameOf(entry.aside), entry.made});
  const std::string text = journalText(lines);
  if (LLKFWriteAll(fd, text.data(), text.size()) && fsync(fd) == 0) return fd;
  const int error = errno;
  unlink(name->c_str());
  close(fd);
  name->clear();
  errno = error;
  return -1;
}

// Whether the two names are one file: a second name whose place was never replaced.
bool sameFile(const std::string& one, const std::string& other) {
  struct stat a {};
  struct stat b {};
  return lstat(one.c_str(), &a) == 0 && lstat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a place holds now, against its entry.
enum class Holds {
  made,     // the file the run put there, unchanged since
  old,      // what was there before the run: it was never replaced
  nothing,  // nothing
  other,    // a file the run did not make, or one changed since
};

Holds holds(const Entry& entry) {
  struct stat now {};
  if (lstat(entry.place.c_str(), &now) != 0) return errno == ENOENT ? Holds::nothing : Holds::other;
  if (S_ISREG(now.st_mode) && markOf(now) == entry.made) return Holds::made;
  if (!entry.aside.empty() && sameFile(entry.aside, entry.place)) return Holds::old;
  return Holds::other;
}

// What putting a set back did.
struct PutBack {
  bool done = false;              // every place is as it was, or left as it stands
  bool changed = false;           // a place was put back
  std::vector<std::string> left;  // places holding what the run did not make, left as they stand
  std::string why;                // "<path>: <system error>" when not done
};

// Puts each place back as the entries say: what the run made there goes, and the place gets its
// second name back, or is emptied when it had none. Only the run's own file is taken away: a place
// that still holds its old file keeps it (its second name goes), so that a place that cannot be
// replaced (a mount point) is never asked to be; a place where nothing is gets its old file back;
// and a place that holds anything else (a file the user put there after the run ended, the run's
// file changed since, a link) is left as it stands. An entry already put back (its second name
// gone) is passed over, so that a run ended in the middle of this is finished by the next.
PutBack putBack(const std::vector<Entry>& entries) {
  PutBack result;
  for (const Entry& entry : entries) {
    const bool asideGone = !entry.aside.empty() && access(entry.aside.c_str(), F_OK) != 0 && errno == ENOENT;
    bool done = true;
    switch (holds(entry)) {
      case Holds::made:
        done = entry.aside.empty() ? unlink(entry.place.c_str()) == 0
                                   : rename(entry.aside.c_str(), entry.place.c_str()) == 0;
        result.changed = result.changed || done;
        break;
      case Holds::old:
        done = unlink(entry.aside.c_str()) == 0;
        break;
      case Holds::nothing:
        if (entry.aside.empty() || asideGone) break;
        done = rename(entry.aside.c_str(), entry.place.c_str()) == 0;
        result.changed = result.changed || done;
        break;
      case Holds::other:
        if (!asideGone) result.left.push_back(entry.place);
        break;
    }
    if (!done) {
      result.why = entry.place + ": " + std::strerror(errno);
      return result;
    }
  }
  result.done = true;
  return result;
}

// The place name of a journal's file name (".<place>.journal-XXXXXX"); "" for any other name.
std::string placeOfJournal(std::string_view name) {
  if (name.size() < 1 + kJournalTag.size() + kRandomLength || !name.starts_with('.')) return {};
  const std::string_view random = name.substr(name.size() - kRandomLength);
  const std::string_view tag = name.substr(name.size() - kRandomLength - kJournalTag.size(), kJournalTag.size());
  if (tag != kJournalTag || !std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(uint8_t(c)); }))
    return {};
  return std::string(name.substr(1, name.size() - 1 - kJournalTag.size() - kRandomLength));
}

// The fault hook of the tests: the run stops (SIGSTOP) right after a set's first rename, so that a
// test can end it there as a signal at that step would.
void stopBetweenTheRenamesWhenAsked() {
  if (const char* asked = std::getenv("VSKDATASET_STOP_BETWEEN_RENAMES"); asked && *asked) std::raise(SIGSTOP);
}

}  // namespace

bool writeFilesTogether(const std::vector<PlannedFile>& files, std::string* why) {
  std::vector<std::string> fresh;  // written beside each place, until renamed into it
  std::vector<Entry> entries;      // each place with the second name of what was in it
  std::vector<int> held;           // the fresh files and the journal, open (and locked) until the end
  std::string journal;
  auto finish = [&] {
    for (const std::string& name : fresh)
      if (!name.empty()) unlink(name.c_str());
    for (const Entry& entry : entries)
      if (!entry.aside.empty()) unlink(entry.aside.c_str());
    for (int fd : held) close(fd);
  };
  auto fail = [&](const std::string& path) {
    // A mount point (a file bound onto the place) can be written through but never replaced.
    const bool mounted = errno == EXDEV || errno == EBUSY;
    if (why)
      *why = path + ": " + (mounted ? "it is a mount point, which cannot be replaced (" : "") + std::strerror(errno) +
             (mounted ? ")" : "");
    const int error = errno;
    finish();
    errno = error;
    return false;
  };
  if (files.empty()) return true;
  std::vector<FileMark> marks;  // of each file made, as it will stand in its place
  for (const PlannedFile& file : files) {
    std::string name;
    const int fd = openBeside(file.path, &name);
    if (fd < 0) return fail(file.path);
    fresh.push_back(name);
    held.push_back(fd);
    struct stat made {};
    if (!writeNew(fd, file.bytes, file.path) || fstat(fd, &made) != 0) return fail(file.path);
    marks.push_back(markOf(made));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    Entry entry{files[i].path, "", marks[i]};
    if (!linkAside(files[i].path, &entry.aside)) return fail(files[i].path);
    entries.push_back(std::move(entry));
  }
  const int journalFd = writeJournal(entries, &journal);
  if (journalFd < 0) return fail(folderOf(files.front().path) + "/." + nameOf(files.front().path) + ".journal");
  held.push_back(journalFd);
  for (size_t i = 0; i < files.size(); ++i) {
    if (i == 1) stopBetweenTheRenamesWhenAsked();
    if (rename(fresh[i].c_str(), files[i].path.c_str()) == 0) {
      fresh[i].clear();
      continue;
    }
    const int error = errno;
    const PutBack back = putBack(entries);
    if (!back.done) {
      // The journal and the second names stay for the next run to put the places back.
      if (why) *why = files[i].path + ": " + std::strerror(error) + ", and " + back.why + " could not be put back";
      for (Entry& entry : entries) entry.aside.clear();
      finish();
      return false;
    }
    unlink(journal.c_str());
    errno = error;
    (void)fail(files[i].path);
    // Changed by someone else while this run wrote it: theirs now.
    for (const std::string& place : back.left)
      if (why) *why += "; " + place + " was changed meanwhile and is left as it stands";
    return false;
  }
  unlink(journal.c_str());
  finish();
  return true;
}

Restored restoreFilesTogether(const std::string& folder, const std::function<bool(std::string_view)>& owned) {
  Restored restored;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string(), place = placeOfJournal(name);
    if (place.empty() || !owned(place)) continue;
    const std::string path = folder + "/" + name;
    // Never followed: a journal is a regular file of the run's own.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int openError = errno;
    struct stat status {};
    const bool seen = fd >= 0 ? fstat(fd, &status) == 0 : lstat(path.c_str(), &status) == 0;
    if (seen && (!S_ISREG(status.st_mode) || status.st_size > kLargestJournal)) {
      const std::string kind =
          S_ISREG(status.st_mode) ? "a file larger than any journal" : LLKFFileKindText(status.st_mode);
      restored.left.push_back(path + " is " + kind + ", no journal of a run: left as it is");
      if (fd >= 0) close(fd);
      continue;
    }
    if (fd < 0) {
      restored.problems.push_back(path + " cannot be read: " + std::strerror(openError));
      continue;
    }
    std::string text(size_t(kLargestJournal), '\0');
    ssize_t length = -1;
    const bool unheld = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (unheld) length = pread(fd, text.data(), text.size(), 0);
    else restored.problems.push_back(path + " is held by a run that is writing " + folder + "/" + place);
    if (length >= 0) {
      text.resize(size_t(length));
      const JournalReading reading = readJournalText(text, owned);
      std::vector<Entry> entries;
      for (const JournalEntry& entry : reading.entries)
        entries.push_back({folder + "/" + entry.place, entry.aside.empty() ? "" : folder + "/" + entry.aside, entry.made});
      PutBack back;
      back.done = true;  // a journal cut short: its run replaced nothing
      if (reading.kind == JournalReading::Kind::whole) back = putBack(entries);
      if (reading.kind == JournalReading::Kind::refused) {
        restored.problems.push_back(path + " names files that no write of " + folder + "/" + place + " makes (" +
                                    reading.cause + ")");
      } else if (!back.done) {
        restored.problems.push_back("cannot put back " + back.why + " as " + path + " records");
      } else {
        for (const std::string& left : back.left)
          restored.left.push_back(left + " was changed after a run was cut short writing it: left as it stands");
        // A run cut short before it replaced anything leaves only its journal, which goes.
        ++(back.changed ? restored.sets : restored.removed);
        unlink(path.c_str());
      }
    }
    close(fd);
  }
  return restored;
}

}  // namespace dataset
