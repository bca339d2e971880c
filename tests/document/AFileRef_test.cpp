/*
 * Checks that the member definitions registered for two compound classes agree with the objects
 * they describe. The text form shows registration order and default values, lookups by name and by
 * index must lead to the real fields, and the current schema must hold models built from the same
 * registrations. Each test calls SLinkRegistryOnce before it touches a description, an object or
 * the schema.
 */
#include "document/AFileRef.h"

#include "LinkedRegistry.h"
#include "compound_testing.h"
#include "document/AComponentData.h"
#include "document/ATestCompound.h"
#include "document/TClassDescription.h"
#include "document/TDocumentSchema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AFileRef, ANewFileRefListsItsMembersInRegistrationOrder) {
    SLinkRegistryOnce();
    TPtr<AFileRef> fileRef = AFileRef::Create();
    EXPECT_EQ(compound_testing::TextOf(*fileRef), "\r\n{\r\n"
                                                  "  Int RelativePathType = 0;\r\n"
                                                  "  String RelativePath = \"\";\r\n"
                                                  "  String Path = \"\";\r\n"
                                                  "  Int Type = 0;\r\n"
                                                  "  String OxilPackName = \"\";\r\n"
                                                  "  String OxilPackId = \"\";\r\n"
                                                  "  Int64 OriginalFileSize = 0;\r\n"
                                                  "  Int OriginalCrc = 0;\r\n"
                                                  "}");
    // Joining the stored index to the name lets one comparison catch a member that is in the wrong
    // place as well as one whose mIndex disagrees with its position.
    std::vector<std::string> members;
    for (const AComponentData *member : SFileRefDescription().Members())
        members.push_back(std::to_string(member->mIndex) + member->mName.ToStdString());
    EXPECT_EQ(members, (std::vector<std::string>{"0RelativePathType", "1RelativePath", "2Path", "3Type",
                                                 "4OxilPackName", "5OxilPackId", "6OriginalFileSize", "7OriginalCrc"}));
}

TEST(AFileRef, EachMemberDefinitionLeadsToItsField) {
    SLinkRegistryOnce();
    TPtr<AFileRef> fileRef = AFileRef::Create();
    // Addresses are compared, not values: in a new object several fields hold 0 or an empty
    // string, so equal values would not reveal a wrong offset.
    EXPECT_EQ(fileRef->MemberByName(TString("Type")), &fileRef->mType);
    EXPECT_EQ(fileRef->MemberByName(TString("OxilPackId")), &fileRef->mOxilPackId);
    EXPECT_EQ(fileRef->MemberByName(TString("OriginalFileSize")), &fileRef->mOriginalFileSize);
    // Indexes start at 0, so 7 is the last of the eight members.
    EXPECT_EQ(fileRef->MemberAt(7), &fileRef->mOriginalCrc);
}

TEST(ATestCompound, RegistersDirAsAnXmlAttributeInTheCurrentSchema) {
    SLinkRegistryOnce();
    const AComponentData *dir = STestCompoundDescription().FindMember(TString("Dir"));
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->mClassId.Name(), TString("String"));
    EXPECT_EQ(dir->mFlags, NMemberFlag::kXmlAttribute);
    TPtr<ATestCompound> compound = ATestCompound::Create();
    EXPECT_EQ(compound->MemberByName(TString("Dir")), &compound->mDir);

    const TCompoundModel *model = SCurrentSchema()->FindByName(TString("TestCompound"));
    ASSERT_NE(model, nullptr);
    // This has to stop the test on failure, because the next line reads element 0.
    ASSERT_EQ(model->mMembers.size(), 1u);
    EXPECT_EQ(model->mMembers[0].mName, TString("Dir"));
    EXPECT_EQ(SCurrentSchema()->FindByName(TString("FileRef"))->mMembers.size(), 8u);
}

} // namespace
