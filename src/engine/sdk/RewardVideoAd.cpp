/*
 * Plays a simulated rewarded video once, going from ready to showing, rewarded and closed, with
 * disposal possible along the way. ShowRewardVideoAd puts up the overlay and starts Play, which
 * counts the seconds down and grants the reward, while the overlay's buttons lead to Skip and
 * Close. Listeners and buttons can end the video between steps, so Play checks the state again
 * after each wait.
 */
#include "engine/sdk/RewardVideoAd.h"

#include "AdVideoOverlay.h"
#include "log/Log.h"
#include "engine/sdk/AdSdk.h"

namespace Engine {

RewardVideoAd::RewardVideoAd(AdSlot slot, MediaExtraInfo info, int videoSeconds)
    : _slot(std::move(slot)), _info(info), _videoSeconds(videoSeconds) {}

RewardVideoAd::~RewardVideoAd() = default;

void RewardVideoAd::SetRewardAdInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener,
                                                   bool) {
  // Dispose has let go of the listeners, so a later setter must not bring one back.
  if (!IsDisposed()) _interaction = std::move(listener);
}

void RewardVideoAd::SetRewardPlayAgainInteractionListener(
    std::shared_ptr<IRewardAdInteractionListener> listener, bool) {
  if (!IsDisposed()) _playAgain = std::move(listener);
}

void RewardVideoAd::SetDownloadListener(std::shared_ptr<IAppDownloadListener> listener, bool) {
  if (!IsDisposed()) _download = std::move(listener);
}

void RewardVideoAd::ShowRewardVideoAd() {
  if (_state != State::kReady) {
    Log::Warning("[AdSdk] a rewarded video is shown once and never after it was disposed");
    return;
  }
  _state = State::kShowing;
  // The video owns the overlay, so a strong pointer in its callbacks would form a cycle and keep
  // both alive.
  std::weak_ptr<RewardVideoAd> weak = weak_from_this();
  _overlay = std::make_unique<AdVideoOverlay>(
      AdSdk::Shared().OverlayParent(),
      [weak] {
        if (auto self = weak.lock()) self->Skip();
      },
      [weak] {
        if (auto self = weak.lock()) self->Close();
      });
  _overlay->ShowSecondsLeft(_videoSeconds);
  // The routine holds a shared pointer, so the video lives on while it plays even if the caller
  // drops it. This requires the object to be owned by a shared_ptr, as the loader makes it.
  _playing = AdSdk::Shared().Routines().Start(Play(shared_from_this()));
}

Routine RewardVideoAd::Play(std::shared_ptr<RewardVideoAd> self) {
  co_await NextFrame{};
  if (self->_state != State::kShowing) co_return;
  if (auto listener = self->_interaction) listener->OnAdShow();
  // With 3 seconds it shows 3, 2 and 1 for a second each and then rewards; with 0 the reward
  // follows OnAdShow directly.
  for (int left = self->_videoSeconds; left > 0; --left) {
    if (self->_state != State::kShowing) co_return;
    if (self->_overlay) self->_overlay->ShowSecondsLeft(left);
    co_await WaitSeconds{1.0};
  }
  // Covers a video closed during the last second, which must not be rewarded.
  if (self->_state != State::kShowing) co_return;
  self->_state = State::kRewarded;
  if (self->_overlay) self->_overlay->ShowRewarded();
  // A listener may dispose of the video from inside any of these; each call checks again.
  if (auto listener = self->_interaction) listener->OnVideoComplete();
  if (auto listener = self->_interaction) listener->OnRewardVerify(true, 1, "reward", 0, 1.0f);
  if (auto listener = self->_interaction)
    listener->OnRewardArrived(true, 0, {{"reward_name", "reward"}, {"reward_amount", "1"}});
  self->_playing = 0;
}

void RewardVideoAd::Skip() {
  if (_state != State::kShowing) return;
  // The listener may drop the last outside reference, so this one keeps the object alive until the
  // method ends.
  auto keep = shared_from_this();
  if (auto listener = _interaction) listener->OnVideoSkip();
  // Close checks the state itself, so if OnVideoSkip has disposed of the video, nothing more
  // happens.
  Close();
}

void RewardVideoAd::Close() {
  if (_state != State::kShowing && _state != State::kRewarded) return;
  auto keep = shared_from_this();
  // Set before the listener is called, so a second Close from inside OnAdClose returns at once.
  _state = State::kClosed;
  RemoveOverlay();
  if (auto listener = _interaction) listener->OnAdClose();
}

void RewardVideoAd::Dispose() {
  if (_state == State::kDisposed) return;
  // Disposal does not call OnAdClose; the listeners are simply released.
  _state = State::kDisposed;
  RemoveOverlay();
  _interaction.reset();
  _playAgain.reset();
  _download.reset();
}

void RewardVideoAd::RemoveOverlay() {
  // Zero means that no routine is left to stop, as after Play has run to its end.
  if (_playing) {
    AdSdk::Shared().Routines().Stop(_playing);
    _playing = 0;
  }
  _overlay.reset();
}

}  // namespace Engine
