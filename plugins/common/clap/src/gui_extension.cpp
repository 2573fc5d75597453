// "clap.gui" for embedded windows, with the host's timer driving the frames and its fd support
// carrying input between ticks. Everything here is [main-thread].
#include <cmath>
#include <cstring>

#include "guarded_entry.hpp"
#include "lowmoss/clap/gui.hpp"
#include "lowmoss/clap/plugin.hpp"
#include "lowmoss/numeric.hpp"

namespace lowmoss::clap {

namespace {

uint32_t clamp_axis(uint32_t value, uint32_t minimum, uint32_t maximum) noexcept {
    return value < minimum ? minimum : value > maximum ? maximum : value;
}

bool usable_scale(double scale) noexcept {
    return std::isfinite(scale) && scale >= 0.25 && scale <= 8.0;
}

}  // namespace

WindowSize clamp_editor_size(WindowSize size, WindowSize minimum) noexcept {
    return {clamp_axis(size.width, minimum.width, kMaximumEditorSize.width),
            clamp_axis(size.height, minimum.height, kMaximumEditorSize.height)};
}

WindowSize to_physical(WindowSize logical, double scale) noexcept {
    return {round_saturating_unsigned<uint32_t>(logical.width * scale),
            round_saturating_unsigned<uint32_t>(logical.height * scale)};
}

namespace {

// The fewest logical points whose physical length holds `physical` pixels. The step down matters
// at fractional scales, where the rounded-up quotient can overshoot by one point (961 points at
// 1.5 are 1442 pixels, and 1442 / 1.5 rounds up to 962): with it, a length that to_physical
// gives comes back as the same points, and a size adjust_size gives is one set_size takes.
uint32_t logical_length(uint32_t physical, double scale) noexcept {
    uint32_t points = saturating_unsigned<uint32_t>(std::ceil(physical / scale - 1e-9));
    for (int step = 0; step < 8 && points > 0; ++step) {
        if (round_saturating_unsigned<uint32_t>((points - 1) * scale) < physical) break;
        --points;
    }
    return points;
}

}  // namespace

WindowSize to_logical(WindowSize physical, double scale) noexcept {
    return {logical_length(physical.width, scale), logical_length(physical.height, scale)};
}

struct GuiTrampolines {
    struct Target {
        Plugin& plugin;
        Editor& editor;
    };

    // Every entry of the three tables: the shared guards, then the editor, which a plug-in without
    // one does not have (it is then offered none of these tables).
    template <typename Result, typename Body>
    static Result on_editor(const clap_plugin* p, const char* entry, Result failure, Body&& body) noexcept {
        return guarded_entry(p, ThreadTag::main, entry, failure, [&](Plugin& plugin) {
            Editor* editor = plugin.editor();
            return editor != nullptr ? body(Target{plugin, *editor}) : failure;
        });
    }
    template <typename Body>
    static void on_editor(const clap_plugin* p, const char* entry, Body&& body) noexcept {
        guarded_entry(p, ThreadTag::main, entry, [&](Plugin& plugin) {
            if (Editor* editor = plugin.editor()) body(Target{plugin, *editor});
        });
    }

    static double scale(const Editor& editor) noexcept {
        if (editor.session_.host_scale) return *editor.session_.host_scale;
        const double system = editor.system_scale();
        return usable_scale(system) ? system : 1.0;
    }

    // The size the window has: the record clamped into sane bounds (the record keeps what a
    // restored state put there).
    static WindowSize logical_size(Editor& editor) noexcept {
        return clamp_editor_size(editor.size().current(), editor.minimum_size());
    }

    static bool supports(const Editor& editor, const char* api, bool floating) noexcept {
        return api != nullptr && !floating && std::strcmp(api, editor.api()) == 0;
    }

    static bool LOWMOSS_CLAP_ABI is_api_supported(const clap_plugin* p, const char* api,
                                                  bool floating) noexcept {
        return on_editor(p, "gui.is_api_supported", false,
                         [&](const Target& t) { return supports(t.editor, api, floating); });
    }

    static bool LOWMOSS_CLAP_ABI get_preferred_api(const clap_plugin* p, const char** api,
                                                   bool* floating) noexcept {
        return on_editor(p, "gui.get_preferred_api", false, [&](const Target& t) {
            if (api == nullptr || floating == nullptr) return false;
            *api = t.editor.api();
            *floating = false;
            return true;
        });
    }

    static bool LOWMOSS_CLAP_ABI create(const clap_plugin* p, const char* api, bool floating) noexcept {
        return on_editor(p, "gui.create", false, [&](const Target& t) {
            if (!supports(t.editor, api, floating) || t.editor.session_.created) return false;
            // Without the host's timer (or one of the window's own) the window would never draw.
            if (t.plugin.host().timer_support == nullptr && !t.editor.frames_from_window()) return false;
            t.editor.session_ = {};
            t.editor.session_.created = true;
            return true;
        });
    }

    static void stop_window(const Target& t) noexcept {
        Editor::Session& session = t.editor.session_;
        const Host& host = t.plugin.host();
        if (session.timer && host.timer_support != nullptr)
            host.timer_support->unregister_timer(host.raw(), *session.timer);
        if (session.fd >= 0 && host.posix_fd_support != nullptr)
            host.posix_fd_support->unregister_fd(host.raw(), session.fd);
        session.timer.reset();
        session.fd = -1;
        t.editor.close();
    }

    static void LOWMOSS_CLAP_ABI destroy(const clap_plugin* p) noexcept {
        on_editor(p, "gui.destroy", [](const Target& t) {
            if (!t.editor.session_.created) return;
            stop_window(t);
            t.editor.session_ = {};
        });
    }

    static bool LOWMOSS_CLAP_ABI set_scale(const clap_plugin* p, double value) noexcept {
        return on_editor(p, "gui.set_scale", false, [value](const Target& t) {
            // The scale is taken when the window opens; later changes are declined.
            if (!t.editor.session_.created || t.editor.is_open() || !usable_scale(value)) return false;
            t.editor.session_.host_scale = value;
            return true;
        });
    }

    static bool LOWMOSS_CLAP_ABI get_size(const clap_plugin* p, uint32_t* width, uint32_t* height) noexcept {
        return on_editor(p, "gui.get_size", false, [&](const Target& t) {
            if (!t.editor.session_.created || width == nullptr || height == nullptr) return false;
            const WindowSize physical = to_physical(logical_size(t.editor), scale(t.editor));
            *width = physical.width;
            *height = physical.height;
            return true;
        });
    }

    static bool LOWMOSS_CLAP_ABI can_resize(const clap_plugin* p) noexcept {
        return on_editor(p, "gui.can_resize", false, [](const Target&) { return true; });
    }

    static bool LOWMOSS_CLAP_ABI get_resize_hints(const clap_plugin* p,
                                                  clap_gui_resize_hints* hints) noexcept {
        return on_editor(p, "gui.get_resize_hints", false, [hints](const Target&) {
            if (hints == nullptr) return false;
            *hints = {true, true, false, 0, 0};
            return true;
        });
    }

    // The nearest size the window can take at or above a physical size (at least the minimum).
    static WindowSize adjusted(const Editor& editor, WindowSize physical) noexcept {
        const double s = scale(editor);
        return to_physical(clamp_editor_size(to_logical(physical, s), editor.minimum_size()), s);
    }

    static bool LOWMOSS_CLAP_ABI adjust_size(const clap_plugin* p, uint32_t* width,
                                             uint32_t* height) noexcept {
        return on_editor(p, "gui.adjust_size", false, [&](const Target& t) {
            if (width == nullptr || height == nullptr) return false;
            const WindowSize physical = adjusted(t.editor, {*width, *height});
            *width = physical.width;
            *height = physical.height;
            return true;
        });
    }

    // Takes a logical size as the window's (the record and the open window); tells the host that
    // its state changed when it did.
    static void apply_size(const Target& t, WindowSize logical) noexcept {
        EditorSize& record = t.editor.size();
        const bool changed = !(record.current() == logical);
        record.set_current(logical);
        if (t.editor.is_open()) t.editor.resize(logical);
        if (changed) t.plugin.host().mark_state_dirty();
    }

    static bool LOWMOSS_CLAP_ABI set_size(const clap_plugin* p, uint32_t width, uint32_t height) noexcept {
        return on_editor(p, "gui.set_size", false, [&](const Target& t) {
            if (!t.editor.session_.created) return false;
            // True tells the host that the window now has this size: a size the window would not
            // take as it is (below the minimum, between two whole points) is refused, untouched.
            const WindowSize physical{width, height};
            if (!(adjusted(t.editor, physical) == physical)) return false;
            apply_size(t, to_logical(physical, scale(t.editor)));
            return true;
        });
    }

    // Opens the window in the parent; a window that fails half-way (or throws) is closed again.
    static bool open_window(const Target& t, const clap_window& window) noexcept {
        try {
            // The union's member of the editor's api: an HWND is a pointer, an X11 id an unsigned long.
            const uintptr_t handle = std::strcmp(window.api, CLAP_WINDOW_API_WIN32) == 0
                                         ? reinterpret_cast<uintptr_t>(window.win32)
                                         : static_cast<uintptr_t>(window.x11);
            const ParentWindow parent{t.editor.api(), handle};
            return t.editor.open(parent, logical_size(t.editor), scale(t.editor)).ok();
        } catch (...) {
            t.editor.close();
            return false;
        }
    }

    static bool LOWMOSS_CLAP_ABI set_parent(const clap_plugin* p, const clap_window* window) noexcept {
        return on_editor(p, "gui.set_parent", false, [window](const Target& t) {
            if (!t.editor.session_.created || window == nullptr || window->api == nullptr ||
                std::strcmp(window->api, t.editor.api()) != 0)
                return false;
            stop_window(t);  // a second parent replaces the first window
            if (!open_window(t, *window)) return false;
            // A window that times its own frames draws without the host's timer.
            if (t.editor.frames_from_window()) return true;
            const Host& host = t.plugin.host();
            Editor::Session& session = t.editor.session_;
            clap_id timer = CLAP_INVALID_ID;
            if (host.timer_support == nullptr ||
                !host.timer_support->register_timer(host.raw(), kEditorTimerPeriodMs, &timer)) {
                t.editor.close();
                return false;
            }
            session.timer = timer;
            const int fd = t.editor.input_fd();
            if (fd >= 0 && host.posix_fd_support != nullptr &&
                host.posix_fd_support->register_fd(host.raw(), fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
                session.fd = fd;
            return true;
        });
    }

    static bool LOWMOSS_CLAP_ABI set_transient(const clap_plugin* p, const clap_window*) noexcept {
        return on_editor(p, "gui.set_transient", false, [](const Target&) { return false; });
    }
    static void LOWMOSS_CLAP_ABI suggest_title(const clap_plugin* p, const char*) noexcept {
        on_editor(p, "gui.suggest_title", [](const Target&) {});
    }

    static bool LOWMOSS_CLAP_ABI show(const clap_plugin* p) noexcept {
        return on_editor(p, "gui.show", false, [](const Target& t) {
            if (!t.editor.is_open()) return false;
            t.editor.set_visible(true);
            return true;
        });
    }

    static bool LOWMOSS_CLAP_ABI hide(const clap_plugin* p) noexcept {
        return on_editor(p, "gui.hide", false, [](const Target& t) {
            if (!t.editor.is_open()) return false;
            t.editor.set_visible(false);
            return true;
        });
    }

    // The resize corner asked for a size: ask the host; a host that agrees need not call set_size.
    static void forward_resize_request(const Target& t) noexcept {
        const std::optional<WindowSize> requested = t.editor.size().take_request();
        if (!requested) return;
        const WindowSize logical = clamp_editor_size(*requested, t.editor.minimum_size());
        const Host& host = t.plugin.host();
        const WindowSize physical = to_physical(logical, scale(t.editor));
        if (host.gui != nullptr && host.gui->request_resize(host.raw(), physical.width, physical.height))
            apply_size(t, logical);
    }

    // The host's timer and fd reach only the editor's own registrations.
    static void LOWMOSS_CLAP_ABI on_timer(const clap_plugin* p, clap_id id) noexcept {
        on_editor(p, "timer-support.on_timer", [id](const Target& t) {
            if (!t.editor.session_.timer || *t.editor.session_.timer != id) return;
            t.editor.tick();
            forward_resize_request(t);
        });
    }

    static void LOWMOSS_CLAP_ABI on_fd(const clap_plugin* p, int fd, clap_posix_fd_flags flags) noexcept {
        (void)flags;
        on_editor(p, "posix-fd-support.on_fd", [fd](const Target& t) {
            if (t.editor.session_.fd >= 0 && t.editor.session_.fd == fd) t.editor.on_input();
        });
    }

    static constexpr clap_plugin_gui gui{
        &is_api_supported, &get_preferred_api, &create,           &destroy,     &set_scale,
        &get_size,         &can_resize,        &get_resize_hints, &adjust_size, &set_size,
        &set_parent,       &set_transient,     &suggest_title,    &show,        &hide};
    static constexpr clap_plugin_timer_support timer_support{&on_timer};
    static constexpr clap_plugin_posix_fd_support posix_fd_support{&on_fd};
};

const void* gui_extension(Plugin& plugin, const char* id) noexcept {
    if (id == nullptr || plugin.editor() == nullptr) return nullptr;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &GuiTrampolines::gui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &GuiTrampolines::timer_support;
    if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &GuiTrampolines::posix_fd_support;
    return nullptr;
}

}  // namespace lowmoss::clap
