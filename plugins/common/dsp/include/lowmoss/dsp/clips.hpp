// Eight synthetic bass clips with per-sample truth labels, for scoring the note tracker. Each clip is
// synthesised from a fixed recipe at the caller's sample rate (32-bit float throughout), so two builds
// at the same rate give identical clips.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lowmoss::dsp {

// One row of a note table: `note` sounds for start <= t < end (seconds).
struct NoteSpan {
    float start = 0.0f;
    float end = 0.0f;
    float note = 0.0f;  // MIDI note number
};

enum class LabelKind : std::uint32_t {
    Note = 0,        // `value` is the MIDI note that should sound
    Silent = 1,      // no pitched note should sound
    Transition = 2,  // an onset or glide, not scored
};

struct TruthLabel {
    LabelKind kind = LabelKind::Silent;
    float value = 0.0f;  // meaningful for Note only

    bool operator==(const TruthLabel&) const = default;
};

struct TestClip {
    std::vector<float> samples;     // mono
    std::vector<TruthLabel> truth;  // one per sample
    std::string_view name;          // static text
};

// The bank, in this order: "growl", "hard growl", "wobble", "reese", "formant", "808 slide", "layered",
// "noise riser". A sample rate of 0, below 0 or NaN gives empty clips.
std::vector<TestClip> test_clips(float sample_rate);

// `count` labels: sample i (at t = i / sample_rate) takes the first span holding t; the first 30 ms of a
// span are Transition, the rest Note with the span's note; a time in no span is Silent.
std::vector<TruthLabel> truth_labels(std::span<const NoteSpan> spans, float sample_rate, std::uint64_t count);

// The gain of the 5 ms fades at both ends of a span: 1 inside, falling to 0 at start and at end.
float fade_gate(float t, float start, float end) noexcept;

}  // namespace lowmoss::dsp
