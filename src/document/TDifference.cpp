/*
 * Records where a comparison failed: path scopes push and pop elements on the report's stack as
 * the comparison descends and returns, and Fail saves a snapshot.
 */
#include "document/TDifference.h"

void TDifference::Fail(const TString &message) {
    mMessage = message;
    // Copied because the enclosing scopes empty the stack as they end; another Fail would
    // overwrite both message and path.
    mPath = mStack;
}

TDifferencePathScope::TDifferencePathScope(TDifference *difference, const TString &element) : mDifference(difference) {
    if (mDifference != nullptr)
        mDifference->mStack.push_back(element);
}

TDifferencePathScope::TDifferencePathScope(TDifference *difference, std::int32_t position) : mDifference(difference) {
    if (mDifference != nullptr)
        mDifference->mStack.push_back(TString::FromInt(position));
}

TDifferencePathScope::~TDifferencePathScope() {
    // This removes the last element, whichever it is, so scopes must end in reverse order of their
    // creation.
    if (mDifference != nullptr)
        mDifference->mStack.pop_back();
}
