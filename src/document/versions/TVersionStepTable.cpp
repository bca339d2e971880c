#include "document/versions/TVersionStepTable.h"

#include "document/versions/SParseClassIdList.h"

#include <algorithm>

namespace NDocumentVersions {

void TVersionStepTable::AddStep(int version, TStepFunction *step, const char *classList) {
    mEntries.push_back({version, SParseClassIdList(classList), step});
}

void TVersionStepTable::AddMarker(int version) {
    if (!mEntries.empty() && mEntries.back().mStep == nullptr) {
        mEntries.back().mVersion = version;
        return;
    }
    mEntries.push_back({version, {}, nullptr});
}

int TVersionStepTable::CurrentVersion() const { return mEntries.empty() ? 0 : mEntries.back().mVersion; }

int TVersionStepTable::NewestVersionFor(const TClassNameSet &classNames) const {
    const auto newest = std::find_if(mEntries.rbegin(), mEntries.rend(), [&classNames](const TVersionStep &entry) {
        return entry.MeetsClasses(classNames);
    });
    return newest == mEntries.rend() ? 0 : newest->mVersion;
}

bool TVersionStepTable::HasSteps(const TClassId &id) {
    if (const auto known = mHasStepsAnswers.find(id); known != mHasStepsAnswers.end())
        return known->second;
    const bool listed = std::any_of(mEntries.begin(), mEntries.end(),
                                    [&id](const TVersionStep &entry) { return entry.ContainsClass(id); });
    mHasStepsAnswers.emplace(id, listed);
    return listed;
}

TVersionStepTable &SVersionStepTable() {
    // Filled and asked on the main thread only, which alone uses the document layer.
    static TVersionStepTable table;
    return table;
}

void AddVersionStep(int version, TStepFunction *step, const char *classList) {
    SVersionStepTable().AddStep(version, step, classList);
}

void AddVersionMarker(int version) { SVersionStepTable().AddMarker(version); }

void AddVersionMarker(int a, int b) { SVersionStepTable().AddMarker(a, b); }

int CurrentVersion() { return SVersionStepTable().CurrentVersion(); }

int NewestVersionFor(const TClassNameSet &classNames) { return SVersionStepTable().NewestVersionFor(classNames); }

bool HasVersionSteps(const TClassId &id) { return SVersionStepTable().HasSteps(id); }

} // namespace NDocumentVersions
