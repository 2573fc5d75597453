// The fixture of tests that drive the built Tamberlo.clap through the ABI: the module is loaded once
// per suite, and each test runs inside its own entry init/deinit with a fresh fake host.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/host/module.hpp"
#include "lowmoss/clap/host/session.hpp"

namespace tamberlo::testing {

inline constexpr const char* kTamberloId = "com.lowmoss-works.tamberlo";

class ModuleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A Tamberlo instance made through the factory and initialized; empty when either step fails.
    std::unique_ptr<lowmoss::clap::host::PluginHandle> make_plugin();

    static lowmoss::clap::host::Module* module_;
    lowmoss::clap::host::FakeHost host_;
    std::unique_ptr<lowmoss::clap::host::EntrySession> session_;
};

}  // namespace tamberlo::testing
