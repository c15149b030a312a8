#pragma once
// Files that belong together (a picture and its annotations) written so that a failure leaves
// every one of them as it was: all are written beside their places first, and only when every one
// is whole are they renamed into them.
#include <string>
#include <string_view>
#include <vector>

namespace dataset {

struct PlannedFile {
  std::string path;
  std::string_view bytes;
};

// Writes every file beside its place, under a hidden name as the core kit names its temporary files
// (LLKFRemoveWriteLeftoversIn clears what a killed run left; a file there keeps its mode), and then renames each into
// its place; a symbolic link in a place is replaced, never written through. While the renames run, what was in each
// place is kept under a second name, so that a rename that fails puts back the ones done before it. False, with
// "<path>: <system error>" in *why, when any file cannot be written or put in place; what was in the places is then as
// it was, and nothing is left beside them.
bool writeFilesTogether(const std::vector<PlannedFile>& files, std::string* why);

}  // namespace dataset
