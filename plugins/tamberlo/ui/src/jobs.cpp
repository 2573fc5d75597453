/*
 * Runs export and take saving on background workers started through state.launcher. Each job owns
 * its own take and shares a cell with the editor: the worker stores the outcome in the cell, and
 * the editor polls the cell each frame. Once an outcome arrives the cell is dropped and the result
 * is written to the status. While export_job is set, the EXPORT button stays disabled.
 */
#include "tamberlo/ui/jobs.hpp"

#include <chrono>
#include <utility>

#include "tamberlo/core/export.hpp"
#include "tamberlo/core/path_text.hpp"
#include "tamberlo/core/takes_store.hpp"

namespace tamberlo::ui {

std::uint64_t unix_seconds_now() noexcept {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    // duration_cast truncates toward zero; a clock before 1970 reads as 0.
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

void run_export_job(ExportJob job) noexcept {
    // A job without a cell would have nowhere to report, so nothing runs.
    if (!job.cell) return;
    store_outcome_of(*job.cell, [&job]() -> ExportOutcome {
        // The export folder is resolved on the worker when it runs; save jobs instead receive a
        // folder already resolved by their caller.
        const auto folder = resolve_folder(job.settings.folder);
        return export_take(job.take, job.settings, folder, job.selected_slice, unix_seconds_now());
    });
}

void run_save_job(SaveJob job) noexcept {
    if (!job.cell) return;
    store_outcome_of(*job.cell,
                     [&job]() -> SaveOutcome { return save_take(job.take, job.folder, unix_seconds_now()); });
}

void start_export(EditorState& state, const Settings& settings) {
    const Take* take = state.current_take();
    if (take == nullptr) return;
    auto cell = std::make_shared<ExportCell>();
    // The take is cloned so the worker never touches the editor's list. The job is held in a
    // shared_ptr so the lambda stays copyable, as std::function requires.
    auto job = std::make_shared<ExportJob>(ExportJob{state.selected_slice, settings, take->clone(), cell});
    auto started = state.launcher([job]() { run_export_job(std::move(*job)); });
    if (!started) {
        // No worker will ever fill the cell: keep EXPORT usable and say why nothing happened.
        state.export_job.reset();
        state.status = export_failed_text(started.message());
        return;
    }
    state.export_job = std::move(cell);
    // The status stays on this text until poll_export_job collects the outcome.
    state.status = std::string(kExportingText);
}

void start_save(EditorState& state, Take take, std::filesystem::path folder) {
    auto cell = std::make_shared<SaveCell>();
    auto job = std::make_shared<SaveJob>(SaveJob{std::move(take), std::move(folder), cell});
    auto started = state.launcher([job]() { run_save_job(std::move(*job)); });
    if (!started) {
        state.save_job.reset();
        // Appended, because the capture sentence is already in the status.
        state.status += save_failed_suffix(started.message());
        return;
    }
    state.save_job = std::move(cell);
}

void poll_export_job(EditorState& state) {
    if (!state.export_job) return;
    auto outcome = state.export_job->take();
    // Clearing the cell re-enables EXPORT whatever the outcome was.
    if (!outcome) return;  // still running
    state.export_job.reset();
    if (!outcome->ok()) {
        state.status = export_failed_text(outcome->message());
        return;
    }
    const ExportResult& result = outcome->value();
    const std::string* warning = result.warning ? &*result.warning : nullptr;
    state.status = export_done_text(result.files, utf8_from_path(result.folder), warning);
    // Remembered so that OPEN FOLDER shows where the files actually went.
    state.last_export_folder = result.folder;
}

void poll_save_job(EditorState& state) {
    if (!state.save_job) return;
    auto outcome = state.save_job->take();
    if (!outcome) return;
    state.save_job.reset();
    // Save results are appended, so the capture sentence stays in front of them.
    if (outcome->ok()) {
        state.status += save_done_suffix(utf8_from_path(outcome->value()));
    } else {
        state.status += save_failed_suffix(outcome->message());
    }
}

}  // namespace tamberlo::ui
