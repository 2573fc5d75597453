/*
 * Tests write_all and read_exact against a scripted stream. Whatever per-call step the stream
 * uses, the whole 1000-byte counting payload must arrive intact in both directions. Failing,
 * stalled or over-reporting streams, a null write function and null stream pointers must each end
 * in a failure result with a fixed message rather than a hang.
 */
#include "lowmoss/clap/state_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

#include "scripted_stream.hpp"

namespace lowmoss::clap {
namespace {

using testing::ScriptedStream;

// Bytes 0, 1, 2, … stored as uint8_t, so they wrap. With n = 1000, byte 256 is 0 again and the
// last byte is 999 mod 256 = 231.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST(StateStream, ShortTransfersAreContinued) {
    const auto payload = counting(1000);
    // The steps are 1, 7 (which does not divide 1000), 999 (one short of the payload) and 4096
    // (more than the payload). The step is printed with any failure.
    for (std::uint64_t step : {1u, 7u, 999u, 4096u}) {
        ScriptedStream sink;
        sink.step = step;
        clap_ostream out = sink.output();
        ASSERT_TRUE(write_all(&out, payload).ok()) << step;
        EXPECT_EQ(sink.bytes, payload);

        ScriptedStream source;
        source.bytes = payload;
        source.step = step;
        clap_istream in = source.input();
        std::vector<std::uint8_t> read(payload.size());
        ASSERT_TRUE(read_exact(&in, read).ok()) << step;
        EXPECT_EQ(read, payload);
    }
}

TEST(StateStream, BrokenStreamsFail) {
    struct Case {
        const char* what;
        std::size_t limit;
        std::int64_t last;
        std::int64_t overreport;
        const char* write_error;
        const char* read_error;
    };
    // The sink and the source of a case get the same settings, and the write side and the read
    // side must each fail with its own message.
    const Case cases[] = {
        {"-1 at once", 0, -1, 0, "the state stream failed to write", "the state stream failed to read"},
        {"-1 half-way", 500, -1, 0, "the state stream failed to write", "the state stream failed to read"},
        {"0 half-way", 500, 0, 0, "the state stream takes no more bytes", "the state stream ended early"},
        {"more than asked", SIZE_MAX, 0, 1, "the state stream wrote more than asked",
         "the state stream read more than asked"},
    };
    const auto payload = counting(1000);
    for (const Case& c : cases) {
        ScriptedStream sink;
        sink.step = 100;
        sink.limit = c.limit;
        sink.last = c.last;
        sink.overreport = c.overreport;
        clap_ostream out = sink.output();
        auto written = write_all(&out, payload);
        ASSERT_FALSE(written.ok()) << c.what;
        EXPECT_EQ(written.message(), c.write_error) << c.what;
        EXPECT_LT(sink.calls, 20) << c.what;  // no spinning

        ScriptedStream source;
        source.bytes = payload;
        source.step = 100;
        source.limit = c.limit;
        source.last = c.last;
        source.overreport = c.overreport;
        clap_istream in = source.input();
        std::vector<std::uint8_t> read(payload.size());
        auto got = read_exact(&in, read);
        ASSERT_FALSE(got.ok()) << c.what;
        EXPECT_EQ(got.message(), c.read_error) << c.what;
    }

    // A stream whose context and write function are both null, and a null stream pointer, must
    // each give a failure result.
    clap_ostream no_function{nullptr, nullptr};
    EXPECT_FALSE(write_all(&no_function, payload).ok());
    EXPECT_FALSE(write_all(nullptr, payload).ok());
    std::vector<std::uint8_t> read(4);
    EXPECT_FALSE(read_exact(nullptr, read).ok());
}

}  // namespace
}  // namespace lowmoss::clap
