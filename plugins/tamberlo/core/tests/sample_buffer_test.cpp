#include "tamberlo/core/sample_buffer.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#ifndef _WIN32
#include <sys/mman.h>

#include <cerrno>
#endif

namespace tamberlo {
namespace {

float pattern(std::size_t i) {
    return static_cast<float>(i % 9973) - 4986.5f;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Float counts around the size from which buffers get storage of their own, sizes that are no
// multiple of a page or of a huge page, and takes of 4 and 16 bars.
constexpr std::size_t kCounts[] = {0,      1,        1000,         kMiB / 4 - 1, kMiB / 4, kMiB / 4 + 1,
                                   300001, kMiB / 2, kMiB / 2 + 3, 768000,       3072000};

SampleBuffer filled(std::size_t count) {
    SampleBuffer v;
    v.reserve(count);
    for (std::size_t i = 0; i < count; ++i) v.push_back(pattern(i));
    return v;
}

TEST(SampleBuffer, ReservedStorageHoldsWhatIsWritten) {
    for (const std::size_t count : kCounts) {
        SampleBuffer v;
        v.reserve(count);
        ASSERT_GE(v.capacity(), count);
        const float* const storage = v.data();
        for (std::size_t i = 0; i < count; ++i) v.push_back(pattern(i));
        EXPECT_EQ(v.data(), storage) << count;  // filled without moving
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(v[i], pattern(i)) << count << " at " << i;
    }
}

TEST(SampleBuffer, CopyIsEqualAndIndependent) {
    for (const std::size_t count : kCounts) {
        const SampleBuffer original = filled(count);
        SampleBuffer copy = original;
        ASSERT_EQ(copy, original) << count;
        if (count == 0) continue;
        EXPECT_NE(copy.data(), original.data()) << count;
        copy.front() = 1e6f;
        copy.back() = -1e6f;
        EXPECT_EQ(original.front(), pattern(0)) << count;
        EXPECT_EQ(original.back(), pattern(count - 1)) << count;
    }
}

// Growing past the large size moves the contents from heap storage into storage of its own and
// frees the old one.
TEST(SampleBuffer, GrowingAcrossTheLargeSizeKeepsTheContents) {
    SampleBuffer v;
    const std::size_t count = kMiB / 2 + 7;
    for (std::size_t i = 0; i < count; ++i) v.push_back(pattern(i));
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(v[i], pattern(i)) << i;
    v.shrink_to_fit();
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(v[i], pattern(i)) << i;
}

#ifndef _WIN32
constexpr std::size_t kHugePage = 2 * kMiB;

bool mapped(const void* data, std::size_t bytes) {
    std::vector<unsigned char> resident(bytes / 4096 + 1);
    return ::mincore(const_cast<void*>(data), bytes, resident.data()) == 0 || errno != ENOMEM;
}

// A large buffer starts on a huge page boundary, else its ends could not be huge pages.
TEST(SampleBuffer, LargeStorageStartsOnAHugePage) {
    for (const std::size_t count : {kMiB / 4, kMiB / 4 + 1, std::size_t{768000}, std::size_t{3072000}}) {
        SampleAllocator<float> allocator;
        float* const data = allocator.allocate(count);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % kHugePage, 0u) << count;
        data[0] = 1.0f;
        data[count - 1] = 2.0f;
        allocator.deallocate(data, count);
    }
}

// The two large buffers freed last are kept for the next ones of the same length; anything freed
// before them is given back to the system.
TEST(SampleBuffer, TheLastTwoLargeBuffersFreedAreReusedAndOlderOnesUnmapped) {
    constexpr std::size_t kCount = 4500000;  // 18,000,000 bytes: a length no other test uses
    constexpr std::size_t kBytes = 9 * kHugePage;
    SampleAllocator<float> allocator;
    float* const first = allocator.allocate(kCount);
    float* const second = allocator.allocate(kCount);
    float* const third = allocator.allocate(kCount);
    for (float* data : {first, second, third}) {
        data[0] = 1.0f;
        data[kCount - 1] = 2.0f;
    }
    allocator.deallocate(first, kCount);
    allocator.deallocate(second, kCount);
    allocator.deallocate(third, kCount);
    EXPECT_FALSE(mapped(first, kBytes)) << "the oldest freed buffer is still mapped";
    EXPECT_TRUE(mapped(second, kBytes));
    EXPECT_TRUE(mapped(third, kBytes));

    // Another length gets storage of its own; the same length gets the kept buffers, newest first.
    float* const other = allocator.allocate(kCount - kHugePage / sizeof(float));
    EXPECT_NE(other, second);
    EXPECT_NE(other, third);
    float* const again = allocator.allocate(kCount - 7);
    float* const and_again = allocator.allocate(kCount);
    EXPECT_EQ(again, third);
    EXPECT_EQ(and_again, second);
    for (float* data : {again, and_again}) {
        for (std::size_t i = 0; i < kCount; i += 1021) data[i] = pattern(i);
        for (std::size_t i = 0; i < kCount; i += 1021) ASSERT_EQ(data[i], pattern(i)) << i;
    }
    allocator.deallocate(other, kCount - kHugePage / sizeof(float));
    allocator.deallocate(again, kCount - 7);
    allocator.deallocate(and_again, kCount);
}
#endif

}  // namespace
}  // namespace tamberlo
