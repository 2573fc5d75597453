// Editor rules that need no window: the start of every frame (meter, transport, job polls), the
// options column's re-slice rule, the folder box refill, the key menu and OPEN FOLDER.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tamberlo/core/settings.hpp"
#include "tamberlo/core/take.hpp"
#include "tamberlo/ui/editor_state.hpp"
#include "tamberlo/ui/settings_exchange.hpp"

namespace tamberlo::ui {

// What every frame starts with, before anything is drawn: frees the previews the audio thread handed
// back, resets the hint, takes the input peak and the newest transport reading (only with a ring),
// then polls the export and the save job, so the whole frame shows one moment.
void begin_frame(EditorState& state, const EngineHandles& handles);

// The slicing options as they were at the start of the options column.
struct SlicingOptions {
    Mode mode = Mode::Grid;
    Division division = Division::Sixteenth;
    float sensitivity = 50.0f;
};
SlicingOptions slicing_options(const Settings& settings) noexcept;

// A change of mode or division, or of the sensitivity while in transient mode (NaN counts as changed).
bool slicing_changed(const SlicingOptions& before, const Settings& after) noexcept;

// Re-slices the selected take after such a change and clears the slice selection in every case.
void apply_slicing_change(EditorState& state, const Settings& settings, const SlicingOptions& before);

// Fills an empty FOLDER box with the folder exports go to.
void refill_folder_text(EditorState& state, const Settings& settings);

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

// OPEN FOLDER: the last export's folder, else the output folder; created if missing (failures
// ignored), then shown in the platform's file browser without waiting for it.
std::filesystem::path open_folder_target(const EditorState& state, const Settings& settings);
void open_folder(const EditorState& state, const Settings& settings);

}  // namespace tamberlo::ui
