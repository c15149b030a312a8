#pragma once
// Reads a JSON document whose top value is an object into a frame.
#include "framework/core/JSKCFrame.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class JSKCReader : public LLKBObject {
public:
  [[nodiscard]] static Ref<JSKCReader> reader();

  // The frame, or null when the file is missing, unreadable, larger than maxLength, not JSON, holds
  // a number out of range, is nested deeper than maxDepth or not an object at the top; the reason
  // in *reason when given ("is larger than 8 MiB", "not JSON at line 3, column 5: …", "the number
  // 1e400 at line 2, column 7 is out of range", "nests deeper than 256 levels at line 1, column
  // 263", "is not a JSON object"). Never an
  // empty frame in place of a failure. Reading a file that exists and fails logs the reason with
  // the path.
  Ref<JSKCFrame> readFromPath(const char* path, std::string* reason = nullptr) const;
  // With repeated, the path of each key given twice in one object (the last value is kept) is
  // added to it ("ui.timeline.visible").
  Ref<JSKCFrame> readFromString(std::string_view text, std::string* reason = nullptr,
                                std::vector<std::string>* repeated = nullptr) const;

  // A reason of the reader as it reads after the file's name ("labels.json " + it): "is not a
  // JSON object" and "nests deeper than ..." stand as they are, "not JSON at line 3, ..." follows
  // "cannot be used: ".
  static std::string reasonAfterName(const std::string& reason);

  // How many levels arrays and objects may nest, the top object the first.
  static constexpr unsigned maxDepth = 256;
  // The largest document the reader takes: its tree takes up to some fifty times the text's size
  // in memory (a list of small numbers: one object per two bytes), so a file read whole fits well
  // in any machine; settings and documents are far smaller.
  static constexpr size_t maxLength = size_t{8} << 20;

private:
  JSKCReader() = default;
};
