/*
 * Checks scale quantization, Pitch validation and a total ordering of floats. quantize snaps a
 * fractional note number to the nearest note of a scale built on a root, taken modulo 12. Ties go
 * to the lower note, out-of-range and NaN input resolve to defined values, and Off returns the
 * input unchanged. total_order and compare_by_third_word order floats with negative NaN first and
 * positive NaN last, which lets std::sort use them.
 */
#include "lowmoss/dsp/scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "lowmoss/dsp/pitch.hpp"

namespace lowmoss::dsp {
namespace {

TEST(Quantize, SnapsToTheNearestNoteOfTheScale) {
    struct Case {
        Scale scale;
        std::uint8_t root;
        float in;
        float out;
    };
    // For a tie the lower candidate wins: 61 lies 1 from both C4 (60) and D4 (62) and gives 60.
    // With root 4 and root-only, 70 lies 6 from both 64 and 76 and gives 64. Below note 0 the
    // scale continues: −1.6 snaps to −1, the B of C major.
    const Case cases[] = {
        {Scale::Minor, 9, 61.4f, 62.0f},     // D4 in A minor
        {Scale::Major, 0, 61.0f, 60.0f},     // halfway between C4 and D4: the lower wins
        {Scale::RootOnly, 4, 70.0f, 64.0f},  // 64 and 76 equally far
        {Scale::Minor, 0, 63.2f, 63.0f},     // Eb
        {Scale::Minor, 0, 64.2f, 65.0f},     // E is not in C minor, F is nearer than Eb
        {Scale::RootOnly, 0, 66.0f, 60.0f}, {Scale::RootOnly, 0, 67.0f, 72.0f},
        {Scale::Minor, 21, 61.4f, 62.0f},                                     // root 21 acts as 9
        {Scale::Major, 0, -0.4f, 0.0f},     {Scale::Major, 0, -1.6f, -1.0f},  // B below note 0
        {Scale::Off, 0, 61.37f, 61.37f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quantize(c.scale, c.root, c.in), c.out)
            << static_cast<int>(c.scale) << " root " << int{c.root} << " x " << c.in;
    }
}

TEST(Quantize, EverySnappedNoteIsWholeAndInTheScale) {
    for (Scale scale : {Scale::Minor, Scale::Major, Scale::RootOnly}) {
        for (std::uint8_t root = 0; root < 24; root += 5) {
            for (float x = 20.0f; x < 100.0f; x += 0.37f) {
                const float q = quantize(scale, root, x);
                EXPECT_EQ(q, std::round(q));
                // Adding 12 before the second % keeps the pitch class in 0 to 11 when q is below
                // the root.
                const int pitch_class = ((static_cast<int>(q) - root % 12) % 12 + 12) % 12;
                bool found = false;
                for (std::int32_t step : scale_intervals(scale)) found = found || step == pitch_class;
                EXPECT_TRUE(found) << x;
                // The bounds exceed half the widest gap between adjacent scale notes: 12 semitones
                // between roots allows 6, and 2 semitones in major or minor allows 1.
                EXPECT_LE(std::fabs(q - x), scale == Scale::RootOnly ? 6.5f : 1.5f);
            }
        }
    }
}

TEST(Quantize, ExtremeInputsStayDefined) {
    // Candidates around 2^31 run past the 32-bit integer range; NaN reads as note 0.
    const float big = 2147483648.0f;
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(quantize(Scale::RootOnly, 0, big), big);
    // Infinities come out as ±2^31. NaN reads as note 0, and with root 3 note 0 is 9 semitones
    // above the root, a major-scale step, so it stays 0.
    EXPECT_EQ(quantize(Scale::Major, 0, inf), big);
    EXPECT_EQ(quantize(Scale::Major, 0, -inf), -big);
    EXPECT_EQ(quantize(Scale::Minor, 0, -big), -big);
    EXPECT_EQ(quantize(Scale::Major, 3, std::nanf("")), 0.0f);
    EXPECT_TRUE(std::isinf(quantize(Scale::Off, 0, inf)));
}

TEST(Pitch, ValidateChecksTheNoteRange) {
    // Notes 12 to 72 pass and 11 or 73 fail, whatever the other two fields hold.
    for (int note : {12, 40, 72}) {
        const Pitch pitch{false, Scale::Off, static_cast<std::uint8_t>(note)};
        EXPECT_TRUE(pitch.validate().ok()) << note;
    }
    for (int note : {0, 11, 73, 255}) {
        const Pitch pitch{true, Scale::Major, static_cast<std::uint8_t>(note)};
        const auto result = pitch.validate();
        ASSERT_FALSE(result.ok()) << note;
        EXPECT_EQ(result.message(), "Note out of range");
    }
    EXPECT_TRUE(Pitch{}.validate().ok());
}

TEST(TotalOrder, SortsRecordsByTheirThirdWord) {
    struct Triple {
        std::uint32_t a;
        std::uint32_t b;
        float value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A plain < on floats is not a strict weak ordering once NaN is present, so std::sort needs
    // the total order. It puts −NaN first, then −inf, −1, −0, +0, 2 and NaN last.
    std::vector<Triple> records{{0, 0, nan},  {1, 0, 2.0f}, {2, 0, -0.0f}, {3, 0, -inf},
                                {4, 0, 0.0f}, {5, 0, -nan}, {6, 0, -1.0f}};
    std::sort(records.begin(), records.end(),
              [](const Triple& x, const Triple& y) { return compare_by_third_word(x, y) < 0; });
    std::vector<std::uint32_t> order;
    for (const Triple& t : records) order.push_back(t.a);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 3, 6, 2, 4, 1, 0}));
    EXPECT_TRUE(total_order(1.0f, 1.0f) == 0);
    // Unlike ==, the total order places −0 before +0.
    EXPECT_TRUE(total_order(-0.0f, 0.0f) < 0);
}

}  // namespace
}  // namespace lowmoss::dsp
