/*
 * Keeps a node's member iterator in a block from the framework allocator, owned by one handle at a
 * time. Moving hands the block over and leaves the source empty, so it is released once.
 */
#include "document/versions/TStepMemberRange.h"

#include "shared/base/AAllocatable.h"

#include <new>
#include <utility>

namespace NDocumentVersions {

TStepMemberRange::TStepMemberRange(const LAbstractNode &node)
    : mState(new (AAllocatable::operator new(sizeof(TState))) TState(node.Members())) {}

TStepMemberRange::TStepMemberRange(TStepMemberRange &&other) noexcept : mState(std::exchange(other.mState, nullptr)) {}

TStepMemberRange &TStepMemberRange::operator=(TStepMemberRange &&other) noexcept {
    // Without this test a self-move would release the state and leave the range ended.
    if (this != &other) {
        Release();
        mState = std::exchange(other.mState, nullptr);
    }
    return *this;
}

void TStepMemberRange::Next() noexcept {
    if (mState != nullptr && !mState->IsEnd())
        mState->Next();
}

void TStepMemberRange::Release() noexcept {
    if (mState == nullptr)
        return;
    // The iterator was built by placement new, so it is destroyed by hand before its block is
    // freed with the size it was allocated with.
    mState->~TState();
    AAllocatable::operator delete(mState, sizeof(TState));
    mState = nullptr;
}

TStepMemberRange SMemberRange(const LAbstractNode *node) {
    return node != nullptr ? TStepMemberRange(*node) : TStepMemberRange();
}

} // namespace NDocumentVersions
