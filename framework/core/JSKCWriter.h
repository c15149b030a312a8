#pragma once
// Writes a frame as a JSON document, members in their order. What it writes the reader reads back:
// nothing nested deeper than the reader takes, nothing longer than a file the reader takes.
//
// The text is indented two spaces a level, unless that would make it more than three times as long
// as written without any layout (a long list of small numbers, values nested hundreds of levels
// deep): then it is written compactly, on one line.
#include "framework/core/JSKCFrame.h"
#include "framework/core/JSKCReader.h"
#include "framework/core/LLKFFiles.h"

#include <string>

class JSKCWriter : public LLKBObject {
public:
  [[nodiscard]] static Ref<JSKCWriter> writer();

  // Writes through a temporary file in the same folder that then replaces the path, so the old
  // file stays whole when anything fails. False for a null frame, a tree nested deeper than
  // maxDepth (or holding itself), a text longer than maxLength or a failed write.
  bool write(const JSKCFrame* frame, const char* path) const;
  // The document text; false as above, with the reason ("nests deeper than 256 levels", "would
  // take more than 8 MiB") in *reason when given.
  bool writeToString(const JSKCFrame* frame, std::string& text, std::string* reason = nullptr) const;

  // The text as the writer writes a string, without its quotes: what a line cannot show is
  // escaped ("ui.a\u0000b", "a\nb", "say \"hi\""), so a message names a key as it is.
  static std::string escaped(const std::string& text);

  static constexpr unsigned maxDepth = JSKCReader::maxDepth;
  static constexpr size_t maxLength = JSKCReader::maxLength;

private:
  JSKCWriter() = default;
};
