/*
 * Memory-backed streams for state save and load that can imitate short transfers and failures. A
 * nonzero chunk caps the bytes moved per call. An optional byte limit lets transfers fill up to
 * it, and every call made at or past it returns -1. OutputStream also counts its write calls.
 */
#include "lowmoss/clap/host/streams.hpp"

#include <algorithm>
#include <cstring>

namespace lowmoss::clap::host {

OutputStream::OutputStream(uint64_t chunk) noexcept : chunk_(chunk) {
    stream_.ctx = this;
    stream_.write = &write;
}

int64_t OutputStream::write(const clap_ostream* stream, const void* buffer, uint64_t size) noexcept {
    auto* self = static_cast<OutputStream*>(stream->ctx);
    ++self->write_calls_;
    if (buffer == nullptr && size > 0) return -1;
    // With a limit of 6 and 4 bytes stored, a 10-byte write stores 2 and returns 2, and the next
    // write returns -1.
    if (self->fail_after_.has_value() && self->bytes_.size() >= *self->fail_after_) return -1;
    // A chunk of 0 means no cap; with chunk 4 a 10-byte write returns 4, and the caller must call
    // again for the rest.
    uint64_t count = self->chunk_ > 0 ? std::min(size, self->chunk_) : size;
    if (self->fail_after_.has_value())
        count = std::min<uint64_t>(count, *self->fail_after_ - self->bytes_.size());
    try {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        self->bytes_.insert(self->bytes_.end(), bytes, bytes + count);
    } catch (...) {
        return -1;
    }
    return static_cast<int64_t>(count);
}

InputStream::InputStream(std::vector<uint8_t> bytes, uint64_t chunk) noexcept
    : bytes_(std::move(bytes)), chunk_(chunk) {
    stream_.ctx = this;
    stream_.read = &read;
}

int64_t InputStream::read(const clap_istream* stream, void* buffer, uint64_t size) noexcept {
    auto* self = static_cast<InputStream*>(stream->ctx);
    if (buffer == nullptr && size > 0) return -1;
    if (self->fail_at_.has_value() && self->position_ >= *self->fail_at_) return -1;
    // At the end of the bytes this is 0, the end-of-stream answer.
    uint64_t count = std::min<uint64_t>(size, self->bytes_.size() - self->position_);
    if (self->chunk_ > 0) count = std::min(count, self->chunk_);
    // With fail_at 6 and position 4, a 10-byte read returns 2 and the next read returns -1.
    if (self->fail_at_.has_value()) count = std::min<uint64_t>(count, *self->fail_at_ - self->position_);
    if (count > 0) std::memcpy(buffer, self->bytes_.data() + self->position_, count);
    self->position_ += count;
    return static_cast<int64_t>(count);
}

}  // namespace lowmoss::clap::host
