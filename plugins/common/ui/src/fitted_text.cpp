#include "lowmoss/ui/fitted_text.hpp"

#include <vector>

#include "hover_tooltip.hpp"
#include "imgui_internal.h"
#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
// A path's last part is kept only while it leaves at least this share of the width to the start.
constexpr float kLeastStartShare = 0.4f;

// The byte offsets at which a character of the UTF-8 text begins, and its end.
std::vector<std::size_t> character_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end;) {
        starts.push_back(static_cast<std::size_t>(at - begin));
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, at, end);
        at += length > 0 ? length : 1;
    }
    starts.push_back(text.size());
    return starts;
}

// The longest start of the text (at a character boundary) that fits with the tail after it.
std::string shortened(std::string_view text, std::string_view tail, float width, const TextStyle& style) {
    const std::vector<std::size_t> starts = character_starts(text);
    const auto candidate = [&](std::size_t count) {
        std::string out(text.substr(0, starts[count]));
        out += kEllipsis;
        out += tail;
        return out;
    };
    std::size_t low = 0, high = starts.size() - 1;  // candidate(low) is the fallback
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (text_size(candidate(mid), style).x <= width) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return candidate(low);
}

}  // namespace

std::string fit_text(std::string_view text, float width, const TextStyle& style) {
    if (text_size(text, style).x <= width) return std::string(text);
    // The last part of a path: from its last separator on, with what follows it in the text.
    const std::size_t separator = text.find_last_of("/\\");
    if (separator != std::string_view::npos && separator > 0) {
        const std::string_view tail = text.substr(separator);
        std::string ellipsis_tail(kEllipsis);
        ellipsis_tail += tail;
        if (text_size(ellipsis_tail, style).x <= width * (1.0f - kLeastStartShare))
            return shortened(text.substr(0, separator), tail, width, style);
    }
    return shortened(text, {}, width, style);
}

Response fitted_label(Ui& ui, std::string_view text, float width, const TextStyle& style) {
    const std::string shown = fit_text(text, width, style);
    const Response response = label(ui, shown, style);
    if (shown != text) hover_tooltip(response, text);
    return response;
}

}  // namespace lowmoss::ui
