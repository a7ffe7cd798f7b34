// The few pieces of the Google Benchmark API that the cipher benchmark uses,
// for the MinGW build (Debian ships Google Benchmark for the host only).
// Each benchmark runs its fixed iteration count once and reports the mean.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

// Lets the range-for in each benchmark time only its own loop. begin() stamps the start, and the
// iterator's != test stamps the stop when the count reaches zero, so seconds() covers the whole
// loop body across every iteration.
class State {
 public:
  struct __attribute__((unused)) Value {};
  struct Iterator {
    State* state;
    std::int64_t left;
    // The other iterator is ignored and only the count is compared with zero. With zero
    // iterations, start and stop are stamped back to back.
    bool operator!=(const Iterator&) const {
      if (left == 0) state->m_stop = std::chrono::steady_clock::now();
      return left != 0;
    }
    void operator++() { --left; }
    Value operator*() const { return {}; }
  };

  explicit State(std::int64_t iterations) : m_iterations(iterations) {}
  Iterator begin() {
    m_start = std::chrono::steady_clock::now();
    return {this, m_iterations};
  }
  Iterator end() { return {this, 0}; }
  std::int64_t iterations() const { return m_iterations; }
  void SetBytesProcessed(std::int64_t bytes) { m_bytes = bytes; }
  double seconds() const { return std::chrono::duration<double>(m_stop - m_start).count(); }
  std::int64_t bytes() const { return m_bytes; }

 private:
  std::int64_t m_iterations;
  std::int64_t m_bytes = 0;
  std::chrono::steady_clock::time_point m_start, m_stop;
};

class Benchmark {
 public:
  // Each instance adds itself to Registry(). BENCHMARK allocates instances with new during static
  // initialisation and never frees them.
  Benchmark(const char* name, void (*function)(State&)) : m_name(name), m_function(function) { Registry().push_back(this); }
  // Accepted and ignored, as UseRealTime is, so that Google Benchmark's chained calls still
  // compile.
  Benchmark* Unit(TimeUnit) { return this; }
  Benchmark* Iterations(std::int64_t n) {
    m_iterations = n;
    return this;
  }
  Benchmark* UseRealTime() { return this; }

  // A function-local static, so registrations from static initialisers work whatever order the
  // translation units start in.
  static std::vector<Benchmark*>& Registry() {
    static std::vector<Benchmark*> all;
    return all;
  }
  void run() const {
    State state(m_iterations);
    m_function(state);
    // Gives the mean. For example, 8 iterations over 0.4 s print 50.00 ms/iter, and 8 × 67108864
    // bytes in 0.4 s print 1342.2 MB/s.
    const double perIteration = state.seconds() / static_cast<double>(state.iterations());
    std::printf("%-24s %10.2f ms/iter %10.1f MB/s\n", m_name.c_str(), perIteration * 1e3,
                static_cast<double>(state.bytes()) / state.seconds() / 1e6);
  }

 private:
  std::string m_name;
  void (*m_function)(State&);
  std::int64_t m_iterations = 1;
};

inline void Initialize(int*, char**) {}
inline std::size_t RunSpecifiedBenchmarks() {
  for (const Benchmark* b : Benchmark::Registry()) b->run();
  return Benchmark::Registry().size();
}
inline void Shutdown() {}

template <class T>
inline void DoNotOptimize(T& value) {
  // The "+m" operand makes the compiler assume value is read and rewritten in memory, so the
  // computation that produced it cannot be dropped.
  asm volatile("" : "+m"(value) : : "memory");
}
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

}  // namespace benchmark

#define MINI_BENCHMARK_CONCAT2(a, b) a##b
#define MINI_BENCHMARK_CONCAT(a, b) MINI_BENCHMARK_CONCAT2(a, b)
// The two-step concatenation expands __LINE__ before pasting, which gives each registration its
// own variable name.
#define BENCHMARK(fn) \
  static ::benchmark::Benchmark* MINI_BENCHMARK_CONCAT(mini_benchmark_, __LINE__) = (new ::benchmark::Benchmark(#fn, fn))
