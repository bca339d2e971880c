#pragma once
// The runner of the version-step tests, so that a step is tested both on its own and inside the table.
// Nothing in the system runs the table over a document: the readers read an older document into a
// node tree and stop there. The runner keeps the order that the steps rely on (a node before the
// nodes below it, see VersionSteps368And369.h).

#include "document/LAbstractNode.h"
#include "document/TVersionStep.h"

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace step_testing {

// Upgrades the tree of a document stamped with the version: every entry whose version is above the
// stamp and not above the last version, in the order of the entries (ascending versions); for each, its
// step on every node of one of the entry's classes, the root first and each node before the nodes
// below it, with the tree's root as the step's root. A node's members are taken when its step has
// run, so members the step adds are visited and members it removes are not; a node that a later step
// takes out of the tree is still visited. Version-only entries run nothing; a stamp at or above the
// last version runs nothing. A step's error ends the run and keeps what was rewritten.
void RunSteps(const std::vector<NDocumentVersions::TVersionStep> &entries, LAbstractNode &root,
              std::int32_t stampedVersion, std::int32_t lastVersion = INT32_MAX);
// The same over the process-wide table, built as start-up builds it.
void RunSteps(LAbstractNode &root, std::int32_t stampedVersion, std::int32_t lastVersion = INT32_MAX);

// The table's entries of the registrations of those versions, each with its step and its classes as
// the table makes them: a table of a few steps for the runner.
std::vector<NDocumentVersions::TVersionStep> EntriesOf(std::initializer_list<std::int32_t> versions);

} // namespace step_testing
