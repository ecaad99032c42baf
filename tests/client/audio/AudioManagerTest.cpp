/*
 * Checks how the sound manager turns clip names into playback, using placeholder clip files and a
 * backend that records each start instead of making sound. A name not yet in the manager's library
 * starts an asynchronous catalogue load, and the clip plays when a later frame delivers it. Once
 * there, it plays within the call itself, which is why many tests run FinishLoads after the first
 * play and not after the second. Volumes and pitches are static and the on/off switches live in
 * the shared preferences, so both are reset before each test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "client/audio/AudioManager.h"
#include "client/audio/SceneAudio.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/assets/AssetTestFiles.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Scene.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/audio/AudioTestFiles.h"
#include "support/audio/RecordingAudioBackend.h"

namespace {

using AssetTestFiles::Write;
using Brisko::AudioManager;
using BriskoTestSupport::LogCapture;
using BriskoTestSupport::RecordingAudioBackend;
using Engine::AssetCatalogue;
using Engine::LogLevel;
using Engine::Preferences;

// These are catalogue keys, as found in the recorded starts and on the sources. The manager's own
// library is indexed by the plain name, such as MainAudio.
const std::string kMainKey = AudioManager::ClipKey("MainAudio");
const std::string kBattleKey = AudioManager::ClipKey("BattleAudio");
const std::string kClickKey = AudioManager::ClipKey("ClickCard");

// The client's sound object in a scene, an asset folder with the game's three clips (their bytes
// are never decoded here), and a backend that records what it is asked to play.
class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Preferences::InstallShared({});
    // These values are static and would otherwise carry over from a test that changed them.
    AudioManager::AudioBackgroundVolumns = AudioManager::AudioEffectVolumns = 1.0f;
    AudioManager::AudioBackgroundPitch = AudioManager::AudioEffectPitch = 1.0f;
    // The manifest marks .mp3 files as audio. The clip files hold only their own names as bytes,
    // which is enough because the recording backend does not need real sound.
    Write(dir.Path() / "manifest.json", std::string(R"({"extensions": {".mp3": "audio"}})"));
    for (const char* name : {"MainAudio", "BattleAudio", "ClickCard"})
      Write(dir.Path() / "GameRes/Audio" / (std::string(name) + ".mp3"), std::string(name));
    AssetCatalogue::Shared().SetRoot(dir.Path());
    audio = std::make_unique<Brisko::SceneAudio>(&app, &scene, true);
    auto backend = std::make_unique<RecordingAudioBackend>();
    // The raw pointer is taken before the move hands ownership to the device, and is the test's
    // only way to read the records afterwards.
    rec = backend.get();
    Engine::AudioDevice::Shared().SetBackend(std::move(backend));
    manager = AudioManager::Find();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->Sources().size(), 3u);
  }
  void TearDown() override {
    // The sound object goes first, while the catalogue still points at the test folder. The shared
    // catalogue is then turned back to the real assets for later tests.
    audio.reset();
    AssetCatalogue::Shared().SetRoot(Engine::Paths::AssetsRoot());
  }

  // Runs frames until the catalogue has nothing in flight.
  bool FinishLoads() {
    return app.RunUntil(
        [] {
          // Waiting for the workers inside the condition keeps the outcome independent of thread
          // speed. The frames between the checks are what hand finished loads to their callbacks.
          AssetCatalogue::Shared().WaitForWorkers();
          return AssetCatalogue::Shared().PendingCount() == 0;
        },
        200);
  }
  // Source 0 carries the music, 1 is effect channel A and 2 is effect channel B.
  Engine::SoundSource& Source(size_t index) const { return *manager->Sources()[index]; }
  std::string ClipOf(size_t index) const { return Source(index).Clip() ? Source(index).Clip()->Key : ""; }

  BriskoTestSupport::TempDir dir;
  // Members are destroyed in reverse order, so the sound object goes before the scene and
  // application it was built on, and the temporary folder goes last.
  Engine::Application app{std::make_shared<Engine::ManualClock>()};
  Engine::Scene scene{&app};
  std::unique_ptr<Brisko::SceneAudio> audio;
  RecordingAudioBackend* rec = nullptr;
  AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, MusicSwitchedOffLoadsNothingPlaysNothingAndSaysNothing) {
  Preferences::Shared().SetInt("Music", 2);
  LogCapture log;
  manager->PlayBackground("MainAudio");
  // The value 2 means switched off. Counting before any frame has run shows that no load was even
  // requested, which a later count could not tell from a load that had already finished.
  EXPECT_EQ(AssetCatalogue::Shared().PendingCount(), 0u);
  ASSERT_TRUE(FinishLoads());
  EXPECT_EQ(AssetCatalogue::Shared().ReferenceCount(kMainKey), 0);
  EXPECT_TRUE(manager->Clips().empty());
  EXPECT_TRUE(rec->Starts.empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioManagerTest, TheFirstPlayOfANameWaitsForItsLoadAndTheNextPlaysAtOnce) {
  manager->PlayBackground("MainAudio");
  EXPECT_TRUE(rec->Starts.empty()) << "nothing plays before the clip is in";
  ASSERT_TRUE(FinishLoads());
  ASSERT_EQ(rec->Starts.size(), 1u);
  EXPECT_EQ(rec->Starts[0].ClipKey, kMainKey);
  EXPECT_TRUE(rec->Starts[0].Loop);
  EXPECT_EQ(ClipOf(0), kMainKey) << "on the background source";
  EXPECT_TRUE(Source(0).IsPlaying());
  ASSERT_EQ(manager->Clips().count("MainAudio"), 1u);

  manager->StopPlayAudioBackGround();
  EXPECT_FALSE(Source(0).IsPlaying());
  manager->PlayBackground("MainAudio");
  // No frame has run since the second call, so this start can only come from the clip already
  // held.
  EXPECT_EQ(rec->Starts.size(), 2u) << "from the library, in the same frame";
  EXPECT_TRUE(Source(0).IsPlaying());
}

TEST_F(AudioManagerTest, EffectAPlaysOnceOnTheSecondSourceAfterItsLoad) {
  manager->PlayAudioEffectA("ClickCard");
  ASSERT_TRUE(FinishLoads());
  ASSERT_EQ(rec->Starts.size(), 1u);
  EXPECT_EQ(rec->Starts[0].ClipKey, kClickKey);
  EXPECT_FALSE(rec->Starts[0].Loop);
  EXPECT_EQ(ClipOf(1), kClickKey);
  EXPECT_EQ(ClipOf(0), "");
}

TEST_F(AudioManagerTest, EffectBNeverLoadsAndPlaysOnlyWhatTheLibraryHolds) {
  manager->PlayAudioEffectB("ClickCard");
  EXPECT_EQ(AssetCatalogue::Shared().PendingCount(), 0u);
  ASSERT_TRUE(FinishLoads());
  EXPECT_TRUE(rec->Starts.empty());
  EXPECT_TRUE(manager->Clips().empty());

  // Channel A fills the library that both effect channels share. Starts then holds A's play first
  // and B's second.
  manager->PlayAudioEffectA("ClickCard");
  ASSERT_TRUE(FinishLoads());
  manager->PlayAudioEffectB("ClickCard");
  ASSERT_EQ(rec->Starts.size(), 2u);
  EXPECT_EQ(ClipOf(2), kClickKey) << "on the third source";
}

TEST_F(AudioManagerTest, SwitchingMusicOffDuringALoadPreventsThePlay) {
  manager->PlayBackground("MainAudio");
  // The switch changes after the load was requested, so the setting has to be looked at again when
  // the clip arrives, not only at the call.
  Preferences::Shared().SetInt("Music", 2);
  ASSERT_TRUE(FinishLoads());
  EXPECT_TRUE(rec->Starts.empty());
  EXPECT_EQ(manager->Clips().count("MainAudio"), 1u) << "the clip is kept for later";
}

TEST_F(AudioManagerTest, EffectsSwitchedOffPlayNothingOnEitherChannel) {
  manager->PlayAudioEffectA("ClickCard");
  ASSERT_TRUE(FinishLoads());
  Preferences::Shared().SetInt("AudioEffect", 2);
  manager->PlayAudioEffectA("ClickCard");
  manager->PlayAudioEffectB("ClickCard");
  // This goes through the overload that takes a clip instead of a name, so the switch is checked
  // on that route too. The single start counted below is the one from before the switch.
  manager->PlayAudioEffectA(manager->Clips().at("ClickCard"));
  EXPECT_EQ(rec->Starts.size(), 1u);
}

// One way of passing an empty name and the warning it must log. The texts are compared as they
// stand, odd spellings included, so rewording a message in the manager fails the matching case.
struct EmptyNameCase {
  const char* label;
  std::function<void(AudioManager&, const std::string&)> play;
  const char* warning;
};

class AudioManagerEmptyNameTest : public AudioManagerTest,
                                  public ::testing::WithParamInterface<EmptyNameCase> {};

TEST_P(AudioManagerEmptyNameTest, AnEmptyNameWarnsAndLeavesTheMusicPlaying) {
  manager->PlayBackground("MainAudio");
  ASSERT_TRUE(FinishLoads());
  LogCapture log;
  GetParam().play(*manager, "");
  EXPECT_EQ(log.Count(LogLevel::kWarning, GetParam().warning), 1u);
  // The one start is the music's own, so the empty name neither started a sound nor restarted the
  // music.
  EXPECT_EQ(rec->Starts.size(), 1u);
  EXPECT_TRUE(Source(0).IsPlaying());
  EXPECT_EQ(ClipOf(0), kMainKey);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, AudioManagerEmptyNameTest,
    ::testing::Values(
        EmptyNameCase{"Background", [](AudioManager& m, const std::string& n) { m.PlayBackground(n); },
                      "[AudioManager.PlayBackground] strAudioName==null !"},
        EmptyNameCase{"EffectA", [](AudioManager& m, const std::string& n) { m.PlayAudioEffectA(n); },
                      "[AudioManager.PlayAudioEffectA] strAudioEffctName==null ! Please Check! "},
        EmptyNameCase{"EffectB", [](AudioManager& m, const std::string& n) { m.PlayAudioEffectB(n); },
                      "[AudioManager.PlayAudioEffectB] strAudioEffctName==null ! Please Check! "}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioManagerTest, AMissingClipArgumentWarnsAndPlaysNothing) {
  LogCapture log;
  // An empty Clip selects the overload that takes a clip, which has a warning of its own,
  // different from the one for an empty name.
  manager->PlayBackground(AudioManager::Clip{});
  manager->PlayAudioEffectA(AudioManager::Clip{});
  EXPECT_EQ(log.Count(LogLevel::kWarning, "[AudioManager.PlayBackground] audioClip==null !"), 1u);
  EXPECT_EQ(log.Count(LogLevel::kWarning, "[AudioManager.PlayAudioEffectA] audioClip==null ! Please Check! "),
            1u);
  EXPECT_TRUE(rec->Starts.empty());
}

TEST_F(AudioManagerTest, AClipThatFailsToLoadPlaysNothingAndIsTriedAgain) {
  LogCapture log;
  manager->PlayBackground("NoSuchSong");
  ASSERT_TRUE(FinishLoads());
  EXPECT_TRUE(rec->Starts.empty());
  EXPECT_TRUE(manager->Clips().empty());
  EXPECT_EQ(log.Count(LogLevel::kWarning, "[AudioManager.LoadAudio] NoSuchSong did not load"), 1u);
  manager->PlayBackground("NoSuchSong");
  ASSERT_TRUE(FinishLoads());
  // A second warning proves that the failure was not remembered: the same name went through a
  // whole new load.
  EXPECT_EQ(log.Count(LogLevel::kWarning, "[AudioManager.LoadAudio] NoSuchSong did not load"), 2u);
}

TEST_F(AudioManagerTest, ANewNameReplacesTheMusicOnTheSameChannel) {
  manager->PlayBackground("MainAudio");
  ASSERT_TRUE(FinishLoads());
  manager->PlayBackground("BattleAudio");
  ASSERT_TRUE(FinishLoads());
  ASSERT_EQ(rec->Starts.size(), 2u);
  // The same voice number means the new song took over the channel, so the two cannot sound
  // together.
  EXPECT_EQ(rec->Starts[1].Voice, rec->Starts[0].Voice);
  EXPECT_EQ(ClipOf(0), kBattleKey);
  EXPECT_TRUE(Source(0).IsPlaying());
}

TEST_F(AudioManagerTest, EffectsPlayAtTheProcessVolumeAndPitchOne) {
  manager->PlayAudioEffectA("ClickCard");
  ASSERT_TRUE(FinishLoads());
  EXPECT_FLOAT_EQ(rec->Starts.back().Volume, 1.0f);
  EXPECT_FLOAT_EQ(rec->Starts.back().Pitch, 1.0f);

  manager->SetAudioEffectVolumns(0.4f);
  manager->PlayAudioEffectA("ClickCard");
  manager->PlayAudioEffectB("ClickCard");
  // Starts[0] is the play at full volume above. The next two entries are channels A and B, both
  // already using the new value.
  EXPECT_FLOAT_EQ(rec->Starts[1].Volume, 0.4f);
  EXPECT_FLOAT_EQ(rec->Starts[2].Volume, 0.4f);
  EXPECT_FLOAT_EQ(Preferences::Shared().GetFloat("AudioEffectVolumns"), 0.4f);
  EXPECT_FLOAT_EQ(AudioManager::AudioEffectVolumns, 0.4f);
}

TEST_F(AudioManagerTest, MusicKeepsTheSourcesOwnVolumeUntilOneIsSet) {
  // Read before anything plays, so the test holds whatever volume the scene object gives its music
  // source.
  const float own = Source(0).Volume();
  manager->PlayBackground("MainAudio");
  ASSERT_TRUE(FinishLoads());
  EXPECT_FLOAT_EQ(rec->Starts.back().Volume, own);

  manager->SetAudioBackgroundVolumns(0.3f);
  // Voices holds the current state of a voice, while Starts keeps the volume it began with. Only
  // the first can show a change made during playback.
  EXPECT_FLOAT_EQ(rec->Voices.at(rec->Starts.back().Voice).Volume, 0.3f) << "applies to the playing music";
  EXPECT_FLOAT_EQ(Preferences::Shared().GetFloat("AudioBackgroundVolumns"), 0.3f);
  manager->PlayBackground("MainAudio");
  EXPECT_FLOAT_EQ(rec->Starts.back().Volume, 0.3f);
}

TEST_F(AudioManagerTest, StoppingChannelsThatNeverPlayedDoesNothing) {
  LogCapture log;
  manager->StopPlayAudioBackGround();
  manager->StopPlayAudioEffectA();
  manager->StopPlayAudioEffectB();
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(rec->Starts.empty());
}

TEST_F(AudioManagerTest, TheSoundObjectCarriesThreeSourcesWithStreamedMusicFirst) {
  Engine::Widget* object = scene.FindRoot("Audiolistener");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetComponent<AudioManager>(), manager);
  EXPECT_TRUE(Source(0).Streamed);
  EXPECT_FALSE(Source(1).Streamed);
  EXPECT_FALSE(Source(2).Streamed);
  // This destroys the manager too, so the fixture's manager pointer must not be used from here on.
  // The reset in TearDown then finds nothing left to do.
  audio.reset();
  EXPECT_EQ(AudioManager::Find(), nullptr) << "the object goes with the client's audio";
}

}  // namespace
