#include "imagekit/VSKImageSampleFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/core/LLKBEncoder.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/LLKFLog.h"

namespace {

constexpr uint8_t kMagic[2] = {'B', ' '};
constexpr uint32_t kLargestName = kVSKSampleFileNameFieldMax;
constexpr uint32_t kLargestGrid = 0xFFFF;

// Floats travel as their little-endian IEEE 754 bits.
void swapToOrFromLittleEndian(float* values, size_t count) {
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < count; ++i)
      values[i] = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<uint32_t>(values[i])));
}

// A float is not finite when its exponent bits are all ones. Blocks of a fixed length let the
// compiler check many values at a time: outlines and patterns are most of a sample's bytes, in
// runs of a few dozen values each.
bool allFinite(const float* values, size_t count) {
  constexpr uint32_t kExponent = 0x7F800000;
  constexpr size_t kBlock = 16;
  auto notFinite = [&](size_t at) {
    uint32_t bits;
    std::memcpy(&bits, values + at, sizeof bits);
    return static_cast<uint32_t>((bits & kExponent) == kExponent);
  };
  uint32_t found = 0;
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock)
    for (size_t j = 0; j < kBlock; ++j) found |= notFinite(i + j);
  for (; i < count; ++i) found |= notFinite(i);
  return !found;
}

bool encodeFloats(LLKBEncoder& encoder, const float* values, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    return encoder.encodeBuffer(values, count * sizeof(float));
  } else {
    for (size_t i = 0; i < count; ++i)
      if (!encoder.encodeUint32(std::bit_cast<uint32_t>(values[i]))) return false;
    return true;
  }
}

// The file's bytes read in order straight from the caller's buffer: a sample is thousands of
// small fields, and reading each through a copied stream cost more than the file's bytes.
// Every read checks what remains; a short one reads nothing.
class SampleBytes {
public:
  // The bytes may be the first of a longer file (whole: the file's length), to judge its header.
  SampleBytes(const uint8_t* bytes, size_t length, size_t whole = 0)
      : at_(bytes), end_(bytes + length), begin_(bytes), whole_(std::max(whole, length)) {}
  size_t remaining() const { return static_cast<size_t>(end_ - at_); }
  // What the file holds after the bytes taken, beyond those at hand too.
  size_t remainingInFile() const { return whole_ - static_cast<size_t>(at_ - begin_); }
  size_t length() const { return whole_; }
  bool take(void* out, size_t length) {
    if (length > remaining()) return false;
    if (length) std::memcpy(out, at_, length);
    at_ += length;
    return true;
  }
  template <typename Unsigned>
  bool take(Unsigned& value) {
    uint8_t bytes[sizeof(Unsigned)];
    if (!take(bytes, sizeof bytes)) return false;
    value = 0;
    for (size_t i = 0; i < sizeof bytes; ++i)
      value |= static_cast<Unsigned>(static_cast<Unsigned>(bytes[i]) << (8 * i));
    return true;
  }
  // Reads count finite floats; false for a short block or a value that is not finite.
  bool takeFloats(float* values, size_t count) {
    if (!take(values, count * sizeof(float))) return false;
    swapToOrFromLittleEndian(values, count);
    return allFinite(values, count);
  }

private:
  const uint8_t* at_;
  const uint8_t* end_;
  const uint8_t* begin_;
  size_t whole_;
};

// Reasons follow the file's name: "<file> is not a sample file: ...", "<file> is cut short ...".
bool fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// The file ends where more was announced: said with the byte it ends at and the part it cuts.
bool cutShort(const SampleBytes& in, std::string* why, const std::string& where) {
  return fail(why, "is cut short at byte " + std::to_string(in.length()) + ", in " + where);
}

std::string superpixelOf(uint32_t index, uint32_t count) {
  return "superpixel " + std::to_string(index + 1) + " of " + std::to_string(count);
}

// A record's points as their x, y floats.
float* coordinates(std::pmr::vector<NRKTPoint>& points) { return reinterpret_cast<float*>(points.data()); }
const float* coordinates(const std::pmr::vector<NRKTPoint>& points) {
  return reinterpret_cast<const float*>(points.data());
}

// What the name field holds of the name: all of it, or its first characters within the field's
// bytes (never half a UTF-8 character).
std::string_view nameField(std::string_view name) {
  if (name.size() <= kLargestName) return name;
  size_t length = kLargestName;
  while (length > 0 && (static_cast<uint8_t>(name[length]) & 0xC0) == 0x80) --length;
  return name.substr(0, length);
}

// Why a sample cannot make a file the reader takes; null when it can.
const char* refusal(const VSKCImageSample& sample) {
  if (sample.name().size() > kVSKSampleNameMax)
    return "its name is longer than the 251 bytes a file name leaves it beside \".bin\"";
  if (!VSKFImageSampleNameIsSafe(sample.name())) return "its name is empty or not a plain file name";
  if (!sample.rows() || !sample.cols() || !sample.size() || sample.rows() > kLargestGrid ||
      sample.cols() > kLargestGrid || sample.size() > kLargestGrid)
    return "rows, cols and size must be 1 to 65535";
  if (sample.superpixelCount() > uint64_t(sample.rows()) * sample.cols()) return "more superpixels than grid cells";
  const NRKTPoint offset = sample.offset();
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return "its offset is not finite";
  for (const VSKTSuperpixel& record : sample.superpixels()) {
    if (!allFinite(record.centroid, 2) || !allFinite(record.bbox, 4) || !allFinite(record.colour, 4) ||
        !allFinite(record.lab, 3) || !allFinite(coordinates(record.points), record.points.size() * 2) ||
        !allFinite(record.pattern.data(), record.pattern.size()))
      return "a superpixel holds a number that is not finite";
  }
  return nullptr;
}

// Record index of count.
bool readRecord(SampleBytes& in, VSKTSuperpixel* record, uint32_t index, uint32_t count, std::string* why) {
  const std::string where = superpixelOf(index, count);
  auto notFinite = [&] { return fail(why, "is not a sample file: " + where + " holds a number that is not finite"); };
  if (in.remaining() < VSKImageSampleFile::kEntryBytes) return cutShort(in, why, where);
  uint32_t pointCount = 0, patternCount = 0;
  in.take(record->id);
  in.take(record->mask);
  if (!in.takeFloats(record->centroid, 2) || !in.takeFloats(record->bbox, 4) || !in.takeFloats(record->colour, 4) ||
      !in.takeFloats(record->lab, 3))
    return notFinite();
  in.take(pointCount);
  // The pattern count still follows the points.
  if (in.remaining() < 4 || uint64_t(pointCount) * sizeof(NRKTPoint) > in.remaining() - 4)
    return cutShort(in, why, where);
  record->points.resize(pointCount);
  if (!in.takeFloats(coordinates(record->points), size_t(pointCount) * 2)) return notFinite();
  in.take(patternCount);
  if (uint64_t(patternCount) * sizeof(float) > in.remaining()) return cutShort(in, why, where);
  record->pattern.resize(patternCount);
  if (!in.takeFloats(record->pattern.data(), patternCount)) return notFinite();
  return true;
}

}  // namespace

bool VSKImageSampleFile::write(const VSKCImageSample& sample, std::vector<uint8_t>* bytes, std::string* why) {
  if (const char* reason = refusal(sample)) return fail(why, reason);
  Ref<LLKBEncoder> encoder = LLKBEncoder::encoder();
  LLKBEncoder& out = *encoder;
  const NRKTPoint offset = sample.offset();
  const float offsetXY[2] = {offset.x, offset.y};
  const std::string_view field = nameField(sample.name());
  bool written = out.encodeBuffer(kMagic, sizeof kMagic) &&
                 out.encodeBuffer(sample.objects().data(), kVSKObjectSlots) &&
                 out.encodeUint32(uint32_t(field.size())) && out.encodeBuffer(field.data(), field.size()) &&
                 out.encodeUint16(uint16_t(sample.feed())) && out.encodeUint16(uint16_t(sample.rows())) &&
                 out.encodeUint16(uint16_t(sample.cols())) && out.encodeUint16(uint16_t(sample.size())) &&
                 encodeFloats(out, offsetXY, 2) && out.encodeUint32(sample.superpixelCount());
  for (auto record = sample.superpixels().begin(); written && record != sample.superpixels().end(); ++record) {
    written =
        out.encodeUint32(record->id) && out.encodeUint32(record->mask) && encodeFloats(out, record->centroid, 2) &&
        encodeFloats(out, record->bbox, 4) && encodeFloats(out, record->colour, 4) &&
        encodeFloats(out, record->lab, 3) && out.encodeUint32(record->pointCount()) &&
        encodeFloats(out, coordinates(record->points), record->points.size() * 2) &&
        out.encodeUint32(record->patternCount()) && encodeFloats(out, record->pattern.data(), record->pattern.size());
  }
  if (!written) return fail(why, "out of memory");
  *bytes = out.stream();
  return true;
}

namespace {

// The header's fields, up to the count of entries.
struct Header {
  VSKCImageSample::Objects objects{};
  std::string name;
  uint16_t feed = 0, rows = 0, cols = 0, size = 0;
  float offset[2] = {};
  uint32_t count = 0;
};

// Reads and judges the header; the entries it announces must fit in what the file holds after it.
bool readHeader(SampleBytes& in, Header* header, std::string* why) {
  auto refused = [&](const char* reason) { return fail(why, std::string("is not a sample file: ") + reason); };
  if (in.length() == 0) return fail(why, "is empty");
  // A file shorter than the mark is cut short only when what it holds begins it.
  uint8_t magic[2] = {};
  const size_t markBytes = std::min(in.remaining(), sizeof magic);
  (void)in.take(magic, markBytes);
  if (std::memcmp(magic, kMagic, markBytes) != 0) return refused("it does not start with the sample file's mark");
  uint32_t nameLength = 0;
  if (markBytes < sizeof magic || !in.take(header->objects.data(), kVSKObjectSlots) || !in.take(nameLength))
    return cutShort(in, why, "its header");
  if (nameLength < 1 || nameLength > kLargestName) return refused("its name length is not 1 to 127");
  header->name.resize(nameLength);
  if (!in.take(header->name.data(), nameLength)) return cutShort(in, why, "its name");
  if (!VSKFImageSampleNameIsSafe(header->name)) return refused("its name is not a plain file name");
  if (!in.take(header->feed) || !in.take(header->rows) || !in.take(header->cols) || !in.take(header->size) ||
      in.remaining() < sizeof header->offset + 4)
    return cutShort(in, why, "its header");
  if (!in.takeFloats(header->offset, 2)) return refused("its offset is not finite");
  in.take(header->count);
  if (!header->rows || !header->cols || !header->size) return refused("its rows, cols or size is 0");
  if (header->count > uint32_t(header->rows) * header->cols)
    return refused("it announces more superpixels than grid cells");
  if (uint64_t(header->count) * VSKImageSampleFile::kEntryBytes > in.remainingInFile())
    return cutShort(in, why, "its " + std::to_string(header->count) + " superpixels");
  return true;
}

}  // namespace

Ref<VSKCImageSample> VSKImageSampleFile::read(const uint8_t* bytes, size_t length, std::string* why) {
  SampleBytes in(bytes, length);
  Header header;
  if (!readHeader(in, &header, why)) return nullptr;
  Ref<VSKCImageSample> sample = makeRef<VSKCImageSample>();
  sample->objects_ = header.objects;
  sample->name_ = std::move(header.name);
  sample->feed_ = header.feed;
  sample->rows_ = header.rows;
  sample->cols_ = header.cols;
  sample->size_ = header.size;
  sample->offset_ = {header.offset[0], header.offset[1]};
  // The bytes left bound what the outlines and patterns take.
  std::pmr::memory_resource* memory = sample->recordMemory(in.remaining());
  sample->superpixels_.reserve(header.count);
  for (uint32_t i = 0; i < header.count; ++i)
    if (!readRecord(in, &sample->superpixels_.emplace_back(memory), i, header.count, why)) return nullptr;
  sample->markUnchanged();
  return sample;
}

bool VSKImageSampleFile::headerIsSound(const uint8_t* bytes, size_t length, size_t fileLength, std::string* why) {
  SampleBytes in(bytes, length, fileLength);
  Header header;
  return readHeader(in, &header, why);
}

Ref<VSKCImageSample> VSKCImageSample::sampleFromBytes(const uint8_t* bytes, size_t length, std::string* why) {
  return VSKImageSampleFile::read(bytes, length, why);
}

namespace {

VSKTSampleFileStamp stampOf(const struct stat& status) {
  return {uint64_t(status.st_dev), uint64_t(status.st_ino), uint64_t(status.st_size),
          int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Reads the file's bytes from the offset up to the buffer's end, the buffer cut to what the file
// held; false with errno.
bool readFrom(int fd, std::vector<uint8_t>* bytes, size_t offset) {
  size_t at = offset;
  while (at < bytes->size()) {
    const ssize_t n = pread(fd, bytes->data() + at, bytes->size() - at, off_t(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    at += size_t(n);
  }
  bytes->resize(at);
  return true;
}

// The sample file's bytes and its stamp as read; false with why ("is a FIFO, not a regular file",
// "is not a sample file: ...") when it is none. Only a regular file is read (a FIFO would wait for
// a writer, a device might never end), and only once its header shows a sample file.
bool readSampleFile(const std::string& path, std::vector<uint8_t>* bytes, VSKTSampleFileStamp* stamp,
                    std::string* why) {
  // Opened without waiting, so that a pipe with no writer is refused rather than waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == ELOOP || errno == ENOENT))
    if (std::string cause = LLKFBrokenLinkCause(path.c_str()); !cause.empty()) return fail(why, std::move(cause));
  if (fd < 0) return fail(why, std::string("cannot be read: ") + std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat status {};
  if (fstat(fd, &status) != 0) return fail(why, std::string("cannot be read: ") + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return fail(why, "is a folder, not a regular file");
  if (!S_ISREG(status.st_mode)) return fail(why, "is " + LLKFFileKindText(status.st_mode) + ", not a regular file");
  if (uint64_t(status.st_size) > kLLKReadFileLimit)
    return fail(why, "is larger than " + LLKFByteCountText(kLLKReadFileLimit));
  const size_t length = size_t(status.st_size);
  // The longest header: the fixed fields and the longest name.
  constexpr size_t kHeaderMost = VSKImageSampleFile::kHeaderBytes + kLargestName;
  bytes->resize(std::min(length, kHeaderMost));
  if (!readFrom(fd, bytes, 0)) return fail(why, std::string("cannot be read: ") + std::strerror(errno));
  const size_t head = bytes->size();
  if (!VSKImageSampleFile::headerIsSound(bytes->data(), head, std::max(length, head), why)) return false;
  bytes->resize(std::max(length, head));
  if (!readFrom(fd, bytes, head)) return fail(why, std::string("cannot be read: ") + std::strerror(errno));
  *stamp = stampOf(status);
  return true;
}

}  // namespace

VSKTSampleFileStamp VSKFSampleFileStampAt(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? stampOf(status) : VSKTSampleFileStamp{};
}

Ref<VSKCImageSample> VSKCImageSample::sampleFromPath(const std::string& path, std::string* why) {
  std::vector<uint8_t> bytes;
  VSKTSampleFileStamp stamp;
  std::string reason;
  Ref<VSKCImageSample> sample = readSampleFile(path, &bytes, &stamp, &reason)
                                    ? VSKImageSampleFile::read(bytes.data(), bytes.size(), &reason)
                                    : nullptr;
  if (!sample) {
    LLKFLog("VSKCImageSample - %s %s", path.c_str(), reason.c_str());
    if (why) *why = std::move(reason);
    return nullptr;
  }
  sample->setFile(path, stamp);
  return sample;
}

bool VSKCImageSample::encodeToBytes(std::vector<uint8_t>* bytes, std::string* why) const {
  return bytes && VSKImageSampleFile::write(*this, bytes, why);
}

bool VSKCImageSample::encode(const std::string& path) const {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!encodeToBytes(&bytes, &why)) {
    LLKFLog("VSKCImageSample - %s not written: %s", path.c_str(), why.c_str());
    return false;
  }
  if (!LLKFWriteFileAtomically(path.c_str(), bytes.data(), bytes.size())) {
    LLKFLog("VSKCImageSample - %s could not be written", path.c_str());
    return false;
  }
  return true;
}
