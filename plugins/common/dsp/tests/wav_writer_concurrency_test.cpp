#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lowmoss/dsp/wav.hpp"

namespace lowmoss::dsp {
namespace {

namespace fs = std::filesystem;

// Two export threads writing the same name at once: each write goes through its own temporary, so the
// file always ends up as one writer's complete bytes, never an interleaving, and no temporary remains.
TEST(WriteWavConcurrency, WritersOfOneNameNeverMixTheirBytes) {
    std::string pattern = (fs::temp_directory_path() / "wav_writer_concurrency_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path path = dir / "loop.wav";

    const std::vector<float> first(20000, 0.25f);
    const std::vector<float> second(30000, -0.5f);
    const WavSpec specs[] = {{first, 48000, 2, std::nullopt, std::nullopt},
                             {second, 44100, 1, 2048u, std::uint8_t{40}}};
    int failures[2] = {0, 0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < 40; ++i) failures[w] += write_wav(path, specs[w]).ok() ? 0 : 1;
        });
    }
    for (auto& t : writers) t.join();

    EXPECT_EQ(failures[0] + failures[1], 0);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(bytes == encode_wav(specs[0]) || bytes == encode_wav(specs[1]));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lowmoss::dsp
