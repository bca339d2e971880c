#pragma once
// Handing web links to the system's opener, and two plain file operations. The application set-up makes
// SShellOpen the handler of the link schemes "http", "https" and "mailto"; only those go to the opener
// (xdg-open), started with the link as its one argument and never through a shell. In an acceptance-
// test run nothing is opened: the requests are recorded for the test to read back.

#include "shared/base/TString.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Throws TException (AAppLauncher::sErrorCantOpenUrl) when the link cannot be opened.
void SShellOpen(const TString &target);
// The same without the acceptance-test check.
void SShellOpenDirect(const TString &target);
// Throws for the shell results of the error table; returns for every other value.
void SCheckShellExecuteResult(std::int32_t result, const TString &target);
// The error text of a shell result, empty for a value outside the table.
const char *SShellErrorText(std::int32_t result);
std::vector<TString> &SRecordedShellRequests();
// The link schemes (lower case) that SShellOpen hands to the opener.
std::set<std::string> &SShellOpenSchemes();
// The opener program; tests put a program of their own in its place.
std::string &SShellOpener();

// The values the Windows shell answers, which the error texts are keyed by; above 32 is success.
inline constexpr std::int32_t kShellSuccess = 42;
inline constexpr std::int32_t kShellFileNotFound = 2;
inline constexpr std::int32_t kShellNoAssociation = 31;

bool SDeleteFile(const std::u16string &path);
// Fails when the target exists; a move to another filesystem copies and flushes.
bool SMoveFile(const std::u16string &from, const std::u16string &to);
