#pragma once
// The comparison report: where a deep comparison of document values records its first difference.
// The caller owns it and passes it down; a caller that wants only a yes or no passes null, and every
// comparison then records nothing. The node tree names it LAbstractNode::TDifference.

#include "shared/base/TString.h"

#include <cstdint>
#include <vector>

struct TDifference {
    // Empty until a difference is found.
    TString mMessage;
    // Where it was found: the stack at that moment.
    std::vector<TString> mPath;
    // The path of the comparison in progress, outermost first.
    std::vector<TString> mStack;

    void Fail(const TString &message);
};

// One element of the comparison path for as long as it lives. Without a report it does nothing, and
// the position form does not even build its text.
class TDifferencePathScope {
public:
    TDifferencePathScope(TDifference *difference, const TString &element);
    // The element is the position as decimal text.
    TDifferencePathScope(TDifference *difference, std::int32_t position);
    ~TDifferencePathScope();
    TDifferencePathScope(const TDifferencePathScope &) = delete;
    TDifferencePathScope &operator=(const TDifferencePathScope &) = delete;

private:
    TDifference *mDifference;
};
