/*
 * Builds the song-key texts: the box caption, the 25-entry menu of no key followed by twelve minor
 * and twelve major roots, and a slice's note spelled according to the settings, or a fallback when
 * it has none.
 */
#include "tamberlo/ui/key_texts.hpp"

#include "tamberlo/core/key_spelling.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo::ui {

std::string key_box_text(const std::optional<SongKey>& key) {
    if (!key) return "KEY " + std::string(kEmDash);
    return "KEY " + key->label();
}

std::vector<KeyMenuEntry> key_menu_entries() {
    std::vector<KeyMenuEntry> entries;
    entries.reserve(25);
    entries.push_back(KeyMenuEntry{std::nullopt, std::string(kNoKeyEntry)});
    for (bool minor : {true, false}) {
        for (std::uint8_t root = 0; root < 12; ++root) {
            SongKey key;
            key.root = root;
            key.minor = minor;
            entries.push_back(KeyMenuEntry{key, key.label()});
        }
    }
    return entries;
}

std::string slice_note_text(const Settings& settings, const Slice& slice) {
    if (!slice.note) return "no clear note";
    return spell_note(settings, *slice.note);
}

}  // namespace tamberlo::ui
