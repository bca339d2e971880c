#pragma once
// Tables of cases for one step function: the tree before the step, the tree it must leave and the
// error it must raise, in the tree texts of tree_text.h. Each case runs twice, on trees of its own:
// the step called directly with the node and the tree as root, and the table's registrations of the
// step's versions run over the tree as the document reader runs them.

#include "document/TVersionStep.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace step_testing {

struct TStepCase {
    TStepCase(std::string before, std::string after = std::string(), std::string error = "no error")
        : mBefore(std::move(before)), mAfter(std::move(after)), mError(std::move(error)) {}

    // The direct call gets the node at the path below the tree.
    TStepCase &At(std::string path) {
        mNodePath = std::move(path);
        return *this;
    }
    // For a tree that holds several nodes that the runner would hand the step.
    TStepCase &DirectOnly() {
        mThroughRunner = false;
        return *this;
    }

    std::string mBefore;
    // Empty: the tree stays as it was.
    std::string mAfter;
    // The document error, "no error" when the step must pass. A step that fails keeps what it wrote,
    // so mAfter is checked after an error too.
    std::string mError;
    // Empty for the tree itself.
    std::string mNodePath;
    bool mThroughRunner = true;
};

void ExpectStepCases(NDocumentVersions::TStepFunction *step, std::initializer_list<std::int32_t> versions,
                     const std::vector<TStepCase> &cases);

// The document error of a member that the path needs and the node lacks.
std::string MissingMember(const std::string &member, const std::string &className);

// The cases of a step that remaps the events of the node's member through the table: every old value
// (a float one with a fraction, which the remap drops) to its entry, and the values just past each end
// to the range error.
std::vector<TStepCase> RemapEventCases(const std::string &className, const std::string &member,
                                       const std::vector<std::int32_t> &table, bool floats);

} // namespace step_testing
