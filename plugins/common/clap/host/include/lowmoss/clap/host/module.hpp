// A loaded plug-in module and its clap_entry.
#pragma once

#include <filesystem>
#include <memory>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::clap::host {

class Module {
  public:
    // Loads the module (its own symbols kept local) and finds the exported `clap_entry`.
    static Result<std::unique_ptr<Module>> load(const std::filesystem::path& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const clap_plugin_entry& entry() const noexcept { return *entry_; }
    const std::filesystem::path& path() const noexcept { return path_; }

    // Looks up any exported data or function symbol (NULL when it is not exported).
    void* symbol(const char* name) const noexcept;

  private:
    Module(void* handle, const clap_plugin_entry* entry, std::filesystem::path path) noexcept
        : handle_(handle), entry_(entry), path_(std::move(path)) {}

    void* handle_;
    const clap_plugin_entry* entry_;
    std::filesystem::path path_;
};

}  // namespace lowmoss::clap::host
