/*
 * Loads, saves, copies and measures a compound by walking the member definitions of its class. A
 * base value is read or written at its address inside the object; any other member is reached
 * through the glue at that address, which leads to a child, and so the work descends through the
 * document. Loading is framed by BeginLoad and, if the stream asks, EndLoad; writing is framed by
 * BeginSave and EndSave. LinkMemberGlues must have run before MemberFlags and CollectClasses can
 * see the flags of a member.
 */
#include "document/ACompound.h"

#include "document/ABinStream.h"
#include "document/AComponentData.h"
#include "document/AMemberBase.h"
#include "document/ATextStream.h"
#include "document/AXmlStream.h"
#include "document/BaseTypes.h"
#include "document/LAbstractBaseType.h"
#include "document/SCompoundModelOf.h"
#include "document/SDocumentWorkHook.h"
#include "document/SSkipStreamValue.h"
#include "document/SThrowClassMismatch.h"
#include "document/SWithBaseValueType.h"
#include "document/SaveRefusals.h"
#include "document/TClassDescription.h"
#include "document/TClassTable.h"
#include "document/TCompoundIterationStrategy.h"
#include "document/TCompoundMetadataExtractorRegistry.h"
#include "document/TCompoundModel.h"
#include "document/TDocumentNestingScope.h"
#include "shared/base/TException.h"
#include "shared/base/TStringBuilder.h"
#include "shared/oxil-library/LFileSystem.h"
#include "shared/string/assert.h"

namespace {

bool IsBaseMember(const AComponentData &member) { return SIsBaseTypeId(member.mClassId.Id()); }

// A name the class does not define is treated like a member marked kNotRead. The stream readers
// must still consume the stored value, or the next member would be read from the wrong place.
bool IsSkippedOnRead(const AComponentData *member) {
    return member == nullptr || (member->mFlags & NMemberFlag::kNotRead) != 0;
}

// The recursion reaches the outermost compound first, so the path runs from the root downwards.
// The root gives its class name and each level below adds the name of its glue: a member "Body" in
// a root of class "Doc" gives "Doc/Body".
void AppendPath(TStringBuilder &path, const ACompound &compound) {
    const AGlue *glue = compound.Holder();
    const ACompound *owner = glue ? glue->Owner() : nullptr;
    if (owner == nullptr) {
        path.Append(compound.ClassDescription()->ClassId().Name());
        return;
    }
    AppendPath(path, *owner);
    path.AppendChar(u'/');
    path.Append(glue->Name());
}

// Takes a base value from a node of the same class; ids outside the eighteen base types are ignored.
void LoadBaseValue(void *place, const TClassId &type, const LAbstractNode &node) {
    auto *baseNode = dynamic_cast<LAbstractBaseType *>(const_cast<LAbstractNode *>(&node));
    SWithBaseValueType(type.Id(), [&]<class T>(std::type_identity<T>) {
        // A node of a base class that is no base-type node fails as a node of the wrong kind.
        if (baseNode == nullptr) {
            const_cast<LAbstractNode &>(node).Holder();
            return;
        }
        *static_cast<T *>(place) = baseNode->GetValue<T>();
    });
}

// Both places must hold the value type that the class id stands for. The copy uses that type's own
// assignment, not a byte copy, which strings and arrays could not stand.
void AssignBaseValue(void *place, const void *otherPlace, const TClassId &type) {
    SWithBaseValueType(type.Id(), [&]<class T>(std::type_identity<T>) {
        *static_cast<T *>(place) = *static_cast<const T *>(otherPlace);
    });
}

} // namespace

// The answer is null for an unknown name, a base value, a glue without a child and a child that is
// not a compound.
ACompound *ACompound::CompoundMember(const TString &name) {
    const AComponentData *member = FindMemberData(name);
    if (member == nullptr || IsBaseMember(*member))
        return nullptr;
    ACompound *child = MemberGlue(*member)->Child();
    return child ? child->AsCompound() : nullptr;
}

void ACompound::OnEndLoadDevice(AStreamDevice *) {}

void ACompound::OnEndLoadDone() {}

// The flags belong to the member that holds this compound, not to the compound itself. Without a
// holder, or with one that is no member glue or has no definition linked yet, the answer is 0.
std::int32_t ACompound::MemberFlags() const {
    const auto *glue = dynamic_cast<const AMemberBase *>(mHolder);
    return glue && glue->Descriptor() ? glue->Descriptor()->mFlags : 0;
}

// For a base value this is the address of the value; for any other member it is the address of the
// glue, not of the child.
void *ACompound::MemberAt(std::int32_t index) {
    const AComponentData *member = MemberDataAt(index);
    return member ? member->Address(static_cast<void *>(this)) : nullptr;
}

void *ACompound::MemberByName(const TString &name) {
    const AComponentData *member = FindMemberData(name);
    return member ? member->Address(static_cast<void *>(this)) : nullptr;
}

const TComponentIterationStrategy &ACompound::IterationStrategy() const {
    return TCompoundIterationStrategy::Instance();
}

// Format 0 is binary, 1 to 3 are text and 4 is XML; any other number writes nothing. The
// compression level matters for XML alone, and XML takes no byte order.
void ACompound::Save(const TPtr<AStreamDevice> &device, std::int32_t format, std::int32_t xmlCompressionLevel,
                     std::int32_t byteOrder, bool skipPrepare) {
    if (format == 0)
        SaveBinStream(device, byteOrder, skipPrepare);
    else if (format >= 1 && format <= 3)
        SaveTextStream(device, format, byteOrder, skipPrepare);
    else if (format == 4)
        SaveXmlStream(device, xmlCompressionLevel, skipPrepare);
}

void ACompound::SaveToDevice(const TPtr<AStreamDevice> &device, std::int32_t format, std::int32_t byteOrder,
                             bool skipPrepare) {
    // The metadata is extracted before anything is written, so a failure here leaves the device
    // without a partial document.
    const zorvant::oxil_library::MetadataChanges metadata = SExtractCompoundMetadata(*this);
    Save(device, format, -1, byteOrder, skipPrepare);
    // Closing a file device is its commit: a safe save puts the written file in place.
    device->Close();
    // A device without a path has no file for the library to record.
    const zorvant::filesystem::path path = device->GetPath();
    if (path.empty())
        return;
    // The library's record of the file is a convenience; a failure to update it does not fail the
    // save that has already succeeded.
    try {
        LFileSystem::Instance()->GetUpdateInterface2()->UpdateAsyncA(path, metadata);
    } catch (const TException &) {
    }
}

// Transient members count too. An object of 40 bytes with two childless children of 16 and 24
// bytes gives 80.
std::uint32_t ACompound::DeepSize() const {
    std::uint32_t size = ObjectSize();
    for (const AComponentData *member : MemberDescription()->Members())
        if (!IsBaseMember(*member))
            if (const ACompound *child = MemberGlue(*member)->Child())
                size += child->DeepSize();
    return size;
}

void ACompound::BeginLoad(AStream &, const TDocumentSchema *) {}

void ACompound::BeginLoad(const LAbstractNode &, AStream &) {}

// The step that gets the device runs before the closing one, and AssignFrom keeps the same order.
void ACompound::EndLoad(AStreamDevice *device) {
    OnEndLoadDevice(device);
    OnEndLoadDone();
}

void ACompound::BeginSave() {}

void ACompound::EndSave() {}

void ACompound::OnPrepareForSave(AStreamDevice *) {}

void ACompound::OnBeforeAssign(const ACompound &, bool) {}

void ACompound::OnAfterAssign(const ACompound &, bool) {}

// The compound's own hook runs before its children are looked up, so a child that the hook puts in
// place is prepared as well. Transient members are left out because they are not saved.
void ACompound::PrepareForSave(AStreamDevice *device) {
    OnPrepareForSave(device);
    for (const AComponentData *member : MemberDescription()->Members())
        if (!IsBaseMember(*member) && !member->IsTransient())
            if (ACompound *child = MemberGlue(*member)->Child())
                child->PrepareForSave(device);
}

void ACompound::OnCreated() {}

// Members are matched by name, so their order in the text is free, and a member the text lacks
// keeps the value it had.
void ACompound::ReadText(ATextStream &stream) {
    SCallDocumentWorkHook();
    const TDocumentNestingScope level(stream.Device());
    BeginLoad(stream, nullptr);
    stream.Expect(TString("{"));
    while (!stream.ConsumeCloseBrace()) {
        TClassId type;
        TString name;
        stream.ReadMemberHead(type, name);
        const AComponentData *member = FindMemberData(name);
        if (IsSkippedOnRead(member)) {
            // This must pass over the rest of the member, so that the loop finds either another
            // member head or the closing brace.
            stream.SkipMember();
            continue;
        }
        if (!(type == member->mClassId))
            SThrowClassMismatch(*this, stream, name, type, member->mClassId);
        if (IsBaseMember(*member)) {
            // For a base value the "=" and the ";" are consumed here; for other members the glue
            // reads everything after the head.
            stream.Expect(TString("="));
            stream.ReadValue(member->Address(static_cast<void *>(this)), member->mClassId);
            stream.Expect(TString(";"));
        } else {
            MemberGlue(*member)->ReadText(stream);
        }
    }
    EndLoadIfAsked(stream);
}

void ACompound::ReadBinary(ABinStream &stream, const TDocumentSchema *schema) {
    SCallDocumentWorkHook();
    const TDocumentNestingScope level(stream.Device());
    BeginLoad(stream, schema);
    // Binary values carry no names, so the loop follows the member order of the stored model and
    // not that of the running class. If the document holds A, B and C while the class now defines
    // C and A, then A is read, B is skipped and C is read, each from its right place.
    const TCompoundModel &model = SCompoundModelOf(ClassDescription()->ClassId().Name(), schema, stream.Device());
    for (const TCompoundModel::TMemberModel &stored : model.mMembers) {
        const AComponentData *member = FindMemberData(stored.mName);
        if (IsSkippedOnRead(member)) {
            // The length to skip follows from the stored class id, the one thing known about a
            // member the class does not define.
            SSkipStreamValue(stream, stored.mClassId, schema);
            continue;
        }
        // The classes must agree before any byte is taken: a value of another class could have
        // another length and would shift all that follows.
        if (!(stored.mClassId == member->mClassId))
            SThrowClassMismatch(*this, stream, stored.mName, stored.mClassId, member->mClassId);
        if (IsBaseMember(*member))
            stream.ReadValue(member->Address(static_cast<void *>(this)), member->mClassId);
        else
            MemberGlue(*member)->ReadBinary(stream, schema);
    }
    EndLoadIfAsked(stream);
}

void ACompound::WriteXml(AXmlStream &stream) {
    SCallDocumentWorkHook();
    BeginSave();
    // Every member element is one level more for the XML reader, which counts the elements open.
    const TList<AComponentData> &members = MemberDescription()->Members();
    // Attributes belong to the start tag of the element around this compound, so they need a pass
    // of their own before the first child element is opened.
    for (const AComponentData *member : members) {
        if ((member->mFlags & NMemberFlag::kXmlAttribute) == 0)
            continue;
        const void *value = member->Address(static_cast<const void *>(this));
        if (!IsDefaultValue(value))
            stream.WriteValueAttribute(member->mName, value, member->mClassId);
    }
    for (const AComponentData *member : members) {
        if ((member->mFlags & (NMemberFlag::kTransient | NMemberFlag::kXmlAttribute)) != 0)
            continue;
        const bool isBase = IsBaseMember(*member);
        ACompound *child = isBase ? nullptr : MemberGlue(*member)->Child();
        // A member without a child, or whose child asks to be left out, gets no element at all.
        if (!isBase && (child == nullptr || child->IsOmittedAsMember()))
            continue;
        // IsDefaultValue receives the address of the base value or the child itself, not the glue,
        // so an override has to compare against those.
        const void *value = isBase ? member->Address(static_cast<const void *>(this)) : child;
        if (IsDefaultValue(value))
            continue;
        SRefuseLevelsBeyondReaders(stream.Depth() + 1, *this, member->mName);
        stream.BeginElement(member->mExternalName.IsEmpty() ? member->mName : member->mExternalName);
        if (isBase)
            stream.WriteValue(value, member->mClassId);
        else
            child->WriteXml(stream);
        stream.EndElement();
    }
    EndSave();
}

// The text reader counts every opening brace, those inside a point, a rectangle or an array value
// too, against its nesting limit.
void ACompound::WriteText(ATextStream &stream) {
    SCallDocumentWorkHook();
    // The level is tested before the brace is written; the 1 stands for the brace about to be
    // opened.
    SRefuseLevelsBeyondReaders(stream.Depth() + 1, *this);
    stream.OpenBlock();
    BeginSave();
    for (const AComponentData *member : MemberDescription()->Members()) {
        if (member->IsTransient())
            continue;
        stream.WriteMemberHead(member->mClassId, member->mName);
        if (IsBaseMember(*member)) {
            const void *value = member->Address(static_cast<const void *>(this));
            // At depth 3 a value that opens one brace is tested as level 4, and one without braces
            // as level 3.
            SRefuseLevelsBeyondReaders(stream.Depth() + ATextStream::BracesOfValue(member->mClassId.Id()), *this,
                                       member->mName);
            stream.WriteAssign();
            stream.WriteSeparator();
            stream.WriteValue(value, member->mClassId);
            stream.EndMember();
        } else {
            // The head is already written; the glue writes the rest of the member, its end
            // included.
            MemberGlue(*member)->WriteText(stream);
        }
    }
    EndSave();
    stream.CloseBlock();
}

// Values go out untagged, in the order of the member definitions. A reader finds them again
// through the member list that AddToClassTable put into the class table, so the two must agree on
// order and on which members are left out.
void ACompound::WriteBinary(ABinStream &stream) {
    SCallDocumentWorkHook();
    const TBinarySaveLevel level(stream, *this);
    BeginSave();
    for (const AComponentData *member : MemberDescription()->Members()) {
        if (member->IsTransient())
            continue;
        if (IsBaseMember(*member)) {
            const void *value = member->Address(static_cast<const void *>(this));
            // The check stands before the value is written and passes the member's name, so that a
            // refusal can say where the string is.
            SRefuseNulInBinaryString(value, member->mClassId, *this, member->mName);
            stream.WriteValue(value, member->mClassId);
        } else
            MemberGlue(*member)->WriteBinary(stream);
    }
    EndSave();
}

// Members come from a node tree that is already parsed, so skipping one needs no reading. The
// stream is passed along for children such as byte bags, whose nodes hold a position instead of
// the bytes.
void ACompound::LoadFromNode(const LAbstractNode &node, AStream &stream) {
    for (const LAbstractNode::TMember *entry : node.Members()) {
        const AComponentData *member = FindMemberData(entry->Name());
        if (IsSkippedOnRead(member))
            continue;
        const LAbstractNode &memberNode = *entry->Node();
        if (!(memberNode.ClassId() == member->mClassId))
            SThrowClassMismatch(*this, stream, entry->Name(), memberNode.ClassId(), member->mClassId);
        if (IsBaseMember(*member))
            LoadBaseValue(member->Address(static_cast<void *>(this)), member->mClassId, memberNode);
        else
            MemberGlue(*member)->RequiredChild().LoadCompoundFromNode(memberNode, stream);
    }
}

// By default no value counts as a default, so WriteXml leaves nothing out on that ground until a
// class overrides this.
bool ACompound::IsDefaultValue(const void *) const { return false; }

// The children come from the iteration strategy instead of the member definitions, so a class with
// its own strategy can offer children that are no members.
void ACompound::CollectClasses(TClassTable &classTable) {
    const TComponentIterationStrategy &strategy = IterationStrategy();
    for (UConstIterator node(strategy.Children(*this)); !node.IsEnd(); node.Next()) {
        // A base value has no glue, so this test must come before the cast below.
        if (SIsBaseTypeId(strategy.TypeOf(*node.Current()).Id()))
            continue;
        auto *glue = static_cast<AGlue *>(strategy.ValueOf(*this, *node.Current()));
        const auto *memberGlue = dynamic_cast<const AMemberBase *>(glue);
        // A glue that is no member glue carries no flags and is followed. Transient members are
        // not saved, so the table does not need their classes on their account.
        if (memberGlue && memberGlue->Descriptor() && memberGlue->Descriptor()->IsTransient())
            continue;
        if (ACompound *child = glue->Child())
            child->AddToClassTable(classTable);
    }
}

// The two member lists are walked in step, by position and not by name, which is why both objects
// must be of the same class.
void ACompound::Assign(const ACompound &other, bool allMembers) {
    ZRV_ASSERT(other.ClassDescription() == ClassDescription());
    const TList<AComponentData> &members = MemberDescription()->Members();
    const TList<AComponentData> &otherMembers = other.MemberDescription()->Members();
    auto otherMember = otherMembers.begin();
    for (auto member = members.begin(); member != members.end() && otherMember != otherMembers.end();
         ++member, ++otherMember) {
        // Without allMembers the target keeps its own values in the transient members. Both
        // iterators still advance, so the pairs stay aligned.
        if ((*otherMember)->IsTransient() && !allMembers)
            continue;
        if (IsBaseMember(**member))
            AssignBaseValue((*member)->Address(static_cast<void *>(this)),
                            (*otherMember)->Address(static_cast<const void *>(&other)), (*member)->mClassId);
        else
            MemberGlue(**member)->AssignFrom(*const_cast<ACompound &>(other).MemberGlue(**otherMember), allMembers);
    }
}

TClassDescription *ACompound::ClassDescription() const { return &SCompoundDescription(); }

// ClassDescription gives the identity used in paths and the class table, while MemberDescription
// gives the definitions that the loops here walk.
TClassDescription *ACompound::MemberDescription() const { return &SCompoundDescription(); }

TPtr<ACompound> ACompound::CreateInstance() const { return nullptr; }

const AComponentData *ACompound::FindMemberData(const TString &name) const {
    return MemberDescription()->FindMember(name);
}

const AComponentData *ACompound::MemberDataAt(std::int32_t index) const { return MemberDescription()->MemberAt(index); }

void ACompound::LoadCompoundFromNode(const LAbstractNode &node, AStream &stream) {
    SCallDocumentWorkHook();
    BeginLoad(node, stream);
    LoadFromNode(node, stream);
    EndLoadIfAsked(stream);
}

// If the stream does not ask for it, the end-of-load hooks do not run here.
void ACompound::EndLoadIfAsked(AStream &stream) {
    if (stream.NotifyAfterLoad())
        EndLoad(stream.Device());
}

// The source gets the end-of-load hooks as well as the target, which is why it is not const. Both
// get a null device, so an override of OnEndLoadDevice must cope with one.
void ACompound::AssignFrom(ACompound &other, bool allMembers) {
    OnBeforeAssign(other, allMembers);
    Assign(other, allMembers);
    OnEndLoadDevice(nullptr);
    OnEndLoadDone();
    other.OnEndLoadDevice(nullptr);
    other.OnEndLoadDone();
    OnAfterAssign(other, allMembers);
}

void ACompound::AddToClassTable(TClassTable &classTable) {
    const TClassId &classId = ClassDescription()->ClassId();
    // A class is entered once, but the children are collected for every object: the first object
    // of a class may have an empty member where the second holds a child of a class not yet in the
    // table.
    if (classTable.Find(classId) == nullptr) {
        TClassTableEntry entry;
        entry.mId = classId;
        if (const TCompoundModel *model = ClassDescription()->Model()) {
            entry.mKind = model->mKind;
            // The order of the model is kept, since untagged binary values are read back in the
            // order of this list.
            for (const TCompoundModel::TMemberModel &member : model->mMembers)
                entry.mMembers.push_back({member.mName, member.mClassId});
        } else {
            // A class without a model gives its kind alone and an empty member list; a byte bag,
            // for example, reports -2.
            entry.mKind = ModelKind();
        }
        classTable.Add(std::move(entry));
    }
    CollectClasses(classTable);
}

TString ACompound::Path() const {
    TStringBuilder path(256);
    AppendPath(path, *this);
    return path.ToString();
}

// A compound that nothing holds is its own outermost compound, so the answer is not null.
ACompound *ACompound::OutermostCompound() {
    ACompound *compound = this;
    while (ACompound *owner = compound->HoldingCompound())
        compound = owner;
    return compound;
}

ACompound *ACompound::HoldingCompound() const { return mHolder ? mHolder->Owner() : nullptr; }

// Each glue gets a plain pointer to its definition, so the class description must outlive the
// object. The cast requires every member that is not a base value to have an AMemberBase at its
// address.
void ACompound::LinkMemberGlues() {
    for (const AComponentData *member : MemberDescription()->Members())
        if (!IsBaseMember(*member))
            static_cast<AMemberBase *>(MemberGlue(*member))->SetDescriptor(member);
}

// Valid just for members that are not base values; at the address of a base value there is no
// glue, so callers test IsBaseMember first.
AGlue *ACompound::MemberGlue(const AComponentData &member) {
    return SMemberGlueAt(member.Address(static_cast<void *>(this)));
}

const AGlue *ACompound::MemberGlue(const AComponentData &member) const {
    return const_cast<ACompound *>(this)->MemberGlue(member);
}
