/*
 * Builds a take's cut list and keeps its slices in step with it. reslice makes cuts from detected
 * onsets or from a beat grid, while add_boundary and remove_boundary edit one cut each. All three
 * pass the new list to replace_cuts, which installs it and rebuilds the slices, restoring the old
 * cuts and slices if the rebuild throws. reslice's lists are sorted, free of repeats, and run from
 * 0 to the frame count.
 */
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "lowmoss/numeric.hpp"
#include "tamberlo/core/onsets.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {

namespace {

// Puts in new cuts and the slices they make. Should rebuilding the slices throw (memory running out
// in the middle of a click), the take keeps its old cuts and slices, so its invariants hold.
void replace_cuts(Take& take, std::vector<std::uint64_t> cuts, NoteThreads threads) {
    // Copied before the swap, because rebuild_slices moves the slices out before reserving room
    // for the new ones.
    std::vector<Slice> old_slices = take.slices;
    std::vector<std::uint64_t> old_cuts = std::exchange(take.boundaries, std::move(cuts));
    try {
        take.rebuild_slices(threads);
    } catch (...) {
        take.boundaries = std::move(old_cuts);
        take.slices = std::move(old_slices);
        throw;
    }
}

}  // namespace

void Take::reslice(const Settings& settings, NoteThreads threads) {
    using lowmoss::round_saturating_unsigned;
    const std::uint64_t frames = frame_count();
    std::vector<std::uint64_t> cuts;
    // Transient mode cuts at detected onsets at the chosen sensitivity; otherwise cuts fall on an
    // even grid of beat fractions.
    if (settings.mode == Mode::Transient) {
        cuts = detect_stereo_onsets(std::span<const float>(samples.data(), 2 * frames), sample_rate,
                                    settings.sensitivity);
    } else {
        const double per_beat = static_cast<double>(slices_per_beat(settings.division));
        // With 8 beats at 2 slices per beat there are 16 lines, giving cuts at beats 0.5, 1.0 and
        // so on up to 7.5, each rounded to a frame.
        const std::uint64_t lines = round_saturating_unsigned<std::uint64_t>(total_beats() * per_beat);
        if (lines > 1) cuts.reserve(lines - 1);
        for (std::uint64_t i = 1; i < lines; ++i) {
            cuts.push_back(
                round_saturating_unsigned<std::uint64_t>(beat_to_frame(static_cast<double>(i) / per_beat)));
        }
    }
    // The two ends are added, then sorting and std::unique drop repeats, and anything past the
    // last frame is cut off, so a rounded cut beyond the end cannot add a slice.
    cuts.push_back(0);
    cuts.push_back(frames);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.erase(std::upper_bound(cuts.begin(), cuts.end(), frames), cuts.end());
    replace_cuts(*this, std::move(cuts), threads);
}

bool Take::add_boundary(std::uint64_t frame, NoteThreads threads) {
    const std::uint64_t frames = frame_count();
    // 5 ms, and never less than a frame, so that a cut never doubles an existing one.
    const std::uint64_t min_distance =
        std::max<std::uint64_t>(1, lowmoss::saturating_unsigned<std::uint64_t>(0.005f * sample_rate));
    // Cuts at 0 or at or past the end are refused; at 48000 Hz the minimum distance to every
    // boundary, ends included, is 240 frames.
    if (frame == 0 || frame >= frames) return false;
    for (const std::uint64_t b : boundaries) {
        const std::uint64_t distance = frame > b ? frame - b : b - frame;
        if (distance < min_distance) return false;
    }
    std::vector<std::uint64_t> cuts = boundaries;
    // Inserting at lower_bound keeps the list sorted.
    cuts.insert(std::lower_bound(cuts.begin(), cuts.end(), frame), frame);
    replace_cuts(*this, std::move(cuts), threads);
    return true;
}

bool Take::remove_boundary(std::uint64_t frame, NoteThreads threads) {
    // Only inner cuts are candidates, so both ends stay. Ties keep the earlier cut because of the
    // strict <: with {0,100,300,400} and frame 200, cut 100 is removed.
    if (slices.size() < 2 || boundaries.size() < 3) return false;
    std::size_t nearest = 1;
    std::uint64_t best = 0;
    for (std::size_t i = 1; i + 1 < boundaries.size(); ++i) {
        const std::uint64_t b = boundaries[i];
        const std::uint64_t distance = frame > b ? frame - b : b - frame;
        if (i == 1 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    std::vector<std::uint64_t> cuts = boundaries;
    cuts.erase(cuts.begin() + static_cast<std::ptrdiff_t>(nearest));
    replace_cuts(*this, std::move(cuts), threads);
    return true;
}

}  // namespace tamberlo
