// The editor's own state: made with the plug-in, kept for its whole life (closing the window keeps
// the takes, the selections and the status), never saved with the project. [main-thread] only: the
// editor's GUI thread is the host's main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tamberlo/core/note_thread_pool.hpp"
#include "tamberlo/core/player.hpp"
#include "tamberlo/core/ring.hpp"
#include "tamberlo/core/settings.hpp"
#include "tamberlo/core/take.hpp"
#include "tamberlo/ui/editor_text.hpp"
#include "tamberlo/ui/job_cell.hpp"
#include "tamberlo/ui/worker_threads.hpp"

namespace tamberlo::ui {

inline constexpr std::size_t kMaxTakes = 8;

// What the per-frame step hands the editor body; made anew every frame.
struct EngineHandles {
    std::shared_ptr<PreviewQueues> preview_queues;
    std::shared_ptr<Ring> capture_ring;  // none before the plug-in's first activation
    // Asks the host to call process again: a host may stop processing while its input is silent,
    // and a queued preview would then never be heard. Empty outside a host.
    std::function<void()> request_process;

    // After a preview was queued.
    void preview_queued() const {
        if (request_process) request_process();
    }
};

struct EditorState {
    std::optional<std::size_t> selected_take;
    std::optional<std::size_t> selected_slice;
    std::vector<Take> takes;  // newest first, at most kMaxTakes
    std::string status;
    std::string hint{kDefaultHint};
    std::string folder_text;
    std::vector<std::string> take_labels;  // one per take, same order
    std::optional<std::filesystem::path> last_export_folder;
    std::optional<TransportState> transport;
    std::uint64_t take_counter = 0;
    std::shared_ptr<ExportCell> export_job;  // set while an export runs: EXPORT is disabled
    std::shared_ptr<SaveCell> save_job;      // the newest keep-takes save
    float input_level = 0.0f;
    // How workers are started; tests put a launcher here that refuses.
    WorkerLauncher launcher = &launch_worker;
    // The threads that find the slice notes of this instance's captures, re-slices and cut edits;
    // they end with the state, that is with the plug-in.
    std::unique_ptr<NoteThreadPool> note_pool = std::make_unique<NoteThreadPool>();

    // Spreads slice notes over the instance's own threads.
    NoteThreads note_threads() const noexcept { return NoteThreads{.pool = note_pool.get()}; }

    // Slices the new take by the settings, labels it and puts it first, selected.
    void add_take(Take take, const Settings& settings);

    // The selected take when the selection is valid, else null.
    Take* current_take() noexcept;
    const Take* current_take() const noexcept;

    // A click on row i of the takes list: selects it and clears the slice selection.
    void select_take(std::size_t index) noexcept;

    // REMOVE TAKE: drops the selected take; the newest remaining one is selected.
    void remove_selected_take();
};

}  // namespace tamberlo::ui
