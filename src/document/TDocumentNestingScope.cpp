/*
 * Keeps a nesting depth and a stack of the compound models being read, and throws when a level
 * goes too deep or a compound recurs. Each scope remembers the stack size and run start it found,
 * and its destructor puts them back, so scopes must end in the reverse order of their creation.
 */
#include "document/TDocumentNestingScope.h"

#include "document/SThrowDocumentError.h"
#include "document/TCompoundModel.h"
#include "shared/base/SFormat.h"

#include <algorithm>
#include <vector>

namespace {

struct TNesting {
    std::int32_t mDepth = 0;
    // The compounds open since the last element, innermost last; mFirst is where that run starts.
    std::vector<const TCompoundModel *> mCompounds;
    std::size_t mFirst = 0;
};

TNesting &Nesting() {
    thread_local TNesting nesting;
    return nesting;
}

} // namespace

TString SDocumentNestingError() {
    TString message("Document nested deeper than ");
    message.AppendInt(kMaxDocumentNesting);
    message += " levels";
    return message;
}

TDocumentNestingScope::TDocumentNestingScope(AStreamDevice *device, TKind kind) {
    if (kind == kValue)
        Enter(device);
    TNesting &nesting = Nesting();
    mOpenCompounds = nesting.mCompounds.size();
    mFirstOpenCompound = nesting.mFirst;
    // Moves the searched run past the compounds already open. With A open and mFirst 0, an element
    // sets mFirst to 1, so a second A may open inside it; a third A directly inside the second is
    // refused.
    if (kind == kElement)
        nesting.mFirst = nesting.mCompounds.size();
}

TDocumentNestingScope::TDocumentNestingScope(AStreamDevice *device, const TCompoundModel &model) {
    TNesting &nesting = Nesting();
    const auto first = nesting.mCompounds.begin() + static_cast<std::ptrdiff_t>(nesting.mFirst);
    if (std::find(first, nesting.mCompounds.end(), &model) != nesting.mCompounds.end())
        SThrowDocumentErrorAt(device, SFormat(TFormatter("Class \"$1\" holds itself").Arg(model.mClassId.Name())));
    Enter(device);
    mOpenCompounds = nesting.mCompounds.size();
    mFirstOpenCompound = nesting.mFirst;
    nesting.mCompounds.push_back(&model);
}

TDocumentNestingScope::~TDocumentNestingScope() {
    TNesting &nesting = Nesting();
    if (mCounted)
        --nesting.mDepth;
    nesting.mCompounds.resize(mOpenCompounds);
    nesting.mFirst = mFirstOpenCompound;
}

std::int32_t TDocumentNestingScope::Depth() noexcept { return Nesting().mDepth; }

void TDocumentNestingScope::Enter(AStreamDevice *device) {
    TNesting &nesting = Nesting();
    // With 999 levels open one more enters; with 1000 it throws before the count changes, because
    // a constructor that throws gets no destructor call to undo it.
    if (nesting.mDepth >= kMaxDocumentNesting)
        SThrowDocumentErrorAt(device, SDocumentNestingError());
    ++nesting.mDepth;
    mCounted = true;
}
