#pragma once
// The registry of document classes. Every compound class registers one TClassDescription, a static
// object, during static initialisation: its name, a factory, a member-definition callback and its kind.
// LinkAll, run once at the start of the document system, turns the registrations into the linked
// registry: member definitions added, inherited members copied into derived classes, members numbered
// and indexed, the classes that documents use marked, a compound model per class, and the current
// document schema. Afterwards everything here is read-only.
//
// A class id's name is the registered name without its first character ("ATestCompound" gives
// "TestCompound"); lookups go by that name.

#include "document/AComponentData.h"
#include "document/TClassId.h"
#include "document/TCompoundModel.h"
#include "document/TNameHashMap.h"
#include "shared/base/TList.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <memory>
#include <vector>

class ACompound;

class TClassDescription {
public:
    // A null reference for abstract classes.
    using TFactory = TPtr<ACompound> (*)();
    // Adds the class's member definitions (AddMember) and may mark the class used.
    using TMemberDefinition = void (*)();

    static constexpr std::int32_t kRegistryCapacity = 4096;

    // The name is 8-bit text. The base is the ACompound description when none is given
    // (ACompound's own description is its own base). Appends the description to Registry.
    TClassDescription(const char *registeredName, TFactory factory, TMemberDefinition defineMembers, std::int32_t kind,
                      TClassDescription *base = nullptr);
    TClassDescription(const TClassDescription &) = delete;
    TClassDescription &operator=(const TClassDescription &) = delete;
    ~TClassDescription();

    // Every description, in registration order.
    static std::vector<TClassDescription *> &Registry();

    // Appends a member definition; called by member-definition callbacks only. The source name loses
    // its prefix: one character for a base-type value ("mDir" gives "Dir"), two otherwise. An empty or
    // null XML name means the member name is used.
    static void AddMember(TClassDescription &description, std::int32_t ownerOffset, std::int32_t backOffset,
                          std::int32_t offset, const char *sourceName, const char *xmlName, const TClassId &classId,
                          std::int32_t type, std::int32_t flags, const TClassId &translatorClassId = TClassId());

    // Marks the class as one that belongs in the document schema; the marking walk then visits it again.
    void MarkUsed();

    // The start-up pass, run once: later calls do nothing, so a class must be registered before it.
    static void LinkAll();

    // Null for a class that is not registered (or before LinkAll).
    static TClassDescription *Find(const TString &className);
    static TClassDescription *Find(const TClassId &classId) { return Find(classId.Name()); }

    // Through the member map; null for an unknown name.
    const AComponentData *FindMember(const TString &memberName) const;
    // Walks from the nearer end of the member list; null outside it.
    const AComponentData *MemberAt(std::int32_t index) const;

    const TClassId &ClassId() const noexcept { return mClassId; }
    // Empty when documents use the class name.
    const TString &XmlName() const noexcept { return mXmlName; }
    TClassDescription *Base() const noexcept { return mBase; }
    bool IsRoot() const noexcept { return mBase == this; }
    const std::vector<TClassDescription *> &Descendants() const noexcept { return mDescendants; }
    TFactory Factory() const noexcept { return mFactory; }
    TMemberDefinition MemberDefinition() const noexcept { return mDefineMembers; }
    const TList<AComponentData> &Members() const noexcept { return mMembers; }
    // Null before LinkAll.
    const TCompoundModel *Model() const noexcept { return mModel.get(); }
    std::int32_t Kind() const noexcept { return mKind; }
    bool IsUsed() const noexcept { return mUsed; }

private:
    void InheritMembers();
    void IndexMembers();
    void MarkMemberClasses();
    void BuildModel();

    TClassId mClassId;
    TString mXmlName;
    TClassDescription *mBase;
    std::vector<TClassDescription *> mDescendants;
    TFactory mFactory;
    TMemberDefinition mDefineMembers;
    TList<AComponentData> mMembers;
    TNameHashMap<TPtr<AComponentData>> mMemberMap;
    std::unique_ptr<TCompoundModel> mModel;
    std::int32_t mKind;
    bool mUsed = false;
    bool mMembersInherited = false;
    bool mMarkingDone = false;
};

// The descriptions of the framework's own classes, registered at start-up in this order.
TClassDescription &STestCompoundDescription();
TClassDescription &SCompoundDescription();
TClassDescription &SFileRefDescription();
TClassDescription &SListBaseDescription();
TClassDescription &SByteBagDescription();
