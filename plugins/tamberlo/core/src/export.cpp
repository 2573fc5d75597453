#include "tamberlo/core/export.hpp"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

#include "create_new.hpp"
#include "file_names.hpp"
#include "lowmoss/dsp/wav.hpp"
#include "render.hpp"
#include "tamberlo/core/key_spelling.hpp"
#include "tamberlo/core/wavetable.hpp"

namespace tamberlo {

namespace {

// The slice that the wavetable comes from: the selection whatever its flags, else the first marked
// slice with a note.
const Slice* wavetable_source(const Take& take, std::optional<std::size_t> selected_slice) {
    if (selected_slice && *selected_slice < take.slices.size()) return &take.slices[*selected_slice];
    for (const Slice& slice : take.slices) {
        if (slice.export_ && slice.note) return &slice;
    }
    return nullptr;
}

// The export folder was made by this export, so every file in it is new: create-new opening keeps
// anything that appeared there meanwhile, and a failed write removes its file, so no partial file
// stays behind.
lowmoss::Result<void> write_file(const std::filesystem::path& path, const lowmoss::dsp::WavSpec& spec) {
    lowmoss::Result<bool> written = false;
    if constexpr (std::endian::native == std::endian::little) {
        // The samples' memory is already the file's sample bytes: the header, then the samples as they
        // are, without building the file in a buffer first.
        const std::vector<std::uint8_t> header = lowmoss::dsp::encode_wav_header(spec);
        const std::span<const float> samples = lowmoss::dsp::wav_data_samples(spec);
        const std::span<const std::uint8_t> pieces[] = {
            header, {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size_bytes()}};
        written = write_new_file(path, pieces);
    } else {
        written = write_new_file(path, lowmoss::dsp::encode_wav(spec));
    }
    if (!written.ok()) return written.error();
    if (!*written) return lowmoss::make_error(std::system_category().message(EEXIST));
    return {};
}

// Writes the export's files into `result.folder`, counting them in `result`; stops at the first
// failure.
lowmoss::Result<void> write_export_files(const Take& take, const Settings& settings,
                                         std::optional<std::size_t> selected_slice, ExportResult& result) {
    const std::uint32_t sample_rate = wav_sample_rate(take.sample_rate);

    lowmoss::dsp::WavSpec loop{
        .samples = take.samples, .sample_rate = sample_rate, .channels = 2, .clm = {}, .root_note = {}};
    if (auto written = write_file(result.folder / "loop.wav", loop); !written.ok()) return written;
    ++result.files;

    std::vector<float> rendered;  // one buffer for every slice
    for (std::size_t index = 0; index < take.slices.size(); ++index) {
        const Slice& slice = take.slices[index];
        if (!slice.export_) continue;
        std::optional<std::string> note_name;
        if (slice.note) note_name = spell_note(settings, *slice.note);
        render_slice_into(take, slice, settings, rendered);
        lowmoss::dsp::WavSpec spec{.samples = rendered,
                                   .sample_rate = sample_rate,
                                   .channels = 2,
                                   .clm = {},
                                   .root_note = slice.note};
        auto written = write_file(result.folder / slice_file_name(index + 1, note_name), spec);
        if (!written.ok()) return written;
        ++result.files;
    }

    if (!settings.wavetable) return {};
    const Slice* source = wavetable_source(take, selected_slice);
    if (source == nullptr) {
        result.warning = kNoSliceSelected;
        return {};
    }
    // The frames as captured: trimming, fades and normalization would bend the cycles.
    const std::optional<std::vector<float>> table =
        extract_wavetable(take.mono(source->start, source->end), take.sample_rate);
    if (!table) {
        result.warning = kNoClearPitch;
        return {};
    }
    lowmoss::dsp::WavSpec spec{.samples = *table,
                               .sample_rate = sample_rate,
                               .channels = 1,
                               .clm = static_cast<std::uint32_t>(kWavetableFrameSize),
                               .root_note = {}};
    if (auto written = write_file(result.folder / "wavetable.wav", spec); !written.ok()) return written;
    ++result.files;
    return {};
}

// An export that wrote nothing leaves no empty folder behind. Removing a folder fails while it holds
// anything, so whatever appeared in it meanwhile stays.
void remove_if_empty(const std::filesystem::path& folder) noexcept {
    std::error_code ignored;
    std::filesystem::remove(folder, ignored);
}

}  // namespace

lowmoss::Result<ExportResult> export_take(const Take& take, const Settings& settings,
                                          const std::filesystem::path& output_folder,
                                          std::optional<std::size_t> selected_slice, std::uint64_t now) {
    if (auto made = make_folders(output_folder); !made.ok()) return made.error();
    auto folder =
        claim_free_name(output_folder, export_folder_name(now, take.tempo()), "", "exports",
                        [](const std::filesystem::path& path) { return create_new_directory(path); });
    if (!folder.ok()) return folder.error();

    ExportResult result{.folder = std::move(*folder), .files = 0, .warning = std::nullopt};
    lowmoss::Result<void> written;
    try {
        written = write_export_files(take, settings, selected_slice, result);
    } catch (...) {
        if (result.files == 0) remove_if_empty(result.folder);
        throw;
    }
    if (!written.ok()) {
        if (result.files == 0) remove_if_empty(result.folder);
        return written.error();
    }
    return result;
}

}  // namespace tamberlo
