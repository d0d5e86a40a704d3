#include "system/DesktopFlag.h"

#include <gio/gio.h>

#include <memory>

namespace sentora {
namespace {

struct SchemaRelease {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct KeyRelease {
    void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};
struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

// Read here rather than by the gsettings tool: the views wait for these answers before the main
// window's first frame, and starting a program takes longer than the read itself. GSettings
// aborts the process on a schema or key it does not know, so both are looked up first.
std::optional<bool> desktopFlag(const char* schema, const char* key) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return std::nullopt;
    const std::unique_ptr<GSettingsSchema, SchemaRelease> found(g_settings_schema_source_lookup(source, schema, TRUE));
    if (!found || !g_settings_schema_has_key(found.get(), key)) return std::nullopt;
    const std::unique_ptr<GSettingsSchemaKey, KeyRelease> described(g_settings_schema_get_key(found.get(), key));
    if (!g_variant_type_equal(g_settings_schema_key_get_value_type(described.get()), G_VARIANT_TYPE_BOOLEAN)) {
        return std::nullopt;
    }
    const std::unique_ptr<GSettings, ObjectRelease> settings(g_settings_new_full(found.get(), nullptr, nullptr));
    return g_settings_get_boolean(settings.get(), key) != FALSE;
}

}  // namespace sentora
