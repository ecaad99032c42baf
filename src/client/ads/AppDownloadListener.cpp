/*
 * Turns the download events of an advertised app into a status text on screen and a line in the
 * log. Each event method picks its status wording and a detail string and hands both to Report.
 * Report drops the event whole, log line included, when the owner is gone or the call comes on
 * another thread than the main one.
 */
#include "client/ads/AppDownloadListener.h"

#include "client/framework/GameContext.h"
#include "engine/core/Format.h"

namespace Brisko {

using Velmora::Core::GameContext;

namespace {
// Takes the total first, as the callbacks do, but prints the current count first: total 200 and
// current 50 give "50/200 bytes of" the file.
std::string Detail(int64_t total, int64_t current, const std::string& file, const std::string& app) {
  return Engine::Format("{0}/{1} bytes of {2} ({3})", current, total, file, app);
}
}  // namespace

// The status goes to both the owner's label and the log, the detail to the log only. The error
// flag changes nothing but the log level.
void CsjADMain::AppDownloadListener::Report(const std::string& status, const std::string& detail,
                                            bool error) {
  CsjADMain* owner = _owner.Get();
  if (!owner || !OnMainThread()) return;
  owner->WriteStatus(status);
  const std::string line = "[CsjADMain] " + status + " " + detail;
  if (error)
    GameContext::LogError(line);
  else
    GameContext::Log(line);
}

void CsjADMain::AppDownloadListener::OnDownloadActive(int64_t totalBytes, int64_t currBytes,
                                                      const std::string& fileName,
                                                      const std::string& appName) {
  Report("下载中，点击下载区域暂停", Detail(totalBytes, currBytes, fileName, appName));
}

void CsjADMain::AppDownloadListener::OnDownloadPaused(int64_t totalBytes, int64_t currBytes,
                                                      const std::string& fileName,
                                                      const std::string& appName) {
  Report("下载暂停，点击下载区域继续", Detail(totalBytes, currBytes, fileName, appName));
}

void CsjADMain::AppDownloadListener::OnDownloadFailed(int64_t totalBytes, int64_t currBytes,
                                                      const std::string& fileName,
                                                      const std::string& appName) {
  Report("下载失败，点击下载区域重新下载", Detail(totalBytes, currBytes, fileName, appName), true);
}

void CsjADMain::AppDownloadListener::OnDownloadFinished(int64_t totalBytes, const std::string& fileName,
                                                        const std::string& appName) {
  // This event brings no current count, so the total fills both places and the line reads, for
  // example, 200/200.
  Report("下载完成", Detail(totalBytes, totalBytes, fileName, appName));
}

void CsjADMain::AppDownloadListener::OnInstalled(const std::string& fileName, const std::string& appName) {
  Report("安装完成，点击下载区域打开", fileName + " (" + appName + ")");
}

}  // namespace Brisko
