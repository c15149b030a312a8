// Loading images. The kit reads the two formats the system takes in, each chosen by its
// signature and decoded by the library that keeps it: JPEG by libjpeg, PNG by libpng. Every other
// file is refused unread, however its name ends: general decoders of many formats have crashed and
// looped for ever on a hundred crafted bytes. The size a header announces is checked before any
// pixel is decoded, and a file is read only as far as decoding needs: a picture followed by
// gigabytes costs what the picture costs.
#include "imagekit/IMKFImageLoad.h"

#include "framework/core/LLKFFiles.h"
#include "imagekit/IMKFImageConvert.h"
#include "imagekit/IMKFImageFormat.h"
#include "imagekit/IMKJPEGDecoding.h"
#include "imagekit/IMKPNGDecoding.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Decoded pixels from the C allocator, in the asked format, or none and why.
struct Decoded {
  int result = IMKResultUndecodable;
  uint8_t* pixels = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  bool cmyk = false;  // libjpeg delivered the stream's CMYK channels
};

int channelsFor(uint32_t format) { return IMKFPixelSize(format) == 4 ? 4 : 3; }

// The decoders here deliver RGB or RGBA; the other formats are reordered in place.
void reorderFromRGB(uint8_t* pixels, uint64_t count, uint32_t format) {
  switch (format) {
    case IMKPixelFormatBGR:
      IMKFImageConvertRGB2BGR(pixels, pixels, count);
      break;
    case IMKPixelFormatBGRA:
      IMKFImageConvertRGBA2BGRA(pixels, pixels, count);
      break;
    case IMKPixelFormatARGB:
      IMKFImageConvertRGBA2ARGB(pixels, pixels, count);
      break;
    default:
      break;
  }
}

uint8_t* rowsInNewBuffer(void* context, uint32_t width, uint32_t height, uint64_t rowBytes, bool cmyk,
                         uint64_t* stride) {
  Decoded& decoded = *static_cast<Decoded*>(context);
  if (IMKFImageHasTooManyPixels(width, height)) {
    decoded.result = IMKResultTooLarge;
    return nullptr;
  }
  decoded.pixels = static_cast<uint8_t*>(std::malloc(rowBytes * height));
  if (!decoded.pixels) {
    decoded.result = IMKResultNoMemory;
    return nullptr;
  }
  decoded.width = width;
  decoded.height = height;
  decoded.cmyk = cmyk;
  *stride = rowBytes;
  return decoded.pixels;
}

// JPEG files store CMYK inverted (as Adobe writes it): each colour is its channel scaled by K.
// Rewritten in place front to back: a pixel never grows beyond the four bytes it came in.
void cmykToFormat(uint8_t* pixels, uint64_t count, uint32_t format) {
  const int channels = channelsFor(format);
  auto scaled = [](uint8_t channel, uint8_t k) { return static_cast<uint8_t>((channel * k + 127) / 255); };
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* cmyk = pixels + i * 4;
    const uint8_t rgba[4] = {scaled(cmyk[0], cmyk[3]), scaled(cmyk[1], cmyk[3]), scaled(cmyk[2], cmyk[3]), 255};
    std::memcpy(pixels + i * channels, rgba, channels);
  }
  reorderFromRGB(pixels, count, format);
}

// The name the decoders' messages go under.
const char* readerOf(const IMKTEncodedSource& source) {
  return source.file ? "IMKFImageLoadFromFile" : "IMKFImageLoadFromMemory";
}

Decoded decodeJPEG(const IMKTEncodedSource& source, uint32_t format) {
  Decoded decoded;
  const int result =
      IMKFDecodeJPEG(source, readerOf(source), IMKFJPEGColorSpaceFor(format), true, true, rowsInNewBuffer, &decoded);
  if (result != IMKResultDone) {
    std::free(decoded.pixels);
    // A size refused by rowsInNewBuffer keeps the reason it set there.
    return {result == IMKResultUndecodable ? decoded.result : result};
  }
  decoded.result = IMKResultDone;
  if (decoded.cmyk) cmykToFormat(decoded.pixels, uint64_t{decoded.width} * decoded.height, format);
  return decoded;
}

Decoded decodePNG(const IMKTEncodedSource& source, uint32_t format) {
  Decoded decoded;
  decoded.result =
      IMKFDecodePNG(source, readerOf(source), channelsFor(format), &decoded.pixels, &decoded.width, &decoded.height);
  if (decoded.result == IMKResultDone)
    reorderFromRGB(decoded.pixels, uint64_t{decoded.width} * decoded.height, format);
  return decoded;
}

// The decoder is chosen by the signature at the head of the stream (its first bytes).
Decoded decode(const IMKTEncodedSource& source, const uint8_t* head, uint64_t headLength, uint32_t format) {
  if (IMKFLooksLikeJPEG(head, headLength)) return decodeJPEG(source, format);
  if (IMKFLooksLikePNG(head, headLength)) return decodePNG(source, format);
  return {};
}

// Decodes the regular file at path, open as fd (taken over and closed): its head first, then the
// stream from its start.
Decoded decodeFile(const char* path, int fd, uint32_t format) {
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    close(fd);
    return {IMKResultNoMemory};
  }
  uint8_t head[8];
  const size_t headLength = std::fread(head, 1, sizeof head, file);
  Decoded decoded;
  if (std::fseek(file, 0, SEEK_SET) == 0) decoded = decode({.file = file, .name = path}, head, headLength, format);
  std::fclose(file);
  return decoded;
}

// Hands the decoded pixels to a data object and the outs; the outs change only on success.
int deliver(const Decoded& decoded, uint32_t format, Ref<LLKCData>* data, uint32_t* width, uint32_t* height) {
  if (decoded.result != IMKResultDone) return decoded.result;
  const uint64_t length = uint64_t{decoded.width} * decoded.height * channelsFor(format);
  Ref<LLKCData> made = LLKCData::dataWithBytesNoCopy(decoded.pixels, length, true);
  if (!made) {
    std::free(decoded.pixels);
    return IMKResultNoMemory;
  }
  *data = std::move(made);
  *width = decoded.width;
  *height = decoded.height;
  return IMKResultDone;
}

}  // namespace

extern "C" int IMKFImageLoadFromFile(const char* path, uint32_t format, Ref<LLKCData>* data, uint32_t* width,
                                     uint32_t* height) {
  if (format == IMKPixelFormatJPEG) return IMKResultInvalid;
  struct stat status {};
  if (!path || stat(path, &status) != 0) return IMKResultIOFailed;
  if (!data || !width || !height) return IMKResultInvalid;
  // Only regular files: a pipe or a device would be read for ever (or wait for a writer). What is
  // opened is what is checked (a FIFO put in the file's place is not waited on).
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return IMKResultUndecodable;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return IMKResultUndecodable;
  }
  return deliver(decodeFile(path, fd, format), format, data, width, height);
}

extern "C" int IMKFImageLoadFromMemory(const uint8_t* bytes, int32_t length, uint32_t format, Ref<LLKCData>* data,
                                       uint32_t* width, uint32_t* height) {
  if (!bytes || length <= 0) return IMKResultUndecodable;
  if (!data || !width || !height) return IMKResultInvalid;
  const IMKTEncodedSource source{bytes, static_cast<uint64_t>(length)};
  return deliver(decode(source, bytes, source.length, format), format, data, width, height);
}

namespace {

// Why the path leads to no file that can be opened (result 5): a broken link is no missing file.
std::string unreachable(const char* path) {
  if (std::string cause = LLKFBrokenLinkCause(path); !cause.empty()) return "the file " + cause;
  struct stat status {};
  if (!path || !*path || (stat(path, &status) != 0 && (errno == ENOENT || errno == ENOTDIR)))
    return "the file does not exist";
  return std::string("the file cannot be reached: ") + std::strerror(errno);
}

}  // namespace

std::string IMKFImageLoadFailure(int result, const char* path) {
  static const std::string tooLarge = "it has more than " + std::to_string(kIMKLargestImagePixels) +
                                      " pixels, the most an image may have";
  static const std::string tooManyScans =
      "it has more than " + std::to_string(kIMKLargestJPEGScans) + " scans, the most a JPEG image may have";
  static const std::string sideTooLong =
      "it has a side of more than " + std::to_string(kIMKLargestJPEGSide) + " pixels, the most a JPEG image may have";
  struct stat status {};
  switch (result) {
    case IMKResultDone:
      return {};
    case IMKResultIOFailed:
      return unreachable(path);
    case IMKResultUndecodable:
      if (path && stat(path, &status) == 0 && !S_ISREG(status.st_mode))
        return "the file is " + LLKFFileKindText(status.st_mode) + ", not a regular file";
      return "it is no JPEG or PNG image that can be decoded";
    case IMKResultTooLarge:
      return tooLarge;
    case IMKResultTooManyScans:
      return tooManyScans;
    case IMKResultSideTooLong:
      return sideTooLong;
    case IMKResultNoMemory:
      return "out of memory";
    case IMKResultInvalid:
      return "the pixel format is unknown";
    default:
      return "the loader failed";
  }
}
