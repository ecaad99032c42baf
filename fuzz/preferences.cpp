// Arbitrary bytes as the preferences file: the store must load or refuse them, never crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "log/Log.h"
#include "engine/platform/Preferences.h"
#include "ScratchFolder.h"

namespace {
struct QuietSink final : Engine::LogSink {
  void Write(Engine::LogLevel, std::string_view) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (Engine::Log::SetSink(std::make_shared<QuietSink>()), true);
  (void)quiet;
  const std::filesystem::path& dir = BriskoFuzz::ScratchFolder("prefs");
  const auto file = dir / "prefs.json";
  // Drops what an earlier input may have left under this name; a file that isn't there is no
  // error.
  std::filesystem::remove(dir / "prefs.json.corrupt");
  {
    // The enclosing block closes the stream, so the bytes are written out before the store opens
    // the same path.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Engine::Preferences prefs(file);
  // The stored value under either key may have any JSON type, or be absent.
  prefs.GetInt("Music");
  prefs.GetFloat("AudioEffectVolumns");
  return 0;
}
