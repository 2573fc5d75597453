/*
 * Supplies the event lists of a process call. add_raw copies each event into one word-aligned
 * store and records where it starts; the size and get callbacks recover the object from ctx and
 * read events back by index. OutputEvents keeps a byte copy of every event a plug-in pushes. Each
 * list carries the object's address in ctx, so the object must stay where it is while a plug-in
 * holds its list.
 */
#include "lowmoss/clap/host/events.hpp"

#include <algorithm>

namespace lowmoss::clap::host {

InputEvents::InputEvents() noexcept {
    list_.ctx = this;
    list_.size = &list_size;
    list_.get = &list_get;
}

void InputEvents::add_raw(const clap_event_header& header) {
    // A size below the header's 16 bytes is raised to 16, so get() can always hand back a full
    // header.
    const size_t bytes = std::max<size_t>(header.size, sizeof(clap_event_header));
    const size_t offset = storage_.size() * sizeof(uint64_t);
    // Storage grows in whole uint64_t words, which keeps every event start 8-byte aligned: a
    // 56-byte parameter event takes 7 words, a 20-byte gesture takes 3.
    storage_.resize(storage_.size() + (bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    std::memcpy(reinterpret_cast<uint8_t*>(storage_.data()) + offset, &header, bytes);
    offsets_.push_back(offset);
}

void InputEvents::add_param_value(uint32_t time, clap_id param_id, double value) {
    clap_event_param_value event{};
    event.header.size = sizeof(event);
    event.header.time = time;
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.header.type = CLAP_EVENT_PARAM_VALUE;
    event.header.flags = 0;
    event.param_id = param_id;
    event.cookie = nullptr;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    add(event);
}

void InputEvents::clear() noexcept {
    storage_.clear();
    offsets_.clear();
}

uint32_t InputEvents::list_size(const clap_input_events* list) noexcept {
    return static_cast<const InputEvents*>(list->ctx)->size();
}

const clap_event_header* InputEvents::list_get(const clap_input_events* list, uint32_t index) noexcept {
    const auto* self = static_cast<const InputEvents*>(list->ctx);
    // An index past the end gives null; events come back in the order they were added.
    if (index >= self->offsets_.size()) return nullptr;
    return reinterpret_cast<const clap_event_header*>(
        reinterpret_cast<const uint8_t*>(self->storage_.data()) + self->offsets_[index]);
}

OutputEvents::OutputEvents() noexcept {
    list_.ctx = this;
    list_.try_push = &try_push;
}

bool OutputEvents::try_push(const clap_output_events* list, const clap_event_header* event) noexcept {
    // Null or shorter-than-header events are refused, and a failed allocation also answers false
    // instead of throwing across the C boundary.
    if (event == nullptr || event->size < sizeof(clap_event_header)) return false;
    auto* self = static_cast<OutputEvents*>(list->ctx);
    try {
        const auto* bytes = reinterpret_cast<const uint8_t*>(event);
        self->pushed_.emplace_back(bytes, bytes + event->size);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace lowmoss::clap::host
