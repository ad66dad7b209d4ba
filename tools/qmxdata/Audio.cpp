/*
 * Builds sounds and music from code, by name. synthesise picks a recipe by exact name or by name
 * prefix. Recipes lay tones, filtered noise, plucked strings and bells into a Track buffer of RATE
 * samples per second, and finish then normalises and soft-clips the buffer. Every random choice
 * comes from Noise seeded by a hash of the name, so one name always yields the same samples. Music
 * goes to tune, which lays eight bars of bass, pad, melody and drums from a per-name style.
 * encodeOgg turns the float samples into Ogg Vorbis bytes.
 */
#include "Audio.h"

#include "OggVorbisWriter.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace audio {
namespace {

constexpr float PI = 3.14159265358979f;

// A deterministic noise source.
struct Noise {
  uint32_t s;
  // The seed is scrambled linearly, so neighbouring seeds such as seed and seed + 1 start from
  // states far apart.
  explicit Noise(uint32_t seed) : s(seed * 747796405u + 2891336453u) {}
  float next() {
    s = s * 1664525u + 1013904223u;
    // Uses the top 24 bits of the linear congruential state, whose low bits are the least random.
    // Subtracting 2^23 and dividing by 2^23 gives values in [-1, 1).
    return float(int32_t(s >> 8) - (1 << 23)) / float(1 << 23);
  }
};

enum Wave { SINE, SQUARE, SAW, TRIANGLE };

float osc(Wave w, float phase) {  // phase in cycles
  // Only the fractional part of the phase matters, so a phase that keeps growing over a long note
  // is fine. Examples at p = 0.25: SINE gives 1, TRIANGLE gives 0, SQUARE gives 0.6 and SAW gives
  // -0.3.
  float p = phase - std::floor(phase);
  switch (w) {
    case SINE: return std::sin(2 * PI * p);
    case SQUARE: return p < 0.5f ? 0.6f : -0.6f;
    case SAW: return (2 * p - 1) * 0.6f;
    case TRIANGLE: return 1 - 4 * std::fabs(p - 0.5f);
  }
  return 0;
}

// Attack-decay envelope over a note of length `dur`.
float env(float t, float dur, float attack, float release) {
  // Linear fade in over attack and linear fade out over the last release seconds. For example
  // env(0.001, 0.2, 0.005, 0.05) gives 0.2 × 1 = 0.2. Any t outside [0, dur] gives 0.
  if (t < 0 || t > dur) return 0;
  float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  float r = release > 0 ? std::min(1.0f, (dur - t) / release) : 1.0f;
  return a * r;
}

class Track {
 public:
  explicit Track(float seconds) : s(size_t(seconds * RATE), 0.0f) {}
  std::vector<float> s;

  // A tone sliding exponentially from f0 to f1, with vibrato.
  void tone(float t0, float dur, float f0, float f1, float amp, Wave w = SINE, float attack = 0.005f,
            float release = 0.05f, float vibHz = 0, float vibDepth = 0) {
    float phase = 0;
    // A negative t0 starts the note at sample 0 with its full length. Samples past the end of the
    // track are dropped.
    size_t i0 = size_t(std::max(0.0f, t0) * RATE), n = size_t(dur * RATE);
    for (size_t i = 0; i < n && i0 + i < s.size(); i++) {
      float t = float(i) / RATE, u = t / dur;
      // The slide is exponential, so the pitch moves evenly in musical terms. For 800 to 400 Hz,
      // halfway gives 800 × 0.5^0.5 ≈ 566 Hz. f0 must not be 0.
      float f = f0 * std::pow(f1 / f0, u);
      if (vibHz > 0) f *= 1 + vibDepth * std::sin(2 * PI * vibHz * t);
      // Phase is accumulated sample by sample rather than computed as f × t. A sliding or
      // vibrating frequency then changes pitch without jumps in the waveform.
      phase += f / RATE;
      s[i0 + i] += amp * env(t, dur, attack, release) * osc(w, phase);
    }
  }
  // Decaying tone (bell, pluck body): amplitude falls as exp(-t / decay).
  void bell(float t0, float dur, float f, float amp, float decay, Wave w = SINE) {
    size_t i0 = size_t(t0 * RATE), n = size_t(dur * RATE);
    for (size_t i = 0; i < n && i0 + i < s.size(); i++) {
      float t = float(i) / RATE;
      // A 2 ms linear attack keeps the onset from clicking. The added partial at 2.76 × f, at 0.3
      // of the level, gives the bell-like colour.
      float e = std::exp(-t / decay) * std::min(1.0f, t / 0.002f);
      s[i0 + i] += amp * e * (osc(w, f * t) + 0.3f * osc(SINE, 2.76f * f * t));
    }
  }
  // Filtered noise: one-pole low-pass sliding from c0 to c1 Hz, optional high-pass.
  void noise(float t0, float dur, float amp, float c0, float c1, uint32_t seed, float attack = 0.003f,
             float release = 0.1f, float highPass = 0, float decay = 0) {
    Noise n(seed);
    float lp = 0, hpPrev = 0, hpOut = 0;
    size_t i0 = size_t(t0 * RATE), count = size_t(dur * RATE);
    for (size_t i = 0; i < count && i0 + i < s.size(); i++) {
      float t = float(i) / RATE, u = t / dur;
      float cutoff = c0 * std::pow(c1 / c0, u);
      // This is the one-pole coefficient for the current cutoff. For a slide from 3000 to 150 Hz,
      // halfway gives 3000 × 0.05^0.5 ≈ 671 Hz.
      float k = 1 - std::exp(-2 * PI * cutoff / RATE);
      lp += k * (n.next() - lp);
      float v = lp;
      if (highPass > 0) {
        // A one-pole high-pass applied after the low-pass. The two together leave a band between
        // highPass and the sliding cutoff.
        float a = 1 / (1 + 2 * PI * highPass / RATE);
        hpOut = a * (hpOut + v - hpPrev);
        hpPrev = v;
        v = hpOut;
      }
      float e = env(t, dur, attack, release);
      if (decay > 0) e *= std::exp(-t / decay);
      s[i0 + i] += amp * e * v;
    }
  }
  // A plucked string (Karplus-Strong).
  void pluck(float t0, float dur, float f, float amp, uint32_t seed) {
    // The delay line holds one period of noise. Each pass averages neighbouring samples and loses
    // 0.4%, so high partials die first and the string fades.
    size_t period = size_t(RATE / f);
    std::vector<float> buf(period);
    Noise n(seed);
    for (float& b : buf) b = n.next();
    size_t i0 = size_t(t0 * RATE), count = size_t(dur * RATE);
    for (size_t i = 0; i < count && i0 + i < s.size(); i++) {
      size_t k = i % period;
      float v = buf[k];
      buf[k] = 0.996f * 0.5f * (buf[k] + buf[(k + 1) % period]);
      s[i0 + i] += amp * v * env(float(i) / RATE, dur, 0, 0.05f);
    }
  }
  std::vector<float> finish(float gain = 1.0f) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    // Loud tracks are scaled so their peak reaches 0.9 × gain: a peak of 2.0 gives k = 0.45. Quiet
    // tracks with a peak below 0.5 are raised to 0.7 × gain: a peak of 0.3 gives k ≈ 2.33. Peaks
    // from 0.5 to 0.9 are only multiplied by gain. A silent track stays all zeros.
    float k = peak > 0 ? gain * 0.9f / std::max(peak, 0.9f) : 0;
    if (peak > 0 && peak < 0.5f) k = gain * 0.7f / peak;
    // A tanh soft clip, divided by tanh(1.1) so that an input of 1 still maps to 1.
    for (float& v : s) v = std::tanh(v * k * 1.1f) / std::tanh(1.1f);
    return s;
  }
};

// Equal temperament from A4 = 440 Hz: note(12) = 880, note(-12) = 220, note(3) ≈ 523.
float note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f); }

// 32-bit FNV-1a over the name's bytes.
uint32_t seedOf(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

// "rock3" gives 3. A name that does not end in a digit gives 0.
int trailingDigit(const std::string& name) {
  return (!name.empty() && name.back() >= '0' && name.back() <= '9') ? name.back() - '0' : 0;
}

std::vector<float> explosion(float seconds, float boom, uint32_t seed) {
  Track t(seconds);
  // Three layers: low-passed noise sweeping down from 3000 to 150 Hz and decaying, a sine boom
  // falling from twice boom to boom, and a 50 ms bright crack at the start.
  t.noise(0, seconds, 1.0f, 3000, 150, seed, 0.002f, seconds * 0.6f, 0, seconds * 0.35f);
  t.tone(0, seconds * 0.8f, boom * 2, boom, 0.8f, SINE, 0.002f, seconds * 0.5f);
  t.noise(0, 0.05f, 0.6f, 6000, 2000, seed + 1);
  return t.finish();
}

// A looping hum of whole cycles so that the loop point is seamless.
std::vector<float> hum(float base, Wave w, float noiseAmp, float wobbleHz, uint32_t seed) {
  Track t(1.0f);
  size_t n = t.s.size();
  Noise nz(seed);
  float lp = 0;
  for (size_t i = 0; i < n; i++) {
    // x runs over [0, 1) of one second. Integer base and wobble frequencies finish whole cycles,
    // so the last sample leads back into the first.
    float x = float(i) / float(n);  // one second, integer frequencies loop exactly
    float wob = 1 + 0.4f * std::sin(2 * PI * wobbleHz * x);
    float v = osc(w, base * x) * 0.6f + osc(SINE, 2 * base * x) * 0.25f;
    // Noise smoothed by a fixed one-pole low-pass adds a rough edge under the tone.
    lp += 0.2f * (nz.next() - lp);
    t.s[i] = (v * wob + noiseAmp * lp) * 0.5f;
  }
  return t.finish(0.8f);
}

std::vector<float> crackle(float intensity, uint32_t seed) {
  Track t(1.0f);
  Noise n(seed);
  // The number of bursts is int(20 × intensity): 32 for lightningHit and 18 for lightningMiss.
  for (int k = 0; k < int(20 * intensity); k++) {
    // A burst starts anywhere in [0, 0.95) s, so even the last 40 ms burst ends before about 0.99
    // s, within the track.
    float at = (n.next() * 0.5f + 0.5f) * 0.95f;
    t.noise(at, 0.04f, 0.8f, 8000, 2000, seed + uint32_t(k), 0.001f, 0.03f, 500);
  }
  t.noise(0, 1.0f, 0.25f * intensity, 4000, 4000, seed + 99, 0.0f, 0.0f, 300);
  return t.finish(0.8f);
}

// A short tune: notes as semitones from A4 (-99 = rest), each `step` seconds.
std::vector<float> jingle(const std::vector<int>& notes, float step, Wave w, float tail) {
  // Seven notes of 0.16 s plus a 0.6 s tail, as for soundMinorWin, make 1.72 s.
  Track t(float(notes.size()) * step + tail);
  for (size_t i = 0; i < notes.size(); i++) {
    if (notes[i] == -99) continue;
    // The last note rings on through the tail. Other notes last 90% of a step, which leaves a
    // short gap before the next one.
    float len = (i + 1 == notes.size()) ? step + tail : step * 0.9f;
    t.tone(float(i) * step, len, note(notes[i]), note(notes[i]), 0.5f, w, 0.005f, len * 0.5f);
    t.tone(float(i) * step, len, note(notes[i] - 12), note(notes[i] - 12), 0.25f, TRIANGLE, 0.005f, len * 0.5f);
  }
  return t.finish();
}

// A looping tune: melody, bass and drums over a chord progression.
std::vector<float> tune(const std::string& name) {
  struct Style {
    float bpm;
    int key;  // semitones from A4 of the tonic
    bool minor;
    std::vector<int> chords;  // scale degrees 0..6
    Wave lead;
  };
  static const std::map<std::string, Style> styles = {
      {"musicMenu", {112, -9, false, {0, 5, 3, 4}, SQUARE}},
      {"musicTheme", {112, -9, false, {0, 5, 3, 4}, SQUARE}},
      {"musicBossFight", {150, -7, true, {0, 0, 5, 4}, SAW}},
      {"musicVesk", {132, -4, true, {0, 3, 5, 4}, SAW}},
      {"musicGame1", {124, -2, false, {0, 3, 4, 3}, SQUARE}},
      {"musicGame2", {128, 0, true, {0, 5, 6, 4}, SQUARE}},
      {"musicGame3", {136, -5, false, {0, 4, 5, 3}, TRIANGLE}},
      {"musicWin", {120, -9, false, {3, 4, 0, 0}, SQUARE}},
  };
  auto it = styles.find(name);
  Style st = it != styles.end() ? it->second : Style{120, 0, false, {0, 3, 4, 0}, SQUARE};
  const int majorScale[7] = {0, 2, 4, 5, 7, 9, 11}, minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
  const int* scale = st.minor ? minorScale : majorScale;
  // Maps a scale degree to semitones, carrying whole octaves in either direction. Degree 9 gives
  // scale[2] + 12, and degree -1 gives scale[6] - 12.
  auto degree = [&](int d) { return scale[((d % 7) + 7) % 7] + 12 * ((d < 0 ? d - 6 : d) / 7); };
  float beat = 60.0f / st.bpm;
  int bars = 8;
  // Eight bars of four beats. At 112 bpm a beat is about 0.536 s, so the loop lasts about 17.1 s.
  float length = float(bars * 4) * beat;
  Track t(length);
  Noise n(seedOf(name));
  int prev = 2;
  for (int bar = 0; bar < bars; bar++) {
    int chord = st.chords[size_t(bar) % st.chords.size()];
    float t0 = float(bar * 4) * beat;
    // Bass: root on each beat, fifth on the off-beats.
    for (int b = 0; b < 4; b++) {
      // The bass root sits two octaves below the key, and each off-beat plays the fifth above it.
      int root = st.key - 24 + degree(chord);
      t.tone(t0 + float(b) * beat, beat * 0.45f, note(root), note(root), 0.35f, TRIANGLE, 0.005f, 0.05f);
      t.tone(t0 + (float(b) + 0.5f) * beat, beat * 0.4f, note(root + 7), note(root + 7), 0.2f, TRIANGLE, 0.005f, 0.05f);
    }
    // Pad: the chord, quietly.
    for (int k = 0; k < 3; k++) {
      // Degrees chord, chord + 2 and chord + 4 form the chord's triad, one octave below the key.
      int pitch = st.key - 12 + degree(chord + 2 * k);
      t.tone(t0, 4 * beat, note(pitch), note(pitch), 0.06f, SAW, 0.1f, 0.2f);
    }
    // Melody: eighth notes walking over chord tones, phrases repeat every 4 bars.
    Noise phrase(seedOf(name) + uint32_t(bar % 4));
    for (int e = 0; e < 8; e++) {
      float r = phrase.next();
      if (r > 0.75f && e % 2 == 1) continue;  // a rest now and then
      // phrase.next() lies in [-1, 1), so step is -1, 0, 1 or 2 scale degrees.
      int step = int(std::floor((phrase.next() + 1.0f) * 1.6f)) - 1;
      // Even eighths land on a tone of the chord. Odd ones step on from the previous note. Because
      // e = 0 never rests, the notes of a bar depend only on its phrase seed and its chord.
      int target = (e % 2 == 0) ? (chord + 2 * (int(std::fabs(r) * 3) % 3)) : prev + step;
      if (target < 0) target += 7;
      // The wraps keep the melody roughly between degree 0 and 11.
      if (target > 11) target -= 7;
      prev = target;
      int pitch = st.key + degree(target);
      float len = beat * ((e == 7) ? 0.9f : 0.45f);
      t.tone(t0 + float(e) * beat * 0.5f, len, note(pitch), note(pitch), 0.22f, st.lead, 0.01f, 0.06f, 5.0f, 0.004f);
    }
    // Drums: kick on 1 and 3, snare on 2 and 4, hats on eighths.
    for (int b = 0; b < 4; b++) {
      float tb = t0 + float(b) * beat;
      // The kick is a sine falling from 150 to 45 Hz. The snare on beats 2 and 4 is band-limited
      // noise.
      if (b % 2 == 0) t.tone(tb, 0.15f, 150, 45, 0.6f, SINE, 0.001f, 0.1f);
      else t.noise(tb, 0.15f, 0.35f, 6000, 2500, seedOf(name) + uint32_t(bar * 4 + b), 0.001f, 0.12f, 800);
      // Hi-hat seeds depend only on bar and beat, so every tune has the same hats.
      t.noise(tb + beat * 0.5f, 0.04f, 0.12f, 9000, 9000, uint32_t(bar * 8 + b), 0.001f, 0.03f, 4000);
    }
  }
  (void)n;
  return t.finish(0.8f);
}

}  // namespace

std::vector<float> synthesise(const std::string& name, resources::SoundKind kind) {
  using resources::SoundKind;
  uint32_t seed = seedOf(name);
  int d = trailingDigit(name);
  // Every Music-kind request goes to tune, whatever the name is.
  if (kind == SoundKind::Music) return tune(name);
  if (name == "soundMinorWin") return jingle({0, 4, 7, 12, -99, 7, 12}, 0.16f, SQUARE, 0.6f);
  if (name == "soundGameOver") return jingle({7, 6, 5, 4, -99, 3, 0, -12}, 0.22f, SQUARE, 0.8f);

  // The default half-second track is replaced by each branch that sets its own length. Branches
  // that return directly have already called finish themselves.
  Track t(0.5f);
  if (name == "mouseClick") {
    t = Track(0.06f);
    t.noise(0, 0.01f, 0.8f, 8000, 3000, seed, 0.0005f, 0.008f);
    t.tone(0, 0.04f, 1500, 1100, 0.4f, SINE, 0.001f, 0.03f);
  } else if (name == "pop" || name == "tubePop" || name == "balloonPop") {
    float f = name == "pop" ? 700 : (name == "tubePop" ? 400 : 300);
    t = Track(0.15f);
    t.tone(0, 0.08f, f, f / 3, 0.8f, SINE, 0.001f, 0.05f);
    t.noise(0, name == "balloonPop" ? 0.12f : 0.03f, 0.7f, 5000, 800, seed, 0.001f, 0.05f);
  } else if (name == "eggSplat" || name == "eggBreakSound") {
    t = Track(0.35f);
    t.noise(0, 0.3f, 0.9f, 2500, 300, seed, 0.002f, 0.2f, 0, 0.1f);
    t.tone(0, 0.2f, 500, 120, 0.4f, SINE, 0.002f, 0.1f);
    if (name == "eggBreakSound") t.noise(0, 0.03f, 0.8f, 9000, 5000, seed + 1, 0.001f, 0.02f, 2000);
  } else if (name == "glassSqueak") {
    t = Track(0.4f);
    t.tone(0, 0.35f, 2200, 2700, 0.5f, SINE, 0.02f, 0.1f, 14, 0.03f);
  } else if (name == "lightningMiss" || name == "lightningHit") {
    return crackle(name == "lightningHit" ? 1.6f : 0.9f, seed);
  } else if (name == "plasmaMiss" || name == "plasmaHit") {
    return hum(name == "plasmaHit" ? 150 : 110, SAW, name == "plasmaHit" ? 0.8f : 0.4f, 8, seed);
  } else if (name == "extraLife") {
    return jingle({3, 7, 10, 15, 19}, 0.08f, SQUARE, 0.3f);
  } else if (name == "extraMissile") {
    return jingle({7, 14}, 0.09f, SQUARE, 0.2f);
  } else if (name == "missileLaunch" || name == "rocketSound") {
    t = Track(0.6f);
    t.noise(0, 0.55f, 1.0f, 400, 3000, seed, 0.02f, 0.3f);
    t.tone(0, 0.4f, 200, 500, 0.3f, SAW, 0.01f, 0.2f);
  } else if (name == "explosionBoss") {
    return explosion(2.2f, 40, seed);
  } else if (name == "explosionPlayer") {
    return explosion(1.2f, 50, seed);
  } else if (name == "explosionMedium" || name == "explosionMissile") {
    return explosion(0.8f, 60, seed);
  } else if (name == "explosionSmall") {
    return explosion(0.4f, 90, seed);
  } else if (name == "superMine") {
    t = Track(1.4f);
    t.tone(0, 0.5f, 200, 1600, 0.4f, SAW, 0.01f, 0.05f);
    Track boom(1.4f);
    std::vector<float> e = explosion(0.9f, 45, seed);
    // The explosion is mixed in starting 0.45 s into the track, so it overlaps the last 0.05 s of
    // the rising chirp.
    for (size_t i = 0; i < e.size() && i + size_t(0.45f * RATE) < t.s.size(); i++) t.s[i + size_t(0.45f * RATE)] += e[i];
  } else if (name.rfind("zorbPluck", 0) == 0) {
    t = Track(0.5f);
    const int pitches[7] = {0, 0, 3, 5, 7, 10, 12};
    // The trailing digit picks a step of the small pitch table, played five semitones lower.
    t.pluck(0, 0.5f, note(pitches[d] - 5), 0.9f, seed);
  } else if (name.rfind("zorbDie", 0) == 0) {
    t = Track(0.45f);
    // Each trailing digit raises the start pitch by 80 Hz: zorbDie3 starts at 740 Hz and falls to
    // 333 Hz.
    float f = 500 + 80 * float(d);
    t.tone(0, 0.4f, f, f * 0.45f, 0.5f, SQUARE, 0.005f, 0.15f, 18, 0.06f);
    t.noise(0, 0.1f, 0.4f, 3000, 1000, seed, 0.001f, 0.08f);
  } else if (name == "zorbBossCry") {
    t = Track(0.9f);
    t.tone(0, 0.85f, 420, 650, 0.5f, SQUARE, 0.02f, 0.3f, 9, 0.08f);
    t.tone(0, 0.85f, 210, 330, 0.3f, SAW, 0.02f, 0.3f, 9, 0.08f);
  } else if (name == "zorbBossDie") {
    t = Track(1.8f);
    t.tone(0, 1.6f, 700, 90, 0.5f, SQUARE, 0.01f, 0.5f, 7, 0.1f);
    t.noise(0.2f, 1.5f, 0.6f, 2000, 150, seed, 0.05f, 0.8f);
  } else if (name.rfind("ricochet", 0) == 0) {
    t = Track(0.35f);
    // The trailing digit adds 400 Hz per step: ricochet2 starts at 3400 Hz.
    float f = 2600 + 400 * float(d);
    t.tone(0, 0.3f, f, f * 0.45f, 0.5f, SINE, 0.001f, 0.2f);
    t.noise(0, 0.02f, 0.6f, 8000, 4000, seed, 0.0005f, 0.015f);
  } else if (name.rfind("rock", 0) == 0) {
    t = Track(0.4f);
    t.noise(0, 0.35f, 1.0f, 900 - 120 * float(d), 120, seed, 0.002f, 0.25f, 0, 0.08f);
    t.tone(0, 0.2f, 120 - 10 * float(d), 50, 0.5f, SINE, 0.002f, 0.15f);
  } else if (name.rfind("veskCrack", 0) == 0) {
    t = Track(0.3f);
    t.noise(0, 0.2f, 1.0f, 7000, 1500, seed, 0.0005f, 0.15f, 800, 0.04f);
    t.tone(0, 0.15f, 900 + 150 * float(d), 500, 0.3f, TRIANGLE, 0.001f, 0.1f);
  } else if (name.rfind("eat", 0) == 0) {
    t = Track(0.3f);
    t.noise(0, 0.07f, 0.8f, 1800 + 200 * float(d), 600, seed, 0.002f, 0.04f);
    t.noise(0.12f, 0.07f, 0.8f, 1600 + 200 * float(d), 500, seed + 7, 0.002f, 0.04f);
    t.tone(0.12f, 0.1f, 300, 200, 0.2f, SINE, 0.002f, 0.05f);
  } else if (name == "eggShellCrack") {
    t = Track(0.35f);
    for (int k = 0; k < 5; k++) t.noise(0.05f * float(k), 0.03f, 0.9f, 9000, 3000, seed + uint32_t(k), 0.0005f, 0.02f, 1500);
  } else if (name == "veskBubble") {
    t = Track(0.4f);
    for (int k = 0; k < 4; k++) t.tone(0.08f * float(k), 0.07f, 300 + 120 * float(k), 700 + 150 * float(k), 0.4f, SINE, 0.005f, 0.03f);
  } else if (name == "eggDrop") {
    t = Track(0.35f);
    t.tone(0, 0.3f, 900, 350, 0.4f, SINE, 0.005f, 0.1f);
  } else if (name == "ufoEngine") {
    return hum(220, SINE, 0.1f, 6, seed);
  } else if (name == "saucerEngine") {
    t = Track(0.7f);
    t.tone(0, 0.65f, 300, 320, 0.5f, SINE, 0.05f, 0.2f, 7, 0.12f);
  } else if (name == "redBeamSound") {
    return hum(80, SAW, 0.5f, 4, seed);
  } else if (name == "greenBeamSound") {
    return hum(120, SQUARE, 0.4f, 5, seed);
  } else if (name == "veskBeamSound") {
    return hum(60, SAW, 0.7f, 3, seed);
  } else if (name == "veskBeamCharge") {
    t = Track(1.1f);
    t.tone(0, 1.0f, 80, 900, 0.5f, SAW, 0.05f, 0.1f, 12, 0.05f);
  } else if (name == "loseClothing") {
    t = Track(0.6f);
    t.tone(0, 0.55f, 300, 1400, 0.5f, TRIANGLE, 0.01f, 0.1f);
    t.noise(0, 0.3f, 0.3f, 3000, 3000, seed, 0.01f, 0.2f, 1000);
  } else if (name == "gatlingSound") {
    t = Track(0.08f);
    t.noise(0, 0.07f, 1.0f, 5000, 800, seed, 0.0005f, 0.05f);
    t.tone(0, 0.05f, 300, 120, 0.4f, SQUARE, 0.0005f, 0.03f);
  } else if (name == "defaultWeaponSound" || name == "greenWeaponSound") {
    float f = name == "defaultWeaponSound" ? 900 : 1300;
    t = Track(0.15f);
    t.tone(0, 0.12f, f, f / 3, 0.5f, SQUARE, 0.001f, 0.06f);
  } else if (name == "laserWeaponSound") {
    t = Track(0.25f);
    t.tone(0, 0.22f, 2200, 500, 0.5f, SINE, 0.001f, 0.1f);
    t.tone(0, 0.22f, 1100, 250, 0.3f, SAW, 0.001f, 0.1f);
  } else if (name == "forkWeaponSound") {
    t = Track(0.2f);
    t.tone(0, 0.08f, 1000, 400, 0.4f, SQUARE, 0.001f, 0.04f);
    t.tone(0.06f, 0.08f, 1200, 450, 0.4f, SQUARE, 0.001f, 0.04f);
  } else if (name == "switchWeaponSound") {
    return jingle({5, 12}, 0.06f, SQUARE, 0.1f);
  } else if (name == "powerupWeaponSound") {
    return jingle({0, 4, 7, 12, 16, 19, 24}, 0.04f, SQUARE, 0.15f);
  } else if (name == "coinSound") {
    t = Track(0.35f);
    t.tone(0, 0.07f, 988, 988, 0.4f, SQUARE, 0.001f, 0.01f);
    t.tone(0.07f, 0.25f, 1319, 1319, 0.4f, SQUARE, 0.001f, 0.2f);
  } else if (name == "zap2" || name == "zap3" || name == "bugleZap" || name == "zigzagZap") {
    // zap2 uses 1800 Hz, zap3 2400, bugleZap 700 and zigzagZap 1500. Each falls to a quarter of
    // its start, and only zigzagZap gets the 40 Hz vibrato.
    float f = name == "zap2" ? 1800 : name == "zap3" ? 2400 : name == "bugleZap" ? 700 : 1500;
    t = Track(0.25f);
    t.tone(0, 0.2f, f, f / 4, 0.5f, name == "zigzagZap" ? SQUARE : SAW, 0.001f, 0.08f, name == "zigzagZap" ? 40.0f : 0.0f,
           0.2f);
  } else if (name == "messageBeep") {
    t = Track(0.15f);
    t.tone(0, 0.12f, 880, 880, 0.4f, SQUARE, 0.002f, 0.03f);
  } else if (name == "bonusBeep") {
    return jingle({12, 19}, 0.07f, SQUARE, 0.1f);
  } else if (name == "speechBeep") {
    t = Track(0.25f);
    for (int k = 0; k < 4; k++) t.tone(0.05f * float(k), 0.04f, 600 + 90 * float((k * 5) % 4), 600, 0.3f, SQUARE, 0.002f, 0.01f);
  } else if (name == "overheatBeep") {
    t = Track(0.4f);
    for (int k = 0; k < 3; k++) t.tone(0.12f * float(k), 0.07f, 1400, 1400, 0.35f, SQUARE, 0.002f, 0.01f);
  } else if (name == "overheat") {
    t = Track(0.7f);
    t.noise(0, 0.65f, 0.7f, 6000, 2000, seed, 0.02f, 0.4f, 1500);
  } else if (name == "hyperspaceEngine") {
    t = Track(2.0f);
    t.tone(0, 1.95f, 60, 400, 0.5f, SAW, 0.2f, 0.3f);
    t.noise(0, 1.95f, 0.5f, 300, 4000, seed, 0.3f, 0.3f);
  } else if (name == "hyperspaceEngineStop") {
    t = Track(1.0f);
    t.tone(0, 0.95f, 400, 50, 0.5f, SAW, 0.01f, 0.4f);
    t.noise(0, 0.95f, 0.4f, 4000, 200, seed, 0.01f, 0.4f);
  } else if (name == "balloonDeflate") {
    t = Track(0.9f);
    t.tone(0, 0.85f, 500, 180, 0.4f, SAW, 0.01f, 0.2f, 30, 0.08f);
    t.noise(0, 0.85f, 0.4f, 2500, 800, seed, 0.01f, 0.2f);
  } else if (name == "sleighBells") {
    t = Track(0.8f);
    for (int k = 0; k < 6; k++) {
      t.bell(0.1f * float(k), 0.5f, 2300 + 170 * float(k % 3), 0.25f, 0.12f);
      t.noise(0.1f * float(k), 0.06f, 0.4f, 9000, 7000, seed + uint32_t(k), 0.001f, 0.05f, 4000);
    }
  } else if (name == "needleScratch") {
    t = Track(0.45f);
    t.noise(0, 0.4f, 1.0f, 1200, 5000, seed, 0.005f, 0.1f, 400);
    t.tone(0, 0.4f, 400, 1500, 0.2f, SAW, 0.005f, 0.1f, 25, 0.2f);
  } else if (name == "cometWhoosh") {
    t = Track(1.1f);
    t.noise(0, 1.05f, 1.0f, 300, 3500, seed, 0.3f, 0.5f, 200);
  } else if (name == "doorBell") {
    t = Track(1.4f);
    t.bell(0, 0.7f, note(7), 0.5f, 0.35f);
    t.bell(0.6f, 0.8f, note(3), 0.5f, 0.4f);
  } else if (name == "skid") {
    t = Track(0.6f);
    t.tone(0, 0.55f, 1300, 900, 0.3f, SAW, 0.01f, 0.2f, 35, 0.05f);
    t.noise(0, 0.55f, 0.6f, 3000, 1500, seed, 0.01f, 0.2f, 600);
  } else if (name == "bonk") {
    t = Track(0.3f);
    t.tone(0, 0.25f, 220, 140, 0.7f, TRIANGLE, 0.001f, 0.15f);
    t.noise(0, 0.02f, 0.5f, 3000, 1000, seed, 0.0005f, 0.015f);
  } else if (kind == SoundKind::Loop) {
    // Looping sounds without a recipe of their own get a 100 Hz saw hum.
    return hum(100, SAW, 0.3f, 4, seed);
  } else {
    // Any other unknown name gets a 0.2 s square blip falling from 800 to 400 Hz.
    t.tone(0, 0.2f, 800, 400, 0.4f, SQUARE, 0.002f, 0.1f);
  }
  return t.finish();
}

std::vector<uint8_t> encodeOgg(const std::vector<float>& samples, int rate) {
  std::vector<uint8_t> out = encodeOggVorbis(samples, 1, rate, 0.2f, 0x514D5844, "qmxdata");
  // An empty result is turned into an exception, so callers never receive an empty sound file.
  if (out.empty()) throw std::runtime_error("vorbis encoder set-up failed");
  return out;
}

}  // namespace audio
