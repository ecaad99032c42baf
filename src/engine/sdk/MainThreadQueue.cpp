#include "sdk/MainThreadQueue.h"

#include "log/Log.h"

namespace Engine::Sdk {

MainThreadQueue& MainThreadQueue::Shared() {
  static MainThreadQueue queue;
  return queue;
}

void MainThreadQueue::Post(std::function<void()> job) {
  MainThreadQueue& q = Shared();
  Application* app = Application::Current();
  if (!app) return;
  if (app != q._app || !q._hook.Attached()) {
    q._jobs.clear();  // they belonged to an application that is gone
    q._app = app;
    q._hook = app->AddHook<PlayerLoopSteps::UpdateAsyncOperations>(
        Delegate<void()>::Bind(&q, &MainThreadQueue::Run));
  }
  q._jobs.push_back(std::move(job));
}

void MainThreadQueue::Run() {
  std::vector<std::function<void()>> jobs;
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
