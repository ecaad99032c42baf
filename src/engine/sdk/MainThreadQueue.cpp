/*
 * Holds posted jobs until the application's next UpdateAsyncOperations step. Post attaches the
 * hook on first use, and without a current application it drops the job.
 */
#include "sdk/MainThreadQueue.h"

#include "log/Log.h"

namespace Engine::Sdk {

void MainThreadQueue::Post(std::function<void()> job) {
  Application* app = Application::Current();
  if (!app) return;
  MainThreadQueue& q = app->Service<MainThreadQueue>();
  if (!q._hook.Attached())
    q._hook = app->AddHook<PlayerLoopSteps::UpdateAsyncOperations>(
        Delegate<void()>::Bind(&q, &MainThreadQueue::Run));
  q._jobs.push_back(std::move(job));
}

void MainThreadQueue::Run() {
  std::vector<std::function<void()>> jobs;
  // Swapped out first, so a job that posts another does not change the list being walked.
  jobs.swap(_jobs);
  for (auto& job : jobs) {
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string("[LoginSdk] a callback failed: ") + e.what());
    }
  }
}

}  // namespace Engine::Sdk
