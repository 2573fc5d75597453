// The parameter machinery: a switch parameter whose value the host sets through events and that the
// audio thread reads as one atomic, with the host-facing info and the value/text conversions.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap {

// A stable numeric id for a parameter's text id (FNV-1a, 32 bits): the host stores it in projects, so it
// must not depend on the parameter's position in the list. Never CLAP_INVALID_ID.
constexpr clap_id stable_param_id(std::string_view key) noexcept {
    uint32_t hash = 2166136261u;
    for (char c : key) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash == CLAP_INVALID_ID ? 0u : hash;
}

class BoolParam {
  public:
    // `flags` are CLAP_PARAM_* flags; STEPPED is always added (a switch has two steps).
    BoolParam(std::string key, std::string name, bool default_value, uint32_t flags);

    const std::string& key() const noexcept { return key_; }
    const std::string& name() const noexcept { return name_; }
    clap_id id() const noexcept { return id_; }
    uint32_t flags() const noexcept { return flags_; }
    bool default_value() const noexcept { return default_value_; }

    // [thread-safe] One atomic load or store.
    bool value() const noexcept { return value_.load(std::memory_order_acquire); }
    void set(bool on) noexcept { value_.store(on, std::memory_order_release); }

    // The host's double form: 0 or 1. A value from the host counts as on from 0.5; NaN is no value.
    static double to_double(bool on) noexcept { return on ? 1.0 : 0.0; }
    static std::optional<bool> from_double(double value) noexcept;

    // "On" / "Off"; text_to_value also takes "on", "off", "1", "0" (any case).
    static const char* to_text(bool on) noexcept { return on ? "On" : "Off"; }
    static std::optional<bool> from_text(std::string_view text) noexcept;

    // Fills the host's info record (cookie NULL, no module path).
    void describe(clap_param_info& info) const noexcept;

  private:
    std::string key_;
    std::string name_;
    clap_id id_;
    uint32_t flags_;
    bool default_value_;
    std::atomic<bool> value_;
};

}  // namespace lowmoss::clap
