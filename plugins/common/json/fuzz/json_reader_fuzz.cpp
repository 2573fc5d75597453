// Any byte string: the reader never crashes, and a text it accepts, written again from its events,
// reads back as the same events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lowmoss/json/reader.hpp"
#include "lowmoss/json/writer.hpp"

namespace {

using lowmoss::json::Event;

// One reader event with its text; the defaulted equality compares both, so a reread must match
// event and text alike.
struct Token {
    Event event;
    std::string text;
    bool operator==(const Token&) const = default;
};

// The events of the text, or nothing if it is rejected.
bool read_all(std::string_view text, std::vector<Token>& tokens) {
    lowmoss::json::Reader reader(text);
    for (;;) {
        auto event = reader.next();
        // A rejected text returns false; tokens may already hold the events read before the error,
        // and the caller discards them.
        if (!event) return false;
        if (*event == Event::End) return true;
        // Only Key, String and Number carry text; other events store an empty string, so
        // comparisons never depend on text() for them.
        const bool has_text = *event == Event::Key || *event == Event::String || *event == Event::Number;
        tokens.push_back({*event, has_text ? std::string(reader.text()) : std::string()});
    }
}

std::string write_all(const std::vector<Token>& tokens) {
    std::string out;
    // One flag per open container plus the top level, true until that level's first element is
    // written; separate() adds a comma before every later element.
    std::vector<bool> first{true};
    const auto separate = [&] {
        if (!first.back()) out += ',';
        first.back() = false;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        // A value right after a key takes no comma of its own, since separate() already ran for
        // the key. E.g. BeginObject, Key "a", Number 1, Key "b", Null, EndObject writes
        // {"a":1,"b":null}.
        const bool after_key = i > 0 && tokens[i - 1].event == Event::Key;
        const bool closing = token.event == Event::EndObject || token.event == Event::EndArray;
        if (!after_key && !closing) separate();
        switch (token.event) {
            case Event::BeginObject:
                out += '{';
                first.push_back(true);
                break;
            case Event::BeginArray:
                out += '[';
                first.push_back(true);
                break;
            case Event::EndObject:
                out += '}';
                first.pop_back();
                break;
            case Event::EndArray:
                out += ']';
                first.pop_back();
                break;
            case Event::Key:
                lowmoss::json::append_string(out, token.text);
                out += ':';
                break;
            case Event::String:
                lowmoss::json::append_string(out, token.text);
                break;
            case Event::Number:
                // Numbers go out as their exact source text, so the reread token text matches byte
                // for byte.
                out += token.text;
                break;
            case Event::True:
                out += "true";
                break;
            case Event::False:
                out += "false";
                break;
            case Event::Null:
                out += "null";
                break;
            // End is never stored, because read_all returns before pushing it.
            case Event::End:
                break;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<Token> tokens;
    const bool accepted = read_all(text, tokens);
    // The event reader and validate() must agree on acceptance; any disagreement aborts so the
    // fuzzer records it.
    if (accepted != lowmoss::json::validate(text).ok()) std::abort();
    if (!accepted) return 0;
    const std::string again = write_all(tokens);
    std::vector<Token> reread;
    // The rewritten text must be accepted and give back the same tokens.
    if (!read_all(again, reread) || reread != tokens) std::abort();
    return 0;
}
