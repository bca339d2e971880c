/*
 * Gives plug-in load failures their own standard error category, so that they travel as
 * std::error_code beside system errors. A code holds the enumerator's number and a reference to
 * the single category object, which turns the number into text on request.
 */
#include "scanner/plugin_error.h"

namespace zorvant::plugins {

const char *PluginErrorCategory::name() const noexcept { return "plugin"; }

std::string PluginErrorCategory::message(int value) const {
    switch (static_cast<PluginError>(value)) {
    case PluginError::kFunctionNotPublished:
        return "Plugin doesn't publish a function";
    case PluginError::kNoMainFunction:
        return "Plugin doesn't have a main function";
    case PluginError::kNoEffect:
        return "the plugin main function didn't return an AEffect";
    case PluginError::kInvalidSignature:
        return "plugin has an invalid signature";
    case PluginError::kLoadFailed:
        return "couldn't load plugin";
    case PluginError::kBadBundleLayout:
        return "bad bundle layout";
    }
    // Reached by any number without a case, 0 included.
    return "Unknown error code: " + std::to_string(value);
}

const PluginErrorCategory &pluginCategory() {
    // Error categories compare by address, so every code must refer to this one object.
    static const PluginErrorCategory category;
    return category;
}

std::error_code make_error_code(PluginError error) { return {static_cast<int>(error), pluginCategory()}; }

} // namespace zorvant::plugins
