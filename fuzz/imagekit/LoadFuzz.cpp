// The image loader on untrusted bytes. Input: one byte picking the format, then the file's bytes.
// They are loaded from memory and as a file (a file in memory, read as the loader reads any file,
// only as far as the image goes): both must answer alike, the same pixels when they load.
#include "imagekit/IMKFImageLoad.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The path of a file that holds the bytes (and nothing after them).
const char* fileHolding(const uint8_t* bytes, size_t size) {
  static const int fd = memfd_create("imagekit_load_fuzz", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, bytes, size, 0) != static_cast<ssize_t>(size)) std::abort();
  return path.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > INT32_MAX) return 0;
  const uint32_t format = data[0] % 7;
  Ref<LLKCData> pixels;
  uint32_t width = 0, height = 0;
  const int fromMemory =
      IMKFImageLoadFromMemory(data + 1, static_cast<int32_t>(size - 1), format, &pixels, &width, &height);
  if (fromMemory == 0) {
    const uint64_t channels = IMKFPixelSize(format) == 4 ? 4 : 3;
    if (!pixels || pixels->length() != uint64_t{width} * height * channels) std::abort();
  }
  if (format == 0) return 0;  // a file cannot be loaded as JPEG bytes
  Ref<LLKCData> filePixels;
  uint32_t fileWidth = 0, fileHeight = 0;
  const int fromFile =
      IMKFImageLoadFromFile(fileHolding(data + 1, size - 1), format, &filePixels, &fileWidth, &fileHeight);
  if (fromFile != fromMemory) std::abort();
  if (fromFile == 0 && (fileWidth != width || fileHeight != height || filePixels->length() != pixels->length() ||
                        std::memcmp(filePixels->bytes(), pixels->bytes(), pixels->length()) != 0))
    std::abort();
  return 0;
}
