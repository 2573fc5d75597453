// Every character that a text of the kit or the editor can show is in the font atlas, in each of
// its faces: the texts are read from the string literals of the sources that make them (the kit,
// the editor, the engine whose results and errors the status line shows, the note names), so a
// text added later is checked as well. A character the atlas lacks would be drawn as nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "lowmoss/ui/testing/headless.hpp"
#include "lowmoss/ui/theme.hpp"

namespace tamberlo::ui {
namespace {

namespace fs = std::filesystem;
namespace kit = lowmoss::ui;

void append_utf8(std::string& out, unsigned c) {
    char bytes[5] = {};
    ImTextCharToUtf8(bytes, c);
    out += bytes;
}

// Up to `digits` hexadecimal digits from `at` on; `at` ends after the last one read.
unsigned hex_value(const std::string& source, std::size_t& at, std::size_t digits) {
    unsigned value = 0;
    for (std::size_t n = 0; n < digits && at < source.size(); ++n, ++at) {
        const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(source[at])));
        if (d >= '0' && d <= '9') {
            value = value * 16 + static_cast<unsigned>(d - '0');
        } else if (d >= 'a' && d <= 'f') {
            value = value * 16 + static_cast<unsigned>(d - 'a' + 10);
        } else {
            break;
        }
    }
    return value;
}

// The string literals of a C++ source, escapes decoded (comments and character literals skipped).
std::vector<std::string> string_literals(const std::string& source) {
    std::vector<std::string> literals;
    std::size_t at = 0;
    const std::size_t n = source.size();
    while (at < n) {
        const char c = source[at];
        if (source.compare(at, 2, "//") == 0) {
            at = source.find('\n', at);
            if (at == std::string::npos) break;
        } else if (source.compare(at, 2, "/*") == 0) {
            at = source.find("*/", at + 2);
            if (at == std::string::npos) break;
            at += 2;
        } else if (c == '\'') {
            // A digit separator (1'000) or a character literal.
            if (at > 0 && std::isalnum(static_cast<unsigned char>(source[at - 1]))) {
                ++at;
                continue;
            }
            for (++at; at < n && source[at] != '\''; ++at)
                if (source[at] == '\\') ++at;
            ++at;
        } else if (c == 'R' && at + 1 < n && source[at + 1] == '"' &&
                   (at == 0 || !std::isalnum(static_cast<unsigned char>(source[at - 1])) ||
                    source[at - 1] == '8')) {
            const std::size_t open = source.find('(', at);
            const std::string close = ")" + source.substr(at + 2, open - at - 2) + "\"";
            const std::size_t end = source.find(close, open);
            literals.push_back(source.substr(open + 1, end - open - 1));
            at = end + close.size();
        } else if (c == '"') {
            std::string text;
            for (++at; at < n && source[at] != '"'; ++at) {
                if (source[at] != '\\') {
                    text += source[at];
                    continue;
                }
                const char e = source[++at];
                switch (e) {
                    case 'n':
                    case 't':
                    case 'r':
                    case '0':
                        text += ' ';  // a control character: not drawn
                        break;
                    case 'x':
                        ++at;
                        text += static_cast<char>(hex_value(source, at, 2));
                        --at;
                        break;
                    case 'u':
                    case 'U':
                        ++at;
                        append_utf8(text, hex_value(source, at, e == 'u' ? 4 : 8));
                        --at;
                        break;
                    default:
                        text += e;  // \" \\ \'
                        break;
                }
            }
            ++at;
            literals.push_back(std::move(text));
        } else {
            ++at;
        }
    }
    return literals;
}

TEST(TextGlyphs, EveryCharacterOfEveryTextIsInEachFace) {
    kit::testing::HeadlessContext context;
    const fs::path root = LOWMOSS_SOURCE_DIR;
    const fs::path folders[] = {"plugins/common/ui/src",     "plugins/common/ui/include",
                                "plugins/tamberlo/ui/src",   "plugins/tamberlo/ui/include",
                                "plugins/tamberlo/core/src", "plugins/tamberlo/core/include",
                                "plugins/common/dsp/src",    "plugins/common/dsp/include"};
    const kit::Face faces[] = {kit::Face::Proportional, kit::Face::Medium, kit::Face::Monospace};
    int files = 0;
    int characters_beyond_ascii = 0;
    for (const fs::path& folder : folders) {
        ASSERT_TRUE(fs::is_directory(root / folder)) << folder;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".hpp") continue;
            std::ifstream file(path, std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            ++files;
            for (const std::string& text : string_literals(bytes.str())) {
                const char* at = text.data();
                const char* const end = text.data() + text.size();
                while (at < end) {
                    unsigned c = 0;
                    at += ImTextCharFromUtf8(&c, at, end);
                    if (c < 0x20) continue;
                    if (c >= 0x80) ++characters_beyond_ascii;
                    for (const kit::Face face : faces) {
                        for (const float size : kit::kBakedTextSizes) {
                            EXPECT_NE(kit::font(face, size)->FindGlyphNoFallback(static_cast<ImWchar>(c)),
                                      nullptr)
                                << "U+" << std::hex << c << " of \"" << text << "\" in " << path.filename()
                                << ", face " << static_cast<int>(face) << ", size " << size;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_GT(characters_beyond_ascii, 10) << "the texts' \"−∞\", \"…\", \"·\", \"—\" and \"▶\" were read";
}

}  // namespace
}  // namespace tamberlo::ui
