#include "BlockPipeline.h"

#include "MszipEncoder.h"

CBlockPipeline::CBlockPipeline(unsigned threads, int level) : m_level(level) {
  if (threads <= 1) {
    m_inline = std::make_unique<CMszipEncoder>(level);
    return;
  }
  for (unsigned i = 0; i < threads; ++i) m_workers.emplace_back([this] { Work(); });
}

CBlockPipeline::~CBlockPipeline() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  for (auto& worker : m_workers) worker.join();
}

void CBlockPipeline::Run(CMszipEncoder& encoder, Job& job) {
  const std::uint8_t* dictionary = job.dictionary ? job.dictionary->data() : nullptr;
  const std::size_t dictionarySize = job.dictionary ? job.dictionary->size() : 0;
  job.ok = encoder.EncodeBlock(dictionary, dictionarySize, job.input->data(), job.input->size(), job.output);
  job.input.reset();
  job.dictionary.reset();
}

void CBlockPipeline::Submit(Buffer input, Buffer dictionary) {
  auto job = std::make_shared<Job>();
  job->input = std::move(input);
  job->dictionary = std::move(dictionary);
  if (m_inline) {
    Run(*m_inline, *job);
    job->done = true;
    m_jobs.push_back(std::move(job));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(job);
    m_todo.push_back(std::move(job));
  }
  m_wake.notify_one();
}

bool CBlockPipeline::TakeOldest(std::vector<std::uint8_t>& block) {
  std::shared_ptr<Job> job;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_jobs.empty()) return false;
    job = m_jobs.front();
    m_done.wait(lock, [&] { return job->done; });
    m_jobs.pop_front();
  }
  block = std::move(job->output);
  return job->ok;
}

void CBlockPipeline::Work() {
  CMszipEncoder encoder(m_level);
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stop || !m_todo.empty(); });
      if (m_stop) return;
      job = std::move(m_todo.front());
      m_todo.pop_front();
    }
    Run(encoder, *job);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      job->done = true;
    }
    m_done.notify_all();
  }
}
