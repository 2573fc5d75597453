#include <algorithm>
#include <cmath>
#include <span>

#include "lowmoss/numeric.hpp"
#include "musical_time.hpp"
#include "tamberlo/core/ring.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {

namespace {

constexpr double kTempoEpsilon = 1e-6;
// A playing entry more than this many beats away from where its predecessor's tempo puts it starts a
// new run of playing (a locate or a jump while playing).
constexpr double kRunTolerance = 1.0;

bool continues_run(const TransportEntry& previous, const TransportEntry& next, double sr) {
    if (!previous.state.playing || !next.state.playing) return false;
    if (next.state.beat < previous.state.beat) return false;
    const double seconds = (static_cast<double>(next.frame) - static_cast<double>(previous.frame)) / sr;
    const double predicted = previous.state.beat + previous.state.tempo * seconds / 60.0;
    return std::fabs(next.state.beat - predicted) <= kRunTolerance;
}

// The continuous stretch of playing entries around the playing entry `at`. After a stop and rewind or a
// host loop the history holds several such runs, and only the one being played maps beats to frames.
std::span<const TransportEntry> playing_run(const std::vector<TransportEntry>& history, std::size_t at,
                                            double sr) {
    std::size_t first = at;
    while (first > 0 && continues_run(history[first - 1], history[first], sr)) --first;
    std::size_t last = at;
    while (last + 1 < history.size() && continues_run(history[last], history[last + 1], sr)) ++last;
    return std::span<const TransportEntry>(history).subspan(first, last - first + 1);
}

// The ring frame of beat x through the run: from the newest entry at or before x, else extrapolated
// from the run's first entry.
double frame_of_beat(std::span<const TransportEntry> run, double x, double sr) {
    const TransportEntry* p = &run.front();
    for (const TransportEntry& q : run) {
        if (q.state.beat <= x + kBeatEpsilon) p = &q;
    }
    return (x - p->state.beat) * 60.0 / p->state.tempo * sr + static_cast<double>(p->frame);
}

// The point at the start bar, from an entry at or before it (or, extrapolated, after it).
TempoPoint start_point(const TransportEntry& q, double start_bar, double start_frame, double sr) {
    return TempoPoint{
        (start_bar - q.state.beat) * 60.0 / q.state.tempo * sr + static_cast<double>(q.frame) - start_frame,
        0.0, q.state.tempo};
}

// One point per tempo the run reports inside [start bar, end bar), the first at the start bar. When the
// run began after the start bar and is not the history's only run, the start point is extrapolated from
// its first entry, the same entry the start frame came from.
std::vector<TempoPoint> tempo_map(std::span<const TransportEntry> run, double start_bar, double end_bar,
                                  double start_frame, double sr, bool extrapolate_start) {
    std::vector<TempoPoint> map;
    if (extrapolate_start && run.front().state.beat - start_bar > 0.0) {
        map.push_back(start_point(run.front(), start_bar, start_frame, sr));
    }
    for (const TransportEntry& q : run) {
        if (q.state.beat >= end_bar) break;
        const double d = q.state.beat - start_bar;
        if (d <= 0.0) {
            map.assign(1, start_point(q, start_bar, start_frame, sr));
        } else if (map.empty() || std::fabs(map.back().bpm - q.state.tempo) > kTempoEpsilon) {
            map.push_back(TempoPoint{static_cast<double>(q.frame) - start_frame, d, q.state.tempo});
        }
    }
    if (map.empty()) map.push_back(TempoPoint{0.0, 0.0, kDefaultTempo});
    return map;
}

// The reading a capture is cut under: the newest entry stamped at or before the write position (the
// history may hold later ones), or, without one, 140 BPM at beat 0 in 4/4, stopped.
constexpr TransportState kNoReading{kDefaultTempo, 0.0, 4, 4, false};

std::optional<std::size_t> reference_entry(const std::vector<TransportEntry>& history,
                                           std::uint64_t written) {
    for (std::size_t i = history.size(); i-- > 0;) {
        if (history[i].frame <= written) return i;
    }
    return std::nullopt;
}

// Where a take lies in the ring before it is rounded to whole frames, with its tempo map.
struct Placement {
    double start_frame = 0.0;  // may be negative: not recorded yet
    std::uint64_t end = 0;
    std::vector<TempoPoint> tempo_map;
};

// The `beats` before the last bar line at or before the write position, on the host's bar grid of the
// playing run that holds the reference entry.
Placement on_the_bar_grid(const std::vector<TransportEntry>& history, std::size_t reference,
                          std::uint64_t written, double beats, double sr) {
    const TransportEntry& e = history[reference];
    const double per_bar = e.state.beats_per_bar();
    const auto run = playing_run(history, reference, sr);
    const double now = e.state.beat + (static_cast<double>(written) - static_cast<double>(e.frame)) / sr *
                                          e.state.tempo / 60.0;
    const double end_bar = std::floor(now / per_bar + kBeatEpsilon) * per_bar;
    const double start_bar = end_bar - beats;
    Placement placement;
    placement.end = lowmoss::round_saturating_unsigned<std::uint64_t>(frame_of_beat(run, end_bar, sr));
    placement.start_frame = frame_of_beat(run, start_bar, sr);
    const auto playing_entries = static_cast<std::size_t>(std::count_if(
        history.begin(), history.end(), [](const TransportEntry& q) { return q.state.playing; }));
    placement.tempo_map =
        tempo_map(run, start_bar, end_bar, placement.start_frame, sr, run.size() != playing_entries);
    return placement;
}

// The newest `beats` of audio at the reading's tempo.
Placement newest_audio(const TransportState& state, std::uint64_t written, double beats, double sr) {
    return Placement{static_cast<double>(written) - beats * 60.0 / state.tempo * sr,
                     written,
                     {TempoPoint{0.0, 0.0, state.tempo}}};
}

// The ring frames [start, end) of a capture of `bars` bars and what the take records about them.
struct BarWindow {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint32_t numerator = 4;
    std::uint32_t denominator = 4;
    std::vector<TempoPoint> tempo_map;
    bool bar_aligned = false;
};

// The window of the take that `bars` bars make at the write position `written`, or why there is none
// ("Not enough audio...", "Too long for the recording buffer...").
lowmoss::Result<BarWindow> bar_window(const std::vector<TransportEntry>& history, std::uint64_t written,
                                      double sr, std::uint64_t capacity, std::uint32_t bars) {
    const std::optional<std::size_t> reference = reference_entry(history, written);
    const TransportState state = reference ? history[*reference].state : kNoReading;
    const double beats = static_cast<double>(bars) * state.beats_per_bar();
    Placement placement = state.playing ? on_the_bar_grid(history, *reference, written, beats, sr)
                                        : newest_audio(state, written, beats, sr);

    if (placement.start_frame < 0.0) return lowmoss::make_error(kNotEnoughAudio);
    const std::uint64_t start = lowmoss::round_saturating_unsigned<std::uint64_t>(placement.start_frame);
    if (placement.end < start || placement.end - start > capacity)
        return lowmoss::make_error(kTooLongForRing);
    BarWindow window;
    window.start = start;
    window.end = placement.end;
    window.numerator = state.numerator;
    window.denominator = state.denominator;
    window.tempo_map = std::move(placement.tempo_map);
    window.bar_aligned = state.playing;
    return window;
}

}  // namespace

lowmoss::Result<Take> capture(const Ring& ring, std::uint32_t bars) {
    // The position first: the history read after it may hold entries stamped later, never fewer.
    const std::uint64_t written = ring.written();
    const std::vector<TransportEntry> history = ring.transport_history();
    auto window = bar_window(history, written, ring.sample_rate(), ring.capacity(), bars);
    if (!window) return window.error();
    auto copied = ring.copy_range(window->start, window->end);
    if (!copied) return copied.error();
    return Take::create(std::move(copied).value(), ring.sample_rate(), bars, window->numerator,
                        window->denominator, std::move(window->tempo_map), window->bar_aligned);
}

}  // namespace tamberlo
