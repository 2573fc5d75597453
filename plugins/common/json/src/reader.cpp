/*
 * Reads JSON text as a stream of events without recursion. The open containers are kept in stack_
 * as '{' or '[' characters, and state_ says what may come next. Each next() skips white space,
 * records token_start_ and reads one key, value or closing bracket, leaving any string or number
 * text in text_. The first error is stored in error_ and every later call returns it again.
 * skip_value, skip_container, finish and validate are all built on next() and depth().
 */
#include "lowmoss/json/reader.hpp"

#include <new>

#include "lowmoss/json/utf8.hpp"

namespace lowmoss::json {

namespace {

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Line and column both start at 1 and count bytes, so a multi-byte UTF-8 character moves the
// column by its byte count.
std::string describe_position(std::string_view source, std::size_t at) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < source.size(); ++i) {
        if (source[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// Points at token_start_, the start of the last token read. Callers use it to reject an event that
// was read without error. Unlike invalid, it does not set error_.
Error Reader::expected(std::string_view what) const {
    return make_error("expected " + std::string(what) + " at " + describe_position(source_, token_start_));
}

Error Reader::fail(std::string_view what, std::size_t at) {
    return invalid("expected " + std::string(what), at);
}

Error Reader::invalid(std::string_view problem, std::size_t at) {
    // Only the first problem is kept; later calls cannot overwrite it.
    if (error_.empty()) error_ = std::string(problem) + " at " + describe_position(source_, at);
    return make_error(error_);
}

void Reader::skip_white_space() noexcept {
    while (position_ < source_.size()) {
        const char c = source_[position_];
        // Only the four JSON white-space bytes are skipped, so a NUL or a byte-order mark is then
        // rejected as an unexpected byte.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++position_;
    }
}

Result<Event> Reader::next() {
    // After an error the reader stays failed and does not move.
    if (!error_.empty()) return make_error(error_);
    try {
        return read_event();
    } catch (const std::bad_alloc&) {
        // Only a text of absurd size or depth gets here.
        error_ = "not enough memory to read the text";
        return make_error(error_);
    }
}

Result<Event> Reader::read_event() {
    // The loop only runs again after a comma, so the element or member that follows is read by the
    // same call.
    for (;;) {
        skip_white_space();
        token_start_ = position_;
        const bool at_end = position_ >= source_.size();
        const char c = at_end ? '\0' : source_[position_];
        switch (state_) {
            case State::Done:
                // Done is set only when the top-level value is complete, so any byte after it is
                // an error.
                if (at_end) return Event::End;
                return fail("the end of the text", position_);
            case State::Value:
                return read_value();
            case State::ValueOrEnd:
                // ']' is accepted here only right after '['. After a comma the state is Value,
                // which takes no closer, so "[1,]" fails.
                if (!at_end && c == ']') return close(']');
                return read_value();
            case State::KeyOrEnd:
                if (!at_end && c == '}') return close('}');
                [[fallthrough]];
            case State::Key: {
                // The name and its colon are read together, so a Key event leaves position_ just
                // past the colon and text_ holding the name.
                if (at_end || c != '"') return fail("a member name", position_);
                if (auto read = read_string(); !read) return read.error();
                skip_white_space();
                if (position_ >= source_.size() || source_[position_] != ':') return fail("':'", position_);
                ++position_;
                state_ = State::Value;
                return Event::Key;
            }
            case State::CommaOrEnd: {
                // CommaOrEnd is set only while stack_ is nonempty, so back() is the innermost open
                // bracket.
                const char open = stack_.back();
                const char closing = open == '{' ? '}' : ']';
                if (!at_end && c == closing) return close(closing);
                if (at_end || c != ',') return fail(open == '{' ? "',' or '}'" : "',' or ']'", position_);
                ++position_;
                // After a comma an object wants a name and an array wants a value; neither state
                // accepts a closer, so trailing commas are rejected.
                state_ = open == '{' ? State::Key : State::Value;
                continue;
            }
        }
    }
}

Result<Event> Reader::close(char bracket) {
    ++position_;
    stack_.pop_back();
    state_ = stack_.empty() ? State::Done : State::CommaOrEnd;
    return bracket == '}' ? Event::EndObject : Event::EndArray;
}

Result<Event> Reader::read_value() {
    if (position_ >= source_.size()) return fail("a value", position_);
    const char c = source_[position_];
    // A finished scalar leaves the reader at Done at top level, or waiting for a comma or a closer
    // inside a container.
    const auto scalar_done = [this](Event event) -> Result<Event> {
        state_ = stack_.empty() ? State::Done : State::CommaOrEnd;
        return event;
    };
    switch (c) {
        case '{':
            ++position_;
            stack_.push_back('{');
            state_ = State::KeyOrEnd;
            return Event::BeginObject;
        case '[':
            ++position_;
            stack_.push_back('[');
            state_ = State::ValueOrEnd;
            return Event::BeginArray;
        case '"':
            if (auto read = read_string(); !read) return read.error();
            return scalar_done(Event::String);
        case 't':
            return read_literal("true", Event::True);
        case 'f':
            return read_literal("false", Event::False);
        case 'n':
            return read_literal("null", Event::Null);
        default:
            if (c == '-' || is_digit(c)) {
                if (auto read = read_number(); !read) return read.error();
                return scalar_done(Event::Number);
            }
            return fail("a value", position_);
    }
}

Result<Event> Reader::read_literal(std::string_view word, Event event) {
    // substr is shorter near the end of the text, so a cut-off word such as "tru" compares unequal
    // and nothing past the text is read.
    if (source_.substr(position_, word.size()) != word) return fail("a value", position_);
    position_ += word.size();
    state_ = stack_.empty() ? State::Done : State::CommaOrEnd;
    return event;
}

Result<void> Reader::read_number() {
    const std::size_t start = position_;
    const auto digits = [this] {
        const std::size_t first = position_;
        while (position_ < source_.size() && is_digit(source_[position_])) ++position_;
        return position_ > first;
    };
    const auto at = [this](char c) { return position_ < source_.size() && source_[position_] == c; };
    if (at('-')) ++position_;
    // A leading zero takes no more integer digits, so "01" ends the number at "0" and the "1" then
    // fails as trailing text.
    if (at('0')) {
        ++position_;
    } else if (!digits()) {
        return fail("a digit", position_);
    }
    if (at('.')) {
        ++position_;
        if (!digits()) return fail("a digit", position_);
    }
    if (at('e') || at('E')) {
        ++position_;
        if (at('+') || at('-')) ++position_;
        if (!digits()) return fail("a digit", position_);
    }
    // text_ is set only for a complete number, and it covers the sign and the exponent too.
    text_ = source_.substr(start, position_ - start);
    return {};
}

Result<void> Reader::read_string() {
    ++position_;  // the opening quote
    // run marks the first raw byte that has not yet been copied to decoded_.
    std::size_t run = position_;
    bool escaped = false;
    for (;;) {
        if (position_ >= source_.size()) return fail("'\"'", position_);
        const auto byte = static_cast<unsigned char>(source_[position_]);
        if (byte == '"') break;
        // Raw control bytes below 0x20 must be escaped; DEL (0x7F) passes.
        if (byte < 0x20) return invalid("unescaped control character in a string", position_);
        if (byte == '\\') {
            // decoded_ is cleared at the first escape of each string, so bytes from an earlier
            // string never carry over. A string without escapes never touches it.
            if (!escaped) decoded_.clear();
            escaped = true;
            decoded_.append(source_.substr(run, position_ - run));
            if (auto read = read_escape(); !read) return read;
            run = position_;
        } else if (byte < 0x80) {
            ++position_;
        } else {
            char32_t code = 0;
            // Any byte from 0x80 up must start one well-formed UTF-8 sequence; the error points at
            // that first byte.
            const std::size_t length = decode_utf8(source_, position_, code);
            if (length == 0) return invalid("malformed UTF-8", position_);
            position_ += length;
        }
    }
    // Without an escape, text_ is taken straight from the source and nothing is copied.
    if (escaped) {
        decoded_.append(source_.substr(run, position_ - run));
        text_ = decoded_;
    } else {
        text_ = source_.substr(run, position_ - run);
    }
    ++position_;  // the closing quote
    return {};
}

Result<void> Reader::read_escape() {
    // start is the backslash, where errors for a bad escape point.
    const std::size_t start = position_;
    ++position_;  // the backslash
    if (position_ >= source_.size()) return fail("an escape", start);
    const char c = source_[position_++];
    switch (c) {
        case '"':
            decoded_ += '"';
            return {};
        case '\\':
            decoded_ += '\\';
            return {};
        case '/':
            decoded_ += '/';
            return {};
        case 'b':
            decoded_ += '\b';
            return {};
        case 'f':
            decoded_ += '\f';
            return {};
        case 'n':
            decoded_ += '\n';
            return {};
        case 'r':
            decoded_ += '\r';
            return {};
        case 't':
            decoded_ += '\t';
            return {};
        case 'u':
            break;
        default:
            return fail("an escape", start);
    }
    const auto hex4 = [this](std::uint32_t& value) {
        // position_ never passes the end, so this subtraction cannot wrap.
        if (source_.size() - position_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_value(source_[position_ + static_cast<std::size_t>(i)]);
            if (digit < 0) return false;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        position_ += 4;
        return true;
    };
    std::uint32_t code = 0;
    if (!hex4(code)) return fail("four hexadecimal digits", position_);
    if (code >= 0xDC00 && code <= 0xDFFF) return invalid("lone surrogate escape", start);
    if (code >= 0xD800 && code <= 0xDBFF) {
        std::uint32_t low = 0;
        if (source_.substr(position_, 2) != "\\u") return fail("a low surrogate escape", position_);
        position_ += 2;
        if (!hex4(low)) return fail("four hexadecimal digits", position_);
        if (low < 0xDC00 || low > 0xDFFF) return fail("a low surrogate escape", position_ - 6);
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(decoded_, static_cast<char32_t>(code));
    return {};
}

// A container is skipped through next(), so everything inside it is still checked and its errors
// are reported.
Result<void> Reader::skip_value() {
    auto event = next();
    if (!event) return event.error();
    switch (*event) {
        case Event::BeginObject:
        case Event::BeginArray:
            return skip_container();
        case Event::String:
        case Event::Number:
        case Event::True:
        case Event::False:
        case Event::Null:
            return {};
        // A closer, key or end here means there was no value; the error points at that token.
        default:
            return expected("a value");
    }
}

Result<void> Reader::skip_container() {
    // The container just opened is counted in depth(), so reading stops when depth falls back by
    // one.
    const std::size_t outer = depth() == 0 ? 0 : depth() - 1;
    while (depth() > outer) {
        auto event = next();
        if (!event) return event.error();
        if (*event == Event::End) return expected("the end of a container");
    }
    return {};
}

Result<void> Reader::finish() {
    auto event = next();
    if (!event) return event.error();
    if (*event != Event::End) return expected("the end of the text");
    return {};
}

// Exactly one value with only white space around it: empty text fails as a missing value, and a
// second value fails in finish.
Result<void> validate(std::string_view text) {
    Reader reader(text);
    if (auto value = reader.skip_value(); !value) return value;
    return reader.finish();
}

}  // namespace lowmoss::json
