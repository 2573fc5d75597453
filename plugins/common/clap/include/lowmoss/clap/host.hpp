// The host as the plug-in sees it: the clap_host pointer and the host extensions it offered at init.
#pragma once

#include <cstdint>
#include <cstring>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap {

// True when every function pointer of an extension table is set. A table with a NULL function is
// treated as absent: calling through it would crash the host.
template <typename Table>
bool all_functions_present(const Table* table) noexcept {
    using Function = void (*)();
    static_assert(sizeof(Table) % sizeof(Function) == 0, "extension tables hold function pointers only");
    if (table == nullptr) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(table);
    for (size_t offset = 0; offset < sizeof(Table); offset += sizeof(Function)) {
        Function function = nullptr;
        std::memcpy(&function, bytes + offset, sizeof(Function));
        if (function == nullptr) return false;
    }
    return true;
}

class Host {
  public:
    explicit Host(const clap_host* host) noexcept : host_(host) {}

    // [main-thread] From the plug-in's init, never from create_plugin.
    void look_up_extensions() noexcept;

    const clap_host* raw() const noexcept { return host_; }

    // [thread-safe] Looks one extension up; NULL when absent or incomplete.
    template <typename Table>
    const Table* extension(const char* id) const noexcept {
        if (host_ == nullptr || host_->get_extension == nullptr) return nullptr;
        const auto* table = static_cast<const Table*>(host_->get_extension(host_, id));
        return all_functions_present(table) ? table : nullptr;
    }

    // Each NULL when the host does not offer it (looked up at init).
    const clap_host_log* log = nullptr;
    const clap_host_thread_check* thread_check = nullptr;
    const clap_host_params* params = nullptr;
    const clap_host_state* state = nullptr;
    const clap_host_latency* latency = nullptr;
    const clap_host_tail* tail = nullptr;
    const clap_host_gui* gui = nullptr;
    const clap_host_timer_support* timer_support = nullptr;
    const clap_host_posix_fd_support* posix_fd_support = nullptr;
    const clap_host_remote_controls* remote_controls = nullptr;

    // [thread-safe] Does nothing without the host's log.
    void write_log(clap_log_severity severity, const char* message) const noexcept;
    // [thread-safe] True when the host cannot tell.
    bool is_main_thread() const noexcept;
    bool is_audio_thread() const noexcept;
    // [thread-safe] Each does nothing when the host left its function NULL.
    void request_callback() const noexcept;
    void request_restart() const noexcept;
    void request_process() const noexcept;
    // [main-thread]
    void rescan_params(uint32_t flags) const noexcept;
    void mark_state_dirty() const noexcept;

  private:
    const clap_host* host_ = nullptr;
};

}  // namespace lowmoss::clap
