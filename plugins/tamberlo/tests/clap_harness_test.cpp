// Loads the built Tamberlo.clap and drives it through the CLAP ABI only, the way a host does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/events.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/host/module.hpp"
#include "lowmoss/clap/host/session.hpp"
#include "lowmoss/clap/params.hpp"
#include "support/module_fixture.hpp"

namespace {

using lowmoss::clap::host::AudioBuffers;
using lowmoss::clap::host::EntrySession;
using lowmoss::clap::host::FakeHost;
using lowmoss::clap::host::InputEvents;
using lowmoss::clap::host::Module;
using lowmoss::clap::host::PluginHandle;

// The id the descriptor must report and that create_plugin must accept; any other string, as in
// FactoryRefusesWhatItCannotMake, must be refused.
constexpr const char* kId = tamberlo::testing::kTamberloId;
// Derived from the key "bypass"; TheBypassParameter checks that the parameter's info reports this
// same id, and kBypassId + 1 serves there as an id the plug-in does not know.
const clap_id kBypassId = lowmoss::clap::stable_param_id("bypass");

// Adds an input generator to the module fixture, whose module_, session_, host_ and make_plugin()
// the tests use; gtest builds a new fixture for each test.
class ClapHarness : public tamberlo::testing::ModuleTest {
  protected:
    // Fills every input channel with a ramp that no pass-through can fake (signs, tiny and odd values).
    static void fill_input(AudioBuffers& buffers, float seed) {
        // Fills all frames() of every channel, not only the frames a block will use. Worked
        // example with seed 0: channel 0, frame 0 gives sin(0) * 0.9 + 0 = 0; channel 1, frame 1
        // gives sin(0.37 + 1.9) * -0.8, about -0.61. The 1.9 phase step and the opposite signs
        // keep the channels apart, so a swapped or duplicated channel fails the comparisons.
        for (uint32_t c = 0; c < buffers.channels(); ++c)
            for (uint32_t i = 0; i < buffers.frames(); ++i)
                buffers.input(c)[i] =
                    std::sin(seed + 0.37f * float(i) + 1.9f * float(c)) * (c ? -0.8f : 0.9f) +
                    1e-30f * float(i % 3);
    }
};

// The entry -----------------------------------------------------------------------------------------------

TEST_F(ClapHarness, ExportsOnlyTheEntry) {
    // The export table must offer the entry symbol, while the two mangled names below must not
    // resolve: the module keeps its C++ symbols to itself.
    EXPECT_NE(module_->symbol("clap_entry"), nullptr);
    // Our own C++ symbols stay inside the module.
    EXPECT_EQ(module_->symbol("_ZN7lowmoss4clap6detail10entry_initEPKc"), nullptr);
    // plugin_definition is defined extern const, so it has external linkage inside the build; it
    // must still not be visible from outside the module.
    EXPECT_EQ(module_->symbol("_ZN8tamberlo17plugin_definitionE"), nullptr);
    const clap_plugin_entry& entry = module_->entry();
    // The exact CLAP version, 1.2.2, is pinned rather than only checked for compatibility.
    EXPECT_EQ(entry.clap_version.major, 1u);
    EXPECT_EQ(entry.clap_version.minor, 2u);
    EXPECT_EQ(entry.clap_version.revision, 2u);
}

// The factory must exist while at least one init is unmatched. The count here goes from 1 (the
// fixture) to 2 (this init), back to 1 (deinit, factory still there), to 0 (session reset, factory
// gone), stays 0 on an extra deinit, rises to 1 on init(nullptr) and ends at 0.
TEST_F(ClapHarness, InitAndDeinitPairUp) {
    const clap_plugin_entry& entry = module_->entry();
    // The fixture holds one init; a second pairs with its own deinit.
    ASSERT_TRUE(entry.init(TAMBERLO_CLAP_PATH));
    EXPECT_NE(entry.get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    entry.deinit();
    EXPECT_NE(entry.get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    // Only the plug-in factory is offered; an unknown factory id and a null id both give null.
    EXPECT_EQ(entry.get_factory("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ(entry.get_factory(nullptr), nullptr);

    session_.reset();  // the last deinit: no factory until the next init
    EXPECT_EQ(entry.get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    entry.deinit();  // an unpaired deinit changes nothing
    // init accepts a null path, and the entry works again after having been fully deinitialised.
    ASSERT_TRUE(entry.init(nullptr));
    EXPECT_NE(entry.get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    entry.deinit();
}

// The factory and the descriptor
// -----------------------------------------------------------------------------

TEST_F(ClapHarness, FactoryOffersOnePluginWithItsDescriptor) {
    const clap_plugin_factory* factory = session_->factory();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    // Index 1 is past the single plug-in and must give null.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    const clap_plugin_descriptor* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
    EXPECT_STREQ(d->id, kId);
    EXPECT_STREQ(d->name, "Tamberlo");
    EXPECT_STREQ(d->vendor, "Lowmoss Works");
    // Pins which descriptor fields are empty strings and which are null pointers.
    EXPECT_STREQ(d->url, "");
    EXPECT_EQ(d->manual_url, nullptr);
    EXPECT_EQ(d->support_url, nullptr);
    EXPECT_STREQ(d->version, "0.4.0");
    EXPECT_STREQ(d->description, "Capture the last bars, slice them and export clean, key-labelled samples");
    std::vector<std::string> features;
    // The features array ends with a null pointer; vector equality also checks the order of the
    // four entries.
    for (const char* const* f = d->features; *f != nullptr; ++f) features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "utility", "stereo", "mono"}));
}

TEST_F(ClapHarness, FactoryRefusesWhatItCannotMake) {
    const clap_plugin_factory* factory = session_->factory();
    ASSERT_NE(factory, nullptr);
    // Each call differs from a valid one in one argument only: an unknown id, a null id, a null
    // host, then a copy of the real host whose CLAP version is 0.26.0, which
    // clap_version_is_compatible rejects because its major number is 0.
    EXPECT_EQ(factory->create_plugin(factory, host_.clap(), "com.lowmoss-works.other"), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, host_.clap(), nullptr), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, nullptr, kId), nullptr);
    clap_host draft = *host_.clap();
    draft.clap_version = {0, 26, 0};
    EXPECT_EQ(factory->create_plugin(factory, &draft, kId), nullptr);
}

// Lifecycle -----------------------------------------------------------------------------------------------

TEST_F(ClapHarness, OutOfOrderCallsAreRefused) {
    // create_plugin only makes the instance; init must come before anything else and succeeds
    // exactly once.
    auto plugin = lowmoss::clap::host::create_plugin(*session_, host_, kId);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->init());
    EXPECT_FALSE(plugin->init());  // only once

    // Two separate 64-frame channels; the process struct built from them is reused for every call,
    // so refilling the buffers changes what the next call sees.
    AudioBuffers buffers(2, 64, false);
    InputEvents events;
    const clap_process process = buffers.process(64, nullptr, events.clap(), nullptr);
    // A block the plug-in cannot process yet still reaches the output: a host that ignores the error
    // status plays the input, never whatever the output buffers held.
    const auto expect_passed = [&](const char* when) {
        for (uint32_t c = 0; c < 2; ++c) {
            fill_input(buffers, float(c) + 0.25f);
            std::fill(buffers.output(c).begin(), buffers.output(c).end(),
                      std::numeric_limits<float>::quiet_NaN());
        }
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_ERROR) << when;
        for (uint32_t c = 0; c < 2; ++c) EXPECT_EQ(buffers.output(c), buffers.input(c)) << when;
    };
    expect_passed("not active");
    // start_processing needs an active plug-in.
    EXPECT_FALSE(plugin->start_processing());
    // A zero or NaN sample rate is refused and leaves the plug-in inactive, so the valid
    // activation right after still succeeds.
    EXPECT_FALSE(plugin->activate(0.0, 1, 64));
    EXPECT_FALSE(plugin->activate(std::numeric_limits<double>::quiet_NaN(), 1, 64));
    ASSERT_TRUE(plugin->activate(48000.0, 1, 64));
    EXPECT_FALSE(plugin->activate(48000.0, 1, 64));  // already active
    // Active but not processing: blocks are still refused, and still passed through.
    expect_passed("not processing");
    ASSERT_TRUE(plugin->start_processing());
    EXPECT_FALSE(plugin->start_processing());
    // Only in the processing state does a block report CONTINUE_IF_NOT_QUIET.
    EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    plugin->stop_processing();
    plugin->deactivate();
    plugin->deactivate();  // a second deactivation is ignored
    // After a full stop and deactivation, the plug-in can be activated again with other arguments.
    EXPECT_TRUE(plugin->activate(44100.0, 32, 32));
    EXPECT_TRUE(plugin->start_processing());
}

// The ring is created before any other activation work and its error is returned at once, so a
// failed activation leaves the plug-in inactive and able to activate normally.
TEST_F(ClapHarness, AnUnallocatableRingFailsTheActivationOnly) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_FALSE(plugin->activate(1e30, 1, 512));  // 72 s at this rate cannot be represented
    // An infinite rate is refused too, and neither failure blocks the normal activation that
    // follows.
    EXPECT_FALSE(plugin->activate(std::numeric_limits<double>::infinity(), 1, 512));
    ASSERT_TRUE(plugin->activate(48000.0, 1, 512));
    ASSERT_TRUE(plugin->start_processing());
    AudioBuffers buffers(2, 512, true);
    fill_input(buffers, 0.5f);
    // A snapshot taken before processing: the buffers are in place, so the output must be compared
    // with a copy rather than with storage the call may overwrite.
    const std::vector<float> left = buffers.input(0);
    EXPECT_EQ(plugin->process(buffers.process(512, nullptr, nullptr, nullptr)),
              CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    EXPECT_EQ(buffers.output(0), left);
}

// The plug-in answers only through the exact clap_plugin pointer it gave the host.
TEST_F(ClapHarness, ACallWithAStrangerPointerIsRefused) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    // A bitwise copy has the same function pointers and plugin_data, but at another address.
    clap_plugin copy = *plugin.get()->get();
    EXPECT_FALSE(copy.activate(&copy, 48000.0, 1, 64));  // same data, not the host's pointer
    EXPECT_EQ(copy.get_extension(&copy, CLAP_EXT_PARAMS), nullptr);
    // With plugin_data cleared, process must still fail with an error even though the process
    // pointer is null as well.
    copy.plugin_data = nullptr;
    EXPECT_EQ(copy.process(&copy, nullptr), CLAP_PROCESS_ERROR);
}

// Extensions ----------------------------------------------------------------------------------------------

TEST_F(ClapHarness, ExtensionsOfferedAndRefused) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    // Every extension the plug-in advertises, including remote controls under both its current and
    // its compatibility id.
    for (const char* id :
         {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG, CLAP_EXT_PARAMS, CLAP_EXT_LATENCY, CLAP_EXT_TAIL,
          CLAP_EXT_RENDER, CLAP_EXT_REMOTE_CONTROLS, CLAP_EXT_REMOTE_CONTROLS_COMPAT})
        EXPECT_NE(plugin->extension<void>(id), nullptr) << id;
    // Near misses must fail: ids are compared exactly, so a draft suffix, an empty string or a
    // trailing space matches nothing.
    for (const char* id :
         {"clap.note-ports", "clap.voice-info", "clap.audio-ports.draft", "", "clap.params "})
        EXPECT_EQ(plugin->extension<void>(id), nullptr) << id;
    // A null id gives null.
    EXPECT_EQ(plugin.get()->get()->get_extension(plugin.get()->get(), nullptr), nullptr);
}

TEST_F(ClapHarness, LatencyTailRenderAndRemoteControls) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    const clap_plugin* p = plugin->get();
    const auto* latency = plugin->extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    const auto* tail = plugin->extension<clap_plugin_tail>(CLAP_EXT_TAIL);
    const auto* render = plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER);
    const auto* remote = plugin->extension<clap_plugin_remote_controls>(CLAP_EXT_REMOTE_CONTROLS);
    ASSERT_TRUE(latency && tail && render && remote);
    // Both remote-controls ids return the very same table.
    EXPECT_EQ(remote, plugin->extension<clap_plugin_remote_controls>(CLAP_EXT_REMOTE_CONTROLS_COMPAT));
    ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
    // No latency and no tail: the plug-in adds no delay, and nothing goes on sounding after the
    // input stops.
    EXPECT_EQ(latency->get(p), 0u);
    EXPECT_EQ(tail->get(p), 0u);
    EXPECT_FALSE(render->has_hard_realtime_requirement(p));
    EXPECT_TRUE(render->set(p, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE(render->set(p, CLAP_RENDER_REALTIME));
    // Only the two render modes CLAP defines, realtime and offline, are accepted; 7 is neither.
    EXPECT_FALSE(render->set(p, 7));
    EXPECT_EQ(remote->count(p), 0u);
    clap_remote_controls_page page{};
    // There are no pages, so even page 0 is refused.
    EXPECT_FALSE(remote->get(p, 0, &page));
}

// Port configurations
// ----------------------------------------------------------------------------------------

TEST_F(ClapHarness, TwoPortConfigurationsAndThePortsOfTheSelectedOne) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    const clap_plugin* p = plugin->get();
    const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    const auto* ports = plugin->extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_TRUE(configs && ports);
    // Two configurations: stereo at index 0 and mono at index 1, each with one input and one
    // output port.
    ASSERT_EQ(configs->count(p), 2u);

    struct Expected {
        uint32_t channels;
        const char* type;
    };
    // Indexed like the configurations, so expected[i] describes configs->get(i) and, after ids[i]
    // is selected, the ports.
    const Expected expected[] = {{2, CLAP_PORT_STEREO}, {1, CLAP_PORT_MONO}};
    std::vector<clap_id> ids;
    for (uint32_t i = 0; i < 2; ++i) {
        clap_audio_ports_config config{};
        ASSERT_TRUE(configs->get(p, i, &config));
        EXPECT_STREQ(config.name, "");
        EXPECT_EQ(config.input_port_count, 1u);
        EXPECT_EQ(config.output_port_count, 1u);
        EXPECT_TRUE(config.has_main_input);
        EXPECT_TRUE(config.has_main_output);
        EXPECT_EQ(config.main_input_channel_count, expected[i].channels);
        EXPECT_EQ(config.main_output_channel_count, expected[i].channels);
        EXPECT_STREQ(config.main_input_port_type, expected[i].type);
        EXPECT_STREQ(config.main_output_port_type, expected[i].type);
        ids.push_back(config.id);
    }
    clap_audio_ports_config none{};
    EXPECT_FALSE(configs->get(p, 2, &none));
    // The ids must differ, or select could not tell the layouts apart.
    EXPECT_NE(ids[0], ids[1]);

    // Mono is selected first, so the stereo checks that follow prove select switched back, not
    // merely that stereo was never left.
    for (uint32_t i : {1u, 0u}) {
        ASSERT_TRUE(configs->select(p, ids[i]));
        for (bool is_input : {true, false}) {
            ASSERT_EQ(ports->count(p, is_input), 1u);
            clap_audio_port_info info{};
            ASSERT_TRUE(ports->get(p, 0, is_input, &info));
            EXPECT_EQ(info.channel_count, expected[i].channels);
            EXPECT_STREQ(info.port_type, expected[i].type);
            EXPECT_EQ(info.flags & CLAP_AUDIO_PORT_IS_MAIN, CLAP_AUDIO_PORT_IS_MAIN);
            // Each main port names its own id as its in-place partner, so input and output pair up
            // under one id.
            EXPECT_EQ(info.in_place_pair, info.id);
            EXPECT_STREQ(info.name, "");
            EXPECT_FALSE(ports->get(p, 1, is_input, &info));
        }
    }
    // An id that no configuration has is refused.
    EXPECT_FALSE(configs->select(p, 12345));

    // Mono, chosen before activation, stays in force while active: selecting is refused, and the
    // input port still reports one channel.
    ASSERT_TRUE(configs->select(p, ids[1]));
    ASSERT_TRUE(plugin->activate(48000.0, 1, 64));
    EXPECT_FALSE(configs->select(p, ids[0]));  // only while inactive
    clap_audio_port_info info{};
    ASSERT_TRUE(ports->get(p, 0, true, &info));
    EXPECT_EQ(info.channel_count, 1u);
    plugin->deactivate();
    // Once inactive again, selecting works.
    EXPECT_TRUE(configs->select(p, ids[0]));
}

// The bypass parameter
// ---------------------------------------------------------------------------------------

TEST_F(ClapHarness, TheBypassParameter) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    const clap_plugin* p = plugin->get();
    const auto* params = plugin->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    ASSERT_NE(params, nullptr);
    // Exactly one parameter; index 1 is out of range.
    ASSERT_EQ(params->count(p), 1u);
    clap_param_info info{};
    ASSERT_TRUE(params->get_info(p, 0, &info));
    EXPECT_FALSE(params->get_info(p, 1, &info));
    // info is fetched again, so the checks below do not depend on what the failed call left in it.
    ASSERT_TRUE(params->get_info(p, 0, &info));
    EXPECT_EQ(info.id, kBypassId);
    EXPECT_STREQ(info.name, "Bypass");
    EXPECT_STREQ(info.module, "");
    const uint32_t wanted = CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
    // The three required flags must be set; any other flag is allowed except hidden and read-only.
    EXPECT_EQ(info.flags & wanted, wanted);
    EXPECT_EQ(info.flags & (CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_READONLY), 0u);
    // A switch from 0 to 1 with default 0, matching the bypass field's false initial value.
    EXPECT_EQ(info.min_value, 0.0);
    EXPECT_EQ(info.max_value, 1.0);
    EXPECT_EQ(info.default_value, 0.0);

    double value = -1.0;
    ASSERT_TRUE(params->get_value(p, kBypassId, &value));
    EXPECT_EQ(value, 0.0);
    // An unknown id gives no value.
    EXPECT_FALSE(params->get_value(p, kBypassId + 1, &value));

    char text[16];
    ASSERT_TRUE(params->value_to_text(p, kBypassId, 0.0, text, sizeof(text)));
    EXPECT_STREQ(text, "Off");
    ASSERT_TRUE(params->value_to_text(p, kBypassId, 1.0, text, sizeof(text)));
    EXPECT_STREQ(text, "On");
    EXPECT_FALSE(params->value_to_text(p, kBypassId, 1.0, text, 2));  // "On" needs 3 bytes
    EXPECT_FALSE(params->value_to_text(p, kBypassId + 1, 1.0, text, sizeof(text)));

    struct TextCase {
        const char* text;
        bool ok;
        double value;
    };
    // Parsing accepts "On" and "off", as spelled here, and the digits 1 and 0, but refuses other
    // words and the empty string; the parsed value is checked only when parsing succeeds.
    for (const TextCase& c :
         {TextCase{"On", true, 1.0}, TextCase{"off", true, 0.0}, TextCase{"1", true, 1.0},
          TextCase{"0", true, 0.0}, TextCase{"maybe", false, 0.0}, TextCase{"", false, 0.0}}) {
        double parsed = -1.0;
        EXPECT_EQ(params->text_to_value(p, kBypassId, c.text, &parsed), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed, c.value) << c.text;
        }
    }

    // flush (inactive: main thread) applies parameter events; broken or foreign events are ignored.
    InputEvents events;
    // The plug-in is inactive, so flush applies this time-0 event at once and bypass reads 1.
    events.add_param_value(0, kBypassId, 1.0);
    params->flush(p, events.clap(), nullptr);
    ASSERT_TRUE(params->get_value(p, kBypassId, &value));
    EXPECT_EQ(value, 1.0);

    // All three crafted events carry value 0.0, so if any were applied, bypass would read 0
    // afterwards. Space id 7 is not the core event space.
    clap_event_param_value foreign{};
    foreign.header = {sizeof(foreign), 0, 7, CLAP_EVENT_PARAM_VALUE, 0};
    foreign.param_id = kBypassId;
    foreign.value = 0.0;
    clap_event_param_value short_event = foreign;
    short_event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    short_event.header.size = 40;  // too short to hold a value
    clap_event_param_value modulation = foreign;
    modulation.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    // A modulation event is not a value change and must not set the parameter.
    modulation.header.type = CLAP_EVENT_PARAM_MOD;
    events.clear();
    events.add(foreign);
    events.add(short_event);
    events.add(modulation);
    // An unknown id and a NaN value are the last two events to be rejected; bypass must still read
    // 1.
    events.add_param_value(0, kBypassId + 1, 0.0);
    events.add_param_value(0, kBypassId, std::numeric_limits<double>::quiet_NaN());
    params->flush(p, events.clap(), nullptr);
    ASSERT_TRUE(params->get_value(p, kBypassId, &value));
    EXPECT_EQ(value, 1.0);
    // A null event list must not crash.
    params->flush(p, nullptr, nullptr);

    // While processing, the events come with the blocks; the last one for the parameter wins.
    ASSERT_TRUE(plugin->activate(48000.0, 1, 64));
    ASSERT_TRUE(plugin->start_processing());
    AudioBuffers buffers(2, 64, true);
    events.clear();
    // Two events in one block, at frames 3 and 40: the value read afterwards is that of the later
    // event, 0.
    events.add_param_value(3, kBypassId, 1.0);
    events.add_param_value(40, kBypassId, 0.0);
    ASSERT_EQ(plugin->process(buffers.process(64, nullptr, events.clap(), nullptr)),
              CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    ASSERT_TRUE(params->get_value(p, kBypassId, &value));
    EXPECT_EQ(value, 0.0);
    events.clear();
    // An event on the last frame of a 64-frame block still counts.
    events.add_param_value(63, kBypassId, 1.0);
    ASSERT_EQ(plugin->process(buffers.process(64, nullptr, events.clap(), nullptr)),
              CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    ASSERT_TRUE(params->get_value(p, kBypassId, &value));
    EXPECT_EQ(value, 1.0);
}

// Processing ----------------------------------------------------------------------------------------------

struct ProcessCase {
    uint32_t channels;
    bool in_place;
};

class ClapHarnessProcess : public ClapHarness, public ::testing::WithParamInterface<ProcessCase> {};

// Whatever the block size, transport, bypass switching or reset, every output sample must equal
// its input bit for bit.
TEST_P(ClapHarnessProcess, BlocksComeBackBitIdenticalWithStatusContinueIfNotQuiet) {
    const ProcessCase& c = GetParam();
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    const clap_plugin* p = plugin->get();
    const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    clap_audio_ports_config config{};
    // Config index 0 is the stereo layout and index 1 the mono one, as
    // TwoPortConfigurationsAndThePortsOfTheSelectedOne checks.
    ASSERT_TRUE(configs->get(p, c.channels == 2 ? 0 : 1, &config));
    ASSERT_TRUE(configs->select(p, config.id));
    // 4096 is the largest block in the list, so the maximum block size covers every size.
    ASSERT_TRUE(plugin->activate(48000.0, 1, 4096));
    ASSERT_TRUE(plugin->start_processing());

    const uint32_t beats_and_tempo = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                                     CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    const uint32_t seconds_only = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE;
    // Four transports: one beat-based with tempo and time signature while playing, one with a
    // seconds timeline only, another beat-based one at another tempo, and one with no flags at
    // all.
    const clap_event_transport transports[] = {
        lowmoss::clap::host::make_transport(beats_and_tempo, 120.0, 0.0, 0.0, 4, 4),
        lowmoss::clap::host::make_transport(seconds_only, 93.5, 0.0, 12.25),
        lowmoss::clap::host::make_transport(beats_and_tempo, 140.0, 33.5, 0.0, 0, 0),
        lowmoss::clap::host::make_transport(0, 0.0, 0.0, 0.0),
    };
    // The sizes include a single frame, a zero-frame block, odd sizes and the maximum twice.
    const uint32_t sizes[] = {1, 64, 511, 4096, 0, 17, 4096, 3};

    AudioBuffers buffers(c.channels, 4096, c.in_place);
    InputEvents events;
    int block = 0;
    for (uint32_t frames : sizes) {
        // Each size runs twice, once with a transport and once with none, so the 8 sizes give 16
        // blocks; the transports cycle with block % 4.
        for (const clap_event_transport* transport :
             {&transports[block % 4], (const clap_event_transport*)nullptr}) {
            fill_input(buffers, float(block));
            std::vector<std::vector<float>> expected;
            for (uint32_t ch = 0; ch < c.channels; ++ch) expected.push_back(buffers.input(ch));
            events.clear();
            // Bypass switched on and off again at arbitrary places within blocks.
            if (block % 3 == 1) events.add_param_value(frames / 2, kBypassId, 1.0);
            if (block % 3 == 2) events.add_param_value(frames, kBypassId, 0.0);
            const clap_process process =
                buffers.process(frames, transport, events.clap(), nullptr, block * 4096);
            ASSERT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
            for (uint32_t ch = 0; ch < c.channels; ++ch)
                for (uint32_t i = 0; i < frames; ++i)
                    ASSERT_EQ(std::memcmp(&buffers.output(ch)[i], &expected[ch][i], sizeof(float)), 0)
                        << "block " << block << " channel " << ch << " frame " << i;
            // Real audio must not come back flagged as constant.
            EXPECT_EQ(buffers.output_buffer().constant_mask, 0u);
            ++block;
        }
        // After the third size (511), six blocks have run, so the reset lands mid-stream, between
        // two blocks of an active plug-in that is processing.
        if (block == 6) {
            const clap_plugin* raw = p;
            raw->reset(raw);  // the host's reset request in the middle of processing
        }
    }
    plugin->stop_processing();
    plugin->deactivate();
    // A second round after re-activation at another rate.
    ASSERT_TRUE(plugin->activate(96000.0, 1, 4096));
    ASSERT_TRUE(plugin->start_processing());
    fill_input(buffers, 99.0f);
    const std::vector<float> expected = buffers.input(0);
    ASSERT_EQ(plugin->process(buffers.process(4096, &transports[0], nullptr, nullptr)),
              CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    // Only channel 0 is compared, which both layouts have.
    EXPECT_EQ(buffers.output(0), expected);
}

// Every combination of stereo or mono with separate or in-place buffers.
INSTANTIATE_TEST_SUITE_P(Layouts, ClapHarnessProcess,
                         ::testing::Values(ProcessCase{2, false}, ProcessCase{2, true}, ProcessCase{1, false},
                                           ProcessCase{1, true}),
                         [](const auto& info) {
                             // Names the cases StereoSeparate, StereoInPlace, MonoSeparate and
                             // MonoInPlace.
                             return std::string(info.param.channels == 2 ? "Stereo" : "Mono") +
                                    (info.param.in_place ? "InPlace" : "Separate");
                         });

#ifndef NDEBUG
// Debug builds check each call's thread through the host's thread-check and say so in its log.
TEST_F(ClapHarness, DebugBuildsReportCallsFromTheWrongThread) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->activate(48000.0, 1, 64));
    // The id of a thread that has already finished, so no call the test makes comes from the
    // thread the host now counts as the audio thread.
    std::thread other([] {});
    host_.set_audio_thread(other.get_id());  // not this thread
    other.join();
    plugin->start_processing();  // still served: the check only reports
    bool reported = false;
    // Looks for a host-misbehaving log entry that names the call.
    for (const auto& entry : host_.log_entries())
        reported = reported || (entry.severity == CLAP_LOG_HOST_MISBEHAVING &&
                                entry.message.find("start_processing") != std::string::npos);
    EXPECT_TRUE(reported);
}
#endif

// Host misbehaviour: the block passes (extra outputs silent) and nothing crashes.
TEST_F(ClapHarness, BrokenBuffersPassWithoutACrash) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
    ASSERT_TRUE(plugin->start_processing());
    constexpr uint32_t frames = 256;

    {  // frames but no channels, and no ports at all
        // Zero channels on a port that has frames, then no ports at all; both report the normal
        // status.
        AudioBuffers buffers(0, frames, false);
        clap_process process = buffers.process(frames, nullptr, nullptr, nullptr);
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        process.audio_inputs = nullptr;
        process.audio_outputs = nullptr;
        process.audio_inputs_count = 0;
        process.audio_outputs_count = 0;
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    }
    {  // stereo in, mono out: the one output gets the left input
        AudioBuffers in(2, frames, false);
        AudioBuffers out(1, frames, false);
        fill_input(in, 3.0f);
        // The output is pre-filled with 7, so an untouched output fails the comparison.
        std::fill(out.output(0).begin(), out.output(0).end(), 7.0f);
        clap_process process = in.process(frames, nullptr, nullptr, nullptr);
        process.audio_outputs = &out.output_buffer();
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_EQ(out.output(0), in.input(0));
    }
    {  // mono in, stereo out: the extra output is zeroed
        AudioBuffers in(1, frames, false);
        AudioBuffers out(2, frames, false);
        fill_input(in, 4.0f);
        // Only the second output is pre-filled: it must come back as zeros, not 7, since there is
        // no second input to copy.
        std::fill(out.output(1).begin(), out.output(1).end(), 7.0f);
        clap_process process = in.process(frames, nullptr, nullptr, nullptr);
        process.audio_outputs = &out.output_buffer();
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_EQ(out.output(0), in.input(0));
        EXPECT_EQ(out.output(1), std::vector<float>(frames, 0.0f));
    }
    {  // a second port each way beside the main one: the main port is processed, the second passes
        AudioBuffers main_port(2, frames, false);
        AudioBuffers second_port(2, frames, false);
        fill_input(main_port, 6.0f);
        fill_input(second_port, 8.0f);
        // The second port's right output is pre-filled with 7, so the pass-through must overwrite
        // it.
        std::fill(second_port.output(1).begin(), second_port.output(1).end(), 7.0f);
        clap_audio_buffer inputs[2] = {main_port.input_buffer(), second_port.input_buffer()};
        clap_audio_buffer outputs[2] = {main_port.output_buffer(), second_port.output_buffer()};
        // The second output is flagged constant on both channels (mask 3 sets bits 0 and 1); after
        // the pass-through, the mask must be cleared to 0.
        outputs[1].constant_mask = 3;
        clap_process process = main_port.process(frames, nullptr, nullptr, nullptr);
        process.audio_inputs = inputs;
        process.audio_outputs = outputs;
        process.audio_inputs_count = process.audio_outputs_count = 2;
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_EQ(main_port.output(0), main_port.input(0));
        EXPECT_EQ(main_port.output(1), main_port.input(1));
        EXPECT_EQ(second_port.output(0), second_port.input(0));
        EXPECT_EQ(second_port.output(1), second_port.input(1));
        EXPECT_EQ(outputs[1].constant_mask, 0u);
    }
    {  // NULL channel pointers, NULL channel arrays
        AudioBuffers buffers(2, frames, false);
        fill_input(buffers, 5.0f);
        // The right input pointer is removed: the left still passes, and the right output is
        // zeroed because there is nothing to copy.
        float* right = buffers.input_buffer().data32[1];
        buffers.input_buffer().data32[1] = nullptr;
        clap_process process = buffers.process(frames, nullptr, nullptr, nullptr);
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_EQ(buffers.output(0), buffers.input(0));
        EXPECT_EQ(buffers.output(1), std::vector<float>(frames, 0.0f));
        buffers.input_buffer().data32[1] = right;
        // A missing left output pointer, then a missing output array: these calls must only return
        // normally.
        float* out_left = buffers.output_buffer().data32[0];
        buffers.output_buffer().data32[0] = nullptr;
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        buffers.output_buffer().data32[0] = out_left;
        float** outputs = buffers.output_buffer().data32;
        buffers.output_buffer().data32 = nullptr;
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        buffers.output_buffer().data32 = outputs;
        // With no input array at all, the left output becomes silence.
        buffers.input_buffer().data32 = nullptr;
        EXPECT_EQ(plugin->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_EQ(buffers.output(0), std::vector<float>(frames, 0.0f));
    }
    {  // a broken event list: NULL entries, a header claiming to be smaller than itself
        AudioBuffers buffers(2, frames, true);
        clap_input_events broken{};
        // A list that claims three events, all of whose entries are null.
        broken.size = [](const clap_input_events*) -> uint32_t { return 3; };
        broken.get = [](const clap_input_events*, uint32_t) -> const clap_event_header* { return nullptr; };
        EXPECT_EQ(plugin->process(buffers.process(frames, nullptr, &broken, nullptr)),
                  CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        InputEvents events;
        // A header of size 4, smaller than a header, typed as a parameter value; it must not be
        // read as one.
        clap_event_header tiny{4, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        events.add_raw(tiny);
        EXPECT_EQ(plugin->process(buffers.process(frames, nullptr, events.clap(), nullptr)),
                  CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    }
}

}  // namespace
