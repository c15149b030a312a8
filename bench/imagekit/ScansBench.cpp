// Loading a progressive greyscale JPEG of 4992 x 4992: an ordinary one (libjpeg's progressive
// script) beside crafted ones of one flat grey whose refinement scan is repeated, at the most scans
// a picture may have (100, loaded) and far past it (20 000, refused after 100). The crafted ones
// must stay within a few times the ordinary one.
#include "imagekit/IMKFImageLoad.h"
#include "tests/imagekit/JPEGFixtures.h"

#include <benchmark/benchmark.h>

namespace {

constexpr uint32_t kSide = 4992;

const Bytes& ordinary() {
  static const Bytes jpeg = encodeJPEG(makeTestPicture(kSide, kSide), kSide, kSide, {Sampling::grey, true});
  return jpeg;
}

void benchLoad(benchmark::State& state, const Bytes& jpeg, int expected) {
  for (auto _ : state) {
    Ref<LLKCData> data;
    uint32_t width = 0, height = 0;
    const int result =
        IMKFImageLoadFromMemory(jpeg.data(), int32_t(jpeg.size()), IMKPixelFormatBGR, &data, &width, &height);
    if (result != expected) {
      state.SkipWithError("the picture did not load as expected");
      break;
    }
    benchmark::DoNotOptimize(data);
  }
  state.counters["bytes"] = double(jpeg.size());
}

void Load_ProgressiveJPEG_ordinary(benchmark::State& state) { benchLoad(state, ordinary(), 0); }

void Load_ProgressiveJPEG_repeatedScans(benchmark::State& state) {
  const int scans = int(state.range(0));
  const Bytes jpeg = progressiveWithRepeatedScans(kSide, kSide, scans);
  benchLoad(state, jpeg, scans <= 100 ? 0 : IMKResultTooManyScans);
}

BENCHMARK(Load_ProgressiveJPEG_ordinary)->Unit(benchmark::kMillisecond);
BENCHMARK(Load_ProgressiveJPEG_repeatedScans)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
