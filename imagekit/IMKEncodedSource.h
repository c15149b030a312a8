#pragma once
// Inside the kit: where a decoder reads an encoded image from.
#include <cstdint>
#include <cstdio>

// Bytes in memory, or an open file read from where it stands only as far as decoding needs: what
// follows the image is never read, so a file's length costs neither memory nor time.
struct IMKTEncodedSource {
  const uint8_t* bytes = nullptr;
  uint64_t length = 0;
  std::FILE* file = nullptr;   // when set, bytes and length are not used
  const char* name = nullptr;  // the file's path, named in the decoder's messages (none for bytes)

  bool empty() const { return !file && (!bytes || !length); }
};
