/*
 * Moves byte offsets across UTF-8 characters by skipping continuation bytes, and rebuilds text
 * character by character into valid, NUL-free UTF-8 within a byte limit.
 */
#include "ui/widgets/QELFTextUTF8.h"

#include "ui/gl/OGLF.h"
#include "ui/gl/OGLTextIterator.h"

namespace {

// Continuation bytes have the top bits 10; every other byte starts a character.
bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

size_t QELFUTF8Next(std::string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  ++offset;
  while (offset < text.size() && continuation(text[offset])) ++offset;
  return offset;
}

size_t QELFUTF8Previous(std::string_view text, size_t offset) {
  offset = QELFUTF8Floor(text, offset);
  if (offset == 0) return 0;
  --offset;
  while (offset > 0 && continuation(text[offset])) --offset;
  return offset;
}

size_t QELFUTF8Floor(std::string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  while (offset > 0 && continuation(text[offset])) --offset;
  return offset;
}

std::string QELFUTF8Sanitized(std::string_view text, size_t capacity, bool* cut) {
  if (cut) *cut = false;
  std::string out;
  out.reserve(text.size() < capacity ? text.size() : capacity);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* start = p;
    uint32_t codePoint = OGLFDecodeUTF8(p, end);
    if (codePoint == 0) continue;
    // A sequence decoded whole is kept as it stands; a malformed one consumed a single byte.
    std::string_view piece(start, static_cast<size_t>(p - start));
    char encoded[7];
    // A U+FFFD that came from a single byte marks malformed input and is replaced by its encoding;
    // one spelled out in the text is kept as it stands.
    if (codePoint == 0xFFFD && piece.size() == 1) piece = OGLFCodePointToUTF8(0xFFFD, encoded);
    // No character is split: with capacity 4, "ab" followed by a three-byte character stops at
    // "ab", since 2 + 3 > 4.
    if (out.size() + piece.size() > capacity) {
      if (cut) *cut = true;
      break;
    }
    out.append(piece);
  }
  return out;
}
