/*
 * Loads assets by key on worker threads and delivers them through Poll on the thread that runs the
 * player loop. Request keeps one cache entry per type and key and posts LoadNow to the pool; the
 * job leaves a completion in the shared WorkerState, and a later Poll runs it and calls the
 * waiters. Workers use captured copies and share only the mutex-guarded list, so cache, manifest
 * and counters have no lock and must stay on the polling thread. Each Request adds a reference
 * which Release gives back, and an entry without references goes once it is not loading.
 */
#include "engine/assets/AssetCatalogue.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "assets/WorkerPool.h"
#include "engine/assets/AssetManifest.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/LayoutAsset.h"
#include "log/Log.h"
#include "engine/platform/Paths.h"

namespace Engine {

// One asset of one type. While loading is set a job is out and further requests join the waiters;
// once result is set they are answered from it. The entry is held by shared pointer, so a running
// job can finish with it even if its slot has left the cache. A failed entry is removed instead of
// kept.
struct AssetCatalogue::CacheEntry {
  bool loading = false;
  Erased result;
  int refs = 0;
  std::vector<Completion> waiters;
};

// Finished worker jobs waiting for the main thread, each stamped with the poll it was asked in.
struct AssetCatalogue::WorkerState {
  // Held only to add to the list or to take it away, never while a completion runs.
  std::mutex mutex;
  std::vector<std::pair<uint64_t, std::function<void()>>> finished;
};

namespace {

// Reads the whole file into memory. An empty file counts as read and gives no bytes.
bool ReadFile(const std::filesystem::path& file, std::vector<uint8_t>* bytes, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot open the file";
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = "cannot read the file";
    return false;
  }
  return true;
}

// "Assets/UI/Pets/UIPets[pet_1001]" -> ("Assets/UI/Pets/UIPets", "pet_1001").
bool SplitSpriteKey(const std::string& key, std::string* sheetKey, std::string* name) {
  // The last "[" decides, so "a[b][c]" splits into "a[b]" and "c". A key that starts with its only
  // bracket has no sheet and is refused. On false both outputs are untouched.
  if (key.empty() || key.back() != ']') return false;
  const size_t open = key.rfind('[');
  if (open == std::string::npos || open == 0) return false;
  *sheetKey = key.substr(0, open);
  *name = key.substr(open + 1, key.size() - open - 2);
  return true;
}

// An empty path means the failure came before a file was chosen, so the key alone is named.
std::string Describe(const std::string& key, const std::filesystem::path& file, const std::string& reason) {
  if (file.empty()) return key + ": " + reason;
  return key + " (file " + file.string() + "): " + reason;
}

std::shared_ptr<const Image> LoadImageFile(const std::filesystem::path& file, std::string* reason) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(file, &bytes, reason)) return nullptr;
  std::shared_ptr<Image> image = Image::Decode(bytes, reason);
  // The function stored below holds copies of the path and the size, not the image pointer, which
  // would make the image own itself and never be freed.
  if (!image) return nullptr;
  // The packaged file stays where it is: once a renderer holds the picture as a texture, the
  // decoded pixels may go, and a later upload (another renderer) decodes the file again.
  image->Reload = [file, width = image->Width, height = image->Height](std::vector<uint8_t>& pixels) {
    std::string why;
    std::vector<uint8_t> again;
    std::shared_ptr<Image> decoded = ReadFile(file, &again, &why) ? Image::Decode(again, &why) : nullptr;
    // Whoever uses the picture already relies on its first size, so a file whose size has changed
    // is refused.
    if (decoded && (decoded->Width != width || decoded->Height != height)) {
      why = "it is no longer " + std::to_string(width) + " x " + std::to_string(height);
      decoded = nullptr;
    }
    if (!decoded) {
      Log::Error("[Assets] cannot decode " + file.string() + " again: " + why);
      return false;
    }
    // The caller's pixels are replaced only on success.
    pixels = std::move(decoded->Pixels);
    return true;
  };
  return image;
}

// Only parse errors are caught here. Other exceptions travel up to LoadNow, which turns them into
// an error result.
bool ReadJson(const std::filesystem::path& file, nlohmann::json* doc, std::string* reason) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(file, &bytes, reason)) return false;
  try {
    *doc = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::parse_error& e) {
    *reason = std::string("malformed JSON: ") + e.what();
    return false;
  }
  return true;
}

// Sheet file: {"texture": "UIPets.png", "sprites": [{"name": "n", "rect": [x, y, w, h], "pivot": [px, py],
//              "border": [left, top, right, bottom]}]} (pivot and border optional; the border is what a
//              sliced image keeps unstretched)
std::shared_ptr<const SpriteSheet> LoadSheetFile(const std::filesystem::path& file,
                                                 std::filesystem::path* failed, std::string* reason) {
  *failed = file;
  nlohmann::json doc;
  if (!ReadJson(file, &doc, reason)) return nullptr;
  // The tests run from left to right, so a member is read only after the document is known to be
  // an object that has it.
  if (!doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string() ||
      !doc.contains("sprites") || !doc["sprites"].is_array()) {
    *reason = "a sheet needs \"texture\" (text) and \"sprites\" (array)";
    return nullptr;
  }
  // The texture's name is taken relative to the folder of the sheet file.
  const std::filesystem::path textureFile = file.parent_path() / doc["texture"].get<std::string>();
  auto texture = LoadImageFile(textureFile, reason);
  // The sheet itself was readable, so the error has to name the texture file instead.
  if (!texture) {
    *failed = textureFile;
    return nullptr;
  }
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->Texture = texture;
  // One bad sprite refuses the whole sheet, so a caller never gets a sheet with gaps.
  for (const auto& s : doc["sprites"]) {
    // value() throws on anything but an object, hence the test before it; the null used instead
    // then fails the array check.
    const auto rect = s.is_object() ? s.value("rect", nlohmann::json()) : nlohmann::json();
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !rect.is_array() ||
        rect.size() != 4 ||
        !std::all_of(rect.begin(), rect.end(), [](const auto& v) { return v.is_number_integer(); })) {
      *reason = "a sprite needs \"name\" and \"rect\": [x, y, w, h] in whole pixels";
      return nullptr;
    }
    Sprite sprite;
    sprite.Texture = texture;
    sprite.Name = s["name"].get<std::string>();
    // Checked without adding: a rectangle near the largest number must not wrap around into the
    // texture (values past int64 read as negative and are refused too).
    const int64_t x = rect[0].get<int64_t>(), y = rect[1].get<int64_t>();
    const int64_t w = rect[2].get<int64_t>(), h = rect[3].get<int64_t>();
    // With a texture 256 wide, x = 250 leaves 6 pixels, so w = 10 is refused. An x of exactly 256
    // passes its own test but leaves 0, which no positive w can fit.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > texture->Width || y > texture->Height ||
        w > texture->Width - x || h > texture->Height - y) {
      *reason = "sprite " + sprite.Name + " lies outside the texture";
      return nullptr;
    }
    sprite.X = static_cast<int>(x);
    sprite.Y = static_cast<int>(y);
    sprite.W = static_cast<int>(w);
    sprite.H = static_cast<int>(h);
    if (s.contains("border")) {
      const auto& b = s["border"];
      // Opposite borders may meet but not overlap: in a sprite 20 wide, 12 and 8 are accepted, 12
      // and 9 are not. The upper limit also keeps the sums small.
      if (!b.is_array() || b.size() != 4 ||
          !std::all_of(b.begin(), b.end(),
                       [](const auto& v) { return v.is_number_integer() && v >= 0 && v <= 65536; }) ||
          b[0].get<int64_t>() + b[2].get<int64_t>() > w || b[1].get<int64_t>() + b[3].get<int64_t>() > h) {
        *reason =
            "sprite " + sprite.Name + ": \"border\" must be [left, top, right, bottom] within the sprite";
        return nullptr;
      }
      sprite.Border = {b[0].get<int>(), b[1].get<int>(), b[2].get<int>(), b[3].get<int>()};
    }
    // A missing pivot means the centre. A malformed one is not an error; the sprite then keeps its
    // default pivot.
    const auto pivot = s.value("pivot", nlohmann::json::array({0.5, 0.5}));
    if (pivot.is_array() && pivot.size() == 2 && pivot[0].is_number() && pivot[1].is_number()) {
      sprite.PivotX = pivot[0].get<float>();
      sprite.PivotY = pivot[1].get<float>();
    }
    sheet->Sprites.push_back(std::move(sprite));
  }
  return sheet;
}

const char* TypeLabel(AssetType type) {
  switch (type) {
    case AssetType::kImage:
      return "picture";
    case AssetType::kSprite:
      return "sprite";
    case AssetType::kSpriteSheet:
      return "sprite sheet";
    case AssetType::kLayout:
      return "layout";
    case AssetType::kJson:
      return "JSON asset";
    case AssetType::kAudio:
      return "audio clip";
  }
  return "asset";
}

// Says which file a request looks for under its key. A sprite without brackets is a whole picture,
// so it shares the picture's kind; layouts and JSON assets share theirs too, which means
// KeysForGroup cannot tell these two apart.
AssetFileKind FileKindOf(AssetType type) {
  switch (type) {
    case AssetType::kImage:
    case AssetType::kSprite:
      return AssetFileKind::kImage;
    case AssetType::kSpriteSheet:
      return AssetFileKind::kSpriteSheet;
    case AssetType::kLayout:
    case AssetType::kJson:
      return AssetFileKind::kJson;
    case AssetType::kAudio:
      return AssetFileKind::kAudio;
  }
  return AssetFileKind::kJson;
}

}  // namespace

// One or two workers: hardware_concurrency may answer 0 when it does not know, which becomes 1,
// and 8 becomes 2.
AssetCatalogue::AssetCatalogue()
    : _workers(std::make_shared<WorkerState>()),
      _pool(std::make_unique<WorkerPool>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u),
                                         [] { Image::ReleaseThreadState(); })) {}

AssetCatalogue::~AssetCatalogue() {
  _pool.reset();  // joins the workers before the state they report into goes
}

AssetCatalogue& Application::Assets() {
  return Service<AssetCatalogue>();
}

AssetCatalogue& AssetCatalogue::Shared() {
  return Application::CurrentOrDetached().Assets();
}

// An empty _root stands for the platform's default assets folder.
std::filesystem::path AssetCatalogue::Root() const {
  return _root.empty() ? Paths::AssetsRoot() : _root;
}

void AssetCatalogue::SetRoot(std::filesystem::path assetsDir) {
  _root = std::move(assetsDir);
  // The next lookup scans the new root. Jobs already running hold the old manifest through their
  // own pointer and are not disturbed.
  _manifest.reset();
  // Loads in flight keep their entries alive through their completions; loaded ones are dropped.
  for (auto it = _cache.begin(); it != _cache.end();)
    it = it->second->loading ? std::next(it) : _cache.erase(it);
}

// Puts Poll into the player loop of the current application, and again when the application has
// changed or the hook has come off. Without an application nothing is hooked, and completions wait
// until Poll is called directly.
void AssetCatalogue::EnsureHooked() {
  Application* app = Application::Current();
  if (!app || (app == _hookedApp && _hook.Attached())) return;
  _hookedApp = app;
  _hook = app->AddHook<PlayerLoopSteps::UpdateAsyncOperations>(
      Delegate<void()>::Bind(this, &AssetCatalogue::Poll));
}

// Scans the asset root on a worker and installs the manifest in a later Poll. The operation
// finishes there, with an empty text for success.
std::shared_ptr<AsyncOperation> AssetCatalogue::InitializeAsync() {
  EnsureHooked();
  auto op = std::make_shared<AsyncOperation>();
  const std::filesystem::path root = Root();
  // Read here, on the calling thread, because _pollCount has no lock.
  const uint64_t stamp = _pollCount;
  ++_inFlight;
  _pool->Post([this, op, root, stamp, workers = _workers] {
    auto manifest = std::make_shared<AssetManifest>();
    std::vector<std::string> warnings;
    std::error_code ec;
    const bool exists = std::filesystem::is_directory(root, ec);
    if (exists) manifest->Scan(root, &warnings);
    // Taken after the scan, so the disk work does not hold up Poll.
    std::lock_guard lock(workers->mutex);
    workers->finished.emplace_back(stamp, [this, op, root, manifest, warnings, exists] {
      --_inFlight;
      for (const std::string& w : warnings) Log::Warning("[Assets] " + w);
      // SetRoot was called in the meantime: this index describes the wrong folder and must not
      // replace the current one.
      if (root != Root()) {
        op->Finish("the asset root changed while it was being indexed");
        return;
      }
      // A missing folder still installs its empty manifest, so later lookups find no key instead
      // of scanning again each time.
      _manifest = manifest;
      op->Finish(exists ? std::string() : "asset folder " + root.string() + " does not exist");
      if (!exists) Log::Error("[Assets] asset folder " + root.string() + " does not exist");
    });
  });
  return op;
}

// The fallback when no manifest is there yet: the scan runs on the calling thread and holds it up
// until done.
void AssetCatalogue::EnsureInitializedSync() {
  if (_manifest) return;
  auto manifest = std::make_shared<AssetManifest>();
  std::vector<std::string> warnings;
  manifest->Scan(Root(), &warnings);
  for (const std::string& w : warnings) Log::Warning("[Assets] " + w);
  _manifest = manifest;
}

std::shared_ptr<const AssetManifest> AssetCatalogue::CurrentManifest() {
  EnsureInitializedSync();
  return _manifest;
}

std::vector<std::string> AssetCatalogue::KeysWithLabel(const std::string& label) {
  return CurrentManifest()->KeysWithLabel(label);
}

// For "pets[cat]" only the key "pets" is looked up. Whether the sheet has such a sprite shows only
// when it is loaded.
bool AssetCatalogue::Contains(const std::string& key) {
  std::string sheetKey, name;
  return CurrentManifest()->Find(SplitSpriteKey(key, &sheetKey, &name) ? sheetKey : key) != nullptr;
}

std::vector<std::string> AssetCatalogue::KeysForGroup(AssetType type, const std::string& label) {
  EnsureHooked();
  // One manifest is held for both steps, so the keys are checked against the same index they came
  // from.
  auto manifest = CurrentManifest();
  std::vector<std::string> keys;
  for (const std::string& key : manifest->KeysWithLabel(label))
    if (manifest->Find(key)->Files.count(FileKindOf(type))) keys.push_back(key);
  return keys;
}

// The stamp is the current poll count. An action queued at count 7 runs in the next Poll, which
// first raises the count to 8.
void AssetCatalogue::QueueDone(std::function<void()> action) {
  EnsureHooked();
  _ready.emplace_back(_pollCount, std::move(action));
}

// Has three ways: a loaded asset is answered from the cache, a loading one gets one more waiter,
// and anything else starts a job. In none of them is done called from inside this method, so
// callers may finish their own setup after it returns.
void AssetCatalogue::Request(AssetType type, const std::string& key, Completion done) {
  EnsureHooked();
  auto manifest = CurrentManifest();
  std::shared_ptr<CacheEntry>& slot = _cache[{type, key}];
  if (!slot) slot = std::make_shared<CacheEntry>();
  // A copy of the pointer, because slot refers into the map and is worthless once the entry is
  // erased.
  std::shared_ptr<CacheEntry> entry = slot;
  // Counted before the load ends, so a caller may release while the job is still running.
  ++entry->refs;
  if (entry->result) {
    QueueDone([done, result = entry->result] { done(result, {}); });
    return;
  }
  entry->waiters.push_back(std::move(done));
  if (entry->loading) return;
  entry->loading = true;
  ++_inFlight;
  const uint64_t stamp = _pollCount;
  _pool->Post([this, type, key, manifest, entry, stamp, workers = _workers] {
    std::string error;
    // Runs on the worker, outside the lock, with the manifest that was current at the request.
    Erased result = LoadNow(type, key, manifest, &error);
    std::lock_guard lock(workers->mutex);
    workers->finished.emplace_back(stamp, [this, type, key, entry, result, error] {
      --_inFlight;
      entry->loading = false;
      auto it = _cache.find({type, key});
      // Guards the cache against a late job: only the slot that still holds this very entry may be
      // erased.
      const bool current = it != _cache.end() && it->second == entry;
      if (result) {
        entry->result = result;
      } else {
        Log::Error("[Assets] cannot load " + error);
        // A failure is not remembered, so the next Request for the key tries again.
        if (current) _cache.erase(it);
      }
      // Moved out before the calls, because a waiter may itself request or release this key and
      // change the entry.
      std::vector<Completion> waiters = std::move(entry->waiters);
      entry->waiters.clear();
      for (Completion& waiter : waiters) waiter(result, result ? std::string() : error);
      // All references were given back during the load. ReleaseOne leaves a loading entry alone,
      // so it goes here, after the waiters have been answered.
      if (result && current && entry->refs <= 0) _cache.erase({type, key});
    });
  });
}

// Any failure, thrown ones included, becomes an error result: a worker that gave up without
// reporting would leave its handle waiting forever.
AssetCatalogue::Erased AssetCatalogue::LoadNow(AssetType type, const std::string& key,
                                               const std::shared_ptr<const AssetManifest>& manifest,
                                               std::string* error) try {
  std::string sheetKey, spriteName;
  // Only sprite requests read the brackets; for other types they are part of the key.
  const bool inSheet = type == AssetType::kSprite && SplitSpriteKey(key, &sheetKey, &spriteName);
  const std::string fileKey = inSheet ? sheetKey : key;
  const AssetManifest::Entry* entry = manifest ? manifest->Find(fileKey) : nullptr;
  if (!entry) {
    *error = Describe(key, {}, "no asset has this key");
    return nullptr;
  }
  const std::filesystem::path& root = manifest->Root();
  // An empty path means that the key exists but has no file of this kind.
  auto fileOf = [&](AssetFileKind kind) -> std::filesystem::path {
    auto it = entry->Files.find(kind);
    return it == entry->Files.end() ? std::filesystem::path() : root / it->second;
  };
  std::string reason;
  std::filesystem::path file;

  if (type == AssetType::kSpriteSheet || inSheet) {
    file = fileOf(AssetFileKind::kSpriteSheet);
    if (file.empty()) {
      *error = Describe(key, {}, "no sprite sheet has this key");
      return nullptr;
    }
    std::filesystem::path failed;
    auto sheet = LoadSheetFile(file, &failed, &reason);
    if (!sheet) {
      *error = Describe(key, failed, reason);
      return nullptr;
    }
    if (!inSheet) return sheet;
    const Sprite* sprite = sheet->Find(spriteName);
    if (!sprite) {
      *error = Describe(key, file, "the sheet has no sprite named " + spriteName);
      return nullptr;
    }
    // The sprite is copied out of the sheet, so the caller does not have to keep the sheet.
    return std::make_shared<const Sprite>(*sprite);
  }

  file = fileOf(FileKindOf(type));
  if (file.empty()) {
    // Tells a caller who gave a sheet's key as a sprite how to name one, instead of saying that
    // nothing was found.
    const bool sheetOnly = type == AssetType::kSprite && !fileOf(AssetFileKind::kSpriteSheet).empty();
    *error = Describe(key, {},
                      sheetOnly ? "this is a sprite sheet: name a sprite as key[name]"
                                : std::string("no ") + TypeLabel(type) + " has this key");
    return nullptr;
  }
  // Success returns from inside the switch. A break means the load failed and leads to the shared
  // error below, with reason already filled.
  switch (type) {
    case AssetType::kImage:
    case AssetType::kSprite: {
      auto image = LoadImageFile(file, &reason);
      if (!image) break;
      if (type == AssetType::kImage) return image;
      // The sprite is named after the last part of its key: "UI/Logo" gives "Logo". Without a
      // slash, rfind gives npos, adding 1 wraps it to 0, and the whole key is used.
      return std::make_shared<const Sprite>(Sprite::FromImage(image, fileKey.substr(fileKey.rfind('/') + 1)));
    }
    case AssetType::kLayout: {
      auto layout = std::make_shared<LayoutAsset>();
      if (!ReadJson(file, &layout->Document, &reason)) break;
      layout->Key = key;
      layout->File = file.string();
      return layout;
    }
    case AssetType::kJson: {
      auto json = std::make_shared<JsonAsset>();
      if (!ReadJson(file, &json->Document, &reason)) break;
      json->Key = key;
      json->File = file.string();
      json->Labels = entry->Labels;
      return json;
    }
    case AssetType::kAudio: {
      auto clip = std::make_shared<AudioClip>();
      // The bytes are kept as they stand in the file; nothing is decoded here.
      if (!ReadFile(file, &clip->Bytes, &reason)) break;
      clip->Key = key;
      clip->File = file.string();
      return clip;
    }
    case AssetType::kSpriteSheet:
      break;  // handled above
  }
  *error = Describe(key, file, reason);
  return nullptr;
} catch (const std::exception& e) {
  *error = Describe(key, {}, std::string("cannot be read: ") + e.what());
  return nullptr;
}

// Gives back one reference for each type cached under the key. The types are gathered first
// because ReleaseOne may erase entries, which would break the loop over the cache.
void AssetCatalogue::Release(const std::string& key) {
  std::vector<AssetType> types;
  for (const auto& [id, entry] : _cache)
    if (id.second == key) types.push_back(id.first);
  for (AssetType type : types) ReleaseOne(type, key);
}

void AssetCatalogue::ReleaseOne(AssetType type, const std::string& key) {
  auto it = _cache.find({type, key});
  if (it == _cache.end()) return;
  // Extra releases stop at 0 and cannot use up the reference of a later request.
  if (it->second->refs > 0) --it->second->refs;
  // A loading entry stays even at 0, since its waiters still expect an answer; its completion
  // removes it.
  if (it->second->refs == 0 && !it->second->loading) _cache.erase(it);
}

// Adds up the types: a key held twice as a picture and once as a sprite gives 3.
int AssetCatalogue::ReferenceCount(const std::string& key) const {
  int refs = 0;
  for (const auto& [id, entry] : _cache)
    if (id.second == key) refs += entry->refs;
  return refs;
}

void AssetCatalogue::Poll() {
  // Raised first, so that work stamped before this call is older than the current count and due.
  ++_pollCount;
  std::vector<std::pair<uint64_t, std::function<void()>>> due;
  {
    std::lock_guard lock(_workers->mutex);
    // The list is taken under the lock and run outside it. Workers can go on reporting meanwhile,
    // and a callback can make new requests.
    due = std::move(_workers->finished);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    _workers->finished.clear();
  }
  std::move(_ready.begin(), _ready.end(), std::back_inserter(due));
  // Emptied before the actions run: what they queue lands in the fresh list and is not part of
  // this loop.
  _ready.clear();
  // Work asked for during this very poll (a callback that loads again) waits for the next one.
  for (auto& [stamp, action] : due) {
    if (stamp >= _pollCount) {
      _ready.emplace_back(stamp, std::move(action));
      continue;
    }
    action();
  }
}

// A job counts as in flight until Poll has run its completion, not just until the worker is done,
// so 0 means nothing is left to deliver.
size_t AssetCatalogue::PendingCount() const {
  return _inFlight + _ready.size();
}

// Waits for the jobs only. Their results still need a Poll before any waiter is called.
void AssetCatalogue::WaitForWorkers() {
  _pool->WaitIdle();
}

// An exception is logged and ends here, so one failing callback does not stop its caller from
// going on to the next asset.
void AssetCatalogue::RunPerAsset(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(std::string("[Assets] a per-asset callback failed: ") + e.what());
  } catch (...) {
    Log::Error("[Assets] a per-asset callback failed");
  }
}

// Two errors "a" and "b" become "a; b"; an empty list gives an empty text.
std::string AssetCatalogue::JoinErrors(const std::vector<std::string>& errors) {
  std::string joined;
  for (const std::string& e : errors) joined += (joined.empty() ? "" : "; ") + e;
  return joined;
}

}  // namespace Engine
