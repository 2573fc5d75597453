// export_take of a 16-bar take at 48 kHz with 64 slices, against writing the same file sizes with
// plain write calls in the same run: the export's own cost over the file system's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tamberlo/core/export.hpp"

namespace {

using tamberlo::Settings;
using tamberlo::Slice;
using tamberlo::Take;

constexpr float kRate = 48000.0f;
constexpr double kTempo = 120.0;
constexpr std::uint64_t kFrames = 16 * 4 * 60 * 48000 / 120;  // 16 bars of 4/4 at 120 BPM
constexpr std::size_t kSlices = 64;

Take bench_take() {
    Take take;
    take.samples.resize(kFrames * 2);
    for (std::uint64_t i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        const float value = 0.4f * float(std::sin(2.0 * std::numbers::pi * 55.0 * t)) *
                            float(std::exp(-4.0 * std::fmod(t, 0.25)));
        take.samples[2 * i] = value;
        take.samples[2 * i + 1] = value;
    }
    take.sample_rate = kRate;
    take.bars = 16;
    take.numerator = 4;
    take.denominator = 4;
    take.tempo_map = {tamberlo::TempoPoint{0.0, 0.0, kTempo}};
    for (std::size_t i = 0; i <= kSlices; ++i) take.boundaries.push_back(kFrames * i / kSlices);
    for (std::size_t i = 0; i < kSlices; ++i) {
        take.slices.push_back(Slice{.start = take.boundaries[i],
                                    .end = take.boundaries[i + 1],
                                    .note = static_cast<std::uint8_t>(33 + i % 12),
                                    .export_ = true});
    }
    return take;
}

std::filesystem::path bench_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamberlo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

void ExportTake(benchmark::State& state) {
    const Take take = bench_take();
    const Settings settings;
    const auto root = bench_folder();
    std::uint64_t now = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        auto result = tamberlo::export_take(take, settings, root, std::nullopt, now++);
        if (!result.ok()) {
            state.SkipWithError(result.message().c_str());
            break;
        }
        state.PauseTiming();
        bytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(result->folder))
            bytes += entry.file_size();
        std::filesystem::remove_all(result->folder);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    std::filesystem::remove_all(root);
}
BENCHMARK(ExportTake)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same files (sizes taken from one export) written with open, write and close.
void PlainWrites(benchmark::State& state) {
    const auto root = bench_folder();
    std::vector<std::pair<std::string, std::uint64_t>> files;
    {
        auto result = tamberlo::export_take(bench_take(), Settings{}, root, std::nullopt, 0);
        if (!result.ok()) std::abort();
        for (const auto& entry : std::filesystem::directory_iterator(result->folder)) {
            files.emplace_back(entry.path().filename().string(), entry.file_size());
        }
        std::filesystem::remove_all(result->folder);
    }
    std::vector<std::uint8_t> bytes(
        files.empty() ? 0
                      : std::max_element(files.begin(), files.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; })
                            ->second,
        1);
    std::uint64_t total = 0;
    for (const auto& file : files) total += file.second;
    int round = 0;
    for (auto _ : state) {
        const auto folder = root / std::to_string(round++);
        std::filesystem::create_directory(folder);
        for (const auto& [name, size] : files) {
            const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0 || ::write(fd, bytes.data(), size) != static_cast<ssize_t>(size)) std::abort();
            ::close(fd);
        }
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total * state.iterations()));
    std::filesystem::remove_all(root);
}
BENCHMARK(PlainWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
