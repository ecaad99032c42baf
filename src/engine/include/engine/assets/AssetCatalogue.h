#pragma once

// The asset catalogue: keys ("Assets/...") to files below the asset root, asynchronous loads
// completed once per frame on the main thread, a worker pool that reads files and decodes
// pictures, labels that select groups, and a reference count per loaded asset.
//
// Sections: asset types; the catalogue (setup, loading, groups, release, polling); internals.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/GroupHandle.h"
#include "engine/assets/Image.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteSheet.h"
#include "engine/core/Application.h"

namespace Engine {

// Declared only: the documents inside them are JSON, which callers that read them include themselves.
class AssetManifest;
struct JsonAsset;
struct LayoutAsset;

// The C++ types the catalogue can produce.
enum class AssetType { kImage, kSprite, kSpriteSheet, kLayout, kJson, kAudio };

template <typename T>
struct AssetTypeOf;
template <>
struct AssetTypeOf<Image> {
  static constexpr AssetType value = AssetType::kImage;
};
template <>
struct AssetTypeOf<Sprite> {
  static constexpr AssetType value = AssetType::kSprite;
};
template <>
struct AssetTypeOf<SpriteSheet> {
  static constexpr AssetType value = AssetType::kSpriteSheet;
};
template <>
struct AssetTypeOf<LayoutAsset> {
  static constexpr AssetType value = AssetType::kLayout;
};
template <>
struct AssetTypeOf<JsonAsset> {
  static constexpr AssetType value = AssetType::kJson;
};
template <>
struct AssetTypeOf<AudioClip> {
  static constexpr AssetType value = AssetType::kAudio;
};

class WorkerPool;

class AssetCatalogue {
 public:
  AssetCatalogue();
  ~AssetCatalogue();
  AssetCatalogue(const AssetCatalogue&) = delete;
  AssetCatalogue& operator=(const AssetCatalogue&) = delete;

  // The catalogue of the game: the current application's (Application::Assets()).
  static AssetCatalogue& Shared();

  // Points the catalogue at another asset folder; it must be initialised again. Until a root is
  // set, the catalogue serves Paths::AssetsRoot() as it is when the folder is first indexed.
  void SetRoot(std::filesystem::path assetsDir);
  std::filesystem::path Root() const;

  // Reads the manifest and indexes the asset folder on a worker; done in a later frame.
  std::shared_ptr<AsyncOperation> InitializeAsync();
  bool IsInitialized() const { return _manifest != nullptr; }
  // Every key carrying the label (initialises synchronously first if needed).
  std::vector<std::string> KeysWithLabel(const std::string& label);
  bool Contains(const std::string& key);

  // Loads one asset by key; a sprite of a sheet is "key[name]". Completes in a later frame.
  template <typename T>
  std::shared_ptr<AssetHandle<T>> LoadAssetAsync(const std::string& key) {
    auto handle = std::make_shared<AssetHandle<T>>(key);
    std::weak_ptr<AssetHandle<T>> weak = handle;
    Request(AssetTypeOf<T>::value, key, [weak](const Erased& result, const std::string& error) {
      if (auto h = weak.lock()) {
        h->_result = std::static_pointer_cast<const T>(result);
        // A failed load leaves nothing cached, so its handle has no reference to give back (giving
        // one back would take it from a later load of the same key).
        if (!error.empty()) h->_released = true;
        h->Finish(error);
      }
    });
    return handle;
  }

  // Loads every asset of the label that can be a T; perAsset runs on the main thread as each one
  // arrives. An empty label completes (successfully) in a later frame.
  template <typename T>
  std::shared_ptr<GroupHandle<T>> LoadAssetsAsync(
      const std::string& label, std::function<void(std::shared_ptr<const T>)> perAsset = {}) {
    auto group = std::make_shared<GroupHandle<T>>(label);
    group->_keys = KeysForGroup(AssetTypeOf<T>::value, label);
    if (group->_keys.empty()) {
      QueueDone([group] { group->Finish({}); });
      return group;
    }
    for (const std::string& key : group->_keys) {
      Request(AssetTypeOf<T>::value, key, [group, perAsset](const Erased& result, const std::string& error) {
        ++group->_completed;
        if (error.empty()) {
          auto typed = std::static_pointer_cast<const T>(result);
          group->_results.push_back(typed);
          if (perAsset) RunPerAsset([&] { perAsset(typed); });
        } else {
          group->_failures.push_back(error);
        }
        if (group->_completed == group->_keys.size()) group->Finish(JoinErrors(group->_failures));
      });
    }
    return group;
  }

  // Loads at once on the calling thread, bypassing the frame (for tools and tests).
  template <typename T>
  std::shared_ptr<const T> LoadSync(const std::string& key, std::string* error = nullptr) {
    std::string reason;
    Erased result = LoadNow(AssetType(AssetTypeOf<T>::value), key, CurrentManifest(), &reason);
    if (error) *error = reason;
    return std::static_pointer_cast<const T>(result);
  }

  // Gives back one reference to every loaded type of the key; at zero the catalogue forgets it.
  void Release(const std::string& key);
  // Gives back the handle's reference (once; later calls do nothing).
  template <typename T>
  void Release(const std::shared_ptr<AssetHandle<T>>& handle) {
    if (!handle || handle->_released) return;
    handle->_released = true;
    ReleaseOne(AssetTypeOf<T>::value, handle->Key());
  }
  // Number of references the catalogue holds for the key (all types).
  int ReferenceCount(const std::string& key) const;

  // Completes finished work: called once per frame by the engine; tests may call it directly.
  void Poll();
  // Work requested and not yet completed.
  size_t PendingCount() const;
  // Waits (blocking) until every queued worker job has finished; completion still needs Poll().
  void WaitForWorkers();

 private:
  using Erased = std::shared_ptr<const void>;
  using Completion = std::function<void(const Erased&, const std::string&)>;
  struct CacheEntry;

  void Request(AssetType type, const std::string& key, Completion done);
  void QueueDone(std::function<void()> action);
  std::vector<std::string> KeysForGroup(AssetType type, const std::string& label);
  void ReleaseOne(AssetType type, const std::string& key);
  void EnsureHooked();
  void EnsureInitializedSync();
  std::shared_ptr<const AssetManifest> CurrentManifest();
  static Erased LoadNow(AssetType type, const std::string& key,
                        const std::shared_ptr<const AssetManifest>& manifest, std::string* error);
  static void RunPerAsset(const std::function<void()>& call);
  static std::string JoinErrors(const std::vector<std::string>& errors);

  std::filesystem::path _root;
  std::shared_ptr<const AssetManifest> _manifest;
  std::map<std::pair<AssetType, std::string>, std::shared_ptr<CacheEntry>> _cache;
  std::vector<std::pair<uint64_t, std::function<void()>>> _ready;  // main thread only
  uint64_t _pollCount = 0;
  size_t _inFlight = 0;
  struct WorkerState;
  std::shared_ptr<WorkerState> _workers;  // what worker threads touch (behind its mutex)
  std::unique_ptr<WorkerPool> _pool;
  Application* _hookedApp = nullptr;
  ScopedHook _hook;
};

}  // namespace Engine
