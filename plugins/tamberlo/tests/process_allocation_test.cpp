// Proves that the audio path neither allocates nor frees: this executable replaces the global
// operator new and delete with counting versions, and each test counts around process calls only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/events.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/params.hpp"
#include "lowmoss/clap/plugin.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"
#include "tamberlo/plugin/descriptor.hpp"
#include "tamberlo/plugin/plugin.hpp"

namespace {
// The counters are thread-local, so allocations on gtest's or other threads never enter a count
// taken here. counting is true only while count() runs its call.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long deallocations = 0;

// Every replaced operator new ends here. The count rises before memory is requested, so a failed
// request is still counted.
void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (counting) ++allocations;
    // A zero-byte request still gets a distinct non-null block, as operator new must provide.
    if (size == 0) size = 1;
#if defined(_WIN32)
    // Windows has no aligned_alloc; every aligned block goes back through _aligned_free.
    if (alignment != 0) return _aligned_malloc(size, alignment);
    // Unaligned requests use malloc, so release can pair them with free.
    return std::malloc(size);
#else
    // aligned_alloc needs the size to be a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 becomes 128. Alignment 0, or any alignment malloc already meets,
    // goes to malloc.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    return p;
#endif
}
// A null pointer is neither freed nor counted, matching delete of null. The aligned flag only
// matters on Windows, where _aligned_malloc blocks must go to _aligned_free. Elsewhere both kinds
// go to free.
void release(void* p, bool aligned = false) noexcept {
    if (p == nullptr) return;
    if (counting) ++deallocations;
#if defined(_WIN32)
    if (aligned) {
        _aligned_free(p);
        return;
    }
#endif
    (void)aligned;
    std::free(p);
}
}  // namespace

// The throwing forms turn a null from allocate into std::bad_alloc. The nothrow forms below return
// that null as is.
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
// Over-aligned new passes its alignment through, so alignas types larger than max_align_t take the
// aligned path.
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = allocate(size, std::size_t(alignment))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = allocate(size, std::size_t(alignment))) return p;
    throw std::bad_alloc();
}
// Plain and sized deletes ignore any size argument, because free needs none.
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
// The align_val_t deletes pair with the aligned news, so they release through the aligned branch.
void operator delete(void* p, std::align_val_t) noexcept {
    release(p, true);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p, true);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p, true);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p, true);
}

namespace tamberlo {
namespace {

// Holds the counts seen during one call of count().
struct Counted {
    long allocations = 0;
    long deallocations = 0;
};

// Zeroes this thread's counters, counts only while call runs, then reports the totals. Setup done
// outside the lambda, such as building buffers or draining queues, is never counted.
template <typename Call>
Counted count(Call&& call) {
    allocations = 0;
    deallocations = 0;
    counting = true;
    call();
    counting = false;
    return Counted{allocations, deallocations};
}

// Checks the harness itself: if the replacement operators were not in effect, the zero counts in
// the later tests would prove nothing.
TEST(ProcessAllocation, CountingSeesAllocations) {
    const Counted c = count([] { delete new int(3); });
    EXPECT_EQ(c.allocations, 1);
    EXPECT_EQ(c.deallocations, 1);
}

// Runs 400 blocks through the host-free shell, first in stereo and then in mono. Between blocks it
// varies frame counts, tempo, meter and play state, toggles bypass and queues previews.
TEST(ProcessAllocation, TheShellNeverAllocatesOrFreesInABlock) {
    for (uint32_t channels : {2u, 1u}) {
        TamberloPlugin shell;
        ASSERT_TRUE(shell.activate(lowmoss::clap::PortConfiguration{0, channels},
                                   lowmoss::clap::BufferConfig{48000.0, 1, 4096}));
        std::vector<std::vector<float>> data(channels, std::vector<float>(4096, 0.25f));
        double beat = 0.0;
        long total_allocations = 0, total_deallocations = 0;
        // Every seventh block queues a 3001-sample preview. An odd length leaves a trailing
        // sample, so counted blocks cover a voice finishing at its last whole frame and a queued
        // preview being displaced.
        for (int block = 0; block < 400; ++block) {
            // Previews queued (and displaced), finished and handed back while blocks run.
            if (block % 7 == 0)
                shell.shared()->preview_queues->play(
                    std::make_unique<PreviewBuffer>(std::vector<float>(3001, 0.1f)));
            // Bypass is on for blocks 10 to 19 of every 50, so the pass-through path is counted
            // too.
            if (block % 50 == 10) shell.params()->bypass.set(true);
            if (block % 50 == 20) shell.params()->bypass.set(false);
            // Every fifth block has zero frames. The other blocks step by 977 modulo 4096, plus
            // one: block 1 gets 978 frames, block 2 gets 1955, block 4 gets 3909, and block 6 gets
            // 1767.
            const uint32_t frames = (block % 5 == 0) ? 0u : uint32_t(1 + (block * 977) % 4096);
            lowmoss::clap::AudioBlock b;
            b.frames = frames;
            b.channel_count = channels;
            for (uint32_t c = 0; c < channels; ++c) b.channels[c] = data[c].data();
            lowmoss::clap::Transport transport;
            transport.tempo = block % 30 == 0 ? 100.0 : 120.0;
            transport.beats = beat;
            transport.numerator = block % 40 == 0 ? 3 : 4;
            transport.denominator = 4;
            transport.playing = block % 60 < 50;
            transport.sample_rate = 48000.0f;
            // The beat advances two beats per second of frames (120 BPM), whatever tempo the block
            // reports.
            beat += 2.0 * frames / 48000.0;
            const Counted c = count([&] { shell.process(b, transport); });
            total_allocations += c.allocations;
            total_deallocations += c.deallocations;
            // Returned preview buffers are freed here, outside the counted call.
            shell.shared()->preview_queues->drain_returned();
        }
        EXPECT_EQ(total_allocations, 0) << channels << " channels";
        EXPECT_EQ(total_deallocations, 0) << channels << " channels";
    }
}

// Makes the same claim through the CLAP entry points. Each block runs process plus a params flush.
// Bypass events arrive at offsets 5 and 0, blocks alternate between separate and in-place buffers,
// and a transport is present on two blocks of every three.
TEST(ProcessAllocation, TheFrameworkPathNeverAllocatesOrFreesEither) {
    lowmoss::clap::host::FakeHost host;
    lowmoss::clap::Plugin* object = plugin_definition.create(host.clap());
    ASSERT_NE(object, nullptr);
    const clap_plugin* plugin = object->clap();
    ASSERT_TRUE(plugin->init(plugin));
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 1024));
    ASSERT_TRUE(plugin->start_processing(plugin));
    const auto* params =
        static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
    ASSERT_NE(params, nullptr);
    // The bypass parameter is addressed by the id derived from its name, the same id the plug-in
    // reports.
    const clap_id bypass = lowmoss::clap::stable_param_id("bypass");

    lowmoss::clap::host::AudioBuffers separate(2, 1024, false);
    lowmoss::clap::host::AudioBuffers in_place(2, 1024, true);
    lowmoss::clap::host::InputEvents events;
    const clap_event_transport transport = lowmoss::clap::host::make_transport(
        CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING, 128.0, 4.0,
        0.0);
    long total = 0;
    for (int block = 0; block < 200; ++block) {
        events.clear();
        if (block % 10 == 3) events.add_param_value(5, bypass, 1.0);
        if (block % 10 == 6) events.add_param_value(0, bypass, 0.0);
        // Odd blocks use separate input and output buffers and even blocks use in-place ones, so
        // both layouts are counted.
        auto& buffers = block % 2 ? separate : in_place;
        const clap_process process = buffers.process(
            uint32_t(1 + block * 37 % 1024), block % 3 ? &transport : nullptr, events.clap(), nullptr);
        const Counted c = count([&] {
            plugin->process(plugin, &process);
            params->flush(plugin, events.clap(), nullptr);
        });
        // This reset runs outside the counted call. The next test counts a reset.
        if (block == 100) plugin->reset(plugin);
        total += c.allocations + c.deallocations;
    }
    EXPECT_EQ(total, 0);
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

// A reset, and a stop followed by start_processing, must each end a playing preview. The voice has
// to drop it and pass the buffer to the return queue, rather than free it on the audio path.
TEST(ProcessAllocation, StartingProcessingAndResetWithAPreviewPlayingNeitherAllocateNorFree) {
    lowmoss::clap::host::FakeHost host;
    lowmoss::clap::Plugin* object = plugin_definition.create(host.clap());
    ASSERT_NE(object, nullptr);
    const clap_plugin* plugin = object->clap();
    TamberloPlugin& shell = static_cast<TamberloClapPlugin*>(object)->shell();
    PreviewQueues& queues = *shell.shared()->preview_queues;
    ASSERT_TRUE(plugin->init(plugin));
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
    lowmoss::clap::host::AudioBuffers buffers(2, 256, false);
    lowmoss::clap::host::InputEvents events;
    const clap_process process = buffers.process(256, nullptr, events.clap(), nullptr);

    // Starts a preview and runs one block, so that it plays when `call` runs.
    const auto expect_stopped_without_allocating = [&](const char* name, auto call) {
        // 48000 samples outlast the single 256-frame block, so the preview is still sounding when
        // call runs.
        queues.play(std::make_unique<PreviewBuffer>(std::vector<float>(48000, 0.25f)));
        plugin->process(plugin, &process);
        ASSERT_NE(shell.voice().current, nullptr) << name;
        const Counted c = count(call);
        EXPECT_EQ(c.allocations, 0) << name;
        EXPECT_EQ(c.deallocations, 0) << name;
        EXPECT_EQ(shell.voice().current, nullptr) << name;
        EXPECT_EQ(queues.drain_returned(), 1u) << name << ": the buffer comes back to be freed here";
    };
    ASSERT_TRUE(plugin->start_processing(plugin));
    expect_stopped_without_allocating("reset", [&] { plugin->reset(plugin); });
    // A host may stop processing with a preview playing; the next start resets.
    expect_stopped_without_allocating("start_processing", [&] {
        plugin->stop_processing(plugin);
        (void)plugin->start_processing(plugin);
    });
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

}  // namespace
}  // namespace tamberlo
