/*
 * Pairs each "jpg" image of a dataset folder with the ".json" file of its basename, and turns
 * annotation files into frames. VSKFCocoFeedViewNext takes the next image through
 * VSKFCocoFeedViewNextFileWithExtension, which advances the folder's own position, and then checks
 * that some entry exists at the annotation name. VSKFCocoFeedReadAnnotations reads a file up to
 * kVSKCocoAnnotationFileLimit and passes its text to VSKFCocoFeedDecodeAnnotations. That function
 * parses the JSON and then converts it to a frame, filling *why at whichever step fails.
 */
#include "app/vision/VSKFCocoFeed.h"

#include <strings.h>
#include <sys/stat.h>

#include "framework/core/JSKCReader.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFRandom.h"
#include "framework/substrate/MRKFTerms.h"

Ref<LLKCFSFile> VSKFCocoFeedViewNextFileWithExtension(LLKCFSFolder& folder, const char* extension, bool random) {
  while (Ref<LLKBFSEntry> entry = folder.nextEntry()) {
    LLKCFSFile* file = entry->asFile();
    if (!file || file->extension() != extension) continue;
    // In random mode a file that loses the draw is skipped for good, so a walk can reach the end
    // and return null even though matching files were there.
    if (!random || LLKFRandomDraw() < 0.5) return Ref<LLKCFSFile>(file);
  }
  return nullptr;
}

bool VSKFCocoFeedViewNext(LLKCFSFolder& folder, Ref<LLKCFSFile>* image, Ref<LLKCFSFile>* annotations, bool random,
                          bool* atEnd) {
  *image = nullptr;
  *annotations = nullptr;
  Ref<LLKCFSFile> jpg = VSKFCocoFeedViewNextFileWithExtension(folder, "jpg", random);
  if (atEnd) *atEnd = !jpg;
  if (!jpg) return false;
  Ref<LLKCFSFile> json = LLKCFSFile::fileWithParent(folder, jpg->basename() + ".json");
  // Anything at the name makes a pair, a link that leads nowhere too: its reader says what is wrong.
  struct stat status {};
  // lstat rather than stat, so a dangling link still counts as present; the pair is refused only
  // when the name has no entry at all.
  if (!json || lstat(json->fullPath().c_str(), &status) != 0) return false;
  *image = std::move(jpg);
  *annotations = std::move(json);
  return true;
}

size_t VSKFCocoFeedImagesPassedOverForTheirNames(const std::string& folderPath) {
  Ref<LLKCFSFolder> folder = LLKCFSFolder::folderWithFullPath(folderPath.c_str());
  size_t count = 0;
  // A separate folder object is listed from its start, so the feed's own folder keeps its
  // position.
  while (Ref<LLKBFSEntry> entry = folder ? folder->nextEntry() : nullptr) {
    LLKCFSFile* file = entry->asFile();
    if (!file) continue;
    const std::string extension = file->extension();
    // Exact lowercase "jpg" is what the feed takes, so it is skipped before the case-insensitive
    // test; "JPG" then matches the "jpg" entry and is counted once.
    if (extension == "jpg") continue;
    for (const char* image : {"jpg", "jpeg", "png"})
      if (strcasecmp(extension.c_str(), image) == 0) ++count;
  }
  return count;
}

Ref<MRKCFrame> VSKFCocoFeedReadAnnotations(const std::string& path, std::string* why) {
  std::string text;
  if (!LLKFReadFile(path.c_str(), text, why, kVSKCocoAnnotationFileLimit)) return nullptr;
  return VSKFCocoFeedDecodeAnnotations(text, why);
}

Ref<MRKCFrame> VSKFCocoFeedDecodeAnnotations(std::string_view text, std::string* why) {
  std::string reason;
  Ref<JSKCFrame> json = JSKCReader::reader()->readFromString(text, &reason);
  if (!json) {
    if (why) *why = JSKCReader::reasonAfterName(reason);
    return nullptr;
  }
  std::string error;
  Ref<MRKCFrame> frame = MRKFJSONDecodeFrame(json.get(), kMRKJSONStrings, &error);
  // The reader refuses what nests deeper than terms may, with its place, before it gets here.
  if (!frame && why) *why = "cannot be decoded: " + (error.empty() ? std::string("out of memory") : error);
  return frame;
}
