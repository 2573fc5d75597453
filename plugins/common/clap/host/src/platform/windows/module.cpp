// Loading a module with the Windows loader.
#include <windows.h>

#include <string>

#include "lowmoss/clap/host/module.hpp"
#include "lowmoss/windows_text.hpp"

namespace lowmoss::clap::host {

namespace {

FARPROC lookup(void* handle, const char* name) {
    return ::GetProcAddress(static_cast<HMODULE>(handle), name);
}

}  // namespace

Result<std::unique_ptr<Module>> Module::load(const std::filesystem::path& path) {
    // The wide name, so a folder named José loads too.
    HMODULE handle = ::LoadLibraryW(path.c_str());
    if (handle == nullptr) {
        return make_error("cannot load " + path.string() + ": " +
                          lowmoss::windows::error_text(::GetLastError()));
    }
    // clap_entry is a data symbol: GetProcAddress gives its address.
    const auto* entry = reinterpret_cast<const clap_plugin_entry*>(lookup(handle, "clap_entry"));
    if (entry == nullptr) {
        ::FreeLibrary(handle);
        return make_error(path.string() + " exports no clap_entry");
    }
    return std::unique_ptr<Module>(new Module(handle, entry, path));
}

Module::~Module() {
    if (handle_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Module::symbol(const char* name) const noexcept {
    return reinterpret_cast<void*>(lookup(handle_, name));
}

}  // namespace lowmoss::clap::host
