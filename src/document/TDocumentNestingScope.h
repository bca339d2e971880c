#pragma once
// The readers of stored documents (binary values and node trees, text, XML) open one nesting level
// per value that holds others. A crafted file can nest values far deeper than the stack allows, or
// store a compound class that holds itself, which a reader would follow without reading a byte.
// Each reader takes one scope per level it opens: a document nested deeper than
// kMaxDocumentNesting, far beyond anything the host writes, and a compound met again inside itself
// with no list or array between (a value that could never end), are document errors.
//
// The levels are counted per thread; documents are read on one thread at a time.

#include "shared/base/TString.h"

#include <cstdint>

class AStreamDevice;
class TCompoundModel;

inline constexpr std::int32_t kMaxDocumentNesting = 1000;

// "Document nested deeper than 1000 levels", the error of every reader that refuses a level.
TString SDocumentNestingError();

class TDocumentNestingScope {
public:
    enum TKind : std::int32_t {
        // A value that holds others.
        kValue,
        // An element of a list or array, no level of its own: the container may end before it, so
        // a compound of any class may follow.
        kElement,
    };

    explicit TDocumentNestingScope(AStreamDevice *device, TKind kind = kValue);
    // A compound value of the model's class; the model must not be open already since the last
    // element.
    TDocumentNestingScope(AStreamDevice *device, const TCompoundModel &model);
    TDocumentNestingScope(const TDocumentNestingScope &) = delete;
    TDocumentNestingScope &operator=(const TDocumentNestingScope &) = delete;
    ~TDocumentNestingScope();

    // The levels open on this thread.
    static std::int32_t Depth() noexcept;

private:
    void Enter(AStreamDevice *device);

    bool mCounted = false;
    std::size_t mOpenCompounds = 0;
    std::size_t mFirstOpenCompound = 0;
};
