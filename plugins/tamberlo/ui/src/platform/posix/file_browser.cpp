// OPEN FOLDER on Linux and the other desktops that follow the freedesktop conventions: xdg-open.
#include "tamberlo/ui/file_browser.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "tamberlo/ui/worker_threads.hpp"

extern char** environ;

namespace tamberlo::ui {

namespace {

// Collects the child's exit so it never lingers as a zombie. Polls rather than blocks, so that the
// library's unload (which waits for workers) never waits on a browser that stays open.
void reap_later(pid_t child) {
    auto reap = [child]() {
        while (true) {
            const pid_t result = ::waitpid(child, nullptr, WNOHANG);
            if (result == child) return;
            if (result == -1 && errno != EINTR) return;  // ECHILD: the host reaps its children itself
            if (workers_stopping()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    if (!launch_worker(reap)) ::waitpid(child, nullptr, WNOHANG);
}

}  // namespace

bool show_in_file_browser(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(folder, error).lexically_normal();
    if (error || !std::filesystem::is_directory(target, error)) return false;

    // One argument, no shell: a folder named "; rm -rf ~" stays a name. The path is absolute, so it
    // never starts with '-' and cannot read as an option.
    std::string argument = target.string();
    char program[] = "xdg-open";
    char* argv[] = {program, argument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The host's descriptors (sockets, audio devices, project files) stay out of the child. Its only
    // failure is a lack of memory; the browser then does not start rather than inherit them.
    if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // A clean signal state: the host may block or ignore signals that the browser relies on.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int result = posix_spawnp(&child, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return false;
    reap_later(child);
    return true;
}

}  // namespace tamberlo::ui
