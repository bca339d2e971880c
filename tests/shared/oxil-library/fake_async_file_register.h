/*
 * The overrides turn their arguments into text and pass them to Record, which joins them into a
 * line and appends it to mCalls, so a test checks both the content and the order of the calls
 * there. Those that return a value then hand back a public answer field, which the test fills
 * before it runs the front end. ReadMetadataForFile keeps its callback instead of running it, so
 * the test decides when, and with which path, a read completes. Nothing here changes the answers
 * or empties the log between calls.
 */
#pragma once
// A register for the front end's tests: it records every operation handed to it as one line, the
// operation's name followed by its arguments ("SetColor 7 3 1"), and answers what the test put into
// it. It is a framework object, so the front end can link it weakly. Lists are written "[1,2]",
// texts and paths as UTF-8, bools as 0 or 1, an empty optional as "-".

#include "shared/base/TForgetable.h"
#include "shared/oxil-library/IAsyncFileRegister.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TFakeAsyncFileRegister : public TForgetable, public IAsyncFileRegister {
public:
    void ReadMetadataForFile(const zorvant::filesystem::path &path,
                             const std::function<void(const zorvant::filesystem::path &)> &completion) override {
        Record("ReadMetadataForFile", {path.u8string()});
        // Held, not run: the read stays pending until the test invokes mCompletion. A second read
        // overwrites the first callback, so a test with two reads in flight must copy the first
        // one out in between.
        mCompletion = completion;
    }
    void AddOrUpdateFile(const zorvant::filesystem::path &path,
                         const zorvant::oxil_library::MetadataChanges &changes) override {
        // Only the number of changes is logged: two changes to a.wav give "AddOrUpdateFile a.wav
        // 2", whatever they contain.
        Record("AddOrUpdateFile", {path.u8string(), std::to_string(changes.mChanges.size())});
    }
    void UpdateCloudManagerData(const zorvant::filesystem::path &path, const TString &editSource, std::int32_t editDate,
                                const TString &songId, const TString &hashId, bool syncFlag,
                                const std::vector<TCloudReference> &references) override {
        // The references appear as a count, the last argument of the line; their contents can't be
        // checked through mCalls.
        Record("UpdateCloudManagerData",
               {path.u8string(), editSource.ToStdString(), std::to_string(editDate), songId.ToStdString(),
                hashId.ToStdString(), Bool(syncFlag), std::to_string(references.size())});
    }
    void SetColor(std::int32_t fileId, std::int32_t colorIndex, bool set) override {
        Record("SetColor", {std::to_string(fileId), std::to_string(colorIndex), Bool(set)});
    }
    void SetAllColors(std::int32_t fileId, std::int32_t colors) override {
        Record("SetAllColors", {std::to_string(fileId), std::to_string(colors)});
    }
    void SetFileKeywords(const std::vector<std::int32_t> &fileIds, const std::vector<TString> &newPaths,
                         const std::vector<TString> &oldPaths) override {
        Record("SetFileKeywords", {List(fileIds), List(newPaths), List(oldPaths)});
    }
    TUserKeywordsByFile SetPendingExportForKeywordFiles(std::int32_t keywordId) override {
        Record("SetPendingExportForKeywordFiles", {std::to_string(keywordId)});
        // Returned as a copy, so the same answer serves repeated calls until the test replaces it.
        return mUserKeywordsAnswer;
    }
    TKeywordRenames ApplyKeywordChanges(std::int32_t keywordId, const TString &oldPath,
                                        const TString &newName) override {
        Record("ApplyKeywordChanges", {std::to_string(keywordId), oldPath.ToStdString(), newName.ToStdString()});
        return mKeywordRenamesAnswer;
    }
    void FileRemoved(const zorvant::filesystem::path &path, std::int32_t fileId) override {
        Record("FileRemoved", {path.u8string(), std::to_string(fileId)});
    }
    std::int32_t IncrementUseCount(std::int32_t fileId) override {
        Record("IncrementUseCount", {std::to_string(fileId)});
        // The answer does not count up by itself: two calls in a row return the same number unless
        // the test changes it in between.
        return mUseCountAnswer;
    }
    void SetUseCount(std::int32_t fileId, std::int32_t count) override {
        Record("SetUseCount", {std::to_string(fileId), std::to_string(count)});
    }
    void StoreFileMetadataChanges(const TFileMetadataChanges &changes) override {
        // Of the whole change set only the path reaches the log.
        Record("StoreFileMetadataChanges", {changes.mPath.u8string()});
    }
    void UpdateAvailablePacks(const std::vector<TPackRecord> &packs) override {
        Record("UpdateAvailablePacks", {PackNames(packs)});
    }
    void UpdateUnavailablePacks(const std::vector<TPackRecord> &packs) override {
        Record("UpdateUnavailablePacks", {PackNames(packs)});
    }
    void ResetDeviceFolderVisibilityFlags(const std::vector<std::string> &deviceIds, std::int32_t visibility,
                                          std::optional<std::int32_t> productId) override {
        // The optional is read only when it holds a value, so a product id of 0 is logged as "0"
        // and stays distinct from the "-" of an absent one.
        Record("ResetDeviceFolderVisibilityFlags",
               {List(deviceIds), std::to_string(visibility), productId ? std::to_string(*productId) : "-"});
    }

    // One line per call, oldest first. A test interested only in a later step clears it
    // beforehand.
    std::vector<std::string> mCalls;
    // The answers of the operations that return something.
    std::int32_t mUseCountAnswer = 0;
    TUserKeywordsByFile mUserKeywordsAnswer;
    TKeywordRenames mKeywordRenamesAnswer;
    // The completion of the last ReadMetadataForFile, for the test to call.
    std::function<void(const zorvant::filesystem::path &)> mCompletion;

private:
    // Arguments are joined by one space and not quoted, so a path "my file" looks like two
    // arguments, and an empty text leaves two spaces in a row.
    void Record(const char *operation, const std::vector<std::string> &arguments) {
        std::string line = operation;
        for (const std::string &argument : arguments)
            line += " " + argument;
        mCalls.push_back(line);
    }
    static std::string Bool(bool value) { return value ? "1" : "0"; }
    static std::string Text(std::int32_t value) { return std::to_string(value); }
    static std::string Text(const TString &value) { return value.ToStdString(); }
    static std::string Text(const std::string &value) { return value; }
    // The element type selects the Text overload, so ids, TStrings and std::strings share this
    // template; a type that converts to none of them needs an overload of its own. The values 1
    // and 2 give "[1,2]", an empty vector "[]".
    template <class T> static std::string List(const std::vector<T> &values) {
        std::string text = "[";
        for (const T &value : values)
            text += (text.size() > 1 ? "," : "") + Text(value);
        return text + "]";
    }
    // Reduces each record to its name and keeps the order, so packs A and B are logged as "[A,B]";
    // differences in other fields do not show.
    static std::string PackNames(const std::vector<TPackRecord> &packs) {
        std::vector<TString> names;
        for (const TPackRecord &pack : packs)
            names.push_back(pack.mName);
        return List(names);
    }
};
