// Texts fitted to a width: whole when they fit, else their start and a path's last part around a
// "…", never wider than the width, never cut inside a character.
#include <gtest/gtest.h>

#include <string>

#include "imgui_internal.h"
#include "lowmoss/ui/fitted_text.hpp"
#include "lowmoss/ui/testing/headless.hpp"

namespace lowmoss::ui {
namespace {

// Decodes the text one character at a time with ImGui's own decoder. Any invalid sequence, such as
// a multi-byte character cut short, yields the invalid code point and fails the check.
bool valid_utf8(const std::string& text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        if (c == IM_UNICODE_CODEPOINT_INVALID) return false;
    }
    return true;
}

TEST(FittedText, KeepsTheStartAndAPathsLastPartInsideTheWidth) {
    testing::HeadlessContext context;
    const TextStyle body{};
    const std::string deep =
        "Exported 17 files to /home/ana/Music/Sessions/Autumn EP/bass resampling/renders/"
        "2026-12-16_120000";
    // The Windows case checks that a backslash also marks a path's last part. Without any
    // separator only the start and a closing "…" are kept.
    const struct {
        const char* what;
        std::string text;
        float width;
        std::string starts_with;  // of the fitted text
        std::string ends_with;
    } cases[] = {
        {"a text that fits", "Captured 4 bars on the bar grid.", 400, "Captured 4 bars on the bar grid.",
         "grid."},
        {"a deep folder", deep, 420, "Exported 17 files to /", "\u2026/2026-12-16_120000"},
        {"a Windows folder",
         "Saving the take failed: C:\\Users\\Ana\\Music\\A very long folder name\\takes\\loop.wav", 300,
         "Saving the take", "\u2026\\loop.wav"},
        {"no path", "Transport stopped: captured the newest audio at the last tempo.", 200, "Transport",
         "\u2026"},
        {"a last part too long to keep", "See /" + std::string(200, 'x'), 200, "See /", "x\u2026"},
        {"characters of more than one byte",
         "\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014", 50, "\u2014", "\u2014\u2026"},
        {"no room at all", deep, 1, "\u2026", "\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fitted = fit_text(c.text, c.width, body);
        // rfind from position 0 returns 0 only when fitted begins with starts_with.
        EXPECT_EQ(fitted.rfind(c.starts_with, 0), 0u) << fitted;
        // Asserted first so that the substr below never starts past the end and throws.
        ASSERT_GE(fitted.size(), c.ends_with.size());
        EXPECT_EQ(fitted.substr(fitted.size() - c.ends_with.size()), c.ends_with) << fitted;
        EXPECT_TRUE(valid_utf8(fitted)) << fitted;
        // A width of 1 cannot hold even the "…", so the width bound is only checked for widths
        // above 10.
        if (c.width > 10) {
            EXPECT_LE(text_size(fitted, body).x, c.width) << fitted;
        }
        if (fitted != c.text) {
            // A shortened text must use its width: adding one "x" has to pass 90 % of it, so at
            // width 200 the fitted text plus "x" must measure more than 180.
            EXPECT_GT(text_size(fitted + "x", body).x, c.width * 0.9f) << "uses the width";
        }
    }
}

}  // namespace
}  // namespace lowmoss::ui
