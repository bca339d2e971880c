#pragma once
// The version-step table: every change of the documents' stored form, in ascending version order.
// The process-wide table is built once on the main thread at start-up and only read afterwards; the
// document writers stamp versions from it, and the readers ask it which array elements a step may
// need as nodes of their own.
//
// The table only registers and answers; it never runs a step. A runner upgrading a document stamped
// V applies, in ascending order up to CurrentVersion, the step of every entry above V to every node
// of the entry's classes, with the document's root. The registrations are those of
// VersionStepRegistrations.h.

#include "document/TVersionStep.h"

#include <map>
#include <vector>

namespace NDocumentVersions {

class TVersionStepTable {
public:
    // Appends {version, the parsed class list, step}. The order is the order of the calls, unchecked.
    void AddStep(int version, TStepFunction *step, const char *classList);
    // A version-only entry. Following another version-only entry it takes that entry's place, so a
    // run of markers leaves one entry carrying the last version.
    void AddMarker(int version);
    // The marker of a host release, which opens its run of composed versions: (10 * major + minor) * 100.
    void AddMarker(int major, int minor) { AddMarker((10 * major + minor) * 100); }

    // The version of the last entry, of either kind; 0 for an empty table.
    int CurrentVersion() const;
    // The version of the newest entry that lists a class of the set; 0 when none does.
    int NewestVersionFor(const TClassSet &classes) const;
    // Whether any entry lists the class id. The answers are kept per id, as the readers ask for
    // every array they meet; the table is complete before the first question.
    bool HasSteps(const TClassId &id);

    const std::vector<TVersionStep> &Entries() const noexcept { return mEntries; }

private:
    std::vector<TVersionStep> mEntries;
    std::map<TClassId, bool> mHasStepsAnswers;
};

// The process-wide table and its registrations.
TVersionStepTable &SVersionStepTable();

void AddVersionStep(int version, TStepFunction *step, const char *classList);
void AddVersionMarker(int version);
// The marker of host release major.minor, which opens its run of composed versions: 12 and 0 give
// 12000. AddHostVersionMarker is the same registration under the document layer's name.
void AddVersionMarker(int major, int minor);
void AddHostVersionMarker(int major, int minor);
int CurrentVersion();
int NewestVersionFor(const TClassSet &classes);
bool HasVersionSteps(const TClassId &id);

} // namespace NDocumentVersions
