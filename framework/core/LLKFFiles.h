#pragma once
// Files and paths. Paths are UTF-8 C strings; the functions that return a path return a block
// from malloc that the caller frees with free() (LLKFTakeString does that for C++ callers).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

extern "C" {
// The user's preferences folder: $VESKO_CONFIG_DIR when set (tests), else $XDG_CONFIG_HOME when
// set and absolute, else ~/.config. Null when there is no home folder.
char* LLKFGetPreferencesPath(void);
// $HOME, else the password database's home folder; null when neither is known.
char* LLKFGetUserHomePath(void);
// The path made absolute against the working folder and cleaned of "." and ".." parts; the
// file need not exist. Null for a null or empty path.
char* LLKFRelativeToAbsolutePath(const char* path);
// True when something exists at the path.
bool LLKFDoesFilePathExists(const char* path);
// The last part of a path (a pointer into it): "b.json" for "/a/b.json"; null for null.
const char* LLKFStringGetFilenameFromPath(const char* path);
// Writes the bytes to a file in the same folder, flushes it to disk and renames it over the path,
// so a crash never leaves half a file (a symbolic link at the path is replaced, never written
// through). The file has no name until it is complete where the file system allows (O_TMPFILE),
// else a hidden one that fits beside every name that fits: "." + the start of the name + ".part-"
// + six random characters; LLKFRemoveWriteLeftovers clears those a crash left. True when the file
// is in place; false with errno telling why.
bool LLKFWriteFileAtomically(const char* path, const void* bytes, size_t length);
// The same for a file that must not be there yet: never replaces one. False when the file cannot
// be written, *exists (when given) telling whether that is because something is at the path.
bool LLKFWriteNewFileAtomically(const char* path, const void* bytes, size_t length, bool* exists);
}

// Writes the file atomically (LLKFWriteFileAtomically) through the symbolic links at the path: the
// file they lead to is replaced beside itself and the links are kept (links that go round in a
// loop fail). When no file can be made beside it (its folder cannot be written, or holds no free
// inode), an existing file is rewritten in place: the room is taken first and the old text put
// back when a write fails, so a failure always leaves the old file whole (only a crash in the
// middle may leave it half written). False with the one reason; nothing is logged unless the old
// text could not be put back.
bool LLKFWriteFileSafely(const char* path, const void* bytes, size_t length, std::string* reason);
// Whether LLKFWriteFileSafely could write the path now (a file can be made beside it, or the
// existing file opened for writing); false with the reason.
bool LLKFCanWriteFile(const char* path, std::string* reason);
// Removes the temporary files that writes of the path (through its links, as LLKFWriteFileSafely
// writes) cut short by a crash left beside it: only files named as this kit names them, and only
// those that no one is writing now. How many were removed.
size_t LLKFRemoveWriteLeftovers(const char* path);
// The same in one pass over a folder, for the files of it whose names owned takes (it is given the
// start of the name that a temporary file keeps: the whole name unless that is very long).
size_t LLKFRemoveWriteLeftoversIn(const char* folder, const std::function<bool(std::string_view)>& owned);
// Writes the bytes into the open file from its start, over what it held, going on where a write
// was cut short; false with errno.
bool LLKFWriteAll(int fd, const void* bytes, size_t length);
// A fresh hidden name beside the path as this kit names its temporary files (nothing is made
// there), for a writer of its own whose files a crash may leave: LLKFRemoveWriteLeftovers clears
// them once no one holds them locked.
std::string LLKFWriteLeftoverName(const char* path);

// The largest file LLKFReadFile reads: solutions, settings and documents are far smaller.
inline constexpr size_t kLLKReadFileLimit = size_t{256} << 20;

// The whole file; false when it cannot be read, with the reason ("is a folder", "is not a
// regular file", "is a symbolic link that leads round in a loop", "is larger than 256 MiB" or the
// limit given, "cannot be read: <system error>"). Only regular files are read: a pipe would wait
// for a writer for ever, a device could never end.
bool LLKFReadFile(const char* path, std::string& contents, std::string* reason = nullptr,
                  size_t limit = kLLKReadFileLimit);
// What kind of thing a file mode (st_mode) names, as messages say it: "a regular file", "a
// folder", "a FIFO", "a character device", "a block device", "a socket", "a symbolic link".
std::string LLKFFileKindText(unsigned mode);
// Why the path, a symbolic link, leads to no file, as messages say it after the path: "is a symbolic
// link that leads round in a loop" (or through more links than the kernel follows), "is a symbolic
// link whose target is missing"; "" when the path is no such link (a missing file is the caller's to
// word).
std::string LLKFBrokenLinkCause(const char* path);
// A number of bytes as people read it: "8 MiB", "64 KiB", "100 bytes".
std::string LLKFByteCountText(size_t bytes);
// A path returned by the functions above as a string, the block freed; "" for null.
std::string LLKFTakeString(char* allocated);
