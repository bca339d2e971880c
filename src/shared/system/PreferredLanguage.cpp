/*
 * Reads the preferred interface language on first use and keeps that answer for the process's
 * lifetime.
 */
#include "shared/system/PreferredLanguage.h"

#include "platform/proc_info.h"

const std::string &SGetPreferredUILanguage() {
    static const std::string language = zorvant::platform::preferred_ui_language();
    return language;
}

const char *SPreferredUILanguageText() { return SGetPreferredUILanguage().c_str(); }
