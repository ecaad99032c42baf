#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/RoutineRunner.h"
#include "engine/sdk/AdSlot.h"
#include "engine/sdk/IAppDownloadListener.h"
#include "engine/sdk/IRewardAdInteractionListener.h"

namespace Engine {

class AdVideoOverlay;

// A loaded rewarded video of the ad SDK stand-in. Shown, it covers the screen with a countdown;
// when the countdown ends the reward arrives and the player closes it (or skips it before, for no
// reward). Every callback runs on the main thread, from the frame loop, on the game clock.
class RewardVideoAd : public std::enable_shared_from_this<RewardVideoAd> {
 public:
  struct MediaExtraInfo {
    int64_t ExpireTimestamp = 0;  // Unix seconds after which the video may no longer be shown
    bool FromPreload = false;     // the material came from an earlier preload
  };

  RewardVideoAd(AdSlot slot, MediaExtraInfo info, int videoSeconds);
  ~RewardVideoAd();
  RewardVideoAd(const RewardVideoAd&) = delete;
  RewardVideoAd& operator=(const RewardVideoAd&) = delete;

  MediaExtraInfo GetMediaExtraInfo() const { return _info; }
  const AdSlot& Slot() const { return _slot; }

  // The callbacks are delivered on the main thread whatever the flag says.
  void SetRewardAdInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener,
                                      bool callbackOnMainThread = true);
  void SetRewardPlayAgainInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener,
                                             bool callbackOnMainThread = true);
  void SetDownloadListener(std::shared_ptr<IAppDownloadListener> listener, bool callbackOnMainThread = true);
  const std::shared_ptr<IRewardAdInteractionListener>& InteractionListener() const { return _interaction; }
  const std::shared_ptr<IRewardAdInteractionListener>& PlayAgainListener() const { return _playAgain; }
  const std::shared_ptr<IAppDownloadListener>& DownloadListener() const { return _download; }

  // Puts the video on screen; a video is shown once, and never after it was disposed (logged).
  void ShowRewardVideoAd();
  // Ends the video and lets go of its listeners; the overlay, if shown, goes with it.
  void Dispose();

  bool IsShowing() const { return _state == State::kShowing || _state == State::kRewarded; }
  bool IsDisposed() const { return _state == State::kDisposed; }

  // What the overlay's buttons do; also reachable for tools.
  void Skip();
  void Close();

 private:
  enum class State { kReady, kShowing, kRewarded, kClosed, kDisposed };

  static Routine Play(std::shared_ptr<RewardVideoAd> self);
  void RemoveOverlay();

  AdSlot _slot;
  MediaExtraInfo _info;
  int _videoSeconds;
  State _state = State::kReady;
  std::shared_ptr<IRewardAdInteractionListener> _interaction;
  std::shared_ptr<IRewardAdInteractionListener> _playAgain;
  std::shared_ptr<IAppDownloadListener> _download;
  std::unique_ptr<AdVideoOverlay> _overlay;
  RoutineId _playing = 0;
};

}  // namespace Engine
