#pragma once
// Why a plug-in module cannot be used, as a standard error code of the category "plugin". Failures
// that come from the operating system or from file operations keep their own categories.

#include <string>
#include <system_error>

namespace zorvant::plugins {

enum class PluginError : int {
    kFunctionNotPublished = 1,
    kNoMainFunction = 2,
    kNoEffect = 3,
    kInvalidSignature = 4,
    kLoadFailed = 5,
    kBadBundleLayout = 6,
};

class PluginErrorCategory final : public std::error_category {
public:
    const char *name() const noexcept override;
    // Values outside the table are described, never refused: "Unknown error code: 7".
    std::string message(int value) const override;
};

// The one instance; codes of this category compare by value because there is no other.
const PluginErrorCategory &pluginCategory();

std::error_code make_error_code(PluginError error);

} // namespace zorvant::plugins

template <> struct std::is_error_code_enum<zorvant::plugins::PluginError> : std::true_type {};
