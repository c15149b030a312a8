#include "imagekit/IMKFImageConvert.h"
#include "imagekit/IMKFImageLoad.h"
#include "tests/imagekit/JPEGFixtures.h"
#include "tests/support/CraftedImages.h"
#include "tests/support/OutputCapture.h"

#include <gtest/gtest.h>

#include "tests/support/Sanitized.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// A 3 x 2 picture with `channels` channels (1 grey, 3 RGB, 4 RGBA), distinct bytes.
Bytes picture(int channels) {
  Bytes bytes(size_t(3 * 2 * channels));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(10 + i * 7);
  return bytes;
}

Bytes pngOf(const Bytes& pixels, int channels) {
  Bytes png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<Bytes*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &png, 3, 2, channels, pixels.data(), 3 * channels);
  return png;
}

// A PNG written by libpng: rows of samples of that depth (16-bit ones big-endian), a palette of
// (10, 20, 30) transparent and (40, 50, 60) opaque for palette files.
Bytes pngWritten(uint32_t width, uint32_t height, int depth, int colourType, bool interlaced, const Bytes& samples) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t length) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, depth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color colours[2] = {{10, 20, 30}, {40, 50, 60}};
    png_byte transparent[1] = {0};
    png_set_PLTE(png, info, colours, 2);
    png_set_tRNS(png, info, transparent, 1, nullptr);
  }
  png_write_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows(height);
  Bytes copy = samples;
  for (uint32_t y = 0; y < height; ++y) rows[y] = copy.data() + y * rowBytes;
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

class TempFile {
public:
  explicit TempFile(const Bytes& bytes, const std::string& ending = ".png") {
    path_ = (std::filesystem::temp_directory_path() /
             ("imk-load-" + std::to_string(getpid()) + "-" + std::to_string(counter_++) + ending))
                .string();
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

private:
  static inline int counter_ = 0;
  std::string path_;
};

struct Loaded {
  int result = -1;
  Ref<LLKCData> data;
  uint32_t width = 0, height = 0;
  Bytes bytes() const { return data ? Bytes(data->bytes(), data->bytes() + data->length()) : Bytes{}; }
};

Loaded loadMemory(const Bytes& encoded, uint32_t format) {
  Loaded loaded;
  loaded.result = IMKFImageLoadFromMemory(encoded.data(), static_cast<int32_t>(encoded.size()), format, &loaded.data,
                                          &loaded.width, &loaded.height);
  return loaded;
}

// The peak of the process's resident memory (VmHWM), in KiB.
long residentPeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// What a load answered in a child process of its own, and how far the child's resident peak rose
// while it ran.
struct ChildLoad {
  int result = -1;
  uint32_t width = 0, height = 0;
  long peakRiseKiB = -1;
};

ChildLoad loadInChild(const char* path, uint32_t format) {
  ChildLoad loaded;
  int channel[2];
  if (pipe(channel) != 0) return loaded;
  const pid_t child = fork();
  if (child == 0) {
    // A whole read of a file of gigabytes fails here instead of taking them from a shared machine;
    // the sanitizers' allocators reserve far more address space and never fail, so only the peak
    // tells there.
    if (!kVSKTestSanitized) {
      const rlimit room{rlim_t{768} << 20, RLIM_INFINITY};
      setrlimit(RLIMIT_AS, &room);
    }
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from what is held now
    const long before = residentPeakKiB();
    Ref<LLKCData> data;
    loaded.result = IMKFImageLoadFromFile(path, format, &data, &loaded.width, &loaded.height);
    loaded.peakRiseKiB = residentPeakKiB() - before;
    (void)!write(channel[1], &loaded, sizeof loaded);
    _exit(0);
  }
  close(channel[1]);
  if (child > 0 && read(channel[0], &loaded, sizeof loaded) != sizeof loaded) loaded = {};
  close(channel[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return loaded;
}

// PNG streams written chunk by chunk, of sizes libpng's writer refuses (it holds to its own
// 1 000 000 pixels a side).
void appendUint32(Bytes& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void appendChunk(Bytes& png, const char* type, const Bytes& data) {
  appendUint32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  appendUint32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// The signature and the header of an 8-bit grey picture.
Bytes greyPNGHeader(uint32_t width, uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  appendUint32(header, width);
  appendUint32(header, height);
  header.insert(header.end(), {8, 0, 0, 0, 0});
  appendChunk(png, "IHDR", header);
  return png;
}

// The grey of pixel (x, y) in greyPNG's pictures.
uint8_t greyAt(uint64_t x, uint64_t y) { return static_cast<uint8_t>((x + 3 * y) % 251); }

// A whole 8-bit grey picture of greyAt's pixels.
Bytes greyPNG(uint32_t width, uint32_t height) {
  Bytes rows;
  rows.reserve((uint64_t{width} + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    rows.push_back(0);  // no filter
    for (uint32_t x = 0; x < width; ++x) rows.push_back(greyAt(x, y));
  }
  uLongf length = compressBound(rows.size());
  Bytes data(length);
  if (compress2(data.data(), &length, rows.data(), rows.size(), 1) != Z_OK) return {};
  data.resize(length);
  Bytes png = greyPNGHeader(width, height);
  appendChunk(png, "IDAT", data);
  appendChunk(png, "IEND", {});
  return png;
}

// Where the first chunk of the type starts (its length field) in a PNG stream.
size_t chunkAt(const Bytes& png, const char* type) {
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    if (std::equal(type, type + 4, png.begin() + long(at + 4))) return at;
    at += 12 + uint64_t{length};
  }
  return png.size();
}

}  // namespace

TEST(ImageLoad, DeliversTheAskedFormatWhateverTheFileHolds) {
  const Bytes grey = picture(1), rgb = picture(3), rgba = picture(4);
  struct Case {
    const char* what;
    Bytes file;
    uint32_t format;
    Bytes expectedFirstPixel;
  } cases[] = {
      {"grey as BGR", pngOf(grey, 1), IMKPixelFormatBGR, {10, 10, 10}},
      {"RGBA as BGR", pngOf(rgba, 4), IMKPixelFormatBGR, {24, 17, 10}},
      {"RGBA as BGRA", pngOf(rgba, 4), IMKPixelFormatBGRA, {24, 17, 10, 31}},
      {"RGBA as ARGB", pngOf(rgba, 4), IMKPixelFormatARGB, {31, 10, 17, 24}},
      {"RGB as ARGB", pngOf(rgb, 3), IMKPixelFormatARGB, {255, 10, 17, 24}},
      {"RGB as RGBA", pngOf(rgb, 3), IMKPixelFormatRGBA, {10, 17, 24, 255}},
      {"RGBA as RGB", pngOf(rgba, 4), IMKPixelFormatRGB, {10, 17, 24}},
      {"RGB as format 9 (RGB)", pngOf(rgb, 3), 9, {10, 17, 24}},
  };
  for (const Case& c : cases) {
    TempFile file(c.file);
    Loaded loaded;
    loaded.result = IMKFImageLoadFromFile(file.path(), c.format, &loaded.data, &loaded.width, &loaded.height);
    ASSERT_EQ(loaded.result, 0) << c.what;
    EXPECT_EQ(loaded.width, 3u);
    EXPECT_EQ(loaded.height, 2u);
    const Bytes bytes = loaded.bytes();
    ASSERT_EQ(bytes.size(), 6 * c.expectedFirstPixel.size()) << c.what;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.expectedFirstPixel.size()), c.expectedFirstPixel) << c.what;
    EXPECT_EQ(loadMemory(c.file, c.format).bytes(), bytes) << c.what << " from memory";
  }
}

TEST(ImageLoad, FailuresLeaveTheOutsAlone) {
  const Bytes png = pngOf(picture(3), 3);
  TempFile file(png);
  TempFile junk(Bytes(100, 0x33));
  const std::string missing = std::string(file.path()) + ".missing";
  // A named pipe with no writer: reading it would wait for ever.
  const std::string pipe = std::string(file.path()) + ".pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string folder = std::filesystem::temp_directory_path().string();
  struct Case {
    const char* what;
    const char* path;
    uint32_t format;
    int result;
  } cases[] = {
      {"format 0 of an existing file", file.path(), IMKPixelFormatJPEG, 22},
      {"missing file", missing.c_str(), IMKPixelFormatRGB, 5},
      {"no path", nullptr, IMKPixelFormatRGB, 5},
      {"undecodable file", junk.path(), IMKPixelFormatRGB, 26},
      {"named pipe", pipe.c_str(), IMKPixelFormatRGB, 26},
      {"folder", folder.c_str(), IMKPixelFormatRGB, 26},
  };
  for (const Case& c : cases) {
    Ref<LLKCData> data;
    uint32_t width = 77, height = 88;
    EXPECT_EQ(IMKFImageLoadFromFile(c.path, c.format, &data, &width, &height), c.result) << c.what;
    EXPECT_FALSE(data) << c.what;
    EXPECT_EQ(width, 77u);
    EXPECT_EQ(height, 88u);
  }
  EXPECT_EQ(IMKFImageLoadFromFile(file.path(), IMKPixelFormatRGB, nullptr, nullptr, nullptr), 22);
  std::remove(pipe.c_str());
}

// Files crafted as an attacker would write them, in formats the system does not read (a Softimage
// PIC cut after its packet header once crashed the loader, a Radiance HDR with one run-length row
// header kept it looping for ever) or PNG files whose image data is empty or cut: each is refused,
// from memory and as a file named bad.jpg, and the outs stay untouched. Sizes are checked from the
// header before anything is decoded: a PNG or JPEG announcing 10 000 x 8 000 pixels is refused as
// too large even when what follows its header is junk, and so is a PNG of 2 000 000 pixels a side
// (by the pixels, not by libpng's own bound on a side). A JPEG side longer than libjpeg decodes
// (65 500) is refused by that cause when the pixels are not too many.
TEST(ImageLoad, RefusesEverythingButSoundJPEGAndPNGOfAllowedSize) {
  Bytes hugePNG = craftedImage("png-10000x8000.bin");
  ASSERT_GT(hugePNG.size(), 100u);
  hugePNG.resize(60);
  // A small picture whose frame header announces width x height.
  auto jpegAnnouncing = [](uint16_t width, uint16_t height) {
    Bytes jpeg = encodeJPEG(makeTestPicture(16, 16), 16, 16, {});
    for (size_t at = 2; at + 9 < jpeg.size(); ++at)
      if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
        jpeg[at + 5] = uint8_t(height >> 8), jpeg[at + 6] = uint8_t(height), jpeg[at + 7] = uint8_t(width >> 8),
                  jpeg[at + 8] = uint8_t(width);
        break;
      }
    return jpeg;
  };
  auto headerThenData = [](uint32_t width, uint32_t height) {
    Bytes png = greyPNGHeader(width, height);
    appendChunk(png, "IDAT", {0x78, 0x9C});
    return png;
  };
  struct Case {
    const char* what;
    Bytes file;
    int result;
  } cases[] = {
      {"Softimage PIC, cut", craftedImage("softimage-pic-cut-named-bad.jpg.bin"), 26},
      {"Radiance HDR, one run-length row header", craftedImage("radiance-hdr-one-rle-row.bin"), 26},
      {"PNG with empty image data", craftedImage("png-empty-idat.bin"), 26},
      {"PNG cut inside its image data", craftedImage("png-cut-in-idat.bin"), 26},
      {"GIF", craftedImage("gif-head.bin"), 26},
      {"PSD", craftedImage("psd-head.bin"), 26},
      {"BMP", craftedImage("rgb.bmp.bin"), 26},
      {"TGA", craftedImage("rgba.tga.bin"), 26},
      {"PPM", craftedImage("rgb.ppm.bin"), 26},
      {"PNG of 10000 x 8000", craftedImage("png-10000x8000.bin"), 27},
      {"PNG header of 10000 x 8000, then junk", hugePNG, 27},
      {"JPEG header of 10000 x 8000, then a small image", jpegAnnouncing(10'000, 8'000), 27},
      {"JPEG header of 65 501 x 16, then a small image", jpegAnnouncing(65'501, 16), 34},
      {"JPEG header of 16 x 65 535, then a small image", jpegAnnouncing(16, 65'535), 34},
      {"JPEG header of 65 535 x 65 535, then a small image", jpegAnnouncing(65'535, 65'535), 27},
      {"PNG header of 2 000 000 x 13, then image data", headerThenData(2'000'000, 13), 27},
      {"PNG header of 13 x 2 000 000, then image data", headerThenData(13, 2'000'000), 27},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.file.empty()) << c.what;
    for (uint32_t format : {IMKPixelFormatBGR, IMKPixelFormatRGBA}) {
      const Loaded loaded = loadMemory(c.file, format);
      EXPECT_EQ(loaded.result, c.result) << c.what;
      EXPECT_FALSE(loaded.data) << c.what;
      TempFile file(c.file, "-bad.jpg");
      Ref<LLKCData> data;
      uint32_t width = 77, height = 88;
      EXPECT_EQ(IMKFImageLoadFromFile(file.path(), format, &data, &width, &height), c.result) << c.what;
      EXPECT_FALSE(data) << c.what;
      EXPECT_EQ(width, 77u) << c.what;
      EXPECT_EQ(height, 88u) << c.what;
    }
  }
}

// A sound picture followed by zeros up to gigabytes (sparse files that take no disk): the loader
// reads the header, then only what decoding needs, so the memory a load takes stays near what the
// picture needs (640 x 480 x 3 bytes here), whatever the file's length.
TEST(ImageLoad, ReadsOnlyWhatDecodingNeedsWhateverTheFileLength) {
  const Bytes rgb = makeTestPicture(640, 480);
  const Bytes jpeg = encodeJPEG(rgb, 640, 480, {});
  const Bytes progressive = encodeJPEG(rgb, 640, 480, {.progressive = true});
  const Bytes png = pngWritten(640, 480, 8, PNG_COLOR_TYPE_RGB, false, rgb);
  constexpr long kMostRiseKiB = 32 * 1024;
  struct Case {
    const char* what;
    const Bytes& picture;
    uint64_t length;
  } cases[] = {
      {"JPEG, then zeros up to 2 GB", jpeg, 2'000'000'000},
      {"progressive JPEG, then zeros up to 2 GB", progressive, 2'000'000'000},
      {"PNG, then zeros up to 2 GB", png, 2'000'000'000},
      {"JPEG, then zeros up to 5 GiB", jpeg, uint64_t{5} << 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFile file(c.picture, ".jpg");
    std::filesystem::resize_file(file.path(), c.length);
    const ChildLoad loaded = loadInChild(file.path(), IMKPixelFormatBGR);
    EXPECT_EQ(loaded.result, 0) << IMKFImageLoadFailure(loaded.result, file.path());
    EXPECT_EQ(loaded.width, 640u);
    EXPECT_EQ(loaded.height, 480u);
    EXPECT_GE(loaded.peakRiseKiB, 0);
    EXPECT_LE(loaded.peakRiseKiB, kMostRiseKiB);
  }
}

// PNG files of every kind libpng writes come out as eight-bit colour in the asked layout: a
// palette with a transparent entry (also behind text past libpng's bounds on ancillary chunks),
// sixteen-bit samples (their high byte) and an interlaced file.
TEST(ImageLoad, PNGOfEveryKindLoads) {
  const Bytes palette = pngWritten(2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {0, 1});
  const Bytes wide = pngWritten(1, 1, 16, PNG_COLOR_TYPE_RGB, false, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
  Bytes rows;
  for (int i = 0; i < 9 * 9; ++i) rows.insert(rows.end(), {uint8_t(i), uint8_t(200 + i % 50)});
  const Bytes interlaced = pngWritten(9, 9, 8, PNG_COLOR_TYPE_GRAY_ALPHA, true, rows);
  // Text before the palette past libpng's own bounds on ancillary chunks (8 000 000 bytes inflated,
  // 1 000 chunks kept): what is past them is dropped, the picture loads.
  auto behind = [&](const std::vector<std::pair<const char*, Bytes>>& chunks) {
    const long palettes = long(chunkAt(palette, "PLTE"));
    Bytes png(palette.begin(), palette.begin() + palettes);
    for (const auto& [type, data] : chunks) appendChunk(png, type, data);
    png.insert(png.end(), palette.begin() + palettes, palette.end());
    return png;
  };
  Bytes text = {'n', 'o', 't', 'e', 's', 0};
  text.resize(9'000'000, 'x');
  Bytes compressed = {'n', 'o', 't', 'e', 's', 0, 0};
  uLongf length = compressBound(text.size() - 6);
  compressed.resize(7 + length);
  ASSERT_EQ(compress2(compressed.data() + 7, &length, text.data() + 6, text.size() - 6, 9), Z_OK);
  compressed.resize(7 + length);
  const Bytes longText = behind({{"tEXt", text}});
  const Bytes inflatingText = behind({{"zTXt", compressed}});
  const Bytes manyTexts = behind(std::vector<std::pair<const char*, Bytes>>(1100, {"tEXt", {'k', 0, 'v'}}));
  struct Case {
    const char* what;
    const Bytes& file;
    uint32_t format;
    size_t at;  // the pixel compared
    Bytes expected;
  } cases[] = {
      {"palette, transparent entry as BGRA", palette, IMKPixelFormatBGRA, 0, {30, 20, 10, 0}},
      {"palette, opaque entry as RGB", palette, IMKPixelFormatRGB, 1, {40, 50, 60}},
      {"palette behind 9 MB of text as BGRA", longText, IMKPixelFormatBGRA, 0, {30, 20, 10, 0}},
      {"palette behind text that inflates to 9 MB as BGRA", inflatingText, IMKPixelFormatBGRA, 0, {30, 20, 10, 0}},
      {"palette behind 1 100 texts as BGRA", manyTexts, IMKPixelFormatBGRA, 0, {30, 20, 10, 0}},
      {"16-bit as BGR", wide, IMKPixelFormatBGR, 0, {0x9A, 0x56, 0x12}},
      {"interlaced grey and alpha as ARGB", interlaced, IMKPixelFormatARGB, 80, {230, 80, 80, 80}},
  };
  for (const Case& c : cases) {
    const Loaded loaded = loadMemory(c.file, c.format);
    ASSERT_EQ(loaded.result, 0) << c.what;
    const Bytes bytes = loaded.bytes();
    const size_t size = c.expected.size();
    ASSERT_GE(bytes.size(), (c.at + 1) * size) << c.what;
    EXPECT_EQ(Bytes(bytes.begin() + long(c.at * size), bytes.begin() + long((c.at + 1) * size)), c.expected) << c.what;
  }
}

TEST(ImageLoad, FromMemoryTakesFormatZeroAsRGBAndRefusesNoBytes) {
  const Bytes png = pngOf(picture(4), 4);
  const Loaded loaded = loadMemory(png, IMKPixelFormatJPEG);
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.bytes().size(), 18u);
  EXPECT_EQ(loadMemory(Bytes(40, 7), IMKPixelFormatRGB).result, 26);
  Ref<LLKCData> data;
  uint32_t width = 0, height = 0;
  EXPECT_EQ(IMKFImageLoadFromMemory(png.data(), 0, IMKPixelFormatRGB, &data, &width, &height), 26);
  EXPECT_EQ(IMKFImageLoadFromMemory(png.data(), -5, IMKPixelFormatRGB, &data, &width, &height), 26);
  EXPECT_EQ(IMKFImageLoadFromMemory(nullptr, 10, IMKPixelFormatRGB, &data, &width, &height), 26);
}

// JPEG files are decoded by libjpeg straight into the asked layout, with the exact DCT (the fast
// one, kept for motion-JPEG frames, gives other pixels on this picture).
TEST(ImageLoad, JPEGFilesDecodeLikeLibjpeg) {
  const Bytes jpeg = encodeJPEG(makeTestPicture(21, 13), 21, 13, {});
  ASSERT_NE(referenceDecode(jpeg, JCS_EXT_RGB, DCT::exact), referenceDecode(jpeg, JCS_EXT_RGB, DCT::fast));
  for (auto [format, colorSpace] : {std::pair{IMKPixelFormatBGR, JCS_EXT_BGR},
                                    {IMKPixelFormatARGB, JCS_EXT_ARGB},
                                    {IMKPixelFormatRGB, JCS_EXT_RGB}}) {
    TempFile file(jpeg);
    Loaded loaded;
    loaded.result = IMKFImageLoadFromFile(file.path(), format, &loaded.data, &loaded.width, &loaded.height);
    ASSERT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.width, 21u);
    EXPECT_EQ(loaded.height, 13u);
    EXPECT_EQ(loaded.bytes(), referenceDecode(jpeg, colorSpace, DCT::exact)) << format;
  }
}

// libjpeg gives CMYK streams only as CMYK; the loader turns them into the asked format, each
// colour its (inverted, as stored) channel scaled by K.
TEST(ImageLoad, CMYKJPEGFilesComeOutAsColour) {
  const Bytes jpeg = encodeJPEG(makeTestPicture(9, 5), 9, 5, {Sampling::cmyk});
  const Bytes cmyk = referenceDecode(jpeg, JCS_CMYK, DCT::exact);
  Bytes expected;
  for (size_t i = 0; i < cmyk.size(); i += 4) {
    for (int c : {2, 1, 0}) expected.push_back(static_cast<uint8_t>((cmyk[i + c] * cmyk[i + 3] + 127) / 255));
    expected.push_back(255);
  }
  const Loaded loaded = loadMemory(jpeg, IMKPixelFormatBGRA);
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.bytes(), expected);
  // The converter is for camera frames and keeps libjpeg's refusal.
  Bytes dst(9 * 5 * 3);
  EXPECT_EQ(
      IMKFImageConvert(9, 5, jpeg.data(), jpeg.size(), IMKPixelFormatJPEG, dst.data(), dst.size(), IMKPixelFormatRGB),
      26);
}

// Corrupt JPEG input is refused, from memory and as a file: a stream cut short, and a Huffman table
// claiming more than 256 codes (a crafted table that overruns decoders which trust the counts).
TEST(ImageLoad, CorruptJPEGIsRefused) {
  const Bytes jpeg = encodeJPEG(makeTestPicture(21, 13), 21, 13, {});
  Bytes oversized = jpeg;
  for (size_t at = 2; at + 4 < oversized.size(); ++at)
    if (oversized[at] == 0xFF && oversized[at + 1] == 0xC4) {
      for (size_t i = 0; i < 16; ++i) oversized[at + 5 + i] = 0xFF;  // the 16 code-length counts
      break;
    }
  for (const Bytes& bad : {Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), oversized}) {
    const Loaded loaded = loadMemory(bad, IMKPixelFormatRGB);
    EXPECT_EQ(loaded.result, 26);
    EXPECT_FALSE(loaded.data);
    TempFile file(bad, ".jpg");
    Ref<LLKCData> data;
    uint32_t width = 0, height = 0;
    EXPECT_EQ(IMKFImageLoadFromFile(file.path(), IMKPixelFormatRGB, &data, &width, &height), 26);
    EXPECT_FALSE(data);
  }
}

// A progressive JPEG may hold as many scans as a picture ever needs and no more: a crafted one of a
// flat grey whose refinement scan is repeated thousands of times, a few bytes each, would keep the
// decoder passing over the whole picture for minutes. It is refused by its cause, from memory and
// as a file, and the log names the reader and the file.
TEST(ImageLoad, AJPEGOfMoreScansThanAPictureNeedsIsRefusedByItsCause) {
  const std::string tooMany = "it has more than 100 scans, the most a JPEG image may have";
  struct Case {
    int scans;
    int result;
  } cases[] = {{3, 0}, {100, 0}, {101, 7}, {20000, 7}};
  for (const Case& c : cases) {
    const Bytes jpeg = progressiveWithRepeatedScans(64, 48, c.scans);
    const Loaded fromMemory = loadMemory(jpeg, IMKPixelFormatBGR);
    EXPECT_EQ(fromMemory.result, c.result) << c.scans;
    TempFile file(jpeg, ".jpg");
    OutputCapture log;
    Loaded loaded;
    loaded.result = IMKFImageLoadFromFile(file.path(), IMKPixelFormatBGR, &loaded.data, &loaded.width, &loaded.height);
    EXPECT_EQ(loaded.result, c.result) << c.scans;
    if (c.result == 0) {
      EXPECT_EQ(loaded.bytes(), Bytes(64 * 48 * 3, 128)) << c.scans;
      continue;
    }
    EXPECT_EQ(IMKFImageLoadFailure(loaded.result), tooMany);
    EXPECT_TRUE(log.saw("IMKFImageLoadFromFile : " + std::string(file.path()) + " : " + tooMany))
        << ::testing::PrintToString(log.lines());
  }
}

// libjpeg's warnings are logged under the reader's name with the file it reads.
TEST(ImageLoad, JPEGWarningsNameTheReaderAndTheFile) {
  // A repeated refinement scan is a warning ("Corrupt JPEG data: ..."), not an error: the picture loads.
  TempFile file(progressiveWithRepeatedScans(16, 16, 4), ".jpg");
  OutputCapture log;
  Ref<LLKCData> data;
  uint32_t width = 0, height = 0;
  ASSERT_EQ(IMKFImageLoadFromFile(file.path(), IMKPixelFormatRGB, &data, &width, &height), 0);
  const std::vector<std::string> lines = log.lines();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines)
    EXPECT_EQ(line.rfind("IMKFImageLoadFromFile : " + std::string(file.path()) + " : ", 0), 0u) << line;
}

// The one bound of an image's size is its pixels, however they are laid out: pictures of
// 1 000 001 x 24 and 24 x 1 000 001 (24 000 024 pixels) load whole, as 1 000 000 x 25 does.
TEST(ImageLoad, APNGUnderThePixelBoundLoadsHoweverLongItsSides) {
  struct Case {
    uint32_t width, height;
  } cases[] = {{1'000'001, 24}, {24, 1'000'001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TempFile file(greyPNG(c.width, c.height));
    Loaded loaded;
    loaded.result = IMKFImageLoadFromFile(file.path(), IMKPixelFormatRGB, &loaded.data, &loaded.width, &loaded.height);
    ASSERT_EQ(loaded.result, 0) << IMKFImageLoadFailure(loaded.result, file.path());
    EXPECT_EQ(loaded.width, c.width);
    EXPECT_EQ(loaded.height, c.height);
    ASSERT_EQ(loaded.data->length(), uint64_t{c.width} * c.height * 3);
    const uint8_t* pixels = loaded.data->bytes();
    for (auto [x, y] : {std::pair<uint64_t, uint64_t>{0, 0}, {c.width - 1, 0}, {c.width / 2, c.height / 2},
                        {c.width - 1, c.height - 1}}) {
      const uint8_t* pixel = pixels + (y * c.width + x) * 3;
      EXPECT_EQ(Bytes(pixel, pixel + 3), Bytes(3, greyAt(x, y))) << x << ", " << y;
    }
  }
}

// libpng passes over a damaged chunk and decodes on without it: a transparency chunk with a bit
// flipped in its checksum or its data is dropped, and the picture loads opaque. The log says so,
// under the reader's name with the file; a file of a thousand damaged chunks logs the first few
// and how many more there were.
TEST(ImageLoad, PNGWarningsNameTheReaderAndTheFile) {
  const Bytes palette = pngWritten(2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {0, 1});
  const size_t transparency = chunkAt(palette, "tRNS");
  ASSERT_LT(transparency, palette.size());
  struct Case {
    const char* what;
    size_t at;  // the byte whose lowest bit is flipped
  } cases[] = {{"the checksum", transparency + 8 + palette[transparency + 3]}, {"the data", transparency + 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = palette;
    damaged[c.at] ^= 1;
    TempFile file(damaged);
    OutputCapture log;
    Loaded loaded;
    loaded.result = IMKFImageLoadFromFile(file.path(), IMKPixelFormatRGBA, &loaded.data, &loaded.width, &loaded.height);
    ASSERT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.bytes()[3], 255) << "libpng dropped the transparency";
    EXPECT_TRUE(log.saw("IMKFImageLoadFromFile : " + std::string(file.path()) + " : tRNS: CRC error"))
        << ::testing::PrintToString(log.lines());
    OutputCapture memoryLog;
    EXPECT_EQ(loadMemory(damaged, IMKPixelFormatRGBA).result, 0);
    EXPECT_TRUE(memoryLog.saw("IMKFImageLoadFromMemory : tRNS: CRC error")) << ::testing::PrintToString(memoryLog.lines());
  }

  Bytes flood(palette.begin(), palette.begin() + long(transparency));
  for (int i = 0; i < 1000; ++i) {
    appendChunk(flood, "tEXt", {'k', 0, 'v'});
    flood.back() ^= 1;
  }
  flood.insert(flood.end(), palette.begin() + long(transparency), palette.end());
  TempFile file(flood);
  OutputCapture log;
  Loaded loaded;
  loaded.result = IMKFImageLoadFromFile(file.path(), IMKPixelFormatRGBA, &loaded.data, &loaded.width, &loaded.height);
  ASSERT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.bytes()[3], 0) << "the transparency is whole";
  const std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
  // The count: a thousand damaged checksums but the eight logged, and whatever else libpng says of
  // a thousand texts (its chunk cache is full).
  const std::string counted = lines.back();
  EXPECT_EQ(counted.rfind("IMKFImageLoadFromFile : " + std::string(file.path()) + " : 99", 0), 0u) << counted;
  EXPECT_EQ(counted.substr(counted.size() - 14), " more warnings") << counted;
}

// libjpeg takes a cap on its memory from the environment (JPEGMEM, meant for its own tools) and,
// with no file to spill to, refuses a progressive picture past it (100 KB refused this 640 x 480
// one). The kit's own bounds (pixels, scans) are what hold: it loads whatever JPEGMEM says.
TEST(ImageLoad, AProgressiveJPEGLoadsWhateverLibjpegsMemoryCapInTheEnvironment) {
  const Bytes rgb = makeTestPicture(640, 480);
  const Bytes progressive = encodeJPEG(rgb, 640, 480, {.progressive = true});
  TempFile file(progressive, ".jpg");
  ASSERT_EQ(setenv("JPEGMEM", "100K", 1), 0);
  Loaded loaded;
  loaded.result = IMKFImageLoadFromFile(file.path(), IMKPixelFormatRGB, &loaded.data, &loaded.width, &loaded.height);
  unsetenv("JPEGMEM");
  ASSERT_EQ(loaded.result, 0) << IMKFImageLoadFailure(loaded.result, file.path());
  EXPECT_EQ(loaded.bytes(), referenceDecode(progressive, JCS_EXT_RGB, DCT::exact));
}
