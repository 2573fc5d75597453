// The editor feeds previews while the audio thread plays them: the audio thread must never
// allocate or free, and every buffer must be freed exactly once, on the editor's side.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "tamberlo/core/bounded_queue.hpp"
#include "tamberlo/core/player.hpp"

namespace {

// Set only inside the audio thread's lambda; the replaced operator new and delete check it to
// attribute each allocation and free to that thread.
thread_local bool on_audio_thread = false;
std::atomic<std::uint64_t> audio_allocations{0};
std::atomic<std::uint64_t> audio_frees{0};

// The sample storage of every buffer the test makes, so that its freeing is seen and attributed
// to the thread that does it.
constexpr std::size_t registry_size = 256;
// Each slot holds one tracked pointer or null; track claims an empty slot by compare-exchange and
// note_free clears the matching one, so several threads can use the slots at once.
std::atomic<void*> registry[registry_size];
std::atomic<std::uint64_t> registered{0};
std::atomic<std::uint64_t> freed_tracked{0};
std::atomic<std::uint64_t> freed_tracked_on_audio{0};

// Returns false when all 256 slots hold pointers, which the test reports as "registry full".
bool track(void* storage) {
    for (auto& slot : registry) {
        void* empty = nullptr;
        if (slot.compare_exchange_strong(empty, storage)) {
            registered.fetch_add(1);
            return true;
        }
    }
    return false;
}

// Counts every free made on the audio thread, then clears the matching slot. Clearing it lets a
// later buffer at the same address be tracked again. The plain load skips the compare-exchange on
// slots that do not match.
void note_free(void* pointer) noexcept {
    if (pointer == nullptr) return;
    if (on_audio_thread) audio_frees.fetch_add(1, std::memory_order_relaxed);
    for (auto& slot : registry) {
        void* expected = pointer;
        if (slot.load(std::memory_order_relaxed) == pointer &&
            slot.compare_exchange_strong(expected, nullptr)) {
            freed_tracked.fetch_add(1);
            if (on_audio_thread) freed_tracked_on_audio.fetch_add(1);
            return;
        }
    }
}

// A size of 0 asks malloc for 1 byte, so a successful new still returns a pointer; a failure
// throws bad_alloc as operator new must.
void* allocate(std::size_t size) {
    if (on_audio_thread) audio_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* pointer = std::malloc(size == 0 ? 1 : size)) return pointer;
    throw std::bad_alloc();
}

}  // namespace

// These global replacements send every allocation and free in the test binary, the player's
// included, through the counters above.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* pointer) noexcept {
    note_free(pointer);
    std::free(pointer);
}
void operator delete[](void* pointer) noexcept {
    note_free(pointer);
    std::free(pointer);
}
// The sized forms are replaced too, so frees of sized objects are counted the same way.
void operator delete(void* pointer, std::size_t) noexcept {
    note_free(pointer);
    std::free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    note_free(pointer);
    std::free(pointer);
}

namespace tamberlo {
namespace {

TEST(PlayerConcurrency, NothingIsFreedOnTheAudioThreadAndNothingLeaks) {
    std::uint64_t made = 0;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> frames_played{0};
    bool left_unreturned = false;
    {
        auto queues = std::make_shared<PreviewQueues>();
        PreviewVoice voice;

        std::thread audio([&] {
            on_audio_thread = true;
            std::uint64_t played = 0;
            for (std::uint64_t block = 1; !stop.load(std::memory_order_relaxed); ++block) {
                voice.apply_commands(*queues);
                // Blocks of 1 to 16 frames; now and then a reset, which hands the buffer back too.
                voice.next_frames(*queues, 1 + block % 16, [&](std::span<const float> frames) {
                    played += frames[0] >= 0.0f ? frames.size() / 2 : 0;
                });
                // Every 37th block stops the voice, which also hands its buffer back.
                if (block % 37 == 0) voice.stop(*queues);
            }
            frames_played.store(played);
            on_audio_thread = false;
        });

        std::minstd_rand random(3);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        // Runs for at least 500 ms and until at least 2000 buffers have been queued, whichever
        // comes later.
        while (std::chrono::steady_clock::now() < deadline || made < 2000) {
            // Action 0 stops, 1 drains returned buffers, and 2 to 7 queue a new buffer, 7 also
            // yielding.
            const unsigned action = random() % 8;
            if (action == 0) {
                queues->stop();
            } else if (action == 1) {
                queues->drain_returned();
            } else {
                std::vector<float> samples(random() % 64, 0.5f);
                // An empty vector is not tracked; both the sample storage and the PreviewBuffer
                // object are registered, so freeing either one is seen.
                const bool tracked = samples.empty() || track(samples.data());
                auto buffer = std::make_unique<PreviewBuffer>(std::move(samples));
                EXPECT_TRUE(tracked && track(buffer.get())) << "registry full";
                queues->play(std::move(buffer));
                ++made;
            }
            if (action == 7) std::this_thread::yield();
        }
        stop.store(true);
        audio.join();
        // A buffer still held as unreturned means the return queue had no room for it.
        left_unreturned = voice.unreturned != nullptr;
        voice.release();  // as the destructor does, off the audio thread
    }

    EXPECT_GT(frames_played.load(), 0u);
    EXPECT_FALSE(left_unreturned) << "the return queue overflowed";
    EXPECT_EQ(audio_allocations.load(), 0u);
    EXPECT_EQ(audio_frees.load(), 0u);
    EXPECT_EQ(freed_tracked_on_audio.load(), 0u);
    // Every registered pointer must have been freed, and (checked above) none of them on the audio
    // thread.
    EXPECT_EQ(freed_tracked.load(), registered.load()) << "buffers leaked";
    EXPECT_GT(made, 0u);
}

TEST(PlayerConcurrency, BoundedQueueHandsEveryValueToExactlyOneConsumerInOrder) {
    constexpr std::uint64_t per_producer = 200'000;
    // Capacity 4, so the two producers and two consumers are forced to contend on a nearly full
    // and nearly empty queue.
    BoundedQueue<std::uint64_t, 4> queue;
    std::atomic<std::uint64_t> popped{0}, sum{0}, out_of_order{0};
    std::atomic<bool> producing{true};

    const auto produce = [&](std::uint64_t id) {
        for (std::uint64_t n = 1; n <= per_producer;) {
            // The producer id goes in the high 32 bits and the sequence number in the low 32 bits;
            // the loop retries until the push succeeds.
            if (queue.try_push((id << 32) | n)) ++n;
        }
    };
    const auto consume = [&] {
        std::uint64_t last[2] = {0, 0};
        std::uint64_t value = 0;
        // Consumers keep going until the producers have finished and all values have been popped.
        while (producing.load() || popped.load() < 2 * per_producer) {
            if (!queue.try_pop(value)) continue;
            const std::uint64_t id = value >> 32, n = value & 0xFFFFFFFFu;
            // Each consumer must see each producer's numbers rising; an id above 1 would mean a
            // corrupted value.
            if (id > 1 || n <= last[id]) out_of_order.fetch_add(1);
            if (id <= 1) last[id] = n;
            sum.fetch_add(n);
            popped.fetch_add(1);
        }
    };
    std::thread consumers[2] = {std::thread(consume), std::thread(consume)};
    std::thread producers[2] = {std::thread(produce, 0), std::thread(produce, 1)};
    for (auto& producer : producers) producer.join();
    producing.store(false);
    for (auto& consumer : consumers) consumer.join();

    EXPECT_EQ(popped.load(), 2 * per_producer);
    // Each producer pushes 1 to n, which sums to n(n+1)/2, so the two together give n(n+1).
    EXPECT_EQ(sum.load(), per_producer * (per_producer + 1));
    EXPECT_EQ(out_of_order.load(), 0u);
    std::uint64_t left = 0;
    // Nothing should be left in the queue.
    EXPECT_FALSE(queue.try_pop(left));
}

}  // namespace
}  // namespace tamberlo
