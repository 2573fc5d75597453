// The framework's pieces that need no plug-in: transport conversion, the switch parameter, and the
// host extension lookup that treats incomplete tables as absent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "lowmoss/clap/block.hpp"
#include "lowmoss/clap/editor_size.hpp"
#include "lowmoss/clap/gui.hpp"
#include "lowmoss/clap/host.hpp"
#include "lowmoss/clap/params.hpp"
#include "lowmoss/clap/ports.hpp"

namespace lowmoss::clap {
namespace {

// Fills every item whatever the flags, so only the flags can decide what the conversion reports.
clap_event_transport transport_with(uint32_t flags) {
    clap_event_transport t{};
    t.header = {sizeof(t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    t.flags = flags;
    t.tempo = 123.5;
    // This is -3 × 2^31 - 2^29, an exact -3.25 once divided by the factor.
    t.song_pos_beats = -3 * CLAP_BEATTIME_FACTOR - CLAP_BEATTIME_FACTOR / 4;  // -3.25 beats
    t.song_pos_seconds = 10 * CLAP_SECTIME_FACTOR + CLAP_SECTIME_FACTOR / 8;  // 10.125 s
    t.tsig_num = 7;
    t.tsig_denom = 8;
    return t;
}

TEST(TransportFromClap, EachItemOnlyUnderItsFlag) {
    struct Case {
        uint32_t flags;
        bool tempo, beats, seconds, signature, playing;
    };
    // Recording alone marks nothing extra, and all bits set must turn on every item, unknown bits
    // included.
    const Case cases[] = {
        {0, false, false, false, false, false},
        {CLAP_TRANSPORT_HAS_TEMPO, true, false, false, false, false},
        {CLAP_TRANSPORT_HAS_BEATS_TIMELINE, false, true, false, false, false},
        {CLAP_TRANSPORT_HAS_SECONDS_TIMELINE, false, false, true, false, false},
        {CLAP_TRANSPORT_HAS_TIME_SIGNATURE, false, false, false, true, false},
        {CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_IS_RECORDING, false, false, false, false, true},
        {0xffffffffu, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        const clap_event_transport t = transport_with(c.flags);
        const Transport got = transport_from_clap(&t, 44100.0f);
        EXPECT_EQ(got.sample_rate, 44100.0f);
        EXPECT_EQ(got.tempo.has_value(), c.tempo) << c.flags;
        EXPECT_EQ(got.beats.has_value(), c.beats) << c.flags;
        EXPECT_EQ(got.seconds.has_value(), c.seconds) << c.flags;
        EXPECT_EQ(got.numerator.has_value(), c.signature) << c.flags;
        EXPECT_EQ(got.denominator.has_value(), c.signature) << c.flags;
        EXPECT_EQ(got.playing, c.playing) << c.flags;
        EXPECT_FALSE(got.samples.has_value());  // CLAP has no position in samples
        EXPECT_EQ(got.tempo.value_or(0.0), c.tempo ? 123.5 : 0.0);
        EXPECT_EQ(got.beats.value_or(0.0), c.beats ? -3.25 : 0.0);  // fixed point, factor 2^31
        EXPECT_EQ(got.seconds.value_or(0.0), c.seconds ? 10.125 : 0.0);
        if (c.signature) {
            EXPECT_EQ(*got.numerator, 7);
            EXPECT_EQ(*got.denominator, 8);
        }
    }
    // With no transport there is neither tempo nor playing.
    const Transport free_running = transport_from_clap(nullptr, 48000.0f);
    EXPECT_FALSE(free_running.tempo.has_value());
    EXPECT_FALSE(free_running.playing);
}

TEST(BoolParam, ValuesTextsAndInfo) {
    // The arguments are the id string, the display name, the default value and the flags.
    BoolParam param("bypass", "Bypass", false, CLAP_PARAM_IS_BYPASS);
    // The id is derived from the id string and changes with case, so "bypasS" differs.
    EXPECT_EQ(param.id(), stable_param_id("bypass"));
    EXPECT_NE(param.id(), stable_param_id("bypasS"));
    // The stepped flag is added to whatever flags are passed.
    EXPECT_EQ(param.flags(), CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED);
    EXPECT_FALSE(param.value());
    param.set(true);
    EXPECT_TRUE(param.value());

    struct DoubleCase {
        double value;
        std::optional<bool> want;
    };
    // A value of at least 0.5 is true, and anything below, negatives included, is false. NaN has
    // no answer.
    for (const DoubleCase& c : {DoubleCase{0.0, false}, DoubleCase{0.49, false}, DoubleCase{0.5, true},
                                DoubleCase{1.0, true}, DoubleCase{-1.0, false}, DoubleCase{1e300, true},
                                DoubleCase{std::numeric_limits<double>::quiet_NaN(), std::nullopt}})
        EXPECT_EQ(BoolParam::from_double(c.value), c.want) << c.value;

    // Matches on, off, 1 and 0 with any case but nothing else. Prefixes, extra letters, leading
    // spaces and the empty string are rejected.
    const std::map<std::string, std::optional<bool>> texts = {
        {"On", true}, {"ON", true},       {"off", false},      {"OFF", false},        {"1", true},
        {"0", false}, {"", std::nullopt}, {"o", std::nullopt}, {"onn", std::nullopt}, {" on", std::nullopt}};
    for (const auto& [text, want] : texts) EXPECT_EQ(BoolParam::from_text(text), want) << text;

    clap_param_info info;
    // Fills the record with 0x5a first, so a field describe leaves unset shows that fill instead
    // of passing as zero.
    std::memset(&info, 0x5a, sizeof(info));
    param.describe(info);
    EXPECT_EQ(info.id, param.id());
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_STREQ(info.name, "Bypass");
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.default_value, 0.0);
}

TEST(BoolParam, LongNamesAreCutToTheRecord) {
    const std::string name(400, 'x');
    BoolParam param("long", name, true, 0);
    clap_param_info info{};
    param.describe(info);
    // The name is cut to CLAP_NAME_SIZE - 1 characters, leaving room for the terminating zero.
    EXPECT_EQ(std::string(info.name), name.substr(0, CLAP_NAME_SIZE - 1));
    EXPECT_EQ(info.default_value, 1.0);
}

TEST(Ports, TypesAndRecords) {
    // Only 1 and 2 channels have a named port type, and any other count gives null.
    EXPECT_STREQ(port_type(1), CLAP_PORT_MONO);
    EXPECT_STREQ(port_type(2), CLAP_PORT_STEREO);
    EXPECT_EQ(port_type(3), nullptr);
    clap_audio_ports_config config;
    // Id 7 with one channel gives a nameless mono output configuration.
    describe(PortConfiguration{7, 1}, config);
    EXPECT_EQ(config.id, 7u);
    EXPECT_STREQ(config.name, "");
    EXPECT_STREQ(config.main_output_port_type, CLAP_PORT_MONO);
}

TEST(EditorSize, CurrentSizeAndTheRequestTakenOnce) {
    EditorSize size(WindowSize{1040, 680});
    EXPECT_EQ(size.current(), (WindowSize{1040, 680}));
    EXPECT_FALSE(size.requested().has_value());
    constexpr WindowSize largest{UINT32_MAX, UINT32_MAX};  // any size can be asked for
    // Each request is kept until taken once, after which taking it again returns nothing. This
    // holds for zero and the largest size too.
    for (WindowSize asked : {WindowSize{960, 640}, largest, WindowSize{0, 0}}) {
        size.request(asked);
        EXPECT_EQ(size.requested(), asked);
        EXPECT_EQ(size.take_request(), asked);
        EXPECT_FALSE(size.take_request().has_value());
    }
    size.set_current(largest);
    EXPECT_EQ(size.current(), largest);
}

// A host whose extensions are a table of names; one table lacks a function.
struct TestHost {
    static void log(const clap_host*, clap_log_severity, const char*) {}
    static bool yes(const clap_host*) { return true; }
    // Reaches the TestHost through host_data and returns null for any id not in the table.
    static const void* get_extension(const clap_host* host, const char* id) {
        const auto* self = static_cast<const TestHost*>(host->host_data);
        auto found = self->tables.find(id);
        return found == self->tables.end() ? nullptr : found->second;
    }
    std::map<std::string, const void*> tables;
    // host_data is this, so copies of host, like no_lookup, still reach these tables. Only
    // get_extension is given, and the three request functions stay null.
    clap_host host{CLAP_VERSION_INIT, this, "t", "t", "", "1", &get_extension, nullptr, nullptr, nullptr};
};

// Physical sizes and logical points at the scales hosts use: points come back as the same points,
// and the pixels of a whole number of points are what those points give again, so a size that
// adjust_size gives is a size that set_size takes.
TEST(EditorSizeScale, PointsAndPixelsRoundTrip) {
    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        SCOPED_TRACE(scale);
        for (uint32_t points = 900; points < 1400; ++points) {
            // Points to pixels and back must return the same points at every scale.
            const WindowSize physical = to_physical({points, points + 1}, scale);
            ASSERT_EQ(to_logical(physical, scale), (WindowSize{points, points + 1}));
        }
        for (uint32_t pixels = 900; pixels < 1400; ++pixels) {
            // Pixels to points and back must cover at least the pixels asked for, and those pixels
            // must give the same points again.
            const WindowSize logical = to_logical({pixels, pixels}, scale);
            const WindowSize held = to_physical(logical, scale);
            ASSERT_GE(held.width, pixels) << "the points hold the pixels asked for";
            ASSERT_EQ(to_logical(held, scale), logical);
        }
    }
}

TEST(HostExtensions, ATableWithANullFunctionCountsAsAbsent) {
    static const clap_host_log log_table{&TestHost::log};
    // The second function is null, so the whole table must count as absent.
    static const clap_host_thread_check half_thread_check{&TestHost::yes, nullptr};
    static const clap_host_log null_log{nullptr};
    TestHost test;
    test.tables[CLAP_EXT_LOG] = &log_table;
    test.tables[CLAP_EXT_THREAD_CHECK] = &half_thread_check;
    Host host(&test.host);
    host.look_up_extensions();
    EXPECT_EQ(host.log, &log_table);
    EXPECT_EQ(host.thread_check, nullptr);
    EXPECT_EQ(host.params, nullptr);
    // With no thread check, the caller is taken to be on the main thread.
    EXPECT_TRUE(host.is_main_thread());  // unknown: trusted
    // These calls must be no-ops because the host left all three request functions null.
    host.request_callback();             // the host left them NULL: nothing happens
    host.request_process();
    host.request_restart();
    host.rescan_params(CLAP_PARAM_RESCAN_VALUES);

    // A fresh lookup replaces the earlier result, and a log table with a null function is dropped.
    test.tables[CLAP_EXT_LOG] = &null_log;
    host.look_up_extensions();
    EXPECT_EQ(host.log, nullptr);
    host.write_log(CLAP_LOG_INFO, "dropped");

    // A host without get_extension leaves every extension null rather than failing.
    clap_host no_lookup = test.host;
    no_lookup.get_extension = nullptr;
    Host bare(&no_lookup);
    bare.look_up_extensions();
    EXPECT_EQ(bare.log, nullptr);
}

}  // namespace
}  // namespace lowmoss::clap
