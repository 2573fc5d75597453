// The plug-in's two persisted fields: "editor" (the window size) and "tamberlo-settings".
#include "editor_field.hpp"
#include "tamberlo/plugin/params.hpp"

namespace tamberlo {

lowmoss::clap::PersistedFields TamberloParams::save_fields() const {
    lowmoss::clap::PersistedFields fields;
    fields.emplace(kEditorField, editor_field_json(editor_size->current()));
    fields.emplace(kSettingsField, settings.copy().to_json());
    return fields;
}

void TamberloParams::restore_fields(const lowmoss::clap::PersistedFields& fields) {
    // A field that cannot be read is ignored on its own: the other still applies.
    for (const auto& [key, text] : fields) {
        if (key == kEditorField) {
            if (auto size = parse_editor_field(text)) editor_size->set_current(*size);
        } else if (key == kSettingsField) {
            if (auto restored = Settings::from_json(text); restored.ok())
                settings.replace(std::move(restored.value()));
        }
    }
}

}  // namespace tamberlo
