// PNG decoding on libpng. libpng reports fatal errors by a long jump back to the setjmp of the
// reading step, so between them there are only C frames and trivially destructible locals; what
// must outlive the jump lives in the caller's record.
#include "imagekit/IMKDecoderLog.h"
#include "imagekit/IMKFImageFormat.h"
#include "imagekit/IMKPNGDecoding.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <string>

namespace {

struct Source {
  IMKTEncodedSource encoded;
  uint64_t at;  // bytes read so far from memory
};

struct Reading {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Source source{};
  const char* reader = nullptr;
  int channels = 0;
  int warnings = 0;
  int result = IMKResultUndecodable;
  uint8_t* pixels = nullptr;
  png_bytep* rows = nullptr;
  uint32_t width = 0, height = 0;
};

void readSource(png_structp png, png_bytep out, size_t count) {
  Source& source = *static_cast<Source*>(png_get_io_ptr(png));
  const IMKTEncodedSource& encoded = source.encoded;
  if (encoded.file) {
    if (std::fread(out, 1, count, encoded.file) != count) png_error(png, "the file ends early");
    return;
  }
  if (count > encoded.length - source.at) png_error(png, "the file ends early");
  std::memcpy(out, encoded.bytes + source.at, count);
  source.at += count;
}

// libpng allocates an ancillary chunk (text, a colour profile) whole, at the length its header
// says, before it reads a byte of it: a crafted length would take gigabytes for a file that ends at
// once. Nothing it needs for the largest image allowed (a row of 16-bit RGBA, its zlib window) comes
// near this bound; an allocation past it fails as libpng's out-of-memory does, and the file is
// refused.
constexpr png_alloc_size_t kLargestLibpngAllocation = 256u << 20;

png_voidp boundedMalloc(png_structp, png_alloc_size_t size) {
  return size > kLargestLibpngAllocation ? nullptr : std::malloc(size);
}
void libpngFree(png_structp, png_voidp memory) { std::free(memory); }

// The caller says what went wrong and names the file; libpng's own words would only be noise.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng warns of what it passes over and decodes on without: a damaged transparency chunk, for
// one, is dropped and the picture loads opaque. Said in the log, as the JPEG reader says its
// warnings; a crafted file of a million damaged chunks logs the first few and their count.
constexpr int kMostLoggedWarnings = 8;

void onWarning(png_structp png, png_const_charp text) {
  Reading& reading = *static_cast<Reading*>(png_get_error_ptr(png));
  if (++reading.warnings <= kMostLoggedWarnings) IMKFDecoderLog(reading.reader, reading.source.encoded.name, text);
}

void logUnloggedWarnings(const Reading& reading) {
  if (reading.warnings <= kMostLoggedWarnings) return;
  const std::string more = std::to_string(reading.warnings - kMostLoggedWarnings) + " more warnings";
  IMKFDecoderLog(reading.reader, reading.source.encoded.name, more.c_str());
}

// Only the kit's own bound on an image's size refuses a picture: libpng's default of 1 000 000
// pixels a side would refuse a valid 1 000 001 x 24 one. Its bounds on ancillary chunks (how many
// are kept, how large one may inflate to) stay: past them a chunk is dropped with a warning, never
// the picture.
void setLimits(png_structp png) { png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX); }

// Reads the header, checks the size and decodes the rows into reading.pixels.
void readImage(Reading& reading) {
  if (setjmp(png_jmpbuf(reading.png))) return;
  png_structp png = reading.png;
  png_infop info = reading.info;
  png_set_read_fn(png, &reading.source, readSource);
  setLimits(png);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
  if (IMKFImageHasTooManyPixels(width, height)) {
    reading.result = IMKResultTooLarge;
    return;
  }
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  if (reading.channels == 4 && !alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  if (reading.channels == 3 && alpha) png_set_strip_alpha(png);
  (void)png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const uint64_t rowBytes = uint64_t{width} * uint64_t(reading.channels);
  if (png_get_rowbytes(png, info) != rowBytes) return;
  reading.pixels = static_cast<uint8_t*>(std::malloc(rowBytes * height));
  reading.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!reading.pixels || !reading.rows) {
    reading.result = IMKResultNoMemory;
    return;
  }
  for (uint64_t y = 0; y < height; ++y) reading.rows[y] = reading.pixels + y * rowBytes;
  png_read_image(png, reading.rows);
  reading.width = width;
  reading.height = height;
  reading.result = IMKResultDone;
}

}  // namespace

int IMKFDecodePNG(const IMKTEncodedSource& source, const char* reader, int channels, uint8_t** pixels, uint32_t* width,
                  uint32_t* height) {
  // libpng checks the signature of a file itself as it reads it.
  if (source.empty() || (!source.file && !IMKFLooksLikePNG(source.bytes, source.length)) ||
      (channels != 3 && channels != 4))
    return IMKResultUndecodable;
  Reading reading;
  reading.source = {source, 0};
  reading.reader = reader;
  reading.channels = channels;
  reading.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reading, onError, onWarning, nullptr, boundedMalloc,
                                         libpngFree);
  if (!reading.png) return IMKResultNoMemory;
  reading.info = png_create_info_struct(reading.png);
  if (reading.info) readImage(reading);
  else reading.result = IMKResultNoMemory;
  png_destroy_read_struct(&reading.png, reading.info ? &reading.info : nullptr, nullptr);
  logUnloggedWarnings(reading);
  std::free(reading.rows);
  if (reading.result != IMKResultDone) {
    std::free(reading.pixels);
    return reading.result;
  }
  *pixels = reading.pixels;
  *width = reading.width;
  *height = reading.height;
  return IMKResultDone;
}
