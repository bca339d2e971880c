/*
 * Checks where the compound model of a class comes from. With a schema given, the schema alone
 * decides: its model is taken even when a registered class has the same name, and a class it lacks
 * is a document error. Without a schema the model is built from the registered class. The probe
 * class is a list in the schema but a compound in the registry, so the kind that comes back shows
 * which source answered.
 */
#include "document/SCompoundModelOf.h"

#include "LinkedRegistry.h"
#include "node_reading_testing.h"
#include "node_testing.h"

#include <gtest/gtest.h>

using namespace node_reading_testing;
using node_testing::NodeError;

namespace {

// A registered class that no document uses, so it stays out of the current schema.
struct TModelPointObject {
    int mX = 0;
};

// Declared ahead because the define function and the initialiser of the description name each
// other.
extern TClassDescription gModelPoint;

void DefineModelPoint() {
    TClassDescription::AddMember(gModelPoint, -1, -1, 0, "mX", nullptr, SBaseTypeClassId<int>(), NClassKind::kBaseValue,
                                 0);
}

TClassDescription gModelPoint{"AModelPoint", nullptr, DefineModelPoint, NClassKind::kCompound};

TEST(SCompoundModelOf, TheSchemaDescribesTheClassAsTheDocumentStoresIt) {
    SLinkRegistryOnce();
    // The schema's model wins over the registered class of the same name.
    const auto schema = Schema({Model("ModelPoint", NClassKind::kList)});
    EXPECT_EQ(SCompoundModelOf(TString("ModelPoint"), schema.get(), nullptr).mKind, NClassKind::kList);

    const TCompoundModel &registered = SCompoundModelOf(TString("ModelPoint"), nullptr, nullptr);
    EXPECT_EQ(registered.mKind, NClassKind::kCompound);
    ASSERT_EQ(registered.mMembers.size(), 1u);
    // Models use the names without their prefixes: "AModelPoint" is found as "ModelPoint", and its
    // member "mX" becomes "X".
    EXPECT_EQ(registered.mMembers[0].mName, TString("X"));
}

TEST(SCompoundModelOf, AClassWithoutModelIsADocumentErrorAtTheDevice) {
    SLinkRegistryOnce();
    // The schema has no "ModelPoint", and the registered class of that name does not step in for
    // it.
    const auto schema = Schema({Model("Other", NClassKind::kCompound)});
    const auto device = document_testing::TByteDevice::Make();
    const document_testing::TTextContentScope message(NTexts::ACompound::sErrorDocumentCorruptWhileReading, "$1: $2");
    const std::string missing = "/documents/Song.doc: Missing compound model for class \"ModelPoint\"";
    EXPECT_EQ(document_testing::ErrorOf([&] { SCompoundModelOf(TString("ModelPoint"), schema.get(), device.Get()); }),
              missing);
    EXPECT_EQ(NodeError([] { SCompoundModelOf(TString("Unregistered"), nullptr, nullptr); }),
              "Missing compound model for class \"Unregistered\"");
}

} // namespace
