/*
 * Registers a few small classes during static initialization and checks what linking the registry
 * makes of them: member lists, models, used marks and the current schema. The constructors of the
 * descriptions enter them in the registry, and the Define functions add the members. Tests that
 * look at linked results call SLinkRegistryOnce first, so they do not depend on which test runs
 * before them. The registry and the schema are shared by the whole program.
 */
#include "document/TClassDescription.h"

#include "LinkedRegistry.h"
#include "diagnostics/log_startup.h"
#include "document/BaseTypes.h"
#include "document/TClassSet.h"
#include "document/TDocumentSchema.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/StartupSteps.h"
#include "shared/system/TPerformanceMeter.h"
#include "shared/system/TimerDispatch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Classes of this test program, registered after the framework's: a base with two members, a derived
// class that adds a compound member, a transient one and an array; the class it holds, registered
// before it, which only the marking walk makes used, so the walk must visit it again and reach the class
// that it holds in turn, which holds itself; and a class nothing uses.
struct TRegBaseObject {
    // This struct exists for its real member offsets. The other classes get fixed numbers as
    // offsets, which is enough because they have no factory and no object of them is made.
    int mA = 0;
    TString mB;
};

// Declared ahead because the Define functions name descriptions that are defined only after them,
// and those definitions in turn need the functions.
extern TClassDescription gRegBase;
extern TClassDescription gRegDerived;
extern TClassDescription gRegHeld;
extern TClassDescription gRegDeep;

void DefineRegBase() {
    TClassDescription::AddMember(gRegBase, -1, -1, offsetof(TRegBaseObject, mA), "mA", nullptr, SBaseTypeClassId<int>(),
                                 NClassKind::kBaseValue, 0);
    // Gives an external name and a flag, where mA passes null and 0, so both ways of defining a
    // member can be read back.
    TClassDescription::AddMember(gRegBase, -1, -1, offsetof(TRegBaseObject, mB), "mB", "BeeXml",
                                 SBaseTypeClassId<TString>(), NClassKind::kBaseValue, NMemberFlag::kXmlAttribute);
}

void DefineRegDerived() {
    // The only explicit mark among these classes. RegHeld and RegDeep have to become used through
    // the members that lead to them.
    gRegDerived.MarkUsed();
    TClassDescription::AddMember(gRegDerived, -1, -1, 64, "mpC", "", TClassId(TString("RegHeld")),
                                 NClassKind::kCompound, 0);
    // A transient member stays in the member list but is left out of the model, which makes the
    // two numberings differ from here on.
    TClassDescription::AddMember(gRegDerived, -1, -1, 72, "mT", "", SBaseTypeClassId<int>(), NClassKind::kBaseValue,
                                 NMemberFlag::kTransient);
    // The last argument is the translator's class id, which the model test reads back.
    TClassDescription::AddMember(gRegDerived, -1, -1, 80, "maArr", "", TClassId(TString("RegArray")),
                                 NClassKind::kArray, 0, TClassId(TString("RegTranslator")));
}

void DefineRegHeld() {
    // The member names its class by text, so RegDeep can be registered after the class that holds
    // it.
    TClassDescription::AddMember(gRegHeld, -1, -1, 8, "mpDeep", "", TClassId(TString("RegDeep")), NClassKind::kCompound,
                                 0);
}

void DefineRegDeep() {
    // The class holds itself, so a marking walk that did not stop at classes already marked would
    // never end.
    TClassDescription::AddMember(gRegDeep, -1, -1, 8, "mpSelf", "", TClassId(TString("RegDeep")), NClassKind::kCompound,
                                 0);
}

// Within this source the constructors run from top to bottom, so this is the registration order.
// RegHeld stands before RegDerived on purpose: a single pass in this order would have gone by
// RegHeld before anything marked it.
TClassDescription gRegBase{"ARegBase", nullptr, DefineRegBase, NClassKind::kCompound};
TClassDescription gRegHeld{"ARegHeld", nullptr, DefineRegHeld, NClassKind::kCompound};
TClassDescription gRegDerived{"ARegDerived", nullptr, DefineRegDerived, NClassKind::kCompound, &gRegBase};
TClassDescription gRegDeep{"ARegDeep", nullptr, DefineRegDeep, NClassKind::kCompound};
TClassDescription gRegUnused{"ARegUnused", nullptr, nullptr, NClassKind::kCompound};

// Joins name and index, as in "A#0", so one comparison checks the names, their order and their
// numbers.
std::vector<std::string> MemberNames(const TClassDescription &description) {
    std::vector<std::string> names;
    for (const AComponentData *member : description.Members())
        names.push_back(member->mName.ToStdString() + "#" + std::to_string(member->mIndex));
    return names;
}

TEST(TClassDescription, TheFrameworkClassesAreRegisteredInOrderBeforeMain) {
    std::vector<std::string> names;
    for (const TClassDescription *description : TClassDescription::Registry())
        names.push_back(description->ClassId().Name().ToStdString());
    const std::vector<std::string> expected = {"TestCompound", "Compound", "FileRef", "ListBase", "ByteBag"};
    // Guards the begin() + 5 below. Only the first five names are compared, as the classes of this
    // program follow them.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), expected);
    EXPECT_GE(TClassDescription::Registry().capacity(), 4096u);

    EXPECT_TRUE(SCompoundDescription().IsRoot());
    EXPECT_EQ(STestCompoundDescription().Base(), &SCompoundDescription());
    EXPECT_EQ(SListBaseDescription().Kind(), NClassKind::kList);
    EXPECT_EQ(SByteBagDescription().Kind(), NClassKind::kByteBag);
    // A class id built from a name alone compares equal to one with id 0, as the lookups and
    // members here use it.
    EXPECT_EQ(SCompoundDescription().ClassId(), TClassId(0, TString("Compound")));
    EXPECT_EQ(SCompoundDescription().Factory(), nullptr);
}

TEST(TClassDescription, StartUpStepsRanInTheirOrder) {
    // Reading each layer's step links it into this program.
    ASSERT_TRUE(STimerDispatcher());
    ASSERT_TRUE(SMemoryLog());
    EXPECT_GT(kMsPerTick, 0.0);
    EXPECT_STREQ(NTexts::ACompound::sErrorDocumentCorruptWhileReading.Key(), "sErrorDocumentCorruptWhileReading");
    const std::vector<TStartupStep> expected = {
        TStartupStep::kEmptyStringBuffer,      TStartupStep::kThreadStateSlot,
        TStartupStep::kRegisteredTexts,        TStartupStep::kEarlyMemoryLog,
        TStartupStep::kAssertionHandler,       TStartupStep::kEarlyBoundTimerDispatcher,
        TStartupStep::kPerformanceCounterBase, TStartupStep::kDocumentClasses};
    // Compares the whole record, so a step that is missing, repeated or out of place fails the
    // test.
    EXPECT_EQ(SStartupRecord(), expected);
}

TEST(TClassDescription, FindGoesByTheClassIdName) {
    SLinkRegistryOnce();
    // The class id drops the leading A of the registered name: "ATestCompound" is found as
    // "TestCompound" and not under its full name.
    EXPECT_EQ(TClassDescription::Find(TString("TestCompound")), &STestCompoundDescription());
    EXPECT_EQ(TClassDescription::Find(TString("ATestCompound")), nullptr);
    EXPECT_EQ(TClassDescription::Find(TClassId(TString("FileRef"))), &SFileRefDescription());
    EXPECT_EQ(TClassDescription::Find(TString("Nothing")), nullptr);
}

TEST(TClassDescription, MembersLoseTheirPrefixAndKeepTheirDefinition) {
    SLinkRegistryOnce();
    const AComponentData *a = gRegBase.FindMember(TString("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mIndex, 0);
    EXPECT_EQ(a->mOffset, static_cast<std::int32_t>(offsetof(TRegBaseObject, mA)));
    // These two are the -1 arguments given to AddMember. The null external name comes back as an
    // empty string.
    EXPECT_EQ(a->mOwnerOffset, -1);
    EXPECT_EQ(a->mBackOffset, -1);
    EXPECT_EQ(a->mClassId, TClassId(NBaseTypeId::kInt, TString("Int")));
    EXPECT_TRUE(a->mExternalName.IsEmpty());

    const AComponentData *b = gRegBase.FindMember(TString("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mExternalName.ToStdString(), "BeeXml");
    EXPECT_EQ(b->mFlags, NMemberFlag::kXmlAttribute);
    EXPECT_EQ(b->mClassId.Id(), NBaseTypeId::kString);

    // A compound member loses two characters; "mDir" would give "Dir" only for a base type.
    EXPECT_NE(gRegDerived.FindMember(TString("C")), nullptr);
    EXPECT_EQ(gRegDerived.FindMember(TString("pC")), nullptr);
    EXPECT_EQ(gRegBase.FindMember(TString("mA")), nullptr);
}

TEST(TClassDescription, DerivedClassesListTheBaseMembersFirst) {
    SLinkRegistryOnce();
    EXPECT_EQ(MemberNames(gRegBase), (std::vector<std::string>{"A#0", "B#1"}));
    // The inherited members take 0 and 1, so the class's own start at 2. The transient T is
    // numbered like the others.
    EXPECT_EQ(MemberNames(gRegDerived), (std::vector<std::string>{"A#0", "B#1", "C#2", "T#3", "Arr#4"}));
    // The inherited members are copies: the base keeps its own.
    EXPECT_NE(gRegDerived.FindMember(TString("A")), gRegBase.FindMember(TString("A")));
    EXPECT_EQ(gRegDerived.FindMember(TString("B"))->mExternalName.ToStdString(), "BeeXml");

    // MemberAt goes by the index over inherited and own members together, and gives null on either
    // side of the range 0 to 4.
    EXPECT_EQ(gRegDerived.MemberAt(0), gRegDerived.FindMember(TString("A")));
    EXPECT_EQ(gRegDerived.MemberAt(4), gRegDerived.FindMember(TString("Arr")));
    EXPECT_EQ(gRegDerived.MemberAt(3), gRegDerived.FindMember(TString("T")));
    EXPECT_EQ(gRegDerived.MemberAt(5), nullptr);
    EXPECT_EQ(gRegDerived.MemberAt(-1), nullptr);

    // Only RegDerived names RegBase as its base. Compound lists no descendants even though it is
    // the base of TestCompound.
    EXPECT_EQ(gRegBase.Descendants(), (std::vector<TClassDescription *>{&gRegDerived}));
    EXPECT_TRUE(SCompoundDescription().Descendants().empty());
}

TEST(TClassDescription, ModelsLeaveOutTransientMembers) {
    SLinkRegistryOnce();
    const TCompoundModel *model = gRegDerived.Model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mClassId.Name().ToStdString(), "RegDerived");
    EXPECT_EQ(model->mKind, NClassKind::kCompound);
    std::vector<std::string> names;
    for (const TCompoundModel::TMemberModel &member : model->mMembers)
        names.push_back(member.mName.ToStdString());
    // T is missing, so Arr is at 3 in the model while its member index is 4. An index from one
    // list must not be used in the other.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "Arr"}));
    EXPECT_EQ(model->mMembers[3].mTranslatorClassId.Name().ToStdString(), "RegTranslator");
    EXPECT_EQ(model->mMembers[3].mType, NClassKind::kArray);
    EXPECT_NE(gRegDerived.FindMember(TString("T")), nullptr);
    // A list class has a model too, although the current schema below lists compound classes only.
    EXPECT_NE(SListBaseDescription().Model(), nullptr);
}

TEST(TClassDescription, MarkingFollowsCompoundMembersOfUsedClasses) {
    SLinkRegistryOnce();
    EXPECT_TRUE(gRegDerived.IsUsed());
    EXPECT_TRUE(gRegHeld.IsUsed());
    EXPECT_TRUE(gRegDeep.IsUsed());
    // Marks follow members, not inheritance: a used derived class does not make its base used.
    EXPECT_FALSE(gRegBase.IsUsed());
    EXPECT_FALSE(gRegUnused.IsUsed());
    EXPECT_FALSE(SCompoundDescription().IsUsed());
}

TEST(TClassDescription, TheCurrentSchemaHoldsTheUsedCompoundClassesSortedByName) {
    SLinkRegistryOnce();
    const TDocumentSchema *schema = SCurrentSchema();
    ASSERT_NE(schema, nullptr);
    std::vector<std::string> names;
    for (const TCompoundModel &model : schema->Models())
        names.push_back(model.mClassId.Name().ToStdString());
    // The order is alphabetical, unlike the registration order, where RegHeld comes before
    // RegDerived. RegBase, RegUnused and Compound are absent because they are not marked as used.
    EXPECT_EQ(names, (std::vector<std::string>{"FileRef", "RegDeep", "RegDerived", "RegHeld", "TestCompound"}));
    // Other tests that set the change count must put it back, or this check would depend on the
    // order of the tests.
    EXPECT_EQ(schema->ChangeCount(), TDocumentSchema::kNotAssigned);
    EXPECT_EQ(schema->TranslatorNumber(), TDocumentSchema::kNotAssigned);
    EXPECT_NE(schema->FindByName(TString("TestCompound")), nullptr);
    EXPECT_EQ(schema->FindByName(TString("Compound")), nullptr);
    // The same pointer is expected, so both lookups lead to one model and not to two equal ones.
    EXPECT_EQ(schema->FindByXmlName(TString("FileRef")), schema->FindByName(TString("FileRef")));
}

TEST(SMeetsClassSet, AnyClassOfTheListByNameOrById) {
    TClassSet names;
    names.mNames.Insert(TString("FileRef"), true);
    TClassSet ids;
    // The id set is optional and has to be created before the insert below can reach into it.
    ids.mIds.emplace();
    ids.mIds->insert(TClassId(NBaseTypeId::kString, TString("String")));

    const std::vector<TClassId> none;
    // The match is the second entry, so a check of the first class alone would fail.
    const std::vector<TClassId> fileRef = {TClassId(TString("TestCompound")), TClassId(TString("FileRef"))};
    const std::vector<TClassId> string = {TClassId(NBaseTypeId::kString, TString("String"))};
    // Same name, other id: the ordered set compares ids first.
    const std::vector<TClassId> stringWithoutId = {TClassId(TString("String"))};

    // An empty list has no class that could match, so it does not meet the set.
    EXPECT_FALSE(SMeetsClassSet(none, names));
    EXPECT_TRUE(SMeetsClassSet(fileRef, names));
    EXPECT_FALSE(SMeetsClassSet(string, names));
    EXPECT_TRUE(SMeetsClassSet(string, ids));
    EXPECT_FALSE(SMeetsClassSet(stringWithoutId, ids));
    EXPECT_FALSE(SMeetsClassSet(fileRef, ids));
}

} // namespace
