#pragma once
// The journal of files written together (FilesTogether.h) as text: what a run writes beside its
// first place, and what a later run reads back from it. Reading is a function of the bytes alone
// (no file is looked at), since anyone who can write in the folder can put a journal there.
//
// The text: a line a place, "<place>\t<second name>\t<mark>", the second name empty when the place
// was empty and the mark "<inode>:<size>:<seconds>.<nanoseconds>" of the file made for it, in
// decimal as std::to_string writes it; then the line "whole".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dataset {

// What tells a file a run made from any other, even one at the same inode later: its inode, size
// and modification time, which a rename keeps and any change of its bytes or its place's file
// does not.
struct FileMark {
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t seconds = 0;  // before 1970 when negative
  uint32_t nanoseconds = 0;
  bool operator==(const FileMark&) const = default;
};

// One place of a journal and the second name of what was in it ("": it was empty), both names
// of the journal's folder, with the mark of the file the run put there.
struct JournalEntry {
  std::string place, aside;
  FileMark made;
  bool operator==(const JournalEntry&) const = default;
};

// The text a run writes for the entries.
std::string journalText(const std::vector<JournalEntry>& entries);

// What a journal's text says.
struct JournalReading {
  enum class Kind {
    whole,    // its run may have replaced places: entries tell how to put them back
    cut,      // no "whole" line: its run ended before it replaced anything
    refused,  // whole, but a line is none that a write makes: cause says which and why
  };
  Kind kind = Kind::cut;
  std::vector<JournalEntry> entries;  // of a whole journal
  std::string cause;                  // of a refused one: "line <n>: <why>"
};

// The journal of the text, its places taken only where owned takes them: each line read whole or
// the journal refused. A place is a plain name of the folder (no "/", no "." or ".." nor NUL) and
// named once; a second name is one of its place's hidden temporary names (LLKFWriteLeftoverName);
// a mark is whole and written as journalText writes it. A text whose last line is not "whole"
// (ended by a newline) is cut, whatever its lines hold: its run replaced nothing, so nothing of
// it is read.
JournalReading readJournalText(std::string_view text, const std::function<bool(std::string_view)>& owned);

}  // namespace dataset
