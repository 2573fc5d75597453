// The X11/GLX window shell: a child window of the host's X11 parent on a display connection of
// its own, with a 3.2 core GL context (RGBA 8-8-8-8, depth 24, stencil 8, double buffered,
// sRGB-capable when the server has such a config). No vsync: a swap that waits for the display
// would block the host's main thread; frames are paced by the host's timer instead.
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cfloat>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "input_hold_over.hpp"
#include "lowmoss/ui/window_shell.hpp"
#include "lowmoss_imgui_gl.h"
#include "x11_error_trap.hpp"

namespace lowmoss::ui {
namespace {

using clap::WindowSize;
using x11::ErrorTrap;

// Looks up GLX and GL entry points by name; create uses it both for the GLX extension functions
// and as the loader handed to lowmoss_imgui_load_gl.
LowmossGlProc gl_proc(const char* name) {
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}

// Xlib would exit the process when the connection breaks; this keeps it alive, the window dead.
void connection_lost(Display*, void* data) {
    *static_cast<bool*>(data) = true;
}

// The host's GL binding, restored after our frame.
struct HostGl {
    // begin_frame fills these from whatever the host had current on this thread; end_frame rebinds
    // them and clears them.
    Display* display = nullptr;
    GLXDrawable draw = 0;
    GLXDrawable read = 0;
    GLXContext context = nullptr;
};

// Maps a keysym to an ImGuiKey value, or -1 for any keysym ImGui is not told about. Both cases of
// a letter map to one key because the keysym follows Shift: Shift+c arrives as XK_C.
int imgui_key(KeySym sym) {
    switch (sym) {
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return ImGuiKey_Tab;
        case XK_Left:
            return ImGuiKey_LeftArrow;
        case XK_Right:
            return ImGuiKey_RightArrow;
        case XK_Up:
            return ImGuiKey_UpArrow;
        case XK_Down:
            return ImGuiKey_DownArrow;
        case XK_Page_Up:
            return ImGuiKey_PageUp;
        case XK_Page_Down:
            return ImGuiKey_PageDown;
        case XK_Home:
            return ImGuiKey_Home;
        case XK_End:
            return ImGuiKey_End;
        case XK_Insert:
            return ImGuiKey_Insert;
        case XK_Delete:
            return ImGuiKey_Delete;
        case XK_BackSpace:
            return ImGuiKey_Backspace;
        case XK_space:
            return ImGuiKey_Space;
        case XK_Return:
            return ImGuiKey_Enter;
        case XK_Escape:
            return ImGuiKey_Escape;
        case XK_KP_Enter:
            return ImGuiKey_KeyPadEnter;
        case XK_a:
        case XK_A:
            return ImGuiKey_A;
        case XK_c:
        case XK_C:
            return ImGuiKey_C;
        case XK_v:
        case XK_V:
            return ImGuiKey_V;
        case XK_x:
        case XK_X:
            return ImGuiKey_X;
        case XK_y:
        case XK_Y:
            return ImGuiKey_Y;
        case XK_z:
        case XK_Z:
            return ImGuiKey_Z;
        default:
            return -1;
    }
}

// ImGui's pointer position for "over no window".
const ImVec2 kNowhere{-FLT_MAX, -FLT_MAX};

// Whether a LeaveNotify means that the pointer left the window. The crossings that a grab or an
// ungrab causes (the host's pointer and focus grabs, a window manager's click-to-focus) leave the
// pointer where it is: taking them for a leave would lose the click they come with.
bool pointer_left(const XCrossingEvent& crossing) {
    // NotifyInferior means the pointer moved into a child of our window, so it is still over us;
    // any mode other than NotifyNormal is a grab or ungrab crossing.
    return crossing.mode == NotifyNormal && crossing.detail != NotifyInferior;
}

// ImGui's index of a mouse button event, -1 for the wheel and the rest.
int imgui_button(unsigned x_button) {
    // X numbers left, middle and right as 1, 2 and 3; ImGui uses 0 for left, 1 for right and 2 for
    // middle. Buttons 4 to 7 are wheel notches and give -1.
    return x_button == 1 ? 0 : x_button == 2 ? 2 : x_button == 3 ? 1 : -1;
}

// The keysym of a key event.
KeySym key_symbol(XKeyEvent& event) {
    // XLookupString applies the event's own modifier state, so the keysym is the shifted one when
    // Shift was held. The text it writes into the buffer is not used.
    char buffer[32];
    KeySym sym = NoSymbol;
    XLookupString(&event, buffer, sizeof buffer, &sym, nullptr);
    return sym;
}

// The character a key types, from its keysym (Latin-1 directly, Unicode keysyms by offset).
unsigned typed_character(KeySym sym) {
    // Printable ASCII and Latin-1 keysyms equal their code points. Unicode keysyms are 0x01000000
    // plus the code point, so 0x010020AC gives 0x20AC. Keypad digits are contiguous: XK_KP_7 gives
    // '7'. A result of 0 means the key types nothing.
    if (sym >= 0x20 && sym <= 0x7e) return static_cast<unsigned>(sym);
    if (sym >= 0xa0 && sym <= 0xff) return static_cast<unsigned>(sym);
    if (sym >= 0x01000100 && sym <= 0x0110ffff) return static_cast<unsigned>(sym - 0x01000000);
    if (sym == XK_KP_Space) return ' ';
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<unsigned>('0' + (sym - XK_KP_0));
    return 0;
}

// Owns one X connection, one child window, its colormap and GL context. create must succeed before
// any other call is useful; destroy, run by the destructor, releases everything in reverse.
class X11WindowShell final : public WindowShell {
  public:
    X11WindowShell() = default;
    ~X11WindowShell() override { destroy(); }

    Result<void> create(const clap::ParentWindow& parent, WindowSize physical);

    // The clipboard callbacks get this object back through ClipboardUserData. KeyMap is the
    // identity because imgui_key already returns ImGuiKey values, which index KeysDown directly.
    void attach(ImGuiIO& io) noexcept override {
        io.ClipboardUserData = this;
        io.SetClipboardTextFn = [](void* self, const char* text) {
            static_cast<X11WindowShell*>(self)->set_clipboard(text != nullptr ? text : "");
        };
        io.GetClipboardTextFn = [](void* self) { return static_cast<X11WindowShell*>(self)->clipboard(); };
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    }

    // A zero width or height is raised to 1, since X refuses windows with a zero dimension. The
    // trap keeps an error that arrives while it is active away from the host's handler.
    void set_size(WindowSize physical) noexcept override {
        if (!alive()) return;
        ErrorTrap trap(display_);
        size_ = {physical.width == 0 ? 1 : physical.width, physical.height == 0 ? 1 : physical.height};
        XResizeWindow(display_, window_, size_.width, size_.height);
        XFlush(display_);
    }
    WindowSize size() const noexcept override { return size_; }

    void set_visible(bool visible) noexcept override {
        if (!alive()) return;
        ErrorTrap trap(display_);
        if (visible) {
            XMapWindow(display_, window_);
        } else {
            XUnmapWindow(display_, window_);
        }
        XFlush(display_);
    }

    // Any of the three ends the window for good: no connection, a broken connection, or a
    // DestroyNotify for our window.
    bool alive() const noexcept override { return display_ != nullptr && !lost_ && !destroyed_; }
    bool pump_input(ImGuiIO& io, float scale) noexcept override;
    bool input_pending() const noexcept override { return pending_; }
    // Returns whether anything was exposed or resized since the last call, and clears the flag.
    bool take_damage() noexcept override { return std::exchange(damaged_, false); }
    bool begin_frame() noexcept override;
    void end_frame() noexcept override;
    // The connection's socket, for the host to watch for input; -1 once the display is closed.
    int input_fd() const noexcept override { return display_ != nullptr ? ConnectionNumber(display_) : -1; }

  private:
    void destroy() noexcept;
    void set_clipboard(const char* text) noexcept;
    const char* clipboard() noexcept;
    void answer_selection_request(const XSelectionRequestEvent& request) noexcept;

    Display* display_ = nullptr;
    Window window_ = 0;
    Colormap colormap_ = 0;
    GLXContext context_ = nullptr;
    WindowSize size_{};
    HostGl host_{};
    bool lost_ = false;       // the display connection broke
    bool destroyed_ = false;  // the window went with its parent
    // Set when pump_input stopped at an event held over for the next frame.
    bool pending_ = false;
    bool damaged_ = false;  // exposed or resized since the last frame
    InputHoldOver hold_over_;
    // Interned once in create; property_atom_ names the property on our window that a paste is
    // delivered into.
    Atom clipboard_atom_ = 0, utf8_atom_ = 0, targets_atom_ = 0, property_atom_ = 0;
    std::string clipboard_owned_;     // what we put on the CLIPBOARD
    std::string clipboard_received_;  // what the last paste brought
};

// On any error return the display stays open; the destructor's destroy closes it along with
// whatever was made so far.
Result<void> X11WindowShell::create(const clap::ParentWindow& parent, WindowSize physical) {
    // A connection of our own, to the display named by the environment, so our events and errors
    // never mix with the host's.
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return make_error("Cannot open the X display");
    // lost_ is a member, so the flag this handler sets lives as long as the connection does.
    XSetIOErrorExitHandler(display_, &connection_lost, &lost_);
    // With sync, the trap's end flushes the remaining requests so their errors still land in it,
    // not in the host's handler.
    ErrorTrap trap(display_, true);
    // A held key repeats as presses alone, without a release before each (this connection only):
    // it stays down for ImGui, whose own repeat paces it.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);

    // The FBConfig calls used below need GLX 1.3 or later.
    int glx_major = 0, glx_minor = 0;
    if (!glXQueryVersion(display_, &glx_major, &glx_minor) || glx_major < 1 ||
        (glx_major == 1 && glx_minor < 3))
        return make_error("The X server offers no GLX 1.3");
    // Without this entry point no core-profile context can be requested.
    const auto create_context =
        reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(gl_proc("glXCreateContextAttribsARB"));
    if (create_context == nullptr) return make_error("The X server cannot make OpenGL 3.2 contexts");

    // sRGB-capable first; the same without sRGB, then without alpha, where the server has none.
    GLXFBConfig config = nullptr;
    // Tried in order: sRGB with alpha 8, sRGB with any alpha, then the same two without sRGB. With
    // srgb off the entry is 0, which ends the attribute list there, so the trailing True is never
    // read.
    for (const bool srgb : {true, false}) {
        for (const int alpha : {8, 0}) {
            const int attributes[] = {GLX_X_RENDERABLE,
                                      True,
                                      GLX_DRAWABLE_TYPE,
                                      GLX_WINDOW_BIT,
                                      GLX_RENDER_TYPE,
                                      GLX_RGBA_BIT,
                                      GLX_X_VISUAL_TYPE,
                                      GLX_TRUE_COLOR,
                                      GLX_RED_SIZE,
                                      8,
                                      GLX_GREEN_SIZE,
                                      8,
                                      GLX_BLUE_SIZE,
                                      8,
                                      GLX_ALPHA_SIZE,
                                      alpha,
                                      GLX_DEPTH_SIZE,
                                      24,
                                      GLX_STENCIL_SIZE,
                                      8,
                                      GLX_DOUBLEBUFFER,
                                      True,
                                      srgb ? GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB : 0,
                                      True,
                                      0};
            // glXChooseFBConfig sorts its matches best first, so the first one is taken and the
            // list freed.
            int count = 0;
            GLXFBConfig* configs = glXChooseFBConfig(display_, DefaultScreen(display_), attributes, &count);
            if (configs != nullptr && count > 0) config = configs[0];
            if (configs != nullptr) XFree(configs);
            if (config != nullptr) break;
        }
        if (config != nullptr) break;
    }
    if (config == nullptr) return make_error("No OpenGL framebuffer configuration fits the editor");
    // The visual gives the depth and visual for the window; it is freed once the window is
    // created.
    XVisualInfo* visual = glXGetVisualFromFBConfig(display_, config);
    if (visual == nullptr) return make_error("No X visual for the OpenGL configuration");

    // Same clamp as set_size: zero dimensions become 1.
    size_ = {physical.width == 0 ? 1 : physical.width, physical.height == 0 ? 1 : physical.height};
    // A child whose visual differs from its parent's needs a colormap of that visual, made on the
    // parent's screen.
    colormap_ = XCreateColormap(display_, static_cast<Window>(parent.handle), visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap_;
    attributes.border_pixel = 0;
    // With no background, X does not clear exposed areas before we draw, so GL's frame is the only
    // paint.
    attributes.background_pixmap = None;
    // StructureNotifyMask brings ConfigureNotify and DestroyNotify for our own window, which
    // pump_input uses for size and for the parent taking the window down.
    attributes.event_mask = ExposureMask | StructureNotifyMask | PointerMotionMask | ButtonPressMask |
                            ButtonReleaseMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                            EnterWindowMask | LeaveWindowMask;
    window_ = XCreateWindow(display_, static_cast<Window>(parent.handle), 0, 0, size_.width, size_.height, 0,
                            visual->depth, InputOutput, visual->visual,
                            CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    XFree(visual);
    // Syncing here surfaces errors of the requests above, such as a parent handle the server does
    // not know, before anything is built on the window.
    if (trap.sync_and_error() != Success || window_ == 0) {
        return make_error("Cannot create the editor window in the host's window");
    }

    const int context_attributes[] = {
        GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 2, GLX_CONTEXT_PROFILE_MASK_ARB,
        GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    // No shared context; True asks for direct rendering.
    context_ = create_context(display_, config, nullptr, True, context_attributes);
    if (trap.sync_and_error() != Success || context_ == nullptr) {
        return make_error("Cannot create an OpenGL 3.2 core context");
    }

    // Intern the atoms the clipboard code compares against and writes.
    clipboard_atom_ = XInternAtom(display_, "CLIPBOARD", False);
    utf8_atom_ = XInternAtom(display_, "UTF8_STRING", False);
    targets_atom_ = XInternAtom(display_, "TARGETS", False);
    property_atom_ = XInternAtom(display_, "LOWMOSS_CLIPBOARD", False);
    XMapWindow(display_, window_);

    // The loader needs our context current; begin_frame also saves the host's binding, and
    // end_frame puts it back even when loading failed.
    if (!begin_frame()) return make_error("Cannot make the editor's OpenGL context current");
    const bool loaded = lowmoss_imgui_load_gl(&gl_proc);
    // Never wait for the display in a swap (see the top of this file).
    if (const auto swap_interval = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(gl_proc("glXSwapIntervalEXT")))
        swap_interval(display_, window_, 0);
    end_frame();
    if (!loaded) return make_error("The OpenGL 3 functions the editor needs are missing");
    // A last sync so that any error from the steps since the context was made fails the creation
    // instead of surfacing later.
    if (trap.sync_and_error() != Success) return make_error("The X server refused the editor window");
    return {};
}

// Once the connection is lost no requests are sent, only XCloseDisplay, which frees the client
// side.
void X11WindowShell::destroy() noexcept {
    if (display_ == nullptr) return;
    if (!lost_) {
        ErrorTrap trap(display_, true);
        if (context_ != nullptr) {
            // A context is unbound before it is destroyed, so that nothing stays bound to a freed
            // context.
            if (glXGetCurrentContext() == context_) glXMakeCurrent(display_, None, nullptr);
            glXDestroyContext(display_, context_);
        }
        // A window that went with its parent is gone already: BadWindow lands in the trap.
        if (window_ != 0) XDestroyWindow(display_, window_);
        if (colormap_ != 0) XFreeColormap(display_, colormap_);
    }
    // Closing the connection also makes the server drop anything of ours still left.
    XCloseDisplay(display_);
    display_ = nullptr;
    context_ = nullptr;
    window_ = 0;
}

// The host may have a GL context of its own current on this thread; its binding is saved so
// end_frame can restore it.
bool X11WindowShell::begin_frame() noexcept {
    if (!alive()) return false;
    host_ = {glXGetCurrentDisplay(), glXGetCurrentDrawable(), glXGetCurrentReadDrawable(),
             glXGetCurrentContext()};
    ErrorTrap trap(display_);
    // On failure end_frame still restores the host's binding and clears host_.
    if (!glXMakeCurrent(display_, window_, context_)) {
        end_frame();
        return false;
    }
    return true;
}

// Swaps only when our context is the current one, so a frame whose begin_frame failed does not
// swap.
void X11WindowShell::end_frame() noexcept {
    if (display_ == nullptr || lost_) return;
    ErrorTrap trap(display_);
    if (glXGetCurrentContext() == context_) glXSwapBuffers(display_, window_);
    // glXMakeContextCurrent takes separate draw and read drawables, so the host's binding comes
    // back exactly as it was.
    if (host_.context != nullptr && host_.display != nullptr) {
        glXMakeContextCurrent(host_.display, host_.draw, host_.read, host_.context);
    } else {
        glXMakeCurrent(display_, None, nullptr);
    }
    host_ = {};
    XFlush(display_);
}

// Each event is first peeked and judged by hold_over_; only an admitted one is taken off the
// queue. A refused event stays at the head, pending_ is set, and the next call starts with it.
bool X11WindowShell::pump_input(ImGuiIO& io, float scale) noexcept {
    pending_ = false;
    if (!alive()) return false;
    ErrorTrap trap(display_);
    bool needs_frame = false;
    // A second press or release of a button or key in this frame waits for the next (a quick tap
    // or click counts once, never not at all), and so does a pointer move after a button event
    // (each press and release is judged where it happened).
    hold_over_.next_frame();
    // Event coordinates are physical pixels; ImGui works in logical ones. At scale 1.5, x = 300
    // becomes 200.
    const auto at = [scale](int x, int y) {
        return ImVec2{static_cast<float>(x) / scale, static_cast<float>(y) / scale};
    };
    // XPending flushes our output and reads what has arrived without blocking, so the loop ends
    // when the queue is empty.
    while (XPending(display_) > 0) {
        XEvent event;
        XPeekEvent(display_, &event);
        bool admitted = true;
        switch (event.type) {
            case ButtonPress:
            case ButtonRelease:
                admitted = hold_over_.admit_button(imgui_button(event.xbutton.button),
                                                   at(event.xbutton.x, event.xbutton.y));
                break;
            case KeyPress:
            case KeyRelease:
                admitted = hold_over_.admit_key(imgui_key(key_symbol(event.xkey)));
                break;
            case MotionNotify:
                admitted = hold_over_.admit_pointer(at(event.xmotion.x, event.xmotion.y));
                break;
            case EnterNotify:
                admitted = hold_over_.admit_pointer(at(event.xcrossing.x, event.xcrossing.y));
                break;
            case LeaveNotify:
                // A grab crossing is admitted without asking hold_over_, since it does not move
                // the pointer.
                admitted = !pointer_left(event.xcrossing) || hold_over_.admit_pointer(kNowhere);
                break;
            default:
                break;
        }
        if (!admitted) {
            pending_ = true;
            break;
        }
        // Now the peeked event is removed from the queue and applied.
        XNextEvent(display_, &event);
        switch (event.type) {
            case MotionNotify:
                io.MousePos = at(event.xmotion.x, event.xmotion.y);
                needs_frame = true;
                break;
            case ButtonPress:
            case ButtonRelease: {
                const bool down = event.type == ButtonPress;
                io.MousePos = at(event.xbutton.x, event.xbutton.y);
                if (const int button = imgui_button(event.xbutton.button); button >= 0)
                    io.MouseDown[button] = down;
                // Each wheel notch comes as a press and a release of buttons 4 to 7; only the
                // press counts, so one notch is one step.
                switch (event.xbutton.button) {
                    case 4:
                        if (down) io.MouseWheel += 1.0f;
                        break;
                    case 5:
                        if (down) io.MouseWheel -= 1.0f;
                        break;
                    case 6:
                        if (down) io.MouseWheelH += 1.0f;
                        break;
                    case 7:
                        if (down) io.MouseWheelH -= 1.0f;
                        break;
                    default:
                        break;
                }
                // Focus on click: without it the key events go to whichever window holds the
                // focus.
                if (down) XSetInputFocus(display_, window_, RevertToParent, CurrentTime);  // focus on click
                needs_frame = true;
                break;
            }
            case KeyPress:
            case KeyRelease: {
                const bool down = event.type == KeyPress;
                const KeySym sym = key_symbol(event.xkey);
                const int key = imgui_key(sym);
                // The event's state is the modifiers before it: a modifier's own event changes it.
                KeyModifiers held{(event.xkey.state & ShiftMask) != 0, (event.xkey.state & ControlMask) != 0,
                                  (event.xkey.state & Mod1Mask) != 0, (event.xkey.state & Mod4Mask) != 0};
                if (sym == XK_Shift_L || sym == XK_Shift_R) held.shift = down;
                if (sym == XK_Control_L || sym == XK_Control_R) held.ctrl = down;
                if (sym == XK_Alt_L || sym == XK_Alt_R) held.alt = down;
                if (sym == XK_Super_L || sym == XK_Super_R) held.super = down;
                InputHoldOver::apply_key(io, key, down, held);
                // While Ctrl is held no text is typed, so Ctrl+C stays a shortcut and never
                // inserts a c.
                if (down && !io.KeyCtrl) {
                    const unsigned c = typed_character(sym);
                    if (c != 0) io.AddInputCharacter(c);
                }
                needs_frame = true;
                break;
            }
            case FocusIn:
                io.AddFocusEvent(true);
                needs_frame = true;
                break;
            case FocusOut:
                io.AddFocusEvent(false);
                needs_frame = true;
                break;
            case EnterNotify:
                // The pointer is back (in whatever mode: it is in the window, where the event says).
                io.MousePos = at(event.xcrossing.x, event.xcrossing.y);
                needs_frame = true;
                break;
            case LeaveNotify:
                if (pointer_left(event.xcrossing)) {
                    io.MousePos = kNowhere;
                    needs_frame = true;
                }
                break;
            case Expose:
                damaged_ = true;
                needs_frame = true;
                break;
            case ConfigureNotify:
                // Only our own window's configure changes size_; damage is marked for any
                // ConfigureNotify received.
                if (event.xconfigure.window == window_)
                    size_ = {static_cast<uint32_t>(event.xconfigure.width),
                             static_cast<uint32_t>(event.xconfigure.height)};
                damaged_ = true;
                needs_frame = true;
                break;
            case DestroyNotify:
                // From here alive() is false and destroy skips nothing but the requests it sends
                // to a window that is gone.
                if (event.xdestroywindow.window == window_) destroyed_ = true;
                break;
            case SelectionRequest:
                // Another client asks for our clipboard text.
                answer_selection_request(event.xselectionrequest);
                break;
            case SelectionClear:
                // Another client took the CLIPBOARD, so our copy is no longer what a paste should
                // get.
                clipboard_owned_.clear();
                break;
            default:
                break;
        }
    }
    return needs_frame || pending_;
}

// Stores the text and claims the selection; the text is handed out later, on request, by
// answer_selection_request.
void X11WindowShell::set_clipboard(const char* text) noexcept {
    if (!alive()) return;
    ErrorTrap trap(display_);
    clipboard_owned_ = text;
    XSetSelectionOwner(display_, clipboard_atom_, window_, CurrentTime);
    XFlush(display_);
}

// The returned pointer stays valid until the next call changes clipboard_received_ or
// clipboard_owned_.
const char* X11WindowShell::clipboard() noexcept {
    if (!alive()) return "";
    ErrorTrap trap(display_);
    // When we own the clipboard the text is ours already, with no round trip to the server.
    if (XGetSelectionOwner(display_, clipboard_atom_) == window_) return clipboard_owned_.c_str();
    clipboard_received_.clear();
    // Asks the owner to write the text as UTF8_STRING into our property, then announce it with
    // SelectionNotify.
    XConvertSelection(display_, clipboard_atom_, utf8_atom_, property_atom_, window_, CurrentTime);
    XFlush(display_);
    // A paste waits briefly for the owner's answer; a silent owner gives an empty paste.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        // Only SelectionNotify for our window is taken; other events stay queued for pump_input.
        if (XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) {
            // None means the owner could not convert, or there was no owner: the paste is empty.
            if (event.xselection.property == None) break;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            // Deleting the property as it is read leaves nothing behind. At most 1 << 20 32-bit
            // units (4 MiB) are read; any remainder is not.
            if (XGetWindowProperty(display_, window_, property_atom_, 0, 1 << 20, True, AnyPropertyType,
                                   &type, &format, &count, &remaining, &data) == Success &&
                data != nullptr) {
                // Only 8-bit data is taken as text; other formats leave the paste empty.
                if (format == 8) clipboard_received_.assign(reinterpret_cast<const char*>(data), count);
                XFree(data);
            }
            break;
        }
        // Waits at most 10 ms for the socket to have data before checking again, until the 200 ms
        // deadline.
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, 10);
    }
    return clipboard_received_.c_str();
}

// The reply says None, meaning refused, unless a target below is served.
void X11WindowShell::answer_selection_request(const XSelectionRequestEvent& request) noexcept {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // A request with no property to write into is refused.
    if (request.selection == clipboard_atom_ && request.property != None) {
        if (request.target == targets_atom_) {
            // Lists the three targets we serve, as 32-bit atoms.
            const Atom targets[] = {targets_atom_, utf8_atom_, XA_STRING};
            XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 3);
            reply.property = request.property;
        } else if (request.target == utf8_atom_ || request.target == XA_STRING) {
            // The text goes into the requestor's property in the type it asked for.
            XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(clipboard_owned_.data()),
                            static_cast<int>(clipboard_owned_.size()));
            reply.property = request.property;
        }
    }
    // With no event mask, the event goes to the client that created the requestor window.
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
}

}  // namespace

// Only an X11 parent with a nonzero handle is accepted. If create fails, the shell is destroyed on
// return, which runs destroy.
Result<std::unique_ptr<WindowShell>> WindowShell::open(const clap::ParentWindow& parent,
                                                       WindowSize physical) {
    if (parent.api == nullptr || std::strcmp(parent.api, CLAP_WINDOW_API_X11) != 0 || parent.handle == 0)
        return make_error("The editor embeds only in an X11 window");
    auto shell = std::make_unique<X11WindowShell>();
    if (Result<void> made = shell->create(parent, physical); !made) return made.error();
    return std::unique_ptr<WindowShell>(std::move(shell));
}

// Opens a connection for this one query and closes it again; with no display the scale is 1.
double WindowShell::system_scale() noexcept {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1.0;
    double scale = 1.0;
    if (const char* resources = XResourceManagerString(display)) {
        // "Xft.dpi:\t192" in the server's resource string.
        if (const char* at = std::strstr(resources, "Xft.dpi:")) {
            // Skips the 8 characters of "Xft.dpi:"; strtod passes over the tab. 192 gives a scale
            // of 2.0; values outside 24 to 768 leave it at 1.
            const double dpi = std::strtod(at + 8, nullptr);
            if (dpi >= 24.0 && dpi <= 768.0) scale = dpi / 96.0;
        }
    }
    XCloseDisplay(display);
    return scale;
}

// The window API name that open accepts.
const char* WindowShell::api() noexcept {
    return CLAP_WINDOW_API_X11;
}

}  // namespace lowmoss::ui
