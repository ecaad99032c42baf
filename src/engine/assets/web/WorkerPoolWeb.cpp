#include <exception>
#include <string>

#include "assets/WorkerPool.h"
#include "log/Log.h"

// The page runs without threads (its libraries are built without them), so each job runs as it is
// posted. The catalogue still hands the results over in a later frame's poll, as it does when a
// worker finishes them.
namespace Engine {

WorkerPool::WorkerPool(unsigned /*threads*/, std::function<void()> onThreadExit)
    : _onThreadExit(std::move(onThreadExit)) {}

WorkerPool::~WorkerPool() {
  _stopping = true;
  if (_onThreadExit) _onThreadExit();
}

void WorkerPool::Post(std::function<void()> job) {
  ++_running;
  try {
    job();
  } catch (const std::exception& e) {
    Log::Error(std::string("[Assets] worker job failed: ") + e.what());
  } catch (...) {
    Log::Error("[Assets] worker job failed");
  }
  --_running;
}

void WorkerPool::WaitIdle() {}

void WorkerPool::Run() {}

}  // namespace Engine
