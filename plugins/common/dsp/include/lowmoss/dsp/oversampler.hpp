// A periodic Hann window, the stages of a 4x half-band oversampler (two up-sampling and two
// down-sampling steps by 2, Kaiser-windowed kernels) and a level meter's state. Construction and
// reset only: no code here pushes samples through them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lowmoss::dsp {

// n points of 0.5 - 0.5 cos(2 pi i / n): the periodic form, whose point after the last would be 0 again.
// n = 0 gives an empty window.
std::vector<float> hann_window(std::uint64_t n);

// 2c + 1 taps of a half-band low-pass (sinc at half the band, Kaiser window with beta 9), not normalised:
// the centre tap is 0.5, the outermost ones sinc / I0(9). c = 0 gives the one tap 0.5 / I0(9).
std::vector<float> halfband_kernel(std::uint64_t c);

struct HalfbandStage {
    std::vector<float> taps;   // the kernel
    std::vector<float> delay;  // twice as long as taps, so a window of taps is always contiguous
    std::uint64_t pos = 0;     // position in delay

    void reset() noexcept;
};

struct HalfbandOversampler {
    HalfbandStage up1;    // 63 taps summing to 2 (the gain lost by zero-stuffing)
    HalfbandStage up2;    // 23 taps summing to 2
    HalfbandStage down1;  // 23 taps summing to 1
    HalfbandStage down2;  // 63 taps summing to 1
    std::uint64_t counter = 0;

    // Builds and normalises the four kernels; every delay line is zero.
    HalfbandOversampler();

    // Clears the signal state (delay lines, positions, counter); the taps stay. Never allocates.
    void reset() noexcept;
};

// A level meter: a Hann analysis window and 32 level cells in dB.
struct MeterState {
    std::vector<float> window;
    std::array<float, 66> history{};  // analysis scratch, zero until a meter fills it
    std::array<float, 32> bands{};    // per-cell energy, zero until a meter fills it
    std::array<float, 32> levels{};   // dB, -120 (silence) at construction
    float sample_rate = 0.0f;
    std::uint32_t filled = 0;

    static constexpr float kSilenceDb = -120.0f;
    static constexpr std::uint64_t kMinimumWindow = 64;

    // The window holds window_ms x sample_rate x 0.001 points (rounded down; negative or NaN give 0),
    // at least 64. A window too large to allocate throws (std::bad_alloc or std::length_error)
    // like any allocation.
    MeterState(float sample_rate, float window_ms);
};

}  // namespace lowmoss::dsp
