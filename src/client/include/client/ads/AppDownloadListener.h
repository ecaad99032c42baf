/*
 * Passes the ad SDK's download callbacks for one CsjADMain component on to a private Report
 * helper, which takes a status, a detail text and an error flag.
 */
#pragma once

#include "client/ads/CsjADMain.h"
#include "engine/sdk/IAppDownloadListener.h"

namespace Brisko {

// Reports the download of an app that the video advertises.
class CsjADMain::AppDownloadListener final : public Engine::IAppDownloadListener {
 public:
  explicit AppDownloadListener(CsjADMain* owner) : _owner(owner) {}

  // Does nothing, so an idle callback leaves the component's state and its label as they were.
  void OnIdle() override {}
  void OnDownloadActive(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                        const std::string& appName) override;
  void OnDownloadPaused(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                        const std::string& appName) override;
  void OnDownloadFailed(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                        const std::string& appName) override;
  void OnDownloadFinished(int64_t totalBytes, const std::string& fileName,
                          const std::string& appName) override;
  void OnInstalled(const std::string& fileName, const std::string& appName) override;

 private:
  // The error flag defaults to false, so a call that reports a failure has to pass true itself.
  void Report(const std::string& status, const std::string& detail, bool error = false);

  Engine::ComponentRef<CsjADMain> _owner;
};

}  // namespace Brisko
