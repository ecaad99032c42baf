/*
 * Plays voices through SDL_mixer: an unstreamed voice owns a mixer channel, while streamed voices
 * share the mixer's single music stream, whose latest user is _streamOwner. Open starts SDL audio,
 * the MP3 decoder and the device in that order, and the destructor takes them down in reverse.
 * Play gets the decoded clip from Prepare, which shares one copy among voices through weak
 * entries, and the voice then keeps it alive.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

constexpr int kFrequency = 44100;
constexpr Uint16 kFormat = AUDIO_S16SYS;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;

// Mirrors the mixer's process-wide state: set once Open has the device, cleared by the destructor.
// It keeps a second backend from opening beside the first.
bool g_open = false;

// Maps 0..1 to the mixer's 0..128: 0.3 gives 38.4, which rounds to 38. Values outside the range
// are clamped.
int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

std::string ClipName(const AudioClip& clip) {
  return clip.Key.empty() ? std::string("a clip") : clip.Key;
}

// Reads a clip's bytes and closes the reader when it goes. The mixer is never given the reader
// to close: SDL_mixer 2.6 does not close it when a load fails.
class ClipReader {
 public:
  // Copies nothing, so the clip's bytes must outlive the reader.
  explicit ClipReader(const AudioClip& clip)
      : _ops(SDL_RWFromConstMem(clip.Bytes.data(), static_cast<int>(clip.Bytes.size()))) {}
  ~ClipReader() {
    if (_ops) SDL_RWclose(_ops);
  }
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;
  SDL_RWops* Get() const { return _ops; }

 private:
  SDL_RWops* _ops;
};

}  // namespace

// One clip made ready for the mixer, either as a chunk or as a music. Members are destroyed in
// reverse order, so the reader closes before the clip's bytes can go.
struct MixerAudioBackend::Decoded {
  std::shared_ptr<const AudioClip> Clip;  // a music reads these bytes for as long as it plays
  std::unique_ptr<ClipReader> Reader;     // the reader a music streams from
  Mix_Chunk* Chunk = nullptr;
  Mix_Music* Music = nullptr;

  Decoded() = default;
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  ~Decoded() {
    if (Chunk) Mix_FreeChunk(Chunk);
    if (Music) Mix_FreeMusic(Music);  // before its reader closes
  }
};

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string* error) {
  auto fail = [error](std::string reason) -> std::unique_ptr<MixerAudioBackend> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  if (g_open) return fail("an SDL_mixer output is already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return fail(std::string("SDL audio did not start: ") + SDL_GetError());
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
    // The reason is saved before the clean-up, which may change SDL's error text.
    std::string reason = std::string("SDL_mixer has no MP3 decoder: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(reason);
  }
  // No format changes allowed: SDL converts to the device, and decoded chunks stay 16-bit stereo.
  if (Mix_OpenAudioDevice(kFrequency, kFormat, kChannels, kChunkFrames, nullptr, 0) != 0) {
    std::string reason = std::string("no audio device opened: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(reason);
  }
  g_open = true;
  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
  const char* driver = SDL_GetCurrentAudioDriver();
  backend->_driver = driver ? driver : "an unnamed driver";
  return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
  // Playback stops first, then the decoded sounds are freed, and only then does the device close,
  // because chunks and music must be freed while the mixer is open.
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  _voices.clear();
  _decoded.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

VoiceId MixerAudioBackend::CreateVoice(bool streamed) {
  const VoiceId id = _nextVoice++;
  Voice& voice = _voices[id];
  voice.Streamed = streamed;
  if (!streamed) voice.Channel = TakeChannel();
  return id;
}

int MixerAudioBackend::TakeChannel() {
  if (!_freeChannels.empty()) {
    const int channel = _freeChannels.back();
    _freeChannels.pop_back();
    return channel;
  }
  // _channelsUsed is both the next new index and the count so far: with 8 channels allocated and
  // in use, the next voice gets channel 8 and the mixer grows to 9.
  const int channel = _channelsUsed++;
  if (_channelsUsed > Mix_AllocateChannels(-1)) Mix_AllocateChannels(_channelsUsed);
  return channel;
}

void MixerAudioBackend::DestroyVoice(VoiceId id) {
  auto it = _voices.find(id);
  if (it == _voices.end()) return;
  // The channel must be silent before another voice can take it from the free list.
  Stop(id);
  if (OwnsStream(id)) _streamOwner = 0;
  if (it->second.Channel >= 0) _freeChannels.push_back(it->second.Channel);
  _voices.erase(it);
}

std::shared_ptr<MixerAudioBackend::Decoded> MixerAudioBackend::Prepare(
    const std::shared_ptr<const AudioClip>& clip, bool streamed, std::string* error) {
  // The clip's address can serve as a key because a live Decoded holds the clip, so no other clip
  // can have that address; an expired entry is replaced. The flag keeps the chunk and the music of
  // one clip apart.
  const auto key = std::make_pair(clip.get(), streamed);
  if (auto it = _decoded.find(key); it != _decoded.end()) {
    if (auto shared = it->second.lock()) return shared;
    _decoded.erase(it);
  }
  auto decoded = std::make_shared<Decoded>();
  decoded->Clip = clip;
  if (streamed) {
    decoded->Reader = std::make_unique<ClipReader>(*clip);
    decoded->Music = Mix_LoadMUS_RW(decoded->Reader->Get(), 0);
  } else {
    // The temporary reader lasts until the end of this statement, which is enough because a chunk
    // is decoded whole.
    decoded->Chunk = Mix_LoadWAV_RW(ClipReader(*clip).Get(), 0);
  }
  if (!decoded->Music && !decoded->Chunk) {
    if (error) *error = ClipName(*clip) + " does not decode: " + Mix_GetError();
    return nullptr;
  }
  // Expired entries of clips that are gone are dropped as new ones arrive.
  std::erase_if(_decoded, [](const auto& entry) { return entry.second.expired(); });
  _decoded[key] = decoded;
  return decoded;
}

bool MixerAudioBackend::Play(VoiceId id, const SoundStart& sound, std::string* error) {
  auto it = _voices.find(id);
  if (it == _voices.end() || !sound.Clip) {
    if (error) *error = it == _voices.end() ? "no such voice" : "no clip";
    return false;
  }
  Voice& voice = it->second;
  std::shared_ptr<Decoded> decoded = Prepare(sound.Clip, voice.Streamed, error);
  if (!decoded) return false;
  voice.Volume = sound.Volume;
  voice.Paused = false;
  if (voice.Streamed) {
    Mix_VolumeMusic(MixVolume(voice.Volume));
    // Starting a music replaces the one already playing, so the stream can change owner without a
    // stop. A count of -1 repeats without end, 0 plays once.
    if (Mix_PlayMusic(decoded->Music, sound.Loop ? -1 : 0) != 0) {
      if (error) *error = ClipName(*sound.Clip) + " does not play: " + Mix_GetError();
      return false;
    }
    _streamOwner = id;
  } else {
    Mix_HaltChannel(voice.Channel);
    Mix_Volume(voice.Channel, MixVolume(voice.Volume));
    if (Mix_PlayChannel(voice.Channel, decoded->Chunk, sound.Loop ? -1 : 0) < 0) {
      if (error) *error = ClipName(*sound.Clip) + " does not play: " + Mix_GetError();
      return false;
    }
  }
  // Assigned only after the new sound has started, because this may free the voice's previous
  // sound, which the mixer must no longer be using.
  voice.Sound = std::move(decoded);
  return true;
}

void MixerAudioBackend::Stop(VoiceId id) {
  auto it = _voices.find(id);
  if (it == _voices.end()) return;
  it->second.Paused = false;
  if (it->second.Streamed) {
    // Another voice may have taken the stream since, and its music must go on.
    if (OwnsStream(id)) Mix_HaltMusic();
  } else {
    Mix_HaltChannel(it->second.Channel);
  }
}

void MixerAudioBackend::SetVolume(VoiceId id, float volume) {
  auto it = _voices.find(id);
  if (it == _voices.end()) return;
  it->second.Volume = volume;
  if (it->second.Streamed) {
    if (OwnsStream(id)) Mix_VolumeMusic(MixVolume(volume));
  } else {
    Mix_Volume(it->second.Channel, MixVolume(volume));
  }
}

void MixerAudioBackend::SetPaused(VoiceId id, bool paused) {
  auto it = _voices.find(id);
  if (it == _voices.end()) return;
  it->second.Paused = paused;
  if (it->second.Streamed) {
    if (!OwnsStream(id)) return;
    if (paused)
      Mix_PauseMusic();
    else
      Mix_ResumeMusic();
  } else if (paused) {
    Mix_Pause(it->second.Channel);
  } else {
    Mix_Resume(it->second.Channel);
  }
}

bool MixerAudioBackend::IsPlaying(VoiceId id) const {
  auto it = _voices.find(id);
  if (it == _voices.end()) return false;
  // A paused sound still counts as playing, on a channel as well as on the stream.
  if (it->second.Streamed) return OwnsStream(id) && (Mix_PlayingMusic() != 0 || Mix_PausedMusic() != 0);
  return Mix_Playing(it->second.Channel) != 0;
}

bool MixerAudioBackend::MusicPaused() const {
  return _streamOwner != 0 && Mix_PausedMusic() != 0;
}

std::optional<PcmSound> MixerAudioBackend::Decode(const AudioClip& clip, std::string* error) {
  // The mixer converts to the open device's format while loading, so rate and channel count are
  // asked of the device, not of the clip.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(ClipReader(clip).Get(), 0);
  if (!chunk) {
    if (error) *error = ClipName(clip) + " does not decode: " + Mix_GetError();
    return std::nullopt;
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  PcmSound pcm;
  pcm.SampleRate = frequency;
  pcm.Channels = channels;
  // alen counts bytes: 4096 of them give 2048 samples, which is 1024 stereo frames.
  pcm.Samples.resize(chunk->alen / sizeof(int16_t));
  std::memcpy(pcm.Samples.data(), chunk->abuf, pcm.Samples.size() * sizeof(int16_t));
  Mix_FreeChunk(chunk);
  if (format != kFormat) {
    if (error) *error = "the output is not 16-bit";
    return std::nullopt;
  }
  return pcm;
}

}  // namespace Engine
