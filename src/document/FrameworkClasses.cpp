// The framework's own document classes, registered as the first step of the document layer's start-up.

#include "document/AFileRef.h"
#include "document/ATestCompound.h"
#include "document/BaseTypes.h"
#include "document/SMemberOffset.h"
#include "document/TClassDescription.h"
#include "shared/base/StartupSteps.h"

namespace {

TPtr<ACompound> CreateTestCompound() { return ATestCompound::Create(); }
TPtr<ACompound> CreateFileRef() { return AFileRef::Create(); }

// Registers the one member, mDir, under class id 20, "String", as a base value with the XML
// attribute flag.
void DefineTestCompoundMembers() {
    TClassDescription &description = STestCompoundDescription();
    description.MarkUsed();
    // The offset is measured on a real object through a member pointer, so it follows the field
    // when the class layout changes.
    const ATestCompound sample;
    TClassDescription::AddMember(description, -1, -1, SMemberOffset(sample, &ATestCompound::mDir), "mDir", nullptr,
                                 SBaseTypeClassId<TString>(), NClassKind::kBaseValue, NMemberFlag::kXmlAttribute);
}

// T is deduced from the member pointer, so the registered class id follows the field's declared
// type: an int field gives 17, "Int". A field whose type is no base type fails to compile.
template <class T> void AddFileRefMember(const AFileRef &sample, T AFileRef::*member, const char *sourceName) {
    TClassDescription::AddMember(SFileRefDescription(), -1, -1, SMemberOffset(sample, member), sourceName, nullptr,
                                 SBaseTypeClassId<T>(), NClassKind::kBaseValue, 0);
}

// Documents store the members in this order, which is not the order of the fields.
void DefineFileRefMembers() {
    SFileRefDescription().MarkUsed();
    const AFileRef sample;
    // The order of these calls is the stored order, so moving one changes the document layout even
    // though the fields stay where they are.
    AddFileRefMember(sample, &AFileRef::mRelativePathType, "mRelativePathType");
    AddFileRefMember(sample, &AFileRef::mRelativePath, "mRelativePath");
    AddFileRefMember(sample, &AFileRef::mPath, "mPath");
    AddFileRefMember(sample, &AFileRef::mType, "mType");
    AddFileRefMember(sample, &AFileRef::mOxilPackName, "mOxilPackName");
    AddFileRefMember(sample, &AFileRef::mOxilPackId, "mOxilPackId");
    AddFileRefMember(sample, &AFileRef::mOriginalFileSize, "mOriginalFileSize");
    AddFileRefMember(sample, &AFileRef::mOriginalCrc, "mOriginalCrc");
}

// One global for the five, so that their order is the order of the members, whatever the link order.
struct TFrameworkClasses {
    TClassDescription mTestCompound{"ATestCompound", CreateTestCompound, DefineTestCompoundMembers,
                                    NClassKind::kCompound};
    // Registered with neither a create nor a member function, as are the list base and the byte
    // bag below, which differ in their class kind.
    TClassDescription mCompound{"ACompound", nullptr, nullptr, NClassKind::kCompound};
    TClassDescription mFileRef{"AFileRef", CreateFileRef, DefineFileRefMembers, NClassKind::kCompound};
    TClassDescription mListBase{"AListBase", nullptr, nullptr, NClassKind::kList};
    TClassDescription mByteBag{"AByteBag", nullptr, nullptr, NClassKind::kByteBag};

    // The body runs after all five descriptions are built, so the step is recorded only once they
    // exist.
    TFrameworkClasses() { SRecordStartupStep(TStartupStep::kDocumentClasses); }
};

ZRV_STARTUP_STEP(1080) TFrameworkClasses gFrameworkClasses;

} // namespace

// These accessors hand out references into the one global, so their callers must not run before it
// is constructed.
TClassDescription &STestCompoundDescription() { return gFrameworkClasses.mTestCompound; }
TClassDescription &SCompoundDescription() { return gFrameworkClasses.mCompound; }
TClassDescription &SFileRefDescription() { return gFrameworkClasses.mFileRef; }
TClassDescription &SListBaseDescription() { return gFrameworkClasses.mListBase; }
TClassDescription &SByteBagDescription() { return gFrameworkClasses.mByteBag; }
