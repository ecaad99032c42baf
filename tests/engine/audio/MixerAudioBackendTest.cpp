/*
 * Runs sound sources and decoding against the real mixer output, with a driver that needs no sound
 * card. Each test opens the output and hands it to the shared device, keeping a plain pointer to
 * ask about decoding and the state of the music. Clips are short generated tones, or bytes that
 * are no sound at all.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Application.h"
#include "engine/scene/Widget.h"
#include "support/LogCapture.h"
#include "support/audio/AudioTestFiles.h"

namespace {

using namespace Engine;
using BriskoTestSupport::MakeClip;
using BriskoTestSupport::SineWav;

// The real SDL_mixer output on SDL's dummy driver, which consumes sound without a sound card.
class MixerAudioBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before Open, because SDL reads the variable when its audio starts. The 1 overrides
    // a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto backend = MixerAudioBackend::Open(&error);
    // A fatal failure in SetUp skips the test body, so the tests may use mixer without checking
    // it.
    ASSERT_NE(backend, nullptr) << error;
    mixer = backend.get();
    AudioDevice::Shared().SetBackend(std::move(backend));
  }

  Application app{std::make_shared<ManualClock>()};
  MixerAudioBackend* mixer = nullptr;
};

TEST_F(MixerAudioBackendTest, DecodesToTheOutputFormat) {
  auto clip = MakeClip("Tone", SineWav(0.5, 440, 22050));
  std::string error;
  auto pcm = mixer->Decode(*clip, &error);
  ASSERT_TRUE(pcm.has_value()) << error;
  EXPECT_EQ(pcm->SampleRate, 44100);
  EXPECT_EQ(pcm->Channels, 2);
  // Half a second is 11025 frames at 22050 Hz and 22050 frames at 44100 Hz. The tolerance of 0.01
  // s leaves room for 441 frames gained or lost in resampling.
  EXPECT_NEAR(pcm->Seconds(), 0.5, 0.01) << "resampled, same length";
}

TEST_F(MixerAudioBackendTest, BytesThatAreNoSoundAreRefusedWithTheirKey) {
  auto clip = MakeClip("Assets/Broken.mp3", {'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'});
  std::string error;
  EXPECT_FALSE(mixer->Decode(*clip, &error).has_value());
  EXPECT_NE(error.find("Assets/Broken.mp3"), std::string::npos) << error;

  BriskoTestSupport::LogCapture log;
  Widget object("Sound");
  auto* source = object.AddComponent<SoundSource>();
  // The same bytes again, now through a source: the caller gets no error text here, so the failure
  // shows as one warning and a source that is not playing.
  source->SetClip(clip);
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(log.Count(LogLevel::kWarning, "Assets/Broken.mp3 does not decode"), 1u);
}

TEST_F(MixerAudioBackendTest, StreamedMusicLoopsUntilStoppedAndPausesOutOfFocus) {
  // The fixture does not do this itself; without it the focus changes below would not reach the
  // device.
  AudioDevice::Shared().Follow(&app);
  Widget object("Sound");
  auto* music = object.AddComponent<SoundSource>();
  music->Streamed = true;
  music->Loop = true;
  music->SetClip(MakeClip("Tone", SineWav(0.2)));
  music->Play();
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FALSE(mixer->MusicPaused());

  app.NotifyFocus(false);
  EXPECT_TRUE(mixer->MusicPaused());
  EXPECT_TRUE(music->IsPlaying());
  app.NotifyFocus(true);
  EXPECT_FALSE(mixer->MusicPaused());

  music->Stop();
  EXPECT_FALSE(music->IsPlaying());
}

TEST_F(MixerAudioBackendTest, AStreamedSourceTakesTheMusicStreamFromAnother) {
  Widget object("Sound");
  auto* first = object.AddComponent<SoundSource>();
  auto* second = object.AddComponent<SoundSource>();
  for (auto* source : {first, second}) {
    source->Streamed = true;
    source->Loop = true;
    source->SetClip(MakeClip("Tone", SineWav(0.2)));
  }
  // There is one music stream for all sources, so the second Play ends the first source's music.
  // The first then no longer owns the stream, and its Stop must not halt what the second is
  // playing.
  first->Play();
  second->Play();
  EXPECT_FALSE(first->IsPlaying());
  EXPECT_TRUE(second->IsPlaying());
  first->Stop();
  EXPECT_TRUE(second->IsPlaying()) << "stopping a source that lost the stream leaves the music alone";
}

TEST_F(MixerAudioBackendTest, OnlyOneOutputOpensAtATime) {
  std::string error;
  // SetUp has already opened an output, so this second Open gives null and says why. For the same
  // reason, tests that share a process need the earlier output closed before the next SetUp.
  EXPECT_EQ(MixerAudioBackend::Open(&error), nullptr);
  EXPECT_NE(error.find("already open"), std::string::npos) << error;
}

}  // namespace
