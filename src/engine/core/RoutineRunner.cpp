/*
 * Keeps coroutines by id and moves them on from a per-frame hook. Start runs a routine's first
 * step at once; after that Tick resumes those whose wake condition holds. Both go through Resume,
 * which runs to the next suspension and lets Finish drop the routine if it ended or was told to
 * stop.
 */
#include "engine/core/RoutineRunner.h"

#include <vector>

#include "log/Log.h"

namespace Engine {

RoutineRunner::RoutineRunner(Application* app) {
  if (app)
    _hook = app->AddHook<PlayerLoopSteps::ScriptRunDelayedDynamicFrameRate>(
        Delegate<void()>::Bind(this, &RoutineRunner::Tick));
}

RoutineRunner::~RoutineRunner() {
  _hook.Reset();
  _routines.clear();
}

RoutineId RoutineRunner::Start(Routine routine) {
  if (routine.IsDone()) return 0;
  const RoutineId id = _nextId++;
  Routine::promise_type& p = routine.GetHandle().promise();
  p.root = &p;
  p.active = routine.GetHandle();
  _routines.emplace(id, std::move(routine));
  // The first step may already finish the routine, in which case Finish has erased it and the
  // caller gets 0.
  Resume(id);
  return _routines.count(id) ? id : 0;
}

void RoutineRunner::Stop(RoutineId id) {
  if (!_routines.count(id)) return;
  if (id == _running) {
    _stopRequested[id] = true;  // cannot destroy the frame we are executing in; ends after it suspends
    return;
  }
  _routines.erase(id);
}

void RoutineRunner::StopAll() {
  std::vector<RoutineId> ids;
  for (const auto& [id, routine] : _routines) ids.push_back(id);
  for (RoutineId id : ids) Stop(id);
}

bool RoutineRunner::IsRunning(RoutineId id) const {
  return _routines.count(id) && !_stopRequested.count(id);
}

size_t RoutineRunner::Count() const {
  // A routine that stopped itself stays in the map until it suspends: three held with one marked
  // count as two.
  return _routines.size() - _stopRequested.size();
}

void RoutineRunner::Tick() {
  // Resumed routines can start or stop others, so the pass walks a copy of the ids; newcomers wait
  // for the next tick.
  std::vector<RoutineId> ids;
  ids.reserve(_routines.size());
  for (const auto& [id, routine] : _routines) ids.push_back(id);
  for (RoutineId id : ids) {
    auto it = _routines.find(id);
    if (it == _routines.end()) continue;
    Routine::promise_type& root = it->second.GetHandle().promise();
    if (!root.wakeWhen || root.wakeWhen()) Resume(id);
  }
}

void RoutineRunner::Resume(RoutineId id) {
  auto it = _routines.find(id);
  if (it == _routines.end()) return;
  Routine::promise_type& root = it->second.GetHandle().promise();
  // Cleared before resuming, because the routine may set its next condition while it runs.
  root.wakeWhen = nullptr;
  // Start called inside a routine nests another Resume, so the outer id is put back afterwards.
  const RoutineId outer = _running;
  _running = id;
  root.active.resume();
  _running = outer;
  Finish(id);
}

void RoutineRunner::Finish(RoutineId id) {
  auto it = _routines.find(id);
  if (it == _routines.end()) return;
  const bool stop = _stopRequested.erase(id) > 0;
  if (!it->second.IsDone() && !stop) return;
  if (const std::exception_ptr error = it->second.GetHandle().promise().error) {
    // A failing routine ends alone; the frame loop and the other routines go on.
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      Log::Error(std::string("[Routine] failed: ") + e.what());
    } catch (...) {
      Log::Error("[Routine] failed");
    }
  }
  _routines.erase(it);
}

}  // namespace Engine
