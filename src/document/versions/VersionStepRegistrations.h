#pragma once
// The registrations of the version-step table: every version of the documents' stored form in
// ascending order, with the step function and the class list of each step. The table keeps one entry
// per step and one per run of version-only registrations, which reserve their number and rewrite
// nothing.

#include "document/TVersionStep.h"
#include "document/versions/TVersionStepTable.h"

#include <cstdint>
#include <span>

namespace NDocumentVersions {

struct TStepRegistration {
    std::int32_t mVersion;
    // Null for a version-only registration.
    TStepFunction *mStep;
    // The class names separated by commas, exactly as the table keeps them: a blank after a comma is
    // part of the next name. Null for a version-only registration.
    const char *mClasses;
};

// The 488 registrations, in version order.
std::span<const TStepRegistration> SVersionStepRegistrations();

// Makes every registration in the table, in order.
void SRegisterVersionSteps(TVersionStepTable &table);

// Builds the process-wide table. The document system's start-up calls it; only the first call makes
// the registrations, so a second start-up cannot append them again.
void InitVersionSteps();

} // namespace NDocumentVersions
