#pragma once

#include <cstdint>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/Routine.h"

namespace Engine {

using RoutineId = uint64_t;

// Resumes its routines once per frame, after the per-frame update of behaviours. Owned by the
// object the routines belong to; its destruction ends them all.
class RoutineRunner {
 public:
  explicit RoutineRunner(Application* app = Application::Current());
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  // Runs the routine at once up to its first wait; returns 0 when it already finished.
  RoutineId Start(Routine routine);
  // Ends a routine; a routine may stop itself (it ends when it next suspends or now).
  void Stop(RoutineId id);
  void StopAll();
  bool IsRunning(RoutineId id) const;
  size_t Count() const;
  // Resumes every routine whose wait is over. Called by the frame; tests may call it directly.
  void Tick();

 private:
  void Resume(RoutineId id);
  void Finish(RoutineId id);

  std::map<RoutineId, Routine> _routines;
  std::map<RoutineId, bool> _stopRequested;
  RoutineId _nextId = 1;
  RoutineId _running = 0;
  ScopedHook _hook;
};

}  // namespace Engine
