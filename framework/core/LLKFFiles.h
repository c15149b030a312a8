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
// loop fail). An existing file that can be written but not replaced (a file mounted over it, as a
// container mounts one: the rename is refused) is written into itself: the complete new text is
// kept beside it first (hidden, "." + its name + ".kept") and removed once written, so that a
// crash in the middle leaves a whole text for LLKFFinishInterruptedWrite. When no file can be made
// beside it (its folder cannot be written, or holds no free inode), or something else holds the
// copy's name (it is never replaced), an existing file is rewritten in place without that copy. Either way the room is taken first and the old text put back when a
// write fails, so a failure leaves the old file whole. False with the one reason; nothing is
// logged unless the old text could not be put back.
bool LLKFWriteFileSafely(const char* path, const void* bytes, size_t length, std::string* reason);
// Whether LLKFWriteFileSafely could write the path now, tried as it would: a file can be made
// beside it and the file can be replaced (it is no mount point, nor immutable or append-only), or
// else the existing file opens for writing; false with the reason.
bool LLKFCanWriteFile(const char* path, std::string* reason);
// What LLKFFinishInterruptedWrite found beside a file and did with it.
struct LLKTKeptCopy {
  enum class Outcome {
    none,      // no copy was there
    finished,  // the file was cut short: the copy was written into it and removed
    removed,   // the copy held the file's own text (the write had ended): removed
    setAside,  // not the unfinished work of a write into the file: moved to a free name, never applied
    left,      // as setAside, or a cut file that could not be finished, but the copy could not be moved
  };
  Outcome outcome = Outcome::none;
  // What was found and done, as a sentence for the log and the window ("" for none).
  std::string said;
};
// Finishes a write into the file itself (LLKFWriteFileSafely) that a crash cut short, and only
// that: the copy kept beside the file the path leads to is written into it when the copy is a
// regular file of at most limit bytes that whole() takes, and the file is a regular file of at
// most limit bytes that whole() refuses (cut, or empty). A copy of the file's own text is removed.
// Any other copy (beside a file that reads whole or is missing, itself cut, empty, too large, a
// link, a folder, a FIFO) is no such write's unfinished work: it is never applied, and is moved
// aside under the first free name of its own + ".unused" (LLKFMoveAside), or left where it cannot
// be moved. whole(text, why) tells whether a text is a whole document, why not in *why.
LLKTKeptCopy LLKFFinishInterruptedWrite(const char* path, size_t limit,
                                        const std::function<bool(std::string_view, std::string*)>& whole);
// Moves what is at the path (a symbolic link itself, not what it leads to) to the first of base,
// base.1, base.2, ... that nothing holds (a link that leads nowhere holds its name), never
// replacing anything. The name taken; "" with errno when it could not be moved.
std::string LLKFMoveAside(const char* path, const std::string& base);
// Makes the folder and those above it that are missing. False with the true cause when it cannot
// be had, naming the part of the path in the way: "P is a symbolic link to T, which does not
// exist", "P is a symbolic link that leads round in a loop", "P is a regular file, not a folder",
// else "cannot make the folder P: <system error>".
bool LLKFMakeFolder(const char* path, std::string* reason);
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
// The same file handed over in order, a piece of at most 64 KiB at a time, for a reader that needs
// never hold it whole (a checksum); false as LLKFReadFile, once or before the pieces were handed.
bool LLKFReadFileInPieces(const char* path, const std::function<void(std::string_view piece)>& take,
                          std::string* reason = nullptr, size_t limit = kLLKReadFileLimit);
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
