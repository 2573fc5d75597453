// The result cell of one background job: shared by the editor and one worker thread, written once
// by the worker, emptied by the editor's per-frame poll.
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "lowmoss/result.hpp"
#include "tamberlo/core/export.hpp"

namespace tamberlo::ui {

template <typename Outcome>
class JobCell {
  public:
    // Worker side: the outcome replaces (and frees) whatever the cell held.
    void store(Outcome outcome) {
        std::lock_guard lock(mutex_);
        outcome_.emplace(std::move(outcome));
    }

    // Editor side: takes the outcome out, leaving the cell empty; nothing while the job runs.
    std::optional<Outcome> take() {
        std::lock_guard lock(mutex_);
        std::optional<Outcome> taken = std::move(outcome_);
        outcome_.reset();
        return taken;
    }

  private:
    std::mutex mutex_;
    std::optional<Outcome> outcome_;
};

// A worker's whole body: runs `work` and stores what it returns, or an error with the text of an
// exception it throws, so that no job is ever left looking as if it still ran.
template <typename Outcome, typename Work>
void store_outcome_of(JobCell<Outcome>& cell, Work&& work) noexcept {
    try {
        cell.store(work());
    } catch (const std::exception& error) {
        try {
            cell.store(lowmoss::make_error(error.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            cell.store(lowmoss::make_error("unexpected failure"));
        } catch (...) {
        }
    }
}

using ExportOutcome = lowmoss::Result<ExportResult>;
using SaveOutcome = lowmoss::Result<std::filesystem::path>;
using ExportCell = JobCell<ExportOutcome>;
using SaveCell = JobCell<SaveOutcome>;

}  // namespace tamberlo::ui
