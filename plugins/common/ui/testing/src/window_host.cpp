/*
 * Gives a FakeHost a host's gui, timer and fd extension tables and records what a plug-in
 * registers through them. A test then drives the plug-in with pump. The tables are static
 * functions that reach their GuiHost through a registry keyed by the clap_host pointer; the
 * constructor fills it and the destructor empties it. ParentWindow keeps its own X connection,
 * maps a plain black top-level window and reads its pixels back as RGB. write_png stores such an
 * image as an uncompressed PNG.
 */
#include "lowmoss/ui/testing/window_host.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <thread>

namespace lowmoss::ui::testing {

namespace {
// Static callbacks receive only the clap_host pointer, so this map is how they find their GuiHost.
// A callback for a host that is not in the map fails.
std::map<const clap_host*, GuiHost*>& hosts() {
    static std::map<const clap_host*, GuiHost*> registry;
    return registry;
}
}  // namespace

struct GuiHostTables {
    static void resize_hints_changed(const clap_host*) noexcept {}
    // Every request is recorded, including refused ones; the answer is accept_resize.
    static bool request_resize(const clap_host* h, uint32_t width, uint32_t height) noexcept {
        GuiHost* self = GuiHost::from(h);
        if (self == nullptr) return false;
        self->resize_requests.emplace_back(width, height);
        return self->accept_resize;
    }
    static bool request_show(const clap_host*) noexcept { return true; }
    static bool request_hide(const clap_host*) noexcept { return true; }
    static void closed(const clap_host*, bool) noexcept {}
    // Ids start at 1 and only grow, so no id is reused within one GuiHost. A null id pointer
    // fails.
    static bool register_timer(const clap_host* h, uint32_t period, clap_id* id) noexcept {
        GuiHost* self = GuiHost::from(h);
        if (self == nullptr || id == nullptr) return false;
        *id = self->next_timer_++;
        self->timers[*id] = period;
        return true;
    }
    static bool unregister_timer(const clap_host* h, clap_id id) noexcept {
        GuiHost* self = GuiHost::from(h);
        return self != nullptr && self->timers.erase(id) == 1;
    }
    static bool register_fd(const clap_host* h, int fd, clap_posix_fd_flags) noexcept {
        GuiHost* self = GuiHost::from(h);
        if (self == nullptr) return false;
        // Duplicates are kept, so an fd registered twice stays listed until it is unregistered
        // twice.
        self->fds.push_back(fd);
        return true;
    }
    static bool modify_fd(const clap_host*, int, clap_posix_fd_flags) noexcept { return true; }
    static bool unregister_fd(const clap_host* h, int fd) noexcept {
        GuiHost* self = GuiHost::from(h);
        if (self == nullptr) return false;
        const auto it = std::find(self->fds.begin(), self->fds.end(), fd);
        if (it == self->fds.end()) return false;
        self->fds.erase(it);
        return true;
    }
    static constexpr clap_host_gui gui{&resize_hints_changed, &request_resize, &request_show, &request_hide,
                                       &closed};
    static constexpr clap_host_timer_support timer{&register_timer, &unregister_timer};
    static constexpr clap_host_posix_fd_support fd{&register_fd, &modify_fd, &unregister_fd};
};

GuiHost::GuiHost(clap::host::FakeHost& host) : host_(host) {
    hosts()[host.clap()] = this;
    host.add_extension(CLAP_EXT_GUI, &GuiHostTables::gui);
    host.add_extension(CLAP_EXT_TIMER_SUPPORT, &GuiHostTables::timer);
    host.add_extension(CLAP_EXT_POSIX_FD_SUPPORT, &GuiHostTables::fd);
}

GuiHost::~GuiHost() {
    hosts().erase(host_.clap());
}

GuiHost* GuiHost::from(const clap_host* host) {
    const auto it = hosts().find(host);
    return it == hosts().end() ? nullptr : it->second;
}

// Each round polls every listed fd without waiting and calls on_fd for the readable ones. It then
// calls on_timer once for each registered timer, whatever its period, and sleeps for period: 6
// ticks at the default 15 ms sleep about 90 ms.
void GuiHost::pump(const clap_plugin* plugin, int ticks, std::chrono::milliseconds period) {
    const auto* timer_support =
        static_cast<const clap_plugin_timer_support*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    const auto* fd_support = static_cast<const clap_plugin_posix_fd_support*>(
        plugin->get_extension(plugin, CLAP_EXT_POSIX_FD_SUPPORT));
    for (int i = 0; i < ticks; ++i) {
        // Loops over a copy because on_fd may register or unregister fds, which would invalidate
        // iterators into fds.
        for (const int fd : std::vector<int>(fds)) {
            pollfd p{fd, POLLIN, 0};
            if (fd_support != nullptr && poll(&p, 1, 0) > 0)
                fd_support->on_fd(plugin, fd, CLAP_POSIX_FD_READ);
        }
        // The ids are collected first because on_timer may unregister its timer, which would erase
        // the map entry the loop is standing on.
        std::vector<clap_id> ids;
        for (const auto& [id, ms] : timers) ids.push_back(id);
        for (const clap_id id : ids)
            if (timer_support != nullptr) timer_support->on_timer(plugin, id);
        std::this_thread::sleep_for(period);
    }
}

ParentWindow::ParentWindow(uint32_t width, uint32_t height) {
    Display* display = XOpenDisplay(nullptr);
    // Without a reachable X display, display_ stays null and ok() is false.
    if (display == nullptr) return;
    display_ = display;
    const int screen = DefaultScreen(display);
    window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                  BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window_);
    // XSync waits until the server has created and mapped the window, so the id handed to an
    // editor is live.
    XSync(display, False);
}

ParentWindow::~ParentWindow() {
    // Destroys the window first and closes the connection after. After an explicit destroy the id
    // is 0, so this call does nothing.
    destroy();
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

void ParentWindow::raise() {
    if (!ok()) return;
    XRaiseWindow(static_cast<Display*>(display_), window_);
    XSync(static_cast<Display*>(display_), False);
}

void ParentWindow::destroy() {
    if (display_ == nullptr || window_ == 0) return;
    XDestroyWindow(static_cast<Display*>(display_), window_);
    XSync(static_cast<Display*>(display_), False);
    window_ = 0;
}

Result<ParentWindow::Image> ParentWindow::capture() const {
    if (!ok()) return make_error("no parent window");
    auto* display = static_cast<Display*>(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window_, &attributes);
    XImage* image = XGetImage(display, window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return make_error("XGetImage failed");
    Image out;
    out.width = static_cast<uint32_t>(attributes.width);
    out.height = static_cast<uint32_t>(attributes.height);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    // Scales a channel of any bit width to 0..255; the shift finds the mask's lowest set bit. A
    // mask of 0x1f with channel bits 16 gives 16 * 255 / 31 = 131. An 8-bit mask keeps its value,
    // so 0x20 stays 0x20.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0) return std::uint8_t{0};
        int shift = 0;
        while (((mask >> shift) & 1u) == 0) ++shift;
        const unsigned long value = (pixel & mask) >> shift;
        const unsigned long max = mask >> shift;
        return static_cast<std::uint8_t>(value * 255 / max);
    };
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x) {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            const size_t i = (static_cast<size_t>(y) * out.width + x) * 3;
            out.rgb[i] = channel(pixel, image->red_mask);
            out.rgb[i + 1] = channel(pixel, image->green_mask);
            out.rgb[i + 2] = channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return out;
}

namespace {

// A bitwise CRC-32 as PNG chunks use it, with the register inverted before and after. Passing an
// earlier result as crc continues it over more data.
std::uint32_t crc32(const std::uint8_t* data, size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Writes the length, the type and the data, then a CRC that covers the type and the data but not
// the length.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()));
}

}  // namespace

Result<void> write_png(const std::filesystem::path& path, const ParentWindow::Image& image) {
    std::vector<std::uint8_t> raw;  // filter byte 0 per row
    // Each row is a filter byte 0 followed by width * 3 bytes, so a 2 x 1 image gives 1 + 6 = 7
    // raw bytes.
    const size_t row = static_cast<size_t>(image.width) * 3;
    for (uint32_t y = 0; y < image.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), image.rgb.begin() + static_cast<std::ptrdiff_t>(y * row),
                   image.rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    std::vector<std::uint8_t> zlib{0x78, 0x01};
    // The Adler-32 of the uncompressed bytes, which zlib puts after the deflate data.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // Splits raw into stored blocks of at most 65535 bytes, the most a stored block's 16-bit
    // length can hold. 70000 bytes become a block of 65535 with the final bit clear and a block of
    // 4465 with it set. An empty raw still yields one empty final block, and the break ends the
    // loop that raw.empty() would keep open.
    for (size_t at = 0; at < raw.size() || raw.empty(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        zlib.push_back(at + n >= raw.size() ? 1 : 0);
        // The length and then its ones' complement, both little-endian as deflate stores them.
        zlib.push_back(static_cast<std::uint8_t>(n & 0xff));
        zlib.push_back(static_cast<std::uint8_t>(n >> 8));
        zlib.push_back(static_cast<std::uint8_t>(~n & 0xff));
        zlib.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xff));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (raw.empty()) break;
    }
    put32(zlib, (b << 16) | a);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, image.width);
    put32(header, image.height);
    // Bit depth 8 and colour type 2 (RGB), then the default compression, filter and interlace
    // methods.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", {});
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Only the stream's state after the write is checked, so a failure to open and a short write
    // give the same error.
    if (!file) return make_error("cannot write " + path.string());
    return {};
}

}  // namespace lowmoss::ui::testing
