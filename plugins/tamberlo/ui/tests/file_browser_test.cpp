// OPEN FOLDER starts xdg-open with one absolute argument and no shell. A fake xdg-open on PATH
// records what it was given.
#include "tamberlo/ui/file_browser.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tamberlo/ui/worker_threads.hpp"

namespace tamberlo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FileBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tamberlo-browser-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        record_ = root_ / "record.txt";
        write_fake("");
        if (const char* path = std::getenv("PATH")) saved_path_ = path;
        setenv("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    }

    void TearDown() override {
        if (saved_path_) setenv("PATH", saved_path_->c_str(), 1);
        wait_for_workers(5s);
        fs::remove_all(root_);
    }

    // One line per argument, its pid, then the child's open descriptors; `then` runs after the record
    // is written, in the same process.
    void write_fake(const std::string& then) {
        const fs::path fake = root_ / "bin" / "xdg-open";
        std::ofstream script(fake);
        script << "#!/bin/sh\n"
               << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record_.string() << ".tmp'\n"
               << "printf 'count=%s\\n' \"$#\" >> '" << record_.string() << ".tmp'\n"
               << "printf 'pid=%s\\n' \"$$\" >> '" << record_.string() << ".tmp'\n"
               << "ls /proc/$$/fd >> '" << record_.string() << ".tmp'\n"
               << "mv '" << record_.string() << ".tmp' '" << record_.string() << "'\n"
               << then;
        script.close();
        fs::permissions(fake, fs::perms::owner_all);
    }

    std::optional<std::vector<std::string>> recorded(std::chrono::milliseconds patience = 5s) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (!fs::exists(record_)) {
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(5ms);
        }
        std::ifstream in(record_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path root_;
    fs::path record_;
    std::optional<std::string> saved_path_;
};

TEST_F(FileBrowserTest, HostileFolderNameArrivesAsOneAbsoluteArgument) {
    const fs::path folder = root_ / "-x; touch pwned $(id)";
    fs::create_directories(folder);
    // A descriptor the host left open without close-on-exec must not reach the child.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    ASSERT_EQ(::dup2(leaked, 77), 77);

    const fs::path cwd = fs::current_path();
    fs::current_path(root_);
    const bool started = show_in_file_browser(fs::path("-x; touch pwned $(id)"));  // relative, leading '-'
    fs::current_path(cwd);
    ::close(77);
    ::close(leaked);
    ASSERT_TRUE(started);

    const auto lines = recorded();
    ASSERT_TRUE(lines);
    ASSERT_GE(lines->size(), 2u);
    EXPECT_EQ((*lines)[0], folder.string());
    EXPECT_EQ((*lines)[1], "count=1");
    EXPECT_FALSE(fs::exists(root_ / "pwned"));
    for (std::size_t i = 2; i < lines->size(); ++i)
        EXPECT_NE((*lines)[i], "77") << "fd 77 leaked into the child";

    // The record exists before the fake has exited. Left alone, the reaper collects the child and
    // finishes by itself; only then is no child of ours left, zombie or not. (Calling
    // wait_for_workers here would tell the reaper to give up on a child that may still be running.)
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (live_workers() != 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(live_workers(), 0u) << "the reaper did not finish by itself";
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(FileBrowserTest, TheUnloadWaitDoesNotWaitForABrowserThatStaysOpen) {
    write_fake("exec sleep 60\n");
    ASSERT_TRUE(show_in_file_browser(root_));
    const auto lines = recorded();
    ASSERT_TRUE(lines);
    pid_t child = 0;
    for (const std::string& line : *lines)
        if (line.rfind("pid=", 0) == 0) child = static_cast<pid_t>(std::stol(line.substr(4)));
    ASSERT_GT(child, 0);

    EXPECT_TRUE(wait_for_workers(5s)) << "the reaper kept the unload waiting";
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the browser should still be running";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST_F(FileBrowserTest, AFileOrAMissingFolderStartsNothing) {
    const fs::path file = root_ / "not-a-folder.wav";
    std::ofstream(file) << "x";
    EXPECT_FALSE(show_in_file_browser(file));
    EXPECT_FALSE(show_in_file_browser(root_ / "missing"));
    EXPECT_FALSE(recorded(300ms));
}

TEST_F(FileBrowserTest, NoBrowserInstalledIsNoCrash) {
    setenv("PATH", (root_ / "empty").string().c_str(), 1);
    EXPECT_FALSE(show_in_file_browser(root_));
}

}  // namespace
}  // namespace tamberlo::ui
