/*
 * Implements the on/off parameter. Its id is derived from its key, its value sits on a 0.0 to 1.0
 * range, and host values and typed text are read back into bool, with nullopt for anything
 * unreadable. describe fills the record the host reads through the params extension.
 */
#include "lowmoss/clap/params.hpp"

#include <cmath>
#include <cstring>
#include <utility>

#include "c_text.hpp"

namespace lowmoss::clap {

// CLAP_PARAM_IS_STEPPED is always added, whatever flags the caller passes; id_ reads key_ after
// the move, which works only because members initialise in declaration order with key_ declared
// before id_.
BoolParam::BoolParam(std::string key, std::string name, bool default_value, uint32_t flags)
    : key_(std::move(key)),
      name_(std::move(name)),
      id_(stable_param_id(key_)),
      flags_(flags | CLAP_PARAM_IS_STEPPED),
      default_value_(default_value),
      value_(default_value) {}

// 0.5 and above is on: 0.49 gives false, 0.5 gives true. NaN is refused rather than read as off,
// since every comparison with it is false.
std::optional<bool> BoolParam::from_double(double value) noexcept {
    if (std::isnan(value)) return std::nullopt;
    return value >= 0.5;
}

namespace {
bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold, so "ON" and "oN" match "on" while other bytes must be equal.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}
}  // namespace

std::optional<bool> BoolParam::from_text(std::string_view text) noexcept {
    // The whole text must match: "on " with a trailing space, or "yes", gives nullopt.
    if (equals_ignoring_case(text, "on") || text == "1") return true;
    if (equals_ignoring_case(text, "off") || text == "0") return false;
    return std::nullopt;
}

void BoolParam::describe(clap_param_info& info) const noexcept {
    // Zeroing first leaves every field not set below, including the unused tails of the text
    // buffers, at zero.
    std::memset(&info, 0, sizeof(info));
    info.id = id_;
    info.flags = flags_;
    info.cookie = nullptr;
    copy_c_text(info.name, sizeof(info.name), name_);
    copy_c_text(info.module, sizeof(info.module), "");
    info.min_value = 0.0;
    info.max_value = 1.0;
    info.default_value = to_double(default_value_);
}

}  // namespace lowmoss::clap
