// A strict JSON reader (RFC 8259) that hands a text over as a stream of events, so callers decide
// for themselves how to treat numbers, duplicate names and unknown members.
//
// - The whole text is UTF-8 validated; a byte-order mark, a lone surrogate escape, a control
//   character inside a string and anything after the one top-level value are errors.
// - Nesting is tracked on the heap, never by recursion: any depth reads without stack overflow.
// - Numbers come as their exact source text (see number.hpp), strings decoded.
// - Errors name what was expected and where: "expected ':' at line 1, column 9".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lowmoss/result.hpp"

namespace lowmoss::json {

enum class Event : std::uint8_t {
    BeginObject,
    EndObject,
    BeginArray,
    EndArray,
    Key,     // a member name; text() is the decoded name, the member's value follows
    String,  // text() is the decoded string
    Number,  // text() is the number's source text
    True,
    False,
    Null,
    End,  // the value is complete and only white space follows
};

class Reader {
  public:
    explicit Reader(std::string_view text) noexcept : source_(text) {}

    // The next event. After an error every further call returns that error.
    Result<Event> next();

    // The text of the last Key, String or Number event; valid until the next call.
    std::string_view text() const noexcept { return text_; }

    // Byte offset of the last event in the source.
    std::size_t offset() const noexcept { return token_start_; }

    // Containers open around the reading position.
    std::size_t depth() const noexcept { return stack_.size(); }

    // Reads one whole value (the next event and, for an object or array, everything up to its end).
    Result<void> skip_value();

    // After a BeginObject or BeginArray event: reads the rest of that container.
    Result<void> skip_container();

    // Requires the text to end here: only white space may follow the value just read.
    Result<void> finish();

    // An error for the caller's own rule, in the reader's form: "expected <what> at line L, column C"
    // of the last event.
    Error expected(std::string_view what) const;

  private:
    enum class State : std::uint8_t { Value, ValueOrEnd, Key, KeyOrEnd, CommaOrEnd, Done };

    Result<Event> read_event();
    Result<Event> read_value();
    Result<Event> close(char bracket);
    Result<void> read_string();
    Result<void> read_escape();
    Result<void> read_number();
    Result<Event> read_literal(std::string_view word, Event event);
    void skip_white_space() noexcept;
    Error fail(std::string_view what, std::size_t at);        // "expected <what> at ..."
    Error invalid(std::string_view problem, std::size_t at);  // "<problem> at ..."

    std::string_view source_;
    std::size_t position_ = 0;
    std::size_t token_start_ = 0;
    State state_ = State::Value;
    std::vector<char> stack_;  // '{' or '[' per open container
    std::string_view text_;
    std::string decoded_;  // backing store of text_ when a string held escapes
    std::string error_;    // set once the text failed
};

// Whether `text` is exactly one JSON value, surrounded by white space at most.
Result<void> validate(std::string_view text);

}  // namespace lowmoss::json
