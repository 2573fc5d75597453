/*
 * Loads the plug-in binary once per suite into a static module that lives until suite teardown,
 * gives each test a fresh entry session, and builds initialized plug-in instances against the
 * fixture's host.
 */
#include "support/module_fixture.hpp"

#include <utility>

namespace tamberlo::testing {

#ifdef TAMBERLO_CLAP_PATH
lowmoss::clap::host::Module* ModuleTest::module_ = nullptr;

void ModuleTest::SetUpTestSuite() {
    if (module_ != nullptr) return;
    auto loaded = lowmoss::clap::host::Module::load(TAMBERLO_CLAP_PATH);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    // Ownership moves to the raw static pointer, which TearDownTestSuite deletes and resets.
    module_ = std::move(loaded.value()).release();
}

void ModuleTest::TearDownTestSuite() {
    delete module_;
    module_ = nullptr;
}

void ModuleTest::SetUp() {
    // A failed suite load leaves the module null, so each test stops here instead of dereferencing
    // it.
    ASSERT_NE(module_, nullptr);
    session_ = std::make_unique<lowmoss::clap::host::EntrySession>(module_->entry(), TAMBERLO_CLAP_PATH);
    ASSERT_TRUE(session_->initialized());
}

std::unique_ptr<lowmoss::clap::host::PluginHandle> ModuleTest::make_plugin() {
    auto plugin = lowmoss::clap::host::create_plugin(*session_, host_, kTamberloId);
    if (plugin == nullptr || !plugin->init()) return nullptr;
    return plugin;
}
#endif

}  // namespace tamberlo::testing
