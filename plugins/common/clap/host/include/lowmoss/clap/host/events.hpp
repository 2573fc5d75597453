// Event lists for process and flush: an input list the test fills, an output list that keeps what the
// plug-in pushed.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap::host {

class InputEvents {
  public:
    InputEvents() noexcept;
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    // Appends any event as raw bytes; its header's size decides how much is kept (at least the header).
    void add_raw(const clap_event_header& header);
    template <typename Event>
    void add(const Event& event) {
        add_raw(event.header);
    }
    // A core parameter-value event with the wildcard note fields.
    void add_param_value(uint32_t time, clap_id param_id, double value);
    void clear() noexcept;
    uint32_t size() const noexcept { return static_cast<uint32_t>(offsets_.size()); }

    const clap_input_events* clap() const noexcept { return &list_; }

  private:
    static uint32_t LOWMOSS_CLAP_ABI list_size(const clap_input_events* list) noexcept;
    static const clap_event_header* LOWMOSS_CLAP_ABI list_get(const clap_input_events* list,
                                                              uint32_t index) noexcept;

    clap_input_events list_{};
    std::vector<uint64_t> storage_;  // 8-byte aligned event bytes
    std::vector<size_t> offsets_;    // in bytes into storage_
};

class OutputEvents {
  public:
    OutputEvents() noexcept;
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    const clap_output_events* clap() const noexcept { return &list_; }
    // Headers (and bytes) of the events pushed so far.
    const std::vector<std::vector<uint8_t>>& pushed() const noexcept { return pushed_; }
    void clear() noexcept { pushed_.clear(); }

  private:
    static bool LOWMOSS_CLAP_ABI try_push(const clap_output_events* list,
                                          const clap_event_header* event) noexcept;

    clap_output_events list_{};
    std::vector<std::vector<uint8_t>> pushed_;
};

}  // namespace lowmoss::clap::host
