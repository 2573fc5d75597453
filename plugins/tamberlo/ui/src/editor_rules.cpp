/*
 * Holds the editor's per-frame rules. begin_frame, called first in each frame, collects returned
 * previews, meter and transport data and finished jobs. The slicing snapshot and comparison decide
 * when the selected take is resliced. The song-key box and menu texts and the folder that OPEN
 * FOLDER shows come from the same rules. The functions share only EditorState and Settings.
 */
#include "tamberlo/ui/editor_rules.hpp"

#include <system_error>

#include "tamberlo/core/key_spelling.hpp"
#include "tamberlo/core/path_text.hpp"
#include "tamberlo/ui/file_browser.hpp"
#include "tamberlo/ui/jobs.hpp"

namespace tamberlo::ui {

void begin_frame(EditorState& state, const EngineHandles& handles) {
    if (handles.preview_queues) handles.preview_queues->drain_returned();
    // Reset every frame; widgets hovered later in the frame overwrite it, so a hover hint lasts
    // only while the pointer stays.
    state.hint = std::string(kDefaultHint);
    if (handles.capture_ring) {
        Ring& ring = *handles.capture_ring;
        // Example: shown level 0.5 with a new peak of 0.1 gives max(0.1, 0.45) = 0.45, so the
        // meter falls by a tenth per frame until the input is louder.
        state.input_level = decayed_level(state.input_level, ring.take_peak());
        const auto history = ring.transport_history();
        // Only the newest entry is used; with an empty history the last known transport state is
        // kept.
        if (!history.empty()) state.transport = history.back().state;
    }
    // Polled before anything is drawn, so a job that finished shows its status in this very frame.
    poll_export_job(state);
    poll_save_job(state);
}

SlicingOptions slicing_options(const Settings& settings) noexcept {
    return SlicingOptions{settings.mode, settings.division, settings.sensitivity};
}

bool slicing_changed(const SlicingOptions& before, const Settings& after) noexcept {
    // A change of mode or division always counts as a change.
    if (after.mode != before.mode || after.division != before.division) return true;
    // != so that a NaN on either side counts as a change.
    return before.mode == Mode::Transient && after.sensitivity != before.sensitivity;
}

void apply_slicing_change(EditorState& state, const Settings& settings, const SlicingOptions& before) {
    if (!slicing_changed(before, settings)) return;
    // Only the selected take is resliced; the slice selection is cleared because its index may not
    // exist in the new slices.
    if (Take* take = state.current_take()) take->reslice(settings, state.note_threads());
    state.selected_slice.reset();
}

void refill_folder_text(EditorState& state, const Settings& settings) {
    // Filled only when empty, so text being typed is left alone, and a cleared box shows the
    // resolved default folder again in the next frame.
    if (state.folder_text.empty()) state.folder_text = utf8_from_path(resolve_folder(settings.folder));
}

std::string key_box_text(const std::optional<SongKey>& key) {
    if (!key) return "KEY " + std::string(kEmDash);
    return "KEY " + key->label();
}

std::vector<KeyMenuEntry> key_menu_entries() {
    std::vector<KeyMenuEntry> entries;
    // One "no key" entry plus 12 minor and 12 major roots.
    entries.reserve(25);
    entries.push_back(KeyMenuEntry{std::nullopt, std::string(kNoKeyEntry)});
    // Minor keys come before major ones in the menu.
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

std::filesystem::path open_folder_target(const EditorState& state, const Settings& settings) {
    // After an export the folder actually written to is shown, even if the folder setting has
    // changed since.
    if (state.last_export_folder) return *state.last_export_folder;
    return resolve_folder(settings.folder);
}

void open_folder(const EditorState& state, const Settings& settings) {
    const std::filesystem::path target = open_folder_target(state, settings);
    // Any error from create_directories is ignored; the file browser is asked to show the target
    // either way.
    std::error_code ignored;
    std::filesystem::create_directories(target, ignored);
    show_in_file_browser(target);
}

}  // namespace tamberlo::ui
