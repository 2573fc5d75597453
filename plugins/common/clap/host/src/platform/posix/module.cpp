// Loading a module with the POSIX dynamic loader.
#include <dlfcn.h>

#include "lowmoss/clap/host/module.hpp"

namespace lowmoss::clap::host {

Result<std::unique_ptr<Module>> Module::load(const std::filesystem::path& path) {
    // RTLD_NOW resolves every symbol during dlopen, so an unresolved dependency fails here with
    // dlerror text; RTLD_LOCAL keeps the module's symbols out of lookups by later-loaded modules.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        return make_error(std::string("cannot load ") + path.string() + ": " +
                          (why != nullptr ? why : "unknown"));
    }
    const auto* entry = static_cast<const clap_plugin_entry*>(::dlsym(handle, "clap_entry"));
    if (entry == nullptr) {
        ::dlclose(handle);
        return make_error(path.string() + " exports no clap_entry");
    }
    return std::unique_ptr<Module>(new Module(handle, entry, path));
}

Module::~Module() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

void* Module::symbol(const char* name) const noexcept {
    return ::dlsym(handle_, name);
}

}  // namespace lowmoss::clap::host
