// The texts that follow the song key: the key box's caption and menu, and a slice's note.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tamberlo/core/settings.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo::ui {

// The key box's closed caption: "KEY —" without a key, else "KEY " and the key's label.
std::string key_box_text(const std::optional<SongKey>& key);

struct KeyMenuEntry {
    std::optional<SongKey> key;
    std::string label;
};
// "No key (sharps)", the twelve minor keys from C, then the twelve major keys from C.
std::vector<KeyMenuEntry> key_menu_entries();

// A slice's note in the settings' key, or "no clear note".
std::string slice_note_text(const Settings& settings, const Slice& slice);

}  // namespace tamberlo::ui
