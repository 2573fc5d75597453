#include "tamberlo/core/player.hpp"

#include <gtest/gtest.h>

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

using Frame = std::optional<std::pair<float, float>>;

TEST(PreviewVoiceTest, PlaysWholeFramesThenFinishesWithoutAddingAnything) {
    struct Case {
        std::size_t samples;
        std::vector<Frame> frames;  // what successive next_frame calls give
    };
    const Case cases[] = {
        {5,
         {std::pair{0.0f, 1.0f}, std::pair{2.0f, 3.0f}, std::nullopt, std::nullopt}},  // odd sample unplayed
        {4, {std::pair{0.0f, 1.0f}, std::pair{2.0f, 3.0f}, std::nullopt}},
        {1, {std::nullopt}},
        {0, {std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        auto queues = PreviewQueues::create();
        PreviewVoice voice;
        queues->play(buffer_from(0.0f, c.samples));
        voice.apply_commands(*queues);
        ASSERT_NE(voice.current, nullptr);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(voice.next_frame(*queues), c.frames[i]) << c.samples << " samples, frame " << i;
        }
        EXPECT_EQ(voice.current, nullptr) << c.samples;
        EXPECT_EQ(queues->drain_returned(), 1u) << c.samples;
    }
}

TEST(PreviewVoiceTest, IdleVoicePlaysNothing) {
    auto queues = PreviewQueues::create();
    PreviewVoice voice;
    voice.apply_commands(*queues);
    EXPECT_EQ(voice.next_frame(*queues), Frame{});
    EXPECT_EQ(queues->drain_returned(), 0u);
}

// One editor side and one audio side, as the shell and the editor hold them.
class PreviewQueuesTest : public ::testing::Test {
  protected:
    std::shared_ptr<PreviewQueues> queues = PreviewQueues::create();
    PreviewVoice voice;
};

TEST_F(PreviewQueuesTest, FivePlaysBetweenBlocksDropTheFirstAndReturnThreeAtOnce) {
    for (int i = 1; i <= 5; ++i) queues->play(buffer_from(100.0f * static_cast<float>(i), 4));
    voice.apply_commands(*queues);
    ASSERT_NE(voice.current, nullptr);
    EXPECT_EQ(voice.current->samples()[0], 500.0f);  // only the last is heard
    EXPECT_EQ(voice.position, 0u);
    EXPECT_EQ(queues->drain_returned(), 3u);  // the second to fourth; the first was dropped by play
    EXPECT_EQ(voice.next_frame(*queues), (Frame{std::pair{500.0f, 501.0f}}));
}

TEST_F(PreviewQueuesTest, ANewCommandReplacesThePlayingBufferFromTheStart) {
    queues->play(buffer_from(0.0f, 8));
    voice.apply_commands(*queues);
    (void)voice.next_frame(*queues);
    EXPECT_EQ(voice.position, 2u);

    queues->play(buffer_from(10.0f, 8));
    voice.apply_commands(*queues);
    EXPECT_EQ(voice.position, 0u);
    EXPECT_EQ(voice.next_frame(*queues), (Frame{std::pair{10.0f, 11.0f}}));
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
    EXPECT_EQ(voice.next_frame(*queues), Frame{});
    EXPECT_EQ(queues->drain_returned(), 1u);
}

TEST_F(PreviewQueuesTest, ReleaseDropsThePlayingBufferAndRewinds) {
    queues->play(buffer_from(0.0f, 8));
    voice.apply_commands(*queues);
    (void)voice.next_frame(*queues);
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
    (void)voice.next_frame(*queues);
    (void)voice.next_frame(*queues);  // finished: waits in the return queue
    EXPECT_EQ(voice.current, nullptr);
}

}  // namespace
}  // namespace tamberlo
