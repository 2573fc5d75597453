#include "tamberlo/core/player.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tamberlo {
namespace {

// A buffer whose samples are first, first + 1, ...
std::unique_ptr<PreviewBuffer> buffer_from(float first, std::size_t samples) {
    std::vector<float> values(samples);
    for (std::size_t i = 0; i < samples; ++i) values[i] = first + static_cast<float>(i);
    return std::make_unique<PreviewBuffer>(std::move(values));
}

// The samples one next_frames call hands over (nothing when it does not call back).
std::vector<float> next(PreviewVoice& voice, PreviewQueues& queues, std::size_t frames) {
    std::vector<float> given;
    voice.next_frames(queues, frames, [&](std::span<const float> samples) {
        EXPECT_FALSE(samples.empty()) << "called back with nothing";
        given.assign(samples.begin(), samples.end());
    });
    return given;
}

TEST(PreviewVoiceTest, PlaysWholeFramesThenFinishesWithoutAddingAnything) {
    struct Step {
        std::size_t frames;        // asked for
        std::vector<float> given;  // handed over
        bool playing_after;        // still a current buffer afterwards
    };
    struct Case {
        std::size_t samples;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // The odd last sample is never played; the frame that finds the end adds nothing.
        {5, {{1, {0, 1}, true}, {1, {2, 3}, true}, {1, {}, false}, {1, {}, false}}},
        {5, {{2, {0, 1, 2, 3}, true}, {3, {}, false}}},
        {5, {{1, {0, 1}, true}, {4, {2, 3}, false}}},
        {4, {{3, {0, 1, 2, 3}, false}}},
        {9, {{0, {}, true}, {2, {0, 1, 2, 3}, true}, {2, {4, 5, 6, 7}, true}, {64, {}, false}}},
        {1, {{1, {}, false}}},
        {0, {{8, {}, false}, {1, {}, false}}},
    };
    for (const Case& c : cases) {
        auto queues = std::make_shared<PreviewQueues>();
        PreviewVoice voice;
        queues->play(buffer_from(0.0f, c.samples));
        voice.apply_commands(*queues);
        ASSERT_NE(voice.current, nullptr);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(next(voice, *queues, step.frames), step.given) << c.samples << " samples, step " << i;
            EXPECT_EQ(voice.current != nullptr, step.playing_after) << c.samples << " samples, step " << i;
        }
        EXPECT_EQ(queues->drain_returned(), 1u) << c.samples;
    }
}

TEST(PreviewVoiceTest, IdleVoicePlaysNothing) {
    auto queues = std::make_shared<PreviewQueues>();
    PreviewVoice voice;
    voice.apply_commands(*queues);
    EXPECT_TRUE(next(voice, *queues, 16).empty());
    EXPECT_EQ(queues->drain_returned(), 0u);
}

// One editor side and one audio side, as the shell and the editor hold them.
class PreviewQueuesTest : public ::testing::Test {
  protected:
    std::shared_ptr<PreviewQueues> queues = std::make_shared<PreviewQueues>();
    PreviewVoice voice;
};

TEST_F(PreviewQueuesTest, FivePlaysBetweenBlocksDropTheFirstAndReturnThreeAtOnce) {
    for (int i = 1; i <= 5; ++i) queues->play(buffer_from(100.0f * static_cast<float>(i), 4));
    voice.apply_commands(*queues);
    ASSERT_NE(voice.current, nullptr);
    EXPECT_EQ(voice.current->samples()[0], 500.0f);  // only the last is heard
    EXPECT_EQ(voice.position, 0u);
    EXPECT_EQ(queues->drain_returned(), 3u);  // the second to fourth; the first was dropped by play
    EXPECT_EQ(next(voice, *queues, 1), (std::vector<float>{500.0f, 501.0f}));
}

TEST_F(PreviewQueuesTest, ANewCommandReplacesThePlayingBufferFromTheStart) {
    queues->play(buffer_from(0.0f, 8));
    voice.apply_commands(*queues);
    (void)next(voice, *queues, 1);
    EXPECT_EQ(voice.position, 2u);

    queues->play(buffer_from(10.0f, 8));
    voice.apply_commands(*queues);
    EXPECT_EQ(voice.position, 0u);
    EXPECT_EQ(next(voice, *queues, 1), (std::vector<float>{10.0f, 11.0f}));
    // The displaced buffer came back; play drains it before its own push.
    queues->play(buffer_from(20.0f, 8));
    EXPECT_EQ(queues->drain_returned(), 0u);
}

TEST_F(PreviewQueuesTest, StopLeavesTheVoiceIdleAndReturnsTheBuffer) {
    queues->play(buffer_from(0.0f, 8));
    voice.apply_commands(*queues);
    queues->stop();
    voice.apply_commands(*queues);
    EXPECT_EQ(voice.current, nullptr);
    EXPECT_EQ(voice.position, 0u);
    EXPECT_TRUE(next(voice, *queues, 1).empty());
    EXPECT_EQ(queues->drain_returned(), 1u);
}

TEST_F(PreviewQueuesTest, StoppingTheVoiceHandsThePlayingBufferBackAndRewinds) {
    queues->play(buffer_from(0.0f, 8));
    voice.apply_commands(*queues);
    (void)next(voice, *queues, 2);
    voice.stop(*queues);
    EXPECT_EQ(voice.current, nullptr);
    EXPECT_EQ(voice.position, 0u);
    EXPECT_EQ(queues->drain_returned(), 1u);  // back through the return queue, freed by the editor
    voice.stop(*queues);                      // idle: nothing to hand back
    EXPECT_EQ(queues->drain_returned(), 0u);
}

TEST_F(PreviewQueuesTest, ReleaseDropsThePlayingBufferAndRewinds) {
    queues->play(buffer_from(0.0f, 8));
    voice.apply_commands(*queues);
    (void)next(voice, *queues, 1);
    voice.release();
    EXPECT_EQ(voice.current, nullptr);
    EXPECT_EQ(voice.position, 0u);
    EXPECT_EQ(queues->drain_returned(), 0u);  // freed by release, not returned
}

TEST_F(PreviewQueuesTest, PendingAndReturnedBuffersGoWithTheQueues) {
    // Run under AddressSanitizer, a buffer left behind here shows up as a leak.
    queues->play(buffer_from(0.0f, 2));
    voice.apply_commands(*queues);
    for (int i = 0; i < 3; ++i) queues->play(buffer_from(0.0f, 2));  // pending
    (void)next(voice, *queues, 1);
    (void)next(voice, *queues, 1);  // finished: waits in the return queue
    EXPECT_EQ(voice.current, nullptr);
}

}  // namespace
}  // namespace tamberlo
