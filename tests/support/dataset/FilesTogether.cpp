#include "tests/support/dataset/FilesTogether.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/core/LLKFFiles.h"

namespace dataset {

namespace {

// A new file under a fresh hidden name beside the place, named as the core kit names its
// temporary files so that a later run clears what a killed one left (LLKFRemoveWriteLeftoversIn),
// and locked while fd is open so that no run clears it while it is in use. -1 with errno.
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

}  // namespace

bool writeFilesTogether(const std::vector<PlannedFile>& files, std::string* why) {
  std::vector<std::string> fresh;  // written beside each place, until renamed into it
  std::vector<std::string> aside;  // what was in each place, under a second name ("": nothing was)
  std::vector<int> held;           // the fresh files, open (and locked) until the end
  auto finish = [&] {
    for (const std::vector<std::string>* names : {&fresh, &aside})
      for (const std::string& name : *names)
        if (!name.empty()) unlink(name.c_str());
    for (int fd : held) close(fd);
  };
  auto fail = [&](const std::string& path) {
    if (why) *why = path + ": " + std::strerror(errno);
    const int error = errno;
    finish();
    errno = error;
    return false;
  };
  for (const PlannedFile& file : files) {
    std::string name;
    const int fd = openBeside(file.path, &name);
    if (fd < 0) return fail(file.path);
    fresh.push_back(name);
    held.push_back(fd);
    if (!writeNew(fd, file.bytes, file.path)) return fail(file.path);
  }
  for (const PlannedFile& file : files) {
    aside.emplace_back();
    if (!linkAside(file.path, &aside.back())) {
      aside.pop_back();
      return fail(file.path);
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
  finish();
  return true;
}

}  // namespace dataset
