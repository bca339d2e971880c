/*
 * Answers the questions a plug-in puts to its host, from three process-wide variables and fixed
 * texts. The module reader sets the variables around its calls into a plug-in and sets them back
 * afterwards, so the callback needs no context passed to it.
 */
#include "scanner/vst2_host_callback.h"

#include <cstring>
#include <string_view>

namespace zorvant::vst2 {

namespace {

// No buffer length is passed, so the caller's buffer must hold the text and its terminator: 7
// characters write 8 bytes.
std::intptr_t writeText(void *ptr, std::string_view text) {
    // A plug-in that passes no buffer gets no answer rather than a write through null.
    if (ptr == nullptr) {
        return 0;
    }
    char *buffer = static_cast<char *>(ptr);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return 1;
}

} // namespace

std::string &SHostLanguage() {
    static std::string language;
    return language;
}

std::int32_t &SHostVersionCode() {
    static std::int32_t code = 0;
    return code;
}

std::int64_t &SCurrentPluginId() {
    static std::int64_t id = 0;
    return id;
}

// The match is exact and the number is the position plus one: "FR" at index 2 gives 3, while "fr"
// gives 0.
std::int32_t SVst2LanguageCode(const std::string &language) {
    static constexpr std::string_view kCodes[] = {"EN", "DE", "FR", "IT", "ES", "JA"};
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kCodes)); ++i) {
        if (language == kCodes[i]) {
            return i + 1;
        }
    }
    return 0;
}

// A plug-in may call this before its entry has returned a record, so no answer depends on the
// effect pointer.
std::intptr_t SVst2HostCallback(AEffect *, std::int32_t opcode, std::int32_t, std::intptr_t, void *ptr, float) {
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterCurrentId:
        return static_cast<std::intptr_t>(SCurrentPluginId());
    case audioMasterGetVendorString:
        return writeText(ptr, "Zorvant");
    case audioMasterGetProductString:
        return writeText(ptr, "Oxil");
    case audioMasterGetVendorVersion:
        return SHostVersionCode() / 10;
    case audioMasterCanDo:
        return ptr != nullptr && std::strcmp(static_cast<const char *>(ptr), "shellCategory") == 0 ? 10 : 0;
    case audioMasterGetLanguage:
        return SVst2LanguageCode(SHostLanguage());
    default:
        return 0;
    }
}

} // namespace zorvant::vst2
