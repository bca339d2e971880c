#include "document/SSkipStreamValue.h"

#include "document/ABinStream.h"
#include "document/AComponentData.h"
#include "document/BaseTypes.h"
#include "document/SCompoundModelOf.h"
#include "document/SThrowDocumentError.h"
#include "document/TCompoundModel.h"

#include <algorithm>
#include <vector>

namespace {

// compounds: the compound models being passed over around this value, outermost first.
void SkipWithin(ABinStream &stream, const TClassId &classId, const TDocumentSchema *schema,
                std::vector<const TCompoundModel *> &compounds);

// The elements of an array or list end with their data, so a compound may hold itself through one;
// its elements start a chain of their own.
void SkipArray(ABinStream &stream, const TDocumentSchema *schema) {
    int count = 0;
    stream.Read(count);
    TClassId elementClass;
    stream.Read(elementClass);
    for (int i = 0; i < count; ++i) {
        std::vector<const TCompoundModel *> compounds;
        SkipWithin(stream, elementClass, schema, compounds);
    }
}

bool IsNullClassId(const TClassId &classId) { return classId.Id() == 0 && classId.Name().IsEmpty(); }

void SkipWithin(ABinStream &stream, const TClassId &classId, const TDocumentSchema *schema,
                std::vector<const TCompoundModel *> &compounds) {
    if (SIsBaseTypeId(classId.Id())) {
        stream.SkipValue(classId.Id());
        return;
    }
    const TCompoundModel &model = SCompoundModelOf(classId.Name(), schema, stream.Device());
    switch (model.mKind) {
    case NClassKind::kArray:
        SkipArray(stream, schema);
        return;
    case NClassKind::kByteBag:
        stream.SkipByteBag();
        return;
    case NClassKind::kList: {
        int id = 0;
        stream.Read(id);
        TClassId elementClass;
        stream.Read(elementClass);
        while (!IsNullClassId(elementClass)) {
            stream.Read(id);
            std::vector<const TCompoundModel *> elementCompounds;
            SkipWithin(stream, elementClass, schema, elementCompounds);
            stream.Read(elementClass);
        }
        return;
    }
    case NClassKind::kCompound: {
        // A compound stored inside itself with no list or array between, whose data could end it,
        // would be passed over without end.
        if (std::find(compounds.begin(), compounds.end(), &model) != compounds.end()) {
            TString detail("Class contains itself in the document's models: ");
            detail += classId.Name();
            SThrowDocumentErrorAt(stream.Device(), detail);
        }
        compounds.push_back(&model);
        for (const TCompoundModel::TMemberModel &member : model.mMembers)
            SkipWithin(stream, member.mClassId, schema, compounds);
        compounds.pop_back();
        return;
    }
    default:
        return;
    }
}

} // namespace

void SSkipStreamValue(ABinStream &stream, const TClassId &classId, const TDocumentSchema *schema) {
    std::vector<const TCompoundModel *> compounds;
    SkipWithin(stream, classId, schema, compounds);
}

void SSkipStreamArray(ABinStream &stream, const TDocumentSchema *schema) { SkipArray(stream, schema); }
