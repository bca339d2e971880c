// Reading node trees from binary documents, kind by kind: each node reads one stored value of its
// class. The layouts are those the concrete objects write.

#include "document/ABinStream.h"
#include "document/BaseTypes.h"
#include "document/LAbstractBaseType.h"
#include "document/LAbstractByteBag.h"
#include "document/LAbstractCompactArray.h"
#include "document/LAbstractCompound.h"
#include "document/LAbstractListBase.h"
#include "document/SCompoundModelOf.h"
#include "document/SDocumentWorkHook.h"
#include "document/SMakeCompactArray.h"
#include "document/SReadNode.h"
#include "document/SThrowDocumentError.h"
#include "document/TCompoundModel.h"
#include "document/TDocumentNestingScope.h"
#include "document/VersionStepQueries.h"

namespace {

template <class T> bool SReadIfHeld(TBaseTypeHolder &holder, ABinStream &stream) {
    if (holder.TypeInfo() != typeid(T))
        return false;
    stream.Read(static_cast<TConcreteBaseTypeHolder<T> &>(holder).Value());
    return true;
}

template <class... T> void SReadHeldValue(TBaseTypeHolder &holder, ABinStream &stream) {
    (SReadIfHeld<T>(holder, stream) || ...);
}

} // namespace

TPtr<LAbstractNode> LAbstractBaseType::Read(ABinStream &stream, const TDocumentSchema *) {
    SReadHeldValue<bool, int, float, char16_t, TString, TBasicPoint<int>, TBasicRect<int>, double, long long, TClassId,
                   TArray<signed char>, TArray<unsigned char>, TArray<short>, TArray<unsigned short>, TArray<int>,
                   TArray<unsigned int>, TArray<float>, TArray<bool>>(*mHolder, stream);
    return TPtr<LAbstractNode>(this);
}

TPtr<LAbstractNode> LAbstractCompound::Read(ABinStream &stream, const TDocumentSchema *schema) {
    const TCompoundModel &model = SCompoundModelOf(ClassId().Name(), schema, stream.Device());
    const TDocumentNestingScope level(stream.Device(), model);
    for (const TCompoundModel::TMemberModel &definition : model.mMembers)
        if (const TPtr<LAbstractNode> member = SReadNode(stream, definition.mClassId, schema))
            mMembers.Append(new TMember(definition.mName, 0, member.Get()));
    return TPtr<LAbstractNode>(this);
}

TPtr<LAbstractNode> LAbstractList::Read(ABinStream &stream, const TDocumentSchema *schema) {
    const TDocumentNestingScope level(stream.Device());
    stream.Read(mNextId);
    for (;;) {
        TClassId elementClass;
        stream.Read(elementClass);
        if (!elementClass.IsValid())
            break;
        std::int32_t id = 0;
        stream.Read(id);
        // The stored id is kept as it is, even the one that would ask for a new id when inserted.
        if (id >= mNextId)
            mNextId = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1U);
        const TDocumentNestingScope element(stream.Device(), TDocumentNestingScope::kElement);
        const TPtr<LAbstractNode> node = SReadNode(stream, elementClass, schema);
        mMembers.Append(new TMember(TString(), id, node.Get()));
    }
    return TPtr<LAbstractNode>(this);
}

TPtr<LAbstractNode> LAbstractArray::Read(ABinStream &stream, const TDocumentSchema *schema) {
    const TDocumentNestingScope level(stream.Device());
    std::int32_t count = 0;
    stream.Read(count);
    TClassId elementClass;
    stream.Read(elementClass);
    if (!elementClass.IsValid())
        SThrowDocumentErrorAt(stream.Device(), TString("ClassId Invalid"));
    // Checked before any element is made: a count the rest of the document cannot hold would
    // otherwise make nodes until memory runs out, or loop for nothing when the elements take no bytes.
    if (!stream.CanStillHold(count, SMinStoredBytes(elementClass.Id())))
        stream.ThrowArrayPastEnd();
    // An element class that cannot be packed keeps its elements as nodes, as a translated one does.
    if (!NDocumentVersions::SIsTranslatedClass(elementClass)) {
        if (const TPtr<LAbstractCompactArray> packed = SMakeCompactArray(ClassId(), elementClass)) {
            packed->ReadElements(stream, schema, count);
            return TPtr<LAbstractNode>(packed.Get());
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const TDocumentNestingScope element(stream.Device(), TDocumentNestingScope::kElement);
        const TPtr<LAbstractNode> node = SReadNode(stream, elementClass, schema);
        mMembers.Append(new TMember(TString(), 0, node.Get()));
    }
    return TPtr<LAbstractNode>(this);
}

void LAbstractCompactArray::ReadElements(ABinStream &stream, const TDocumentSchema *schema, std::int32_t count) {
    mCount = count;
    if (count < 1)
        return;
    const auto size = static_cast<std::size_t>(mTranslator->PackedElementSize());
    // The buffer grows element by element: a corrupt count then ends at the end of the stream instead
    // of asking for its whole size up front.
    for (std::int32_t i = 0; i < count; ++i) {
        const TDocumentNestingScope level(stream.Device(), TDocumentNestingScope::kElement);
        const TPtr<LAbstractNode> element = SReadNode(stream, mElementClassId, schema);
        SCallDocumentWorkHook();
        mLoad(*mPrototype, *element, stream);
        const std::size_t offset = mBytes.size();
        mBytes.resize(offset + size);
        mTranslator->WritePackedElement(mBytes.data() + offset);
    }
}

TPtr<LAbstractNode> LAbstractByteBag::Read(ABinStream &stream, const TDocumentSchema *) {
    mPosition = static_cast<std::int32_t>(stream.Position());
    stream.SkipByteBag();
    return TPtr<LAbstractNode>(this);
}
