/*
 * Keeps one process-wide function pointer and forwards to it, or answers an empty result while it
 * is null.
 */
#include "document/SCompactElementFactory.h"

namespace {

TCompactElementFactory gFactory = nullptr;

} // namespace

void SSetCompactElementFactory(TCompactElementFactory factory) noexcept { gFactory = factory; }

TCompactElementClass SMakeCompactElement(const TClassId &elementClassId) {
    if (gFactory == nullptr)
        return {};
    return gFactory(elementClassId);
}
