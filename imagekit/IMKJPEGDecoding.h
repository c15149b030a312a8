#pragma once
// Inside the kit: the one JPEG decoding loop, shared by the converter and the image loader.
#include "imagekit/IMKEncodedSource.h"

#include <cstdint>

// Called once the stream's size is known and before any row is written: answers where row 0
// goes and sets *stride to the distance between rows, or answers null to refuse the image.
// rowBytes is width x the output colour space's bytes per pixel; cmyk tells that the rows come
// as the stream's own four CMYK channels.
using IMKTJPEGRowsFor = uint8_t* (*)(void* context, uint32_t width, uint32_t height, uint64_t rowBytes, bool cmyk,
                                     uint64_t* stride);

// The most scans a stream may hold. Each scan of a progressive stream is a pass over every block
// of the picture, yet a repeated one costs a crafted file a few bytes: 20 000 of them kept the
// decoder busy for 40 s on a 1 MB file. Encoders write 6 (grey) to 10 (colour) scans with
// libjpeg's progressive script and a couple of dozen at most with searched or hand-made ones, so
// no real picture comes near 100; at 100 the costliest crafted stream (every scan refining every
// coefficient) takes about twice what an ordinary progressive picture of its size does
// (bench/imagekit/ScansBench.cpp), where libjpeg-turbo's tools' 500 would let it take seven times.
inline constexpr int kIMKLargestJPEGScans = 100;

// The longest side libjpeg decodes (its JPEG_MAX_DIMENSION), a little under the 65 535 a JPEG
// frame can announce: a stream past it is refused from its frame header, before any row.
inline constexpr uint32_t kIMKLargestJPEGSide = 65'500;

// Decodes the stream of the source with libjpeg into the output colour space (a J_COLOR_SPACE
// value), installing the standard Huffman tables when the stream has none. libjpeg cannot turn
// CMYK streams into RGB; with keepCMYK they come out as CMYK for the caller to convert, without it
// they fail. Answers IMKResultDone when the whole image was decoded; IMKResultTooManyScans for a
// stream of more than kIMKLargestJPEGScans scans; IMKResultSideTooLong for a side longer than
// kIMKLargestJPEGSide (IMKResultTooLarge when its pixels are too many as well); IMKResultUndecodable
// for a size rowsFor refused, a corrupt stream, or one that ends early. libjpeg's messages go to
// the log, after the reader's name and the source's file name. Image files take the exact (slow) integer DCT, so that their
// pixels are the same wherever they are decoded; motion-JPEG frames take the fast one (exactDCT
// false).
int IMKFDecodeJPEG(const IMKTEncodedSource& source, const char* reader, int colorSpace, bool keepCMYK, bool exactDCT,
                   IMKTJPEGRowsFor rowsFor, void* context);

// libjpeg's output colour space that lays pixels out as the raw format does (RGB for the rest).
int IMKFJPEGColorSpaceFor(uint32_t format);

// Whether the bytes begin like a JPEG stream (start-of-image marker and another marker).
inline bool IMKFLooksLikeJPEG(const uint8_t* bytes, uint64_t length) {
  return length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}
