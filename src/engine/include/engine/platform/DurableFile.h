#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

// Replaces a small file so that a crash or a power cut at any moment leaves either the old contents or
// the new ones, never a mix, and so that once Replace returns true the new contents survive a power
// cut. Two writers of the same file never share a temporary file, so the last complete write wins.
class DurableFile {
 public:
  // Writes contents to a fresh temporary file beside file (readable by its owner only), flushes it to
  // the disk, renames it over file and flushes the folder. False with the reason when any step fails;
  // the old file is then untouched unless only the last flush failed.
  static bool Replace(const std::filesystem::path& file, std::string_view contents, std::string* error);

  // Removes the temporary files that interrupted replacements of file left behind.
  static void RemoveLeftovers(const std::filesystem::path& file);

  // Test seam: called with the temporary file once it holds the new contents on disk, just before it
  // replaces file. An empty hook removes it.
  static void SetBeforeRenameHook(std::function<void(const std::filesystem::path& temp)> hook);
};

}  // namespace Engine
