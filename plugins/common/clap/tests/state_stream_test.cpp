#include "lowmoss/clap/state_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

namespace lowmoss::clap {
namespace {

// A stream that moves at most `step` bytes per call and answers `last` once `limit` bytes have moved.
struct ScriptedStream {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    std::uint64_t step = 1;
    std::size_t limit = SIZE_MAX;
    std::int64_t last = 0;
    std::int64_t overreport = 0;  // added to every count returned
    int calls = 0;

    // How many bytes this call may move, or nothing when the script says the stream stops here.
    std::optional<std::size_t> allowed(std::uint64_t size) {
        ++calls;
        if (position >= limit) return std::nullopt;
        return static_cast<std::size_t>(std::min<std::uint64_t>({size, step, limit - position}));
    }
    std::int64_t read(void* out, std::uint64_t size) {
        auto n = allowed(size);
        if (!n) return last;
        *n = std::min(*n, bytes.size() - std::min(bytes.size(), position));
        if (*n == 0) return 0;
        std::memcpy(out, bytes.data() + position, *n);
        position += *n;
        return static_cast<std::int64_t>(*n) + overreport;
    }
    std::int64_t write(const void* in, std::uint64_t size) {
        auto n = allowed(size);
        if (!n) return last;
        const auto* first = static_cast<const std::uint8_t*>(in);
        bytes.insert(bytes.end(), first, first + *n);
        position += *n;
        return static_cast<std::int64_t>(*n) + overreport;
    }

    clap_istream input() {
        return {this, [](const clap_istream* s, void* buffer, std::uint64_t size) {
                    return static_cast<ScriptedStream*>(s->ctx)->read(buffer, size);
                }};
    }
    clap_ostream output() {
        return {this, [](const clap_ostream* s, const void* buffer, std::uint64_t size) {
                    return static_cast<ScriptedStream*>(s->ctx)->write(buffer, size);
                }};
    }
};

std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST(StateStream, ShortTransfersAreContinued) {
    const auto payload = counting(1000);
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

    clap_ostream no_function{nullptr, nullptr};
    EXPECT_FALSE(write_all(&no_function, payload).ok());
    EXPECT_FALSE(write_all(nullptr, payload).ok());
    std::vector<std::uint8_t> read(4);
    EXPECT_FALSE(read_exact(nullptr, read).ok());
}

}  // namespace
}  // namespace lowmoss::clap
