#include "document/SSkipStreamValue.h"

#include "document/ABinStream.h"
#include "document/AComponentData.h"
#include "document/BaseTypes.h"
#include "document/SCompoundModelOf.h"
#include "document/TCompoundModel.h"

void SSkipStreamValue(ABinStream &stream, const TClassId &classId, const TDocumentSchema *schema) {
    if (SIsBaseTypeId(classId.Id()))
        return stream.SkipValue(classId.Id());
    const TCompoundModel &model = SCompoundModelOf(classId.Name(), schema, stream.Device());
    switch (model.mKind) {
    case NClassKind::kArray:
        return SSkipArray(stream, schema);
    case NClassKind::kByteBag:
        return stream.SkipByteBag();
    case NClassKind::kList: {
        stream.SkipValue(NBaseTypeId::kInt);
        TClassId element;
        stream.Read(element);
        while (element.IsValid()) {
            stream.SkipValue(NBaseTypeId::kInt);
            SSkipStreamValue(stream, element, schema);
            stream.Read(element);
        }
        return;
    }
    case NClassKind::kCompound:
        for (const TCompoundModel::TMemberModel &member : model.mMembers)
            SSkipStreamValue(stream, member.mClassId, schema);
        return;
    default:
        return;
    }
}

void SSkipArray(ABinStream &stream, const TDocumentSchema *schema) {
    int count = 0;
    stream.Read(count);
    TClassId element;
    stream.Read(element);
    for (int i = 0; i < count; ++i)
        SSkipStreamValue(stream, element, schema);
}
