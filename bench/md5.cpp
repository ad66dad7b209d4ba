// MD5: our digest beside OpenSSL's, on the same buffers (the sizes of a saved
// record, a profile image and a large file).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

#include "engine/MD5Digest.h"

namespace {

// Fills n bytes from the same generator with seed 1, each byte being bits 16 to 23 of the new
// state, so both digests hash identical buffers.
std::vector<uint8_t> input(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t s = 1;
  for (uint8_t& b : v) b = uint8_t((s = s * 214013u + 2531011u) >> 16);
  return v;
}

void BM_MD5_Ours(benchmark::State& state) {
  std::vector<uint8_t> data = input(size_t(state.range(0)));
  uint8_t digest[16];
  for (auto _ : state) {
    // A new digest each pass times setup, update and final together, as the OpenSSL loop does with
    // Init, Update and Final.
    MD5Digest md5;
    md5.update(data.data(), data.size());
    md5.final(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_MD5_OpenSSL(benchmark::State& state) {
  std::vector<uint8_t> data = input(size_t(state.range(0)));
  unsigned char digest[16];
  unsigned int length = 0;
  // The context is allocated once outside the loop and reset by EVP_DigestInit_ex each pass.
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const EVP_MD* md5 = EVP_md5();
  for (auto _ : state) {
    EVP_DigestInit_ex(ctx, md5, nullptr);
    EVP_DigestUpdate(ctx, data.data(), data.size());
    EVP_DigestFinal_ex(ctx, digest, &length);
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(ctx);
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

// Sizes are 64 bytes, 4 KiB and 1 MiB; bytes processed make the result a throughput.
BENCHMARK(BM_MD5_Ours)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_MD5_OpenSSL)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK_MAIN();
