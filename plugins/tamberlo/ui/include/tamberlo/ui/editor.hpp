// The editor body and its panels, drawn anew every frame on the GUI thread with the family's kit.
#pragma once

#include <cstddef>

#include "lowmoss/ui/ui.hpp"
#include "tamberlo/core/player.hpp"
#include "tamberlo/core/settings.hpp"
#include "tamberlo/core/take.hpp"
#include "tamberlo/ui/editor_state.hpp"
#include "tamberlo/ui/settings_exchange.hpp"

namespace lowmoss::ui {
class ComboBox;
}

namespace tamberlo::ui {

using lowmoss::ui::Ui;

// The whole window: header, capture panel, takes and waveform, options, status line. `settings` is
// the frame's working copy; the hook-up writes it back when a field changed.
void draw_editor(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles);

// One frame of the window's body. It draws on a copy of the shell's settings, so the audio thread
// and the state save never see a half-edited record, and writes the whole record back only when a
// field changed. Returns whether it was written, so that the host can be told its state changed.
template <typename Store>
bool draw_editor_frame(Ui& ui, Store& store, EditorState& state, const EngineHandles& handles) {
    Settings working = store.copy();
    const Settings before = working;
    draw_editor(ui, working, state, handles);
    return write_settings_if_changed(store, before, working);
}

// The header's right side (a right-to-left area): the level, then the INPUT caption to its left.
void input_meter(Ui& ui, float level);
// "{:.0} s history", only with a ring.
void history_label(Ui& ui, const EngineHandles& handles);

// The top row: CAPTURE, BARS, the transport line and the history label.
void capture_panel(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles);
// The TAKES column: one row per take, newest first, and REMOVE TAKE.
void takes_list(Ui& ui, EditorState& state);

// The selected take's slices, beat grid, waveform and cuts; click plays, double-click cuts,
// right-click removes the nearest cut.
void waveform_view(Ui& ui, const Settings& settings, EditorState& state, const EngineHandles& handles,
                   float height);
// Renders slice `index` of the take and queues it for the audio thread; false for an index past
// the take's slices.
bool play_slice(PreviewQueues& queues, const Take& take, std::size_t index, const Settings& settings);

// The options panel: slicing, processing and key, folder and export.
void options_column(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles);
void slice_by_row(Ui& ui, Settings& settings, EditorState& state);
void processing_row(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles);
void folder_export_row(Ui& ui, Settings& settings, EditorState& state);
// The key box's list; returns whether an entry was clicked. The chosen key's entry is shown to
// the box, which scrolls it into view when the list opens.
bool key_menu(Ui& ui, Settings& settings, lowmoss::ui::ComboBox& box);

}  // namespace tamberlo::ui
