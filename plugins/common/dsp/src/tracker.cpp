/*
 * Tracks a single note from audio or MIDI. Input passes through two identical lowpass sections.
 * For audio sources, an envelope drives a gate with hysteresis and hold, and every decimation-th
 * filtered sample enters a ring that is unrolled and pitch-detected on each hop. Gate changes and
 * MIDI notes are queued with their sample time and applied latency samples later, matching the
 * analysis window that covers them. Hops and events end in start, follow or clear_note_state,
 * which write the caller's note and start count through Cells.
 */
#include "lowmoss/dsp/tracker.hpp"

#include <algorithm>
#include <cmath>

#include "lowmoss/numeric.hpp"

namespace lowmoss::dsp {

namespace {

constexpr float kButterworthQ = 0.70710677f;  // 1/sqrt 2
constexpr float kSameNote = 0.7f;             // semitones: closer is the same note (a bend at most)
constexpr float kAgree = 0.5f;                // semitones: candidates this close agree
constexpr float kClarity = 0.5f;              // YIN clarity below this is unclear
constexpr float kGateHysteresisDb = 6.0f;

// Rejects zero, negatives, NaN and infinities.
bool positive_finite(float v) noexcept {
    return v > 0.0f && std::isfinite(v);
}

// max(2, round(ms / hop_ms)) and the like, saturated into 32 bits.
std::uint32_t analyses_for(float ms, float hop_ms, float least) noexcept {
    return saturating_unsigned<std::uint32_t>(max_ignoring_nan(least, round_half_away(ms / hop_ms)));
}

// Turns rates into sample counts. decimation is input samples per analysis sample and max_lag is
// the longest period at min_freq. window is 2*max_lag+3 analysis samples and latency is that
// window in input samples. For example, sr 48000, analysis_rate 8000 and min_freq 40 give
// decimation 6, max_lag 200, window 403 and latency 2418.
lowmoss::Result<TrackerTiming> derive_timing(float sr, const TrackerConfig& config) {
    if (!positive_finite(sr)) return lowmoss::make_error("invalid sample rate");
    if (!positive_finite(config.analysis_rate)) return lowmoss::make_error("invalid analysis rate");
    if (!positive_finite(config.min_freq)) return lowmoss::make_error("invalid minimum frequency");
    TrackerTiming t;
    t.decimation =
        std::max<std::uint64_t>(1, round_saturating_unsigned<std::uint64_t>(sr / config.analysis_rate));
    if (t.decimation > NoteTracker::kMaxLatency) return lowmoss::make_error("analysis window too long");
    t.analysis_rate = sr / static_cast<float>(t.decimation);
    t.max_lag = saturating_unsigned<std::uint64_t>(std::ceil(t.analysis_rate / config.min_freq));
    if (t.max_lag > NoteTracker::kMaxLatency) return lowmoss::make_error("analysis window too long");
    t.window = 2 * t.max_lag + 3;
    t.latency = t.window * t.decimation;  // both at most 2^25: no overflow
    if (t.latency > NoteTracker::kMaxLatency) return lowmoss::make_error("analysis window too long");
    // The hop is about 5 ms of analysis samples and at least one; 8000 Hz gives 40.
    t.hop = std::max<std::uint64_t>(1, saturating_unsigned<std::uint64_t>(5.0f * t.analysis_rate * 0.001f));
    const float hop_ms = static_cast<float>(t.hop) / t.analysis_rate * 1000.0f;
    // Confirmation counts convert milliseconds into hops. With 5 ms hops, 200 ms is 40 analyses,
    // 80 ms is 16, 40 ms is 8, and 20 ms allows 4 quiet hops.
    t.confirm_up = analyses_for(200.0f, hop_ms, 2.0f);
    t.confirm_down = analyses_for(80.0f, hop_ms, 2.0f);
    t.confirm_note = analyses_for(40.0f, hop_ms, 2.0f);
    t.miss_limit = analyses_for(20.0f, hop_ms, 1.0f);
    // Hold and release are counted in input samples because the gate runs at the full rate; 48000
    // Hz gives a 960-sample hold.
    t.hold = saturating_unsigned<std::uint64_t>(sr * 20.0f * 0.001f);
    const float e = std::exp(-1.0f / (30.0f * sr * 0.001f));
    t.release = (e - 1.0f) + 1.0f;  // rounded through e - 1, as the release has always been computed
    return t;
}

}  // namespace

// Fails with derive_timing's error before any buffer is allocated.
lowmoss::Result<NoteTracker> NoteTracker::create(float sample_rate, const TrackerConfig& config) {
    lowmoss::Result<TrackerTiming> timing = derive_timing(sample_rate, config);
    if (!timing.ok()) return timing.error();
    return NoteTracker(sample_rate, config, *timing);
}

NoteTracker::NoteTracker(float sample_rate, const TrackerConfig& config, const TrackerTiming& timing)
    : config_(config),
      timing_(timing),
      ring_(timing.window, 0.0f),
      window_(timing.window, 0.0f),
      yin_(timing.max_lag + 2) {
    const Biquad lowpass = Biquad::lowpass(sample_rate, config.lowpass_freq, kButterworthQ);
    input_ = {lowpass, lowpass};
}

void NoteTracker::set_settings(const TrackerSettings& settings) noexcept {
    // Switching source drops held notes, queued events and the note in progress, since apply_event
    // ignores events meant for another source. Changing only other settings keeps them.
    if (settings.source != settings_.source) {
        misses_ = 0;
        held_count_ = 0;
        queue_count_ = 0;
        clear_note_state();
    }
    settings_ = settings;
}

// Leaves the caller's note cell, current_ and the gate untouched.
void NoteTracker::clear_note_state() noexcept {
    candidate_ = {};
    active_ = false;
    unpitched_ = false;
    onset_pending_ = false;
    confident_ = false;
}

// Each sample runs in this order: filter it, update the gate for audio sources, store every
// decimation-th sample and analyse on each hop, then apply queued events that are latency samples
// old, then advance sample_count_. An event queued in this call fires exactly latency calls later.
void NoteTracker::process(float x, float& note, std::uint64_t& starts) noexcept {
    const Cells cells{note, starts};
    const float y = input_[1].process(input_[0].process(x));
    const bool midi = settings_.source == PitchSource::Midi;

    if (!midi) {
        const float magnitude = std::fabs(y);
        // A peak follower: it jumps up to any larger magnitude at once, otherwise it decays by
        // release each sample.
        envelope_ = envelope_ < magnitude ? magnitude : envelope_ * timing_.release;
        // The 1e-9 floor keeps log10 finite on silence, giving -180 dB.
        const float level = 20.0f * std::log10(max_ignoring_nan(std::fabs(envelope_), 1e-9f));
        if (level > settings_.threshold_db) {
            hold_counter_ = timing_.hold;
            if (!gate_open_) {
                gate_open_ = true;
                queue(TrackerEventKind::GateOpen, 0);
            }
        } else if (level < settings_.threshold_db - kGateHysteresisDb && gate_open_) {
            if (hold_counter_ > 0) {
                --hold_counter_;
            } else {
                gate_open_ = false;
                queue(TrackerEventKind::GateClose, 0);
            }
        }
    }

    if (++phase_ >= timing_.decimation) {
        phase_ = 0;
        ring_[write_pos_] = y;
        write_pos_ = (write_pos_ + 1) % timing_.window;
        if (++hop_counter_ >= timing_.hop) {
            hop_counter_ = 0;
            // Hops analyse only while a note is active or an onset is pending; MIDI never
            // analyses.
            if (!midi && (active_ || onset_pending_)) apply_hop(analyze(), cells);
        }
    }

    while (queue_count_ > 0 && queue_[queue_read_].time + timing_.latency <= sample_count_) {
        const TrackerEvent due = queue_[queue_read_];
        queue_read_ = (queue_read_ + 1) % kQueueSize;
        --queue_count_;
        apply_event(due, cells);
    }
    ++sample_count_;
}

void NoteTracker::queue(TrackerEventKind kind, std::uint8_t note) noexcept {
    if (queue_count_ == kQueueSize) {
        queue_read_ = (queue_read_ + 1) % kQueueSize;  // the oldest gives way
        queue_count_ = kQueueSize - 1;
    }
    queue_[(queue_read_ + queue_count_) % kQueueSize] = {sample_count_, kind, note};
    ++queue_count_;
}

void NoteTracker::note_on(std::uint8_t note) noexcept {
    // Clamped to the MIDI range 0..127.
    queue(TrackerEventKind::NoteOn, std::min<std::uint8_t>(note, 127));
}

void NoteTracker::note_off(std::uint8_t note) noexcept {
    queue(TrackerEventKind::NoteOff, std::min<std::uint8_t>(note, 127));
}

// Unrolls the ring oldest first: the part from write_pos_ on is the oldest. With window 5 and
// write_pos_ 2, it copies ring_[2..4] and then ring_[0..1].
NoteTracker::Analysis NoteTracker::analyze() noexcept {
    const auto split = static_cast<std::ptrdiff_t>(write_pos_);
    std::copy(ring_.begin() + split, ring_.end(), window_.begin());
    std::copy(ring_.begin(), ring_.begin() + split, window_.end() - split);

    // The oldest hop of the window is where a just-due onset lies.
    const std::uint64_t head = std::min<std::uint64_t>(timing_.window, timing_.hop);
    float energy = 0.0f;
    for (std::uint64_t k = 0; k < head; ++k) energy += window_[k] * window_[k];
    const float mean_square = energy / static_cast<float>(head);
    const float floor = std::pow(10.0f, (settings_.threshold_db - kGateHysteresisDb) / 20.0f);
    // The head is Quiet without running YIN when its mean square is below the squared gate-close
    // amplitude. A threshold of -40 dB gives a floor of 10^(-46/20), about 0.005.
    if (floor * floor > mean_square) return {Outcome::Quiet, 0.0f};

    const auto estimate = yin_.detect(window_, timing_.analysis_rate, config_.min_freq, config_.max_freq);
    if (!estimate || estimate->clarity < kClarity) return {Outcome::Unclear, 0.0f};
    // Converts frequency to MIDI note numbers: 440 Hz is 69 and each doubling adds 12. The 0.001
    // floor keeps log2 finite.
    const float v = 12.0f * std::log2(max_ignoring_nan(estimate->frequency, 0.001f) / 440.0f) + 69.0f;
    if (settings_.scale == Scale::Off) return {Outcome::Pitched, v};
    // Only the settings note's pitch class serves as root; note 62 gives root 2.
    return {Outcome::Pitched, quantize(settings_.scale, static_cast<std::uint8_t>(settings_.note % 12), v)};
}

// Hysteresis: confident_ drops below 0.3, rises above 0.6, and otherwise holds.
void NoteTracker::update_confidence(float c) noexcept {
    confidence_ = c;
    if (c < 0.3f && confident_) {
        confident_ = false;
    } else if (c > 0.6f && !confident_) {
        confident_ = true;
    }
}

// Begins a note: it resets smoothing and any candidate, trusts the note fully, and writes the
// caller's note and start count.
void NoteTracker::start(float v, Cells cells) noexcept {
    current_ = v;
    smoothed_ = v;
    candidate_ = {};
    active_ = true;
    unpitched_ = false;
    confidence_ = 1.0f;
    confident_ = true;
    cells.note = v;
    ++cells.starts;
}

// Sounding, but with no pitch to show: effects hold their last note.
void NoteTracker::hold_unpitched() noexcept {
    active_ = true;
    unpitched_ = true;
    confident_ = false;
    confidence_ = 0.0f;
}

// Quiet hops count toward miss_limit, while other hops reset it. A pending onset starts a fixed
// note, a detected pitch or an unpitched hold. FixedNote then ignores pitch, an unpitched hold
// waits for the first pitch, unclear hops erode confidence, and pitched hops go to follow.
void NoteTracker::apply_hop(const Analysis& a, Cells cells) noexcept {
    const bool fixed = settings_.source == PitchSource::FixedNote;
    if (a.outcome == Outcome::Quiet) {
        // Quiet before any note, or during an unpitched hold, changes nothing.
        if (!active_ || unpitched_) return;
        // With 5 ms hops miss_limit is 4, so four quiet hops in a row end the note.
        if (++misses_ >= timing_.miss_limit) {
            misses_ = 0;
            clear_note_state();
            onset_pending_ = true;  // analyses go on while the gate stays open
        } else {
            update_confidence(confidence_ * 0.85f);
        }
        return;
    }
    misses_ = 0;
    const bool pitched = a.outcome == Outcome::Pitched;
    if (onset_pending_) {
        onset_pending_ = false;
        if (fixed) {
            start(settings_.note, cells);
        } else if (pitched) {
            start(a.note, cells);
        } else {
            hold_unpitched();
        }
        return;
    }
    if (fixed) return;
    if (unpitched_) {
        if (pitched) start(a.note, cells);
        return;
    }
    if (!pitched) {
        update_confidence(confidence_ * 0.985f);
        return;
    }
    follow(a.note, cells);
}

// A reading within 0.7 semitone of current_ is the same note. With bends it moves current_ 30%
// toward the reading; without bends, a smoothed value must drift a quarter semitone before the
// note changes. Farther readings build a candidate that replaces the note only after enough
// agreeing analyses.
void NoteTracker::follow(float v, Cells cells) noexcept {
    const float d = v - current_;
    if (std::fabs(d) < kSameNote) {
        candidate_ = {};
        // Moves confidence halfway to 1: 0.4 becomes 0.7.
        update_confidence((1.0f - confidence_) * 0.5f + confidence_);
        if (settings_.bends) {
            current_ = current_ + 0.3f * d;
            cells.note = current_;
        } else {
            smoothed_ = smoothed_ + 0.2f * (v - smoothed_);
            if (std::fabs(smoothed_ - current_) >= 0.25f) {
                current_ = smoothed_;
                cells.note = current_;
            }
        }
        return;
    }

    const float k = round_half_away(d / 12.0f);
    // An octave is a whole number of octaves within 0.7 semitone. d = 11.8 gives k = 1 and is 0.2
    // off, so it counts as an octave up. d = -24.3 gives k = -2, an octave down.
    const bool octave = k != 0.0f && std::fabs(d - 12.0f * k) < kSameNote;
    const bool octave_up = octave && k > 0.0f;
    Candidate c = candidate_;
    const Candidate fresh{true, v, v, v, 1};
    if (settings_.bends) {
        // Any jump is accepted on the second agreeing analysis.
        if (c.pending && std::fabs(c.note - v) < kAgree) {
            start(v, cells);
            return;
        }
        c = fresh;
    } else {
        if (c.pending) {
            const float lowest = std::min(c.lowest, v);
            const float highest = std::max(c.highest, v);
            // Readings agree while together they span less than half a semitone; the candidate
            // value is their running mean.
            if (highest - lowest < kAgree) {
                c.count += 1;
                v = c.note + (v - c.note) / static_cast<float>(c.count);  // running mean
                c.lowest = lowest;
                c.highest = highest;
            } else {
                c = fresh;
            }
        } else {
            c = fresh;
        }
        const std::uint32_t required =
            octave_up ? timing_.confirm_up : (octave ? timing_.confirm_down : timing_.confirm_note);
        if (c.count >= required) {
            start(v, cells);
            return;
        }
        // Keeps the running mean, or the fresh reading, as the candidate value.
        c.note = v;
    }
    candidate_ = c;
    // An octave rise takes long to confirm; meanwhile the current note stays trusted.
    update_confidence(octave_up && !settings_.bends ? (1.0f - confidence_) * 0.5f + confidence_
                                                    : confidence_ * 0.85f);
}

// Removes the matching note and closes the gap, keeping held_ in press order; it returns false if
// the note is not held.
bool NoteTracker::take_held(std::uint8_t note) noexcept {
    auto* const begin = held_.begin();
    auto* const end = held_.begin() + held_count_;
    auto* const found = std::find(begin, end, note);
    if (found == end) return false;
    std::copy(found + 1, end, found);
    --held_count_;
    return true;
}

void NoteTracker::apply_event(const TrackerEvent& e, Cells cells) noexcept {
    const PitchSource source = settings_.source;
    switch (e.kind) {
        case TrackerEventKind::GateOpen: {
            if (source == PitchSource::Midi) return;
            const Analysis a = analyze();
            onset_pending_ = false;
            misses_ = 0;
            if (source == PitchSource::FixedNote) {
                start(settings_.note, cells);
            } else if (a.outcome == Outcome::Pitched) {
                start(a.note, cells);
            } else {
                hold_unpitched();
            }
            return;
        }
        case TrackerEventKind::GateClose:
            if (source == PitchSource::Midi) return;
            misses_ = 0;
            clear_note_state();  // the note cell keeps its value
            return;
        case TrackerEventKind::NoteOn:
            if (source != PitchSource::Midi) return;
            // A repeated note-on moves that note to the top instead of holding it twice.
            take_held(e.note);
            if (held_count_ == kHeldNotes) {
                std::copy(held_.begin() + 1, held_.end(), held_.begin());  // the oldest gives way
                --held_count_;
            }
            held_[held_count_++] = e.note;
            start(e.note, cells);
            return;
        case TrackerEventKind::NoteOff: {
            if (source != PitchSource::Midi) return;
            // Checked before removal: releasing the newest note falls back to the one pressed
            // before it, while releasing an older one leaves the sounding note alone.
            const bool was_top = held_count_ > 0 && held_[held_count_ - 1] == e.note;
            if (!take_held(e.note)) return;
            // With the last note released the note ends; nothing is written to the note cell.
            if (held_count_ == 0) {
                active_ = false;
                unpitched_ = false;
                confident_ = false;
                misses_ = 0;
                candidate_ = {};
            } else if (was_top) {
                start(held_[held_count_ - 1], cells);
            }
            return;
        }
    }
}

// Clears the filters, ring, gate, held notes, queued events and note state; settings and
// sample_count_ stay as they are.
void NoteTracker::reset() noexcept {
    for (Biquad& section : input_) section.clear();
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    phase_ = 0;
    hop_counter_ = 0;
    hold_counter_ = 0;
    envelope_ = 0.0f;
    misses_ = 0;
    held_count_ = 0;
    queue_count_ = 0;
    gate_open_ = false;
    clear_note_state();
}

lowmoss::Result<DelayedTracker> DelayedTracker::create(float sample_rate, const TrackerConfig& config) {
    lowmoss::Result<NoteTracker> tracker = NoteTracker::create(sample_rate, config);
    if (!tracker.ok()) return tracker.error();
    const std::uint64_t frames = tracker->latency() + 1;
    return DelayedTracker{std::move(*tracker), std::vector<std::array<float, 2>>(frames, {0.0f, 0.0f}), 0};
}

void DelayedTracker::reset() noexcept {
    tracker.reset();
    std::fill(delay.begin(), delay.end(), std::array<float, 2>{0.0f, 0.0f});
}

}  // namespace lowmoss::dsp
