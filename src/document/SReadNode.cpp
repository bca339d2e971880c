/*
 * Turns a class into a node kind, creates a node of that kind and lets it read itself from the
 * stream. Base types are settled by id alone; other classes go through their compound model, and a
 * missing model or unknown kind ends in a document error.
 */
#include "document/SReadNode.h"

#include "document/AComponentData.h"
#include "document/BaseTypes.h"
#include "document/LAbstractNode.h"
#include "document/SCompoundModelOf.h"
#include "document/SCurrentDocumentDevice.h"
#include "document/SDocumentWorkHook.h"
#include "document/SThrowDocumentError.h"
#include "document/TCompoundModel.h"

namespace {

std::int32_t SNodeKindOf(const TClassId &classId, const TDocumentSchema *schema) {
    // Has to come first, since the model lookup below throws for a name it cannot find.
    if (SIsBaseTypeId(classId.Id()))
        return NNodeKind::kBaseType;
    switch (SCompoundModelOf(classId.Name(), schema, SCurrentDocumentDevice()).mKind) {
    case NClassKind::kCompound:
        return NNodeKind::kCompound;
    case NClassKind::kList:
        return NNodeKind::kList;
    case NClassKind::kByteBag:
        return NNodeKind::kByteBag;
    case NClassKind::kArray:
        return NNodeKind::kArray;
    default: {
        TString message("Unknown compound type: ");
        message += classId.Name();
        SThrowDocumentError(message);
    }
    }
}

} // namespace

TPtr<LAbstractNode> SReadNode(ABinStream &stream, const TClassId &classId, const TDocumentSchema *schema) {
    SCallDocumentWorkHook();
    const TPtr<LAbstractNode> node = LAbstractNode::Create(classId, SNodeKindOf(classId, schema));
    return node->Read(stream, schema);
}
