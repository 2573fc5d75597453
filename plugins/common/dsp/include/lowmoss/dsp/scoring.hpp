// Scores the note tracker against a clip's truth labels, sample by sample.
#pragma once

#include <span>

#include "lowmoss/dsp/clips.hpp"
#include "lowmoss/dsp/tracker.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::dsp {

struct TrackerScore {
    float duration_s = 0.0f;         // the clip's length in seconds
    float extra_notes_per_s = 0.0f;  // note starts beyond the number of true note runs, per second
    float notes_per_s = 0.0f;        // note starts per second
    float wrong_note_rate = 0.0f;    // share of scored samples with a wrong or unwanted sounding note
    float miss_rate = 0.0f;          // share of scored samples whose true note did not sound
};

// Runs a new tracker with `config` and `settings` over `samples` (then over `latency` zeros, so the
// last sample is judged too) and compares its output, latency-aligned, with `truth`; the two may differ
// in length. Transition labels are not scored. A clip of no samples has per-second figures of 0, and no
// scored labels give rates of 0. Fails only when the tracker refuses the configuration.
lowmoss::Result<TrackerScore> score_tracker(float sample_rate, const TrackerConfig& config,
                                            const TrackerSettings& settings, std::span<const float> samples,
                                            std::span<const TruthLabel> truth);

// Runs of Note labels: a new note, or the same note after a Silent label, starts a run; Transition
// labels neither end nor start one.
std::uint64_t count_true_runs(std::span<const TruthLabel> truth) noexcept;

}  // namespace lowmoss::dsp
