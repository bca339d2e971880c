/*
 * Applies version steps to a node tree. RunSteps filters the entries by version and starts Visit
 * again from the root for each one that remains, so one step has covered the whole tree before the
 * next begins. EntriesOf cuts a small table out of the registrations for the first overload.
 */
#include "step_runner.h"

#include "document/versions/TVersionStepTable.h"
#include "document/versions/VersionStepRegistrations.h"

#include <algorithm>

namespace step_testing {
namespace {

using NDocumentVersions::TVersionStep;

void Visit(const TVersionStep &entry, LAbstractNode &node, LAbstractNode &root) {
    if (entry.Names(node.ClassId()))
        entry.mStep(&node, &root);
    // Held, not walked in place: a step below may change the lists above it.
    std::vector<TPtr<LAbstractNode>> members;
    for (const LAbstractNode::TMember *member : node.Members())
        members.emplace_back(member->Node());
    for (const TPtr<LAbstractNode> &member : members)
        Visit(entry, *member, root);
}

} // namespace

void RunSteps(const std::vector<TVersionStep> &entries, LAbstractNode &root, std::int32_t stampedVersion,
              std::int32_t lastVersion) {
    const TPtr<LAbstractNode> held(&root);
    for (const TVersionStep &entry : entries) {
        // The stamp is exclusive and the last version inclusive: stamp 11 with last 12 leaves only
        // version 12.
        if (entry.mVersion <= stampedVersion || entry.mVersion > lastVersion || entry.IsMarker())
            continue;
        Visit(entry, root, root);
    }
}

void RunSteps(LAbstractNode &root, std::int32_t stampedVersion, std::int32_t lastVersion) {
    NDocumentVersions::InitVersionSteps();
    RunSteps(NDocumentVersions::SVersionStepTable().Entries(), root, stampedVersion, lastVersion);
}

std::vector<TVersionStep> EntriesOf(std::initializer_list<std::int32_t> versions) {
    std::vector<TVersionStep> entries;
    // The result follows the order of the registrations, not that of the argument. A version with
    // several registrations gives an entry for each, and one with none is passed over without an
    // error.
    for (const NDocumentVersions::TStepRegistration &registration : NDocumentVersions::SVersionStepRegistrations()) {
        if (std::find(versions.begin(), versions.end(), registration.mVersion) == versions.end())
            continue;
        if (registration.mStep != nullptr)
            entries.emplace_back(registration.mVersion, registration.mStep, registration.mClasses);
        else
            entries.emplace_back(registration.mVersion);
    }
    return entries;
}

} // namespace step_testing
