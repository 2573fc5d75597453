// State streams for tests: they may move fewer bytes per call than asked, and fail on request, so a
// plug-in's loops over partial reads and writes get exercised.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap::host {

class OutputStream {
  public:
    // At most `chunk` bytes per write call (0: no limit).
    explicit OutputStream(uint64_t chunk = 0) noexcept;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    const clap_ostream* clap() const noexcept { return &stream_; }
    const std::vector<uint8_t>& bytes() const noexcept { return bytes_; }
    // Every write from the `after`-th byte on answers -1.
    void fail_after(uint64_t after) noexcept { fail_after_ = after; }
    int write_calls() const noexcept { return write_calls_; }

  private:
    static int64_t LOWMOSS_CLAP_ABI write(const clap_ostream* stream, const void* buffer,
                                          uint64_t size) noexcept;

    clap_ostream stream_{};
    uint64_t chunk_;
    std::optional<uint64_t> fail_after_;
    std::vector<uint8_t> bytes_;
    int write_calls_ = 0;
};

class InputStream {
  public:
    explicit InputStream(std::vector<uint8_t> bytes, uint64_t chunk = 0) noexcept;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    const clap_istream* clap() const noexcept { return &stream_; }
    // Reads from byte `at` on answer -1.
    void fail_at(uint64_t at) noexcept { fail_at_ = at; }
    uint64_t position() const noexcept { return position_; }

  private:
    static int64_t LOWMOSS_CLAP_ABI read(const clap_istream* stream, void* buffer, uint64_t size) noexcept;

    clap_istream stream_{};
    std::vector<uint8_t> bytes_;
    uint64_t chunk_;
    std::optional<uint64_t> fail_at_;
    uint64_t position_ = 0;
};

}  // namespace lowmoss::clap::host
