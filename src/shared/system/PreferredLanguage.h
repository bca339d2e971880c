#pragma once
// The user's preferred interface language, which the per-language texts follow.

#include <string>

// The user's first interface language as a tag such as "en-US"; empty when none is set.
const std::string &SGetPreferredUILanguage();
const char *SPreferredUILanguageText();
