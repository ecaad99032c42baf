/*
 * Builds components from their type names through registered factories. The map is a
 * function-local static, created on first use, so registration from another file's static
 * initialiser works in whatever order those run.
 */
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

namespace {
std::map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory> factories;
  return factories;
}
}  // namespace

void ComponentRegistry::Register(const std::string& typeName, Factory factory) {
  // Registering a name again replaces its earlier factory.
  Factories()[typeName] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
  auto it = Factories().find(typeName);
  // An unknown name gives null, which the layout builder reports as an error.
  return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& typeName) {
  return Factories().count(typeName) != 0;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> names;
  for (const auto& [name, factory] : Factories()) names.push_back(name);
  return names;
}

}  // namespace Engine
