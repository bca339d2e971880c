// The framework's own document classes, registered as the first step of the document layer's start-up.
//
// The factories and the members of ATestCompound and AFileRef come with those classes; until then
// their callbacks only mark them used, so they already take their places in the current schema.

#include "document/TClassDescription.h"
#include "shared/base/StartupSteps.h"

namespace {

void DefineTestCompoundMembers() { STestCompoundDescription().MarkUsed(); }
void DefineFileRefMembers() { SFileRefDescription().MarkUsed(); }

// One global for the five, so that their order is the order of the members, whatever the link order.
struct TFrameworkClasses {
    TClassDescription mTestCompound{"ATestCompound", nullptr, DefineTestCompoundMembers, NClassKind::kCompound};
    TClassDescription mCompound{"ACompound", nullptr, nullptr, NClassKind::kCompound};
    TClassDescription mFileRef{"AFileRef", nullptr, DefineFileRefMembers, NClassKind::kCompound};
    TClassDescription mListBase{"AListBase", nullptr, nullptr, NClassKind::kList};
    TClassDescription mByteBag{"AByteBag", nullptr, nullptr, NClassKind::kByteBag};

    TFrameworkClasses() { SRecordStartupStep(TStartupStep::kDocumentClasses); }
};

ZRV_STARTUP_STEP(1080) TFrameworkClasses gFrameworkClasses;

} // namespace

TClassDescription &STestCompoundDescription() { return gFrameworkClasses.mTestCompound; }
TClassDescription &SCompoundDescription() { return gFrameworkClasses.mCompound; }
TClassDescription &SFileRefDescription() { return gFrameworkClasses.mFileRef; }
TClassDescription &SListBaseDescription() { return gFrameworkClasses.mListBase; }
TClassDescription &SByteBagDescription() { return gFrameworkClasses.mByteBag; }
