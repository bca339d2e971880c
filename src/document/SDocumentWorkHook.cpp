#include "document/SDocumentWorkHook.h"

#include <utility>

namespace {
TDocumentWorkHook sHook = nullptr;
} // namespace

TDocumentWorkHook SSetDocumentWorkHook(TDocumentWorkHook hook) noexcept { return std::exchange(sHook, hook); }

TDocumentWorkHook SDocumentWorkHook() noexcept { return sHook; }

void SCallDocumentWorkHook() {
    if (sHook != nullptr)
        sHook();
}
