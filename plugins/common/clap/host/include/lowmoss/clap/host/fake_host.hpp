// A host for tests: a clap_host whose extensions are whatever the test registers (thread-check and log
// are there from the start), with counters for the requests a plug-in makes.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap::host {

class FakeHost {
  public:
    FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    const clap_host* clap() const noexcept { return &host_; }
    // The FakeHost behind a clap_host that one of its extensions was called with.
    static FakeHost* from(const clap_host* host) noexcept;

    // Offers (or replaces) an extension table under `id`; `table` must outlive the host.
    void add_extension(std::string id, const void* table);
    // The host answers NULL for `id` from now on.
    void remove_extension(const std::string& id);

    // Thread-check: the constructing thread is the main thread. Until an audio thread is named, every
    // thread counts as the audio thread too.
    void set_audio_thread(std::thread::id id);
    bool is_main_thread() const noexcept;
    bool is_audio_thread() const noexcept;

    struct LogEntry {
        clap_log_severity severity;
        std::string message;
    };
    std::vector<LogEntry> log_entries() const;

    // Counters of the host callbacks the plug-in made.
    std::atomic<int> restart_requests{0};
    std::atomic<int> process_requests{0};
    std::atomic<int> callback_requests{0};
    std::atomic<int> params_rescans{0};
    std::atomic<uint32_t> last_rescan_flags{0};
    std::atomic<int> state_dirty_marks{0};

  private:
    static const void* LOWMOSS_CLAP_ABI get_extension(const clap_host* host, const char* id) noexcept;
    static void LOWMOSS_CLAP_ABI request_restart(const clap_host* host) noexcept;
    static void LOWMOSS_CLAP_ABI request_process(const clap_host* host) noexcept;
    static void LOWMOSS_CLAP_ABI request_callback(const clap_host* host) noexcept;

    clap_host host_{};
    std::thread::id main_thread_;
    std::atomic<bool> audio_thread_named_{false};
    std::thread::id audio_thread_;
    mutable std::mutex mutex_;
    std::map<std::string, const void*> extensions_;
    std::vector<LogEntry> log_;
    friend struct FakeHostExtensions;
};

}  // namespace lowmoss::clap::host
