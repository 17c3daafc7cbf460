// Game movie decryption against the AES-128-ECB decryption it is built on, over the same buffers
// in the same run: the difference is what the mask pass and the chunking cost.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "moviecipher/GameMovieCipher.h"

namespace {

constexpr char Key[] = "0123456789abcdef";

std::vector<unsigned char> RandomBytes(size_t size) {
    std::mt19937_64 generator(20261216);
    std::vector<unsigned char> bytes(size);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generator());
    }
    return bytes;
}

void DecryptGameMovieBench(benchmark::State& state) {
    auto size = static_cast<int>(state.range(0));
    std::vector<unsigned char> source = RandomBytes(static_cast<size_t>(size));
    std::vector<unsigned char> destination(source.size());
    for (auto _ : state) {
        int result = service::DecryptGameMovie(source.data(), size, Key, destination.data());
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void OpenSslAesEcbAloneBench(benchmark::State& state) {
    auto size = static_cast<int>(state.range(0));
    std::vector<unsigned char> source = RandomBytes(static_cast<size_t>(size));
    std::vector<unsigned char> destination(source.size());
    const auto* key = reinterpret_cast<const unsigned char*>(Key);
    for (auto _ : state) {
        // The same work as one call of the client: a fresh context, one pass over the buffer.
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
            EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
        EVP_DecryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key, nullptr);
        EVP_CIPHER_CTX_set_padding(context.get(), 0);
        int written = 0;
        EVP_DecryptUpdate(context.get(), destination.data(), &written, source.data(), size);
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

constexpr int64_t MiB = 1 << 20;

}  // namespace

BENCHMARK(OpenSslAesEcbAloneBench)->Arg(4 * MiB)->Arg(16 * MiB)->Arg(32 * MiB);
BENCHMARK(DecryptGameMovieBench)->Arg(4 * MiB)->Arg(16 * MiB)->Arg(32 * MiB);

BENCHMARK_MAIN();
