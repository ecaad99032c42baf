// The cow obstacle: the shared manager (its list, the picture) and one cow's run.
#include "client/battle/cows/CowCrash.h"

#include <algorithm>
#include <cmath>

#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/UICamera.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAnimation.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;

namespace {

// The most items stack to a dozen or so cows; a count far past what a board can show is a faulty
// notice, and a widget for each would freeze the game.
constexpr int32_t kMostCows = 64;

std::mt19937& Random() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

// A point drawn uniformly from the unit disc.
Engine::Vec2 InsideUnitCircle() {
  std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
  for (;;) {
    const Engine::Vec2 p{coordinate(Random()), coordinate(Random())};
    if (p.X * p.X + p.Y * p.Y <= 1.0f) return p;
  }
}

const Engine::UICamera* Camera() {
  auto* ui = Velmora::Core::UI::UISystem::Instance();
  return ui ? ui->UICamera() : nullptr;
}

}  // namespace

// --- the manager ---

CowCrash& CowCrash::Instance() {
  static CowCrash instance;
  return instance;
}

void CowCrash::Seed(uint32_t seed) {
  Random().seed(seed);
}

CowCrash::CowCrash() {
  Init();
}

void CowCrash::Init() {
  ForceClear();
  LoadPicture();
}

void CowCrash::LoadPicture() {
  // One picture serves every board: a load already made or under way is kept.
  if (cowSprite || _load) return;
  _load = Engine::AssetCatalogue::Shared().LoadAssetAsync<Engine::SpriteSheet>(kCowSpriteKey);
}

void CowCrash::PollPicture() {
  for (auto it = _abandoned.begin(); it != _abandoned.end();) {
    if (!(*it)->IsDone()) {
      ++it;
      continue;
    }
    Engine::AssetCatalogue::Shared().Release(*it);
    it = _abandoned.erase(it);
  }
  if (!_load || !_load->IsDone()) return;
  auto load = std::exchange(_load, nullptr);
  std::shared_ptr<const Engine::SpriteSheet> sheet = load->Result();
  if (!sheet || sheet->Sprites.empty()) {
    // The cows stay hidden; they still run and end on time.
    GameContext::LogWarningFormat("[Cows] no cow picture: {0}", load->Error());
    return;
  }
  _loaded = load;
  _frames.clear();
  for (const Engine::Sprite& sprite : sheet->Sprites) _frames.emplace_back(sheet, &sprite);
  cowSprite = _frames.front();
  for (Cow* cow : cows) GivePicture(*cow);
}

void CowCrash::GivePicture(Cow& cow) const {
  if (!cowSprite) {
    cow.Hide();
    return;
  }
  cow.SetSprite(cowSprite);
  cow.SetFrames(_frames);
  cow.Show();
}

void CowCrash::Dispose() {
  ForceClear();
  if (_load) _abandoned.push_back(std::exchange(_load, nullptr));
  if (cowSprite) {
    Engine::AssetCatalogue::Shared().Release(_loaded);
    _loaded.reset();
    _frames.clear();
    cowSprite.reset();
  }
}

void CowCrash::ForceClear() {
  // A cow destroyed at once (no frame to wait for) leaves the list itself: kill from a copy.
  const std::vector<Cow*> doomed = std::exchange(cows, {});
  for (Cow* cow : doomed) cow->Kill();
}

void CowCrash::UpdateStatus(Engine::Widget* newFrame, int32_t count, int64_t timeStamp, float sizeRatio,
                            float speedRatio) {
  if (newFrame != frame.Get()) {
    ForceClear();
    frame = Engine::WeakWidget(newFrame);
  }
  if (!newFrame) {
    GameContext::LogWarning("[Cows] no board to run on");
    return;
  }
  if (count > kMostCows)
    GameContext::LogWarningFormat("[Cows] {0} cows asked for; running {1}", count, kMostCows);
  const size_t wanted = static_cast<size_t>(std::clamp(count, 0, kMostCows));
  while (cows.size() > wanted) RemoveCow(cows.front());
  while (cows.size() < wanted) AddCow();
  for (Cow* cow : cows) {
    cow->SetTimeStamp(timeStamp);
    cow->SetSizeRaito(sizeRatio);
    cow->SetSpeedRaito(speedRatio);
  }
}

bool CowCrash::CheckNeedClear(const quarn::PBPlayerInfo& player) const {
  for (const auto& buff : player.buffs())
    if (buff.id() == 6) return false;
  return true;
}

void CowCrash::AddCow() {
  Engine::Widget* parent = frame.Get();
  if (!parent) return;
  Engine::Widget* w = parent->CreateChild("cow");
  // From the frame's middle: a cow born on an edge would bounce there for ever.
  w->Rect.AnchorMin = w->Rect.AnchorMax = {0.5f, 0.5f};
  w->Rect.Pivot = {0.5f, 0.5f};
  w->Rect.AnchoredPosition = {0, 0};
  w->Rect.Scale = {1, 1};
  Cow* cow = w->AddComponent<Cow>();
  const float side = cow->FrameSide() * cow->sizeRaito;
  w->Rect.SizeDelta = {side, side};
  PollPicture();
  GivePicture(*cow);
  cow->OnKill = [this](Cow* killed) { RemoveCow(killed); };
  cows.push_back(cow);
}

void CowCrash::RemoveCow(Cow* cow) {
  auto it = std::find(cows.begin(), cows.end(), cow);
  if (it != cows.end()) cows.erase(it);
}

// --- one cow ---

CowCrash::Cow::Cow(const Cow& other)
    : Engine::ClonableComponent<Cow>(other),
      currentDir(other.currentDir),
      speedRaito(other.speedRaito),
      sizeRaito(other.sizeRaito),
      timeStamp(other.timeStamp) {}

void CowCrash::Cow::Awake() {
  image = Owner()->GetComponent<Engine::UI::Image>();
  if (!image) image = Owner()->AddComponent<Engine::UI::Image>();
  image->Enabled = false;
  _run = Owner()->GetComponent<Engine::UI::SpriteAnimation>();
  if (!_run) _run = Owner()->AddComponent<Engine::UI::SpriteAnimation>();
  _run->FramesPerSecond = kFramesPerSecond;
  _run->PlayOnStart = false;
  const Engine::Vec2 p = InsideUnitCircle();
  const float length = std::hypot(p.X, p.Y);
  currentDir = length > 0.00001f ? Engine::Vec2{p.X / length, p.Y / length} : Engine::Vec2{0, 0};
}

void CowCrash::Cow::SetSprite(std::shared_ptr<const Engine::Sprite> sprite) {
  if (image) image->SpriteRef = std::move(sprite);
}

void CowCrash::Cow::SetFrames(std::vector<std::shared_ptr<const Engine::Sprite>> frames) {
  if (!_run || frames.empty()) return;
  _run->Frames = std::move(frames);
  _run->Loop = true;
  _run->Play();
}

void CowCrash::Cow::Show() {
  if (image) image->Enabled = true;
}

void CowCrash::Cow::Hide() {
  if (image) image->Enabled = false;
}

void CowCrash::Cow::Kill() {
  Engine::Scene::Destroy(Owner());
}

void CowCrash::Cow::OnDestroy() {
  if (auto kill = std::exchange(OnKill, nullptr)) kill(this);
}

std::array<Engine::Vec2, 4> CowCrash::Cow::ScreenCorners(const Engine::Widget& w) {
  std::array<Engine::Vec2, 4> out = w.WorldCorners();
  if (const Engine::UICamera* camera = Camera())
    for (Engine::Vec2& p : out) p = camera->CanvasToScreenPoint(p);
  return out;
}

float CowCrash::Cow::FrameSide() const {
  const Engine::Widget* parent = Owner() ? Owner()->Parent() : nullptr;
  if (!parent) return 0;
  const std::array<Engine::Vec2, 4> f = ScreenCorners(*parent);
  const float width = f[CORNER_MAX_INDEX].X - f[CORNER_MIN_INDEX].X;
  const float height = f[CORNER_MIN_INDEX].Y - f[CORNER_MAX_INDEX].Y;  // screen y runs down
  const Engine::UICamera* camera = Camera();
  const float scale = camera ? camera->ScaleFactor() : 1.0f;
  return std::min(width, height) / (scale > 0 ? scale : 1.0f);
}

CowCrash::Cow::Edge CowCrash::Cow::Collision() const {
  const Engine::Vec2 cowMin = corners[CORNER_MIN_INDEX], cowMax = corners[CORNER_MAX_INDEX];
  const Engine::Vec2 frameMin = frameCorners[CORNER_MIN_INDEX], frameMax = frameCorners[CORNER_MAX_INDEX];
  // Screen y runs down: a corner's bottom is its larger y.
  if (cowMin.X < frameMin.X) return Edge::kLeft;
  if (cowMin.Y > frameMin.Y) return Edge::kBottom;
  if (cowMax.X > frameMax.X) return Edge::kRight;
  if (cowMax.Y < frameMax.Y) return Edge::kTop;
  return Edge::kNone;
}

void CowCrash::Cow::Update() {
  CowCrash::Instance().PollPicture();
  // The destruction comes at the end of the frame; this frame's run still happens.
  if (Engine::Time::UnixSeconds() > timeStamp) Kill();
  Engine::Widget* self = Owner();
  Engine::Widget* parent = self->Parent();
  if (!parent) return;
  frameCorners = ScreenCorners(*parent);
  const float side = FrameSide();
  self->Rect.SizeDelta = {side * sizeRaito, side * sizeRaito};
  const Engine::Vec2 p0 = self->Rect.AnchoredPosition;
  const float step = Engine::Time::DeltaTime() * side * speedRaito;
  self->Rect.AnchoredPosition = {p0.X + step * currentDir.X, p0.Y + step * currentDir.Y};
  corners = ScreenCorners(*self);
  const Edge edge = Collision();
  if (edge == Edge::kLeft || edge == Edge::kRight) currentDir.X = -currentDir.X;
  if (edge == Edge::kTop || edge == Edge::kBottom) currentDir.Y = -currentDir.Y;
  // The move into the edge is undone; the cow leaves it in its new direction from the next frame.
  if (edge != Edge::kNone) self->Rect.AnchoredPosition = p0;
  // The picture faces left: mirrored while running right.
  self->Rect.FlipX = currentDir.X > 0;
}

}  // namespace Brisko
