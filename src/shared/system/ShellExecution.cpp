/*
 * Opens links through an external program and reports failures in the terms of the Windows shell.
 * SShellOpen either records the request or passes it to SShellOpenDirect, which encodes spaces,
 * checks the scheme, starts the opener and turns its errno into a shell result.
 * SCheckShellExecuteResult then throws if that result has an entry in the error table. The request
 * list, the schemes and the opener are function-local statics handed out by reference, so callers
 * can change them, and no lock guards such changes.
 */
#include "shared/system/ShellExecution.h"

#include "platform/child_process.h"
#include "platform/file_move.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/SFormat.h"
#include "shared/base/TException.h"
#include "shared/string/utf_conversion.h"
#include "shared/system/SystemRegistry.h"

#include <cerrno>

namespace {

struct TShellError {
    std::int32_t mResult;
    const char *mText;
};

constexpr TShellError kShellErrors[] = {
    {0, "The operating system is out of memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied access to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The application file is invalid."},
    {26, "A sharing violation occurred."},
    {27, "The file name association is incomplete or invalid."},
    {28, "The DDE transaction could not be completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
    {31, "There is no application associated with the given file name extension."},
    {32, "The specified dynamic-link library was not found."},
};

// The scheme of a link, lower-cased; empty when the text does not begin with one.
std::string SchemeOf(const std::string &target) {
    const auto colon = target.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = target[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return {};
        scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return scheme;
}

std::int32_t ShellResultOfErrno(int error) {
    switch (error) {
    case 0:
        return kShellSuccess;
    case ENOENT:
        return kShellFileNotFound;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
        return 8;
    case ENOEXEC:
        return 11;
    default:
        // 0 has an entry in the error table, so an errno without a case of its own still ends in
        // an exception instead of passing as success.
        return 0;
    }
}

// The shell's place: only links of the registered schemes reach the opener, as its single argument.
std::int32_t OpenWithOpener(const TString &target) {
    const std::string link = target.ToStdString();
    // Lower-casing in SchemeOf makes this lookup independent of the link's spelling, provided that
    // the registered schemes are lower case. A plain path has no scheme and is answered with 31
    // without starting a process.
    if (!SShellOpenSchemes().contains(SchemeOf(link)))
        return kShellNoAssociation;
    return ShellResultOfErrno(zorvant::platform::spawn_detached(SShellOpener(), {link}));
}

} // namespace

const char *SShellErrorText(std::int32_t result) {
    for (const auto &error : kShellErrors)
        if (error.mResult == result)
            return error.mText;
    return "";
}

void SCheckShellExecuteResult(std::int32_t result, const TString &target) {
    const char *text = SShellErrorText(result);
    // Success needs no test of its own: 42 is not in the table, so its text is empty.
    if (*text == '\0')
        return;
    throw TException(NTexts::AAppLauncher::sErrorCantOpenUrl, target, TString(text));
}

void SShellOpenDirect(const TString &target) {
    // The encoded form is used for both the opener and the exception, so an error names the link
    // as it was really passed on.
    const TString encoded = SUrlEncodeSpaces(target);
    SCheckShellExecuteResult(OpenWithOpener(encoded), encoded);
}

void SShellOpen(const TString &target) {
    if (!SIsNotAcceptanceTestRun()) {
        // The request is recorded as the caller gave it, before spaces are encoded and without a
        // scheme check.
        SRecordedShellRequests().push_back(target);
        return;
    }
    SShellOpenDirect(target);
}

std::vector<TString> &SRecordedShellRequests() {
    static std::vector<TString> requests;
    return requests;
}

std::set<std::string> &SShellOpenSchemes() {
    static std::set<std::string> schemes = {"http", "https", "mailto"};
    return schemes;
}

std::string &SShellOpener() {
    static std::string opener = "xdg-open";
    return opener;
}

bool SDeleteFile(const std::u16string &path) {
    // The platform call answers 0 for success; the reason for a failure is not passed on.
    return zorvant::platform::delete_file(zorvant::string::utf16_to_utf8(path)) == 0;
}

bool SMoveFile(const std::u16string &from, const std::u16string &to) {
    return zorvant::platform::move_file_no_replace(zorvant::string::utf16_to_utf8(from),
                                                   zorvant::string::utf16_to_utf8(to)) == 0;
}
