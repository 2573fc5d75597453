// The module entry's init and deinit from many threads at once: each pair leaves the count where it
// was, and the factory is there exactly while some init is unmatched.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lowmoss/clap/host/module.hpp"

namespace {

TEST(EntryConcurrency, InitAndDeinitFromManyThreads) {
    auto module = lowmoss::clap::host::Module::load(TAMBERLO_CLAP_PATH);
    ASSERT_TRUE(module.ok()) << module.message();
    const clap_plugin_entry& entry = module.value()->entry();
    ASSERT_TRUE(entry.init(TAMBERLO_CLAP_PATH));  // held throughout: the factory never goes away

    std::atomic<int> missing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (!entry.init(TAMBERLO_CLAP_PATH)) missing.fetch_add(1);
                if (entry.get_factory(CLAP_PLUGIN_FACTORY_ID) == nullptr) missing.fetch_add(1);
                entry.deinit();
                if (entry.get_factory(CLAP_PLUGIN_FACTORY_ID) == nullptr) missing.fetch_add(1);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(missing.load(), 0);
    entry.deinit();
    EXPECT_EQ(entry.get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
}

}  // namespace
