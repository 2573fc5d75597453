#include <algorithm>
#include <cmath>
#include <span>

#include "lowmoss/dsp/numeric.hpp"
#include "tamberlo/core/ring.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {

namespace {

constexpr double kDefaultTempo = 140.0;
constexpr double kBeatEpsilon = 1e-9;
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

}  // namespace

lowmoss::Result<Take> capture(const Ring& ring, std::uint32_t bars) {
    const float sample_rate = ring.sample_rate();
    const double sr = sample_rate;
    // The position first: the history read after it may hold entries stamped later, never fewer.
    const std::uint64_t written = ring.written();
    const std::vector<TransportEntry> history = ring.transport_history();

    std::optional<std::size_t> reference;
    for (std::size_t i = history.size(); i-- > 0;) {
        if (history[i].frame <= written) {
            reference = i;
            break;
        }
    }
    double tempo = kDefaultTempo;
    std::uint32_t numerator = 4;
    std::uint32_t denominator = 4;
    bool playing = false;
    if (reference) {
        const TransportState& s = history[*reference].state;
        tempo = s.tempo;
        numerator = s.numerator;
        denominator = s.denominator;
        playing = s.playing;
    }
    const double beats_per_bar = static_cast<double>(std::max<std::uint32_t>(numerator, 1)) * 4.0 /
                                 static_cast<double>(std::max<std::uint32_t>(denominator, 1));
    const double beats = static_cast<double>(bars) * beats_per_bar;

    double start_frame = 0.0;
    std::uint64_t end = 0;
    std::vector<TempoPoint> map;
    if (playing) {
        const TransportEntry& e = history[*reference];
        const auto run = playing_run(history, *reference, sr);
        const double now = e.state.beat + (static_cast<double>(written) - static_cast<double>(e.frame)) / sr *
                                              e.state.tempo / 60.0;
        const double end_bar = std::floor(now / beats_per_bar + kBeatEpsilon) * beats_per_bar;
        const double start_bar = end_bar - beats;
        end = lowmoss::dsp::round_saturating_unsigned<std::uint64_t>(frame_of_beat(run, end_bar, sr));
        start_frame = frame_of_beat(run, start_bar, sr);
        const auto playing_entries = static_cast<std::size_t>(std::count_if(
            history.begin(), history.end(), [](const TransportEntry& q) { return q.state.playing; }));
        map = tempo_map(run, start_bar, end_bar, start_frame, sr, run.size() != playing_entries);
    } else {
        end = written;
        start_frame = static_cast<double>(written) - beats * 60.0 / tempo * sr;
        map.push_back(TempoPoint{0.0, 0.0, tempo});
    }

    if (start_frame < 0.0) return lowmoss::make_error(kNotEnoughAudio);
    const std::uint64_t start = lowmoss::dsp::round_saturating_unsigned<std::uint64_t>(start_frame);
    if (end < start || end - start > ring.capacity()) return lowmoss::make_error(kTooLongForRing);

    auto copied = ring.copy_range(start, end);
    if (!copied) return copied.error();
    return Take::create(std::move(copied).value(), sample_rate, bars, numerator, denominator, std::move(map),
                        playing);
}

}  // namespace tamberlo
