/*
 * Checks what sound sources ask of the audio output as they play, stop, change clip, lose focus or
 * are destroyed. Calls go from a source through the shared device to a recording backend, which
 * notes each start and the state of every voice, so nothing is heard and the tests read the
 * records. Focus and pause notices reach the device through the application it follows.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Application.h"
#include "engine/scene/Widget.h"
#include "support/LogCapture.h"
#include "support/audio/AudioTestFiles.h"
#include "support/audio/RecordingAudioBackend.h"

namespace {

using namespace Engine;
using BriskoTestSupport::MakeClip;
using BriskoTestSupport::RecordingAudioBackend;

// Sources on one widget playing through the shared device, whose backend records what it is asked.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<RecordingAudioBackend>();
    // The device takes ownership in the next line, so this pointer is good only until another
    // backend is set.
    rec = backend.get();
    AudioDevice::Shared().SetBackend(std::move(backend));
    AudioDevice::Shared().Follow(&app);
    music = object.AddComponent<SoundSource>();
    music->Streamed = true;
    music->Loop = true;
    effect = object.AddComponent<SoundSource>();
  }
  // Gives the first voice with this clip key, or null if there is none, so a test needs distinct
  // keys for the clips it tells apart. The pointer leads into Voices and should not be kept once
  // voices change.
  const RecordingAudioBackend::VoiceState* StateOf(const std::string& clipKey) const {
    for (const auto& [id, state] : rec->Voices)
      if (state.ClipKey == clipKey) return &state;
    return nullptr;
  }

  // Declared before the widget, so it outlives the widget and its sources.
  Application app{std::make_shared<ManualClock>()};
  Widget object{"Sound"};
  RecordingAudioBackend* rec = nullptr;
  SoundSource* music = nullptr;
  SoundSource* effect = nullptr;
};

TEST_F(AudioDeviceTest, SourceStartsItsClipWithItsSettings) {
  music->SetVolume(0.6f);
  music->SetClip(MakeClip("Theme"));
  music->Play();
  ASSERT_EQ(rec->Starts.size(), 1u);
  EXPECT_EQ(rec->Starts[0].ClipKey, "Theme");
  EXPECT_TRUE(rec->Starts[0].Loop);
  EXPECT_FLOAT_EQ(rec->Starts[0].Volume, 0.6f);
  // The start record carries the voice's id, which leads to its present state in Voices.
  EXPECT_TRUE(rec->Voices.at(rec->Starts[0].Voice).Streamed);
  EXPECT_TRUE(music->IsPlaying());

  music->SetVolume(0.25f);
  EXPECT_FLOAT_EQ(rec->Voices.at(rec->Starts[0].Voice).Volume, 0.25f)
      << "a volume change reaches the playing sound";
  music->SetClip(MakeClip("Other"));
  EXPECT_FALSE(music->IsPlaying()) << "another clip ends what played";
}

TEST_F(AudioDeviceTest, PlayWithoutAClipWarnsAndStartsNothing) {
  BriskoTestSupport::LogCapture log;
  effect->Play();
  EXPECT_TRUE(rec->Starts.empty());
  EXPECT_EQ(log.Count(LogLevel::kWarning, "has no clip to play"), 1u);
}

TEST_F(AudioDeviceTest, FocusLossPausesWhatPlaysAndItsReturnResumesIt) {
  music->SetClip(MakeClip("Theme"));
  music->Play();
  app.NotifyFocus(false);
  EXPECT_TRUE(StateOf("Theme")->Paused);
  EXPECT_TRUE(music->IsPlaying()) << "a paused sound keeps its place";
  app.NotifyFocus(true);
  EXPECT_FALSE(StateOf("Theme")->Paused);
  EXPECT_TRUE(StateOf("Theme")->Playing);
}

// Lost focus and pause are two separate reasons for silence. Focus comes back first here while the
// pause still holds, so the sound stays paused until both are gone.
TEST_F(AudioDeviceTest, ThePauseNotificationAlsoSilencesAndBothMustClear) {
  music->SetClip(MakeClip("Theme"));
  music->Play();
  app.NotifyFocus(false);
  app.NotifyPause(true);
  app.NotifyFocus(true);
  EXPECT_TRUE(StateOf("Theme")->Paused) << "still paused (minimised)";
  app.NotifyPause(false);
  EXPECT_FALSE(StateOf("Theme")->Paused);
}

TEST_F(AudioDeviceTest, MusicStartedOutOfFocusWaitsForTheReturn) {
  app.NotifyFocus(false);
  music->SetClip(MakeClip("Battle"));
  music->Play();
  music->SetVolume(0.3f);
  // The source counts as playing though the backend has heard nothing yet. The start is made when
  // focus returns, with the volume of that moment, 0.3.
  EXPECT_TRUE(rec->Starts.empty()) << "nothing is heard out of focus";
  EXPECT_TRUE(music->IsPlaying());
  app.NotifyFocus(true);
  ASSERT_EQ(rec->Starts.size(), 1u);
  EXPECT_EQ(rec->Starts[0].ClipKey, "Battle");
  EXPECT_FLOAT_EQ(rec->Starts[0].Volume, 0.3f) << "with the volume set while it waited";
}

TEST_F(AudioDeviceTest, OutOfFocusOneShotsAreDroppedAndStoppedMusicDoesNotStartLater) {
  // The effect neither loops nor streams, so playing it out of focus is forgotten, while the music
  // would wait. Stop must cancel that wait too, or the music would start when focus returns.
  app.NotifyFocus(false);
  effect->SetClip(MakeClip("Tap"));
  effect->Play();
  music->SetClip(MakeClip("Battle"));
  music->Play();
  music->Stop();
  EXPECT_FALSE(music->IsPlaying());
  app.NotifyFocus(true);
  EXPECT_TRUE(rec->Starts.empty());
}

TEST_F(AudioDeviceTest, ANewBackendGivesSourcesFreshVoices) {
  music->SetClip(MakeClip("Theme"));
  music->Play();
  auto next = std::make_unique<RecordingAudioBackend>();
  RecordingAudioBackend* second = next.get();
  AudioDevice::Shared().SetBackend(std::move(next));
  // The recorder from SetUp has been replaced, so rec must not go on pointing to it.
  rec = second;
  EXPECT_FALSE(music->IsPlaying()) << "the old output took its sounds with it";
  // The voice the source held belonged to the old output; playing again must ask the new one for
  // its own.
  music->Play();
  ASSERT_EQ(second->Starts.size(), 1u);
  EXPECT_EQ(second->Starts[0].ClipKey, "Theme");
  EXPECT_TRUE(music->IsPlaying());
}

TEST_F(AudioDeviceTest, DestroyingTheWidgetGivesItsVoicesBack) {
  {
    Widget temporary("Temporary");
    auto* source = temporary.AddComponent<SoundSource>();
    source->SetClip(MakeClip("Tap"));
    source->Play();
    // The fixture's two sources have not played, so this one voice is the temporary widget's, and
    // leaving the scope must remove it.
    EXPECT_EQ(rec->Voices.size(), 1u);
  }
  EXPECT_TRUE(rec->Voices.empty());
}

}  // namespace
