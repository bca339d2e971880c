/*
 * Registrations append to one vector and the queries read it back; the free functions at the end
 * forward to a single process-wide instance. Nothing here sorts, so both version queries rely on
 * the registrations having come in ascending order. HasSteps keeps its answers and no later
 * registration clears them, so an id asked about too early would keep a stale answer.
 */
#include "document/versions/TVersionStepTable.h"

#include <algorithm>

namespace NDocumentVersions {

void TVersionStepTable::AddStep(int version, TStepFunction *step, const char *classList) {
    mEntries.emplace_back(version, step, classList);
}

void TVersionStepTable::AddMarker(int version) {
    // Markers 100, 101 and 102 in a row leave one entry with version 102; a step registered
    // between two markers keeps both.
    if (!mEntries.empty() && mEntries.back().IsMarker()) {
        mEntries.back().mVersion = version;
        return;
    }
    mEntries.emplace_back(version);
}

int TVersionStepTable::CurrentVersion() const { return mEntries.empty() ? 0 : mEntries.back().mVersion; }

int TVersionStepTable::NewestVersionFor(const TClassSet &classes) const {
    // The search runs from the back and stops at the first match, which is the highest version
    // only while the entries ascend.
    const auto newest = std::find_if(mEntries.rbegin(), mEntries.rend(),
                                     [&classes](const TVersionStep &entry) { return entry.Touches(classes); });
    return newest == mEntries.rend() ? 0 : newest->mVersion;
}

bool TVersionStepTable::HasSteps(const TClassId &id) {
    if (const auto known = mHasStepsAnswers.find(id); known != mHasStepsAnswers.end())
        return known->second;
    const bool listed =
        std::any_of(mEntries.begin(), mEntries.end(), [&id](const TVersionStep &entry) { return entry.Names(id); });
    // A negative answer is kept too, so an id without steps costs the full search only once.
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

void AddVersionMarker(int major, int minor) { SVersionStepTable().AddMarker(major, minor); }

void AddHostVersionMarker(int major, int minor) { AddVersionMarker(major, minor); }

int CurrentVersion() { return SVersionStepTable().CurrentVersion(); }

int NewestVersionFor(const TClassSet &classes) { return SVersionStepTable().NewestVersionFor(classes); }

bool HasVersionSteps(const TClassId &id) { return SVersionStepTable().HasSteps(id); }

} // namespace NDocumentVersions
