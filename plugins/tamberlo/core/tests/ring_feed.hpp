// Feeds a capture ring the way the plug-in shell does, block by block with random block sizes (one
// write_frames call per block), with a synthetic bass line whose notes start on the beat. Keeps every
// frame it wrote for comparison.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "tamberlo/core/ring.hpp"

namespace tamberlo::testing {

// A1, C2, D#2, G2: one per beat, cycling.
inline constexpr std::uint8_t kBassNotes[4] = {33, 36, 39, 43};

inline double midi_hz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// The bass line at a song position: a note per beat with an instant attack (cosine phase, so the first
// sample is the loudest) and an exponential decay.
inline float bass_at(double beat, double tempo) {
    if (beat < 0.0) return 0.0f;
    const double whole = std::floor(beat);
    const auto index = static_cast<std::size_t>(static_cast<std::uint64_t>(whole) % 4);
    const double seconds = (beat - whole) * 60.0 / tempo;
    const double phase = 2.0 * std::numbers::pi * midi_hz(kBassNotes[index]) * seconds;
    const double envelope = std::exp(-seconds / 0.2);
    return static_cast<float>(0.6 * envelope * (std::cos(phase) + 0.25 * std::cos(2.0 * phase)));
}

class RingFeed {
  public:
    explicit RingFeed(float sample_rate = 48000.0f, float seconds = 72.0f)
        : ring_(Ring::create(sample_rate, seconds).value()), sample_rate_(sample_rate) {}

    Ring& ring() { return *ring_; }
    const std::vector<float>& written() const { return frames_; }
    std::uint64_t position() const { return writer_.position; }

    // Plays `seconds` from song position `beat` at `tempo` in numerator/denominator.
    void play(double seconds, double beat, double tempo, std::uint32_t numerator = 4,
              std::uint32_t denominator = 4) {
        run(seconds, [&](std::uint64_t offset) {
            const double b = beat + static_cast<double>(offset) / sample_rate_ * tempo / 60.0;
            return Reading{TransportState{tempo, b, numerator, denominator, true}, bass_at(b, tempo)};
        });
    }

    // Plays a loop [loop_start, loop_end) beats, starting at `beat`, for `seconds`.
    void play_loop(double seconds, double beat, double loop_start, double loop_end, double tempo) {
        run(seconds, [&](std::uint64_t offset) {
            double b = beat + static_cast<double>(offset) / sample_rate_ * tempo / 60.0;
            b = loop_start + std::fmod(b - loop_start, loop_end - loop_start);
            return Reading{TransportState{tempo, b, 4, 4, true}, bass_at(b, tempo)};
        });
    }

    // The host is stopped at `beat`; the input carries a quiet hum all the same.
    void stop(double seconds, double beat, double tempo, std::uint32_t numerator = 4,
              std::uint32_t denominator = 4) {
        run(seconds, [&](std::uint64_t offset) {
            const float hum = 0.01f * static_cast<float>(std::sin(0.01 * static_cast<double>(offset)));
            return Reading{TransportState{tempo, beat, numerator, denominator, false}, hum};
        });
    }

    // A host that gives no tempo or song position.
    void no_transport(double seconds) {
        run(seconds, [&](std::uint64_t offset) {
            return Reading{std::nullopt,
                           0.3f * static_cast<float>(std::sin(0.02 * static_cast<double>(offset)))};
        });
    }

  private:
    struct Reading {
        std::optional<TransportState> state;
        float sample;
    };

    template <typename Source>
    void run(double seconds, Source source) {
        const auto total = static_cast<std::uint64_t>(std::llround(seconds * sample_rate_));
        std::uint64_t done = 0;
        while (done < total) {
            const std::uint64_t block = std::min<std::uint64_t>(1 + random_() % kMaxBlock, total - done);
            left_.resize(block);
            right_.resize(block);
            for (std::uint64_t i = 0; i < block; ++i) {
                const float s = source(done + i).sample;
                // Left and right differ, so the mono mix and the channel order are both checked.
                left_[i] = s;
                right_[i] = s * 0.5f;
                frames_.push_back(left_[i]);
                frames_.push_back(right_[i]);
            }
            writer_.record_transport(*ring_, source(done).state);
            writer_.write_frames(*ring_, left_.data(), right_.data(), block);
            writer_.publish(*ring_);
            done += block;
        }
    }

    static constexpr std::uint64_t kMaxBlock = 1024;

    std::shared_ptr<Ring> ring_;
    RingWriter writer_;
    float sample_rate_;
    std::vector<float> frames_;
    std::vector<float> left_, right_;
    std::minstd_rand random_{5};  // seeded: every run feeds the same blocks
};

}  // namespace tamberlo::testing
