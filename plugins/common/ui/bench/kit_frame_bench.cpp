// CPU time of one editor frame with the kit's header and panels (ImGui build and draw-list
// generation, no rasterizing), against an empty frame round by round in one run (the ratio table
// after the run gives frame / empty frame). The budget is a share of the host timer's 15 ms period.
#include <benchmark/benchmark.h>

#include "lowmoss/bench/ratio_rounds.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/testing/headless.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace {

using namespace lowmoss::ui;

void header_and_panels(Ui& ui) {
    panel_background(ui);
    ui.space(2);
    header_row(ui, "TAMBERLO", "RESAMPLER", nullptr, [](Ui& right) {
        label(right, "—", TextStyle{12});
        section_caption(right, "INPUT");
    });
    ui.space(6);
    panel(ui, [](Ui& content) {
        content.set_width(content.available_width());
        content.horizontal(Align::Center, [](Ui& row) {
            section_caption(row, "BARS");
            for (const char* bars : {"1", "2", "4", "8", "16"})
                selectable_label(row, bars, bars[0] == '4', TextStyle{13});
        });
    });
    ui.space(6);
    ui.horizontal(Align::Min, [](Ui& row) {
        panel(row, [](Ui& content) {
            content.set_width(190);
            content.set_min_height(300);
            section_caption(content, "TAKES");
        });
        row.space(4);
        panel(row, [](Ui& content) {
            content.set_width(content.available_width());
            content.allocate({content.available_width(), 300});
        });
    });
    ui.space(6);
    panel(ui, [](Ui& content) {
        content.set_width(content.available_width());
        section_caption(content, "SLICE BY");
    });
    ui.separator(6);
    label(ui, "Play your bass, press Capture, then drag the exported files from FL's browser.",
          TextStyle{16, palette::caption_grey});
}

// Each round: one frame of the header and panels, and one empty frame of a second context.
void BM_HeaderAndPanelsFrame(benchmark::State& state) {
    testing::HeadlessContext context;
    testing::HeadlessContext empty;
    lowmoss::bench::run_rounds(
        state, "header and panels frame / empty frame", [&] { context.frame(header_and_panels); },
        [&] { empty.frame([](Ui&) {}); });
}
BENCHMARK(BM_HeaderAndPanelsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return lowmoss::bench::run_with_ratio_table(argc, argv);
}
