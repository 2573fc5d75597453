// Arbitrary samples (NaN and infinities included) through every analysis of a take: onsets, slice notes,
// cut edits, rendering and wavetable extraction. Crashes, hangs and broken invariants are findings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tamberlo/core/onsets.hpp"
#include "tamberlo/core/take.hpp"
#include "tamberlo/core/wavetable.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void check_invariants(const tamberlo::Take& take) {
    const auto& b = take.boundaries;
    check(!b.empty() && b.front() == 0 && b.back() == take.frame_count());
    for (std::size_t i = 1; i < b.size(); ++i) check(b[i - 1] < b[i] || take.frame_count() == 0);
    check(take.slices.size() + 1 == b.size());
    for (std::size_t i = 0; i < take.slices.size(); ++i) {
        check(take.slices[i].start == b[i] && take.slices[i].end == b[i + 1]);
        check(!take.slices[i].note || *take.slices[i].note <= 127);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Low rates make periods of a few samples, where the crossing tracker is most at risk.
    const float sample_rate = 500.0f + 3.0f * static_cast<float>(data[0] | (data[1] << 8));
    const float sensitivity = static_cast<float>(data[2]) * 0.5f;
    const float declick = static_cast<float>(data[3] % 32);
    data += 4;
    size -= 4;
    std::vector<float> mono(std::min<std::size_t>(size / 4, 1u << 16));
    // Fewer than four sample bytes leave no samples, and an empty vector's data() may be null.
    if (!mono.empty()) std::memcpy(mono.data(), data, mono.size() * 4);

    const auto onsets = tamberlo::detect_onsets(mono, sample_rate, sensitivity);
    for (std::size_t i = 1; i < onsets.size(); ++i) check(onsets[i - 1] < onsets[i]);

    if (const auto table = tamberlo::extract_wavetable(mono, sample_rate)) {
        check(!table->empty() && table->size() % tamberlo::kWavetableFrameSize == 0);
        check(table->size() <= tamberlo::kWavetableMaxFrames * tamberlo::kWavetableFrameSize);
    }

    std::vector<float> stereo(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        stereo[2 * i] = mono[i];
        stereo[2 * i + 1] = mono[mono.size() - 1 - i];
    }
    auto take = tamberlo::Take::create(std::move(stereo), sample_rate, 1, 4, 4, {}, false);
    check_invariants(take);
    tamberlo::Settings settings;
    settings.mode = tamberlo::Mode::Transient;
    settings.sensitivity = sensitivity;
    settings.declick = declick;
    take.reslice(settings);
    check_invariants(take);
    take.add_boundary(take.frame_count() / 3);
    check_invariants(take);
    take.remove_boundary(take.frame_count() / 2);
    check_invariants(take);
    for (const auto& slice : take.slices) {
        check(take.render_slice(slice, settings).size() <= 2 * (slice.end - slice.start));
    }
    return 0;
}
