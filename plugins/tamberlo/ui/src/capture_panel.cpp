#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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
    auto captured = capture(ring, settings.bars);
    if (!captured.ok()) {
        state.status = captured.message();
        return;
    }
    Take take = std::move(captured.value());
    const bool bar_aligned = take.bar_aligned;
    // The take as captured, before slicing.
    std::optional<Take> kept;
    if (settings.keep_takes) kept = take.clone();
    state.add_take(std::move(take), settings);
    state.status = capture_sentence(settings.bars, bar_aligned);
    // The folder resolved now, on this thread.
    if (kept) start_save(state, std::move(*kept), resolve_folder(settings.folder));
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
    ui.set_enabled(had_enabled && handles.capture_ring != nullptr);
    const kit::Response capture_button = kit::button(ui, "CAPTURE", capture_style);
    ui.set_enabled(had_enabled);
    if (capture_button.hovered) state.hint = std::string(kCaptureHint);
    if (capture_button.clicked && handles.capture_ring) capture_now(*handles.capture_ring, settings, state);

    ui.space(10.0f);
    kit::section_caption(ui, "BARS");
    for (const std::uint32_t bars : kBarChoices) {
        const std::string text = lowmoss::format_padded(bars, 0);
        if (kit::selectable_label(ui, text, settings.bars == bars, look::text(13.0f)).clicked)
            settings.bars = bars;
    }

    ui.space(10.0f);
    ui.separator(6.0f);

    const bool known = state.transport.has_value();
    const TransportState shown = known ? *state.transport : TransportState{};
    kit::label(ui,
               transport_text(known, handles.capture_ring != nullptr, shown.tempo, shown.numerator,
                              shown.denominator, shown.playing),
               look::text(13.0f, look::kTransportText));

    ui.right_to_left(kit::Align::Center, [&](Ui& right) { history_label(right, handles); });
}

}  // namespace tamberlo::ui
