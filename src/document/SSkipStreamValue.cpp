/*
 * Moves the stream past a value by following its stored layout recursively. The stream itself
 * skips base types and byte bags; arrays, lists and compounds open a nesting scope and call
 * SSkipStreamValue for their contents. Parts must be consumed in stored order, or later reads
 * start at the wrong place.
 */
#include "document/SSkipStreamValue.h"

#include "document/ABinStream.h"
#include "document/AComponentData.h"
#include "document/BaseTypes.h"
#include "document/SCompoundModelOf.h"
#include "document/TCompoundModel.h"
#include "document/TDocumentNestingScope.h"

void SSkipStreamValue(ABinStream &stream, const TClassId &classId, const TDocumentSchema *schema) {
    if (SIsBaseTypeId(classId.Id()))
        return stream.SkipValue(classId.Id());
    const TCompoundModel &model = SCompoundModelOf(classId.Name(), schema, stream.Device());
    switch (model.mKind) {
    case NClassKind::kArray:
        return SSkipArray(stream, schema);
    case NClassKind::kByteBag:
        return stream.SkipByteBag();
    // An invalid class id ends the loop, not a count. After a leading int, each element is a class
    // id, an int and a value, so two elements take three class id reads.
    case NClassKind::kList: {
        const TDocumentNestingScope level(stream.Device());
        stream.SkipValue(NBaseTypeId::kInt);
        TClassId element;
        stream.Read(element);
        while (element.IsValid()) {
            stream.SkipValue(NBaseTypeId::kInt);
            const TDocumentNestingScope elementScope(stream.Device(), TDocumentNestingScope::kElement);
            SSkipStreamValue(stream, element, schema);
            stream.Read(element);
        }
        return;
    }
    case NClassKind::kCompound: {
        const TDocumentNestingScope level(stream.Device(), model);
        for (const TCompoundModel::TMemberModel &member : model.mMembers)
            SSkipStreamValue(stream, member.mClassId, schema);
        return;
    }
    default:
        return;
    }
}

void SSkipArray(ABinStream &stream, const TDocumentSchema *schema) {
    const TDocumentNestingScope level(stream.Device());
    int count = 0;
    stream.Read(count);
    TClassId element;
    stream.Read(element);
    // Elements that take no bytes would otherwise turn the loop up to 2^31 times for nothing.
    if (!stream.CanStillHold(count, SMinStoredBytes(element.Id())))
        stream.ThrowArrayPastEnd();
    // The class id was read once for all elements, so a count of 3 skips three values in a row.
    for (int i = 0; i < count; ++i) {
        const TDocumentNestingScope elementScope(stream.Device(), TDocumentNestingScope::kElement);
        SSkipStreamValue(stream, element, schema);
    }
}
