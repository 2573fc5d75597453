#include "tamberlo/plugin/clap_plugin.hpp"

#include <memory>
#include <utility>

#include "lowmoss/numeric.hpp"
#include "tamberlo/plugin/descriptor.hpp"
#include "tamberlo/plugin/editor_hookup.hpp"

namespace tamberlo {

namespace {

struct ShellActivation final : lowmoss::clap::Activation {
    explicit ShellActivation(TamberloPlugin::Prepared p) : prepared(std::move(p)) {}
    TamberloPlugin::Prepared prepared;
};

lowmoss::clap::PluginSetup setup_for(TamberloPlugin& shell) {
    lowmoss::clap::PluginSetup setup;
    setup.descriptor = &descriptor();
    setup.port_configurations = port_configurations();
    setup.params = TamberloParams::parameter_list(shell.params());
    return setup;
}

}  // namespace

TamberloClapPlugin::TamberloClapPlugin(const clap_host* host)
    : TamberloClapPlugin(host, std::make_unique<TamberloPlugin>()) {}

TamberloClapPlugin::TamberloClapPlugin(const clap_host* host, std::unique_ptr<TamberloPlugin> shell)
    : Plugin(host, setup_for(*shell)), shell_(std::move(shell)) {
    editor_ = create_editor(shell_->params(), shell_->shared(), this->host());
}

lowmoss::Result<std::unique_ptr<lowmoss::clap::Activation>> TamberloClapPlugin::prepare_activation(
    const lowmoss::clap::PortConfiguration& ports, const lowmoss::clap::BufferConfig& buffers) {
    (void)ports;
    auto prepared = shell_->prepare(lowmoss::narrow_to_float(buffers.sample_rate));
    if (!prepared.ok()) return prepared.error();
    return std::unique_ptr<lowmoss::clap::Activation>(
        std::make_unique<ShellActivation>(std::move(prepared.value())));
}

bool TamberloClapPlugin::reactivate_after_load(const lowmoss::clap::PortConfiguration& ports,
                                               const lowmoss::clap::BufferConfig& buffers) {
    // The configuration is the one the ring was made for: a state load keeps the ring and all it
    // recorded, and the audio thread goes on recording while it is applied. A change of sample rate
    // comes only through the host's activation, which makes a new ring.
    (void)ports;
    (void)buffers;
    shell_->reload();
    return true;
}

void TamberloClapPlugin::commit_activation(lowmoss::clap::Activation& prepared) noexcept {
    shell_->commit(static_cast<ShellActivation&>(prepared).prepared);
}

void TamberloClapPlugin::reset() noexcept {
    shell_->reset();
}

void TamberloClapPlugin::process(lowmoss::clap::AudioBlock& block,
                                 const lowmoss::clap::Transport& transport) noexcept {
    shell_->process(block, transport);
}

}  // namespace tamberlo
