// export_take of a 16-bar take at 48 kHz with 64 slices, with and without the wavetable, against
// writing the same file sizes with plain write calls in the same round: the export's own cost over the
// file system's.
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

#include "lowmoss/bench/ratio_rounds.hpp"
#include "tamberlo/core/export.hpp"

namespace {

using tamberlo::Settings;
using tamberlo::Slice;
using tamberlo::Take;

constexpr float kRate = 48000.0f;
constexpr double kTempo = 120.0;
// 16 bars × 4 beats = 64 beats, each 60 / 120 = 0.5 s, so 32 s × 48000 = 1,536,000 frames.
constexpr std::uint64_t kFrames = 16 * 4 * 60 * 48000 / 120;  // 16 bars of 4/4 at 120 BPM
constexpr std::size_t kSlices = 64;

Take bench_take() {
    Take take;
    // The samples are interleaved stereo: two floats per frame, left at 2i and right at 2i + 1,
    // both given the same value.
    take.samples.resize(kFrames * 2);
    for (std::uint64_t i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        // A 55 Hz sine whose envelope restarts every 0.25 s (an eighth note at 120 BPM) and decays
        // by exp(-4) ≈ 0.37 by that time's end.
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
    // There are kSlices + 1 boundaries, from 0 to kFrames inclusive. Multiplying before dividing
    // makes the last one exactly kFrames; here each slice is 1,536,000 / 64 = 24,000 frames.
    for (std::size_t i = 0; i <= kSlices; ++i) take.boundaries.push_back(kFrames * i / kSlices);
    for (std::size_t i = 0; i < kSlices; ++i) {
        // Notes cycle through 33 to 44 (i % 12), and every slice is marked for export.
        take.slices.push_back(Slice{.start = take.boundaries[i],
                                    .end = take.boundaries[i + 1],
                                    .note = static_cast<std::uint8_t>(33 + i % 12),
                                    .export_ = true});
    }
    return take;
}

std::filesystem::path bench_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamberlo-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string's own buffer, so the returned pattern is the
    // path of the folder it created.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

struct FileSize {
    std::string name;
    std::uint64_t size = 0;
};

std::vector<FileSize> files_in(const std::filesystem::path& folder) {
    std::vector<FileSize> files;
    // Only the top level of the folder is listed, by file name and size; the plain writes recreate
    // exactly these entries.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back({entry.path().filename().string(), entry.file_size()});
    return files;
}

// The baseline: the same files written with open, write and close into a fresh folder.
void plain_writes(const std::filesystem::path& folder, const std::vector<FileSize>& files,
                  const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directory(folder);
    for (const auto& [name, size] : files) {
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // Each file is one write of its recorded size from the shared buffer; a short or failed
        // write aborts the run.
        if (fd < 0 || ::write(fd, bytes.data(), size) != static_cast<ssize_t>(size)) std::abort();
        ::close(fd);
    }
}

// Each round: one export (wall time, from the take in memory to the files closed), then plain writes
// of the files it wrote. Folders are removed outside the timing.
void ExportTake(benchmark::State& state, const std::string& name, bool wavetable) {
    const Take take = bench_take();
    Settings settings;
    settings.wavetable = wavetable;
    const auto root = bench_folder();
    std::uint64_t now = 0;
    std::uint64_t bytes_written = 0;
    for (auto _ : state) {
        lowmoss::bench::Round round;
        const double start = lowmoss::bench::wall_seconds();
        // The clock is read before the call and after it, so the round's case time covers the
        // whole export, including its file writes.
        auto result = tamberlo::export_take(take, settings, root, std::nullopt, now++);
        round.case_seconds = lowmoss::bench::wall_seconds() - start;
        if (!result.ok()) {
            state.SkipWithError(result.message().c_str());
            break;
        }
        // With the wavetable on, any warning ends the benchmark with that warning as its error.
        if (wavetable && result->warning) {
            state.SkipWithError(result->warning->c_str());
            break;
        }
        // Sizes are read before the export's folder is removed, and the removal sits between the
        // two timed spans.
        const std::vector<FileSize> files = files_in(result->folder);
        std::filesystem::remove_all(result->folder);
        std::uint64_t largest = 0;
        // It is reset each round, so after the loop it holds the last round's total, which is then
        // multiplied by the iteration count.
        bytes_written = 0;
        for (const FileSize& file : files) {
            largest = std::max(largest, file.size);
            bytes_written += file.size;
        }
        // One buffer, as long as the largest file, serves every write, because each write takes
        // only the first size bytes of it.
        const std::vector<std::uint8_t> bytes(largest, 1);
        // The plain-write folder is created fresh each round, because it is removed again after
        // its timing.
        const auto folder = root / "plain";
        const double plain_start = lowmoss::bench::wall_seconds();
        plain_writes(folder, files, bytes);
        round.baseline_seconds = lowmoss::bench::wall_seconds() - plain_start;
        std::filesystem::remove_all(folder);
        lowmoss::bench::record_round(state, name, round);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes_written * state.iterations()));
    std::filesystem::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
    // The lambda captures name by value, so each case keeps its own string after the loop's copy
    // goes away.
    for (const bool wavetable : {false, true}) {
        const std::string name = wavetable ? "ExportTake/64_slices/wavetable" : "ExportTake/64_slices";
        benchmark::RegisterBenchmark(
            name.c_str(), [name, wavetable](benchmark::State& state) { ExportTake(state, name, wavetable); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return lowmoss::bench::run_with_ratio_table(argc, argv);
}
