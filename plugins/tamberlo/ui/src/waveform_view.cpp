/*
 * Paints the current take into a strip of fixed height and turns pointer input on that strip into
 * edits. The slice labels sit in a band at the top. Below the band, the slice fills, the beat
 * grid, the waveform and the cuts are painted in that order, each over the one before, all clipped
 * to the view. FrameAxis maps take frames to x for each layer, and handle_input maps x back to a
 * frame.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "click_failures.hpp"
#include "editor_look.hpp"
#include "lowmoss/numeric.hpp"
#include "lowmoss/ui/hairline.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/core/key_spelling.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;
using lowmoss::saturating_unsigned;

namespace {

// Height of the label band. Slice fills, grid and waveform start below it, while the cuts run
// through it.
constexpr float kLabelBand = 18.0f;
constexpr float kMinLabelWidth = 26.0f;
constexpr kit::Colour kBackground{9, 10, 11};
constexpr kit::Colour kSelectedFill = kit::palette::accent.with_alpha(28);
constexpr kit::Colour kUnmarkedFill{0, 0, 0, 120};
constexpr kit::Colour kBarLine{60, 64, 72};
constexpr kit::Colour kBeatLine{28, 30, 34};
// A take's beats never come near this; it only keeps a corrupt take from stalling the frame.
constexpr std::uint64_t kMaxGridLines = 1u << 16;

// Frame to x: left + f * W / F in 32-bit float, in that order.
struct FrameAxis {
    float left;
    float width;
    // Never below 1, because waveform_view builds it from at least one frame, so x() never divides
    // by zero.
    float frames;
    // With left 10, width 500 and frames 1000, frame 250 lands at 10 + 250 × 500 / 1000 = 135.
    float x(float frame) const { return left + frame * width / frames; }
};

// The selected slice gets the accent fill whatever its export mark; otherwise an unexported slice
// is darkened. A label shows the spelled note, or a middle dot when the slice has none.
void paint_slices(ImDrawList& painter, const kit::Rect& view, const FrameAxis& axis, const Take& take,
                  const Settings& settings, const std::optional<std::size_t>& selected) {
    const float lane_top = view.top() + kLabelBand;
    for (std::size_t i = 0; i < take.slices.size(); ++i) {
        const Slice& slice = take.slices[i];
        const float x0 = axis.x(static_cast<float>(slice.start));
        const float x1 = axis.x(static_cast<float>(slice.end));
        if (selected == i) {
            painter.AddRectFilled({x0, lane_top}, {x1, view.bottom()}, kSelectedFill.packed());
        } else if (!slice.export_) {
            painter.AddRectFilled({x0, lane_top}, {x1, view.bottom()}, kUnmarkedFill.packed());
        }
        if (x1 - x0 > kMinLabelWidth) {
            const std::string text = slice.note ? spell_note(settings, *slice.note) : std::string(kMiddleDot);
            kit::paint_text(painter, {(x0 + x1) / 2.0f, view.top() + 3.0f}, kit::Anchor::CenterTop, text,
                            look::text(11.0f, slice.export_ ? look::kTransportText : look::kFaint));
        }
    }
}

void paint_grid(ImDrawList& painter, const kit::Rect& view, const FrameAxis& axis, const Take& take) {
    // Keeps a last beat that falls a rounding error short: 3.9999999 becomes 4.0000009, so beat 4
    // still gets its line.
    const double total = take.total_beats() + 1e-6;
    const double per_bar = take.beats_per_bar();
    if (!(total >= 0.0)) return;  // negative or NaN: no line at all
    const float lane_top = view.top() + kLabelBand;
    for (std::uint64_t k = 0; static_cast<double>(k) <= total && k < kMaxGridLines; ++k) {
        const double beat = static_cast<double>(k);
        const auto frame = lowmoss::round_saturating_unsigned<std::uint64_t>(take.beat_to_frame(beat));
        const float x = axis.x(static_cast<float>(frame));
        // A beat is on a bar line when it lies within 1e-6 of a multiple of the bar. With 4 beats
        // per bar, beat 8 gives 2 × 4 − 8 = 0, a bar; beat 6 gives round(1.5) × 4 − 6 = 2, a plain
        // beat.
        const bool bar = std::abs(lowmoss::round_half_away(beat / per_bar) * per_bar - beat) < 1e-6;
        kit::vertical_hairline(painter, x, lane_top, view.bottom(), (bar ? kBarLine : kBeatLine).packed());
    }
}

void paint_waveform(ImDrawList& painter, const kit::Rect& view, const Take& take) {
    const std::uint64_t entries = take.overview.size();
    if (entries == 0) return;
    // The tallest absolute peak sets the scale, but never below 0.01, so near-silence is not blown
    // up to full height; NaN entries are skipped.
    float scale = 0.01f;
    for (const auto& [low, high] : take.overview) {
        scale = lowmoss::max_ignoring_nan(scale, std::abs(low));
        scale = lowmoss::max_ignoring_nan(scale, std::abs(high));
    }
    const auto columns = saturating_unsigned<std::uint64_t>(std::max(view.width(), 1.0f));
    const float lane_top = view.top() + kLabelBand;
    const float centre = (lane_top + view.bottom()) / 2.0f;
    // A peak at the scale reaches 46% of the lane height above and below the centre.
    const float amplitude = 0.46f * (view.bottom() - lane_top);
    const ImU32 colour = look::kTransportText.packed();
    for (std::uint64_t j = 0; j < columns; ++j) {
        const std::uint64_t first = j * entries / columns;
        // Column j reads entries j·E/C up to (j+1)·E/C, and at least one entry. With E = 1000 and
        // C = 400, column 1 reads entries 2 to 4. With E = 100, column 5 reads entry 1 alone.
        const std::uint64_t end = std::min(entries, std::max((j + 1) * entries / columns, first + 1));
        float low = 0.0f;
        float high = 0.0f;
        for (std::uint64_t d = first; d < end; ++d) {
            low = lowmoss::min_ignoring_nan(low, take.overview[d].first);
            high = lowmoss::max_ignoring_nan(high, take.overview[d].second);
        }
        // The 1-point line through the column's centre, painted as the column's own pixel strip so
        // that it keeps its colour (an anti-aliased line would be feathered across two pixels). The
        // strip is at least one pixel tall: a silent column stays visible as a dot.
        const float x = view.left() + static_cast<float>(j);
        const float y0 = std::floor(centre - high / scale * amplitude);
        const float y1 = std::max(std::ceil(centre - low / scale * amplitude + 0.5f), y0 + 1.0f);
        painter.AddRectFilled({x, y0}, {x + 1.0f, y1}, colour);
    }
}

void paint_cuts(ImDrawList& painter, const kit::Rect& view, const FrameAxis& axis, const Take& take) {
    // The first and last boundaries are the take's ends and get no line, so fewer than three
    // boundaries leave no interior cut to draw.
    if (take.boundaries.size() < 3) return;
    for (std::size_t i = 1; i + 1 < take.boundaries.size(); ++i) {
        const float x = axis.x(static_cast<float>(take.boundaries[i]));
        kit::vertical_hairline(painter, x, view.top(), view.bottom(), kit::palette::accent.packed());
    }
}

void handle_input(const kit::Response& response, const kit::Rect& view, const FrameAxis& axis,
                  const Settings& settings, EditorState& state, const EngineHandles& handles) {
    if (!response.pointer) return;  // a keyboard activation without a pointer does nothing
    Take* take = state.current_take();
    if (take == nullptr) return;
    // The pointer's place across the view becomes a frame. At x 100 in a view from 0 to 400 over
    // 88200 frames, along is 0.25 and the frame is 22050.
    const float along = std::clamp((response.pointer->x - view.left()) / view.width(), 0.0f, 1.0f);
    const auto frame = saturating_unsigned<std::uint64_t>(along * axis.frames);
    if (response.double_clicked) {
        // The second click of a double-click cuts; it does not play (its first click did).
        report_click_failure(state, "Adding the cut", [&] {
            // The selection moves to the slice under the new cut only when the cut was added.
            if (take->add_boundary(frame, state.note_threads())) state.selected_slice = take->slice_at(frame);
        });
    } else if (response.clicked) {
        state.selected_slice = take->slice_at(frame);
        // There is no preview without a slice under the pointer or without queues. The host is
        // told only after a buffer was queued.
        if (state.selected_slice && handles.preview_queues) {
            report_click_failure(state, kPlayingAction, [&] {
                if (play_slice(*handles.preview_queues, *take, *state.selected_slice, settings))
                    handles.preview_queued();
            });
        }
    } else if (response.secondary_clicked) {
        report_click_failure(state, "Removing the cut", [&] {
            take->remove_boundary(frame, state.note_threads());
            // Cleared because removing a cut changes the slice numbering.
            state.selected_slice.reset();
        });
    }
}

}  // namespace

bool play_slice(PreviewQueues& queues, const Take& take, std::size_t index, const Settings& settings) {
    if (index >= take.slices.size()) return false;
    queues.play(std::make_unique<PreviewBuffer>(take.render_slice(take.slices[index], settings)));
    return true;
}

void waveform_view(Ui& ui, const Settings& settings, EditorState& state, const EngineHandles& handles,
                   float height) {
    const kit::Response response = ui.allocate_exact({ui.available_width(), height}, kit::Sense::DoubleClick);
    const kit::Rect view = response.rect;
    ImDrawList& painter = ui.painter();
    painter.PushClipRect(view.min, view.max, true);
    painter.AddRectFilled(view.min, view.max, kBackground.packed(), 2.0f);

    const Take* take = state.current_take();
    // Without a take, only the placeholder is painted. No click reaches handle_input and the hint
    // is left as it is.
    if (take == nullptr) {
        kit::paint_text(painter, view.center(), kit::Anchor::Center, kEmptyWaveformText,
                        look::text(15.0f, look::kFaint));
        painter.PopClipRect();
        return;
    }

    // Two samples make one frame. The floor of one frame keeps FrameAxis valid for an empty take.
    const std::uint64_t frame_count = std::max<std::uint64_t>(1, take->samples.size() / 2);
    const FrameAxis axis{view.left(), view.width(), static_cast<float>(frame_count)};
    paint_slices(painter, view, axis, *take, settings, state.selected_slice);
    paint_grid(painter, view, axis, *take);
    paint_waveform(painter, view, *take);
    paint_cuts(painter, view, axis, *take);
    painter.AddRect(view.min, view.max, kit::palette::border.packed(), 2.0f, 0, 1.0f);
    painter.PopClipRect();

    if (response.hovered) state.hint = std::string(kWaveformHint);
    handle_input(response, view, axis, settings, state, handles);
}

}  // namespace tamberlo::ui
