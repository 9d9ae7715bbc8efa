/*
 * Synthesises sound effects as mono sample buffers from a kind name, a seed and numeric
 * parameters. MakeEffect finds the kind's recipe in a table, runs it on a shared context, then
 * trims, fades and normalises the result. Recipes layer filtered noise, falling thuds and ringing
 * partials; their gains matter only relative to each other, because the peak is set at the end.
 * Loop recipes must make their two ends meet themselves, by whole cycle counts, wrap-around writes
 * or silence at the seam, since the closing fade is applied to one-shots alone.
 */
#include "content/audio/EffectSynth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "content/audio/SynthKit.h"

namespace game::sound {

namespace {

using Buffer = std::vector<float>;

// State for one rendering. The parameters are held by reference and must outlive it. The noise
// generator is shared and moves on with each draw, so adding, removing or reordering draws in a
// recipe changes all the noise after that point.
struct Ctx {
  const ClipParams& p;
  int rate;
  int n;
  Noise noise;
  double T(int i) const { return static_cast<double>(i) / rate; }
  float Get(const char* key, float fallback) const { return p.Get(key, fallback); }
};

// A negative count gives an empty buffer instead of converting to a huge unsigned size.
Buffer Zeros(int n) { return Buffer(static_cast<std::size_t>(std::max(n, 0)), 0.0f); }

// A slow wobble (-1..1) that repeats exactly over a loop of n samples: a few sines of whole cycle
// counts, each run as a rotating phasor rather than a sine call a sample.
Buffer LoopWobble(int n, std::uint32_t seed, int lowest, int count) {
  Buffer out = Zeros(n);
  double norm = 0.0;
  for (int j = 0; j < count; ++j) {
    // Whole numbers of cycles make the sum periodic in n. With lowest 1 and count 4 they are 1, 4,
    // 9 and 16, at amplitudes 1, 1/2, 1/3 and 1/4.
    const int cycles = lowest + j * 2 + j * j;
    const double amp = 1.0 / (1 + j);
    const double phase = (Hash(static_cast<std::uint32_t>(j), seed) + 1.0) * 3.14159;
    const double w = kTwoPi * cycles / n;
    double re = std::cos(phase), im = std::sin(phase);
    const double cr = std::cos(w), ci = std::sin(w);
    for (int i = 0; i < n; ++i) {
      out[static_cast<std::size_t>(i)] += static_cast<float>(amp * im);
      // The new real part waits in r because the next line still needs the old one.
      const double r = re * cr - im * ci;
      im = re * ci + im * cr;
      re = r;
    }
    norm += amp;
  }
  // Dividing by the summed amplitudes keeps the result within -1..1 even if all the sines peak
  // together. This needs a count of at least 1.
  for (float& v : out) v = static_cast<float>(v / norm);
  return out;
}

// Decaying noise burst with a resonant colour, added at sample `at` (wrapping round a loop when asked).
void AddBurst(Buffer& out, Noise& noise, int at, int length, double tau, double hz, double q, double gain, int rate,
              bool wrap) {
  // The burst is built and filtered apart, so its band-pass does not touch what is already in out.
  // It draws `length` noise samples even when the tail is cut off, so a clip's end does not shift
  // later draws.
  Buffer b(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) b[static_cast<std::size_t>(i)] = static_cast<float>(noise.White() * std::exp(-i / (tau * rate)));
  Filter(b, Biquad::BandPass(hz, q, rate));
  const int n = static_cast<int>(out.size());
  for (int i = 0; i < length; ++i) {
    int j = at + i;
    // The double modulo also brings negative positions into range: with n = 1000, 1005 becomes 5
    // and -3 becomes 997. Without wrapping, the start must not be negative.
    if (wrap)
      j = ((j % n) + n) % n;
    else if (j >= n)
      break;
    out[static_cast<std::size_t>(j)] += static_cast<float>(gain) * b[static_cast<std::size_t>(i)];
  }
}

// A damped sine whose pitch falls from `startRatio` x hz to hz.
void AddThud(Buffer& out, int at, double hz, double startRatio, double tau, double gain, int rate) {
  double ph = 0.0;
  const int n = static_cast<int>(out.size());
  for (int i = 0; at + i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = std::exp(-t / tau);
    // This level is -80 dB, reached after about 9.2 tau; a tau of 0.035 s therefore stops after
    // some 0.32 s.
    if (env < 1e-4) break;
    // The pitch falls with about a third of the loudness's time constant, so it settles while the
    // thud is still audible. For hz 60 and startRatio 1.8 it starts at 108 Hz and is near 78 Hz
    // after 0.35 tau.
    const double f = hz * (1.0 + (startRatio - 1.0) * std::exp(-t / (tau * 0.35)));
    // Phase is summed in cycles because the frequency changes from sample to sample; multiplying
    // the current frequency by t would give a wrong pitch.
    ph += f / rate;
    out[static_cast<std::size_t>(at + i)] += static_cast<float>(gain * env * std::sin(kTwoPi * ph));
  }
}

// Inharmonic partials that ring and die away (metal); each a decaying phasor.
void AddRing(Buffer& out, int at, const std::vector<double>& hz, const std::vector<double>& gain, double tau, int rate,
             std::uint32_t seed) {
  const int n = static_cast<int>(out.size());
  for (std::size_t k = 0; k < hz.size(); ++k) {
    // Each further partial loses 12% of tau, and the hash varies that again. The floor matters for
    // long lists, where the factor would reach zero or below from the tenth partial on. gain needs
    // at least as many entries as hz.
    const double decay = std::max(tau * (1.0 - 0.12 * k) * (1.0 + 0.2 * Hash(static_cast<std::uint32_t>(k), seed)), 0.005);
    const double phase = (Hash(static_cast<std::uint32_t>(k + 50), seed) + 1.0) * 3.14159;
    // The decay is folded into the rotation: each step turns the phasor by w and shrinks it by
    // fall, which saves an exp and a sin per sample.
    const double fall = std::exp(-1.0 / (decay * rate)), w = kTwoPi * hz[k] / rate;
    const double cr = fall * std::cos(w), ci = fall * std::sin(w);
    double re = gain[k] * std::cos(phase), im = gain[k] * std::sin(phase);
    // A start beyond the end of the buffer makes this negative, and the partial is skipped.
    const int len = std::min(n - at, static_cast<int>(decay * rate * 9.3));  // to -80 dB
    for (int i = 0; i < len; ++i) {
      out[static_cast<std::size_t>(at + i)] += static_cast<float>(im);
      const double r = re * cr - im * ci;
      im = re * ci + im * cr;
      re = r;
    }
  }
}

// --- mechanical one-shots ------------------------------------------------------------------

Buffer GearShift(Ctx& c) {
  Buffer out = Zeros(c.n);
  const double thudHz = c.Get("thudHz", 110.0f), clickHz = c.Get("clickHz", 2400.0f);
  const int clacks = std::max(1, static_cast<int>(c.Get("clacks", 1.0f)));
  const int gap = static_cast<int>(c.Get("gap", 0.07f) * c.rate);
  for (int j = 0; j < clacks; ++j) {
    // Later clacks are quieter and 15% higher per step: the second, with thudHz 110, lands at
    // 126.5 Hz and 0.65 of the level.
    const double g = j == 0 ? 1.0 : 0.65;
    // The 2 ms lead keeps the attack clear of the 8-sample fade-in that MakeEffect applies to
    // one-shots.
    const int at = j * gap + static_cast<int>(0.002 * c.rate);
    AddThud(out, at, thudHz * (1.0 + 0.15 * j), 1.4, 0.035, 0.8 * g, c.rate);
    AddBurst(out, c.noise, at, static_cast<int>(0.04 * c.rate), 0.004, clickHz, 4.0, 2.5 * g, c.rate, false);
    AddBurst(out, c.noise, at, static_cast<int>(0.04 * c.rate), 0.003, clickHz * 1.63, 5.0, 1.8 * g, c.rate, false);
  }
  if (const double hiss = c.Get("hiss", 0.0f); hiss > 0.0) {
    // The pneumatic range change lets out a puff of air.
    const int at = clacks * gap;
    // The puff starts one gap after the last clack, so two clacks at 0.07 s put it at 0.14 s. Its
    // own buffer keeps the filter below off the clacks.
    Buffer puff = Zeros(c.n);
    for (int i = at; i < c.n; ++i) {
      const double t = c.T(i - at);
      puff[static_cast<std::size_t>(i)] = static_cast<float>(std::min(t / 0.01, 1.0) * std::exp(-t / 0.06) * c.noise.White());
    }
    Filter(puff, Biquad::BandPass(3000.0, 0.8, c.rate));
    MixInto(out, puff, static_cast<float>(hiss * 0.5));
  }
  return out;
}

Buffer Crash(Ctx& c) {
  Buffer out = Zeros(c.n);
  const double boomHz = c.Get("boomHz", 60.0f), ringHz = c.Get("ringHz", 520.0f);
  const double ring = c.Get("ring", 0.5f), debris = c.Get("debris", 0.5f), crunch = c.Get("crunch", 0.5f);
  // The hit: a broadband slap and a boom of the body panels.
  Buffer slap = Zeros(c.n);
  // A fifth of a second is eight time constants of this envelope, so the cut-off is inaudible.
  for (int i = 0; i < std::min(c.n, c.rate / 5); ++i) slap[static_cast<std::size_t>(i)] = static_cast<float>(c.noise.White() * std::exp(-c.T(i) / 0.025));
  Filter(slap, Biquad::LowPass(5000.0, 0.707, c.rate));
  MixInto(out, slap, 1.0f);
  AddThud(out, 0, boomHz, 1.8, 0.16, 1.2, c.rate);
  // Sheet metal rings on.
  std::vector<double> hz, gain;
  const double ratios[] = {1.0, 1.58, 2.31, 3.17, 4.43, 5.9, 7.3};
  for (std::size_t k = 0; k < std::size(ratios); ++k) {
    // The ratios are not whole multiples, which makes the ring sound like metal rather than a
    // musical note; the seed detunes them slightly so crashes differ.
    hz.push_back(ringHz * ratios[k] * (1.0 + 0.02 * Hash(static_cast<std::uint32_t>(k), c.p.seed)));
    gain.push_back(ring * 0.25 * (0.6 + 0.4 * Hash(static_cast<std::uint32_t>(k + 9), c.p.seed)) / (1.0 + 0.3 * k));
  }
  AddRing(out, 0, hz, gain, c.Get("ringSeconds", 0.45f), c.rate, c.p.seed);
  // Crumpling: noise chopped into fragments while the panels fold.
  if (crunch > 0.0) {
    Buffer cr = Zeros(c.n);
    const int len = std::min(c.n, static_cast<int>(0.3 * c.rate));
    bool on = true;
    for (int i = 0; i < len; ++i) {
      // The gate flips about 90 times a second on average whatever the sample rate, leaving
      // fragments of roughly 11 ms.
      if (c.noise.Unit() < 90.0 / c.rate) on = !on;
      const double env = std::exp(-c.T(i) / 0.1);
      cr[static_cast<std::size_t>(i)] = on ? static_cast<float>(env * c.noise.White()) : 0.0f;
    }
    Filter(cr, Biquad::BandPass(1100.0, 0.7, c.rate));
    MixInto(out, cr, static_cast<float>(crunch * 1.5));
  }
  // Bits falling and rattling for a while after.
  const int bits = static_cast<int>(debris * 40);
  // Debris 0.5 gives 20 bits and 0 gives none.
  for (int k = 0; k < bits; ++k) {
    const double u = c.noise.Unit();
    // Squaring crowds the hits towards the start: u = 0.5 lands at 0.255 s, not at the 0.48 s
    // midpoint. AddBurst drops whatever falls past the clip's end.
    const double t = 0.03 + 0.9 * u * u;
    const double g = debris * 0.9 * std::exp(-t / 0.35) * (0.4 + 0.6 * c.noise.Unit());
    AddBurst(out, c.noise, static_cast<int>(t * c.rate), static_cast<int>(0.02 * c.rate), 0.003,
             1500.0 + 3500.0 * c.noise.Unit(), 5.0, g * 3.0, c.rate, false);
  }
  return out;
}

Buffer Bump(Ctx& c) {
  Buffer out = Zeros(c.n);
  const double hz = c.Get("hz", 70.0f);
  // With the default 70 Hz the thud starts at 126 Hz; the short noise burst on the same sample
  // gives it an edge.
  AddThud(out, 0, hz, 1.8, 0.08, 1.0, c.rate);
  AddBurst(out, c.noise, 0, static_cast<int>(0.06 * c.rate), 0.015, 420.0, 1.0, 1.6, c.rate, false);
  // The spring clanks in its seat.
  AddRing(out, static_cast<int>(0.004 * c.rate), {930.0, 1370.0, 2210.0}, {0.12, 0.08, 0.05}, 0.07, c.rate, c.p.seed);
  return out;
}

// --- air ---------------------------------------------------------------------------------------

// Noise through a band-pass whose centre moves from hz0 to hz1 (exponentially), shaped by env(t).
Buffer SweptNoise(Ctx& c, double hz0, double hz1, double q, const std::function<double(double)>& env) {
  Buffer out = Zeros(c.n);
  Biquad f = Biquad::BandPass(hz0, q, c.rate);
  for (int i = 0; i < c.n; ++i) {
    if (i % 32 == 0) {
      // Runs from 0 to 1 over the clip; the max avoids dividing by zero in a one-sample clip.
      const double x = static_cast<double>(i) / std::max(c.n - 1, 1);
      // Equal times cover equal pitch ratios, so a sweep from 4000 to 1400 Hz passes about 2366 Hz
      // halfway. Both ends must be positive. Retuning in steps of 32 samples spares a pow and new
      // coefficients per sample.
      f.Retune(Biquad::BandPass(hz0 * std::pow(hz1 / hz0, x), q, c.rate));
    }
    // The envelope shapes the noise before the filter, whose ringing then softens abrupt level
    // changes.
    out[static_cast<std::size_t>(i)] = f.Process(static_cast<float>(env(c.T(i)) * c.noise.White()));
  }
  return out;
}

Buffer Deflate(Ctx& c) {
  const double hz = c.Get("hz", 4000.0f), tau = c.Get("decay", 0.45f);
  Buffer out = SweptNoise(c, hz, hz * 0.35, 1.2, [&](double t) { return std::min(t / 0.01, 1.0) * std::exp(-t / tau); });
  // The valve pops first; the loose rubber flutters as the air goes.
  for (int i = 0; i < std::min(c.n, c.rate / 20); ++i) out[static_cast<std::size_t>(i)] += static_cast<float>(0.9 * c.noise.White() * std::exp(-c.T(i) / 0.004));
  for (int i = 0; i < c.n; ++i) {
    const double t = c.T(i);
    // At the start the gain swings between 0.65 and 1 at 32 Hz; by 0.3 s the dip has shrunk to
    // about 0.13. The pop is already in the buffer, so it is modulated too.
    out[static_cast<std::size_t>(i)] *= static_cast<float>(1.0 - 0.35 * std::exp(-t / 0.3) * (0.5 + 0.5 * std::sin(kTwoPi * 32.0 * t)));
  }
  return out;
}

Buffer Inflate(Ctx& c) {
  const double hz = c.Get("hz", 1800.0f), strokes = c.Get("strokesPerSecond", 5.0f);
  const double len = c.p.seconds;
  Buffer out = SweptNoise(c, hz, hz * 1.7, 1.0, [&](double t) {
    // The air fades before the chuck clicks: in a one-second clip it is full until 0.80 s and
    // silent from 0.88 s, and the click comes at 0.90 s. The clip must be longer than 0.1 s for
    // that click to have a valid start.
    const double in = std::min(t / 0.04, 1.0), outFade = std::clamp((len - 0.12 - t) / 0.08, 0.0, 1.0);
    // The pumping swings between 0.65 and 1; squaring narrows the peaks, so each stroke reads as a
    // push.
    const double stroke = 0.65 + 0.35 * std::pow(0.5 + 0.5 * std::cos(kTwoPi * strokes * t), 2.0);
    return in * outFade * stroke;
  });
  // The chuck comes off the valve with a small click.
  AddBurst(out, c.noise, static_cast<int>((len - 0.1) * c.rate), static_cast<int>(0.03 * c.rate), 0.003, 3200.0, 4.0,
           1.2, c.rate, false);
  return out;
}

Buffer BlowOff(Ctx& c) {
  const double hz = c.Get("hz", 2800.0f), tau = c.Get("decay", 0.18f), flutter = c.Get("flutter", 0.0f);
  const double flutterHz = c.Get("flutterHz", 22.0f);
  return SweptNoise(c, hz, hz * 0.45, 1.2, [&](double t) {
    const double env = std::min(t / 0.005, 1.0) * std::exp(-t / tau);
    // The cosine form starts at no reduction, so the first burst keeps its full attack. A flutter
    // of 0 leaves the plain envelope, and values up to 1 keep the gain from going negative.
    const double f = 1.0 - flutter * std::exp(-t / 0.25) * (0.5 - 0.5 * std::cos(kTwoPi * flutterHz * t));
    return env * f;
  });
}

// --- loops -----------------------------------------------------------------------------------

Buffer Beep(Ctx& c) {
  Buffer out = Zeros(c.n);
  const double hz = c.Get("hz", 1150.0f);
  // The rest of the buffer stays silent and forms the pause: 0.45 s on in a 0.9 s loop beeps half
  // the time.
  const int on = std::min(c.n, static_cast<int>(c.Get("onSeconds", 0.45f) * c.rate));
  const int ramp = static_cast<int>(0.005 * c.rate);
  for (int i = 0; i < on; ++i) {
    const double t = c.T(i);
    // Ramps of 5 ms bring the tone to zero at both ends, so its frequency needs no whole number of
    // cycles in the loop.
    const double gate = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(on - 1 - i) / ramp});
    // A piezo buzzer: odd harmonics over the tone.
    const double s = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 3 * hz * t) + 0.12 * std::sin(kTwoPi * 5 * hz * t);
    out[static_cast<std::size_t>(i)] = static_cast<float>(gate * s);
  }
  return out;
}

Buffer Wind(Ctx& c) {
  // One noise buffer feeds all three bands. The loops pass true to Filtered to have it treat the
  // buffer as circular, which the seam depends on.
  const Buffer white = c.noise.Buffer(c.n);
  const Buffer low = Filtered(Filtered(white, Biquad::LowPass(c.Get("lowHz", 380.0f), 0.707, c.rate), true),
                              Biquad::LowPass(c.Get("lowHz", 380.0f), 0.707, c.rate), true);
  const Buffer mid = Filtered(white, Biquad::BandPass(c.Get("midHz", 900.0f), 0.8, c.rate), true);
  const Buffer whistle = Filtered(white, Biquad::BandPass(c.Get("whistleHz", 1700.0f), 9.0, c.rate), true);
  // Different seeds and cycle counts (1, 4, 9, 16 against 3, 6, 11) keep gusts and swirls from
  // moving in step.
  const Buffer gusts = LoopWobble(c.n, c.p.seed, 1, 4), swirls = LoopWobble(c.n, c.p.seed + 1, 3, 3);
  Buffer out = Zeros(c.n);
  for (int i = 0; i < c.n; ++i) {
    const std::size_t s = static_cast<std::size_t>(i);
    const double gust = 0.65 + 0.35 * gusts[s];
    const double swirl = 0.5 + 0.5 * swirls[s];
    // The whistle is scaled by gust twice, so it nearly vanishes in lulls: at gust 0.3 it has 0.09
    // of its strength while the low roar keeps 0.3.
    out[s] = static_cast<float>(gust * (2.0 * low[s] + 0.6 * swirl * mid[s] + 0.25 * gust * whistle[s]));
  }
  return out;
}

Buffer Hiss(Ctx& c) {
  const Buffer white = c.noise.Buffer(c.n);
  const double hz = c.Get("hz", 6000.0f);
  const Buffer band = Filtered(Filtered(white, Biquad::HighPass(hz * 0.45, 0.707, c.rate), true),
                               Biquad::BandPass(hz, 0.9, c.rate), true);
  const Buffer flutters = LoopWobble(c.n, c.p.seed, 9, 3);
  Buffer out = Zeros(c.n);
  for (int i = 0; i < c.n; ++i) {
    // The level moves only between 0.8 and 1, enough to keep the hiss from sounding static.
    const double flutter = 0.9 + 0.1 * flutters[static_cast<std::size_t>(i)];
    out[static_cast<std::size_t>(i)] = static_cast<float>(flutter * band[static_cast<std::size_t>(i)]);
  }
  return out;
}

Buffer Squeal(Ctx& c) {
  // Whole cycles over the loop, so the tone itself joins up.
  const double hz = std::round(c.Get("hz", 820.0f) * c.p.seconds) / c.p.seconds;
  const double wobble = c.Get("wobble", 0.03f);
  const Buffer white = c.noise.Buffer(c.n);
  const Buffer roar = Filtered(white, Biquad::LowPass(300.0, 0.707, c.rate), true);
  const Buffer rasp = Filtered(white, Biquad::BandPass(2600.0, 1.0, c.rate), true);
  // A second noise draw makes the grip independent of roar and rasp. Two passes at 25 Hz leave
  // only a slow, weak drift, which the peak below scales back up.
  const Buffer flutter = Filtered(Filtered(c.noise.Buffer(c.n), Biquad::LowPass(25.0, 0.707, c.rate), true),
                                  Biquad::LowPass(25.0, 0.707, c.rate), true);
  // The floor prevents a division by zero when the flutter is silent.
  const float flutterPeak = std::max(Peak(flutter), 1e-6f);
  const Buffer wobbles = LoopWobble(c.n, c.p.seed, 3, 4);
  Buffer out = Zeros(c.n);
  double ph = 0.0;
  for (int i = 0; i < c.n; ++i) {
    const std::size_t s = static_cast<std::size_t>(i);
    // The wobble's sines have whole cycles too, so they add nothing to the phase over a loop.
    ph += hz * (1.0 + wobble * wobbles[s]) / c.rate;
    // Grip runs from 0.2 to 1, so the tone weakens at times but does not drop out.
    const double grip = 0.6 + 0.4 * flutter[s] / flutterPeak;
    // The overtones are whole multiples of the same phase, so they join at the seam whenever the
    // fundamental does.
    const double tone = std::sin(kTwoPi * ph) + 0.45 * std::sin(2 * kTwoPi * ph) + 0.2 * std::sin(3 * kTwoPi * ph);
    out[s] = static_cast<float>(grip * tone * 0.6 + 0.8 * roar[s] + 0.5 * rasp[s]);
  }
  return out;
}

// Sparse grains spread over a loop: each a short resonant tick, wrapping round the end.
void AddGrains(Ctx& c, Buffer& out, double perSecond, double hz, double spread, double gain) {
  // The fraction is dropped: 60 a second over 1.5 s makes 90 grains, and less than one in total
  // makes none.
  const int count = static_cast<int>(perSecond * c.p.seconds);
  for (int k = 0; k < count; ++k) {
    const int at = static_cast<int>(c.noise.Unit() * c.n);
    const double g = gain * (0.3 + 0.7 * c.noise.Unit());
    AddBurst(out, c.noise, at, static_cast<int>(0.012 * c.rate), 0.0025, hz * (1.0 + spread * c.noise.White()), 2.0, g,
             c.rate, true);
  }
}

Buffer Rumble(Ctx& c) {
  const Buffer white = c.noise.Buffer(c.n);
  const double lowHz = c.Get("lowHz", 140.0f);
  const Buffer low = Filtered(Filtered(white, Biquad::LowPass(lowHz, 0.707, c.rate), true),
                              Biquad::LowPass(lowHz * 1.5, 0.707, c.rate), true);
  const Buffer rustle = Filtered(white, Biquad::BandPass(c.Get("rustleHz", 3500.0f), 0.8, c.rate), true);
  const double rustleGain = c.Get("rustle", 0.2f);
  const Buffer churns = LoopWobble(c.n, c.p.seed, 5, 4), swishes = LoopWobble(c.n, c.p.seed + 3, 2, 3);
  Buffer out = Zeros(c.n);
  for (int i = 0; i < c.n; ++i) {
    const std::size_t s = static_cast<std::size_t>(i);
    const double churn = 0.75 + 0.25 * churns[s];
    const double swish = 0.5 + 0.5 * swishes[s];
    // The large factor makes up for the little energy that two low-passes leave of white noise.
    out[s] = static_cast<float>(churn * 4.0 * low[s] + rustleGain * swish * rustle[s]);
  }
  // The grit goes on top after the bed is finished, so churn and swish do not modulate it.
  AddGrains(c, out, c.Get("grit", 60.0f), c.Get("gritHz", 2200.0f), 0.4, c.Get("gritLevel", 0.6f));
  return out;
}

Buffer Splash(Ctx& c) {
  const Buffer white = c.noise.Buffer(c.n);
  const Buffer slurry = Filtered(Filtered(white, Biquad::LowPass(c.Get("lowHz", 220.0f), 0.707, c.rate), true),
                                 Biquad::LowPass(300.0, 0.707, c.rate), true);
  const Buffer churns = LoopWobble(c.n, c.p.seed, 4, 3);
  Buffer out = Zeros(c.n);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(3.0 * (0.8 + 0.2 * churns[i]) * slurry[i]);
  // Squelches: little damped gulps whose pitch drops, scattered round the loop.
  const int count = static_cast<int>(c.Get("blobsPerSecond", 14.0f) * c.p.seconds);
  const double hz = c.Get("hz", 700.0f);
  for (int k = 0; k < count; ++k) {
    const int at = static_cast<int>(c.noise.Unit() * c.n);
    // With hz 700 a gulp starts between 420 and 1050 Hz and has a time constant of 12 to 42 ms.
    const double f0 = hz * (0.6 + 0.9 * c.noise.Unit()), tau = 0.012 + 0.03 * c.noise.Unit();
    const double g = 0.35 + 0.65 * c.noise.Unit();
    double ph = 0.0;
    const int len = static_cast<int>(tau * 5 * c.rate);
    for (int i = 0; i < len; ++i) {
      const double t = c.T(i);
      // The pitch slides down to half over three time constants and then holds.
      ph += f0 * (1.0 - 0.5 * std::min(t / (tau * 3), 1.0)) / c.rate;
      // The 2 ms rise avoids a click where a gulp begins in the middle of the loop.
      const double v = g * std::exp(-t / tau) * std::min(t / 0.002, 1.0) * (std::sin(kTwoPi * ph) + 0.3 * c.noise.White());
      out[static_cast<std::size_t>(((at + i) % c.n + c.n) % c.n)] += static_cast<float>(v * 0.6);
    }
  }
  // This reuses the noise drawn before the squelches, so changing their number leaves both noise
  // beds as they were.
  const Buffer wet = Filtered(white, Biquad::BandPass(3000.0, 1.2, c.rate), true);
  MixInto(out, wet, c.Get("wet", 0.15f));
  return out;
}

Buffer Flat(Ctx& c) {
  Buffer out = Zeros(c.n);
  // A whole number of flaps keeps the gap across the seam like the others: 6 a second over 1.1 s
  // is 6.6, rounded to 7 evenly spaced slaps.
  const int flaps = std::max(1, static_cast<int>(std::lround(c.Get("flapsPerSecond", 6.0f) * c.p.seconds)));
  for (int k = 0; k < flaps; ++k) {
    // The hash shifts each slap by a few milliseconds so the beat is not mechanical; the first can
    // land before sample 0.
    const int at = static_cast<int>(static_cast<double>(k) * c.n / flaps + 0.004 * c.rate * Hash(static_cast<std::uint32_t>(k), c.p.seed));
    const double g = 0.85 + 0.15 * Hash(static_cast<std::uint32_t>(k + 100), c.p.seed);
    // The flat patch slaps the ground: a thud and a rubbery smack, wrapping round the loop.
    Buffer flap = Zeros(static_cast<int>(0.12 * c.rate));
    AddThud(flap, 0, c.Get("hz", 105.0f), 1.5, 0.025, g, c.rate);
    AddBurst(flap, c.noise, 0, static_cast<int>(0.05 * c.rate), 0.01, 650.0, 1.0, 1.4 * g, c.rate, false);
    // AddThud cannot wrap, so the slap is made in its own buffer and folded into the loop here,
    // early starts and overhanging tails alike.
    for (int i = 0; i < static_cast<int>(flap.size()); ++i)
      out[static_cast<std::size_t>(((at + i) % c.n + c.n) % c.n)] += flap[static_cast<std::size_t>(i)];
  }
  const Buffer roll = Filtered(c.noise.Buffer(c.n), Biquad::LowPass(250.0, 0.707, c.rate), true);
  MixInto(out, roll, 0.5f);
  return out;
}

Buffer Boost(Ctx& c) {
  const Buffer white = c.noise.Buffer(c.n);
  const Buffer rush = Filtered(white, Biquad::BandPass(c.Get("hz", 1300.0f), 0.6, c.rate), true);
  const Buffer sizzle = Filtered(white, Biquad::HighPass(3500.0, 0.707, c.rate), true);
  const Buffer roar = Filtered(Filtered(white, Biquad::LowPass(180.0, 0.707, c.rate), true), Biquad::LowPass(180.0, 0.707, c.rate), true);
  const Buffer surges = LoopWobble(c.n, c.p.seed, 6, 3);
  Buffer out = Zeros(c.n);
  for (int i = 0; i < c.n; ++i) {
    const std::size_t s = static_cast<std::size_t>(i);
    // Surges swing the whole mix between 0.7 and 1 together, so the balance of the three bands
    // stays fixed.
    const double surge = 0.85 + 0.15 * surges[s];
    out[s] = static_cast<float>(surge * (rush[s] + 0.35 * sizzle[s] + 2.5 * roar[s]));
  }
  return out;
}

Buffer Turbo(Ctx& c) {
  // Rounds to whole cycles per loop so the tone meets itself: 4200.6 Hz over 2 s is 8401.2 cycles,
  // which becomes 8401 and thus 4200.5 Hz.
  const double hz = std::round(c.Get("hz", 4200.0f) * c.p.seconds) / c.p.seconds;
  // The breath is centred on the rounded tone, so noise and whistle blend into one sound.
  const Buffer air = Filtered(c.noise.Buffer(c.n), Biquad::BandPass(hz, 4.0, c.rate), true);
  const Buffer wobbles = LoopWobble(c.n, c.p.seed, 5, 3);
  Buffer out = Zeros(c.n);
  double ph = 0.0;
  for (int i = 0; i < c.n; ++i) {
    const std::size_t s = static_cast<std::size_t>(i);
    // The wobble is at most 0.4%, about 17 Hz at 4200, and its whole-cycle sines cancel over the
    // loop.
    ph += hz * (1.0 + 0.004 * wobbles[s]) / c.rate;
    out[s] = static_cast<float>(std::sin(kTwoPi * ph) + 0.2 * std::sin(2 * kTwoPi * ph) + 1.2 * air[s]);
  }
  return out;
}

// --- interface -----------------------------------------------------------------------------

Buffer Tap(Ctx& c) {
  Buffer out = Zeros(c.n);
  const double hz = c.Get("hz", 1800.0f);
  for (int i = 0; i < c.n; ++i) {
    const double t = c.T(i);
    // The tone starts at zero phase and fades with 9 ms; the noise, gone within a few
    // milliseconds, supplies the contact click.
    out[static_cast<std::size_t>(i)] = static_cast<float>(std::exp(-t / 0.009) * std::sin(kTwoPi * hz * t) +
                                                          0.35 * std::exp(-t / 0.0012) * c.noise.White());
  }
  return out;
}

Buffer Chime(Ctx& c) {
  Buffer out = Zeros(c.n);
  const double root = c.Get("hz", 1046.5f), step = c.Get("stepSeconds", 0.09f);
  const double notes[] = {1.0, 1.25, 1.5, 2.0};  // a major arpeggio up to the octave
  // With the default step the notes start at 0, 0.09, 0.18 and 0.27 s. AddRing writes nothing past
  // the end, so a shorter clip loses its last notes.
  for (std::size_t k = 0; k < std::size(notes); ++k) {
    const double f = root * notes[k];
    // The closing octave is louder, and below it also rings longer, to finish the phrase.
    const double g = k + 1 == std::size(notes) ? 1.0 : 0.7;
    // A bell: the partials of a struck bar, the upper ones dying first.
    AddRing(out, static_cast<int>(k * step * c.rate), {f, 2.0 * f, 3.01 * f, 4.2 * f},
            {0.5 * g, 0.22 * g, 0.1 * g, 0.05 * g}, k + 1 == std::size(notes) ? 0.35 : 0.25, c.rate,
            c.p.seed + static_cast<std::uint32_t>(k));
  }
  return out;
}

Buffer Tick(Ctx& c) {
  Buffer out = Zeros(c.n);
  const double hz = c.Get("hz", 2900.0f);
  AddRing(out, 0, {hz, hz * 1.5, hz * 2.1}, {0.5, 0.3, 0.15}, 0.014, c.rate, c.p.seed);
  // Noise in the first 5 ms gives the tick its edge over the short ring.
  for (int i = 0; i < std::min(c.n, c.rate / 200); ++i) out[static_cast<std::size_t>(i)] += static_cast<float>(0.3 * c.noise.White() * std::exp(-c.T(i) / 0.0008));
  return out;
}

using Recipe = Buffer (*)(Ctx&);

// The flag marks loops and must match how the recipe is written: true skips the fade in
// MakeEffect, so a recipe whose ends do not meet would click on each repeat. The table is built on
// first use and serves all three public functions.
const std::map<std::string, std::pair<Recipe, bool>>& Recipes() {
  static const std::map<std::string, std::pair<Recipe, bool>> recipes = {
      {"gearShift", {GearShift, false}}, {"crash", {Crash, false}},     {"bump", {Bump, false}},
      {"deflate", {Deflate, false}},     {"inflate", {Inflate, false}}, {"blowOff", {BlowOff, false}},
      {"tap", {Tap, false}},             {"chime", {Chime, false}},     {"tick", {Tick, false}},
      {"beep", {Beep, true}},            {"wind", {Wind, true}},        {"hiss", {Hiss, true}},
      {"squeal", {Squeal, true}},        {"rumble", {Rumble, true}},    {"splash", {Splash, true}},
      {"flat", {Flat, true}},            {"boost", {Boost, true}},      {"turbo", {Turbo, true}},
  };
  return recipes;
}

}  // namespace

bool IsKnownKind(const std::string& kind) { return Recipes().count(kind) > 0; }

// An unknown kind also gives false; IsKnownKind tells it from a one-shot.
bool IsLoopKind(const std::string& kind) {
  auto it = Recipes().find(kind);
  return it != Recipes().end() && it->second.second;
}

// An unknown kind returns an empty vector, which cannot be mistaken for a result, since a known
// one has at least one sample.
std::vector<float> MakeEffect(const ClipParams& params) {
  auto it = Recipes().find(params.kind);
  if (it == Recipes().end()) return {};
  // Half a second at 44100 gives 22050 samples. The minimum of 1 keeps the recipes' divisions and
  // modulos by n valid.
  Ctx c{params, params.rate, std::max(1, static_cast<int>(std::lround(params.seconds * params.rate))), Noise(params.seed)};
  Buffer out = it->second.first(c);
  // Holds the length to n whatever size a recipe returns, padding with silence.
  out.resize(static_cast<std::size_t>(c.n), 0.0f);
  // One-shots start and end at rest; loops are periodic already and must not be faded.
  if (!it->second.second) Fade(out, 8, static_cast<int>(0.005 * c.rate));
  // Comes last so that the fade cannot lower the final peak; a requested peak above kMaxPeak is
  // capped.
  NormalizePeak(out, std::min(params.peak, kMaxPeak));
  return out;
}

}  // namespace game::sound
