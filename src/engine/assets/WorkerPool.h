#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

// A few threads that run queued jobs in order of arrival. Joins its threads when destroyed,
// after the jobs already queued have run.
class WorkerPool {
 public:
  // onThreadExit runs on each worker thread as it ends (to free per-thread library state).
  explicit WorkerPool(unsigned threads, std::function<void()> onThreadExit = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Post(std::function<void()> job);
  // Blocks until the queue is empty and no job is running.
  void WaitIdle();

 private:
  void Run();

  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::deque<std::function<void()>> _jobs;
  size_t _running = 0;
  bool _stopping = false;
  std::function<void()> _onThreadExit;
  std::vector<std::thread> _threads;
};

}  // namespace Engine
