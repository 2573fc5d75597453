// Reads WAV files back with libsndfile, so the tests check the files with a reader that is not ours.
#pragma once

#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tamberlo::testing {

// Fields keep their defaults when the file cannot be opened, and the optional fields stay empty
// when their chunk is absent.
struct WavReadback {
    bool opened = false;
    int channels = 0;
    int sample_rate = 0;
    sf_count_t frames = 0;
    std::vector<float> samples;
    std::optional<int> root_note;    // from the "smpl" chunk
    std::optional<std::string> clm;  // the "clm " chunk's text
};

inline WavReadback read_wav(const std::filesystem::path& path) {
    WavReadback out;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return out;
    out.opened = true;
    out.channels = info.channels;
    out.sample_rate = info.samplerate;
    out.frames = info.frames;
    // Sized first for all declared frames, then cut to the frames actually read times the channel
    // count.
    out.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    out.samples.resize(
        static_cast<std::size_t>(sf_readf_float(file, out.samples.data(), info.frames) * info.channels));

    SF_INSTRUMENT instrument{};
    // Set only when libsndfile reports instrument data, from which basenote is taken.
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof(instrument)) == SF_TRUE) {
        out.root_note = instrument.basenote;
    }

    // Looks up the chunk by its four-character id. The text buffer is sized from the chunk's
    // reported length and filled in place.
    SF_CHUNK_INFO chunk{};
    std::memcpy(chunk.id, "clm ", 4);
    chunk.id_size = 4;
    if (SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(file, &chunk); it != nullptr) {
        if (sf_get_chunk_size(it, &chunk) == SF_ERR_NO_ERROR) {
            std::string text(chunk.datalen, '\0');
            chunk.data = text.data();
            if (sf_get_chunk_data(it, &chunk) == SF_ERR_NO_ERROR) out.clm = text;
        }
    }
    sf_close(file);
    return out;
}

}  // namespace tamberlo::testing
