// Z4Uzezov throughput over one 64 MiB stream, beside memcpy of the same buffer
// and a bare loop of the word transform alone. The bare loop is the machine's
// bound: each word's key depends on the TableB word the previous word just
// wrote, so the load-xor chain through the tables sets the speed.
//
// Every pass is timed on its own (clock and TSC); the summary at the end uses
// each benchmark's fastest pass, so that other load on the machine hurts less.
#ifdef TESS_MINI_BENCHMARK
#include "MiniBenchmark.h"
#else
#include <benchmark/benchmark.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
// Only x86 has the TSC. Elsewhere Cycles() returns 0 and the cycles/byte column prints 0.
#define HAVE_TSC 1
#endif

#include "Z4Uzezov.h"

namespace {

using Bytes = std::vector<unsigned char>;

// 64 MiB is 67108864 bytes. BareWordLoop takes kStreamBytes / 4 words, so this must stay a
// multiple of 4.
constexpr std::size_t kStreamBytes = std::size_t{64} << 20;
constexpr std::int64_t kPasses = 8;

// Built once. Buffers, Tables() and both cipher benchmarks must use this same key, or the bare
// loop could not match encryptStream.
const Bytes& Key() {
  static const Bytes key = [] {
    Bytes k(16);
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<unsigned char>(0x3C + 7 * i);
    return k;
  }();
  return key;
}

struct Buffers {
  Bytes plain, cipher, out;
  // plain comes from mt19937 seeded with 1, and cipher is its encryption. CheckBareLoop compares
  // against cipher and BM_DecryptStream reads it; out is scratch space that every benchmark
  // overwrites.
  Buffers() : plain(kStreamBytes), cipher(kStreamBytes), out(kStreamBytes) {
    std::mt19937 rng(1);
    for (unsigned char& b : plain) b = static_cast<unsigned char>(rng());
    Z4UD::Z4Uzezov z(128, Key());
    z.createKeyStream();
    z.encryptStream(cipher, plain);
  }
};
// main calls this first, so the three 64 MiB buffers are allocated and encrypted before any pass
// is timed.
Buffers& SharedBuffers() {
  static Buffers buffers;
  return buffers;
}

std::uint64_t Cycles() {
#ifdef HAVE_TSC
  return __rdtsc();
#else
  return 0;
#endif
}

// seconds starts at infinity, so the first pass always replaces it. A name that was never timed
// keeps infinity and 0 cycles.
struct Best {
  double seconds = std::numeric_limits<double>::infinity();
  std::uint64_t cycles = 0;
};
std::map<std::string, Best>& Figures() {
  static std::map<std::string, Best> figures;
  return figures;
}

// Times one pass and keeps the fastest per name.
class PassTimer {
 public:
  // The timer is built inside the loop body and its destructor runs at the end of that body. In
  // the cipher benchmarks it is built after createKeyStream, so that call is left out of the time.
  explicit PassTimer(const char* name) : m_name(name), m_start(std::chrono::steady_clock::now()), m_cycles(Cycles()) {}
  ~PassTimer() {
    const std::uint64_t cycles = Cycles() - m_cycles;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    Best& best = Figures()[m_name];
    // Cycles are replaced together with seconds, so both figures come from the same pass.
    if (seconds < best.seconds) best = {seconds, cycles};
  }

 private:
  const char* m_name;
  std::chrono::steady_clock::time_point m_start;
  std::uint64_t m_cycles;
};

// --- the bare word loop -------------------------------------------------------

constexpr std::size_t kRingA = 16 / 4 + 128;  // NA for a 16-byte key

// Works on private copies of the tables. pa stays below kRingA (132), so A[pa + byte] stays within
// kRingA + 256 entries; pb stays below 128, so B[pb + byte] stays within 384. After each word, B
// is rewritten at the advanced pb, and that slot keys the next word, so each word waits on the one
// before it.
void BareWordLoop(const unsigned char* in, unsigned char* out, std::size_t words, const std::uint32_t* tableA,
                  const std::uint32_t* tableB) {
  std::uint32_t A[kRingA + 256];
  std::uint32_t B[384];
  // Precondition: tableA holds at least kRingA + 256 words and tableB at least 384.
  std::memcpy(A, tableA, sizeof A);
  std::memcpy(B, tableB, sizeof B);
  std::size_t pa = 0, pb = 0;
  for (std::size_t k = 0; k < words; ++k) {
    std::uint32_t w;
    std::memcpy(&w, in + 4 * k, 4);
    const std::uint32_t c = w ^ A[pa] ^ B[pb];
    std::memcpy(out + 4 * k, &c, 4);
    if (++pa == kRingA) pa = 0;
    if (++pb == 128) pb = 0;
    // Bits 16 to 23 of t pick the A offset and bits 0 to 7 pick the B offset.
    const std::uint32_t t = (c >> 8) ^ w;
    B[pb] = A[pa + ((t >> 16) & 0xFF)] ^ B[pb + (t & 0xFF)] ^ c;
  }
}

const Z4UD::KeyStreamState& Tables() {
  static const Z4UD::KeyStreamState state(Key().data(), Key().size());
  return state;
}

// The bare loop must compute the cipher, or the comparison means nothing.
void CheckBareLoop() {
  const Bytes& plain = SharedBuffers().plain;
  const Bytes& cipher = SharedBuffers().cipher;
  Bytes out(1 << 20);
  BareWordLoop(plain.data(), out.data(), out.size() / 4, Tables().tableA(), Tables().tableB());
  if (std::memcmp(out.data(), cipher.data(), out.size()) != 0) {
    std::fprintf(stderr, "bare loop does not match encryptStream\n");
    std::exit(1);
  }
}

// --- benchmarks -----------------------------------------------------------------

void BM_Memcpy(benchmark::State& state) {
  Buffers& b = SharedBuffers();
  for (auto _ : state) {
    PassTimer timer("memcpy");
    std::memcpy(b.out.data(), b.plain.data(), kStreamBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kStreamBytes));
}

void BM_BareWordLoop(benchmark::State& state) {
  Buffers& b = SharedBuffers();
  for (auto _ : state) {
    PassTimer timer("bare word loop");
    BareWordLoop(b.plain.data(), b.out.data(), kStreamBytes / 4, Tables().tableA(), Tables().tableB());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kStreamBytes));
}

void BM_EncryptStream(benchmark::State& state) {
  Buffers& b = SharedBuffers();
  Z4UD::Z4Uzezov cipher(128, Key());
  for (auto _ : state) {
    cipher.createKeyStream();
    PassTimer timer("encryptStream");
    cipher.encryptStream(b.out, b.plain);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kStreamBytes));
}

void BM_DecryptStream(benchmark::State& state) {
  Buffers& b = SharedBuffers();
  Z4UD::Z4Uzezov cipher(128, Key());
  for (auto _ : state) {
    cipher.createKeyStream();
    PassTimer timer("decryptStream");
    cipher.decryptStream(b.out, b.cipher);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kStreamBytes));
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->Iterations(kPasses);
BENCHMARK(BM_BareWordLoop)->Unit(benchmark::kMillisecond)->Iterations(kPasses);
BENCHMARK(BM_EncryptStream)->Unit(benchmark::kMillisecond)->Iterations(kPasses);
BENCHMARK(BM_DecryptStream)->Unit(benchmark::kMillisecond)->Iterations(kPasses);

// MB/s is 67108864 / seconds / 1e6. The last column equals the bare loop's seconds divided by this
// row's seconds; for example, 0.055 s against the bare loop's 0.05 s gives 0.91, which meets the
// target.
void PrintSummary() {
  const Best memcpyBest = Figures()["memcpy"];
  const Best bare = Figures()["bare word loop"];
  std::printf("\nFastest pass over %zu MiB (MB = 10^6 bytes; cycles are TSC ticks):\n", kStreamBytes >> 20);
  std::printf("%-16s %10s %12s %14s %14s\n", "", "MB/s", "cycles/byte", "x memcpy time", "/ bare loop");
  for (const char* name : {"memcpy", "bare word loop", "encryptStream", "decryptStream"}) {
    const Best& f = Figures()[name];
    const double mbps = static_cast<double>(kStreamBytes) / f.seconds / 1e6;
    const double bareMbps = static_cast<double>(kStreamBytes) / bare.seconds / 1e6;
    std::printf("%-16s %10.1f %12.2f %14.2f %14.2f\n", name, mbps,
                static_cast<double>(f.cycles) / static_cast<double>(kStreamBytes), f.seconds / memcpyBest.seconds,
                mbps / bareMbps);
  }
  std::printf("Target: encryptStream and decryptStream at >= 0.90 of the bare loop's MB/s.\n");
}

}  // namespace

// Figures is filled by the PassTimers as the benchmarks run, so PrintSummary must come after
// RunSpecifiedBenchmarks.
int main(int argc, char** argv) {
  SharedBuffers();
  CheckBareLoop();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
