// Compresses MSZIP blocks on worker threads and hands them back in the order
// they were queued. A block's dictionary is the input of the block before it,
// known when it is queued, so the bytes do not depend on the thread count.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CMszipEncoder;

class CBlockPipeline {
 public:
  using Buffer = std::shared_ptr<const std::vector<std::uint8_t>>;

  // threads 0 or 1 compresses on the calling thread.
  CBlockPipeline(unsigned threads, int level);
  ~CBlockPipeline();
  CBlockPipeline(const CBlockPipeline&) = delete;
  CBlockPipeline& operator=(const CBlockPipeline&) = delete;

  // Queues `input` (1 to 32768 bytes) with the folder's previous block, or none.
  void Submit(Buffer input, Buffer dictionary);
  std::size_t Queued() const { return m_jobs.size(); }
  // Waits for the oldest block and takes its CFDATA entry; false when it failed.
  bool TakeOldest(std::vector<std::uint8_t>& block);

 private:
  struct Job {
    Buffer input;
    Buffer dictionary;
    std::vector<std::uint8_t> output;
    bool done = false;
    bool ok = false;
  };
  void Work();
  static void Run(CMszipEncoder& encoder, Job& job);

  int m_level;
  std::unique_ptr<CMszipEncoder> m_inline;
  std::vector<std::thread> m_workers;
  std::mutex m_mutex;
  std::condition_variable m_wake;   // workers: a job is waiting, or stop
  std::condition_variable m_done;   // caller: a job finished
  std::deque<std::shared_ptr<Job>> m_jobs;  // queued, oldest first, until taken
  std::deque<std::shared_ptr<Job>> m_todo;  // not started yet
  bool m_stop = false;
};
