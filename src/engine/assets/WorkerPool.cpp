/*
 * Shares one job queue among worker threads. Post adds a job and wakes one worker, Run takes it,
 * and WaitIdle sleeps until nothing is queued or running; _mutex guards all of that state.
 */
#include "assets/WorkerPool.h"

#include <exception>
#include <string>

#include "log/Log.h"

namespace Engine {

WorkerPool::WorkerPool(unsigned threads, std::function<void()> onThreadExit)
    : _onThreadExit(std::move(onThreadExit)) {
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) _threads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  for (std::thread& t : _threads) t.join();
}

void WorkerPool::Post(std::function<void()> job) {
  {
    std::lock_guard lock(_mutex);
    _jobs.push_back(std::move(job));
  }
  _wake.notify_one();
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [this] { return _jobs.empty() && _running == 0; });
}

void WorkerPool::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
      // Tests the queue and not _stopping, so jobs queued before destruction still run.
      // _onThreadExit is called with _mutex held and must not call back into the pool.
      if (_jobs.empty()) {  // stopping, and nothing left to do
        if (_onThreadExit) _onThreadExit();
        return;
      }
      job = std::move(_jobs.front());
      _jobs.pop_front();
      // Counted under the lock that took the job, or WaitIdle could return between the two.
      ++_running;
    }
    // An exception leaving the thread function would end the program.
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string("[Assets] worker job failed: ") + e.what());
    } catch (...) {
      Log::Error("[Assets] worker job failed");
    }
    {
      std::lock_guard lock(_mutex);
      --_running;
      if (_jobs.empty() && _running == 0) _idle.notify_all();
    }
  }
}

}  // namespace Engine
