/*
 * Scores a NoteTracker against per-sample truth labels. score_tracker runs a fresh tracker over
 * the samples and then over latency zeros. It lines each output up with the label latency samples
 * earlier and counts misses and wrong notes over labelled samples. count_true_runs gives the
 * number of notes in the labels, so any tracker starts beyond it count as extra notes per second.
 */
#include "lowmoss/dsp/scoring.hpp"

#include <cmath>

namespace lowmoss::dsp {

std::uint64_t count_true_runs(std::span<const TruthLabel> truth) noexcept {
    std::uint64_t runs = 0;
    bool inside = false;
    float last = 0.0f;
    for (const TruthLabel& label : truth) {
        if (label.kind == LabelKind::Note) {
            // A run begins after silence or when the labelled value changes; other label kinds
            // neither start nor end one. Note 60, Note 60, Silent, Note 60, Note 62 gives 3.
            if (!inside || label.value != last) ++runs;
            inside = true;
            last = label.value;
        } else if (label.kind == LabelKind::Silent) {
            inside = false;
        }
    }
    return runs;
}

lowmoss::Result<TrackerScore> score_tracker(float sample_rate, const TrackerConfig& config,
                                            const TrackerSettings& settings, std::span<const float> samples,
                                            std::span<const TruthLabel> truth) {
    lowmoss::Result<NoteTracker> made = NoteTracker::create(sample_rate, config);
    if (!made.ok()) return made.error();
    NoteTracker& tracker = *made;
    tracker.set_settings(settings);

    const std::uint64_t latency = tracker.latency();
    const std::uint64_t n = samples.size();
    float note = 0.0f;
    std::uint64_t starts = 0;
    std::uint64_t scored = 0, wrong = 0, missed = 0;
    // The latency extra zeros flush the tracker's delay, so the last real samples still get
    // scored.
    for (std::uint64_t j = 0; j < latency + n; ++j) {
        tracker.process(j < n ? samples[j] : 0.0f, note, starts);
        if (j < latency) continue;
        const std::uint64_t k = j - latency;
        if (k >= truth.size()) continue;
        // With Audio as the source, a note counts as sounding only while confident; other sources
        // need only active.
        const bool sounding =
            tracker.active() && (tracker.settings().source != PitchSource::Audio || tracker.confident());
        const TruthLabel& label = truth[k];
        if (label.kind == LabelKind::Silent) {
            ++scored;
            if (sounding) ++wrong;
        } else if (label.kind == LabelKind::Note) {
            ++scored;
            if (!sounding) {
                ++missed;
            } else if (std::fabs(note - label.value) > 0.5f) {
                ++wrong;
            }
        }
    }

    TrackerScore score;
    score.duration_s = static_cast<float>(n) / sample_rate;
    // No samples, no time: report no rate rather than dividing by zero.
    if (score.duration_s > 0.0f) {
        const std::uint64_t runs = count_true_runs(truth);
        // Clamped at zero: fewer starts than true runs gives no extra notes rather than a wrapped
        // unsigned difference.
        const std::uint64_t extra = starts > runs ? starts - runs : 0;
        score.extra_notes_per_s = truth.empty() ? 0.0f : static_cast<float>(extra) / score.duration_s;
        score.notes_per_s = static_cast<float>(starts) / score.duration_s;
    }
    if (scored > 0) {
        score.wrong_note_rate = static_cast<float>(wrong) / static_cast<float>(scored);
        score.miss_rate = static_cast<float>(missed) / static_cast<float>(scored);
    }
    return score;
}

}  // namespace lowmoss::dsp
