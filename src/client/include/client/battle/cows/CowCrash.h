#pragma once

// The cows that run across a player's board while effect 6 is on him: one shared manager that keeps
// the number of cows in step with the effect, and the behaviour of one cow, which runs, bounces off
// the board's edges and ends itself when its time is over.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteSheet.h"
#include "engine/scene/Component.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/WidgetHandle.h"

// The messages are only named here; the files that read them include protocol.pb.h.
namespace quarn {
class PBPlayerInfo;
}  // namespace quarn

namespace Engine {
class Widget;
namespace UI {
class Image;
class SpriteAnimation;
}  // namespace UI
}  // namespace Engine

namespace Brisko {

class CowCrash {
 public:
  class Cow;

  // The running cow's frames: a sheet of run_0 .. run_3, the first of which is the cow's picture.
  static constexpr const char* kCowSpriteKey = "Assets/GameRes/UI/Sprite/cow";

  // The shared manager, made on first use.
  static CowCrash& Instance();
  // Starts the chance the cows draw their ways from over from seed, so that a run can be repeated.
  static void Seed(uint32_t seed);

  // Removes every cow and starts loading the cow picture (the board build calls it).
  void Init();
  // Removes every cow and lets the picture go (between rounds and after a match).
  void Dispose();
  // Destroys every listed cow.
  void ForceClear();
  // Matches the cows running in frame to count, with this end time, size and speed.
  void UpdateStatus(Engine::Widget* frame, int32_t count, int64_t timeStamp, float sizeRatio,
                    float speedRatio);
  // True when none of the player's effects is the cows.
  bool CheckNeedClear(const quarn::PBPlayerInfo& player) const;
  // A new cow in the frame's middle, shown once the picture is there.
  void AddCow();
  // Takes the cow out of the list; it is not destroyed by this and runs on to its own end.
  void RemoveCow(Cow* cow);
  // Applies the picture in the frame its load completes (the cows ask every frame).
  void PollPicture();

  std::vector<Cow*> cows;
  Engine::WeakWidget frame;
  std::shared_ptr<const Engine::Sprite> cowSprite;

 private:
  CowCrash();
  void LoadPicture();
  void GivePicture(Cow& cow) const;

  std::shared_ptr<Engine::AssetHandle<Engine::SpriteSheet>> _load;
  std::shared_ptr<Engine::AssetHandle<Engine::SpriteSheet>> _loaded;
  // Loads given up by Dispose while still running: released when they complete.
  std::vector<std::shared_ptr<Engine::AssetHandle<Engine::SpriteSheet>>> _abandoned;
  std::vector<std::shared_ptr<const Engine::Sprite>> _frames;
};

// One cow: a picture running in a straight line across its parent, the frame. It bounces off the
// frame's edges, faces the way it runs, and destroys itself once its end time has passed.
class CowCrash::Cow final : public Engine::ClonableComponent<CowCrash::Cow> {
 public:
  // Indexes of the bottom-left and top-right corners among a widget's four corners.
  static constexpr int32_t CORNER_MIN_INDEX = 0;
  static constexpr int32_t CORNER_MAX_INDEX = 2;
  static constexpr float kFramesPerSecond = 8;

  Cow() = default;
  // A copy runs on its own: it has no listener and no picture of the original's.
  Cow(const Cow& other);

  std::string TypeName() const override { return "CowCrash.Cow"; }
  // Adds the cow's picture and draws its direction.
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void SetSpeedRaito(float ratio) { speedRaito = ratio; }
  void SetSizeRaito(float ratio) { sizeRaito = ratio; }
  void SetTimeStamp(int64_t t) { timeStamp = t; }
  void SetSprite(std::shared_ptr<const Engine::Sprite> sprite);
  // The running frames, played in a loop from now.
  void SetFrames(std::vector<std::shared_ptr<const Engine::Sprite>> frames);
  void Show();
  void Hide();
  // Destroys the cow's widget (at the end of the frame).
  void Kill();
  // The frame's shorter side in layout units; 0 without a frame.
  float FrameSide() const;

  std::function<void(Cow*)> OnKill;
  Engine::UI::Image* image = nullptr;
  // Unit length, or zero for a cow that stands still.
  Engine::Vec2 currentDir{0, 0};
  std::array<Engine::Vec2, 4> corners{};
  std::array<Engine::Vec2, 4> frameCorners{};
  float speedRaito = 1.0f;
  float sizeRaito = 0.2f;
  int64_t timeStamp = 0;

 private:
  enum class Edge { kNone, kLeft, kBottom, kRight, kTop };
  // The first edge of the frame the cow's rect crosses, tested left, bottom, right, top.
  Edge Collision() const;
  // A widget's four corners as screen points of the UI camera.
  static std::array<Engine::Vec2, 4> ScreenCorners(const Engine::Widget& w);
  Engine::UI::SpriteAnimation* _run = nullptr;
};

}  // namespace Brisko
