// Editor rules without a window: the takes list, the re-slice rule, the folder box, the key menu,
// the settings exchange and the collection of job outcomes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/take_fixture.hpp"
#include "tamberlo/core/player.hpp"
#include "tamberlo/core/ring.hpp"
#include "tamberlo/ui/editor_state.hpp"
#include "tamberlo/ui/folder_box.hpp"
#include "tamberlo/ui/frame_start.hpp"
#include "tamberlo/ui/jobs.hpp"
#include "tamberlo/ui/key_texts.hpp"
#include "tamberlo/ui/reslice.hpp"
#include "tamberlo/ui/settings_exchange.hpp"

namespace tamberlo::ui {
namespace {

using testing::make_take;

// Quiet NaN for the cases that feed an invalid float into a setting and still expect it to count
// as a change.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A fresh state has no takes, no selection, no jobs, a zero meter and the greeting as its hint.
TEST(EditorState, StartsEmptyWithTheDefaultHint) {
    const EditorState state;
    EXPECT_TRUE(state.takes.empty());
    EXPECT_FALSE(state.selected_take);
    EXPECT_FALSE(state.selected_slice);
    EXPECT_EQ(state.hint, kDefaultHint);
    EXPECT_TRUE(state.status.empty());
    EXPECT_EQ(state.take_counter, 0u);
    EXPECT_FALSE(state.export_job);
    EXPECT_FALSE(state.save_job);
    EXPECT_EQ(state.input_level, 0.0f);
}

// Each add_take puts the new take at the front, selects it and clears the slice selection, so
// setting selected_slice to 3 before every add checks that the clearing happens each time; past
// eight takes the oldest is dropped from both takes and take_labels.
TEST(EditorState, NineCapturesKeepTheNewestEight) {
    EditorState state;
    const Settings settings;  // grid, sixteenths
    for (int i = 1; i <= 9; ++i) {
        state.selected_slice = 3;
        // Only the first take is one bar long, and it is the one dropped, so every surviving label
        // reads "2 bars".
        state.add_take(make_take(i == 1 ? 1 : 2, 100.0 + i), settings);
        EXPECT_EQ(state.selected_take, 0u);
        EXPECT_FALSE(state.selected_slice);
    }
    ASSERT_EQ(state.takes.size(), 8u);
    ASSERT_EQ(state.take_labels.size(), 8u);
    // The counter keeps the total ever added (9), not the number kept (8).
    EXPECT_EQ(state.take_counter, 9u);
    EXPECT_EQ(state.take_labels.front(), "Take 9 \u00b7 2 bars \u00b7 109 BPM");
    EXPECT_EQ(state.take_labels.back(), "Take 2 \u00b7 2 bars \u00b7 102 BPM");  // take 1 dropped
    // Newest first: index 0 holds take 9 at 109 BPM, index 7 holds take 2 at 102 BPM.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(state.takes[i].tempo(), 109.0 - static_cast<double>(i));
    // Added takes are sliced by the settings: 2 bars of sixteenths.
    EXPECT_EQ(state.takes.front().slices.size(), 32u);
}

// 127.5 BPM is shown rounded to a whole number, here 128, and a count of one gives the singular
// "bar".
TEST(EditorState, OneBarTakeIsLabelledBar) {
    EditorState state;
    state.add_take(make_take(1, 127.5), Settings{});
    EXPECT_EQ(state.take_labels.front(), "Take 1 \u00b7 1 bar \u00b7 128 BPM");
}

// Take numbers come from take_counter and are never reused, so removing a take leaves a gap and
// the next take gets the next number.
TEST(EditorState, TakeNumbersKeepCountingAfterRemovals) {
    EditorState state;
    for (int i = 0; i < 3; ++i) state.add_take(make_take(1, 120.0), Settings{});
    // With newest first, index 0 is "Take 3", index 1 "Take 2" and index 2 "Take 1".
    state.select_take(1);  // "Take 2"
    state.remove_selected_take();
    ASSERT_EQ(state.take_labels.size(), 2u);
    EXPECT_EQ(state.take_labels[0], "Take 3 \u00b7 1 bar \u00b7 120 BPM");
    EXPECT_EQ(state.take_labels[1], "Take 1 \u00b7 1 bar \u00b7 120 BPM");
    // The counter stood at 3 after three adds; the removal did not lower it, so this take is
    // numbered 4.
    state.add_take(make_take(1, 120.0), Settings{});
    EXPECT_EQ(state.take_labels[0], "Take 4 \u00b7 1 bar \u00b7 120 BPM");
}

TEST(EditorState, SelectionRulesOfTheTakesList) {
    EditorState state;
    for (int i = 0; i < 3; ++i) state.add_take(make_take(), Settings{});

    // Clicking a row, even the selected one, clears the slice selection.
    state.selected_slice = 2;
    // Selecting the row that is already selected still drops selected_slice.
    state.select_take(0);
    EXPECT_EQ(state.selected_take, 0u);
    EXPECT_FALSE(state.selected_slice);

    // Removing any take selects the newest remaining one.
    state.select_take(2);
    state.selected_slice = 1;
    state.remove_selected_take();
    EXPECT_EQ(state.selected_take, 0u);
    EXPECT_FALSE(state.selected_slice);
    EXPECT_EQ(state.takes.size(), 2u);

    // Removing the last take leaves selected_take empty, so current_take returns nullptr instead
    // of indexing an empty list.
    state.remove_selected_take();
    state.remove_selected_take();
    EXPECT_TRUE(state.takes.empty());
    EXPECT_TRUE(state.take_labels.empty());
    EXPECT_FALSE(state.selected_take);
    EXPECT_EQ(state.current_take(), nullptr);

    // remove_selected_take with no selection is a no-op, not an error.
    state.remove_selected_take();  // nothing selected: nothing happens
    EXPECT_TRUE(state.takes.empty());
}

// current_take checks the index against the list: 5 with one take yields nullptr rather than
// reading past the end.
TEST(EditorState, OutOfRangeSelectionIsNoTake) {
    EditorState state;
    state.add_take(make_take(), Settings{});
    state.selected_take = 5;
    EXPECT_EQ(state.current_take(), nullptr);
}

// The options column's rule: which changes re-slice the selected take, and that every such change
// clears the slice selection even without a take.
TEST(EditorRules, ResliceRule) {
    // One row of the rule: the mode before the change, the edit to apply, whether a take stays
    // selected, and whether a re-slice (which also clears selected_slice) is expected.
    struct Case {
        const char* name;
        Mode mode_before;
        void (*change)(Settings&);
        bool with_take;
        bool resliced;
    };
    // The default sensitivity compares equal to 50 (see the settings exchange test), so 80 or NaN
    // differs from it; NaN never equals anything, which is why it still triggers a re-slice in
    // transient mode.
    const Case cases[] = {
        {"grid to transients", Mode::Grid, [](Settings& s) { s.mode = Mode::Transient; }, true, true},
        {"another division", Mode::Grid, [](Settings& s) { s.division = Division::Eighth; }, true, true},
        {"the same division", Mode::Grid, [](Settings& s) { s.division = Division::Sixteenth; }, true, false},
        {"sensitivity in grid mode", Mode::Grid, [](Settings& s) { s.sensitivity = 80.0f; }, true, false},
        {"sensitivity in transient mode", Mode::Transient, [](Settings& s) { s.sensitivity = 80.0f; }, true,
         true},
        {"NaN sensitivity in transient mode", Mode::Transient, [](Settings& s) { s.sensitivity = kNaN; },
         true, true},
        {"declick", Mode::Grid, [](Settings& s) { s.declick = 9.0f; }, true, false},
        {"a switch", Mode::Transient, [](Settings& s) { s.trim = !s.trim; }, true, false},
        {"mode change without a take", Mode::Grid, [](Settings& s) { s.mode = Mode::Transient; }, false,
         true},
    };
    // Each case starts from a fresh state holding one single-bar take sliced with the case's mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.mode = c.mode_before;
        EditorState state;
        state.add_take(make_take(1), settings);
        // The take stays in the list but is no longer selected, so apply_slicing_change has
        // nothing to re-slice yet must still clear selected_slice.
        if (!c.with_take) state.selected_take.reset();
        // A hand-made cut shows whether the take was re-sliced (a re-slice loses it).
        ASSERT_TRUE(state.takes[0].add_boundary(1000));
        const auto boundaries_before = state.takes[0].boundaries;
        state.selected_slice = 0;

        // The options are captured before the edit; apply_slicing_change compares them with the
        // edited settings to decide.
        const SlicingOptions before = slicing_options(settings);
        c.change(settings);
        apply_slicing_change(state, settings, before);

        // The slice selection survives only when no re-slice was called for, and that holds with
        // or without a selected take.
        EXPECT_EQ(state.selected_slice.has_value(), !c.resliced);
        const bool boundaries_changed = state.takes[0].boundaries != boundaries_before;
        // After a re-slice, the take's boundaries must match a fresh take sliced with the new
        // settings, which also proves the manual cut was dropped.
        if (c.with_take && c.resliced) {
            Take expected = make_take(1);
            expected.reslice(settings);
            EXPECT_EQ(state.takes[0].boundaries, expected.boundaries);
        } else {
            EXPECT_FALSE(boundaries_changed);
        }
    }
}

// Puts an environment variable back when the test ends: its earlier value is restored, or the
// variable is unset again if it was absent at construction.
class EnvironmentGuard {
  public:
    // The value is copied into a string because the pointer from getenv may be invalidated by the
    // setenv and unsetenv calls the test makes; name_ is kept only as a pointer, so the name must
    // outlive the guard.
    explicit EnvironmentGuard(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~EnvironmentGuard() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

// refill_folder_text writes folder_text only while it is empty, resolving a blank or
// whitespace-only folder setting to HOME/Tamberlo and trimming a typed one.
TEST(EditorRules, FolderBoxRefill) {
    EnvironmentGuard home("HOME");
    EnvironmentGuard profile("USERPROFILE");
    // USERPROFILE is removed so HOME is the only home variable present when the default folder is
    // resolved.
    unsetenv("USERPROFILE");
    setenv("HOME", "/home/ana", 1);

    EditorState state;
    Settings settings;
    refill_folder_text(state, settings);
    EXPECT_EQ(state.folder_text, "/home/ana/Tamberlo");

    // The box keeps its text while it holds any, even after the setting changed (a project load).
    settings.folder = "/mnt/samples";
    // The box already holds text, so a changed setting does not overwrite it.
    refill_folder_text(state, settings);
    EXPECT_EQ(state.folder_text, "/home/ana/Tamberlo");

    // Cleared by the user: the setting is empty and the next frame shows the default folder again.
    state.folder_text.clear();
    settings.folder.clear();
    refill_folder_text(state, settings);
    EXPECT_EQ(state.folder_text, "/home/ana/Tamberlo");

    // Blank text resolves to the default; a typed folder is shown trimmed.
    state.folder_text.clear();
    settings.folder = "   ";
    refill_folder_text(state, settings);
    EXPECT_EQ(state.folder_text, "/home/ana/Tamberlo");
    state.folder_text.clear();
    settings.folder = " /mnt/samples ";
    refill_folder_text(state, settings);
    EXPECT_EQ(state.folder_text, "/mnt/samples");
}

// Entry 0 is "no key"; entries 1 to 12 are the minor keys with roots 0 to 11, and entries 13 to 24
// the major keys with roots 0 to 11. For example, i = 13 gives root (13 − 1) % 12 = 0 and minor =
// false, which is C major.
TEST(EditorRules, KeyMenuHasTwentyFiveEntries) {
    const std::vector<std::string> expected = {
        "No key (sharps)", "C minor", "C# minor", "D minor", "Eb minor", "E minor",  "F minor",
        "F# minor",        "G minor", "G# minor", "A minor", "Bb minor", "B minor",  "C major",
        "Db major",        "D major", "Eb major", "E major", "F major",  "Gb major", "G major",
        "Ab major",        "A major", "Bb major", "B major",
    };
    const auto entries = key_menu_entries();
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].label, expected[i]);
        EXPECT_EQ(entries[i].key.has_value(), i > 0);
        if (i > 0) {
            EXPECT_EQ(entries[i].key->root, (i - 1) % 12);
            EXPECT_EQ(entries[i].key->minor, i <= 12);
        }
    }
    // With no key the box shows an em dash; root 3 minor is spelled "Eb minor", as in the menu.
    EXPECT_EQ(key_box_text(std::nullopt), "KEY \u2014");
    EXPECT_EQ(key_box_text(SongKey{3, true}), "KEY Eb minor");
}

// A slice without a note reads "no clear note". With no key the note is spelled with sharps, and a
// key chosen in the settings can change the spelling of the same note number.
TEST(EditorRules, SliceNoteInTheSongKey) {
    Settings settings;
    Slice slice;
    EXPECT_EQ(slice_note_text(settings, slice), "no clear note");
    slice.note = 63;
    EXPECT_EQ(slice_note_text(settings, slice), "D#4");
    settings.key = SongKey{5, false};  // F major
    EXPECT_EQ(slice_note_text(settings, slice), "Eb4");
}

// A settings store in the shell's shape whose two locks are counted.
struct CountingStore {
    Settings settings;
    mutable int reads = 0;
    int writes = 0;
    Settings copy() const {
        ++reads;
        return settings;
    }
    void replace(Settings replacement) {
        ++writes;
        settings = std::move(replacement);
    }
};

// Every field takes part in the comparison; a folder of a single space counts as a change because
// it is compared untrimmed, while setting sensitivity to the value it already had writes nothing.
TEST(SettingsExchange, WritesBackOnlyWhenAFieldChanged) {
    struct Case {
        const char* name;
        void (*edit)(Settings&);
        bool written;
    };
    const Case cases[] = {
        {"nothing", [](Settings&) {}, false},
        {"bars", [](Settings& s) { s.bars = 8; }, true},
        {"mode", [](Settings& s) { s.mode = Mode::Transient; }, true},
        {"division", [](Settings& s) { s.division = Division::Quarter; }, true},
        {"sensitivity", [](Settings& s) { s.sensitivity = 51.0f; }, true},
        {"declick", [](Settings& s) { s.declick = 3.0f; }, true},
        {"normalize", [](Settings& s) { s.normalize = false; }, true},
        {"trim", [](Settings& s) { s.trim = false; }, true},
        {"wavetable", [](Settings& s) { s.wavetable = true; }, true},
        {"keep takes", [](Settings& s) { s.keep_takes = false; }, true},
        {"folder", [](Settings& s) { s.folder = " "; }, true},
        {"key added",
         [](Settings& s) {
             s.key = SongKey{0, false};
         },
         true},
        {"sensitivity set to the same", [](Settings& s) { s.sensitivity = 50.0f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingStore store;
        // This is the only read: it stands for the frame's copy-out of the settings, so reads must
        // stay at 1 after the exchange.
        Settings working = store.copy();
        const Settings before = working;
        c.edit(working);
        EXPECT_EQ(write_settings_if_changed(store, before, working), c.written);
        EXPECT_EQ(store.reads, 1);
        EXPECT_EQ(store.writes, c.written ? 1 : 0);
        if (c.written) {
            // After a write, the store holds exactly the working settings.
            EXPECT_FALSE(settings_differ(store.settings, working));
        }
    }
}

// Keys differ when either the root or the minor flag differs.
TEST(SettingsExchange, KeysAndNaNs) {
    Settings a;
    Settings b;
    a.key = SongKey{2, true};
    b.key = SongKey{2, false};
    EXPECT_TRUE(settings_differ(a, b));
    b.key = SongKey{2, true};
    EXPECT_FALSE(settings_differ(a, b));
    b.key = SongKey{3, true};
    EXPECT_TRUE(settings_differ(a, b));
    // A NaN on both sides still counts as a change: it never equals itself.
    Settings nan_a;
    nan_a.sensitivity = kNaN;
    Settings nan_b = nan_a;
    EXPECT_TRUE(settings_differ(nan_a, nan_b));
    nan_b = Settings{};
    nan_b.declick = kNaN;
    EXPECT_TRUE(settings_differ(Settings{}, nan_b));
}

// Job outcomes as the frame's polls turn them into the status line.
struct JobsFixture : ::testing::Test {
    EditorState state;
    void finish_export(ExportOutcome outcome) {
        state.export_job = std::make_shared<ExportCell>();
        state.export_job->store(std::move(outcome));
    }
    void finish_save(SaveOutcome outcome) {
        state.save_job = std::make_shared<SaveCell>();
        state.save_job->store(std::move(outcome));
    }
    void poll() {
        poll_export_job(state);
        poll_save_job(state);
    }
};

// The export text replaces the whole status, including the earlier capture sentence, and the save
// result is then appended to it as a suffix.
TEST_F(JobsFixture, ExportAndSaveFinishingInOneFrameShareTheLine) {
    state.status = "Captured 4 bars on the bar grid.";
    finish_export(ExportResult{"/x/2026-12-16_090000_120bpm", 3, std::nullopt});
    finish_save(std::filesystem::path("/x/takes/a.wav"));
    poll();
    EXPECT_EQ(state.status, "Exported 3 files to /x/2026-12-16_090000_120bpm Saved /x/takes/a.wav");
    EXPECT_EQ(state.last_export_folder, std::filesystem::path("/x/2026-12-16_090000_120bpm"));
    EXPECT_FALSE(state.export_job);
    EXPECT_FALSE(state.save_job);
}

// A warning is added in parentheses. A failed export replaces the status but leaves
// last_export_folder untouched, while a failed save only appends its suffix to the status already
// shown.
TEST_F(JobsFixture, WarningAndFailures) {
    finish_export(ExportResult{"/x/e", 1, std::string("no slice selected")});
    poll();
    EXPECT_EQ(state.status, "Exported 1 files to /x/e (no wavetable: no slice selected)");

    state.last_export_folder = "/x/old";
    finish_export(lowmoss::make_error("Permission denied"));
    poll();
    EXPECT_EQ(state.status, "Export failed: Permission denied");
    EXPECT_EQ(state.last_export_folder, std::filesystem::path("/x/old"));  // kept on failure

    state.status = "Captured 2 bars on the bar grid.";
    finish_save(lowmoss::make_error("No space left on device"));
    poll();
    EXPECT_EQ(state.status,
              "Captured 2 bars on the bar grid. Saving the take failed: No space left on device");
}

// Cells that hold no outcome yet are left in place, and the status is not touched.
TEST_F(JobsFixture, RunningJobsStaySet) {
    state.export_job = std::make_shared<ExportCell>();
    state.save_job = std::make_shared<SaveCell>();
    state.status = "Exporting\u2026";
    poll();
    EXPECT_TRUE(state.export_job);
    EXPECT_TRUE(state.save_job);
    EXPECT_EQ(state.status, "Exporting\u2026");
}

// store_outcome_of runs the callable and turns an exception into a failure carrying the
// exception's message, so polling reports it like any other failure.
TEST_F(JobsFixture, AThrowingJobBecomesAFailureInTheStatus) {
    state.export_job = std::make_shared<ExportCell>();
    store_outcome_of(*state.export_job, []() -> ExportOutcome { throw std::runtime_error("disk on fire"); });
    poll();
    EXPECT_FALSE(state.export_job);
    EXPECT_EQ(state.status, "Export failed: disk on fire");
}

// A launcher that never runs the task it is given and always reports an error.
lowmoss::Result<void> refuse(std::function<void()>) {
    return lowmoss::make_error("Resource temporarily unavailable");
}

// When the launcher fails, no job pointer is kept, so EXPORT is not left waiting for a job that
// will never finish. The failure goes into the status the same way as a finished job's: replacing
// it for export, appended to it for save.
TEST_F(JobsFixture, AWorkerThatCannotStartLeavesNoJob) {
    state.launcher = &refuse;
    state.add_take(make_take(), Settings{});
    start_export(state, Settings{});
    EXPECT_FALSE(state.export_job) << "EXPORT must not stay disabled for a job nobody runs";
    EXPECT_EQ(state.status, "Export failed: Resource temporarily unavailable");

    state.status = "Captured 4 bars on the bar grid.";
    start_save(state, make_take(), "/tmp");
    EXPECT_FALSE(state.save_job);
    EXPECT_EQ(state.status,
              "Captured 4 bars on the bar grid. Saving the take failed: Resource temporarily unavailable");
}

// start_export needs a valid selected take: with an empty list, or an index beyond the list, it
// neither creates a job nor writes a status.
TEST_F(JobsFixture, ExportWithoutAValidTakeDoesNothing) {
    start_export(state, Settings{});
    EXPECT_FALSE(state.export_job);
    EXPECT_TRUE(state.status.empty());
    state.add_take(make_take(), Settings{});
    state.selected_take = 3;
    start_export(state, Settings{});
    EXPECT_FALSE(state.export_job);
}

TEST_F(JobsFixture, RealExportAndSaveThroughWorkers) {
    namespace fs = std::filesystem;
    // The process id keeps the folder apart from those of other test runs happening at the same
    // time.
    const fs::path out = fs::temp_directory_path() / ("tamberlo-jobs-" + std::to_string(::getpid()));
    fs::remove_all(out);
    Settings settings;
    settings.folder = out.string();
    // With one bar cut into quarters, the take has 4 slices; slice 1 is then left out of the
    // export.
    settings.division = Division::Quarter;  // 4 slices
    state.add_take(make_take(1), settings);
    state.takes[0].slices[1].export_ = false;

    // The save worker is given its own clone, so the take removed below cannot affect it.
    start_save(state, state.takes[0].clone(), out);
    ASSERT_TRUE(state.save_job);
    start_export(state, settings);
    EXPECT_EQ(state.status, "Exporting…");
    ASSERT_TRUE(state.export_job);
    // The editor may change or drop its take at once: the workers have their own copies.
    state.remove_selected_take();

    ASSERT_TRUE(wait_for_workers(std::chrono::seconds(20)));
    poll();
    ASSERT_TRUE(state.last_export_folder);
    // rfind with position 0 is a prefix test: the status must begin with the export text and then
    // the save text, pointing at the takes folder under the output folder.
    EXPECT_EQ(state.status.rfind("Exported 4 files to " + state.last_export_folder->string() + " Saved " +
                                     (out / "takes").string(),
                                 0),
              0u)
        << state.status;
    EXPECT_TRUE(fs::exists(*state.last_export_folder / "loop.wav"));
    EXPECT_FALSE(state.export_job);
    fs::remove_all(out);
}

// begin_frame always resets the hint to the default. The meter and the transport are updated only
// when the handles carry a ring.
TEST(BeginFrame, MeterAndTransportOnlyWithARing) {
    auto queues = std::make_shared<PreviewQueues>();
    EditorState state;
    state.input_level = 0.5f;
    state.hint = std::string(kCaptureHint);

    // No ring (before the first activation): the level keeps, the transport stays unknown.
    begin_frame(state, EngineHandles{queues, nullptr, {}});
    EXPECT_EQ(state.hint, kDefaultHint);
    EXPECT_EQ(state.input_level, 0.5f);
    EXPECT_FALSE(state.transport);

    auto ring = Ring::create(48000.0f, 1.0f);
    ASSERT_TRUE(ring.ok());
    RingWriter writer;
    TransportState playing{128.0, 0.0, 3, 4, true};
    writer.record_transport(**ring, playing);
    float left[] = {0.25f, std::numeric_limits<float>::quiet_NaN()};
    float right[] = {-0.75f, 0.0f};
    writer.write_frames(**ring, left, right, 2);
    writer.publish(**ring);

    const EngineHandles handles{queues, *ring, {}};
    begin_frame(state, handles);
    // The level is the largest absolute sample published: 0.25, NaN, −0.75 and 0 give 0.75, and
    // the NaN sample does not poison the result.
    EXPECT_EQ(state.input_level, 0.75f);
    ASSERT_TRUE(state.transport);
    EXPECT_EQ(*state.transport, playing);

    // Silence: the level falls by 0.9 per frame; the transport keeps its newest reading.
    begin_frame(state, handles);
    // No new frames were published, so the peak is 0 and the level decays from 0.75 to 0.9 × 0.75.
    EXPECT_EQ(state.input_level, 0.9f * 0.75f);
    EXPECT_EQ(*state.transport, playing);

    // A later entry takes its place: the frame reads the newest one, not the first.
    const TransportState faster{140.0, 4.0, 3, 4, true};
    writer.record_transport(**ring, faster);
    writer.write_frames(**ring, left, right, 2);
    writer.publish(**ring);
    // Two transport entries are now in the history; the frame must read the second.
    ASSERT_EQ((*ring)->history_count(), 2u);
    begin_frame(state, handles);
    EXPECT_EQ(*state.transport, faster);
}

// unix_seconds_now must fall between two system_clock readings taken just before and just after
// it, counted in whole seconds.
TEST(Clock, UnixSecondsNow) {
    const auto before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::uint64_t now = unix_seconds_now();
    const auto after =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_GE(now, static_cast<std::uint64_t>(before));
    EXPECT_LE(now, static_cast<std::uint64_t>(after));
    EXPECT_GT(now, 1'700'000'000u);  // after 2023
}

}  // namespace
}  // namespace tamberlo::ui
