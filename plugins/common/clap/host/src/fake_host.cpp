/*
 * A test host that records what a plug-in asks of it. Its clap_host carries the FakeHost in
 * host_data, and each callback recovers the object through from(), which also rejects a clap_host
 * that is not this object's own. get_extension answers from a string-keyed table preset with log,
 * thread-check, params and state, which tests can extend or shrink. Those callbacks count rescans,
 * dirty marks and requests in atomics and append log lines under the mutex. The constructing
 * thread counts as the main thread; until set_audio_thread names one, any thread counts as the
 * audio thread.
 */
#include "lowmoss/clap/host/fake_host.hpp"

namespace lowmoss::clap::host {

// Keeps the extension callbacks as statics, so their constexpr tables have static storage and can
// be handed out by address.
struct FakeHostExtensions {
    static void LOWMOSS_CLAP_ABI log(const clap_host* host, clap_log_severity severity,
                                     const char* message) noexcept {
        FakeHost* self = FakeHost::from(host);
        if (self == nullptr) return;
        // The lock and the push may throw; the exception is dropped because this callback is
        // noexcept and called through C.
        try {
            std::lock_guard lock(self->mutex_);
            // A null message is stored as empty text.
            self->log_.push_back({severity, message != nullptr ? message : ""});
        } catch (...) {
        }
    }
    static bool LOWMOSS_CLAP_ABI is_main_thread(const clap_host* host) noexcept {
        FakeHost* self = FakeHost::from(host);
        return self != nullptr && self->is_main_thread();
    }
    static bool LOWMOSS_CLAP_ABI is_audio_thread(const clap_host* host) noexcept {
        FakeHost* self = FakeHost::from(host);
        return self != nullptr && self->is_audio_thread();
    }
    static void LOWMOSS_CLAP_ABI params_rescan(const clap_host* host, uint32_t flags) noexcept {
        if (FakeHost* self = FakeHost::from(host)) {
            self->params_rescans.fetch_add(1);
            self->last_rescan_flags.store(flags);
        }
    }
    // Clear and flush requests are accepted but not recorded.
    static void LOWMOSS_CLAP_ABI params_clear(const clap_host*, clap_id, uint32_t) noexcept {}
    static void LOWMOSS_CLAP_ABI params_request_flush(const clap_host*) noexcept {}
    static void LOWMOSS_CLAP_ABI state_mark_dirty(const clap_host* host) noexcept {
        if (FakeHost* self = FakeHost::from(host)) self->state_dirty_marks.fetch_add(1);
    }

    static constexpr clap_host_log log_table{&log};
    static constexpr clap_host_thread_check thread_check_table{&is_main_thread, &is_audio_thread};
    static constexpr clap_host_params params_table{&params_rescan, &params_clear, &params_request_flush};
    static constexpr clap_host_state state_table{&state_mark_dirty};
};

// main_thread_ is fixed here, so the host must be built on the thread the test treats as main.
FakeHost::FakeHost() : main_thread_(std::this_thread::get_id()) {
    host_.clap_version = CLAP_VERSION_INIT;
    host_.host_data = this;
    host_.name = "Lowmoss test host";
    host_.vendor = "Lowmoss Works";
    host_.url = "";
    host_.version = "1.0.0";
    host_.get_extension = &get_extension;
    host_.request_restart = &request_restart;
    host_.request_process = &request_process;
    host_.request_callback = &request_callback;
    extensions_[CLAP_EXT_LOG] = &FakeHostExtensions::log_table;
    extensions_[CLAP_EXT_THREAD_CHECK] = &FakeHostExtensions::thread_check_table;
    extensions_[CLAP_EXT_PARAMS] = &FakeHostExtensions::params_table;
    extensions_[CLAP_EXT_STATE] = &FakeHostExtensions::state_table;
}

FakeHost* FakeHost::from(const clap_host* host) noexcept {
    if (host == nullptr || host->host_data == nullptr) return nullptr;
    auto* self = static_cast<FakeHost*>(host->host_data);
    // A non-null host_data alone is not enough: the clap_host must be this object's own host_, so
    // a foreign clap_host whose host_data happens to be set is not cast.
    return &self->host_ == host ? self : nullptr;
}

// The table pointer is handed out as given, so the caller keeps the table alive while a plug-in
// may use it.
void FakeHost::add_extension(std::string id, const void* table) {
    std::lock_guard lock(mutex_);
    extensions_[std::move(id)] = table;
}

void FakeHost::remove_extension(const std::string& id) {
    std::lock_guard lock(mutex_);
    extensions_.erase(id);
}

void FakeHost::set_audio_thread(std::thread::id id) {
    {
        std::lock_guard lock(mutex_);
        audio_thread_ = id;
    }
    // The flag is raised after the id is stored, so a reader that sees it set and then takes the
    // lock finds the new id.
    audio_thread_named_.store(true);
}

bool FakeHost::is_main_thread() const noexcept {
    return std::this_thread::get_id() == main_thread_;
}

bool FakeHost::is_audio_thread() const noexcept {
    // Until an audio thread is named, every thread counts as the audio thread.
    if (!audio_thread_named_.load()) return true;
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == audio_thread_;
}

std::vector<FakeHost::LogEntry> FakeHost::log_entries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller can read it while plug-in threads keep
    // logging.
    return log_;
}

const void* FakeHost::get_extension(const clap_host* host, const char* id) noexcept {
    FakeHost* self = from(host);
    if (self == nullptr || id == nullptr) return nullptr;
    // find() builds a std::string from id, which may throw; that path answers null.
    try {
        std::lock_guard lock(self->mutex_);
        auto found = self->extensions_.find(id);
        return found != self->extensions_.end() ? found->second : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void FakeHost::request_restart(const clap_host* host) noexcept {
    if (FakeHost* self = from(host)) self->restart_requests.fetch_add(1);
}

void FakeHost::request_process(const clap_host* host) noexcept {
    if (FakeHost* self = from(host)) self->process_requests.fetch_add(1);
}

void FakeHost::request_callback(const clap_host* host) noexcept {
    if (FakeHost* self = from(host)) self->callback_requests.fetch_add(1);
}

}  // namespace lowmoss::clap::host
