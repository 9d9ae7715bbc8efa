#include "platform/backend/audio/AlAudioDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>

#include <cstdlib>

#include "platform/app/Log.h"

namespace engine {

namespace {

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA and OpenAL each print several lines of their own to stderr before the
// open fails; the game says it once, in its log, instead. A developer who sets ALSOFT_LOGLEVEL
// keeps OpenAL's messages.
void QuietSoundLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
  if (void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&SilentAlsaError);
    // Kept loaded: OpenAL uses this same library, so its errors keep reaching the handler.
  }
}

}  // namespace

struct AlAudioDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool filters = false;
  int frequency = 0;
  int voices = 0;
  std::string description;
  LPALCRENDERSAMPLESSOFT render = nullptr;

  bool Finish(const ALCint* attributes) {
    context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
      if (context) alcDestroyContext(context);
      context = nullptr;
      alcCloseDevice(device);
      device = nullptr;
      return false;
    }
    ALCint value = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &value);
    frequency = value;
    value = 0;
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &value);
    voices = value > 0 ? value : 32;
    filters = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    // The logarithmic roll-off the players expect is OpenAL's clamped inverse distance. The Doppler
    // shift is worked into each source's pitch by the mirror, as every player has its own level.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(0.0f);
    return true;
  }
};

AlAudioDevice::AlAudioDevice() : impl_(std::make_unique<Impl>()) {}

AlAudioDevice::~AlAudioDevice() { Close(); }

bool AlAudioDevice::OpenPlayback(const std::string& deviceName) {
  Close();
  QuietSoundLibraries();
  Impl& I = *impl_;
  I.device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!I.device || !I.Finish(nullptr)) {
    I.description = deviceName.empty() ? std::string("no sound device could be opened")
                                        : "the sound device " + Log::Quote(deviceName) + " could not be opened";
    Log::Warning("audio: " + I.description + "; the game runs without sound");
    return false;
  }
  const ALCchar* name = alcGetString(I.device, ALC_ALL_DEVICES_SPECIFIER);
  if (!name) name = alcGetString(I.device, ALC_DEVICE_SPECIFIER);
  I.description = name ? name : "sound device";
  return true;
}

bool AlAudioDevice::OpenLoopback(int frequency) {
  Close();
  QuietSoundLibraries();
  Impl& I = *impl_;
  I.description = "loopback";
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    Log::Error("audio: this OpenAL has no loopback device (ALC_SOFT_loopback)");
    return false;
  }
  I.device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!I.device ||
      !alcIsRenderFormatSupportedSOFT(I.device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    if (I.device) alcCloseDevice(I.device);
    I.device = nullptr;
    Log::Error("audio: cannot open a loopback device at " + std::to_string(frequency) + " Hz");
    return false;
  }
  // Plain stereo panning, so a recording is the same on every machine whatever its OpenAL setup.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, frequency, ALC_HRTF_SOFT, ALC_FALSE, 0};
  if (!I.Finish(attributes)) {
    Log::Error("audio: cannot mix on the loopback device");
    return false;
  }
  I.loopback = true;
  I.render = alcRenderSamplesSOFT;
  return true;
}

void AlAudioDevice::Close() {
  Impl& I = *impl_;
  if (I.context) {
    if (alcGetCurrentContext() == I.context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(I.context);
  }
  if (I.device) alcCloseDevice(I.device);
  I = Impl{};
}

bool AlAudioDevice::isOpen() const { return impl_->context != nullptr; }
bool AlAudioDevice::isLoopback() const { return impl_->loopback; }
int AlAudioDevice::frequency() const { return impl_->frequency; }
bool AlAudioDevice::hasFilters() const { return impl_->filters; }
int AlAudioDevice::voiceLimit() const { return impl_->voices; }
const std::string& AlAudioDevice::description() const { return impl_->description; }

void AlAudioDevice::Render(int frames, std::vector<float>& out) {
  Impl& I = *impl_;
  if (!I.loopback || !I.device || frames <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(frames) * 2);
  I.render(I.device, out.data() + at, frames);
}

void AlAudioDevice::Defer() {
  if (impl_->context) alDeferUpdatesSOFT();
}

void AlAudioDevice::Commit() {
  if (impl_->context) alProcessUpdatesSOFT();
}

}  // namespace engine
