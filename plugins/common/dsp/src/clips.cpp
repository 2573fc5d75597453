/*
 * Synthesises a bank of eight test clips of bass sounds at a given sample rate, each with one
 * truth label per sample. Most clips go through spanned_clip. It walks the samples, finds the note
 * span covering each time, calls the clip's voice lambda there and scales the result by a short
 * fade. The voices capture their oscillator and filter state by reference, so that state moves
 * only on samples inside a span. truth_labels marks each sample Silent outside the spans,
 * Transition for the first 30 ms of a span, and Note with the span's note after that. slide and
 * noise_riser fill their samples directly.
 */
#include "lowmoss/dsp/clips.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "lowmoss/dsp/biquad.hpp"
#include "lowmoss/numeric.hpp"

namespace lowmoss::dsp {

namespace {

constexpr float kTwoPi = 6.2831855f;

std::uint64_t clip_length(float seconds, float sample_rate) noexcept {
    // Converts the product to a sample count; for example, 4 s at 48000 Hz gives 192000 samples.
    return saturating_unsigned<std::uint64_t>(seconds * sample_rate);
}

float sample_time(std::uint64_t i, float sample_rate) noexcept {
    return static_cast<float>(i) / sample_rate;
}

float note_frequency(float note) noexcept {
    // Equal-tempered frequency of a MIDI note number, with note 69 at 440 Hz; note 29 gives about
    // 43.65 Hz.
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

const NoteSpan* span_at(std::span<const NoteSpan> spans, float t) noexcept {
    for (const NoteSpan& s : spans) {
        // The first span whose half-open [start, end) holds t wins. Where one span ends exactly as
        // the next starts, as in kReese at 2.0 s, the later span takes over at that time.
        if (s.start <= t && t < s.end) return &s;
    }
    return nullptr;
}

// Maps NaN and negatives to 0 and caps at 1.
float unit(float x) noexcept {
    if (!(x > 0.0f)) return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

// A phase in [0, 1) that steps before use.
struct Phase {
    float value = 0.0f;
    float step(float increment) noexcept {
        value += increment;
        // Drops the whole part, so for non-negative values the phase wraps into [0, 1) even when
        // the increment is 1 or more.
        value -= std::trunc(value);
        return value;
    }
};

// Band-limited sawtooth (polyBLEP): the value is taken on the phase before its step.
struct Saw {
    float phase = 0.0f;
    float next(float dt) noexcept {
        float correction = 0.0f;
        // Within one step after the wrap, the polyBLEP residual smooths the jump. For example, dt
        // 0.01 and phase 0.005 give x = 0.5 and a correction of -0.25.
        if (phase < dt) {
            const float x = phase / dt;
            correction = 2.0f * x - x * x - 1.0f;
        } else if (phase > 1.0f - dt) {
            const float x = (phase - 1.0f) / dt;
            correction = x * x + 2.0f * x + 1.0f;
        }
        const float out = 2.0f * phase - 1.0f - correction;
        phase += dt;
        // A single subtraction, so this expects dt below 1 and at most one wrap per call.
        if (phase >= 1.0f) phase -= 1.0f;
        return out;
    }
};

// xorshift32, advanced before each value; values in [-1, 1).
struct Noise {
    std::uint32_t state;
    float next() noexcept {
        // Each xorshift step is invertible, so a nonzero seed keeps the state nonzero.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float u = static_cast<float>(state) * 2.3283064e-10f;  // 2^-32
        return 2.0f * u - 1.0f;
    }
};

// Modulated voices recompute filter coefficients only on sample indices that are multiples of 32
// and hold them for the 31 samples in between.
bool every_32nd(std::uint64_t i) noexcept {
    return i % 32 == 0;
}

// Span times are in seconds and notes are MIDI numbers, the numbering note_frequency expects.
struct Recipe {
    std::string_view name;
    float seconds;
    std::span<const NoteSpan> spans;
};

// Each entry is a start time, an end time and a note; gaps between spans are silent.
constexpr std::array<NoteSpan, 2> kGrowl{{{0.1f, 1.9f, 29.0f}, {2.0f, 3.9f, 32.0f}}};
constexpr std::array<NoteSpan, 3> kHardGrowl{{{0.1f, 1.0f, 31.0f}, {1.0f, 2.0f, 34.0f}, {2.1f, 3.9f, 29.0f}}};
constexpr std::array<NoteSpan, 1> kWobble{{{0.1f, 3.9f, 31.0f}}};
constexpr std::array<NoteSpan, 2> kReese{{{0.1f, 2.0f, 33.0f}, {2.0f, 3.9f, 38.0f}}};
constexpr std::array<NoteSpan, 1> kFormant{{{0.1f, 3.9f, 28.0f}}};
// Only truth_labels reads kSlide, because slide times its own sound.
constexpr std::array<NoteSpan, 2> kSlide{{{0.1f, 1.0f, 36.0f}, {1.0f, 3.0f, 31.0f}}};
constexpr std::array<NoteSpan, 1> kLayered{{{0.1f, 3.9f, 29.0f}}};

float span_fade(float t, const NoteSpan& span) noexcept {
    return fade_gate(t, span.start, span.end);
}

// Runs `voice(i, t, span)` for every sample inside a span and multiplies it by `gate(t, span)`; samples
// outside every span are 0 and advance nothing.
template <typename Voice, typename Gate = decltype(&span_fade)>
TestClip spanned_clip(const Recipe& recipe, float sample_rate, Voice&& voice, Gate gate = &span_fade) {
    const std::uint64_t n = clip_length(recipe.seconds, sample_rate);
    TestClip clip;
    clip.name = recipe.name;
    clip.samples.assign(n, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i) {
        const float t = sample_time(i, sample_rate);
        const NoteSpan* span = span_at(recipe.spans, t);
        if (span == nullptr) continue;
        clip.samples[i] = voice(i, t, *span) * gate(t, *span);
    }
    // Labels come from the same span table as the gating, so they line up with the sound.
    clip.truth = truth_labels(recipe.spans, sample_rate, n);
    return clip;
}

TestClip growl(float rate) {
    Phase carrier, modulator;
    // The modulator runs at twice the note frequency. The LFO moves the modulation index between 0
    // and 6, and a tanh drive of 2.5 clips the FM tone.
    return spanned_clip({"growl", 4.0f, kGrowl}, rate, [&](std::uint64_t, float t, const NoteSpan& span) {
        const float f = note_frequency(span.note);
        // Phases carry across the gap between spans, so the note at 2.0 s starts mid-cycle.
        const float p1 = carrier.step(f / rate);
        const float p2 = modulator.step(2.0f * f / rate);
        const float lfo = std::sin(18.849556f * t);
        return 0.5f * std::tanh(2.5f * std::sin(kTwoPi * p1 + (3.0f + 3.0f * lfo) * std::sin(kTwoPi * p2)));
    });
}

TestClip hard_growl(float rate) {
    Phase carrier, modulator;
    Biquad peak;
    return spanned_clip(
        {"hard growl", 4.0f, kHardGrowl}, rate, [&](std::uint64_t i, float t, const NoteSpan& span) {
            const float lfo = std::sin(37.699112f * t);
            // The peak's centre sweeps from 200 Hz to 2000 Hz with the LFO, at Q 3 and +12 dB.
            if (every_32nd(i)) {
                peak.set_coefficients(
                    Biquad::peaking(rate, 200.0f + 1800.0f * (0.5f + 0.5f * lfo), 3.0f, 12.0f));
            }
            const float f = note_frequency(span.note);
            const float p1 = carrier.step(f / rate);
            const float p2 = modulator.step(f / rate);
            const float x =
                std::tanh(4.0f * std::sin(kTwoPi * p1 + (7.0f + 5.0f * lfo) * std::sin(kTwoPi * p2)));
            return 0.15f * peak.process(x);
        });
}

TestClip wobble(float rate) {
    // A fixed saw frequency; the span's note is ignored.
    const float dt = 48.999424f / rate;
    Saw saw;
    Biquad s1, s2;
    return spanned_clip({"wobble", 4.0f, kWobble}, rate, [&](std::uint64_t i, float t, const NoteSpan&) {
        if (every_32nd(i)) {
            // m goes from 0 to 1 and back, so fc = 80 * 18.75^m sweeps between 80 Hz and 1500 Hz
            // through a resonant Q 6 section followed by a Q 0.7 section.
            const float m = 0.5f - 0.5f * std::cos(29.321531f * t);
            const float fc = 80.0f * std::pow(18.75f, m);
            s1.set_coefficients(Biquad::lowpass(rate, fc, 6.0f));
            s2.set_coefficients(Biquad::lowpass(rate, fc, 0.7f));
        }
        return s2.process(s1.process(0.3f * saw.next(dt)));
    });
}

TestClip reese(float rate) {
    Saw up, down;
    float up_dt = 0.0f, down_dt = 0.0f;
    std::optional<float> started_for;
    // A fixed 900 Hz lowpass pair; s2 starts as a copy of s1.
    Biquad s1 = Biquad::lowpass(rate, 900.0f, 0.7f);
    Biquad s2 = s1;
    const auto voice = [&](std::uint64_t, float, const NoteSpan& span) {
        // The saws are restarted and their increments set only when the span's note changes.
        // started_for begins empty, so the first span always sets them up.
        if (started_for != span.note) {
            const float f = note_frequency(span.note);
            up = Saw{};
            down = Saw{};
            // The two saws run slightly above and below the note and beat against each other.
            up_dt = f * 1.0034717f / rate;
            down_dt = f * 0.99654025f / rate;
            started_for = span.note;
        }
        return s2.process(s1.process(0.3f * (up.next(up_dt) + down.next(down_dt))));
    };
    // One fade over the whole run, so the note change at 2 s has none.
    const auto gate = [](float t, const NoteSpan&) {
        return fade_gate(t, kReese.front().start, kReese.back().end);
    };
    return spanned_clip({"reese", 4.0f, kReese}, rate, voice, gate);
}

TestClip formant(float rate) {
    // The sine and the saw share one fixed frequency and ignore the span's note.
    const float dt = 41.20344f / rate;
    Phase sine;
    Saw saw;
    Biquad s1, s2;
    return spanned_clip({"formant", 4.0f, kFormant}, rate, [&](std::uint64_t i, float t, const NoteSpan&) {
        if (every_32nd(i)) {
            // Two +18 dB, Q 4 peaks sweep together, one from 300 to 800 Hz and the other from 900
            // to 1800 Hz.
            const float m = 0.5f + 0.5f * std::sin(9.424778f * t);
            s1.set_coefficients(Biquad::peaking(rate, 300.0f + 500.0f * m, 4.0f, 18.0f));
            s2.set_coefficients(Biquad::peaking(rate, 900.0f + 900.0f * m, 4.0f, 18.0f));
        }
        const float ps = sine.step(dt);
        const float x = 0.05f * saw.next(dt);
        return 0.4f * s2.process(s1.process(x)) + 0.06f * std::sin(kTwoPi * ps);
    });
}

// The sound ignores the span table: one note from 0.1 s to 3.0 s gliding down five semitones in 60 ms at
// 1.0 s. Its truth marks the whole first 100 ms after the glide starts as a transition.
TestClip slide(float rate) {
    // The clip is 3.2 s long and the sound stops at 3.0 s, leaving a silent tail.
    const std::uint64_t n = clip_length(3.2f, rate);
    TestClip clip;
    clip.name = "808 slide";
    clip.samples.assign(n, 0.0f);
    Phase phase;
    for (std::uint64_t i = 0; i < n; ++i) {
        const float t = sample_time(i, rate);
        if (!(0.1f <= t && t < 3.0f)) continue;
        // The note glides linearly in semitones from 36 to 31 over 60 ms after 1.0 s, then holds;
        // t = 1.03 gives 33.5.
        const float note = t < 1.0f ? 36.0f : 36.0f - 5.0f * std::fmin(1.0f, (t - 1.0f) / 0.06f);
        const float p = phase.step(note_frequency(note) / rate);
        // The level decays with a 2.5 s time constant counted from 0.1 s.
        clip.samples[i] = 0.6f * std::exp(-(t - 0.1f) / 2.5f) * std::tanh(2.0f * std::sin(kTwoPi * p)) *
                          fade_gate(t, 0.1f, 3.0f);
    }
    clip.truth = truth_labels(kSlide, rate, n);
    // The span in kSlide that starts at 1.0 s already marks 30 ms as Transition; this loop widens
    // that to 100 ms, with note 0.
    for (std::uint64_t i = 0; i < n; ++i) {
        const float t = sample_time(i, rate);
        if (1.0f <= t && t < 1.1f) clip.truth[i] = {LabelKind::Transition, 0.0f};
    }
    return clip;
}

TestClip layered(float rate) {
    const float f = 43.65353f;
    Phase p1, p2, p3;
    // A fixed seed, so every call yields the same noise and the same clip.
    Noise noise{0x9E3779B9u};
    return spanned_clip({"layered", 4.0f, kLayered}, rate, [&](std::uint64_t, float t, const NoteSpan&) {
        const float a = p1.step(f / rate);
        const float b = p2.step(2.0f * f / rate);
        const float c = p3.step(3.0f * f / rate);
        const float lfo = std::sin(12.566371f * t);
        const float fm = std::tanh(2.0f * std::sin(kTwoPi * b + (2.0f + 2.0f * lfo) * std::sin(kTwoPi * c)));
        // Mixes an FM tone on the second and third harmonics, a sine at the fundamental and
        // low-level noise.
        return 0.35f * fm + 0.3f * std::sin(kTwoPi * a) + 0.05f * noise.next();
    });
}

// The amplitude rises linearly from 0 to 0.6 over 3 s through a 600 Hz lowpass pair. Having no
// spans, every sample is labelled Silent.
TestClip noise_riser(float rate) {
    const std::uint64_t n = clip_length(3.0f, rate);
    TestClip clip;
    clip.name = "noise riser";
    clip.samples.assign(n, 0.0f);
    Noise noise{0x12345678u};
    Biquad s1 = Biquad::lowpass(rate, 600.0f, 0.7f);
    Biquad s2 = s1;
    for (std::uint64_t i = 0; i < n; ++i) {
        const float t = sample_time(i, rate);
        clip.samples[i] = s2.process(s1.process(t / 3.0f * 0.6f * noise.next()));
    }
    clip.truth = truth_labels({}, rate, n);
    return clip;
}

}  // namespace

float fade_gate(float t, float start, float end) noexcept {
    // Linear 5 ms ramps at both ends. With start 0.1, t = 0.1025 gives 0.5; outside [start, end]
    // one factor is 0, and a span shorter than 10 ms never reaches 1.
    return unit((t - start) / 0.005f) * unit((end - t) / 0.005f);
}

std::vector<TruthLabel> truth_labels(std::span<const NoteSpan> spans, float sample_rate,
                                     std::uint64_t count) {
    std::vector<TruthLabel> labels(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const float t = sample_time(i, sample_rate);
        const NoteSpan* span = span_at(spans, t);
        if (span == nullptr) {
            labels[i] = {LabelKind::Silent, 0.0f};
        } else if (t - span->start < 0.03f) {
            labels[i] = {LabelKind::Transition, 0.0f};
        } else {
            labels[i] = {LabelKind::Note, span->note};
        }
    }
    return labels;
}

std::vector<TestClip> test_clips(float sample_rate) {
    std::vector<TestClip> bank;
    // Eight clips in a fixed order.
    bank.reserve(8);
    bank.push_back(growl(sample_rate));
    bank.push_back(hard_growl(sample_rate));
    bank.push_back(wobble(sample_rate));
    bank.push_back(reese(sample_rate));
    bank.push_back(formant(sample_rate));
    bank.push_back(slide(sample_rate));
    bank.push_back(layered(sample_rate));
    bank.push_back(noise_riser(sample_rate));
    return bank;
}

}  // namespace lowmoss::dsp
