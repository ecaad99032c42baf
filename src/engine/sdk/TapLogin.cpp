/*
 * Signs a player in on the device with a nickname prompt built from engine widgets and an account
 * kept by PlatformAccountStore. Init has to come first, or a login is refused. LoginWithTapTap
 * opens the prompt, or reuses the open one, and leaves the caller's two actions in it; Confirm or
 * Cancel then ends in Finish, which removes the prompt and passes the outcome on. Outcomes go to
 * callers through MainThreadQueue instead of being called on the spot.
 */
#include "engine/sdk/TapLogin.h"

#include "engine/core/EngineConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/RoundedPicture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "log/Log.h"
#include "sdk/MainThreadQueue.h"

namespace Engine::Sdk {

namespace {

struct State {
  TapConfig config;
  bool initialised = false;
  // Optional source of the prompt's parent widget. When it is unset or returns null, BuildPrompt
  // falls back to a root of the current scene.
  std::function<Widget*()> host;
  // Weak, because the widget tree owns the prompt and may drop it at any time; read it through
  // Prompt().
  WeakWidget prompt;
};

// Each application has its own sign-in state, so one that ends takes its state along.
State& Shared() {
  return Application::CurrentOrDetached().Service<State>();
}

constexpr Color kTeal{21, 197, 206, 255};
constexpr Color kInk{34, 34, 34, 255};
constexpr Color kGrey{150, 150, 150, 255};
constexpr int kNicknameLimit = 16;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Blank text has to leave here, since substr would throw on npos. For "  Al \t" the first kept
  // index is 2 and the last is 3, so 3 - 2 + 1 = 2 characters remain.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

Widget* Box(Widget* parent, const char* name, Vec2 pos, Vec2 size, Color tint, int radius) {
  Widget* w = parent->CreateChild(name);
  w->Rect.AnchoredPosition = pos;
  w->Rect.SizeDelta = size;
  auto* image = w->AddComponent<UI::Image>();
  image->SpriteRef = RoundedPicture::Get(radius);
  // The border equals the corner radius, so stretching the box leaves its corners round. A border
  // of its own is enough for Image to draw in nine pieces, whatever its Type.
  image->Slice = {static_cast<float>(radius), static_cast<float>(radius), static_cast<float>(radius),
                  static_cast<float>(radius)};
  image->Tint = tint;
  return w;
}

UI::Text* Label(Widget* parent, const char* name, const std::string& text, int size, Color tint) {
  Widget* w = parent->CreateChild(name);
  w->Rect = RectTransform::Stretch();
  auto* label = w->AddComponent<UI::Text>();
  label->Value = text;
  label->FontSize = size;
  label->Tint = tint;
  return label;
}

// The prompt's behaviour: it holds the pending login's actions, so closing the prompt drops them.
class SignInPrompt final : public ClonableComponent<SignInPrompt> {
 public:
  std::string TypeName() const override { return "TapTapSignInPrompt"; }
  std::function<void(const TapUser&)> OnSuccess;
  std::function<void(const TapError&)> OnFailure;
  UI::InputField* Nickname = nullptr;
  UI::Text* Hint = nullptr;

  void Confirm() {
    const std::string nickname = Trimmed(Nickname ? Nickname->Value() : "");
    if (nickname.empty()) {
      // The prompt stays open with its actions in place, so the player can type a name and confirm
      // again.
      if (Hint) Hint->Value = EngineConfig::Current().SignIn.EmptyNickname;
      return;
    }
    // Signing in again with the nickname of the cached account keeps its id; any nickname keeps the
    // device's secret.
    PlatformAccount account = PlatformAccountStore::ForNickname(nickname);
    account.SignedIn = true;
    std::string error;
    if (!PlatformAccountStore::Save(account, &error)) {
      // A failed save also closes the prompt, and the caller gets the store's message under the
      // unavailable code.
      Finish(nullptr, TapError{TapLogin::kUnavailableCode, error});
      return;
    }
    const TapUser user = TapUser::From(account);
    Finish(&user, {});
  }
  void Cancel() { Finish(nullptr, TapError{TapLogin::kCancelCode, "login canceled by the user"}); }

 private:
  // A non-null user means success and the error is ignored; null means failure. The user is a
  // local of Confirm, so the posted action carries a copy.
  void Finish(const TapUser* user, TapError error) {
    // Both actions move into locals before Destroy, so nothing below it reads this component
    // again.
    auto success = std::move(OnSuccess);
    auto failure = std::move(OnFailure);
    Scene::Destroy(Owner());
    if (user && success)
      MainThreadQueue::Post([success, u = *user] { success(u); });
    else if (!user && failure)
      MainThreadQueue::Post([failure, error] { failure(error); });
  }
};

void AddButton(Widget* parent, const char* name, Vec2 pos, Color tint, const std::string& caption,
               SignInPrompt* prompt, void (SignInPrompt::*action)()) {
  Widget* w = Box(parent, name, pos, {330, 120}, tint, 40);
  Label(w, "Text", caption, 48, {255, 255, 255, 255});
  // The click holds a reference that can come up empty, not the bare pointer, so a click that
  // outlives the prompt does nothing.
  const ComponentRef<SignInPrompt> ref(prompt);
  w->AddComponent<UI::Button>()->OnClick.Add(Delegate<void()>::FromCallable([ref, action] {
    if (SignInPrompt* p = ref.Get()) (p->*action)();
  }));
}

// Returns null only when the host gives no widget and there is no current scene. The SignInPrompt
// is added before the buttons because they need it as their target.
Widget* BuildPrompt() {
  State& s = Shared();
  Widget* parent = s.host ? s.host() : nullptr;
  if (!parent) {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    // Found by name, so later logins in the same scene share one root. Finish destroys only the
    // prompt beneath it.
    parent = scene->FindRoot("TapTapRoot");
    if (!parent) {
      parent = scene->CreateRoot("TapTapRoot");
      parent->Rect = RectTransform::Stretch();
    }
  }
  Widget* root = parent->CreateChild(TapLogin::kPromptName);
  root->Rect = RectTransform::Stretch();
  auto* shade = root->AddComponent<UI::Image>();
  shade->Tint = {0, 0, 0, 150};
  auto* prompt = root->AddComponent<SignInPrompt>();

  Widget* panel = Box(root, "Panel", {0, 0}, {860, 640}, {255, 255, 255, 255}, 40);
  Widget* title = panel->CreateChild("Title");
  title->Rect.AnchoredPosition = {0, -220};
  title->Rect.SizeDelta = {760, 90};
  const SignInTexts& texts = EngineConfig::Current().SignIn;
  Label(title, "Text", texts.Title, 60, kTeal);
  Widget* subtitle = panel->CreateChild("Subtitle");
  subtitle->Rect.AnchoredPosition = {0, -130};
  subtitle->Rect.SizeDelta = {760, 70};
  Label(subtitle, "Text", texts.Prompt, 40, kGrey);

  Widget* field = Box(root, "Nickname", {0, -20}, {700, 120}, {240, 242, 245, 255}, 30);
  auto* input = field->AddComponent<UI::InputField>();
  input->CharacterLimit = kNicknameLimit;
  UI::Text* placeholder = Label(field, "Placeholder", texts.Placeholder, 44, kGrey);
  // Takes 60 off the stretched width, leaving 640 of the field's 700 for the text.
  placeholder->Owner()->Rect.SizeDelta = {-60, 0};
  placeholder->Align = UI::HorizontalAlign::kLeft;
  UI::Text* typed = Label(field, "Text", "", 44, kInk);
  typed->Owner()->Rect.SizeDelta = {-60, 0};
  typed->Align = UI::HorizontalAlign::kLeft;
  // The cached nickname is filled in even after a logout, so confirming it unchanged returns to
  // the same account.
  if (auto cached = PlatformAccountStore::Load()) input->SetText(cached->Nickname);

  Widget* hint = root->CreateChild("Hint");
  hint->Rect.AnchoredPosition = {0, 75};
  hint->Rect.SizeDelta = {700, 60};
  prompt->Hint = Label(hint, "Text", "", 36, {230, 70, 60, 255});
  prompt->Nickname = input;

  // The two buttons sit 370 apart and are 330 wide, which leaves a gap of 40.
  AddButton(root, "BtnCancel", {-185, 200}, {190, 190, 195, 255}, texts.Cancel, prompt,
            &SignInPrompt::Cancel);
  AddButton(root, "BtnOK", {185, 200}, kTeal, texts.Confirm, prompt, &SignInPrompt::Confirm);
  // Enter in the nickname signs in, as the OK button does.
  const ComponentRef<SignInPrompt> ref(prompt);
  input->OnSubmit.Add(Delegate<void(const std::string&)>::FromCallable([ref](const std::string&) {
    if (SignInPrompt* p = ref.Get()) p->Confirm();
  }));
  return root;
}

}  // namespace

// A missing key and a value that is not a string both give nullopt, so callers need not know the
// profile's JSON types.
std::optional<std::string> TapUser::Text(const std::string& key) const {
  auto it = Profile.find(key);
  if (it == Profile.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

TapUser TapUser::From(const PlatformAccount& account) {
  TapUser user;
  user.ObjectId = account.Id;
  user.Profile["nickname"] = account.Nickname;
  // Left out when empty, so Text("avatar") gives nullopt and not an empty string.
  if (!account.Avatar.empty()) user.Profile["avatar"] = account.Avatar;
  user.Secret = account.Secret;
  return user;
}

void TapLogin::Init(const TapConfig& config) {
  Shared().config = config;
  Shared().initialised = true;
}

bool TapLogin::Initialised() {
  return Shared().initialised;
}

const TapConfig& TapLogin::Config() {
  return Shared().config;
}

// Not initialised, no stored account and a signed-out account all reach the caller as nullopt.
void TapLogin::GetCurrentUser(std::function<void(std::optional<TapUser>)> done) {
  std::optional<TapUser> user;
  if (Initialised())
    if (auto account = PlatformAccountStore::Load(); account && account->SignedIn)
      user = TapUser::From(*account);
  MainThreadQueue::Post([done = std::move(done), user] {
    if (done) done(user);
  });
}

void TapLogin::LoginWithTapTap(std::function<void(const TapUser&)> onSuccess,
                               std::function<void(const TapError&)> onFailure) {
  // Captures onFailure by reference, so it may only be used before the actions are moved into the
  // prompt below. The posted action takes its own copy.
  auto unavailable = [&](const std::string& why) {
    MainThreadQueue::Post([onFailure, why] {
      if (onFailure) onFailure(TapError{kUnavailableCode, why});
    });
  };
  if (!Initialised()) return unavailable("the TapTap SDK is not initialised");
  Widget* root = Prompt();
  if (!root) root = BuildPrompt();
  if (!root) return unavailable("there is no screen to sign in on");
  Shared().prompt = WeakWidget(root);
  auto* prompt = root->GetComponent<SignInPrompt>();
  // Ready to type: a desktop player need not click into the nickname first.
  if (InputSystem* input = InputSystem::Current(); input && prompt->Nickname)
    input->SetFocus(prompt->Nickname);
  prompt->OnSuccess = std::move(onSuccess);
  prompt->OnFailure = std::move(onFailure);
}

void TapLogin::Logout(std::function<void()> done) {
  if (auto account = PlatformAccountStore::Load(); account && account->SignedIn) {
    // Only the flag is cleared; the account stays stored for the next login. A failed save is
    // logged, and done still runs.
    account->SignedIn = false;
    std::string error;
    if (!PlatformAccountStore::Save(*account, &error)) Log::Warning("[LoginSdk] " + error);
  }
  MainThreadQueue::Post([done = std::move(done)] {
    if (done) done();
  });
}

// Performs no update: done is told false.
void TapLogin::UpdateGameInTapTap(const std::string&, std::function<void(bool)> done) {
  MainThreadQueue::Post([done = std::move(done)] {
    if (done) done(false);
  });
}

void TapLogin::SetPromptHost(std::function<Widget*()> host) {
  // Takes effect when the next prompt is built; one already open stays where it is.
  Shared().host = std::move(host);
}

Widget* TapLogin::Prompt() {
  Widget* w = Shared().prompt.Get();
  // A prompt that Finish has already destroyed may still be reachable, and a new login must not
  // attach its actions to it.
  return w && !w->PendingDestroy() ? w : nullptr;
}

}  // namespace Engine::Sdk
