#pragma once
// Helpers of the node tree tests: the message of a document error alone, and trees built in a line.

#include "document/LAbstractNode.h"
#include "document_stream_device.h"
#include "shared/base/RegisteredTexts.h"

#include <string>

namespace node_testing {

// The $2 of the document error the operation throws, "no error" when it throws none.
template <class F> std::string NodeError(F &&operation) {
    const document_testing::TTextContentScope message(NTexts::ACompound::sErrorDocumentCorruptWhileReading, "$2");
    return document_testing::ErrorOf(std::forward<F>(operation));
}

inline TPtr<LAbstractNode> Compound(const char *className) {
    return LAbstractNode::CreateNamed(TString(className), NNodeKind::kCompound);
}

} // namespace node_testing
