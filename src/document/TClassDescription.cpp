#include "document/TClassDescription.h"

#include "document/BaseTypes.h"
#include "document/TDocumentSchema.h"

#include <utility>

namespace {

// Filled by LinkAll; a later class of the same name replaces the earlier one.
TNameHashMap<TClassDescription *> &ClassNameMap() {
    static TNameHashMap<TClassDescription *> map;
    return map;
}

template <class V> void InsertOrReplace(TNameHashMap<V> &map, const TString &name, V value) {
    if (V *existing = map.Find(name))
        *existing = std::move(value);
    else
        map.Insert(name, std::move(value));
}

TString WithoutFirstUnits(const char *text, std::int32_t count) {
    const TString whole(text);
    return whole.Length() > count ? whole.Mid(count) : TString();
}

} // namespace

TClassDescription::TClassDescription(const char *registeredName, TFactory factory, TMemberDefinition defineMembers,
                                     std::int32_t kind, TClassDescription *base)
    : mClassId(WithoutFirstUnits(registeredName, 1)), mBase(base != nullptr ? base : &SCompoundDescription()),
      mFactory(factory), mDefineMembers(defineMembers), mKind(kind) {
    Registry().push_back(this);
}

// The member map's counts go before the list lets go of its elements.
TClassDescription::~TClassDescription() = default;

std::vector<TClassDescription *> &TClassDescription::Registry() {
    static std::vector<TClassDescription *> registry = [] {
        std::vector<TClassDescription *> made;
        made.reserve(kRegistryCapacity);
        return made;
    }();
    return registry;
}

void TClassDescription::AddMember(TClassDescription &description, std::int32_t ownerOffset, std::int32_t backOffset,
                                  std::int32_t offset, const char *sourceName, const char *xmlName,
                                  const TClassId &classId, std::int32_t type, std::int32_t flags,
                                  const TClassId &translatorClassId) {
    auto *member = new AComponentData;
    member->mOwnerOffset = ownerOffset;
    member->mBackOffset = backOffset;
    member->mOffset = offset;
    member->mName = WithoutFirstUnits(sourceName, SIsBaseTypeId(classId.Id()) ? 1 : 2);
    member->mExternalName = TString(xmlName);
    member->mClassId = classId;
    member->mTranslatorClassId = translatorClassId;
    member->mType = type;
    member->mFlags = flags;
    description.mMembers.Append(member);
}

void TClassDescription::MarkUsed() {
    if (!mUsed) {
        mUsed = true;
        mMarkingDone = false;
    }
}

void TClassDescription::LinkAll() {
    // Each run would add every class's member definitions again: a saved document would then hold
    // every member twice.
    static bool linked = false;
    if (linked)
        return;
    linked = true;
    const std::vector<TClassDescription *> &registry = Registry();
    for (TClassDescription *description : registry) {
        if (description->mDefineMembers != nullptr)
            description->mDefineMembers();
        InsertOrReplace(ClassNameMap(), description->mClassId.Name(), description);
        for (TClassDescription *ancestor = description->mBase; !ancestor->IsRoot(); ancestor = ancestor->mBase)
            ancestor->mDescendants.push_back(description);
    }
    for (TClassDescription *description : registry) {
        description->InheritMembers();
        description->IndexMembers();
    }
    for (TClassDescription *description : registry) {
        description->MarkMemberClasses();
        description->BuildModel();
    }
    SBuildCurrentSchema();
}

TClassDescription *TClassDescription::Find(const TString &className) {
    TClassDescription *const *found = ClassNameMap().Find(className);
    return found != nullptr ? *found : nullptr;
}

const AComponentData *TClassDescription::FindMember(const TString &memberName) const {
    const TPtr<AComponentData> *found = mMemberMap.Find(memberName);
    return found != nullptr ? found->Get() : nullptr;
}

const AComponentData *TClassDescription::MemberAt(std::int32_t index) const {
    if (index < 0 || index >= mMembers.Count())
        return nullptr;
    UConstIterator position(mMembers);
    position.SetToIndex(index);
    return static_cast<const AComponentData *>(position.Current());
}

// The base's members go in front of the own ones, in the base's order.
void TClassDescription::InheritMembers() {
    if (IsRoot() || mMembersInherited)
        return;
    mBase->InheritMembers();
    for (TListable *member = mBase->mMembers.Last(); member != nullptr && member != &mBase->mMembers;
         member = member->GetPrevious())
        mMembers.Prepend(new AComponentData(*static_cast<AComponentData *>(member)));
    mMembersInherited = true;
}

void TClassDescription::IndexMembers() {
    std::int32_t index = 0;
    for (AComponentData *member : mMembers) {
        member->mIndex = index++;
        InsertOrReplace(mMemberMap, member->mName, TPtr<AComponentData>(member));
    }
}

// A class first visited while unused is walked again once something marks it used (MarkUsed clears
// marking done). Marking done is set before the members are walked, so a class that holds itself,
// directly or further down, ends the walk. A member class that is not registered has nothing to mark
// and is passed over.
void TClassDescription::MarkMemberClasses() {
    if (mMarkingDone)
        return;
    if (mUsed) {
        mMarkingDone = true;
        for (AComponentData *member : mMembers) {
            if (member->mType != NClassKind::kCompound || member->IsTransient())
                continue;
            if (TClassDescription *memberClass = Find(member->mClassId)) {
                memberClass->MarkUsed();
                memberClass->MarkMemberClasses();
            }
        }
    }
    mMarkingDone = true;
}

void TClassDescription::BuildModel() {
    auto model = std::make_unique<TCompoundModel>();
    model->mClassId = mClassId;
    model->mExternalName = mXmlName;
    model->mKind = mKind;
    for (const AComponentData *member : mMembers)
        if (!member->IsTransient())
            model->mMembers.push_back(
                {member->mName, member->mExternalName, member->mClassId, member->mTranslatorClassId, member->mType});
    mModel = std::move(model);
}
