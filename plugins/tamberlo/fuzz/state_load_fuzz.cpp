// Loads arbitrary bytes as a saved state into a fresh Tamberlo instance. Oracles: nothing crashes or
// leaks; a refused state leaves the instance's state exactly as fresh; an accepted one saves a state
// that a second fresh instance loads and saves again byte for byte (unless the settings hold an
// infinity, which is saved as null and so, by design, not restored).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"

namespace {

// A host with no extensions at all.
const clap_host kHost{
    .clap_version = CLAP_VERSION_INIT,
    .host_data = nullptr,
    .name = "fuzz",
    .vendor = "",
    .url = "",
    .version = "",
    .get_extension = [](const clap_host*, const char*) -> const void* { return nullptr; },
    .request_restart = [](const clap_host*) {},
    .request_process = [](const clap_host*) {},
    .request_callback = [](const clap_host*) {},
};

// Hands out the bytes in pieces of at most `step`, as a host may.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
    std::size_t step;
};

struct Output {
    std::vector<std::uint8_t> bytes;
};

std::int64_t read(const clap_istream* stream, void* buffer, std::uint64_t size) {
    auto& in = *static_cast<Input*>(stream->ctx);
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>({size, in.step, in.size - in.position}));
    if (n > 0) std::memcpy(buffer, in.data + in.position, n);
    in.position += n;
    return static_cast<std::int64_t>(n);
}

std::int64_t write(const clap_ostream* stream, const void* buffer, std::uint64_t size) {
    auto& out = *static_cast<Output*>(stream->ctx);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    out.bytes.insert(out.bytes.end(), bytes, bytes + size);
    return static_cast<std::int64_t>(size);
}

struct Instance {
    std::unique_ptr<tamberlo::TamberloClapPlugin> plugin =
        std::make_unique<tamberlo::TamberloClapPlugin>(&kHost);
    const clap_plugin_state* state = nullptr;

    Instance() {
        const clap_plugin* p = plugin->clap();
        if (!p->init(p)) std::abort();
        state = static_cast<const clap_plugin_state*>(p->get_extension(p, CLAP_EXT_STATE));
        if (state == nullptr) std::abort();
    }
    bool load(const std::uint8_t* data, std::size_t size, std::size_t step) {
        Input in{.data = data, .size = size, .step = step};
        const clap_istream stream{&in, &read};
        return state->load(plugin->clap(), &stream);
    }
    std::vector<std::uint8_t> save() {
        Output out;
        const clap_ostream stream{&out, &write};
        if (!state->save(plugin->clap(), &stream)) std::abort();
        return out.bytes;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets how many bytes the stream moves per call (1 to 256).
    const std::size_t step = std::size_t{data[0]} + 1;
    ++data;
    --size;

    static const std::vector<std::uint8_t> fresh = Instance().save();
    Instance instance;
    if (!instance.load(data, size, step)) {
        if (instance.save() != fresh) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> saved = instance.save();
    const tamberlo::Settings settings = instance.plugin->shell().params()->settings.copy();
    if (!std::isfinite(settings.sensitivity) || !std::isfinite(settings.declick)) return 0;
    Instance again;
    if (!again.load(saved.data(), saved.size(), saved.size())) std::abort();
    if (again.save() != saved) std::abort();
    return 0;
}
