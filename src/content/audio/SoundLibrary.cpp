/*
 * Owns the game's clips: effects are synthesised in parallel while the library is constructed, and
 * music is rendered later on a single worker thread. The effect maps are filled before the
 * constructor ends and only read afterwards, so lookups in them take no lock. The music maps are
 * shared with the worker and guarded by musicMutex_, with musicReady_ waking those who wait for a
 * piece. Each piece that is started ends up either in the clips or in the failures, which is what
 * lets a waiting caller return.
 */
#include "content/audio/SoundLibrary.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "content/audio/EffectSynth.h"
#include "content/audio/EngineSynth.h"
#include "content/audio/MidiFile.h"
#include "content/audio/MusicRenderer.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Settings.h"

namespace game {

namespace {

// The design gives music no rate of its own, so the pieces share this one.
constexpr int kMusicRate = 44100;

double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

SoundLibrary& SoundLibrary::Instance() {
  static SoundLibrary library;
  return library;
}

SoundLibrary::SoundLibrary() {
  // With no design the maps stay empty, so Find returns null for every name and PrepareMusic does
  // nothing.
  design_ = sound::SoundDesign::Load();
  if (design_) MakeEffects();
}

SoundLibrary::~SoundLibrary() {
  // The flag is raised before the join so that rendering stops at its next block; a soundfont load
  // already under way still runs to its end. The join has to come before the members go, because
  // the worker uses them through this.
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void SoundLibrary::MakeEffects() {
  const auto t0 = std::chrono::steady_clock::now();
  const sound::SoundDesign& d = *design_;
  // Each task holds its own result, so the threads never write to the same samples.
  struct Task {
    std::string name;
    int rate = 44100;
    bool loop = false;
    std::function<std::vector<float>()> make;
    std::vector<float> samples;
    double seconds = 0.0;
  };
  std::vector<Task> tasks;
  auto task = [&](std::string name, int rate, bool loop, std::function<std::vector<float>()> make) {
    Task t;
    t.name = std::move(name);
    t.rate = rate;
    t.loop = loop;
    t.make = std::move(make);
    tasks.push_back(std::move(t));
  };
  // Each loop takes two seeds, one per throttle state: 11 and 12 for the first, 13 and 14 for the
  // second. Reordering the loops in the design therefore changes how they sound.
  std::uint32_t seed = 11;
  for (const sound::EngineLoop& loop : d.engine.loops) {
    // The loop and seed are copied because both change before the task runs; the design is held by
    // reference and outlives the threads.
    task(loop.name, d.engine.rate, true, [&d, loop, seed] { return sound::MakeEngineLoop(d.engine, loop, true, seed); });
    task(loop.name + d.engine.offSuffix, d.engine.rate, true,
         [&d, loop, seed] { return sound::MakeEngineLoop(d.engine, loop, false, seed + 1); });
    seed += 2;
  }
  if (!d.engine.start.name.empty())
    task(d.engine.start.name, d.engine.start.rate, false, [&d] { return sound::MakeEngineStart(d.engine); });
  for (const sound::ClipParams& p : d.effects)
    task(p.name, p.rate, sound::IsLoopKind(p.kind), [&p] { return sound::MakeEffect(p); });

  // The recipes share nothing, so they are made side by side; the order of the list is kept.
  std::atomic<std::size_t> next{0};
  // The atomic counter gives each index to one thread only. The task list must not grow from here
  // on, as the threads index into it.
  auto work = [&] {
    for (std::size_t i = next++; i < tasks.size(); i = next++) {
      const auto start = std::chrono::steady_clock::now();
      tasks[i].samples = tasks[i].make();
      tasks[i].seconds = SecondsSince(start);
    }
  };
  // At most four threads work, this one included: eight cores give three helpers, and an unknown
  // count of 0 is taken as 1 and gives none.
  const unsigned helpers = std::min<unsigned>(std::max(std::thread::hardware_concurrency(), 1u), 4u) - 1;
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(work);
  work();
  // All results must be in before the samples are moved out below.
  for (auto& t : threads) t.join();

  for (Task& t : tasks) {
    auto clip = engine::AudioClip::Create(t.name, std::move(t.samples), t.rate);
    byName_[t.name] = clip;
    clipSeconds_[t.name] = t.seconds;
    if (t.loop) loops_[t.name] = true;
    effects_.push_back(std::move(clip));
  }
  // Registered before any rendering, so that Find can tell a piece still to be made from an
  // unknown name.
  for (const auto& piece : d.music.pieces) loops_[piece.name] = true;
  effectSeconds_ = SecondsSince(t0);
}

std::vector<std::string> SoundLibrary::musicNames() const {
  std::vector<std::string> names;
  if (design_)
    for (const auto& p : design_->music.pieces) names.push_back(p.name);
  return names;
}

void SoundLibrary::PrepareMusic() {
  std::lock_guard<std::mutex> lock(musicMutex_);
  if (musicStarted_ || !design_) return;
  // Set under the lock and before the reading, so a second caller can neither read the files again
  // nor start a second worker.
  musicStarted_ = true;
  // The small MIDI files are read here, so a missing one is reported on the game's thread.
  std::vector<sound::MusicJob> jobs;
  for (const auto& piece : design_->music.pieces) {
    const auto file = engine::Application::assetDir() / piece.file;
    std::string why;
    if (auto song = sound::ReadMidiFile(file.string(), &why)) {
      jobs.push_back({piece.name, std::move(*song)});
    } else {
      musicFailures_[piece.name] = why;
      // Marked as reported so that WaitForMusic, which finds this failure at once, does not log it
      // again.
      musicReported_.insert(piece.name);
      engine::Log::Error("music \"" + piece.name + "\" cannot be read: " + why);
    }
  }
  if (jobs.empty()) return;
  // The worker gets its own jobs and a copy of the music design. The lock is still held here, so
  // its first result waits until this function returns.
  worker_ = std::thread([this, jobs = std::move(jobs), music = design_->music] {
    const auto t0 = std::chrono::steady_clock::now();
    sound::RenderMusic(
        jobs, music, kMusicRate,
        [this, t0](const std::string& name, engine::AudioClipRef clip, const std::string& why) {
          // Updated after each piece, so it is a running total until the worker ends.
          musicSeconds_ = SecondsSince(t0);
          std::lock_guard<std::mutex> l(musicMutex_);
          if (clip)
            music_[name] = std::move(clip);
          else
            musicFailures_[name] = why;
          musicReady_.notify_all();
        },
        &cancel_);
    musicSeconds_ = SecondsSince(t0);
    std::lock_guard<std::mutex> l(musicMutex_);
    // A cancelled render reports nothing for the remaining pieces; without an entry here,
    // WaitForMusic would never wake for them.
    for (const auto& job : jobs)
      if (!music_.count(job.name) && !musicFailures_.count(job.name)) musicFailures_[job.name] = "rendering stopped";
    musicReady_.notify_all();
  });
}

engine::AudioClipRef SoundLibrary::Find(const std::string& name) {
  if (auto it = byName_.find(name); it != byName_.end()) return it->second;
  if (!loops_.count(name)) return nullptr;  // not a music piece either
  // Called before taking the lock, since PrepareMusic locks the same non-recursive mutex.
  PrepareMusic();
  std::lock_guard<std::mutex> lock(musicMutex_);
  auto it = music_.find(name);
  return it == music_.end() ? nullptr : it->second;
}

engine::AudioClipRef SoundLibrary::WaitForMusic(const std::string& name) {
  if (auto it = byName_.find(name); it != byName_.end()) return it->second;
  const auto names = musicNames();
  // An unknown name would never get a clip or a failure, so waiting for it would not end.
  if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
  PrepareMusic();
  std::unique_lock<std::mutex> lock(musicMutex_);
  musicReady_.wait(lock, [&] { return music_.count(name) || musicFailures_.count(name); });
  if (auto it = music_.find(name); it != music_.end()) return it->second;
  // Reported here, on the caller's thread: the worker never writes to the log.
  if (musicReported_.insert(name).second) {
    // The insert succeeds only for the first caller, so a failure is logged once however many ask.
    engine::Log::Error("music \"" + name + "\" could not be made: " + musicFailures_[name]);
  }
  return nullptr;
}

void SoundLibrary::InstallForVehicles() {
  if (VMX_Settings::clipLibrary) return;
  VMX_Settings::clipLibrary = [](const std::string& name) { return SoundLibrary::Instance().Find(name); };
  // The finder is in place by now, so assets that already exist can look up their clips through
  // it.
  if (VMX_Settings* s = VMX_Settings::Instance()) s->ResolveClips();
  if (VMX_GroundMaterials* g = VMX_GroundMaterials::Instance()) g->ResolveClips();
}

void SoundLibrary::WireController(TractorController& car) {
  if (!design_) return;
  const auto& v = design_->vehicle;
  if (v.audioType == "OneSource") car.audioType = AudioType::OneSource;
  if (v.audioType == "TwoSource") car.audioType = AudioType::TwoSource;
  if (v.audioType == "ThreeSource") car.audioType = AudioType::ThreeSource;
  if (v.audioType == "Off") car.audioType = AudioType::Off;
  car.autoCreateEngineOffSounds = v.autoCreateEngineOffSounds;
  const std::pair<const char*, std::shared_ptr<engine::AudioClip> TractorController::*> fields[] = {
      {"engineStartClip", &TractorController::engineStartClip},     {"engineClipHigh", &TractorController::engineClipHigh},
      {"engineClipMed", &TractorController::engineClipMed},         {"engineClipLow", &TractorController::engineClipLow},
      {"engineClipIdle", &TractorController::engineClipIdle},       {"engineClipHighOff", &TractorController::engineClipHighOff},
      {"engineClipMedOff", &TractorController::engineClipMedOff},   {"engineClipLowOff", &TractorController::engineClipLowOff},
  };
  // Fields the design does not mention keep the controller's own clip; a name Find cannot resolve
  // sets the field to null.
  for (const auto& [field, member] : fields)
    if (auto it = v.clips.find(field); it != v.clips.end()) car.*member = Find(it->second);
}

}  // namespace game
