// Paths as the editor shows them on Windows: a folder named outside the system's code page reaches
// the FOLDER box and the status line as the same UTF-8 text that the box hands back to the settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tamberlo/core/path_text.hpp"
#include "tamberlo/core/settings.hpp"
#include "tamberlo/core/take.hpp"
#include "tamberlo/ui/editor_state.hpp"
#include "tamberlo/ui/folder_box.hpp"
#include "tamberlo/ui/jobs.hpp"
#include "tamberlo/ui/worker_threads.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tamberlo;

// Cyrillic, CJK and a character beyond the BMP (a surrogate pair in UTF-16): none is in a Western
// code page, so a narrow conversion through it cannot carry them.
const std::wstring kWideName = L"tamberlo-\u041f\u0440\u0438\u0432\u0435\u0442-\u65e5\u672c-\U0001F3B8";
const std::string kUtf8Name =
    "tamberlo-\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82-\xe6\x97\xa5\xe6\x9c\xac-\xf0\x9f\x8e\xb8";

std::string ascii(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

class WindowsPathText : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::wstring name = kWideName + L"-" + std::to_wstring(::GetCurrentProcessId());
        root_ = fs::temp_directory_path() / name;
        fs::remove_all(root_);
        // The temporary folder itself is plain ASCII here; only our name needs more.
        const std::wstring prefix = root_.native().substr(0, root_.native().size() - name.size());
        ASSERT_TRUE(std::all_of(prefix.begin(), prefix.end(), [](wchar_t c) { return c < 0x80; }));
        root_text_ = ascii(prefix) + kUtf8Name + "-" + std::to_string(::GetCurrentProcessId());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_;
    std::string root_text_;  // the UTF-8 text of root_, built without the conversion under test
};

TEST_F(WindowsPathText, TheNamesCharactersSurviveBothWays) {
    EXPECT_EQ(path_from_utf8(root_text_), root_);
    EXPECT_EQ(utf8_from_path(root_), root_text_);
    EXPECT_EQ(utf8_from_path(path_from_utf8(kUtf8Name)), kUtf8Name);
}

TEST_F(WindowsPathText, TheFolderBoxShowsTheTextItHandsBack) {
    ui::EditorState state;
    Settings settings;
    settings.folder = "  " + root_text_ + " ";  // as typed; the folder is the trimmed text
    ui::refill_folder_text(state, settings);
    EXPECT_EQ(state.folder_text, root_text_);
    EXPECT_EQ(resolve_folder(state.folder_text), root_);
}

TEST_F(WindowsPathText, TheStatusLineNamesTheExportAndTheSavedTakeInUtf8) {
    ui::EditorState state;
    Settings settings;
    settings.folder = root_text_;
    std::vector<float> silence(2 * 22050, 0.0f);
    state.add_take(Take::create(std::move(silence), 44100.0f, 1, 4, 4, {TempoPoint{0.0, 0.0, 120.0}}, true),
                   settings);

    ui::start_export(state, settings);
    ASSERT_TRUE(state.export_job) << state.status;
    ASSERT_TRUE(ui::wait_for_workers(std::chrono::seconds(60)));
    ui::poll_export_job(state);
    ASSERT_TRUE(state.last_export_folder.has_value()) << state.status;
    EXPECT_EQ(state.last_export_folder->parent_path(), root_);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(*state.last_export_folder))
        files += entry.is_regular_file();
    // The dated folder's own name is ASCII.
    const std::string folder_text = root_text_ + "\\" + ascii(state.last_export_folder->filename().native());
    EXPECT_EQ(state.status, "Exported " + std::to_string(files) + " files to " + folder_text);

    ui::start_save(state, state.takes[0].clone(), resolve_folder(settings.folder));
    ASSERT_TRUE(state.save_job) << state.status;
    ASSERT_TRUE(ui::wait_for_workers(std::chrono::seconds(60)));
    ui::poll_save_job(state);
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(root_ / L"takes")) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(state.status, "Exported " + std::to_string(files) + " files to " + folder_text + " Saved " +
                                root_text_ + "\\takes\\" + ascii(saved[0].filename().native()));
}

}  // namespace
