#include "framework/core/LLKFFiles.h"

#include "framework/core/LLKFFormat.h"
#include "framework/core/LLKFLog.h"
#include "framework/core/LLKFRandom.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

char* duplicate(const std::string& text) { return strdup(text.c_str()); }

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

std::string homeFolder() {
  if (const char* home = environment("HOME")) return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return {};
}

}  // namespace

bool LLKFWriteAll(int fd, const void* bytes, size_t length) {
  const auto* cursor = static_cast<const char*>(bytes);
  off_t offset = 0;
  while (length > 0) {
    ssize_t written = pwrite(fd, cursor, length, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;  // a device that takes nothing would be asked for ever
      return false;
    }
    cursor += written;
    offset += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

namespace {

// Makes a rename in the folder durable; a folder that cannot be opened is left as it is.
void syncFolderOf(const char* path) {
  std::string folder;
  try {
    folder = std::filesystem::path(path).parent_path().string();
  } catch (const std::exception&) {
    return;
  }
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

extern "C" char* LLKFGetPreferencesPath(void) {
  if (const char* forced = environment("VESKO_CONFIG_DIR")) return strdup(forced);
  if (const char* xdg = environment("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return strdup(xdg);
  std::string home = homeFolder();
  if (home.empty()) return nullptr;
  return duplicate(home + "/.config");
}

extern "C" char* LLKFGetUserHomePath(void) {
  std::string home = homeFolder();
  return home.empty() ? nullptr : duplicate(home);
}

extern "C" char* LLKFRelativeToAbsolutePath(const char* path) {
  if (!path || !*path) return nullptr;
  try {
    return duplicate(std::filesystem::absolute(path).lexically_normal().string());
  } catch (const std::exception&) {
    return nullptr;
  }
}

extern "C" bool LLKFDoesFilePathExists(const char* path) {
  if (!path || !*path) return false;
  struct stat info {};
  return stat(path, &info) == 0;
}

extern "C" const char* LLKFStringGetFilenameFromPath(const char* path) {
  if (!path) return nullptr;
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

namespace {

// The longest name a file may have in a folder (the usual file systems' NAME_MAX).
constexpr size_t kNameMax = 255;
// A temporary file's name: "." + the start of the file's name + kPartTag + six random characters.
constexpr std::string_view kPartTag = ".part-";
constexpr size_t kPartRandom = 6;
constexpr size_t kPartStem = kNameMax - 1 - kPartTag.size() - kPartRandom;
// How many symbolic links one path may lead through (the kernel's own limit).
constexpr int kMostLinks = 40;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The hidden name a temporary file of the path starts with; it fits in a folder for every name
// that does (a name near the limit is cut, not lengthened).
std::string partPrefix(const std::string& path) {
  return "." + nameOf(path).substr(0, kPartStem) + std::string(kPartTag);
}

// The start of the file's name that one of this kit's temporary files keeps ("config.json" of
// ".config.json.part-Ab12Cd"); empty for any other name.
std::string_view partStemOf(std::string_view name) {
  if (name.size() < 1 + kPartTag.size() + kPartRandom || !name.starts_with('.')) return {};
  const std::string_view random = name.substr(name.size() - kPartRandom);
  const std::string_view stem = name.substr(1, name.size() - 1 - kPartTag.size() - kPartRandom);
  if (name.substr(1 + stem.size(), kPartTag.size()) != kPartTag || stem.empty()) return {};
  const bool alnum = std::all_of(random.begin(), random.end(),
                                 [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  return alnum ? stem : std::string_view();
}

// The file the path leads to once its symbolic links are followed: the path itself when it is no
// link or nothing is there (a link may lead to a file still to be made). False with errno ELOOP
// when the links go round in a loop (or lead through more than the kernel follows).
bool followLinks(const std::string& path, std::string& target) {
  target = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string next(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t length = readlink(target.c_str(), next.data(), next.size());
    if (length < 0) return true;  // gone meanwhile: written as a path with nothing there
    next.resize(static_cast<size_t>(length));
    target = next.starts_with('/') ? next : folderOf(target) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

// Renames a file to a name that nothing holds, never replacing anything there; false with errno
// (EEXIST when the name is held).
bool renameWithoutReplacing(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  // A file system that cannot rename without replacing: a second name where none is, then the first removed.
  if ((errno == EINVAL || errno == ENOSYS) && link(from, to) == 0) {
    unlink(from);
    return true;
  }
  return false;
}

// A file being written beside the path, with no name (O_TMPFILE) where the file system allows,
// else a hidden name (partPrefix) that a later start can recognise as left by a crash. It holds
// a lock while it lives, so that clearing leftovers never takes a file someone is writing.
class PartFile {
public:
  explicit PartFile(std::string path) : path_(std::move(path)), folder_(folderOf(path_)) {}
  ~PartFile() {
    if (fd_ >= 0) close(fd_);
    if (!name_.empty()) unlink(name_.c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // False with errno when no file can be made in the folder.
  bool open() {
    // An unnamed file is named through /proc: without it, only a named one can be put in place.
    static const bool canName = access("/proc/self/fd", X_OK) == 0;
    fd_ = canName ? ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
    if (fd_ < 0) {
      name_ = folder_ + "/" + partPrefix(path_) + std::string(kPartRandom, 'X');
      fd_ = mkostemp(name_.data(), O_CLOEXEC);
      if (fd_ < 0) {
        name_.clear();
        return false;
      }
    }
    (void)flock(fd_, LOCK_EX | LOCK_NB);
    return true;
  }
  int fd() const { return fd_; }
  // Gives the complete file a name beside the path first when it has none yet (its lock kept by
  // fd, still open until close); false with errno.
  bool name() {
    if (!name_.empty()) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = folder_ + "/" + partPrefix(path_) + randomPart();
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = std::move(candidate);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  // Renames the file over the path (after name()); false with errno.
  bool replace() {
    if (rename(name_.c_str(), path_.c_str()) != 0) return false;
    name_.clear();
    return true;
  }
  // Renames the complete file to a name of its own beside the path (after name()), never over
  // something there; it is still removed when this object goes. False with errno.
  bool keepAs(const std::string& kept) {
    if (!renameWithoutReplacing(name_.c_str(), kept.c_str())) return false;
    name_ = kept;
    return true;
  }
  // Links the file to the path only when nothing is there (a link never replaces); false with
  // errno, EEXIST when something is there.
  bool placeNew() {
    if (name_.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    return link(name_.c_str(), path_.c_str()) == 0;
  }

  static std::string randomPart() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint64_t bits = LLKFRandomFreshBits();
    std::string part(kPartRandom, 'A');
    for (char& c : part) {
      c = kAlphabet[bits % (sizeof kAlphabet - 1)];
      bits /= sizeof kAlphabet - 1;
    }
    return part;
  }

private:
  std::string path_, folder_, name_;
  int fd_ = -1;
};

bool writeInPlace(const char* path, const void* bytes, size_t length, std::string* reason);

// The whole new text of a file kept beside it while it is written into itself.
std::string keptCopyOf(const std::string& path) {
  return folderOf(path) + "/." + nameOf(path).substr(0, kPartStem) + ".kept";
}

// Whether a rename over the file was refused for the file itself, which may still be written: a
// mount point (busy), another file system, a file that may not be replaced.
bool refusedForTheFile(int error) { return error == EBUSY || error == EXDEV || error == EPERM; }

enum class Placement {
  replace,           // renamed over the path
  replaceOrWriteIn,  // the same, else written into the file when it cannot be replaced
  addNew,            // linked to the path only when nothing is there
};

// Writes the bytes to a file beside the path (PartFile), then puts it in place. False with the
// reason; *noRoom set when no file could be made beside the path (a folder that cannot be
// written), *exists when another file was in the way of a new one.
bool writeAtomically(const char* path, const void* bytes, size_t length, Placement placement, std::string* reason,
                     bool* noRoom, bool* exists) {
  const bool replace = placement != Placement::addNew;
  if (exists) *exists = false;
  auto fail = [&](const std::string& what) {
    if (reason) *reason = what + ": " + std::strerror(errno);
    return false;
  };
  if (!path || !*path || (!bytes && length)) {
    errno = EINVAL;
    return fail("cannot write");
  }
  PartFile part(path);
  if (!part.open()) {
    if (noRoom) *noRoom = true;
    return fail(std::string("cannot create a file beside ") + path);
  }
  // Keep the mode of the file being replaced; a new file gets the usual 0644.
  struct stat existing {};
  fchmod(part.fd(), replace && stat(path, &existing) == 0 ? (existing.st_mode & 07777) : 0644);
  bool written = LLKFWriteAll(part.fd(), bytes, length) && fsync(part.fd()) == 0;
  // Placed while the file is still open (its lock held); it was flushed to disk above.
  const bool placed = written && (replace ? part.name() && part.replace() : part.placeNew());
  const int error = errno;
  if (placed) {
    syncFolderOf(path);
    return true;
  }
  if (written && placement == Placement::replaceOrWriteIn && refusedForTheFile(error)) {
    // The copy is whole on disk before the file is touched; it goes when part does. Its name held
    // by something else (made while the program ran), that is kept, and the file written without a copy.
    if (part.keepAs(keptCopyOf(path))) {
      syncFolderOf(path);
      return writeInPlace(path, bytes, length, reason);
    }
    if (errno == EEXIST) return writeInPlace(path, bytes, length, reason);
  }
  if (exists) *exists = written && error == EEXIST;
  errno = error;
  return fail(std::string("cannot write ") + path);
}

bool readAll(int fd, size_t length, std::string& contents) {
  contents.assign(length, '\0');
  size_t done = 0;
  while (done < length) {
    ssize_t got = pread(fd, contents.data() + done, length - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// Rewrites an existing regular file where it is, never cutting it first: the room for a longer
// text is taken before anything is written (a full disk refuses it then, the file untouched), the
// text goes over the old one from the start, and only then is the file cut to its new length. A
// write that fails on the way puts the old text back, in blocks the file already had.
bool writeInPlace(const char* path, const void* bytes, size_t length, std::string* reason) {
  auto fail = [&](int error, const char* what) {
    if (reason) *reason = std::string("cannot write ") + path + ": " + (what ? what : std::strerror(error));
    return false;
  };
  int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno, nullptr);
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat status {};
  if (fstat(fd, &status) != 0) return fail(errno, nullptr);
  if (!S_ISREG(status.st_mode)) return fail(0, "not a regular file");
  std::string old;
  if (!readAll(fd, static_cast<size_t>(status.st_size), old)) return fail(errno, nullptr);
  if (length > old.size() && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) != 0 &&
      errno != EOPNOTSUPP)
    return fail(errno, nullptr);
  if (LLKFWriteAll(fd, bytes, length) && fsync(fd) == 0 &&
      (length >= old.size() || (ftruncate(fd, static_cast<off_t>(length)) == 0 && fsync(fd) == 0)))
    return true;
  const int error = errno;
  if (!LLKFWriteAll(fd, old.data(), old.size()) || ftruncate(fd, static_cast<off_t>(old.size())) != 0 || fsync(fd) != 0)
    LLKFLog("LLKFWriteFileSafely : %s could not be put back as it was: %s", path, std::strerror(errno));
  return fail(error, nullptr);
}

// Whether a rename over the file would be refused for the file itself: a mount point, or a file
// that is immutable or takes only appending. A file not there yet can be placed.
bool cannotBeReplaced(const std::string& path) {
  struct statx info {};
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0) return false;
  constexpr uint64_t kFixed = STATX_ATTR_MOUNT_ROOT | STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  return (info.stx_attributes & info.stx_attributes_mask & kFixed) != 0;
}

// Why the folder cannot be had, naming the first part of its path that stands in the way.
std::string whyNoFolder(const std::string& path, const std::error_code& error) {
  for (std::filesystem::path part = path; part.has_relative_path(); part = part.parent_path()) {
    const std::string name = part.string();
    struct stat info {};
    if (lstat(name.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) break;
    if (!S_ISLNK(info.st_mode)) return name + " is " + LLKFFileKindText(info.st_mode) + ", not a folder";
    struct stat led {};
    if (stat(name.c_str(), &led) == 0) {
      if (S_ISDIR(led.st_mode)) break;
      return name + " is a symbolic link to " + LLKFFileKindText(led.st_mode) + ", not a folder";
    }
    if (errno == ELOOP) return name + " is a symbolic link that leads round in a loop";
    std::string target(4096, '\0');
    const ssize_t length = readlink(name.c_str(), target.data(), target.size());
    target.resize(length > 0 ? size_t(length) : 0);
    return name + " is a symbolic link to " + target + ", which does not exist";
  }
  return "cannot make the folder " + path + ": " + error.message();
}

}  // namespace

extern "C" bool LLKFWriteFileAtomically(const char* path, const void* bytes, size_t length) {
  std::string reason;
  if (writeAtomically(path, bytes, length, Placement::replace, &reason, nullptr, nullptr)) return true;
  const int error = errno;
  LLKFLog("LLKFWriteFileAtomically : %s", reason.c_str());
  errno = error;
  return false;
}

extern "C" bool LLKFWriteNewFileAtomically(const char* path, const void* bytes, size_t length, bool* exists) {
  std::string reason;
  if (writeAtomically(path, bytes, length, Placement::addNew, &reason, nullptr, exists)) return true;
  LLKFLog("LLKFWriteNewFileAtomically : %s", reason.c_str());
  return false;
}

bool LLKFWriteFileSafely(const char* path, const void* bytes, size_t length, std::string* reason) {
  std::string target;
  if (!path || !*path || !followLinks(path, target)) {
    if (!path || !*path) errno = EINVAL;
    if (reason) *reason = std::string("cannot write ") + (path ? path : "") + ": " + std::strerror(errno);
    return false;
  }
  bool noRoom = false;
  if (writeAtomically(target.c_str(), bytes, length, Placement::replaceOrWriteIn, reason, &noRoom, nullptr)) return true;
  if (!noRoom || !LLKFDoesFilePathExists(target.c_str())) return false;
  return writeInPlace(target.c_str(), bytes, length, reason);
}

bool LLKFCanWriteFile(const char* path, std::string* reason) {
  std::string target;
  if (!path || !*path || !followLinks(path, target)) {
    if (reason) *reason = path && *path ? std::string(path) + ": " + std::strerror(errno) : "no path";
    return false;
  }
  // Tried, not judged from the permissions: an immutable folder refuses even its owner.
  const bool beside = PartFile(target).open();
  const int error = errno;
  if (beside && !cannotBeReplaced(target)) return true;
  // Written into itself instead.
  int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  if (reason)
    *reason = beside ? target + " can be neither replaced nor written: " + std::strerror(errno)
                     : std::string("no file can be made beside ") + target + ": " + std::strerror(error);
  return false;
}

LLKTKeptCopy LLKFFinishInterruptedWrite(const char* path, size_t limit,
                                        const std::function<bool(std::string_view, std::string*)>& whole) {
  using Outcome = LLKTKeptCopy::Outcome;
  LLKTKeptCopy found;
  std::string target;
  if (!path || !*path || !followLinks(path, target)) return found;
  const std::string kept = keptCopyOf(target);
  struct stat info {};
  if (lstat(kept.c_str(), &info) != 0) return found;
  // Not a save's unfinished work: moved aside where nothing is, never applied, and said.
  auto setAside = [&](const std::string& why) {
    const std::string aside = LLKFMoveAside(kept.c_str(), kept + ".unused");
    found.outcome = aside.empty() ? Outcome::left : Outcome::setAside;
    found.said = kept + " is not written into " + target + ": " + why +
                 (aside.empty() ? std::string("; it is left where it is, as it cannot be moved: ") + std::strerror(errno)
                                : "; it is kept as " + aside);
    return found;
  };
  if (!S_ISREG(info.st_mode)) {
    // This kit's copy is a regular file: a link, even to one, a folder or a FIFO is someone else's.
    const std::string broken = LLKFBrokenLinkCause(kept.c_str());
    return setAside("it " + (broken.empty() ? "is " + LLKFFileKindText(info.st_mode) : broken) +
                    ", not a copy that a save left");
  }
  std::string copy, file, why;
  if (!LLKFReadFile(kept.c_str(), copy, &why, limit)) return setAside("it " + why);
  if (copy.empty()) return setAside("it is empty");
  if (!whole(copy, &why)) return setAside("it is not whole (" + why + ")");
  if (lstat(target.c_str(), &info) != 0) return setAside("the file is missing");
  if (!LLKFReadFile(target.c_str(), file, &why, limit)) return setAside("the file " + why);
  if (file == copy) {
    // The write into the file ended; only the copy's removal was cut short.
    if (unlink(kept.c_str()) != 0) {
      found.outcome = Outcome::left;
      found.said = kept + ", left by a save into " + target + " that had ended, cannot be removed: " + std::strerror(errno);
      return found;
    }
    syncFolderOf(kept.c_str());
    found.outcome = Outcome::removed;
    found.said = kept + ", left by a save into " + target + " that had ended, is removed";
    return found;
  }
  if (whole(file, &why)) return setAside("the file reads whole, so no save into it was cut short");
  if (!writeInPlace(target.c_str(), copy.data(), copy.size(), &why)) {
    found.outcome = Outcome::left;
    found.said = "a save into " + target + " was cut short and cannot be finished (" + why + "); its whole text is left in " + kept;
    return found;
  }
  unlink(kept.c_str());
  syncFolderOf(kept.c_str());
  found.outcome = Outcome::finished;
  found.said = "a save into " + target + " that was cut short is finished from " + kept;
  return found;
}

std::string LLKFMoveAside(const char* path, const std::string& base) {
  constexpr int kNames = 1000;
  for (int n = 0; n < kNames; ++n) {
    const std::string name = n == 0 ? base : base + "." + std::to_string(n);
    if (renameWithoutReplacing(path, name.c_str())) {
      syncFolderOf(name.c_str());
      return name;
    }
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

bool LLKFMakeFolder(const char* path, std::string* reason) {
  if (!path || !*path) {
    if (reason) *reason = "no path";
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (!error) return true;
  if (reason) *reason = whyNoFolder(path, error);
  return false;
}

size_t LLKFRemoveWriteLeftovers(const char* path) {
  std::string target;
  if (!path || !*path || !followLinks(path, target)) return 0;
  const std::string stem = nameOf(target).substr(0, kPartStem);
  return LLKFRemoveWriteLeftoversIn(folderOf(target).c_str(), [&](std::string_view start) { return start == stem; });
}

size_t LLKFRemoveWriteLeftoversIn(const char* folder, const std::function<bool(std::string_view)>& owned) {
  if (!folder || !*folder) return 0;
  std::error_code error;
  size_t removed = 0;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::string_view stem = partStemOf(name);
    if (stem.empty() || !owned(stem)) continue;
    // Only a regular file no one holds: a write under way keeps its file locked.
    const std::string leftover = std::string(folder) + "/" + name;
    int fd = open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        unlink(leftover.c_str()) == 0)
      ++removed;
    close(fd);
  }
  return removed;
}

std::string LLKFWriteLeftoverName(const char* path) {
  const std::string place = path ? path : "";
  return folderOf(place) + "/" + partPrefix(place) + PartFile::randomPart();
}

std::string LLKFFileKindText(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return "a regular file";
    case S_IFDIR:
      return "a folder";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
  }
  return "not a file of a known kind";
}

std::string LLKFBrokenLinkCause(const char* path) {
  struct stat status {};
  if (!path || !*path || lstat(path, &status) != 0 || !S_ISLNK(status.st_mode) || stat(path, &status) == 0) return {};
  if (errno == ELOOP) return "is a symbolic link that leads round in a loop";
  if (errno == ENOENT) return "is a symbolic link whose target is missing";
  return {};
}

std::string LLKFByteCountText(size_t bytes) {
  if (bytes != 0 && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes != 0 && bytes % (size_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return LLKFCountText(bytes, "byte", "bytes");
}

namespace {

// The file behind a descriptor, opened only when it is a regular file of at most limit bytes:
// opened without waiting, so that a pipe with no writer is refused rather than waited on. Each
// step that fails says why.
struct ReadableFile {
  int fd = -1;
  struct stat status {};
  std::string why;

  ~ReadableFile() {
    if (fd >= 0) close(fd);
  }
  bool open(const char* path, size_t limit) {
    if (!path || !*path) return refuse("no path");
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == ELOOP || errno == ENOENT))
      if (std::string cause = LLKFBrokenLinkCause(path); !cause.empty()) return refuse(std::move(cause));
    if (fd < 0 || fstat(fd, &status) != 0) return refuse(std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(status.st_mode)) return refuse("is a folder");
    if (!S_ISREG(status.st_mode)) return refuse("is not a regular file");
    if (uint64_t(status.st_size) > limit) return tooLarge(limit);
    return true;
  }
  // Bytes read into the buffer: 0 at the end, -1 on a failure.
  ssize_t read(char* buffer, size_t size) {
    for (;;) {
      ssize_t got = ::read(fd, buffer, size);
      if (got >= 0) return got;
      if (errno != EINTR) {
        refuse(std::string("cannot be read: ") + std::strerror(errno));
        return -1;
      }
    }
  }
  bool tooLarge(size_t limit) { return refuse("is larger than " + LLKFByteCountText(limit)); }
  bool refuse(std::string cause) {
    why = std::move(cause);
    return false;
  }
  // False, with why in *reason when given.
  bool failed(std::string* reason) {
    if (reason) *reason = std::move(why);
    return false;
  }
};

}  // namespace

bool LLKFReadFile(const char* path, std::string& contents, std::string* reason, size_t limit) {
  ReadableFile file;
  if (!file.open(path, limit)) return file.failed(reason);
  std::string bytes(size_t(file.status.st_size), '\0');
  size_t length = 0;
  // A file that grows while it is read is read up to one byte past the limit, then refused.
  while (length <= limit) {
    if (length == bytes.size()) bytes.resize(std::min(limit + 1, bytes.size() + 65536));
    ssize_t got = file.read(bytes.data() + length, bytes.size() - length);
    if (got < 0) return file.failed(reason);
    if (got == 0) break;
    length += size_t(got);
  }
  if (length > limit) {
    file.tooLarge(limit);
    return file.failed(reason);
  }
  bytes.resize(length);
  contents = std::move(bytes);
  return true;
}

bool LLKFReadFileInPieces(const char* path, const std::function<void(std::string_view piece)>& take,
                          std::string* reason, size_t limit) {
  ReadableFile file;
  if (!file.open(path, limit)) return file.failed(reason);
  constexpr size_t kPiece = 65536;
  const std::unique_ptr<char[]> piece(new char[kPiece]);
  size_t length = 0;
  for (;;) {
    ssize_t got = file.read(piece.get(), kPiece);
    if (got < 0) return file.failed(reason);
    if (got == 0) return true;
    // A file that grows while it is read is refused once it passes the limit.
    if ((length += size_t(got)) > limit) {
      file.tooLarge(limit);
      return file.failed(reason);
    }
    take(std::string_view(piece.get(), size_t(got)));
  }
}

std::string LLKFTakeString(char* allocated) {
  if (!allocated) return {};
  std::unique_ptr<char, decltype(&std::free)> owned(allocated, &std::free);
  return std::string(owned.get());
}
