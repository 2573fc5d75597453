#include "tamberlo/core/onsets.hpp"

#include <algorithm>
#include <cmath>

#include "lowmoss/numeric.hpp"
#include "mono_mix.hpp"

namespace tamberlo {

namespace {

constexpr float kSilentDb = -55.0f;
constexpr double kEnergyFloor = 1e-10;

// A mono signal read in place.
struct MonoSamples {
    const float* mono;
    float operator[](std::uint64_t k) const noexcept { return mono[k]; }
};

// The mono mix of interleaved stereo frames, mixed as it is read: no mono copy of a whole take.
struct StereoMix {
    const float* interleaved;
    float operator[](std::uint64_t k) const noexcept { return mono_of_frame(interleaved, k); }
};

// The prefix sums of the energy, P[0] = 0 and P[k + 1] = P[k] + e(k), added up in order but kept only
// for the newest `span` indices: the scan never looks back further than two windows, and the whole
// array of a long take would be megabytes per re-slice.
template <class Mono>
class EnergyPrefix {
  public:
    EnergyPrefix(Mono mono, std::uint64_t span) : mono_(mono), sums_(span, 0.0) {}

    // Adds up the energies through P[k]; k never decreases from call to call.
    void extend_to(std::uint64_t k) noexcept {
        const std::uint64_t span = sums_.size();
        for (; newest_ < k; ++newest_) {
            // The first difference weighted four times favours attacks over sustain.
            const float x = mono_[newest_];
            const float d = x - previous_;
            const float e = d * 4.0f * d + x * x;
            sum_ += static_cast<double>(e);
            previous_ = x;
            if (++slot_ == span) slot_ = 0;
            sums_[slot_] = sum_;
        }
    }

    // P[k], for k among the newest `span` indices added up.
    double at(std::uint64_t k) const noexcept {
        const std::uint64_t back = newest_ - k;
        return sums_[slot_ >= back ? slot_ - back : slot_ + sums_.size() - back];
    }

  private:
    Mono mono_;
    std::vector<double> sums_;
    std::uint64_t newest_ = 0;  // P[newest_] = sum_ lives in sums_[slot_]
    std::uint64_t slot_ = 0;
    double sum_ = 0.0;
    float previous_ = 0.0f;
};

// Mean energy of the window between the prefix sums `from` and `to` in dB, the logarithm in 64 bits.
float window_db(double to, double from, std::uint64_t window) {
    const double mean = (to - from) / static_cast<double>(window);
    return static_cast<float>(std::log10(mean + kEnergyFloor));
}

template <class Mono>
std::vector<std::uint64_t> find_onsets(Mono mono, std::uint64_t n, float sample_rate, float sensitivity) {
    using lowmoss::max_ignoring_nan;
    using lowmoss::min_ignoring_nan;
    const OnsetTiming t = onset_timing(sample_rate);
    std::vector<std::uint64_t> onsets;
    if (n < t.hop + 2 * t.window) return onsets;
    // Only absurd sample rates get here with hop + 2 windows beyond 64 bits.
    if (t.window > n / 2 || t.hop > n) return onsets;

    EnergyPrefix<Mono> prefix(mono, 2 * t.window + 1);
    const float threshold = min_ignoring_nan(100.0f, max_ignoring_nan(0.0f, sensitivity)) * -0.11f + 14.0f;
    // v only grows (an accepted onset moves it past itself), so the window of kept sums always
    // covers [v - 2 windows, v].
    for (std::uint64_t v = 2 * t.window; v <= n; v += t.hop) {
        prefix.extend_to(v);
        const double before = prefix.at(v - t.window);
        const float level = 10.0f * window_db(prefix.at(v), before, t.window);
        if (!(level > kSilentDb)) continue;
        const float rise = level + -10.0f * window_db(before, prefix.at(v - 2 * t.window), t.window);
        if (!(rise >= threshold)) continue;

        const std::uint64_t from = v - t.window;
        const std::uint64_t to = std::min(n, v + t.hop);
        float peak = 0.0f;
        for (std::uint64_t k = from; k < to; ++k) peak = max_ignoring_nan(peak, std::fabs(mono[k]));
        const float loud = 0.3f * peak;
        std::uint64_t attack = from;
        for (std::uint64_t k = from; k < to; ++k) {
            if (std::fabs(mono[k]) >= loud) {
                attack = k;
                break;
            }
        }
        const std::uint64_t onset = attack < t.pre_roll ? 0 : attack - t.pre_roll;
        if (onsets.empty() || onset >= onsets.back() + t.gap) {
            onsets.push_back(onset);
            v = onset + t.window + t.gap;
        }
    }
    return onsets;
}

}  // namespace

OnsetTiming onset_timing(float sample_rate) noexcept {
    using lowmoss::saturating_unsigned;
    OnsetTiming t;
    t.hop = std::max<std::uint64_t>(32, saturating_unsigned<std::uint64_t>(sample_rate / 375.0f));
    t.gap = saturating_unsigned<std::uint64_t>(0.04f * sample_rate);
    t.window = t.hop * std::max<std::uint64_t>(1, t.gap / t.hop);
    t.pre_roll = saturating_unsigned<std::uint64_t>(0.0005f * sample_rate);
    return t;
}

std::vector<std::uint64_t> detect_onsets(std::span<const float> mono, float sample_rate, float sensitivity) {
    return find_onsets(MonoSamples{mono.data()}, mono.size(), sample_rate, sensitivity);
}

std::vector<std::uint64_t> detect_stereo_onsets(std::span<const float> interleaved, float sample_rate,
                                                float sensitivity) {
    return find_onsets(StereoMix{interleaved.data()}, interleaved.size() / 2, sample_rate, sensitivity);
}

}  // namespace tamberlo
