// Image decoding: our TGA and JPEG decoders beside stb_image on the same bytes
// (a 1024 x 1024 picture written by our own TGA and JPEG writers).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "engine/MemoryImageFile.h"

namespace {

constexpr int SIDE = 1024;

// Builds an opaque SIDE x SIDE picture, writes it to a temporary file with our JPEG writer
// (quality 85) or TGA writer, reads the whole file back and deletes it; if the file cannot be
// opened the returned vector is empty.
std::vector<uint8_t> encoded(bool jpeg) {
  std::vector<uint32_t> px(size_t(SIDE) * SIDE);
  uint32_t s = 7;
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++) {
      // Each pixel steps the same linear congruential generator, and its bits 16 to 19 give a
      // noise of 0 to 15 added to red; for x = 8, y = 4 red is (2 + noise) & 255, green is 1 and
      // blue is ((8 ^ 4) / 8) = 1.
      s = s * 214013u + 2531011u;
      uint32_t noise = (s >> 16) & 15;
      px[size_t(y) * SIDE + size_t(x)] =
          0xFF000000u | uint32_t((x / 4 + noise) & 255) << 16 | uint32_t((y / 4) & 255) << 8 | uint32_t(((x ^ y) / 8) & 255);
    }
  std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qmx_bench_image" +
                     (jpeg ? ".jpg" : ".tga");
  if (jpeg) MemoryImageFile::saveJPG(path, 85, px.data(), SIDE, SIDE);
  else MemoryImageFile::saveTGA(path, px.data(), SIDE, SIDE);
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    // Reads in 64 KiB chunks, appending each, until fread returns 0.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  std::remove(path.c_str());
  return bytes;
}

// Encodes once outside the timed loop, so only decoding is measured; each pass decodes into a
// fresh Decoded.
void ours(benchmark::State& state, MemoryImageFile::Format format) {
  std::vector<uint8_t> bytes = encoded(format == MemoryImageFile::FORMAT_JPG);
  for (auto _ : state) {
    MemoryImageFile::Decoded image;
    MemoryImageFile::Failure failure;
    if (!MemoryImageFile::decode(format, bytes.data(), bytes.size(), image, failure)) state.SkipWithError("decode");
    // Keeps the decoded pixels observable so the decode cannot be optimised away.
    benchmark::DoNotOptimize(image.pixels.data());
  }
  // Items are pixels, so the reported rate is pixels per second for both decoders alike.
  state.SetItemsProcessed(int64_t(state.iterations()) * SIDE * SIDE);
}

void stb(benchmark::State& state, bool jpeg) {
  std::vector<uint8_t> bytes = encoded(jpeg);
  for (auto _ : state) {
    int w, h, n;
    // Asks stb for four channels per pixel whatever the file holds, and frees the result inside
    // the loop, so allocation and release are timed each pass.
    stbi_uc* p = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!p) state.SkipWithError("stb decode");
    benchmark::DoNotOptimize(p);
    stbi_image_free(p);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * SIDE * SIDE);
}

void BM_TGA_Ours(benchmark::State& s) { ours(s, MemoryImageFile::FORMAT_TGA); }
void BM_TGA_Stb(benchmark::State& s) { stb(s, false); }
void BM_JPEG_Ours(benchmark::State& s) { ours(s, MemoryImageFile::FORMAT_JPG); }
void BM_JPEG_Stb(benchmark::State& s) { stb(s, true); }

}  // namespace

BENCHMARK(BM_TGA_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TGA_Stb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEG_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEG_Stb)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
