/*
 * Draws the capture strip: the CAPTURE button, the bar-count choices, the transport line and the
 * history length. A click copies the newest audio out of the ring and puts it at the head of the
 * takes list. When keep takes is on, a second copy goes to a background save job. The status line
 * reports each outcome, and anything thrown along the way is turned into status text by
 * catch_click_failure instead of leaving the frame.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "click_failures.hpp"
#include "editor_look.hpp"
#include "lowmoss/format.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"
#include "tamberlo/ui/jobs.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;

namespace {

void capture_now(Ring& ring, const Settings& settings, EditorState& state) {
    // Tells the failure handler whether the take already reached the list: once it has, a later
    // throw can only come from the save step, so its reason is appended to the capture sentence
    // instead of replacing it.
    bool added = false;
    catch_click_failure(
        [&] {
            auto captured = capture(ring, settings.bars);
            // A capture that returns an error, rather than throwing, shows its message as the
            // whole status and adds nothing.
            if (!captured.ok()) {
                state.status = captured.message();
                return;
            }
            Take take = std::move(captured.value());
            // Read before the take is moved into add_take, which takes it by value.
            const bool bar_aligned = take.bar_aligned;
            // The take as captured, before slicing. Without memory for this second copy the take is
            // still shown; only its save fails.
            std::optional<Take> kept;
            std::string_view keep_failure;
            if (settings.keep_takes) {
                // Its own catch, so a failed copy costs only the save and the capture still goes
                // ahead; keep_failure then holds the fixed reason text from thrown_failure_reason.
                catch_click_failure([&] { kept = take.clone(); },
                                    [&](std::string_view reason) { keep_failure = reason; });
            }
            state.add_take(std::move(take), settings);
            added = true;
            state.status = capture_sentence(settings.bars, bar_aligned);
            // Appended after the capture sentence, so the line reads as the capture followed by
            // "Saving the take failed: ...".
            if (!keep_failure.empty()) state.status += save_failed_suffix(keep_failure);
            // The folder resolved now, on this thread.
            if (kept) start_save(state, std::move(*kept), resolve_folder(settings.folder));
        },
        [&](std::string_view reason) {
            // After add_take the take is listed, so only the saving part failed.
            if (added) {
                state.status += save_failed_suffix(reason);
            } else {
                // Nothing was added: a memory failure gets the dedicated no-memory text, any other
                // reason reads "Capture failed: ...".
                state.status = capture_failed_text(reason);
            }
        });
}

}  // namespace

void capture_panel(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles) {
    kit::ButtonStyle capture_style;
    capture_style.text = look::text(17.0f);
    capture_style.text.face = kit::Face::Medium;
    capture_style.fill = look::kCaptureFill;
    capture_style.stroke = kit::palette::accent;
    capture_style.min_size = {130.0f, 34.0f};

    const bool had_enabled = ui.enabled();
    // Disabled when there is no ring to capture from; the previous enabled state is put back so
    // the widgets after the button are not greyed out with it.
    ui.set_enabled(had_enabled && handles.capture_ring != nullptr);
    const kit::Response capture_button = kit::button(ui, "CAPTURE", capture_style);
    ui.set_enabled(had_enabled);
    if (capture_button.hovered) state.hint = std::string(kCaptureHint);
    // The ring is checked again here, so a click can never reach capture_now without a ring.
    if (capture_button.clicked && handles.capture_ring) capture_now(*handles.capture_ring, settings, state);

    ui.space(10.0f);
    kit::section_caption(ui, "BARS");
    // Each choice writes settings.bars at once, and the next capture uses that value.
    for (const std::uint32_t bars : kBarChoices) {
        const std::string text = lowmoss::format_padded(bars, 0);
        if (kit::selectable_label(ui, text, settings.bars == bars, look::text(13.0f)).clicked)
            settings.bars = bars;
    }

    ui.space(10.0f);
    ui.separator(6.0f);

    const bool known = state.transport.has_value();
    // With no transport known yet, a default state is passed and transport_text ignores its
    // fields, showing the "assumed tempo" or "inactive" text instead.
    const TransportState shown = known ? *state.transport : TransportState{};
    kit::label(ui,
               transport_text(known, handles.capture_ring != nullptr, shown.tempo, shown.numerator,
                              shown.denominator, shown.playing),
               look::text(13.0f, look::kTransportText));

    // Laid out right to left, so the history length sits at the far end of the row.
    ui.right_to_left(kit::Align::Center, [&](Ui& right) { history_label(right, handles); });
}

}  // namespace tamberlo::ui
