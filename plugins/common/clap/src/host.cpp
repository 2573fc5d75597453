/*
 * Wraps the host's C callbacks for the plug-in. look_up_extensions fetches each host extension
 * once into a field, and every other method calls through a field or host callback only when it is
 * non-null, so a missing one does nothing. The thread checks answer true when the host gives no
 * thread-check extension, so checks pass on such hosts rather than fire. Plugin::init_plugin runs
 * look_up_extensions before on_init, so nothing before that point sees an extension.
 */
#include "lowmoss/clap/host.hpp"

namespace lowmoss::clap {

void Host::look_up_extensions() noexcept {
    log = extension<clap_host_log>(CLAP_EXT_LOG);
    thread_check = extension<clap_host_thread_check>(CLAP_EXT_THREAD_CHECK);
    params = extension<clap_host_params>(CLAP_EXT_PARAMS);
    state = extension<clap_host_state>(CLAP_EXT_STATE);
    latency = extension<clap_host_latency>(CLAP_EXT_LATENCY);
    tail = extension<clap_host_tail>(CLAP_EXT_TAIL);
    gui = extension<clap_host_gui>(CLAP_EXT_GUI);
    timer_support = extension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    posix_fd_support = extension<clap_host_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT);
    remote_controls = extension<clap_host_remote_controls>(CLAP_EXT_REMOTE_CONTROLS);
}

void Host::write_log(clap_log_severity severity, const char* message) const noexcept {
    // A null message is dropped rather than handed to the host's log callback.
    if (log != nullptr && message != nullptr) log->log(host_, severity, message);
}

bool Host::is_main_thread() const noexcept {
    // Absent thread-check means true: the check cannot tell, so it does not object.
    return thread_check == nullptr || thread_check->is_main_thread(host_);
}

bool Host::is_audio_thread() const noexcept {
    return thread_check == nullptr || thread_check->is_audio_thread(host_);
}

void Host::request_callback() const noexcept {
    // The host answers a request_callback by calling the plug-in's on_main_thread later, on the
    // main thread.
    if (host_ != nullptr && host_->request_callback != nullptr) host_->request_callback(host_);
}

void Host::request_restart() const noexcept {
    if (host_ != nullptr && host_->request_restart != nullptr) host_->request_restart(host_);
}

void Host::request_process() const noexcept {
    if (host_ != nullptr && host_->request_process != nullptr) host_->request_process(host_);
}

void Host::rescan_params(uint32_t flags) const noexcept {
    // Callers pass CLAP_PARAM_RESCAN_* flags, as load_plugin_state does with
    // CLAP_PARAM_RESCAN_VALUES after a load.
    if (params != nullptr) params->rescan(host_, flags);
}

void Host::mark_state_dirty() const noexcept {
    if (state != nullptr) state->mark_dirty(host_);
}

}  // namespace lowmoss::clap
