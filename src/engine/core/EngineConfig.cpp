/*
 * Holds one process-wide configuration; each Install replaces it in place and raises the
 * generation, so that holders of derived values can notice.
 */
#include "engine/core/EngineConfig.h"

namespace Engine {

namespace {
EngineConfig& Slot() {
  static EngineConfig config;
  return config;
}
uint64_t g_generation = 0;
}  // namespace

const EngineConfig& EngineConfig::Current() {
  return Slot();
}

void EngineConfig::Install(EngineConfig config) {
  Slot() = std::move(config);
  ++g_generation;
}

uint64_t EngineConfig::Generation() {
  return g_generation;
}

}  // namespace Engine
