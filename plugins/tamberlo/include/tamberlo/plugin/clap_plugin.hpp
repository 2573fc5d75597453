// Tamberlo as the framework's plug-in: the shell behind the CLAP base.
#pragma once

#include <memory>

#include "lowmoss/clap/gui.hpp"
#include "lowmoss/clap/plugin.hpp"
#include "tamberlo/plugin/plugin.hpp"

namespace tamberlo {

// [main-thread] The factory's hook: a new instance for `host`, or NULL when memory runs out.
lowmoss::clap::Plugin* create_plugin(const clap_host* host);

class TamberloClapPlugin : public lowmoss::clap::Plugin {
  public:
    explicit TamberloClapPlugin(const clap_host* host);

    TamberloPlugin& shell() noexcept { return *shell_; }

  protected:
    lowmoss::Result<std::unique_ptr<lowmoss::clap::Activation>> prepare_activation(
        const lowmoss::clap::PortConfiguration& ports, const lowmoss::clap::BufferConfig& buffers) override;
    bool reactivate_after_load(const lowmoss::clap::PortConfiguration& ports,
                               const lowmoss::clap::BufferConfig& buffers) override;
    void commit_activation(lowmoss::clap::Activation& prepared) noexcept override;
    void reset() noexcept override;
    void process(lowmoss::clap::AudioBlock& block,
                 const lowmoss::clap::Transport& transport) noexcept override;

    // "clap.state": the bypass value and the persisted fields (clap_plugin_state.cpp).
    const void* extension(const char* id) noexcept override;
    bool save_state(const clap_ostream& stream) override;
    bool load_state(const clap_istream& stream) override;

    // The editor, made once with the plug-in; NULL in a build without it (then no "clap.gui").
    lowmoss::clap::Editor* editor() noexcept override { return editor_.get(); }

  private:
    TamberloClapPlugin(const clap_host* host, std::unique_ptr<TamberloPlugin> shell);

    std::unique_ptr<TamberloPlugin> shell_;
    // After the shell: the editor holds its params and shared state, and goes first.
    std::unique_ptr<lowmoss::clap::Editor> editor_;
};

}  // namespace tamberlo
