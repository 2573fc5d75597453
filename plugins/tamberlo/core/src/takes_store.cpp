/*
 * Writes a take as a stereo WAV file in the takes folder under `output_folder`, with a name built
 * from `now`, the take's tempo and its bar count. Each name `claim_free_name` tries is written
 * through `write_new_file`, which returns false rather than replace a file that already exists.
 */
#include "tamberlo/core/takes_store.hpp"

#include <vector>

#include "create_new.hpp"
#include "file_names.hpp"
#include "lowmoss/dsp/wav.hpp"

namespace tamberlo {

lowmoss::Result<std::filesystem::path> save_take(const Take& take, const std::filesystem::path& output_folder,
                                                 std::uint64_t now) {
    const std::filesystem::path folder = output_folder / kTakesFolder;
    // When the folder cannot be made, its error is returned before any audio is encoded.
    if (auto made = make_folders(folder); !made.ok()) return made.error();

    const std::string stem = take_file_stem(now, take.tempo(), take.bars);
    // Encoded once: the same bytes serve every name tried.
    const std::vector<std::uint8_t> bytes = lowmoss::dsp::encode_wav({
        .samples = take.samples,
        .sample_rate = wav_sample_rate(take.sample_rate),
        .channels = 2,
        .clm = std::nullopt,
        .root_note = std::nullopt,
    });
    return claim_free_name(folder, stem, ".wav", "takes", [&bytes](const std::filesystem::path& path) {
        return write_new_file(path, bytes);
    });
}

}  // namespace tamberlo
