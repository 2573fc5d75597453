#include "tamberlo/core/ring.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <span>

#if (defined(__SSE2__) && defined(__x86_64__)) || defined(_M_X64)
#include <emmintrin.h>
#define TAMBERLO_RING_SSE2 1
#endif

#include "chunked_append.hpp"
#include "lowmoss/numeric.hpp"
#include "musical_time.hpp"

namespace tamberlo {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

const char* const not_recorded_text = "Capture range is not recorded yet.";
const char* const too_long_text = "Capture is longer than the recording buffer.";
const char* const overwritten_text = "Capture was overwritten while copying. Try again.";

// How far, in beats, a playing transport may stray from the course of the last entry before a new
// entry is recorded.
constexpr double beat_tolerance = 0.01;

std::uint64_t pack_signature(const TransportState& state) noexcept {
    return (std::uint64_t{state.numerator} & 0xFFFFu) | ((std::uint64_t{state.denominator} & 0xFFFFu) << 16) |
           (std::uint64_t{state.playing ? 1u : 0u} << 32);
}

std::uint64_t first_visible(std::uint64_t count) noexcept {
    return count >= Ring::history_visible ? count - Ring::history_visible : 0;
}

// A frame's cell: the bits of the left sample in the low half, of the right in the high half.
std::uint64_t pack(float left, float right) noexcept {
    return std::uint64_t{std::bit_cast<std::uint32_t>(left)} |
           (std::uint64_t{std::bit_cast<std::uint32_t>(right)} << 32);
}

using Pass = RingWriter::Pass;

// Stores `count` frames of the channels into consecutive cells, adds the preview to the channels as `P`
// says, in the same pass and after the frame is recorded, and returns `peak` raised by the recorded
// magnitudes. The peak never holds NaN, so a NaN sample loses every comparison and is ignored. Each cell
// is one relaxed 64-bit store, so a reader racing with the writer never sees a torn frame; the packing,
// the mix and the peak take four frames at a time where the processor allows, with the same arithmetic
// as one at a time.
template <Pass P>
float store_frames(std::atomic<std::uint64_t>* cells, float* left, float* right, const float* preview,
                   std::uint64_t count, float peak) noexcept {
    std::uint64_t i = 0;
#if defined(TAMBERLO_RING_SSE2)
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 left_peak = _mm_setzero_ps(), right_peak = left_peak;
    for (; i + 4 <= count; i += 4) {
        const __m128 l = _mm_loadu_ps(left + i);
        const __m128 r = _mm_loadu_ps(right + i);
        if constexpr (P != Pass::record) {
            const __m128 first = _mm_loadu_ps(preview + 2 * i);
            const __m128 second = _mm_loadu_ps(preview + 2 * i + 4);
            const __m128 preview_left = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 preview_right = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
            if constexpr (P == Pass::add_stereo) {
                _mm_storeu_ps(left + i, _mm_add_ps(l, preview_left));
                _mm_storeu_ps(right + i, _mm_add_ps(r, preview_right));
            } else {
                const __m128 mean = _mm_mul_ps(_mm_add_ps(preview_left, preview_right), _mm_set1_ps(0.5f));
                _mm_storeu_ps(left + i, _mm_add_ps(l, mean));
            }
        }
        // Interleaved, the two halves are already the cells of frames i, i + 1 and i + 2, i + 3.
        const __m128i low = _mm_castps_si128(_mm_unpacklo_ps(l, r));
        const __m128i high = _mm_castps_si128(_mm_unpackhi_ps(l, r));
        cells[i].store(static_cast<std::uint64_t>(_mm_cvtsi128_si64(low)), relaxed);
        cells[i + 1].store(static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(low, low))),
                           relaxed);
        cells[i + 2].store(static_cast<std::uint64_t>(_mm_cvtsi128_si64(high)), relaxed);
        cells[i + 3].store(static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(high, high))),
                           relaxed);
        // maxps(x, peak) gives `peak` when x is NaN.
        left_peak = _mm_max_ps(_mm_and_ps(l, magnitude), left_peak);
        right_peak = _mm_max_ps(_mm_and_ps(r, magnitude), right_peak);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_max_ps(left_peak, right_peak));
    peak = std::max(peak, std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3])));
#endif
    for (; i < count; ++i) {
        const float l = left[i], r = right[i];
        if constexpr (P == Pass::add_stereo) {
            left[i] = l + preview[2 * i];
            right[i] = r + preview[2 * i + 1];
        } else if constexpr (P == Pass::add_mono) {
            left[i] = l + (preview[2 * i] + preview[2 * i + 1]) * 0.5f;
        }
        cells[i].store(pack(l, r), relaxed);
        if (std::fabs(l) > peak) peak = std::fabs(l);
        if (std::fabs(r) > peak) peak = std::fabs(r);
    }
    return peak;
}

}  // namespace

double TransportState::beats_per_bar() const noexcept {
    return tamberlo::beats_per_bar(numerator, denominator);
}

void Ring::FreeCells::operator()(std::atomic<std::uint64_t>* cells) const noexcept {
    // The cells are trivially destructible; only the storage goes back.
    ::operator delete(static_cast<void*>(cells));
}

Ring::Ring(Cells cells, std::uint64_t capacity, float sample_rate) noexcept
    : samples_(std::move(cells)), capacity_(capacity), sample_rate_(sample_rate) {
    for (auto& word : history_) word.store(0, relaxed);
}

lowmoss::Result<std::shared_ptr<Ring>> Ring::create(float sample_rate, float seconds) {
    // The frame count: the 32-bit product of the two, rounded up; NaN and anything below one frame
    // give one frame.
    float frames = std::ceil(seconds * sample_rate);
    if (!(frames >= 1.0f)) frames = 1.0f;
    const std::uint64_t capacity = lowmoss::saturating_unsigned<std::uint64_t>(frames);

    // 2 GiB of frames (72 seconds at about 3.7 MHz). Linux overcommits, so the allocator would hand
    // out an absurd ring without failing, and writing its pages would get the host killed.
    constexpr std::uint64_t max_frames = std::uint64_t(1) << 28;
    static_assert(max_frames <= static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
                                    sizeof(std::atomic<std::uint64_t>));
    if (capacity > max_frames)
        return lowmoss::make_error("The capture buffer is too large for this sample rate.");
    const auto words = static_cast<std::size_t>(capacity);

    try {
        void* storage = ::operator new(words * sizeof(std::atomic<std::uint64_t>), std::nothrow);
        if (storage == nullptr) return lowmoss::make_error("Not enough memory for the capture buffer.");
        auto* cells = static_cast<std::atomic<std::uint64_t>*>(storage);
        // Constructing each cell writes it: every page is touched here, not on the audio thread.
        for (std::size_t i = 0; i < words; ++i) new (cells + i) std::atomic<std::uint64_t>(0);
        Cells owned(cells);
        std::shared_ptr<Ring> ring(new Ring(std::move(owned), capacity, sample_rate));
        return ring;
    } catch (const std::bad_alloc&) {
        return lowmoss::make_error("Not enough memory for the capture buffer.");
    }
}

lowmoss::Result<std::vector<float>> Ring::copy_range(std::uint64_t start, std::uint64_t end) const {
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    if (end > w || end < start) return lowmoss::make_error(not_recorded_text);
    if (w - start > capacity_) return lowmoss::make_error(too_long_text);

    const std::uint64_t frames = end - start;
    std::vector<float> copy;
    try {
        copy.reserve(static_cast<std::size_t>(frames * 2));
    } catch (const std::bad_alloc&) {
        return lowmoss::make_error("Not enough memory for the capture.");
    }

    // Two contiguous runs of cells: up to the end of the storage, then from its start. One load per
    // frame, so a frame is never torn; each sample written once into the reserved storage.
    std::uint64_t slot = start % capacity_;
    for (std::uint64_t left = frames; left > 0;) {
        const std::uint64_t run = std::min(left, capacity_ - slot);
        const std::atomic<std::uint64_t>* const cells = samples_.get() + slot;
        append_chunked(
            copy, static_cast<std::size_t>(2 * run), [cells](std::span<float> chunk, std::size_t first) {
                const std::atomic<std::uint64_t>* const from = cells + first / 2;
                for (std::size_t i = 0; i < chunk.size() / 2; ++i) {
                    const std::uint64_t frame = from[i].load(relaxed);
                    chunk[2 * i] = std::bit_cast<float>(static_cast<std::uint32_t>(frame));
                    chunk[2 * i + 1] = std::bit_cast<float>(static_cast<std::uint32_t>(frame >> 32));
                }
            });
        left -= run;
        slot = 0;
    }

    // Pairs with the writer's release fence in write_frames: if any cell loaded above came from a
    // block that started after our first check, its announcement is visible below.
    std::atomic_thread_fence(std::memory_order_acquire);
    const std::uint64_t w2 = std::max(written_.load(relaxed), writing_until_.load(relaxed));
    if (w2 - start > capacity_) return lowmoss::make_error(overwritten_text);
    return copy;
}

std::vector<TransportEntry> Ring::transport_history(std::size_t newest) const {
    const std::uint64_t count = history_count_.load(std::memory_order_acquire);
    const std::uint64_t first =
        std::max(first_visible(count), count - std::min<std::uint64_t>(count, newest));
    std::vector<TransportEntry> entries;
    entries.reserve(static_cast<std::size_t>(count - first));
    for (std::uint64_t k = first; k < count; ++k) {
        const std::size_t slot = static_cast<std::size_t>(k % history_slots) * 4;
        TransportEntry entry;
        entry.frame = history_[slot].load(relaxed);
        entry.state.beat = std::bit_cast<double>(history_[slot + 1].load(relaxed));
        entry.state.tempo = std::bit_cast<double>(history_[slot + 2].load(relaxed));
        const std::uint64_t packed = history_[slot + 3].load(relaxed);
        entry.state.numerator = static_cast<std::uint32_t>(packed & 0xFFFFu);
        entry.state.denominator = static_cast<std::uint32_t>((packed >> 16) & 0xFFFFu);
        entry.state.playing = ((packed >> 32) & 1u) != 0;
        entries.push_back(entry);
    }

    // Pairs with the writer's release fence before each slot fill: a slot refilled while we copied
    // shows up as a larger count, and every record it can have touched is dropped.
    std::atomic_thread_fence(std::memory_order_acquire);
    const std::uint64_t recount = history_count_.load(relaxed);
    const std::uint64_t first_now = first_visible(recount);
    const std::uint64_t stale =
        std::min<std::uint64_t>(first_now > first ? first_now - first : 0, entries.size());
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(stale));
    return entries;
}

float Ring::take_peak() noexcept {
    return std::bit_cast<float>(
        peak_.exchange(std::bit_cast<std::uint32_t>(0.0f), std::memory_order_relaxed));
}

bool RingWriter::on_course(const Ring& ring, const TransportState& now) const noexcept {
    if (!now.playing) return true;
    const double elapsed = static_cast<double>(position) - static_cast<double>(last_entry_frame);
    const double rate = static_cast<double>(ring.sample_rate_);
    return std::fabs(last->beat + last->tempo * (elapsed / rate) / 60.0 - now.beat) <= beat_tolerance;
}

void RingWriter::record_transport(Ring& ring, const std::optional<TransportState>& state) noexcept {
    if (!state) return;
    const TransportState& now = *state;
    if (!std::isfinite(now.tempo) || !std::isfinite(now.beat) || !(now.tempo > 1.0)) return;

    if (last && last->playing == now.playing && std::fabs(last->tempo - now.tempo) <= 1e-6 &&
        last->numerator == now.numerator && last->denominator == now.denominator &&
        static_cast<double>(since_entry) < 0.5 * static_cast<double>(ring.sample_rate_) &&
        on_course(ring, now))
        return;

    const std::uint64_t k = ring.history_count_.load(relaxed);
    const std::size_t slot = static_cast<std::size_t>(k % Ring::history_slots) * 4;
    // Orders the count readers saw before this refill ahead of the refill itself (see transport_history).
    std::atomic_thread_fence(std::memory_order_release);
    ring.history_[slot].store(position, relaxed);
    ring.history_[slot + 1].store(std::bit_cast<std::uint64_t>(now.beat), relaxed);
    ring.history_[slot + 2].store(std::bit_cast<std::uint64_t>(now.tempo), relaxed);
    ring.history_[slot + 3].store(pack_signature(now), relaxed);
    ring.history_count_.store(k + 1, std::memory_order_release);

    last_entry_frame = position;
    last = now;
    since_entry = 0;
}

template <RingWriter::Pass P>
void RingWriter::write_run(Ring& ring, float* left, float* right, const float* preview,
                           std::uint64_t frames) noexcept {
    if (frames == 0) return;
    ring.writing_until_.store(position + frames, relaxed);
    // Makes the announcement visible to any reader that sees one of the cells stored after it.
    std::atomic_thread_fence(std::memory_order_release);
    std::atomic<std::uint64_t>* const cells = ring.samples_.get();
    // Up to the end of the storage, then from its start as often as the block goes round (a ring can
    // be shorter than a block).
    std::uint64_t run = std::min(frames, ring.capacity_ - slot);
    float peak = store_frames<P>(cells + slot, left, right, preview, run, block_peak);
    std::uint64_t at = slot + run;
    for (std::uint64_t done = run; done < frames; done += run) {
        run = std::min(frames - done, ring.capacity_);
        peak = store_frames<P>(cells, left + done, right + done,
                               P == Pass::record ? nullptr : preview + 2 * done, run, peak);
        at = run;
    }
    if (at == ring.capacity_) at = 0;
    block_peak = peak;
    slot = at;
    position += frames;
    since_entry += frames;
}

void RingWriter::write_frames(Ring& ring, float* left, float* right, std::uint64_t frames,
                              const float* preview) noexcept {
    if (preview == nullptr)
        write_run<Pass::record>(ring, left, right, nullptr, frames);
    else if (left == right)
        write_run<Pass::add_mono>(ring, left, right, preview, frames);
    else
        write_run<Pass::add_stereo>(ring, left, right, preview, frames);
}

void RingWriter::publish(Ring& ring) noexcept {
    ring.written_.store(position, std::memory_order_release);
    // Only this thread raises the peak; the editor only swaps it with zero, so a plain
    // load-compare-store suffices and no read-modify-write is needed here.
    const float held = std::bit_cast<float>(ring.peak_.load(relaxed));
    if (block_peak > held) ring.peak_.store(std::bit_cast<std::uint32_t>(block_peak), relaxed);
    block_peak = 0.0f;
}

void RingWriter::reset() noexcept {
    position = 0;
    since_entry = 0;
    last.reset();
    block_peak = 0.0f;
    slot = 0;
}

}  // namespace tamberlo
