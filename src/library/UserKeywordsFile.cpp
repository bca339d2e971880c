/*
 * Keeps a list of keyword paths in a text file, one per line, and changes it by reading, editing
 * and rewriting the whole. The SAdd, SRemove and SRename functions only build an edit;
 * SEditUserKeywordsFile applies it to the loaded list and saves the result. Loading and saving
 * both go through SUserKeywordsFilePath, so they agree on the file name.
 */
#include "library/UserKeywordsFile.h"

#include "diagnostics/log_line.h"
#include "library/KeywordPaths.h"
#include "shared/base/AFileTypes.h"
#include "shared/base/TException.h"
#include "shared/string/case_mapping.h"
#include "streams/FileUtilities.h"
#include "streams/LFile.h"
#include "streams/WholeFileFunctions.h"

#include <algorithm>

namespace fs = zorvant::filesystem;

fs::path SUserKeywordsFilePath(const fs::path &path) { return SWithFileTypeExtension(path, AFileTypes::kTextFileType); }

std::vector<TString> SLoadUserKeywordsFile(const fs::path &path) {
    // The name that is read is the one looked at: a file "x" beside a missing "x.txt" is no file here.
    const fs::path file = SUserKeywordsFilePath(path);
    if (path.empty() || !SIsRegularFile(file))
        return {};
    try {
        return SRemoveInvalidKeywordPaths(SReadTextFileLines(file));
    } catch (const TException &exception) {
        zorvant::logging::openLine(zorvant::logging::kError, "default")
            << "Database: Couldn't load user keywords file: " << exception.GetMessage();
        return {};
    }
}

// Every path gets a line end, the last one too: "a" and "b" become "a\nb\n", and an empty list
// gives an empty text.
void SSaveUserKeywordsFile(const fs::path &path, const std::vector<TString> &keywordPaths) {
    TString text;
    // Readers drop one byte-order mark at the start: a first line that begins with one keeps it so.
    if (!keywordPaths.empty() && !keywordPaths.front().IsEmpty() && keywordPaths.front().View().front() == u'\uFEFF')
        text += u"\uFEFF";
    for (const TString &keywordPath : keywordPaths) {
        text += keywordPath;
        text += u"\n";
    }
    SWriteTextFile(SUserKeywordsFilePath(path), text, false);
}

TUserKeywordsEdit SAddUserKeywordEdit(TString keywordPath) {
    // The path is captured by value because the edit runs after this function has returned.
    return [keywordPath = std::move(keywordPath)](std::vector<TString> &keywordPaths) {
        const bool known = std::any_of(keywordPaths.begin(), keywordPaths.end(), [&](const TString &entry) {
            // Equality is that of compare_logical, not of the raw units; a path it finds equal to
            // an entry is not added again, and the entry keeps its spelling.
            return zorvant::string::compare_logical(entry.View(), keywordPath.View()) == 0;
        });
        if (!known)
            keywordPaths.push_back(keywordPath);
    };
}

TUserKeywordsEdit SRemoveUserKeywordEdit(TString keywordPath) {
    return [keywordPath = std::move(keywordPath)](std::vector<TString> &keywordPaths) {
        // Removes the whole branch: the path itself and the entries below it.
        std::erase_if(keywordPaths, [&](const TString &entry) { return SIsKeywordPathAtOrBelow(keywordPath, entry); });
    };
}

TUserKeywordsEdit SRenameUserKeywordEdit(TString keywordPath, TString newName, int levelIndex) {
    return [keywordPath = std::move(keywordPath), newName = std::move(newName),
            levelIndex](std::vector<TString> &keywordPaths) {
        keywordPaths = SRenameKeywordPaths(keywordPaths, keywordPath, newName, levelIndex);
    };
}

void SEditUserKeywordsFile(const fs::path &path, const TUserKeywordsEdit &edit) {
    // A missing file loads as an empty list, so the first keyword needs no special case. Paths
    // that loading drops as invalid are not written back.
    std::vector<TString> keywordPaths = SLoadUserKeywordsFile(path);
    edit(keywordPaths);
    SSaveUserKeywordsFile(path, keywordPaths);
}
