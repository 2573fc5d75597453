#include "text_face.hpp"

#include "imgui_internal.h"

namespace lowmoss::ui {

Face face_for_text(Face wanted, float size, std::string_view text) {
    if (wanted == Face::Proportional) return wanted;
    const ImFont* const f = font(wanted, size);
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (at < end) {
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        if (c == 0) break;
        if (c > IM_UNICODE_CODEPOINT_MAX || f->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr)
            return Face::Proportional;
    }
    return wanted;
}

}  // namespace lowmoss::ui
