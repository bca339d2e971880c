/*
 * Backs every refusal with one TException whose text carries the reason and the path. The checks
 * return quietly for an acceptable value and otherwise end in SThrowSaveRefusal, while
 * TBinarySaveLevel ties the nesting check to the lifetime of a scope.
 */
#include "document/SaveRefusals.h"

#include "document/ACompound.h"
#include "document/AStream.h"
#include "document/BaseTypes.h"
#include "document/TClassId.h"
#include "document/TDocumentNestingScope.h"
#include "shared/base/TException.h"
#include "shared/base/TText.h"

void SThrowSaveRefusal(const ACompound &compound, const TString &member, const TString &reason) {
    TString where = compound.Path();
    if (!member.IsEmpty()) {
        where += "/";
        where += member;
    }
    throw TException(TText("Can't save the document: $1 at $2"), reason, where);
}

void SRefuseLevelsBeyondReaders(std::int32_t levels, const ACompound &compound, const TString &member) {
    if (levels > kMaxDocumentNesting)
        SThrowSaveRefusal(compound, member, SDocumentNestingError());
}

void SRefuseNulInBinaryString(const void *value, const TClassId &classId, const ACompound &compound,
                              const TString &member) {
    // The class id is tested first, because the cast holds only for a String value.
    if (classId.Id() != NBaseTypeId::kString ||
        static_cast<const TString *>(value)->View().find(u'\0') == std::u16string_view::npos)
        return;
    SThrowSaveRefusal(compound, member,
                      TString("Strings containing NUL characters are not supported in binary streams"));
}

// The check comes before the raise: a constructor that throws runs no destructor, so a refused
// level must leave the depth as it was.
TBinarySaveLevel::TBinarySaveLevel(AStream &stream, const ACompound &compound) : mStream(stream) {
    SRefuseLevelsBeyondReaders(stream.Depth() + 1, compound);
    stream.RaiseDepth();
}

TBinarySaveLevel::~TBinarySaveLevel() { mStream.LowerDepth(); }
