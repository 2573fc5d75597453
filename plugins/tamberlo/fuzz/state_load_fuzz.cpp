// Loads arbitrary bytes as a saved state into a fresh Tamberlo instance. Oracles: nothing crashes or
// leaks; a refused state leaves the instance's state exactly as fresh; an accepted one saves a state
// that a second fresh instance loads and saves again byte for byte (unless the settings hold an
// infinity, which is saved as null and so, by design, not restored).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/host/bare_host.hpp"
#include "lowmoss/clap/host/streams.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"

namespace {

struct Instance {
    std::unique_ptr<tamberlo::TamberloClapPlugin> plugin =
        std::make_unique<tamberlo::TamberloClapPlugin>(lowmoss::clap::host::bare_host());
    const clap_plugin_state* state = nullptr;

    Instance() {
        const clap_plugin* p = plugin->clap();
        if (!p->init(p)) std::abort();
        state = static_cast<const clap_plugin_state*>(p->get_extension(p, CLAP_EXT_STATE));
        if (state == nullptr) std::abort();
    }
    // The stream hands out the bytes in pieces of at most `step`, as a host may.
    bool load(const std::uint8_t* data, std::size_t size, std::size_t step) {
        lowmoss::clap::host::InputStream in(std::vector<std::uint8_t>(data, data + size), step);
        return state->load(plugin->clap(), in.clap());
    }
    std::vector<std::uint8_t> save() {
        lowmoss::clap::host::OutputStream out;
        if (!state->save(plugin->clap(), out.clap())) std::abort();
        return out.bytes();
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
