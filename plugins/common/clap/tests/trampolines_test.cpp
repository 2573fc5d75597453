// The framework's C entry points as a host reaches them: every table through the one guard, so a
// pointer that is not ours gets the failure value, a call from the wrong thread is reported (debug
// builds), and the host's timer and fd reach only the editor's own registrations.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lowmoss/clap/gui.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/host/test_descriptor.hpp"
#include "lowmoss/clap/plugin.hpp"

namespace lowmoss::clap {
namespace {

// Every EntriesPlugin the fixture makes holds this descriptor's address. Being file-scope, it
// outlives each of them.
const clap_plugin_descriptor kDescriptor =
    host::test_plugin_descriptor("works.lowmoss.test-entries", "Entries");

// An editor that only counts what the gui extension asks of it.
class CountingEditor final : public Editor {
  public:
    EditorSize& size() noexcept override { return size_; }
    const char* api() const noexcept override { return CLAP_WINDOW_API_X11; }
    Result<void> open(const ParentWindow&, WindowSize, double) override {
        open_ = true;
        return {};
    }
    void close() noexcept override { open_ = false; }
    bool is_open() const noexcept override { return open_; }
    void resize(WindowSize) noexcept override {}
    void set_visible(bool) noexcept override {}
    // tick and on_input are the only places where ticks and inputs grow, so the tests read them as
    // the counts of timer and fd callbacks that reached this editor.
    void tick() noexcept override { ++ticks; }
    // Reports kInputFd (17) only between open() and close(), and -1 otherwise, so there is no fd
    // while no window is open.
    int input_fd() const noexcept override { return open_ ? kInputFd : -1; }
    void on_input() noexcept override { ++inputs; }

    static constexpr int kInputFd = 17;
    int ticks = 0;
    int inputs = 0;

  private:
    // Starts at the framework's minimum editor size. size() hands out a reference to this member,
    // so the gui extension's size calls work on it directly.
    EditorSize size_{kMinimumEditorSize};
    bool open_ = false;
};

class EntriesPlugin final : public Plugin {
  public:
    // Set up with kDescriptor and a single default PortConfiguration.
    explicit EntriesPlugin(const clap_host* host)
        : Plugin(host, PluginSetup{&kDescriptor, {PortConfiguration{}}, {}}) {}
    // Public so that make() can keep a pointer to it and the tests can read its counters after
    // calling through the C tables.
    CountingEditor counting_editor;

  protected:
    // Always succeeds with an empty Activation, so the activate entry can succeed when it is
    // called from the right thread.
    Result<std::unique_ptr<Activation>> prepare_activation(const PortConfiguration&,
                                                           const BufferConfig&) override {
        return std::unique_ptr<Activation>(std::make_unique<Activation>());
    }
    void commit_activation(Activation&) noexcept override {}
    void reset() noexcept override {}
    void process(AudioBlock&, const Transport&) noexcept override {}
    // Every call hands out the same counting_editor, so its counters record what the gui, timer
    // and fd entries reached.
    Editor* editor() noexcept override { return &counting_editor; }
    // Only CLAP_EXT_STATE is answered here, with the framework's state table. Every other id gets
    // nullptr from this override.
    const void* extension(const char* id) noexcept override {
        return std::string_view(id) == CLAP_EXT_STATE ? state_extension() : nullptr;
    }
};

// The host's timer and fd registrations: one timer id, any fd.
constexpr clap_id kTimerId = 42;
// register_timer always hands back kTimerId (42), so 42 is the editor's timer and 43 belongs to
// nobody. The other functions report success without keeping anything.
struct HostTimers {
    static bool LOWMOSS_CLAP_ABI register_timer(const clap_host*, uint32_t, clap_id* id) noexcept {
        *id = kTimerId;
        return true;
    }
    static bool LOWMOSS_CLAP_ABI unregister_timer(const clap_host*, clap_id) noexcept { return true; }
    static bool LOWMOSS_CLAP_ABI register_fd(const clap_host*, int, clap_posix_fd_flags) noexcept {
        return true;
    }
    static bool LOWMOSS_CLAP_ABI modify_fd(const clap_host*, int, clap_posix_fd_flags) noexcept {
        return true;
    }
    static bool LOWMOSS_CLAP_ABI unregister_fd(const clap_host*, int) noexcept { return true; }
    // Constant tables that SetUp installs in the fake host.
    static constexpr clap_host_timer_support timers{&register_timer, &unregister_timer};
    static constexpr clap_host_posix_fd_support fds{&register_fd, &modify_fd, &unregister_fd};
};

// Every table the framework hands out, read through the plug-in's get_extension.
struct Tables {
    // The clap_plugin is copied by value. Every entry is later called through these saved function
    // pointers with whatever plugin pointer the test passes, including foreign ones.
    explicit Tables(const clap_plugin* p)
        : plugin(*p),
          ports(extension<clap_plugin_audio_ports>(p, CLAP_EXT_AUDIO_PORTS)),
          configs(extension<clap_plugin_audio_ports_config>(p, CLAP_EXT_AUDIO_PORTS_CONFIG)),
          params(extension<clap_plugin_params>(p, CLAP_EXT_PARAMS)),
          latency(extension<clap_plugin_latency>(p, CLAP_EXT_LATENCY)),
          tail(extension<clap_plugin_tail>(p, CLAP_EXT_TAIL)),
          render(extension<clap_plugin_render>(p, CLAP_EXT_RENDER)),
          remote(extension<clap_plugin_remote_controls>(p, CLAP_EXT_REMOTE_CONTROLS)),
          state(extension<clap_plugin_state>(p, CLAP_EXT_STATE)),
          gui(extension<clap_plugin_gui>(p, CLAP_EXT_GUI)),
          timer(extension<clap_plugin_timer_support>(p, CLAP_EXT_TIMER_SUPPORT)),
          fd(extension<clap_plugin_posix_fd_support>(p, CLAP_EXT_POSIX_FD_SUPPORT)) {}

    // Looks up one table through the plug-in's own get_extension. A missing table is reported as a
    // test failure and replaced by a zero-initialized static table, so the reference members can
    // still be bound.
    template <typename Table>
    static const Table& extension(const clap_plugin* p, const char* id) {
        // There is one such table per Table type, built once and shared by every lookup of that
        // type.
        static const Table none{};
        const auto* table = static_cast<const Table*>(p->get_extension(p, id));
        EXPECT_NE(table, nullptr) << id;
        return table != nullptr ? *table : none;
    }

    clap_plugin plugin;
    const clap_plugin_audio_ports& ports;
    const clap_plugin_audio_ports_config& configs;
    const clap_plugin_params& params;
    const clap_plugin_latency& latency;
    const clap_plugin_tail& tail;
    const clap_plugin_render& render;
    const clap_plugin_remote_controls& remote;
    const clap_plugin_state& state;
    const clap_plugin_gui& gui;
    const clap_plugin_timer_support& timer;
    const clap_plugin_posix_fd_support& fd;
};

class Entries : public ::testing::Test {
  protected:
    // Timer and fd support are added to the fake host before any test calls make().
    void SetUp() override {
        fake.add_extension(CLAP_EXT_TIMER_SUPPORT, &HostTimers::timers);
        fake.add_extension(CLAP_EXT_POSIX_FD_SUPPORT, &HostTimers::fds);
    }
    void TearDown() override {
        // Skipped when a test has already destroyed the plug-in and cleared the pointer.
        if (plugin != nullptr) plugin->destroy(plugin);
    }

    // Made and initialized; the object stays the plug-in's (the host's destroy frees it).
    const clap_plugin* make() {
        // editor points into this object, so it stays valid only until the plug-in's destroy runs.
        auto* object = new EntriesPlugin(fake.clap());
        editor = &object->counting_editor;
        plugin = object->clap();
        return plugin;
    }

    // Returns, in log order, the entry names of host-misbehaving log messages that end in the
    // wrong-thread suffix. For example, "params.count called from the wrong thread" yields
    // "params.count". A message no longer than the suffix is skipped, so an empty name is never
    // returned.
    std::vector<std::string> wrong_thread_reports() const {
        std::vector<std::string> names;
        const std::string suffix = " called from the wrong thread";
        for (const auto& entry : fake.log_entries()) {
            if (entry.severity != CLAP_LOG_HOST_MISBEHAVING) continue;
            if (entry.message.size() <= suffix.size() ||
                entry.message.compare(entry.message.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            names.push_back(entry.message.substr(0, entry.message.size() - suffix.size()));
        }
        return names;
    }

    host::FakeHost fake;
    const clap_plugin* plugin = nullptr;
    CountingEditor* editor = nullptr;
};

// One call of each entry of every table, against `p`, with arguments that the guard looks at only
// after the pointer (and the thread); each expects its failure value when `expect_failure`.
struct EntryCall {
    // Must equal the name the framework puts before the wrong-thread suffix, because the debug
    // tests compare the two lists.
    const char* name;
    std::function<bool(const Tables&, const clap_plugin*)> failed;  // true when the failure value came back
};

// The list order is the call order. init comes first and activate last, so on the right thread the
// plug-in is initialized before the other entries and active for the audio-thread entries called
// after these. The debug test also expects its reports in this order.
std::vector<EntryCall> main_thread_entries() {
    // Captured by value into a mutable lambda, so that lambda writes into its own copy of the port
    // info.
    clap_audio_port_info port{};
    return {
        {"init", [](const Tables& t, const clap_plugin* p) { return !t.plugin.init(p); }},
        {"audio-ports.count",
         [](const Tables& t, const clap_plugin* p) { return t.ports.count(p, true) == 0; }},
        {"audio-ports.get",
         [port](const Tables& t, const clap_plugin* p) mutable { return !t.ports.get(p, 0, true, &port); }},
        {"audio-ports-config.count",
         [](const Tables& t, const clap_plugin* p) { return t.configs.count(p) == 0; }},
        {"audio-ports-config.get",
         [](const Tables& t, const clap_plugin* p) { return !t.configs.get(p, 0, nullptr); }},
        {"audio-ports-config.select",
         [](const Tables& t, const clap_plugin* p) { return !t.configs.select(p, CLAP_INVALID_ID); }},
        {"params.count", [](const Tables& t, const clap_plugin* p) { return t.params.count(p) == 0; }},
        {"params.get_info",
         [](const Tables& t, const clap_plugin* p) { return !t.params.get_info(p, 0, nullptr); }},
        {"params.get_value",
         [](const Tables& t, const clap_plugin* p) { return !t.params.get_value(p, 0, nullptr); }},
        {"params.value_to_text",
         [](const Tables& t, const clap_plugin* p) {
             return !t.params.value_to_text(p, 0, 0.0, nullptr, 0);
         }},
        {"params.text_to_value",
         [](const Tables& t, const clap_plugin* p) {
             return !t.params.text_to_value(p, 0, nullptr, nullptr);
         }},
        {"params.flush",
         [](const Tables& t, const clap_plugin* p) {
             // flush returns nothing, so this entry and the other void ones always report true.
             // What they check is that the call returns and, in the debug tests, what gets logged.
             t.params.flush(p, nullptr, nullptr);
             return true;
         }},
        {"latency.get", [](const Tables& t, const clap_plugin* p) { return t.latency.get(p) == 0; }},
        {"render.has_hard_realtime_requirement",
         [](const Tables& t, const clap_plugin* p) { return !t.render.has_hard_realtime_requirement(p); }},
        {"render.set",
         [](const Tables& t, const clap_plugin* p) { return !t.render.set(p, CLAP_RENDER_OFFLINE); }},
        {"remote-controls.count",
         [](const Tables& t, const clap_plugin* p) { return t.remote.count(p) == 0; }},
        {"remote-controls.get",
         [](const Tables& t, const clap_plugin* p) { return !t.remote.get(p, 0, nullptr); }},
        {"state.save", [](const Tables& t, const clap_plugin* p) { return !t.state.save(p, nullptr); }},
        {"state.load", [](const Tables& t, const clap_plugin* p) { return !t.state.load(p, nullptr); }},
        {"gui.is_api_supported",
         [](const Tables& t, const clap_plugin* p) {
             return !t.gui.is_api_supported(p, CLAP_WINDOW_API_X11, false);
         }},
        {"gui.get_preferred_api",
         [](const Tables& t, const clap_plugin* p) { return !t.gui.get_preferred_api(p, nullptr, nullptr); }},
        {"gui.create",
         [](const Tables& t, const clap_plugin* p) { return !t.gui.create(p, nullptr, false); }},
        {"gui.destroy",
         [](const Tables& t, const clap_plugin* p) {
             t.gui.destroy(p);
             return true;
         }},
        {"gui.set_scale", [](const Tables& t, const clap_plugin* p) { return !t.gui.set_scale(p, 1.0); }},
        {"gui.get_size",
         [](const Tables& t, const clap_plugin* p) { return !t.gui.get_size(p, nullptr, nullptr); }},
        {"gui.can_resize", [](const Tables& t, const clap_plugin* p) { return !t.gui.can_resize(p); }},
        {"gui.get_resize_hints",
         [](const Tables& t, const clap_plugin* p) { return !t.gui.get_resize_hints(p, nullptr); }},
        {"gui.adjust_size",
         [](const Tables& t, const clap_plugin* p) { return !t.gui.adjust_size(p, nullptr, nullptr); }},
        {"gui.set_size", [](const Tables& t, const clap_plugin* p) { return !t.gui.set_size(p, 1040, 680); }},
        {"gui.set_parent",
         [](const Tables& t, const clap_plugin* p) { return !t.gui.set_parent(p, nullptr); }},
        {"gui.set_transient",
         [](const Tables& t, const clap_plugin* p) { return !t.gui.set_transient(p, nullptr); }},
        {"gui.suggest_title",
         [](const Tables& t, const clap_plugin* p) {
             t.gui.suggest_title(p, "title");
             return true;
         }},
        {"gui.show", [](const Tables& t, const clap_plugin* p) { return !t.gui.show(p); }},
        {"gui.hide", [](const Tables& t, const clap_plugin* p) { return !t.gui.hide(p); }},
        {"timer-support.on_timer",
         [](const Tables& t, const clap_plugin* p) {
             // kTimerId is the editor's own timer id, so a tick from any call here would show up
             // in editor->ticks.
             t.timer.on_timer(p, kTimerId);
             return true;
         }},
        {"posix-fd-support.on_fd",
         [](const Tables& t, const clap_plugin* p) {
             // kInputFd is the fd the editor reports while open, so any input here would show up
             // in editor->inputs.
             t.fd.on_fd(p, CountingEditor::kInputFd, CLAP_POSIX_FD_READ);
             return true;
         }},
        {"on_main_thread",
         [](const Tables& t, const clap_plugin* p) {
             t.plugin.on_main_thread(p);
             return true;
         }},
        {"activate",
         [](const Tables& t, const clap_plugin* p) { return !t.plugin.activate(p, 48000.0, 1, 64); }},
    };
}

// These entries belong to the audio thread. process with a null process struct must return
// CLAP_PROCESS_ERROR to count as failed.
std::vector<EntryCall> audio_thread_entries() {
    return {
        {"start_processing",
         [](const Tables& t, const clap_plugin* p) { return !t.plugin.start_processing(p); }},
        {"process", [](const Tables& t,
                       const clap_plugin* p) { return t.plugin.process(p, nullptr) == CLAP_PROCESS_ERROR; }},
        {"reset",
         [](const Tables& t, const clap_plugin* p) {
             t.plugin.reset(p);
             return true;
         }},
        {"stop_processing",
         [](const Tables& t, const clap_plugin* p) {
             t.plugin.stop_processing(p);
             return true;
         }},
    };
}

TEST_F(Entries, APointerThatIsNotOursGetsTheFailureValueEverywhere) {
    const Tables tables(make());
    ASSERT_TRUE(plugin->init(plugin));
    // A copy of our table (plugin_data right, address wrong), one without plugin_data, and NULL.
    clap_plugin copy = *plugin;
    clap_plugin empty = *plugin;
    empty.plugin_data = nullptr;
    const clap_plugin* const foreigners[] = {&copy, &empty, nullptr};
    for (const clap_plugin* foreign : foreigners) {
        for (const auto& entries : {main_thread_entries(), audio_thread_entries()})
            for (const EntryCall& call : entries) EXPECT_TRUE(call.failed(tables, foreign)) << call.name;
        // get_extension and tail.get are not in the entry lists, so they are checked here, with
        // nullptr and 0 as their failure values.
        EXPECT_EQ(tables.plugin.get_extension(foreign, CLAP_EXT_PARAMS), nullptr);
        EXPECT_EQ(tables.tail.get(foreign), 0u);
        tables.plugin.destroy(foreign);  // nothing to free
    }
    // The timer and fd entries used the editor's own id and fd, so zero here shows that no foreign
    // call reached the editor.
    EXPECT_EQ(editor->ticks + editor->inputs, 0);
    // No foreign call left a wrong-thread report, including the audio-thread entries made from
    // this thread.
    EXPECT_TRUE(wrong_thread_reports().empty());
}

TEST_F(Entries, TheHostsTimerAndFdReachOnlyTheEditorsOwn) {
    const Tables tables(make());
    ASSERT_TRUE(plugin->init(plugin));
    // create and set_parent open the editor, after which input_fd reports kInputFd.
    ASSERT_TRUE(tables.gui.create(plugin, CLAP_WINDOW_API_X11, false));
    clap_window parent{};
    parent.api = CLAP_WINDOW_API_X11;
    // Any nonzero window id will do, because CountingEditor::open ignores the parent window.
    parent.x11 = 1;
    ASSERT_TRUE(tables.gui.set_parent(plugin, &parent));

    // Timer 43 and fd 18 are not the editor's, so neither counter moves.
    tables.timer.on_timer(plugin, kTimerId + 1);
    tables.fd.on_fd(plugin, CountingEditor::kInputFd + 1, CLAP_POSIX_FD_READ);
    EXPECT_EQ(editor->ticks, 0);
    EXPECT_EQ(editor->inputs, 0);
    // The editor's own timer 42 and fd 17 each reach it exactly once.
    tables.timer.on_timer(plugin, kTimerId);
    tables.fd.on_fd(plugin, CountingEditor::kInputFd, CLAP_POSIX_FD_READ);
    EXPECT_EQ(editor->ticks, 1);
    EXPECT_EQ(editor->inputs, 1);

    tables.gui.destroy(plugin);  // unregisters both
    // After destroy, the same id and fd no longer reach the editor, so both counts stay at 1.
    tables.timer.on_timer(plugin, kTimerId);
    tables.fd.on_fd(plugin, CountingEditor::kInputFd, CLAP_POSIX_FD_READ);
    EXPECT_EQ(editor->ticks, 1);
    EXPECT_EQ(editor->inputs, 1);
}

#ifndef NDEBUG
// One name a line, so that a failure shows which entry went missing.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return text;
}

// Debug builds check every entry's thread tag through the host's thread-check.
TEST_F(Entries, DebugBuildsReportEveryEntryCalledFromTheWrongThread) {
    const Tables tables(make());
    // The audio thread stays alive throughout, so that no other thread can take over its id.
    std::promise<void> done;
    // Blocks on the future from done. It is released by set_value() only after the plug-in has
    // been destroyed.
    std::thread audio([finished = done.get_future()]() mutable { finished.wait(); });
    fake.set_audio_thread(audio.get_id());  // neither this thread nor the workers below

    std::vector<std::string> expected;
    // Each main-thread entry is called from this worker, and each is expected in the report list
    // in list order.
    std::thread worker([&] {  // not the main thread
        for (const EntryCall& call : main_thread_entries()) {
            call.failed(tables, plugin);
            expected.push_back(call.name);
        }
        (void)tables.tail.get(plugin);  // [main-thread, audio-thread]: neither
        expected.push_back("tail.get");
    });
    // Joined before the audio-thread entries run, so their reports follow the worker's in the log.
    worker.join();
    for (const EntryCall& call : audio_thread_entries()) {  // the main thread, not the audio thread
        call.failed(tables, plugin);
        expected.push_back(call.name);
    }
    // deactivate and destroy are called from a third thread, so both are expected as reports.
    // destroy frees the plug-in here.
    std::thread closing([&] {
        tables.plugin.deactivate(plugin);
        tables.plugin.destroy(plugin);
    });
    closing.join();
    // Cleared so that TearDown does not destroy the plug-in a second time.
    plugin = nullptr;
    // The audio thread is released and joined only now, after every call that could be checked
    // against its id.
    done.set_value();
    audio.join();
    // Pushed after the joins, in the order the closing thread made the calls.
    expected.push_back("deactivate");
    expected.push_back("destroy");
    // The whole list must match in order, so a missing, extra or reordered report fails the test.
    EXPECT_EQ(joined(wrong_thread_reports()), joined(expected));
}

TEST_F(Entries, DebugBuildsReportNothingForTheRightThreads) {
    const Tables tables(make());
    fake.set_audio_thread(std::this_thread::get_id());  // this thread is both
    // In list order, these calls initialize the plug-in, exercise it and finally activate it, so
    // the audio-thread entries below run on an active plug-in.
    for (const EntryCall& call : main_thread_entries()) call.failed(tables, plugin);
    for (const EntryCall& call : audio_thread_entries()) call.failed(tables, plugin);
    (void)tables.tail.get(plugin);
    tables.params.flush(plugin, nullptr, nullptr);  // active: the audio thread's
    std::thread any([&] { (void)tables.plugin.get_extension(plugin, CLAP_EXT_PARAMS); });  // [thread-safe]
    any.join();
    // Nothing logged in this test may be a wrong-thread report.
    EXPECT_TRUE(wrong_thread_reports().empty());
}
#endif

}  // namespace
}  // namespace lowmoss::clap
