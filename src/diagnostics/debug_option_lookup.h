#pragma once
// The debug options are kept by the application environment, a layer above this one. Logging start-up
// and the assertion-mode reader look options up through this hook, which the environment installs when
// it loads its options; until then every option reads as absent.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TDebugOptionValue {
    std::string mText;                // what follows '=' on the option's token, "" without one
    std::vector<std::string> mValues; // mText split at ','
};

// Answers the last definition of the name (case-insensitive); nothing when the option is absent or
// the options are not loaded or empty.
using TDebugOptionLookup = std::optional<TDebugOptionValue> (*)(std::string_view name);

void SInstallDebugOptionLookup(TDebugOptionLookup lookup);
std::optional<TDebugOptionValue> SLookupDebugOption(std::string_view name);
