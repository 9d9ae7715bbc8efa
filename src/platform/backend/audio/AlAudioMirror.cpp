/*
 * Copies what the scene's enabled sound players are doing onto a limited pool of OpenAL sources.
 * One pass of Sync places the listener, lists the clips and one-shots that should sound, matches
 * them to voices already playing them, frees voices that ended or lost out, then updates or starts
 * the rest through Apply and Start. Playback position flows one way, from scene to OpenAL, so a
 * sound without a voice keeps its place and can be picked up later. BufferOf uploads a clip on
 * first use. The device is held by reference and must outlive the mirror.
 */
#include "platform/backend/audio/AlAudioMirror.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioHighPassFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/audio/AlAudioDevice.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace engine {

namespace {

constexpr float kSpeedOfSound = 343.3f;
// Frame-to-frame velocities are smoothed over about this long: the physics steps and the frames
// do not line up, and raw per-frame speeds would make the Doppler shift flutter.
constexpr float kVelocitySmoothing = 0.1f;
// Faster than this between two frames is a jump (a respawn, a new camera), not a movement.
constexpr float kMaxTrackedSpeed = 200.0f;

// The engine's space is left-handed (z forward), OpenAL's right-handed (-z forward).
void ToAl(const Vector3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Moves a tracked position on, smoothing the velocity it implies.
struct Motion {
  Vector3 position;
  Vector3 velocity;
  bool known = false;

  // The first call has no earlier position, so it leaves the velocity at zero. A dt of zero takes
  // the new position but keeps the velocity, which avoids a division by zero.
  void Update(const Vector3& now, float dt) {
    if (known && dt > 0.0f) {
      const Vector3 raw = (now - position) * (1.0f / dt);
      if (raw.magnitude() > kMaxTrackedSpeed) {
        // A jump also drops the velocity gathered before it, so a respawned player starts without
        // the Doppler shift of its old path.
        velocity = Vector3::zero;
      } else {
        // The weight follows dt, so smoothing takes the same time at any frame rate: at 1/60 s, k
        // = 1 - exp(-0.167), about 0.15, and at 1/30 s about 0.28.
        const float k = 1.0f - std::exp(-dt / kVelocitySmoothing);
        velocity = velocity + (raw - velocity) * k;
      }
    }
    position = now;
    known = true;
  }
};

// One entry per enabled player, keyed by address. The ref tells whether that address still belongs
// to the same player, and seenFrame whether the player was enabled in the current pass.
struct Tracked {
  Ref<AudioSource> ref;
  Motion motion;
  std::uint64_t seenFrame = 0;
};

// One OpenAL source and what it was last told. The source and its filter stay with the voice for
// the mirror's life; the remaining fields describe the sound it carries now.
struct Voice {
  ALuint source = 0;
  ALuint filter = 0;
  bool busy = false;
  Ref<AudioSource> owner;
  // Serves as a key for matching and lookup. It may point at a destroyed player until Sync has
  // checked owner, so it must not be dereferenced before that.
  AudioSource* ownerPtr = nullptr;
  std::uint64_t shotId = 0;  // 0: the player's own clip
  std::shared_ptr<AudioClip> clip;  // kept while it sounds, so its buffer stays valid
  // The player's counters as they stood at Start. A later difference shows that Play or Stop
  // happened in between, even if the player looks the same now.
  std::uint64_t playCount = 0, stopCount = 0;
  bool alPaused = false;
  bool ringing = false;  // ended by itself in the scene; its last moments still sound
  // The direct filter as last attached.
  ALint filterType = AL_FILTER_NULL;
  float filterLow = 1.0f, filterHigh = 1.0f;
  // Settings written once per start.
  bool spatial = false;
  bool spatialKnown = false;
};

// One sound the scene wants heard this frame. The pointers lead into the players and the tracks
// map, so they hold just for the Sync that filled them.
struct Want {
  AudioSource* source = nullptr;
  Tracked* track = nullptr;
  std::uint64_t shotId = 0;
  const std::shared_ptr<AudioClip>* clip = nullptr;
  // Seconds into the clip, used when a voice starts. A voice already running is not moved to it
  // and keeps OpenAL's own position.
  float offset = 0.0f;
  float gain = 1.0f;
  bool loop = false;
  bool paused = false;
  int priority = 128;
  float audibility = 0.0f;
  // Index into voices; -1 asks for a voice to be allocated, -2 means passed over this frame.
  int voice = -1;
  bool restart = false;
};

// The weak reference lets the clip die while its buffer is still cached; a voice holds the strong
// one.
struct Buffer {
  std::weak_ptr<AudioClip> clip;
  ALuint id = 0;
};

// Repeats OpenAL's clamped inverse distance formula with the blend as roll-off, to rank sounds by
// loudness before any has a voice. With minimum distance 1 and distance 4, blend 1 gives 1 / (1 +
// 3) = 0.25 and blend 0.5 gives 1 / (1 + 1.5) = 0.4.
float Attenuation(float distance, float minDistance, float maxDistance, float blend) {
  if (blend <= 0.0f) return 1.0f;
  const float ref = std::max(minDistance, 0.01f);
  const float d = std::clamp(distance, ref, std::max(maxDistance, ref));
  return ref / (ref + blend * (d - ref));
}

}  // namespace

struct AlAudioMirror::Impl {
  AlAudioDevice& device;
  int maxVoices;
  float outputVolume = 1.0f;
  bool muted = false;
  bool float32 = false;
  std::uint64_t frame = 0;
  AudioMirrorStats stats;

  Ref<AudioListener> listener;
  Motion listenerMotion;
  std::unordered_map<AudioSource*, Tracked> tracks;
  // Grows but does not shrink, so an index stays valid. A reference does not survive Allocate,
  // which may move the elements.
  std::vector<Voice> voices;
  std::vector<Want> wants;
  std::vector<int> order;
  std::unordered_map<const AudioClip*, Buffer> buffers;

  Impl(AlAudioDevice& d, int max) : device(d), maxVoices(max) {}

  AudioListener* FindListener() {
    // The search walks the scene, so it runs only when the listener we had is gone or disabled, and
    // now and then to notice another camera taking over.
    AudioListener* l = listener.get();
    if (!l || !l->isActiveAndEnabled() || frame % 30 == 0) {
      l = AudioListener::current();
      listener = Ref<AudioListener>(l);
    }
    return l;
  }

  // Returns the clip's buffer, uploading it if needed, or 0 when the clip is empty, has more than
  // two channels or OpenAL refuses it. A failure is not remembered, so the next start tries again.
  ALuint BufferOf(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      if (it->second.clip.lock() == clip) return it->second.id;
      alDeleteBuffers(1, &it->second.id);  // a clip gone, its address taken by a new one
      buffers.erase(it);
    }
    if (clip->sampleFrames() <= 0 || clip->channels() > 2) return 0;
    const bool stereo = clip->channels() == 2;
    ALuint id = 0;
    // OpenAL keeps an error until it is read, so an older one is cleared here; otherwise it would
    // be taken for a failure of this upload.
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& samples = clip->samples();
    if (float32) {
      alBufferData(id, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, samples.data(),
                   static_cast<ALsizei>(samples.size() * sizeof(float)), clip->frequency());
    } else {
      // Without float support the samples become 16-bit. They are clamped before scaling, so 1.5
      // becomes 32767 instead of overflowing.
      std::vector<std::int16_t> pcm(samples.size());
      for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
      alBufferData(id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                   static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->frequency());
    }
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return 0;
    }
    buffers[clip.get()] = Buffer{clip, id};
    return id;
  }

  void DropDeadBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Stops the voice and makes it available again. The buffer is detached before the clip is
  // released, because OpenAL will not delete a buffer a source still uses. The filter fields are
  // left alone: the filter stays attached, so they still describe the source.
  void Free(Voice& v) {
    if (v.source) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
    }
    v.busy = false;
    v.owner.reset();
    v.ownerPtr = nullptr;
    v.clip.reset();
    v.ringing = false;
    v.alPaused = false;
  }

  // Returns the index of a free voice, creating a source if none is free, or -1. When the device
  // refuses a source the limit drops to the number made so far, which also lowers the budget of
  // later frames.
  int Allocate() {
    for (std::size_t i = 0; i < voices.size(); ++i)
      if (!voices[i].busy && voices[i].source) return static_cast<int>(i);
    if (static_cast<int>(voices.size()) >= maxVoices) return -1;
    Voice v;
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR || !v.source) {
      maxVoices = static_cast<int>(voices.size());  // the device has no more
      return -1;
    }
    voices.push_back(v);
    return static_cast<int>(voices.size()) - 1;
  }

  // Expects a player with a scene object, which Sync has checked before listing it.
  void SetFilter(Voice& v, AudioSource* s) {
    if (!device.hasFilters()) return;
    SceneObject* obj = s->sceneObject();
    const AudioLowPassFilter* lp = obj->GetComponent<AudioLowPassFilter>();
    const AudioHighPassFilter* hp = obj->GetComponent<AudioHighPassFilter>();
    // A disabled filter component counts as absent.
    if (lp && !lp->enabled()) lp = nullptr;
    if (hp && !hp->enabled()) hp = nullptr;
    const float high = lp ? LowPassGainHF(lp->cutoffFrequency(), lp->lowpassResonanceQ()) : 1.0f;
    const float low = hp ? HighPassGainLF(hp->cutoffFrequency(), hp->highpassResonanceQ()) : 1.0f;
    // A source has one direct filter, so a player with both components gets a band-pass that
    // carries both gains.
    const ALint type = lp && hp ? AL_FILTER_BANDPASS : lp ? AL_FILTER_LOWPASS : hp ? AL_FILTER_HIGHPASS : AL_FILTER_NULL;
    // Skips the OpenAL calls while nothing audible has changed. The comparison is with the values
    // last attached, so a slow drift still gets through once it adds up to 1e-4.
    if (type == v.filterType && std::fabs(high - v.filterHigh) < 1e-4f && std::fabs(low - v.filterLow) < 1e-4f) return;
    v.filterType = type;
    v.filterHigh = high;
    v.filterLow = low;
    if (type == AL_FILTER_NULL) {
      alSourcei(v.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
      return;
    }
    // Made when first needed and then reused for this voice, whatever type it takes later.
    if (!v.filter) alGenFilters(1, &v.filter);
    alFilteri(v.filter, AL_FILTER_TYPE, type);
    if (type == AL_FILTER_LOWPASS) {
      alFilterf(v.filter, AL_LOWPASS_GAIN, 1.0f);
      alFilterf(v.filter, AL_LOWPASS_GAINHF, high);
    } else if (type == AL_FILTER_HIGHPASS) {
      alFilterf(v.filter, AL_HIGHPASS_GAIN, 1.0f);
      alFilterf(v.filter, AL_HIGHPASS_GAINLF, low);
    } else {
      alFilterf(v.filter, AL_BANDPASS_GAIN, 1.0f);
      alFilterf(v.filter, AL_BANDPASS_GAINLF, low);
      alFilterf(v.filter, AL_BANDPASS_GAINHF, high);
    }
    // A source takes a copy of the filter when it is attached, so every change is attached anew.
    alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(v.filter));
  }

  // Everything that follows the player from frame to frame.
  void Apply(Voice& v, const Want& w) {
    AudioSource* s = w.source;
    const float blend = s->spatialBlend();
    const Vector3 position = w.track->motion.position;
    float pitch = s->pitch();
    if (blend > 0.0f) {
      // OpenAL's own Doppler effect is switched off by the device, so the shift goes into the
      // pitch. A half-flat player (blend 0.5) at level 1 has both speeds halved.
      pitch *= DopplerFactor(position, w.track->motion.velocity, listenerMotion.position, listenerMotion.velocity,
                             s->dopplerLevel() * blend);
    }
    // OpenAL plays neither backwards nor at a standstill: such a player holds where it is.
    const bool hold = w.paused || !(pitch > 0.001f);
    alSourcef(v.source, AL_GAIN, w.gain);
    if (!hold) alSourcef(v.source, AL_PITCH, std::min(pitch, 16.0f));
    const bool spatial = blend > 0.0f;
    // Start clears spatialKnown, so a reused source has this written again even if its last sound
    // was of the same kind.
    if (!v.spatialKnown || spatial != v.spatial) {
      v.spatial = spatial;
      v.spatialKnown = true;
      alSourcei(v.source, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
      if (!spatial) {
        // Flat: at the listener, never attenuated.
        alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
      }
    }
    if (spatial) {
      ALfloat p[3];
      ToAl(position, p);
      alSourcefv(v.source, AL_POSITION, p);
      const float ref = std::max(s->minDistance(), 0.01f);
      alSourcef(v.source, AL_REFERENCE_DISTANCE, ref);
      alSourcef(v.source, AL_MAX_DISTANCE, std::max(s->maxDistance(), ref));
      // The blend as roll-off factor fades the distance effect in: near 0 the level hardly drops
      // with distance, at 1 it follows the full curve.
      alSourcef(v.source, AL_ROLLOFF_FACTOR, blend);
    }
    SetFilter(v, s);
    // Play and pause are sent on a change alone, since alSourcePlay on a source already playing
    // would start it again from the beginning.
    if (hold && !v.alPaused) {
      alSourcePause(v.source);
      v.alPaused = true;
    } else if (!hold && v.alPaused) {
      alSourcePlay(v.source);
      v.alPaused = false;
    }
  }

  // Points a voice at a sound and starts it at the scene's position. Without a buffer it returns
  // before touching the voice.
  void Start(Voice& v, const Want& w) {
    const ALuint buffer = BufferOf(*w.clip);
    if (!buffer) return;
    // OpenAL rejects a new buffer on a source that is playing or paused, so the stop has to come
    // first.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v.source, AL_LOOPING, w.loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_MAX_GAIN, 4.0f);  // a one-shot's volume scale may lift it above full
    v.busy = true;
    v.owner = Ref<AudioSource>(w.source);
    v.ownerPtr = w.source;
    v.shotId = w.shotId;
    v.clip = *w.clip;
    v.playCount = w.source->playCount();
    v.stopCount = w.source->stopCount();
    v.ringing = false;
    v.spatialKnown = false;
    const float length = v.clip->length();
    float offset = w.offset;
    // A looping position wraps into the clip: 5 s into a 2 s loop starts at 1 s. Other sounds are
    // held just short of the end by the clamp below, because an offset past the end is an error.
    if (w.loop && length > 0.0f) offset = std::fmod(std::max(offset, 0.0f), length);
    alSourcef(v.source, AL_SEC_OFFSET, std::clamp(offset, 0.0f, std::max(0.0f, length - 1e-4f)));
    Apply(v, w);
    // Apply paused it when it has to hold; otherwise it starts now.
    if (!v.alPaused) alSourcePlay(v.source);
  }

  void Sync() {
    ++frame;
    const float dt = Time::unscaledDeltaTime;

    // The ears.
    AudioListener* l = FindListener();
    SceneObject* lo = l ? l->sceneObject() : nullptr;
    // Without a listener the ears are at the origin, facing forward.
    listenerMotion.Update(lo ? lo->position() : Vector3::zero, dt);
    {
      ALfloat p[3];
      ToAl(listenerMotion.position, p);
      alListenerfv(AL_POSITION, p);
      const Vector3 f = lo ? lo->forward() : Vector3::forward, u = lo ? lo->up() : Vector3::up;
      const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
      alListenerfv(AL_ORIENTATION, orientation);
      // Muting sets the gain to zero and leaves the voices running, so unmuting finds each sound
      // at its current place.
      alListenerf(AL_GAIN, muted ? 0.0f : outputVolume);
    }

    // What the scene plays.
    wants.clear();
    const bool listenerPaused = AudioSettings::paused;
    const float listenerVolume = Finite(AudioSettings::masterVolume, 1.0f);
    for (AudioSource* s : AudioSource::Enabled()) {
      if (!s->isActiveAndEnabled() || !s->sceneObject()) continue;
      Tracked& t = tracks[s];
      // A new player can get the address of a destroyed one. Its track starts afresh, or it would
      // inherit the old position and velocity.
      if (!t.ref.exists() || t.ref.get() != s) t = Tracked{Ref<AudioSource>(s), {}, 0};
      t.seenFrame = frame;
      // Runs before the check for something to play, so a silent moving player already has a
      // velocity when its first sound starts.
      t.motion.Update(s->sceneObject()->position(), dt);
      const bool hasClip = s->clip() && (s->isPlaying() || s->isPaused());
      if (!hasClip && s->oneShots().empty()) continue;

      const float group = s->outputAudioMixerGroup ? std::clamp(Finite(s->outputAudioMixerGroup->volume, 1.0f), 0.0f, 1.0f) : 1.0f;
      // For example, volume 0.8, group 0.5 and listener volume 0.5 give 0.2, and a one-shot with
      // scale 2 then gets 0.4. A muted player is still listed, with audibility 0, so it ranks last
      // within its priority.
      const float gain = s->mute ? 0.0f : s->volume() * group * (s->ignoreListenerVolume ? 1.0f : listenerVolume);
      const bool paused = s->isPaused() || (listenerPaused && !s->ignoreListenerPause);
      const float distance = (t.motion.position - listenerMotion.position).magnitude();
      const float reach = Attenuation(distance, s->minDistance(), s->maxDistance(), s->spatialBlend());
      Want w;
      w.source = s;
      w.track = &t;
      w.paused = paused;
      w.priority = s->priority();
      if (hasClip) {
        w.shotId = 0;
        w.clip = &s->clip();
        w.offset = s->time();
        w.gain = gain;
        w.loop = s->loop;
        w.audibility = gain * reach;
        wants.push_back(w);
      }
      // The one-shots reuse w: source, track, pause state and priority are the player's, and the
      // fields that differ are set again here.
      for (const AudioSource::OneShot& shot : s->oneShots()) {
        w.shotId = shot.id;
        w.clip = &shot.clip;
        w.offset = shot.time;
        w.gain = gain * shot.volumeScale;
        w.loop = false;
        w.audibility = w.gain * reach;
        wants.push_back(w);
      }
    }

    // Voices whose player went away are cut; the rest find what they play.
    int ringing = 0;
    // Must come before the passes below, which dereference ownerPtr. The lookup uses the pointer
    // as a key alone, and a voice whose player is destroyed or was not seen this frame is freed.
    for (Voice& v : voices) {
      if (!v.busy) continue;
      const auto tr = tracks.find(v.ownerPtr);
      if (!v.owner.exists() || tr == tracks.end() || tr->second.seenFrame != frame || tr->second.ref.get() != v.ownerPtr) {
        Free(v);
        continue;
      }
    }
    for (Want& w : wants) {
      for (std::size_t i = 0; i < voices.size(); ++i) {
        Voice& v = voices[i];
        // A voice still ringing out can match too. If its player has played again, the changed
        // play count marks it for a restart on that same voice.
        if (!v.busy || v.ownerPtr != w.source || v.shotId != w.shotId) continue;
        w.voice = static_cast<int>(i);
        // A new Play of the same player, or a different clip, starts over.
        w.restart = v.clip != *w.clip || (w.shotId == 0 && v.playCount != w.source->playCount());
        break;
      }
    }
    for (std::size_t i = 0; i < voices.size(); ++i) {
      Voice& v = voices[i];
      if (!v.busy) continue;
      const bool wanted = std::any_of(wants.begin(), wants.end(), [&](const Want& w) { return w.voice == static_cast<int>(i); });
      if (wanted) {
        v.ringing = false;
        continue;
      }
      // It ended in the scene. Stopped, restarted or given another clip: cut now. Ended by itself:
      // let OpenAL finish its last moments (the scene's clock and the mixer's drift a little).
      AudioSource* s = v.ownerPtr;
      // A one-shot is cut by a Stop but not by a new Play or another clip, as those concern the
      // player's own clip.
      const bool cut = s->stopCount() != v.stopCount ||
                       (v.shotId == 0 && (s->playCount() != v.playCount || s->clip() != v.clip));
      // Stays AL_STOPPED for a paused voice, which has no last moments to finish and is freed at
      // once.
      ALint state = AL_STOPPED;
      if (!cut && !v.alPaused) alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      if (cut || state != AL_PLAYING) {
        Free(v);
      } else {
        v.ringing = true;
        ++ringing;
      }
    }

    // Too many at once: the most important and loudest keep their voices.
    const int budget = std::max(0, maxVoices - ringing);
    int virtualised = 0;
    if (static_cast<int>(wants.size()) > budget) {
      order.resize(wants.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
      // The lower priority number wins, then the louder sound. The stable sort keeps equals in
      // listing order, so they do not swap voices from frame to frame by chance.
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Want &x = wants[static_cast<std::size_t>(a)], &y = wants[static_cast<std::size_t>(b)];
        if (x.priority != y.priority) return x.priority < y.priority;
        return x.audibility > y.audibility;
      });
      for (std::size_t k = static_cast<std::size_t>(budget); k < order.size(); ++k) {
        Want& w = wants[static_cast<std::size_t>(order[k])];
        // Freed before the loop below allocates, so the sounds that made the cut can take these
        // voices in the same frame.
        if (w.voice >= 0) Free(voices[static_cast<std::size_t>(w.voice)]);
        w.voice = -2;  // silent this frame
        ++virtualised;
      }
    }

    device.Defer();
    for (Want& w : wants) {
      if (w.voice == -2) continue;
      if (w.voice >= 0 && !w.restart) {
        Apply(voices[static_cast<std::size_t>(w.voice)], w);
        continue;
      }
      if (w.voice < 0) w.voice = Allocate();
      if (w.voice < 0) {
        ++virtualised;
        continue;
      }
      // Taken after Allocate, which may have moved the voices.
      Voice& v = voices[static_cast<std::size_t>(w.voice)];
      // A one-shot that already ran its course in the scene is not started late.
      if (w.shotId != 0 && w.offset >= (*w.clip)->length()) continue;
      Start(v, w);
    }
    device.Commit();

    // Players no longer enabled are forgotten; clips nobody holds leave the device.
    for (auto it = tracks.begin(); it != tracks.end();) it = it->second.seenFrame == frame ? std::next(it) : tracks.erase(it);
    // An occasional sweep is enough, since BufferOf itself replaces an entry whose address has
    // gone to a new clip.
    if (frame % 120 == 0) DropDeadBuffers();

    stats.wanted = static_cast<int>(wants.size());
    stats.virtualised = virtualised;
    // Includes voices ringing out, so it can exceed the number of wanted sounds that got a voice.
    stats.voices = static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.busy; }));
    stats.clips = static_cast<int>(buffers.size());
  }
};

// The limit is at least 1 and at most what the open device offers: 64 asked of a device with 32
// gives 32. Limit and float support are read once, so the device should be open by now; if it
// opens later, clips are uploaded as 16-bit.
AlAudioMirror::AlAudioMirror(AlAudioDevice& device, int maxVoices)
    : impl_(std::make_unique<Impl>(device, std::max(1, std::min(maxVoices, device.isOpen() ? device.voiceLimit() : maxVoices)))) {
  if (device.isOpen()) impl_->float32 = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
}

AlAudioMirror::~AlAudioMirror() {
  Impl& I = *impl_;
  // The sources and buffers belong to the device's context, so once it is closed there is nothing
  // left to delete here.
  if (!I.device.isOpen()) return;
  for (Voice& v : I.voices) {
    I.Free(v);
    if (v.filter) alDeleteFilters(1, &v.filter);
    alDeleteSources(1, &v.source);
  }
  // Comes after the sources are gone, as an attached buffer cannot be deleted.
  for (auto& [clip, buffer] : I.buffers) alDeleteBuffers(1, &buffer.id);
}

void AlAudioMirror::Sync() {
  if (!impl_->device.isOpen()) return;
  const auto start = std::chrono::steady_clock::now();
  impl_->Sync();
  impl_->stats.syncMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void AlAudioMirror::SetOutputVolume(float volume) { impl_->outputVolume = std::clamp(Finite(volume, 1.0f), 0.0f, 1.0f); }
float AlAudioMirror::outputVolume() const { return impl_->outputVolume; }
void AlAudioMirror::SetMuted(bool muted) { impl_->muted = muted; }
bool AlAudioMirror::muted() const { return impl_->muted; }
const AudioMirrorStats& AlAudioMirror::stats() const { return impl_->stats; }

float AlAudioMirror::DopplerFactor(Vector3 sourcePosition, Vector3 sourceVelocity, Vector3 listenerPosition,
                                   Vector3 listenerVelocity, float level) {
  // Written as a negation so that NaN also ends here with no shift.
  if (!(level > 0.0f)) return 1.0f;
  const Vector3 toListener = listenerPosition - sourcePosition;
  const float d = toListener.magnitude();
  if (!(d > 1e-4f)) return 1.0f;
  const Vector3 dir = toListener * (1.0f / d);
  // Speeds along the line, towards the listener positive; never at or past the speed of sound.
  const float limit = 0.95f * kSpeedOfSound;
  const float vl = std::clamp(level * Vector3::Dot(listenerVelocity, dir), -limit, limit);
  const float vs = std::clamp(level * Vector3::Dot(sourceVelocity, dir), -limit, limit);
  // A source approaching a still listener at 34.33 m/s gives 343.3 / 308.97, about 1.11; receding
  // at that speed, 343.3 / 377.63, about 0.91. The clamps keep the divisor above zero.
  const float f = (kSpeedOfSound - vl) / (kSpeedOfSound - vs);
  return std::isfinite(f) ? f : 1.0f;
}

// With resonance 1, a cutoff of 5000 Hz gives 1 and one of 2500 Hz gives r = 2 and 1 / sqrt(9 +
// 4), about 0.28. The final clamp drops any resonant boost above 1. A cutoff that is not finite
// falls back to 22000 Hz, which leaves the sound unfiltered.
float AlAudioMirror::LowPassGainHF(float cutoffHz, float resonanceQ) {
  const float fc = std::max(Finite(cutoffHz, 22000.0f), 10.0f), q = std::max(Finite(resonanceQ, 1.0f), 0.1f);
  const float r = 5000.0f / fc;
  const float g = 1.0f / std::sqrt((1.0f - r * r) * (1.0f - r * r) + (r / q) * (r / q));
  return std::clamp(g, 0.0f, 1.0f);
}

// The mirror image of LowPassGainHF: with resonance 1, a 500 Hz cutoff gives r = 0.5 and 0.25 /
// sqrt(0.5625 + 0.25), about 0.28. The 10 Hz fallback comes out at 1, so a bad cutoff filters
// nothing.
float AlAudioMirror::HighPassGainLF(float cutoffHz, float resonanceQ) {
  const float fc = std::max(Finite(cutoffHz, 10.0f), 10.0f), q = std::max(Finite(resonanceQ, 1.0f), 0.1f);
  const float r = 250.0f / fc;
  const float g = r * r / std::sqrt((1.0f - r * r) * (1.0f - r * r) + (r / q) * (r / q));
  return std::clamp(g, 0.0f, 1.0f);
}

}  // namespace engine
