#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/audio/AudioManager.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/platform/Paths.h"

namespace {

using Brisko::AudioManager;

struct ShippedClip {
  const char* name;
  double minSeconds;
  double maxSeconds;
};

double Rms(const Engine::PcmSound& pcm, size_t firstFrame, size_t frames) {
  double sum = 0;
  size_t count = 0;
  for (size_t f = firstFrame; f < std::min(firstFrame + frames, pcm.FrameCount()); ++f)
    for (int c = 0; c < pcm.Channels; ++c, ++count) {
      const double v = pcm.Samples[f * pcm.Channels + c] / 32768.0;
      sum += v * v;
    }
  return count ? std::sqrt(sum / count) : 0;
}

// The largest step between neighbouring samples of one channel, inside the clip.
int LargestStep(const Engine::PcmSound& pcm) {
  int largest = 0;
  for (size_t f = 1; f < pcm.FrameCount(); ++f)
    for (int c = 0; c < pcm.Channels; ++c)
      largest = std::max(
          largest, std::abs(pcm.Samples[f * pcm.Channels + c] - pcm.Samples[(f - 1) * pcm.Channels + c]));
  return largest;
}

// The clips under assets/, loaded through the catalogue and decoded by SDL_mixer as the game does.
class ShippedClipsTest : public ::testing::TestWithParam<ShippedClip> {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    s_mixer = Engine::MixerAudioBackend::Open(&error);
    ASSERT_NE(s_mixer, nullptr) << error;
  }
  static void TearDownTestSuite() { s_mixer.reset(); }

  static inline std::unique_ptr<Engine::MixerAudioBackend> s_mixer;
};

TEST_P(ShippedClipsTest, DecodesToSoundOfTheRightLength) {
  Engine::AssetCatalogue catalogue;
  catalogue.SetRoot(Engine::Paths::AssetsRoot());
  std::string error;
  auto clip = catalogue.LoadSync<Engine::AudioClip>(AudioManager::ClipKey(GetParam().name), &error);
  ASSERT_NE(clip, nullptr) << error;
  ASSERT_NE(s_mixer, nullptr);
  auto pcm = s_mixer->Decode(*clip, &error);
  ASSERT_TRUE(pcm.has_value()) << error;
  EXPECT_GE(pcm->Seconds(), GetParam().minSeconds);
  EXPECT_LE(pcm->Seconds(), GetParam().maxSeconds);
  EXPECT_GT(Rms(*pcm, 0, pcm->FrameCount()), 0.02) << "audible";
  // No encoder delay in front: the sound is there within the first 5 ms.
  EXPECT_GT(Rms(*pcm, 0, pcm->SampleRate / 200), 0.002);
}

// The music, which plays in a loop.
class ShippedLoopsTest : public ShippedClipsTest {};

TEST_P(ShippedLoopsTest, LoopsJoinWithoutAClickOrAGap) {
  Engine::AssetCatalogue catalogue;
  catalogue.SetRoot(Engine::Paths::AssetsRoot());
  auto clip = catalogue.LoadSync<Engine::AudioClip>(AudioManager::ClipKey(GetParam().name));
  ASSERT_NE(clip, nullptr);
  std::string error;
  auto pcm = s_mixer->Decode(*clip, &error);
  ASSERT_TRUE(pcm.has_value()) << error;
  const size_t frames = pcm->FrameCount();
  const int channels = pcm->Channels;
  // The step from the last sample back to the first is no larger than steps inside the music.
  for (int c = 0; c < channels; ++c) {
    const int seam = std::abs(pcm->Samples[c] - pcm->Samples[(frames - 1) * channels + c]);
    EXPECT_LE(seam, LargestStep(*pcm) / 2) << "channel " << c;
  }
  // And the sound goes on across the join: no 5 ms in the 50 ms either side falls silent, as the
  // encoder's padding would if the decoder kept it.
  const double whole = Rms(*pcm, 0, frames);
  const size_t window = pcm->SampleRate / 200;
  for (size_t start = 0; start < 10 * window; start += window) {
    EXPECT_GT(Rms(*pcm, start, window), whole / 20) << "quiet at frame " << start;
    EXPECT_GT(Rms(*pcm, frames - start - window, window), whole / 20) << "quiet before the end, " << start;
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, ShippedClipsTest,
                         ::testing::Values(ShippedClip{"MainAudio", 15, 30},
                                           ShippedClip{"BattleAudio", 15, 30},
                                           ShippedClip{"ClickCard", 0.02, 0.2}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Music, ShippedLoopsTest,
                         ::testing::Values(ShippedClip{"MainAudio", 15, 30},
                                           ShippedClip{"BattleAudio", 15, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
