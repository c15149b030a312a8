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
#include <optional>
#include <sstream>

#include "framework/core/LLKFFiles.h"

namespace dataset {

namespace {

constexpr std::string_view kJournalTag = ".journal-";
// The random letters that end a journal's name, as they end the core kit's temporary names.
constexpr size_t kRandomLength = 6;
// As much of the place's name as a journal's name keeps within the longest name a folder takes
// (a long place name is cut, and its journal is then put back by no run that owns the name).
constexpr size_t kJournalStem = 255 - 1 - kJournalTag.size() - kRandomLength;
constexpr std::string_view kJournalWhole = "whole";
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

// One place of a journal and the second name of what was in it ("": it was empty), both names in
// the journal's folder.
struct Entry {
  std::string place, aside;
};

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

// The journal's text: a place and its second name a line, tab between, then the line "whole".
std::string journalText(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& entry : entries) text += nameOf(entry.place) + "\t" + nameOf(entry.aside) + "\n";
  return text + std::string(kJournalWhole) + "\n";
}

// The journal written (step 3) beside the first place, open and locked as fd; -1 with errno.
int writeJournal(const std::vector<Entry>& entries, std::string* name) {
  std::string pattern = folderOf(entries.front().place) + "/." + nameOf(entries.front().place).substr(0, kJournalStem) +
                        std::string(kJournalTag) + "XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  *name = pattern;
  (void)flock(fd, LOCK_EX | LOCK_NB);
  const std::string text = journalText(entries);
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

// Puts each place back as the entries say: its second name renamed into it, or it emptied when it
// had none. A place that still holds its old file keeps it (its second name goes), so that a place
// that cannot be replaced (a mount point) is never asked to be; an entry already put back (its
// second name gone) is passed over, so that a run ended in the middle of this is finished by the
// next. False with "<path>: <system error>" in *why.
bool putBack(const std::vector<Entry>& entries, std::string* why) {
  for (const Entry& entry : entries) {
    bool done = false;
    if (entry.aside.empty()) done = unlink(entry.place.c_str()) == 0 || errno == ENOENT;
    else if (sameFile(entry.aside, entry.place)) done = unlink(entry.aside.c_str()) == 0;
    else
      done = rename(entry.aside.c_str(), entry.place.c_str()) == 0 ||
             (errno == ENOENT && access(entry.aside.c_str(), F_OK) != 0);
    if (!done) {
      if (why) *why = entry.place + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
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

// A second name that the protocol could have given the place: one of its hidden temporary names.
bool isAsideOf(const std::string& aside, const std::string& place) {
  const std::string start = nameOf(LLKFWriteLeftoverName(place.c_str()));
  const std::string prefix = start.substr(0, start.size() - kRandomLength);
  return aside.starts_with(prefix) && aside.find('/') == std::string::npos;
}

// The entries of a whole journal's text, the places and second names in the folder; nothing when
// it is cut short. *strange is set when it is whole but names what the protocol never names.
std::optional<std::vector<Entry>> readJournal(const std::string& text, const std::string& folder,
                                              const std::function<bool(std::string_view)>& owned, bool* strange) {
  std::vector<Entry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == kJournalWhole && lines.peek() == std::char_traits<char>::eof() && text.ends_with('\n')) return entries;
    const size_t tab = line.find('\t');
    const std::string place = line.substr(0, tab), aside = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (tab == std::string::npos || place.empty() || place.find('/') != std::string::npos || !owned(place) ||
        (!aside.empty() && !isAsideOf(aside, folder + "/" + place)))
      *strange = true;
    entries.push_back({folder + "/" + place, aside.empty() ? "" : folder + "/" + aside});
  }
  return std::nullopt;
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
  for (const PlannedFile& file : files) {
    std::string name;
    const int fd = openBeside(file.path, &name);
    if (fd < 0) return fail(file.path);
    fresh.push_back(name);
    held.push_back(fd);
    if (!writeNew(fd, file.bytes, file.path)) return fail(file.path);
  }
  for (const PlannedFile& file : files) {
    Entry entry{file.path, ""};
    if (!linkAside(file.path, &entry.aside)) return fail(file.path);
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
    std::string notBack;
    if (!putBack(entries, &notBack)) {
      // The journal and the second names stay for the next run to put the places back.
      if (why) *why = files[i].path + ": " + std::strerror(error) + ", and " + notBack + " could not be put back";
      for (Entry& entry : entries) entry.aside.clear();
      finish();
      return false;
    }
    unlink(journal.c_str());
    errno = error;
    return fail(files[i].path);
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
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    std::string text(size_t(kLargestJournal), '\0');
    ssize_t length = -1;
    const bool ours = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestJournal;
    const bool unheld = ours && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (unheld) length = pread(fd, text.data(), text.size(), 0);
    if (ours && !unheld)
      restored.problems.push_back(path + " is held by a run that is writing " + folder + "/" + place);
    if (length >= 0) {
      text.resize(size_t(length));
      bool strange = false;
      const std::optional<std::vector<Entry>> entries = readJournal(text, folder, owned, &strange);
      std::string why;
      if (strange) {
        restored.problems.push_back(path + " names files that no write of " + folder + "/" + place + " makes");
      } else if (entries && !putBack(*entries, &why)) {
        restored.problems.push_back("cannot put back " + why + " as " + path + " records");
      } else {
        restored.sets += entries && !entries->empty() ? 1 : 0;
        unlink(path.c_str());
      }
    }
    close(fd);
  }
  return restored;
}

}  // namespace dataset
