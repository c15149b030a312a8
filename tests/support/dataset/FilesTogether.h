#pragma once
// Files that belong together (a picture and its annotations) replaced together: whether a write
// fails or its run is ended at any step (by any signal, kill -9 among them), the places hold all the
// old files or all the new ones once the next run has begun, never some of each (but for a place
// someone else changed since, which is theirs and left as it stands).
//
// The protocol, for files F1..Fn to be put in places P1..Pn of one folder:
//  1. each Fi is written and flushed under a hidden name beside Pi;
//  2. what is in each Pi gets a second hidden name (a hard link: it stays in Pi too);
//  3. a journal beside P1 (its text: Journal.h) records each place with its second name (or that it
//     was empty) and what tells Fi (its inode, size and time), then "whole", and is flushed: from here the old files
//     can always be put back;
//  4. each Fi is renamed into Pi;
//  5. the journal is removed: from here the new files stand;
//  6. the second names are removed.
// A whole journal found later means the run ended in 3 to 5: where a place still holds Fi as it was
// made, the old file is put back from its second name (a place that was empty is emptied); a place
// that holds anything else since is left as it stands; and the journal is removed. A journal
// without its "whole" line means the run ended before 4, when no place had changed: it is removed.
// The hidden files of 1 and 2 are named as the core kit names its temporary files
// (LLKFWriteLeftoverName), those of 1 locked while their writer lives, so that
// LLKFRemoveWriteLeftoversIn clears what a run left once no journal names it; a journal is locked
// by its writer in the same way.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dataset {

struct PlannedFile {
  std::string path;
  std::string_view bytes;
};

// Puts the files in their places as the protocol above says; a symbolic link in a place is
// replaced, never written through, and a regular file there gives its mode to the new one. False,
// with "<path>: <system error>" in *why, when any file cannot be written or put in place; what was
// in the places is then put back (and should that fail too, *why says so, and the journal is kept
// for the next run to put it back).
bool writeFilesTogether(const std::vector<PlannedFile>& files, std::string* why);

// What restoreFilesTogether found.
struct Restored {
  size_t sets = 0;                    // sets of files put back as they were before a run ended
  size_t removed = 0;                 // journals of runs that ended before they replaced anything
  std::vector<std::string> left;      // what was left as it stands, and why: a place changed since
                                      // its run ended, or no journal at a journal's name
  std::vector<std::string> problems;  // each journal left standing, and why: in use by a live run,
                                      // could not be put back, or names what no write makes
};

// Step 3's journals in the folder, for places whose names owned takes: each whole one put back,
// each cut short removed. Only what the run made is taken from a place: a place that holds
// anything else since (a file put there, the run's file changed, a link) is left as it stands, and
// said. A journal that readJournalText refuses (a line that names another folder, a place owned
// does not take, a second name that is not a hidden file of its place, a mark not whole) is left
// alone and said with its cause, as is anything at a journal's name that is no regular file of a
// journal's size (never followed). While a journal stands, the hidden files beside its places must
// stay.
Restored restoreFilesTogether(const std::string& folder, const std::function<bool(std::string_view)>& owned);

}  // namespace dataset
