// The two kinds of background job (export and keep-takes save): what a worker is given, its body,
// how the editor starts one and how the per-frame poll collects its outcome.
//
// Failures reach the user the one way the editor has, the status line: the functions here that take
// the EditorState write every failure into its status; what they call below them returns a Result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "tamberlo/core/settings.hpp"
#include "tamberlo/core/take.hpp"
#include "tamberlo/ui/editor_state.hpp"
#include "tamberlo/ui/job_cell.hpp"

namespace tamberlo::ui {

// Whole seconds since 1970-01-01 00:00:00 UTC by the system clock; 0 for an earlier clock.
std::uint64_t unix_seconds_now() noexcept;

struct ExportJob {
    std::optional<std::size_t> selected_slice;
    Settings settings;
    Take take;
    std::shared_ptr<ExportCell> cell;
};

struct SaveJob {
    Take take;
    std::filesystem::path folder;  // the output folder, resolved on the GUI thread
    std::shared_ptr<SaveCell> cell;
};

// Worker bodies: the outcome goes into the cell; a failure that throws becomes an error outcome.
void run_export_job(ExportJob job) noexcept;
void run_save_job(SaveJob job) noexcept;

// EXPORT: starts a worker on a copy of the selected take; the status says so. Does nothing without
// a valid selection. A worker that cannot start leaves no job behind and the status says why.
void start_export(EditorState& state, const Settings& settings);

// KEEP TAKES: starts a worker that saves `take` into the takes folder of `folder`; the newest save
// replaces the editor's reference to an older one. A worker that cannot start leaves no job behind,
// and why is appended to the status (to the capture's sentence, which the caller writes first).
void start_save(EditorState& state, Take take, std::filesystem::path folder);

// The frame's polls, export first: a finished job is cleared and its outcome put into the status.
void poll_export_job(EditorState& state);
void poll_save_job(EditorState& state);

}  // namespace tamberlo::ui
