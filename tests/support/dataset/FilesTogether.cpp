#include "tests/support/dataset/FilesTogether.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace dataset {

namespace {

// The longest start of a file's name that a name beside it keeps: every name that fits in its
// folder must leave room for the tag, the file's place in the batch and the process.
constexpr size_t kBesideNameStart = 32;

// A hidden name beside the path for the index-th file of this run: ".<start of name>.<tag><index>.<pid>",
// short enough for any folder whatever the name's length (cut between characters).
std::string besideName(const std::string& path, const char* tag, size_t index) {
  const std::filesystem::path place(path);
  std::string start = place.filename().string();
  if (start.size() > kBesideNameStart) {
    size_t cut = kBesideNameStart;
    while (cut > 0 && (static_cast<unsigned char>(start[cut]) & 0xC0) == 0x80) --cut;
    start.resize(cut);
  }
  return (place.parent_path() / ("." + start + "." + tag + std::to_string(index) + "." + std::to_string(getpid())))
      .string();
}

// The bytes as a new file, flushed to the disk, with the mode of the regular file at place if any;
// false with errno set, the new file removed.
bool writeNew(const std::string& path, std::string_view bytes, const std::string& place) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat old {};
  bool written = lstat(place.c_str(), &old) != 0 || !S_ISREG(old.st_mode) || fchmod(fd, old.st_mode & 07777) == 0;
  for (size_t done = 0; written && done < bytes.size();) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) done += size_t(wrote);
    else if (wrote == 0) errno = EIO;
  }
  written = written && fsync(fd) == 0;
  const int error = errno;
  written = close(fd) == 0 && written;
  if (!written) {
    unlink(path.c_str());
    errno = error;
  }
  return written;
}

}  // namespace

bool writeFilesTogether(const std::vector<PlannedFile>& files, std::string* why) {
  std::vector<std::string> fresh;  // written beside each place, until renamed into it
  std::vector<std::string> aside;  // what was in each place, under a second name ("": nothing was)
  auto fail = [&](const std::string& path) {
    if (why) *why = path + ": " + std::strerror(errno);
    for (const std::vector<std::string>* names : {&fresh, &aside})
      for (const std::string& name : *names)
        if (!name.empty()) unlink(name.c_str());
    return false;
  };
  for (const PlannedFile& file : files) {
    fresh.push_back(besideName(file.path, "new", fresh.size()));
    if (!writeNew(fresh.back(), file.bytes, file.path)) {
      fresh.pop_back();
      return fail(file.path);
    }
  }
  for (const PlannedFile& file : files) {
    aside.push_back(besideName(file.path, "old", aside.size()));
    // A second name for what is there (a link itself, not its target); nothing there is kept as "".
    if (linkat(AT_FDCWD, file.path.c_str(), AT_FDCWD, aside.back().c_str(), 0) != 0) {
      if (errno != ENOENT) {
        aside.pop_back();
        return fail(file.path);
      }
      aside.back().clear();
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (rename(fresh[i].c_str(), files[i].path.c_str()) == 0) {
      fresh[i].clear();
      continue;
    }
    const int error = errno;
    for (size_t done = 0; done < i; ++done) {
      if (aside[done].empty()) unlink(files[done].path.c_str());
      else if (rename(aside[done].c_str(), files[done].path.c_str()) == 0) aside[done].clear();
    }
    errno = error;
    return fail(files[i].path);
  }
  for (const std::string& name : aside)
    if (!name.empty()) unlink(name.c_str());
  return true;
}

}  // namespace dataset
