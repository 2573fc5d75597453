#include "slice_notes.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

#include "lowmoss/dsp/yin.hpp"
#include "lowmoss/numeric.hpp"
#include "note_windows.hpp"
#include "tamberlo/core/note_thread_pool.hpp"

namespace tamberlo {

namespace {

// A thread's share must outweigh starting and joining it (tens of microseconds) many times over: a
// few milliseconds of YIN on one core of a current desktop processor. Below two shares the job stays
// on the calling thread (a one-bar take at 48 kHz and 120 BPM, whatever its slicing).
constexpr double kWorkPerThread = 50e6;

// The lag range of the slice labeller's detector: down to 35 Hz.
std::uint64_t slice_detector_lag(float sample_rate) noexcept {
    return lowmoss::saturating_unsigned<std::uint64_t>(sample_rate / 35.0f) + 4;
}

// The detector and mono window of one member of the team.
struct NoteWorker {
    lowmoss::dsp::YinDetector detector;
    std::size_t mix_length = 0;
    std::unique_ptr<float[]> mix;

    NoteWorker(std::uint64_t max_lag, float sample_rate)
        : detector(max_lag),
          mix_length(longest_note_window(detector.buffer().size(), sample_rate)),
          mix(std::make_unique_for_overwrite<float[]>(mix_length)) {}
};

}  // namespace

std::size_t note_thread_count(NoteThreads threads, double work, std::size_t slices) noexcept {
    std::size_t count = threads.count;
    if (count == 0) {
        // Whole shares only: less than two shares' work stays on the calling thread.
        const double shares = std::min(work / kWorkPerThread, static_cast<double>(kMaxTeamThreads));
        count = std::min(team_threads_available(), static_cast<std::size_t>(shares));
    }
    return std::clamp<std::size_t>(std::min(count, slices), 1, kMaxTeamThreads);
}

std::vector<std::optional<std::uint8_t>> detect_slice_notes(const Take& take, NoteThreads threads,
                                                            ThreadStarter start) {
    const std::size_t slices = take.boundaries.size() >= 2 ? take.boundaries.size() - 1 : 0;
    std::vector<std::optional<std::uint8_t>> notes(slices);
    if (slices == 0) return notes;
    const float sample_rate = take.sample_rate;
    const std::uint64_t max_lag = slice_detector_lag(sample_rate);
    const std::uint64_t frames = take.frame_count();
    // Clamped like Take::mono: boundaries always lie within the take.
    const auto range = [&](std::size_t i) {
        const std::uint64_t b = std::min(take.boundaries[i + 1], frames);
        return std::pair{std::min(take.boundaries[i], b), b};
    };

    // Made here, so that memory running out throws on the calling thread before any thread starts.
    std::vector<NoteWorker> workers;
    workers.reserve(kMaxTeamThreads);
    workers.emplace_back(max_lag, sample_rate);

    // A window of n samples costs about (n / 2)^2 multiply-adds: its window and its lag range are both
    // half of it.
    const std::size_t buffer_length = workers.front().detector.buffer().size();
    double work = 0.0;
    for (std::size_t i = 0; i < slices; ++i) {
        const auto [a, b] = range(i);
        const NoteWindows windows = note_windows(b - a, buffer_length, sample_rate);
        const double half = 0.5 * static_cast<double>(windows.length);
        work += static_cast<double>(windows.count) * half * half;
    }
    const std::size_t team = note_thread_count(threads, work, slices);
    while (workers.size() < team) workers.emplace_back(max_lag, sample_rate);

    // Slices are taken one at a time, so a thread held up by other work leaves its share to the rest.
    // Each note goes to its own cell; the joins, or the pool's lock, publish them to the calling thread.
    std::atomic<std::size_t> next{0};
    const TeamWork take_slices = [&](std::size_t member) {
        NoteWorker& worker = workers[member];
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < slices;) {
            const auto [a, b] = range(i);
            notes[i] = stereo_slice_note(worker.detector, take.samples.data() + 2 * a, b - a, sample_rate,
                                         std::span<float>(worker.mix.get(), worker.mix_length));
        }
    };
    if (threads.pool != nullptr) {
        threads.pool->run(team, take_slices);
    } else {
        run_as_team(team, take_slices, start);
    }
    return notes;
}

void Take::rebuild_slices(NoteThreads threads) {
    // Detected first: a failure leaves the take as it was.
    const auto notes = detect_slice_notes(*this, threads);
    std::vector<Slice> old = std::move(slices);
    slices.clear();
    slices.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::uint64_t start = boundaries[i];
        const auto same_start = std::lower_bound(old.begin(), old.end(), start,
                                                 [](const Slice& s, std::uint64_t f) { return s.start < f; });
        const bool exported =
            same_start != old.end() && same_start->start == start ? same_start->export_ : true;
        slices.push_back(Slice{start, boundaries[i + 1], notes[i], exported});
    }
}

}  // namespace tamberlo
