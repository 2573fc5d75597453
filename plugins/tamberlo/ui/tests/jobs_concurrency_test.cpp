// The editor's frames beside its workers: every frame polls the export and save cells while the
// workers fill them, the editor edits and drops its takes meanwhile, and a newer save replaces the
// editor's hold on an older one that is still running. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/take_fixture.hpp"
#include "tamberlo/core/player.hpp"
#include "tamberlo/ui/editor_state.hpp"
#include "tamberlo/ui/frame_start.hpp"
#include "tamberlo/ui/jobs.hpp"
#include "tamberlo/ui/worker_threads.hpp"

namespace tamberlo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class JobsConcurrency : public ::testing::Test {
  protected:
    void SetUp() override {
        out_ = fs::temp_directory_path() /
               ("tamberlo-jobs-concurrency-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::remove_all(out_);
    }
    void TearDown() override {
        EXPECT_TRUE(wait_for_workers(20s));
        std::error_code ignored;
        fs::remove_all(out_, ignored);
    }

    // Frames until both cells are collected, as the editor's window runs them.
    void run_frames_until_done() {
        const auto give_up = std::chrono::steady_clock::now() + 60s;
        while ((state_.export_job || state_.save_job) && std::chrono::steady_clock::now() < give_up) {
            begin_frame(state_, handles_);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(state_.export_job);
        ASSERT_FALSE(state_.save_job);
    }

    fs::path out_;
    EditorState state_;
    EngineHandles handles_{std::make_shared<PreviewQueues>(), nullptr, {}};
};

TEST_F(JobsConcurrency, FramesPollWhileExportAndSaveRun) {
    Settings settings;
    settings.folder = out_.string();
    settings.division = Division::Quarter;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        state_.add_take(testing::make_take(1), settings);
        // Two saves at once: the second replaces the editor's cell while the first worker still
        // holds its own and stores into it.
        start_save(state_, state_.takes[0].clone(), out_);
        start_save(state_, state_.takes[0].clone(), out_);
        ASSERT_TRUE(state_.save_job) << state_.status;
        start_export(state_, settings);
        ASSERT_TRUE(state_.export_job);
        // The editor goes on with its own takes: the workers have copies (the loop and four slices).
        state_.takes[0].add_boundary(state_.takes[0].frame_count() / 3);
        state_.remove_selected_take();
        run_frames_until_done();
        ASSERT_TRUE(state_.last_export_folder);
        EXPECT_NE(state_.status.find("Exported 5 files to " + state_.last_export_folder->string()),
                  std::string::npos)
            << state_.status;
        EXPECT_TRUE(fs::exists(*state_.last_export_folder / "loop.wav"));
    }
    ASSERT_TRUE(wait_for_workers(20s));
    // Both saves of every round wrote their file, the replaced one included.
    std::size_t saved = 0;
    for (const auto& entry : fs::directory_iterator(out_ / "takes")) saved += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(saved, 6u);
}

}  // namespace
}  // namespace tamberlo::ui
