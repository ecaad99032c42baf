/*
 * Holds no state and leaves every event pure virtual, so an implementer must override even those
 * it ignores before it can be instantiated.
 */
#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// Progress of an app that an ad offers for download.
class IAppDownloadListener {
 public:
  // Virtual so that deleting a listener through this interface also runs the implementer's
  // destructor.
  virtual ~IAppDownloadListener() = default;
  virtual void OnIdle() = 0;
  // Byte counts are 64-bit because a download above 2,147,483,647 bytes would overflow a 32-bit
  // int.
  virtual void OnDownloadActive(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                                const std::string& appName) = 0;
  virtual void OnDownloadPaused(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                                const std::string& appName) = 0;
  virtual void OnDownloadFailed(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                                const std::string& appName) = 0;
  // Carries no current byte count, unlike the active, paused and failed events.
  virtual void OnDownloadFinished(int64_t totalBytes, const std::string& fileName,
                                  const std::string& appName) = 0;
  virtual void OnInstalled(const std::string& fileName, const std::string& appName) = 0;
};

}  // namespace Engine
