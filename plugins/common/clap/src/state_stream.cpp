/*
 * Moves whole buffers through the host's state streams. A single write or read call may move fewer
 * bytes than asked, so each function loops until the span is empty and turns every other answer
 * into an error.
 */
#include "lowmoss/clap/state_stream.hpp"

namespace lowmoss::clap {

Result<void> write_all(const clap_ostream* stream, std::span<const std::uint8_t> bytes) {
    if (stream == nullptr || stream->write == nullptr) return Error{"no state stream"};
    while (!bytes.empty()) {
        const std::int64_t moved = stream->write(stream, bytes.data(), bytes.size());
        if (moved < 0) return Error{"the state stream failed to write"};
        // Zero is an error, not a retry, so a stream that stops taking bytes cannot make the loop
        // spin forever.
        if (moved == 0) return Error{"the state stream takes no more bytes"};
        // A count above the request would move subspan past the end, so it fails instead.
        if (static_cast<std::uint64_t>(moved) > bytes.size())
            return Error{"the state stream wrote more than asked"};
        bytes = bytes.subspan(static_cast<std::size_t>(moved));
    }
    return {};
}

Result<void> read_exact(const clap_istream* stream, std::span<std::uint8_t> bytes) {
    if (stream == nullptr || stream->read == nullptr) return Error{"no state stream"};
    while (!bytes.empty()) {
        const std::int64_t moved = stream->read(stream, bytes.data(), bytes.size());
        if (moved < 0) return Error{"the state stream failed to read"};
        // A short stream fails: read_exact never returns with part of the buffer unfilled.
        if (moved == 0) return Error{"the state stream ended early"};
        if (static_cast<std::uint64_t>(moved) > bytes.size())
            return Error{"the state stream read more than asked"};
        bytes = bytes.subspan(static_cast<std::size_t>(moved));
    }
    return {};
}

}  // namespace lowmoss::clap
