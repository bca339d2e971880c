#include "document/TClassDescription.h"

#include "shared/base/StartupSteps.h"

namespace {

std::vector<const TClassDescription *> &DocumentClasses() {
    static std::vector<const TClassDescription *> classes;
    return classes;
}

// One global for the five, so that their order is the order of the members, whatever the link order.
struct TFrameworkClasses {
    TClassDescription mTestCompound{"ATestCompound", &mCompound, nullptr, nullptr};
    TClassDescription mCompound{"ACompound", nullptr, nullptr, nullptr};
    TClassDescription mFileRef{"AFileRef", nullptr, nullptr, nullptr};
    TClassDescription mListBase{"AListBase", nullptr, nullptr, nullptr};
    TClassDescription mByteBag{"AByteBag", nullptr, nullptr, nullptr};

    TFrameworkClasses() { SRecordStartupStep(TStartupStep::kDocumentClasses); }
};

ZRV_STARTUP_STEP(1080) const TFrameworkClasses gFrameworkClasses;

} // namespace

TClassDescription::TClassDescription(const char *name, const TClassDescription *base, TFactory factory,
                                     TMemberDefinition defineMembers)
    : mName(name), mBase(base), mFactory(factory), mDefineMembers(defineMembers) {
    DocumentClasses().push_back(this);
}

std::string TClassDescription::GetClassId() const {
    const std::string name = mName;
    return !name.empty() && name.front() == 'A' ? name.substr(1) : name;
}

const std::vector<const TClassDescription *> &SDocumentClasses() { return DocumentClasses(); }

const TClassDescription &STestCompoundDescription() { return gFrameworkClasses.mTestCompound; }
const TClassDescription &SCompoundDescription() { return gFrameworkClasses.mCompound; }
const TClassDescription &SFileRefDescription() { return gFrameworkClasses.mFileRef; }
const TClassDescription &SListBaseDescription() { return gFrameworkClasses.mListBase; }
const TClassDescription &SByteBagDescription() { return gFrameworkClasses.mByteBag; }
