// A scripted host stream for the state tests: moves at most `step` bytes per call and answers `last`
// once `limit` bytes have moved, so short transfers, errors and ends can be placed anywhere.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap::testing {

struct ScriptedStream {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    std::uint64_t step = 1;
    std::size_t limit = SIZE_MAX;
    std::int64_t last = 0;
    std::int64_t overreport = 0;  // added to every count returned
    int calls = 0;
    std::uint64_t largest_request = 0;

    // How many bytes this call may move, or nothing when the script says the stream stops here.
    std::optional<std::size_t> allowed(std::uint64_t size) {
        ++calls;
        largest_request = std::max(largest_request, size);
        if (position >= limit) return std::nullopt;
        return static_cast<std::size_t>(std::min<std::uint64_t>({size, step, limit - position}));
    }
    std::int64_t read(void* out, std::uint64_t size) {
        auto n = allowed(size);
        if (!n) return last;
        *n = std::min(*n, bytes.size() - std::min(bytes.size(), position));
        if (*n == 0) return 0;
        std::memcpy(out, bytes.data() + position, *n);
        position += *n;
        return static_cast<std::int64_t>(*n) + overreport;
    }
    std::int64_t write(const void* in, std::uint64_t size) {
        auto n = allowed(size);
        if (!n) return last;
        const auto* first = static_cast<const std::uint8_t*>(in);
        bytes.insert(bytes.end(), first, first + *n);
        position += *n;
        return static_cast<std::int64_t>(*n) + overreport;
    }

    clap_istream input() {
        return {this, [](const clap_istream* s, void* buffer, std::uint64_t size) {
                    return static_cast<ScriptedStream*>(s->ctx)->read(buffer, size);
                }};
    }
    clap_ostream output() {
        return {this, [](const clap_ostream* s, const void* buffer, std::uint64_t size) {
                    return static_cast<ScriptedStream*>(s->ctx)->write(buffer, size);
                }};
    }
};

}  // namespace lowmoss::clap::testing
