/*
 * Finds the resource and data folders and describes why a path is not a usable folder. Resources
 * are looked up from the running program's location under /proc/self/exe. Problem texts are worded
 * to follow the path they describe. VSKFDataFolderProblem builds on VSKFFolderAbsence, then
 * creates and checks each sample folder. The display form shortens paths under a base to "./...".
 */
#include "app/base/VSKFPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/core/LLKFFiles.h"

namespace {

std::string programFolder() {
  std::error_code error;
  // If the link cannot be read, "" is returned, and so no resource folder is found.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

std::string existingFolder(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) return {};
  // Resolves "..", "." and links so the result is absolute and canonical; an error gives "".
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? std::string() : canonical.string();
}

}  // namespace

std::string VSKFResourcesPath() {
  std::string folder = programFolder();
  if (folder.empty()) return {};
  std::string beside = existingFolder(std::filesystem::path(folder) / "rsc");
  return beside.empty() ? existingFolder(std::filesystem::path(folder) / ".." / "share" / "vesko" / "rsc") : beside;
}

std::string VSKFResourcePath(const std::string& name) {
  std::string folder = VSKFResourcesPath();
  return folder.empty() ? std::string() : folder + "/" + name;
}

std::string VSKFDefaultDataPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/vesko";
  std::string home = LLKFTakeString(LLKFGetUserHomePath());
  return home.empty() ? std::string() : home + "/.local/share/vesko";
}

std::string VSKFFolderAbsence(const std::string& path) {
  // "<file>/" names no file: the path is looked at without the slashes after its last name.
  std::string plain = path;
  while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
  struct stat status {};
  if (::stat(plain.c_str(), &status) == 0)
    return S_ISDIR(status.st_mode) ? ""
           : S_ISREG(status.st_mode) ? "is a file, not a folder"
                                     : "is not a folder";
  // errno is saved at once, since the filesystem calls below may overwrite it.
  const int cause = errno;
  std::error_code error;
  if (cause == ELOOP) return "is a link that leads round in a loop";
  // stat follows links but is_symlink does not, so ENOENT here can mean a dangling link.
  if (cause == ENOENT && std::filesystem::is_symlink(plain, error)) {
    const std::filesystem::path target = std::filesystem::read_symlink(plain, error);
    return "is a link to " + (error ? std::string("a place") : target.string()) + ", which does not exist";
  }
  if (cause == ENOENT) return kVSKFolderGone;
  if (cause == ENOTDIR) {
    // The first part of the path that is there and is no folder.
    std::filesystem::path part;
    // Iterating "/a/f/b" yields "/", "a", "f", "b", so part grows one name at a time.
    for (const std::filesystem::path& name : std::filesystem::path(plain)) {
      part /= name;
      if (std::filesystem::exists(part, error) && !std::filesystem::is_directory(part, error))
        return "cannot be reached: " + part.string() + " is a file";
    }
  }
  // This is reached for other errnos, and for ENOTDIR when no file part was found.
  return std::string("cannot be reached: ") + std::strerror(cause);
}

std::string VSKFDataFolderProblem(const std::string& path) {
  std::error_code error;
  if (const std::string absence = VSKFFolderAbsence(path); !absence.empty()) return path + " " + absence;
  for (const char* name : kVSKSampleFolders) {
    const std::string folder = (std::filesystem::path(path) / name).string();
    // Folders that already exist are not an error; a file in the way is.
    std::filesystem::create_directories(folder, error);
    if (error) return folder + " cannot be made: " + error.message();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return folder + " cannot be written: " + std::strerror(errno);
  }
  return {};
}

std::string VSKFPathDisplayForm(const std::string& path, const std::string& base) {
  // A path equal to the base, or not starting with it, is returned whole.
  if (base.empty() || path.size() <= base.size() || path.compare(0, base.size(), base) != 0) return path;
  if (path[base.size()] != '/' && base.back() != '/') return path;
  // For path "/a/etc/x" with base "/a/etc" or "/a/etc/", the result is "./x"; with a
  // trailing-slash base, the cut starts one earlier so the slash is kept.
  return "." + path.substr(base.back() == '/' ? base.size() - 1 : base.size());
}

std::string VSKFNearestFolder(const std::string& path) {
  std::error_code error, unreadable;
  std::filesystem::path at = path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, error);
  if (at.empty() || error) return {};
  for (;; at = at.parent_path()) {
    // Errors from is_directory count as "not a folder", so the walk moves on to the parent.
    if (std::filesystem::is_directory(at, unreadable)) return at.lexically_normal().string();
    // The root is its own parent, which ends the walk with "".
    if (at == at.parent_path()) return {};
  }
}
