/*
 * Turns a phase track, counted in firings with one value a sample, into engine sound. RenderVoice
 * does the shared work: it shapes a pulse and noise for each firing, then rings them through
 * band-pass filters. MakeEngineLoop feeds it an evenly rising phase that wraps on a whole firing.
 * MakeEngineStart instead sums a changing rpm into a phase, renders a cranking and a running voice
 * from it, and crossfades them under a starter motor. Both normalise as the last step, so mixing
 * and filtering cannot shift the requested peak.
 */
#include "content/audio/EngineSynth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/audio/SynthKit.h"

namespace game::sound {

namespace {

// Renders the engine along a firing phase (in firing cycles, one value a sample). A looped render
// repeats every `loopFirings` firings and filters around the buffer.
std::vector<float> RenderVoice(const EngineDesign& d, const EngineColour& c, const std::vector<double>& phase,
                               int rate, bool looped, int loopFirings, std::uint32_t seed) {
  const int n = static_cast<int>(phase.size());
  // The three buffers come from one generator in turn, so swapping these draws changes the sound a
  // given seed produces.
  Noise noise(seed * 7919u + 17u);
  const std::vector<float> combustionNoise = noise.Buffer(n);
  const std::vector<float> knockNoise = noise.Buffer(n);
  const std::vector<float> mechNoise = noise.Buffer(n);
  const int cylinders = std::max(d.cylinders, 1);
  // The clamp keeps w above zero for the divisions below and leaves room for the pull after it.
  // With w = 0.4 the pull ends at 0.88; with w = 0.6 it is cut off at 1.0, the end of the firing.
  const double w = std::clamp(static_cast<double>(c.pulseWidth), 0.05, 0.95);
  const double pullEnd = std::min(2.2 * w, 1.0);

  std::vector<float> body(static_cast<std::size_t>(n)), knock(static_cast<std::size_t>(n)),
      mech(static_cast<std::size_t>(n));
  // A value no phase reaches, so the first sample starts a firing even when the phase begins
  // partway through one, as the running voice of the start clip does.
  long firing = std::numeric_limits<long>::min();
  double level = 0.0, combustionEnv = 0.0, knockEnv = 0.0, combustionFall = 0.0;
  const double knockFall = std::exp(-1.0 / (0.0009 * rate));
  for (int i = 0; i < n; ++i) {
    const std::size_t s = static_cast<std::size_t>(i);
    const double ph = phase[s];
    const long k = static_cast<long>(std::floor(ph));
    const double frac = ph - static_cast<double>(k);
    if (k != firing) {
      // A new firing: its cylinder's strength, a little spread, and envelopes from the top.
      firing = k;
      // The double modulo keeps the key in 0..loopFirings-1 even for a negative k. The key picks
      // both cylinder and jitter, so a firing sounds equally strong on each pass of the loop.
      const long key = looped && loopFirings > 0 ? ((k % loopFirings) + loopFirings) % loopFirings : k;
      const std::size_t cyl = static_cast<std::size_t>(key % cylinders) % d.cylinderBalance.size();
      level = d.cylinderBalance[cyl] * (1.0 + d.jitter * Hash(static_cast<std::uint32_t>(key), seed));
      // The last sample has no successor, so it reuses the step before it; a one-sample buffer
      // gets a step of zero, which the 1 Hz floor below absorbs.
      const double next = i + 1 < n ? phase[s + 1] : ph + (ph - phase[i > 0 ? s - 1 : s]);
      const double hz = std::max((next - ph) * rate, 1.0);
      // The burst decays over 6 ms or 35% of the firing period, whichever is shorter, so fast
      // firings don't smear together: at 25 Hz it is 6 ms, at 100 Hz 3.5 ms.
      combustionFall = std::exp(-1.0 / (std::min(0.006, 0.35 / hz) * rate));
      combustionEnv = knockEnv = 1.0;
    }
    // Pressure pulse: a raised-cosine push, then a shallower pull as the exhaust wave reflects.
    double pulse = 0.0;
    // The push is zero at both ends and peaks at 1 when frac is w/2; the pull dips to -0.3 midway.
    // Meeting at zero, they join without a step.
    if (frac < w) {
      pulse = 0.5 * (1.0 - std::cos(kTwoPi * frac / w));
    } else if (frac < pullEnd) {
      pulse = -0.15 * (1.0 - std::cos(kTwoPi * (frac - w) / (pullEnd - w)));
    }
    body[s] = static_cast<float>(level * (c.pulse * pulse + c.crack * knockEnv + c.combustion * combustionEnv * combustionNoise[s]));
    knock[s] = static_cast<float>(level * c.clatter * knockEnv * knockNoise[s]);
    // Gears and valves: steady, swelling a little with each firing.
    mech[s] = static_cast<float>(c.mechanical * (0.7 + 0.3 * (4.0 * std::fabs(frac - 0.5) - 1.0)) * mechNoise[s]);
    // Decay comes after the sample is written, so a firing's first sample has the full envelope.
    combustionEnv *= combustionFall;
    knockEnv *= knockFall;
  }

  // The resonances are fed from the dry body, not from the growing mix, so they ring side by side
  // and their order doesn't colour the result.
  std::vector<float> out = body;
  for (const Resonance& r : d.resonances)
    MixInto(out, Filtered(body, Biquad::BandPass(r.hz, r.q, rate), looped), r.gain);
  for (float hz : d.clatterHz) MixInto(out, Filtered(knock, Biquad::BandPass(hz, 6.0, rate), looped), 1.0f);
  MixInto(out, Filtered(mech, Biquad::BandPass(1800.0, 0.8, rate), looped), 1.0f);
  auto apply = [&](Biquad f) { looped ? FilterLooped(out, f) : Filter(out, f); };
  apply(Biquad::LowPass(c.lowpassHz, 0.707, rate));
  apply(Biquad::HighPass(22.0, 0.707, rate));  // the pulses carry a DC offset
  return out;
}

}  // namespace

// Each cylinder fires once in two revolutions: 1500 rpm with four cylinders gives 25 * 4 / 2 = 50
// Hz.
double FiringHz(double rpm, int cylinders) { return rpm / 60.0 * std::max(cylinders, 1) / 2.0; }

EngineLoopShape ShapeOfLoop(const EngineDesign& design, double rpm) {
  EngineLoopShape s;
  const int cylinders = std::max(design.cylinders, 1);
  const double f = FiringHz(rpm, cylinders);
  // Rounds to whole rounds of the cylinders, at least one. For 1 s at 760 rpm and four cylinders,
  // f is 25.33 Hz, so 6.33 rounds become 6, or 24 firings. The rpm must be above zero, since f
  // divides below.
  const int groups = std::max(1, static_cast<int>(std::lround(design.loopSeconds * f / cylinders)));
  s.firings = groups * cylinders;
  s.samples = std::max(1, static_cast<int>(std::lround(s.firings * static_cast<double>(design.rate) / f)));
  // Worked back from the rounded sample count, so it is the pitch the loop really has.
  s.firingHz = s.firings * static_cast<double>(design.rate) / s.samples;
  return s;
}

std::vector<float> MakeEngineLoop(const EngineDesign& design, const EngineLoop& loop, bool onThrottle,
                                  std::uint32_t seed) {
  const EngineLoopShape shape = ShapeOfLoop(design, loop.rpm);
  std::vector<double> phase(static_cast<std::size_t>(shape.samples));
  // Phase stops one step short of shape.firings, and the wrap to sample 0 supplies that step;
  // including the end point would play it twice.
  for (int i = 0; i < shape.samples; ++i)
    phase[static_cast<std::size_t>(i)] = static_cast<double>(i) * shape.firings / shape.samples;
  const EngineColour& colour = onThrottle ? design.on : design.off;
  std::vector<float> out = RenderVoice(design, colour, phase, design.rate, true, shape.firings, seed);
  NormalizePeak(out, std::min(colour.peak, kMaxPeak));
  return out;
}

std::vector<float> MakeEngineStart(const EngineDesign& design) {
  const ClipParams& p = design.start;
  const int rate = p.rate;
  const int n = std::max(1, static_cast<int>(p.seconds * rate));
  const double crankRpm = p.Get("crankRPM", 220.0f);
  const double catchAt = p.Get("catchAt", 0.75f);
  const double rise = p.Get("riseSeconds", 0.25f);
  const double settle = p.Get("settleSeconds", 0.35f);
  const double flareRpm = p.Get("flareRPM", 1150.0f);
  const double idleRpm = p.Get("idleRPM", 760.0f);
  const double starterHz = p.Get("starterHz", 150.0f);

  // With the defaults, cranking climbs from 187 to 220 rpm in 0.2 s, a smooth curve reaches 1150
  // at 1.0 s, and the revs then decay towards 760, passing about 903 at 1.35 s. A zero rise skips
  // the middle branch, so it never divides by zero.
  auto rpmAt = [&](double t) {
    if (t < catchAt) return crankRpm * (0.85 + 0.15 * std::min(t / 0.2, 1.0));
    if (t < catchAt + rise) {
      const double x = (t - catchAt) / rise;
      return crankRpm + (flareRpm - crankRpm) * x * x * (3.0 - 2.0 * x);
    }
    return idleRpm + (flareRpm - idleRpm) * std::exp(-(t - catchAt - rise) / settle);
  };
  std::vector<double> phase(static_cast<std::size_t>(n));
  double ph = 0.0;
  // Summing small steps keeps the phase continuous while the rpm changes; multiplying the current
  // frequency by the time would make it jump.
  for (int i = 0; i < n; ++i) {
    phase[static_cast<std::size_t>(i)] = ph;
    ph += FiringHz(rpmAt(static_cast<double>(i) / rate), design.cylinders) / rate;
  }
  // Each voice is made only where it is heard: cranking up to just after the catch, running from it.
  const std::size_t catchSample = std::min(phase.size(), static_cast<std::size_t>(catchAt * rate));
  // The 0.1 s past the catch matches the crank fade in the mix below; change both together.
  const std::size_t crankEnd = std::min(phase.size(), static_cast<std::size_t>((catchAt + 0.1) * rate));
  // Silence up to the catch lets this buffer share its index with phase.
  std::vector<float> running(catchSample, 0.0f);
  // The slice keeps its absolute phase values, so where the voices overlap, their firings coincide
  // and fall on the same cylinders.
  const std::vector<float> runningPart = RenderVoice(
      design, design.on, std::vector<double>(phase.begin() + static_cast<long>(catchSample), phase.end()), rate, false, 0, p.seed);
  running.insert(running.end(), runningPart.begin(), runningPart.end());
  std::vector<float> cranking = RenderVoice(
      design, design.off, std::vector<double>(phase.begin(), phase.begin() + static_cast<long>(crankEnd)), rate, false, 0, p.seed + 1);
  cranking.resize(phase.size(), 0.0f);
  // Levelling both voices first makes the mix weights below set their balance, whatever gains the
  // two colours use.
  NormalizePeak(running, 1.0f);
  NormalizePeak(cranking, 1.0f);

  std::vector<float> out(static_cast<std::size_t>(n)), starterBus(static_cast<std::size_t>(n));
  Noise noise(p.seed + 99);
  double starterPhase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const std::size_t s = static_cast<std::size_t>(i);
    const double firing = phase[s] - std::floor(phase[s]);
    // Running engine: in from the catch, a touch quieter once it settles.
    double run = std::clamp((t - catchAt) / 0.05, 0.0, 1.0);
    // Full level until the flare peaks, then down towards 0.75 at the same pace as the revs
    // settle.
    run *= 0.75 + 0.25 * std::exp(-std::max(t - catchAt - rise, 0.0) / settle);
    // Cranking: the compressions chuff until just after the catch.
    const double crank = 0.6 * std::clamp((catchAt + 0.1 - t) / 0.1, 0.0, 1.0);
    // Starter motor: spins up, slows against each compression, lets go after the catch.
    double starter = 0.0;
    if (t < catchAt + 0.12) {
      const double spin = std::min(t / 0.15, 1.0);
      const double load = 0.8 + 0.2 * std::cos(kTwoPi * firing);
      // Load swings from 1.0 at the start of a firing to 0.6 halfway, bending pitch and loudness
      // together. Accumulating the phase avoids clicks as the frequency moves.
      starterPhase += starterHz * (0.6 + 0.4 * spin) * load / rate;
      const double saw = 1.0 - 2.0 * (starterPhase - std::floor(starterPhase));  // softened below
      // The fade-out starts 0.04 s after the catch and reaches zero just where this branch ends,
      // so the motor stops without a click.
      starter = 0.35 * saw * load * std::clamp((catchAt + 0.12 - t) / 0.08, 0.0, 1.0) * std::min(t / 0.02, 1.0);
    }
    // The solenoid's clack as the key turns.
    const double clack = t < 0.05 ? 0.8 * std::exp(-t / 0.006) * noise.White() : 0.0;
    // Kept apart from the engine so that the 1800 Hz low-pass below dulls the motor alone.
    starterBus[s] = static_cast<float>(starter);
    out[s] = static_cast<float>(run * running[s] + crank * cranking[s] + clack);
  }
  // The motor's buzz without the fizz of a raw sawtooth.
  Filter(starterBus, Biquad::LowPass(1800.0, 0.707, rate));
  MixInto(out, starterBus, 1.0f);
  Filter(out, Biquad::LowPass(7000.0, 0.707, rate));
  Fade(out, 16, static_cast<int>(0.3 * rate));
  NormalizePeak(out, std::min(p.peak, kMaxPeak));
  return out;
}

}  // namespace game::sound
