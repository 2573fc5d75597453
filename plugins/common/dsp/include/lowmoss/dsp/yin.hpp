// YIN fundamental-frequency estimation of one block of mono samples.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lowmoss::dsp {

struct YinEstimate {
    float frequency = 0.0f;  // Hz: the sample rate divided by the refined lag
    float clarity = 0.0f;    // 1 - d'(lag) clamped to 0..1: how clear the pitch is
};

// One detector per thread: `detect` rewrites the work buffer. Size it for the lowest frequency you will
// ask for: max_lag = floor(sample_rate / fmin) + 4; a smaller detector caps the largest lag it examines.
class YinDetector {
  public:
    // Allocates the work buffer of max_lag + 2 floats (throws std::bad_alloc when memory is exhausted,
    // std::length_error for sizes no vector can hold).
    explicit YinDetector(std::uint64_t max_lag);

    // The fundamental of `samples` (mono, at `sample_rate` Hz) between `fmin` and `fmax` Hz, or nothing:
    // too few samples for the lag range (the block must hold at least 2 * L + 1 samples, L =
    // min(ceil(sample_rate / fmin), max_lag)), a lag range narrower than three lags, a block quieter than
    // 1e-9 per sample squared, no clear dip, a non-finite energy, or a non-finite running sum up to a lag
    // the choice reads (an infinite or NaN sample, or an overflow, that only later lags read changes
    // nothing). Rates and ranges that divide to
    // infinity or NaN are absorbed (the lag range collapses) and give nothing as a rule. Never allocates.
    std::optional<YinEstimate> detect(std::span<const float> samples, float sample_rate, float fmin,
                                      float fmax) noexcept;

    // The work buffer, max_lag + 2 floats. After a call that got past the energy gate it holds the
    // cumulative-mean-normalised difference d'(lag) from lag 0 up to the lags that call examined (at
    // least one past the chosen lag; every lag when no dip fell below the threshold); other cells hold
    // older values.
    std::span<const float> buffer() const noexcept { return buffer_; }
    float threshold() const noexcept { return threshold_; }

  private:
    std::vector<float> buffer_;
    float threshold_ = 0.15f;
};

}  // namespace lowmoss::dsp
