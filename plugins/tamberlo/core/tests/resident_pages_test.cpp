#include "platform/resident_pages.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace tamberlo {
namespace {

float pattern(std::size_t i) {
    return static_cast<float>(i % 9973) - 4986.5f;
}

// Sizes around the point where the pages are made resident, and takes of 4 and 16 bars.
constexpr std::size_t kSizes[] = {1000, (std::size_t{1} << 18) - 1, std::size_t{1} << 18, 768000, 3072000};

TEST(ResidentPages, ReservedBufferHoldsWhatIsWrittenAndFrees) {
    for (const std::size_t count : kSizes) {
        std::vector<float> v;
        platform::reserve_resident(v, count);
        ASSERT_GE(v.capacity(), count);
        const float* const storage = v.data();
        for (std::size_t i = 0; i < count; ++i) v.push_back(pattern(i));
        EXPECT_EQ(v.data(), storage) << count;  // filled without moving
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(v[i], pattern(i)) << count << " at " << i;
    }
}

// Advising and collapsing pages that already hold data must keep it, the allocator's own bytes
// included (the vector frees its storage afterwards).
TEST(ResidentPages, MakingWrittenPagesResidentKeepsTheirContents) {
    for (const std::size_t count : kSizes) {
        std::vector<float> v;
        v.reserve(platform::resident_allocation(count * sizeof(float)) / sizeof(float));
        for (std::size_t i = 0; i < count; ++i) v.push_back(pattern(i));
        platform::make_resident(v.data(), v.capacity() * sizeof(float), v.size() * sizeof(float));
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(v[i], pattern(i)) << count << " at " << i;
    }
}

TEST(ResidentPages, AllocationNeverShrinks) {
    for (const std::size_t bytes :
         {std::size_t{0}, std::size_t{4096}, std::size_t{1} << 20, (std::size_t{2} << 20) - 64,
          std::size_t{2} << 20, std::size_t{12288000}}) {
        EXPECT_GE(platform::resident_allocation(bytes), bytes) << bytes;
    }
}

}  // namespace
}  // namespace tamberlo
