// The parameter record that the plug-in, the framework and the editor share: the bypass switch, the
// editor window's size and the live settings behind a reader-writer lock.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "lowmoss/clap/editor_size.hpp"
#include "lowmoss/clap/params.hpp"
#include "lowmoss/clap/state.hpp"
#include "tamberlo/core/settings.hpp"

namespace tamberlo {

inline constexpr lowmoss::clap::WindowSize kInitialEditorSize{1040, 680};
inline constexpr const char* kEditorField = "editor";
inline constexpr const char* kSettingsField = "tamberlo-settings";

// The live settings record. Readers copy it out under the read lock; writers replace or change it
// under the write lock. The audio thread never touches it.
class SharedSettings {
  public:
    Settings copy() const {
        std::shared_lock lock(mutex_);
        return settings_;
    }
    void replace(Settings settings) {
        std::unique_lock lock(mutex_);
        settings_ = std::move(settings);
    }
    // Runs `change` on the record under the write lock.
    template <typename Change>
    void modify(Change&& change) {
        std::unique_lock lock(mutex_);
        change(settings_);
    }

  private:
    mutable std::shared_mutex mutex_;
    Settings settings_;
};

class TamberloParams {
  public:
    static std::shared_ptr<TamberloParams> create();

    // The only host parameter: id "bypass", name "Bypass", off, flagged as the bypass parameter.
    lowmoss::clap::BoolParam bypass;
    std::shared_ptr<lowmoss::clap::EditorSize> editor_size;
    SharedSettings settings;

    // The host's parameter list: one entry, the bypass switch (each entry keeps the record alive).
    static std::vector<std::shared_ptr<lowmoss::clap::BoolParam>> parameter_list(
        const std::shared_ptr<TamberloParams>& params);

    // The persisted fields of the saved state (persisted_fields.cpp) [main-thread]: "editor" (the
    // current editor size) and "tamberlo-settings" (the settings' JSON, read under the read lock).
    lowmoss::clap::PersistedFields save_fields() const;
    // Applies each field it knows; a field that cannot be read is ignored and the others still apply.
    // Nothing is reported.
    void restore_fields(const lowmoss::clap::PersistedFields& fields);

    TamberloParams();
};

}  // namespace tamberlo
