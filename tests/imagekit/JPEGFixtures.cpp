/*
 * Makes JPEG test streams with libjpeg and decodes them with libjpeg as the reference:
 * makeTestPicture gives the pixels, encodeJPEG turns them into the component layout it needs and
 * passes them to compress, and withoutHuffmanTables and progressiveWithRepeatedScans rewrite
 * finished streams at the marker level. compress is the one encoder path. It sets the image,
 * applies libjpeg's defaults, then the caller's configure, so the caller's settings override the
 * defaults. referenceDecode reads any stream into the colour space it is given.
 */
#include "tests/imagekit/JPEGFixtures.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>

namespace {

// Compresses height rows of width pixels into memory; configure sets the coding after libjpeg's
// defaults (quality, sampling, the scans) and rowAt gives each row's samples.
Bytes compress(uint32_t width, uint32_t height, int components, J_COLOR_SPACE space,
               const std::function<void(jpeg_compress_struct&)>& configure,
               const std::function<const uint8_t*(uint32_t)>& rowAt) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // libjpeg allocates the output buffer and grows it while encoding; it is copied into a Bytes and
  // then freed with std::free.
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = space;
  // jpeg_set_defaults depends on in_color_space, so the colour space has to be set before it.
  jpeg_set_defaults(&info);
  configure(info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The cast only satisfies libjpeg's non-const row type; the caller's rows are read from, not
    // written to.
    JSAMPROW row = const_cast<JSAMPLE*>(rowAt(info.next_scanline));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes jpeg(out, out + outSize);
  jpeg_destroy_compress(&info);
  std::free(out);
  return jpeg;
}

}  // namespace

Bytes makeTestPicture(uint32_t width, uint32_t height) {
  Bytes rgb(size_t{width} * height * 3);
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // A linear congruential step; only its top byte is used, reduced to 0..63.
      noise = noise * 1103515245u + 12345u;
      uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
      // The gradient runs from 0 up to just under 255, e.g. width 640 with x = 639 gives
      // 639*255/640 = 254.
      p[0] = static_cast<uint8_t>(x * 255 / (width ? width : 1));
      p[1] = static_cast<uint8_t>(y * 255 / (height ? height : 1));
      // A 4 x 4 pixel checkerboard of 0 or 160 plus noise of 0..63, so at most 223 and never past
      // a byte.
      p[2] = static_cast<uint8_t>(((x / 4 + y / 4) % 2) * 160 + (noise >> 24) % 64);
    }
  return rgb;
}

Bytes encodeJPEG(const Bytes& rgb, uint32_t width, uint32_t height, const JPEGOptions& options) {
  const bool grey = options.sampling == Sampling::grey, cmyk = options.sampling == Sampling::cmyk;
  const size_t count = size_t{width} * height;
  Bytes input = rgb;
  if (grey) {
    input.resize(count);
    for (size_t i = 0; i < count; ++i)
      input[i] = static_cast<uint8_t>((rgb[3 * i] * 77 + rgb[3 * i + 1] * 150 + rgb[3 * i + 2] * 29) >> 8);
  }
  if (cmyk) {
    input.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      std::copy(rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3, input.begin() + 4 * i);
      // K cycles through 128..255; for example i = 10 gives 128 + 130 % 128 = 130.
      input[4 * i + 3] = static_cast<uint8_t>(128 + (i * 13) % 128);
    }
  }
  const int components = grey ? 1 : cmyk ? 4 : 3;
  const size_t stride = size_t{width} * components;
  return compress(
      width, height, components, grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB,
      [&](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, options.quality, TRUE);
        info.optimize_coding = options.optimizeTables ? TRUE : FALSE;
        if (!grey && !cmyk) {
          // Only the first component's factors are set: 2 x 2 gives 4:2:0 and 1 x 1 gives 4:4:4
          // against the chroma components.
          const int factor = options.sampling == Sampling::s420 ? 2 : 1;
          info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = factor;
        }
        if (options.progressive) jpeg_simple_progression(&info);
      },
      [&](uint32_t y) { return &input[y * stride]; });
}

Bytes referenceDecode(const Bytes& jpeg, int colorSpace, DCT dct) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), jpeg.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = static_cast<J_COLOR_SPACE>(colorSpace);
  info.dct_method = dct == DCT::exact ? JDCT_ISLOW : JDCT_IFAST;
  jpeg_start_decompress(&info);
  const size_t stride = size_t{info.output_width} * info.output_components;
  Bytes pixels(stride * info.output_height);
  std::vector<JSAMPROW> rows(info.output_height);
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = &pixels[y * stride];
  // A single call may return fewer rows than requested, so the read repeats from output_scanline
  // until every row is in.
  while (info.output_scanline < info.output_height)
    jpeg_read_scanlines(&info, &rows[info.output_scanline], info.output_height - info.output_scanline);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}

Bytes withoutHuffmanTables(const Bytes& jpeg) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);  // SOI
  size_t at = 2;
  // A segment is 0xFF, a marker byte and a two-byte length that counts itself, so length 0x0043
  // spans 2 + 67 = 69 bytes.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t marker = jpeg[at + 1];
    // Copying stops at the first SOS, so any tables that come after it, as in progressive streams,
    // are kept.
    if (marker == 0xDA) break;  // start of scan: the rest is entropy-coded data
    const size_t segment = 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    if (marker != 0xC4) out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + segment);
    at += segment;
  }
  out.insert(out.end(), jpeg.begin() + at, jpeg.end());
  return out;
}

Bytes progressiveWithRepeatedScans(uint32_t width, uint32_t height, int scans) {
  // The DC in one scan, the AC coefficients in two: all but their last bit, then that bit.
  static const jpeg_scan_info script[3] = {
      {1, {0}, 0, 0, 0, 0},
      {1, {0}, 1, 63, 0, 1},
      {1, {0}, 1, 63, 1, 0},
  };
  // Every scanline points at this one row of grey 128.
  const Bytes row(width, 128);
  Bytes jpeg = compress(
      width, height, 1, JCS_GRAYSCALE,
      [](jpeg_compress_struct& info) {
        info.scan_info = script;
        info.num_scans = 3;
        info.optimize_coding = TRUE;
      },
      [&](uint32_t) { return row.data(); });

  // The last scan runs from its start-of-scan marker to the end-of-image marker; entropy-coded
  // data never holds a marker, so the last 0xFF 0xDA is its start.
  size_t last = jpeg.size() - 2;
  while (last > 0 && !(jpeg[last] == 0xFF && jpeg[last + 1] == 0xDA)) --last;
  const Bytes scan(jpeg.begin() + long(last), jpeg.end() - 2);
  Bytes crafted(jpeg.begin(), jpeg.end() - 2);
  // scans - 3 copies of the last scan are appended. With scans = 3 the stream stays as encoded,
  // and values below 3 also add nothing.
  crafted.reserve(crafted.size() + scan.size() * size_t(std::max(scans - 3, 0)) + 2);
  for (int i = 3; i < scans; ++i) crafted.insert(crafted.end(), scan.begin(), scan.end());
  // The end-of-image marker that was cut off before the copies goes back at the very end.
  crafted.insert(crafted.end(), jpeg.end() - 2, jpeg.end());
  return crafted;
}
