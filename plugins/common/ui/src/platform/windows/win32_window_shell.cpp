// The Win32/WGL window shell: a child window of the host's HWND with a 3.2 core GL context (RGBA
// 8-8-8-8, depth 24, stencil 8, double buffered, sRGB-capable when the driver has such a format).
// The window procedure queues what arrives (the host's message loop dispatches it); the window's
// own 15 ms timer runs the editor's tick, which reads the queue into ImGui. No vsync: a swap that waits for
// the display would block the host's main thread.
#include <windows.h>
#include <windowsx.h>
// clang-format off
#include <GL/gl.h>
#include <GL/wglext.h>
// clang-format on

#include <cfloat>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "input_hold_over.hpp"
#include "lowmoss/ui/window_shell.hpp"
#include "lowmoss/windows_text.hpp"
#include "lowmoss_imgui_gl.h"

namespace lowmoss::ui {
namespace {

using clap::WindowSize;

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

// This module's instance: the window class belongs to the DLL, not to the host's executable.
HINSTANCE module_instance() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&window_procedure), &module);
    return module;
}

// One class per loaded module (two plug-ins of the family, or two versions, never share a window
// procedure), registered while any of its windows exists.
class WindowClass {
  public:
    static const wchar_t* acquire() {
        if (count_++ == 0) {
            name_ = L"LowmossEditor-" + std::to_wstring(reinterpret_cast<uintptr_t>(module_instance()));
            WNDCLASSEXW description{};
            description.cbSize = sizeof description;
            description.style = CS_OWNDC | CS_DBLCLKS;
            description.lpfnWndProc = &window_procedure;
            description.hInstance = module_instance();
            description.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            description.lpszClassName = name_.c_str();
            if (::RegisterClassExW(&description) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
                count_ = 0;
                return nullptr;
            }
        }
        return name_.c_str();
    }
    static void release() {
        if (count_ > 0 && --count_ == 0) ::UnregisterClassW(name_.c_str(), module_instance());
    }

  private:
    static inline int count_ = 0;  // [main-thread]
    static inline std::wstring name_;
};

HMODULE opengl_library() {
    static HMODULE library = ::LoadLibraryW(L"opengl32.dll");
    return library;
}

// wglGetProcAddress knows only the extension functions; the 1.1 ones come from opengl32.dll itself.
LowmossGlProc gl_proc(const char* name) {
    PROC proc = ::wglGetProcAddress(name);
    const auto value = reinterpret_cast<intptr_t>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        proc = opengl_library() != nullptr ? ::GetProcAddress(opengl_library(), name) : nullptr;
    }
    return reinterpret_cast<LowmossGlProc>(proc);
}

// The host's GL binding, restored after our frame.
struct HostGl {
    HDC dc = nullptr;
    HGLRC context = nullptr;
};

int imgui_key(WPARAM key, LPARAM flags) {
    switch (key) {
        case VK_TAB:
            return ImGuiKey_Tab;
        case VK_LEFT:
            return ImGuiKey_LeftArrow;
        case VK_RIGHT:
            return ImGuiKey_RightArrow;
        case VK_UP:
            return ImGuiKey_UpArrow;
        case VK_DOWN:
            return ImGuiKey_DownArrow;
        case VK_PRIOR:
            return ImGuiKey_PageUp;
        case VK_NEXT:
            return ImGuiKey_PageDown;
        case VK_HOME:
            return ImGuiKey_Home;
        case VK_END:
            return ImGuiKey_End;
        case VK_INSERT:
            return ImGuiKey_Insert;
        case VK_DELETE:
            return ImGuiKey_Delete;
        case VK_BACK:
            return ImGuiKey_Backspace;
        case VK_SPACE:
            return ImGuiKey_Space;
        case VK_RETURN:
            return (HIWORD(flags) & KF_EXTENDED) != 0 ? ImGuiKey_KeyPadEnter : ImGuiKey_Enter;
        case VK_ESCAPE:
            return ImGuiKey_Escape;
        case 'A':
            return ImGuiKey_A;
        case 'C':
            return ImGuiKey_C;
        case 'V':
            return ImGuiKey_V;
        case 'X':
            return ImGuiKey_X;
        case 'Y':
            return ImGuiKey_Y;
        case 'Z':
            return ImGuiKey_Z;
        default:
            return -1;
    }
}

// A message as the window procedure saw it, with the modifier keys of that moment.
constexpr UINT_PTR kFrameTimer = 1;

struct QueuedMessage {
    UINT message;
    WPARAM w;
    LPARAM l;
    bool shift, ctrl, alt, super;
    bool pointer_inside = false;  // WM_MOUSELEAVE: the pointer was still over the window
};

// ImGui's pointer position for "over no window".
const ImVec2 kNowhere{-FLT_MAX, -FLT_MAX};

// Whether the pointer is over the window itself. A WM_MOUSELEAVE while it is comes from a capture
// change (the host's window taking the mouse, a click-to-focus) and leaves the pointer where it
// is: taking it for a leave would lose the click it comes with.
bool pointer_over(HWND window) {
    POINT cursor{};
    return ::GetCursorPos(&cursor) && ::WindowFromPoint(cursor) == window;
}

class Win32WindowShell final : public WindowShell {
  public:
    Win32WindowShell() = default;
    ~Win32WindowShell() override { destroy(); }

    Result<void> create(const clap::ParentWindow& parent, WindowSize physical);

    void attach(ImGuiIO& io) noexcept override {
        io.ClipboardUserData = this;
        io.SetClipboardTextFn = [](void* self, const char* text) {
            static_cast<Win32WindowShell*>(self)->set_clipboard(text != nullptr ? text : "");
        };
        io.GetClipboardTextFn = [](void* self) { return static_cast<Win32WindowShell*>(self)->clipboard(); };
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    }

    void set_size(WindowSize physical) noexcept override {
        if (!alive()) return;
        size_ = {physical.width == 0 ? 1 : physical.width, physical.height == 0 ? 1 : physical.height};
        ::SetWindowPos(window_, nullptr, 0, 0, static_cast<int>(size_.width), static_cast<int>(size_.height),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    WindowSize size() const noexcept override { return size_; }
    void set_visible(bool visible) noexcept override {
        if (alive()) ::ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
    }
    bool alive() const noexcept override { return window_ != nullptr && !destroyed_; }
    bool pump_input(ImGuiIO& io, float scale) noexcept override;
    bool input_pending() const noexcept override { return pending_; }
    bool take_damage() noexcept override { return std::exchange(damaged_, false); }
    bool begin_frame() noexcept override;
    void end_frame() noexcept override;
    int input_fd() const noexcept override { return -1; }
    void set_frame_timer(void (*tick)(void*), void* context) noexcept override {
        if (!alive()) return;
        tick_ = tick;
        tick_context_ = context;
        timer_ = ::SetTimer(window_, kFrameTimer, clap::kEditorTimerPeriodMs, nullptr) != 0;
    }

    // [main-thread] From the window procedure.
    LRESULT receive(HWND window, UINT message, WPARAM w, LPARAM l) noexcept;

  private:
    void destroy() noexcept;
    void set_clipboard(const char* text) noexcept;
    const char* clipboard() noexcept;

    const wchar_t* class_name_ = nullptr;
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HGLRC context_ = nullptr;
    WindowSize size_{};
    HostGl host_{};
    bool destroyed_ = false;  // the window went with its parent
    bool pending_ = false;
    bool damaged_ = false;  // painted over or resized since the last frame
    InputHoldOver hold_over_;
    bool tracking_leave_ = false;
    bool timer_ = false;
    void (*tick_)(void*) = nullptr;
    void* tick_context_ = nullptr;
    std::vector<QueuedMessage> queue_;
    std::string clipboard_received_;
};

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* shell = reinterpret_cast<Win32WindowShell*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (shell == nullptr) return ::DefWindowProcW(window, message, w, l);
    return shell->receive(window, message, w, l);
}

// The extension entry points, found through a throwaway window and legacy context (WGL hands
// them out only with a context current).
struct WglExtensions {
    PFNWGLCHOOSEPIXELFORMATARBPROC choose_pixel_format = nullptr;
    PFNWGLCREATECONTEXTATTRIBSARBPROC create_context = nullptr;
    PFNWGLSWAPINTERVALEXTPROC swap_interval = nullptr;
};

WglExtensions load_wgl_extensions(const wchar_t* class_name) {
    WglExtensions found;
    HWND dummy = ::CreateWindowExW(0, class_name, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   module_instance(), nullptr);
    if (dummy == nullptr) return found;
    HDC dc = ::GetDC(dummy);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    const int index = ::ChoosePixelFormat(dc, &format);
    if (index != 0 && ::SetPixelFormat(dc, index, &format)) {
        if (HGLRC context = ::wglCreateContext(dc)) {
            const HostGl host{::wglGetCurrentDC(), ::wglGetCurrentContext()};
            if (::wglMakeCurrent(dc, context)) {
                found.choose_pixel_format =
                    reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(gl_proc("wglChoosePixelFormatARB"));
                found.create_context = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
                    gl_proc("wglCreateContextAttribsARB"));
                found.swap_interval =
                    reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(gl_proc("wglSwapIntervalEXT"));
            }
            ::wglMakeCurrent(host.dc, host.context);
            ::wglDeleteContext(context);
        }
    }
    ::ReleaseDC(dummy, dc);
    ::DestroyWindow(dummy);
    return found;
}

Result<void> Win32WindowShell::create(const clap::ParentWindow& parent, WindowSize physical) {
    class_name_ = WindowClass::acquire();
    if (class_name_ == nullptr) return make_error("Cannot register the editor's window class");
    const WglExtensions wgl = load_wgl_extensions(class_name_);
    if (wgl.choose_pixel_format == nullptr || wgl.create_context == nullptr)
        return make_error("The OpenGL driver cannot make OpenGL 3.2 contexts");

    size_ = {physical.width == 0 ? 1 : physical.width, physical.height == 0 ? 1 : physical.height};
    window_ =
        ::CreateWindowExW(0, class_name_, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                          0, static_cast<int>(size_.width), static_cast<int>(size_.height),
                          reinterpret_cast<HWND>(parent.handle), nullptr, module_instance(), this);
    if (window_ == nullptr) return make_error("Cannot create the editor window in the host's window");
    dc_ = ::GetDC(window_);

    // sRGB-capable first; the same without sRGB, then without alpha, where the driver has none.
    int format = 0;
    for (const bool srgb : {true, false}) {
        for (const int alpha : {8, 0}) {
            const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                                      GL_TRUE,
                                      WGL_SUPPORT_OPENGL_ARB,
                                      GL_TRUE,
                                      WGL_DOUBLE_BUFFER_ARB,
                                      GL_TRUE,
                                      WGL_PIXEL_TYPE_ARB,
                                      WGL_TYPE_RGBA_ARB,
                                      WGL_RED_BITS_ARB,
                                      8,
                                      WGL_GREEN_BITS_ARB,
                                      8,
                                      WGL_BLUE_BITS_ARB,
                                      8,
                                      WGL_ALPHA_BITS_ARB,
                                      alpha,
                                      WGL_DEPTH_BITS_ARB,
                                      24,
                                      WGL_STENCIL_BITS_ARB,
                                      8,
                                      srgb ? WGL_FRAMEBUFFER_SRGB_CAPABLE_ARB : 0,
                                      GL_TRUE,
                                      0};
            UINT count = 0;
            if (wgl.choose_pixel_format(dc_, attributes, nullptr, 1, &format, &count) && count > 0) break;
            format = 0;
        }
        if (format != 0) break;
    }
    if (format == 0) return make_error("No OpenGL pixel format fits the editor");
    PIXELFORMATDESCRIPTOR description{};
    ::DescribePixelFormat(dc_, format, sizeof description, &description);
    if (!::SetPixelFormat(dc_, format, &description))
        return make_error("Cannot set the editor's pixel format");

    const int context_attributes[] = {
        WGL_CONTEXT_MAJOR_VERSION_ARB,    3, WGL_CONTEXT_MINOR_VERSION_ARB, 2, WGL_CONTEXT_PROFILE_MASK_ARB,
        WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
    context_ = wgl.create_context(dc_, nullptr, context_attributes);
    if (context_ == nullptr) return make_error("Cannot create an OpenGL 3.2 core context");

    if (!begin_frame()) return make_error("Cannot make the editor's OpenGL context current");
    const bool loaded = lowmoss_imgui_load_gl(&gl_proc);
    // Never wait for the display in a swap (see the top of this file).
    if (wgl.swap_interval != nullptr) wgl.swap_interval(0);
    end_frame();
    if (!loaded) return make_error("The OpenGL 3 functions the editor needs are missing");
    return {};
}

void Win32WindowShell::destroy() noexcept {
    if (context_ != nullptr) {
        if (::wglGetCurrentContext() == context_) ::wglMakeCurrent(nullptr, nullptr);
        ::wglDeleteContext(context_);
        context_ = nullptr;
    }
    tick_ = nullptr;
    if (window_ != nullptr) {
        if (timer_ && !destroyed_) ::KillTimer(window_, kFrameTimer);
        timer_ = false;
        if (dc_ != nullptr && !destroyed_) ::ReleaseDC(window_, dc_);
        // A window that went with its parent is gone already.
        if (!destroyed_ && ::IsWindow(window_)) {
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            ::DestroyWindow(window_);
        }
        window_ = nullptr;
        dc_ = nullptr;
    }
    if (class_name_ != nullptr) {
        WindowClass::release();
        class_name_ = nullptr;
    }
}

LRESULT Win32WindowShell::receive(HWND window, UINT message, WPARAM w, LPARAM l) noexcept {
    const auto held = [](int key) { return (::GetKeyState(key) & 0x8000) != 0; };
    const auto queue = [&](bool pointer_inside = false) {
        try {
            queue_.push_back({message, w, l, held(VK_SHIFT), held(VK_CONTROL), held(VK_MENU),
                              held(VK_LWIN) || held(VK_RWIN), pointer_inside});
        } catch (...) {
            // Out of memory: this message is lost, nothing else.
        }
    };
    switch (message) {
        case WM_MOUSEMOVE:
            if (!tracking_leave_) {
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
                tracking_leave_ = ::TrackMouseEvent(&track) != 0;
            }
            queue();
            return 0;
        case WM_MOUSELEAVE:
            tracking_leave_ = false;
            queue(pointer_over(window));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            // Focus on click (keys come to us) and capture (a drag past the edge keeps reporting).
            ::SetFocus(window);
            if (::GetCapture() == nullptr) ::SetCapture(window);
            queue();
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if ((w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && ::GetCapture() == window)
                ::ReleaseCapture();
            queue();
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            queue();
            // Alt+F4 and the like stay the host's.
            if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) break;
            return 0;
        case WM_GETDLGCODE:
            // Hosts that run plug-in windows in dialogs would keep Tab, arrows and Enter otherwise.
            return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        case WM_SIZE:
            size_ = {LOWORD(l) == 0 ? 1u : LOWORD(l), HIWORD(l) == 0 ? 1u : HIWORD(l)};
            damaged_ = true;
            queue();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            ::BeginPaint(window, &paint);
            ::EndPaint(window, &paint);
            damaged_ = true;  // uncovered or shown: its pixels are drawn again
            queue();
            return 0;
        }
        case WM_TIMER:
            // The frames: the editor's tick, on this (the window's) thread.
            if (w == kFrameTimer && tick_ != nullptr && !destroyed_) tick_(tick_context_);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // GL paints every pixel
        case WM_DESTROY:
            destroyed_ = true;
            dc_ = nullptr;
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, w, l);
}

bool Win32WindowShell::pump_input(ImGuiIO& io, float scale) noexcept {
    pending_ = false;
    if (!alive()) return false;
    bool needs_frame = false;
    // A second press or release of a button or key in this frame waits for the next, with every
    // message after it (a quick tap, click or chord counts once, never not at all), and so does a
    // pointer move after a button message (each press and release is judged where it happened).
    hold_over_.next_frame();
    const auto at = [scale](LPARAM l) {
        return ImVec2{static_cast<float>(GET_X_LPARAM(l)) / scale,
                      static_cast<float>(GET_Y_LPARAM(l)) / scale};
    };
    const auto button_of = [](UINT message) {
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_LBUTTONUP:
                return 0;
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
            case WM_RBUTTONUP:
                return 1;
            case WM_MBUTTONDOWN:
            case WM_MBUTTONDBLCLK:
            case WM_MBUTTONUP:
                return 2;
            default:
                return -1;
        }
    };
    std::size_t used = 0;
    for (; used < queue_.size(); ++used) {
        const QueuedMessage& m = queue_[used];
        const int button = button_of(m.message);
        const bool key_message = m.message == WM_KEYDOWN || m.message == WM_KEYUP ||
                                 m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP;
        if (key_message) {
            // A held key repeats as presses alone: only a change of its state needs a frame of its own.
            const int key = imgui_key(m.w, m.l);
            const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
            const bool changes = key < 0 || io.KeysDown[key] != down;
            if (changes && !hold_over_.admit_key(key)) {
                pending_ = true;
                break;
            }
        }
        if (button >= 0) {
            if (!hold_over_.admit_button(button, at(m.l))) {
                pending_ = true;
                break;
            }
            const bool down =
                m.message != WM_LBUTTONUP && m.message != WM_RBUTTONUP && m.message != WM_MBUTTONUP;
            io.MouseDown[button] = down;
            io.MousePos = at(m.l);
            needs_frame = true;
            continue;
        }
        const bool leaves = m.message == WM_MOUSELEAVE && !m.pointer_inside;
        if ((m.message == WM_MOUSEMOVE && !hold_over_.admit_pointer(at(m.l))) ||
            (leaves && !hold_over_.admit_pointer(kNowhere))) {
            pending_ = true;
            break;
        }
        switch (m.message) {
            case WM_MOUSEMOVE:
                io.MousePos = at(m.l);
                break;
            case WM_MOUSELEAVE:
                if (leaves) io.MousePos = kNowhere;
                break;
            case WM_MOUSEWHEEL:
                io.MouseWheel +=
                    static_cast<float>(GET_WHEEL_DELTA_WPARAM(m.w)) / static_cast<float>(WHEEL_DELTA);
                break;
            case WM_MOUSEHWHEEL:
                io.MouseWheelH -=
                    static_cast<float>(GET_WHEEL_DELTA_WPARAM(m.w)) / static_cast<float>(WHEEL_DELTA);
                break;
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP: {
                const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
                InputHoldOver::apply_key(io, imgui_key(m.w, m.l), down, {m.shift, m.ctrl, m.alt, m.super});
                break;
            }
            case WM_CHAR:
                // UTF-16 units; ImGui pairs the surrogates. Control characters are keys, not text.
                if (m.w >= 0x20 && m.w != 0x7f && !m.ctrl)
                    io.AddInputCharacterUTF16(static_cast<ImWchar16>(m.w));
                break;
            case WM_SETFOCUS:
                io.AddFocusEvent(true);
                break;
            case WM_KILLFOCUS:
                io.AddFocusEvent(false);
                break;
            default:
                break;
        }
        needs_frame = true;
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(used));
    return needs_frame || pending_;
}

bool Win32WindowShell::begin_frame() noexcept {
    if (!alive() || dc_ == nullptr) return false;
    host_ = {::wglGetCurrentDC(), ::wglGetCurrentContext()};
    if (!::wglMakeCurrent(dc_, context_)) {
        end_frame();
        return false;
    }
    return true;
}

void Win32WindowShell::end_frame() noexcept {
    if (dc_ != nullptr && ::wglGetCurrentContext() == context_ && context_ != nullptr) ::SwapBuffers(dc_);
    if (host_.context != nullptr && host_.dc != nullptr) {
        ::wglMakeCurrent(host_.dc, host_.context);
    } else {
        ::wglMakeCurrent(nullptr, nullptr);
    }
    host_ = {};
}

void Win32WindowShell::set_clipboard(const char* text) noexcept {
    if (!alive()) return;
    const std::wstring wide = windows::utf16_from_utf8(text);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (memory == nullptr) return;
    if (void* target = ::GlobalLock(memory)) {
        std::memcpy(target, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(memory);
    }
    if (!::OpenClipboard(window_)) {
        ::GlobalFree(memory);
        return;
    }
    ::EmptyClipboard();
    // The clipboard owns the memory once it takes it.
    if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    ::CloseClipboard();
}

const char* Win32WindowShell::clipboard() noexcept {
    clipboard_received_.clear();
    if (!alive() || !::OpenClipboard(window_)) return "";
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
            const std::size_t limit = ::GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < limit && text[length] != L'\0') ++length;
            try {
                clipboard_received_ = windows::utf8_from_utf16(std::wstring_view(text, length));
            } catch (...) {
                clipboard_received_.clear();
            }
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return clipboard_received_.c_str();
}

}  // namespace

Result<std::unique_ptr<WindowShell>> WindowShell::open(const clap::ParentWindow& parent,
                                                       WindowSize physical) {
    if (parent.api == nullptr || std::strcmp(parent.api, CLAP_WINDOW_API_WIN32) != 0 || parent.handle == 0)
        return make_error("The editor embeds only in a Win32 window");
    auto shell = std::make_unique<Win32WindowShell>();
    if (Result<void> made = shell->create(parent, physical); !made) return made.error();
    return std::unique_ptr<WindowShell>(std::move(shell));
}

// The system's DPI over the 96 of scale 1 (the host's set_scale wins when it gives one).
double WindowShell::system_scale() noexcept {
    using GetDpiForSystem = UINT(WINAPI*)();
    if (HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
        if (const auto get = reinterpret_cast<GetDpiForSystem>(
                reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForSystem")))) {
            const UINT dpi = get();
            if (dpi >= 24 && dpi <= 768) return dpi / 96.0;
        }
    }
    double scale = 1.0;
    if (HDC screen = ::GetDC(nullptr)) {
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        if (dpi >= 24 && dpi <= 768) scale = dpi / 96.0;
        ::ReleaseDC(nullptr, screen);
    }
    return scale;
}

const char* WindowShell::api() noexcept {
    return CLAP_WINDOW_API_WIN32;
}

}  // namespace lowmoss::ui
