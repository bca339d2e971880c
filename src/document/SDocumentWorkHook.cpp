#include "document/SDocumentWorkHook.h"

TDocumentWorkHook SSetDocumentWorkHook(TDocumentWorkHook hook) noexcept {
    const TDocumentWorkHook previous = SGetDocumentStepHook();
    SSetDocumentStepHook(hook);
    return previous;
}

TDocumentWorkHook SDocumentWorkHook() noexcept { return SGetDocumentStepHook(); }

void SCallDocumentWorkHook() { SCallDocumentStepHook(0, 0, 0, 0); }
