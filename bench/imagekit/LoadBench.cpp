// Loading a 640 x 480 JPEG file that goes on past the picture (zeros up to the length, a sparse
// file): the loader, which reads only as far as the picture goes, beside a whole read of the file
// followed by a decode from memory, as the loader did before.
#include "imagekit/IMKFImageLoad.h"
#include "tests/imagekit/JPEGFixtures.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The picture followed by zeros up to length bytes, in the temporary folder, removed at the end.
class PaddedPicture {
public:
  explicit PaddedPicture(uint64_t length)
      : path_((std::filesystem::temp_directory_path() /
               ("imk-load-bench-" + std::to_string(getpid()) + "-" + std::to_string(length) + ".jpg"))
                  .string()) {
    static const Bytes jpeg = encodeJPEG(makeTestPicture(640, 480), 640, 480, {});
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), long(jpeg.size()));
    std::filesystem::resize_file(path_, std::max<uint64_t>(length, jpeg.size()));
  }
  ~PaddedPicture() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

private:
  std::string path_;
};

int loadWhole(const char* path, Ref<LLKCData>* data, uint32_t* width, uint32_t* height) {
  std::ifstream file(path, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return IMKFImageLoadFromMemory(bytes.data(), int32_t(bytes.size()), IMKPixelFormatBGR, data, width, height);
}

void benchLoad(benchmark::State& state, bool whole) {
  const PaddedPicture picture(uint64_t(state.range(0)));
  for (auto _ : state) {
    Ref<LLKCData> data;
    uint32_t width = 0, height = 0;
    const int result = whole ? loadWhole(picture.path(), &data, &width, &height)
                             : IMKFImageLoadFromFile(picture.path(), IMKPixelFormatBGR, &data, &width, &height);
    if (result != 0 || width != 640) {
      state.SkipWithError("the picture did not load");
      break;
    }
    benchmark::DoNotOptimize(data);
  }
}

void Load_File_imk(benchmark::State& state) { benchLoad(state, false); }
void Load_File_wholeRead(benchmark::State& state) { benchLoad(state, true); }

BENCHMARK(Load_File_imk)->Arg(0)->Arg(64 << 20)->Arg(1 << 30)->Unit(benchmark::kMillisecond);
BENCHMARK(Load_File_wholeRead)->Arg(0)->Arg(64 << 20)->Arg(1 << 30)->Unit(benchmark::kMillisecond);

}  // namespace
