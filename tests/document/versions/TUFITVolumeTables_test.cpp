/*
 * Checks the gain tables of TUFITVolumeTables against fixed numbers and against the tables
 * SFaderLawTable builds for the new law. Five fader positions of each of the six types are
 * compared exactly, with no tolerance. Whole tables then have to equal the law for types 0, 1, 2,
 * 3 and 5, while type 4 has to differ from it by at most a millionth of each gain.
 */
#include "document/versions/TUFITVolumeTables.h"

#include "document/versions/FaderLaws.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TUFITVolumeTables, HoldTheKnownGainsOfEachType) {
    struct Row {
        int type;
        float atPercent[5]; // 0, 1, 50, 75 and 100 %
    };
    const std::vector<Row> rows = {{0, {0.000316227757f, 0.000338844315f, 0.100000113f, 0.316227794f, 1.0f}},
                                   {1, {0.000316227757f, 0.00047863042f, 0.19952634f, 0.630957305f, 1.99526238f}},
                                   {2, {0.00999999978f, 0.0124451537f, 0.141253889f, 0.446683526f, 1.41253757f}},
                                   {3, {0.000316227757f, 0.00134896254f, 1.58489585f, 5.01187754f, 15.8489332f}},
                                   {4, {0.000501187285f, 0.000566845818f, 0.0329474136f, 0.256395668f, 1.99526238f}},
                                   {5, {0.00794328004f, 0.00853469688f, 0.0912841409f, 0.302132815f, 1.0f}}};
    const int percents[5] = {0, 1, 50, 75, 100};
    for (const Row &row : rows) {
        const std::vector<float> &gains = TUFITVolumeTables::Instance().GetTable(row.type).GetGains();
        // The index is the fader position in percent, so 0 to 100 takes 101 entries. ASSERT leaves
        // the test here, before the reads below could run past a shorter vector.
        ASSERT_EQ(gains.size(), 101u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(gains[percents[i]], row.atPercent[i]) << "type " << row.type << " at " << percents[i];
    }
}

TEST(TUFITVolumeTables, AreTheNewFaderLawsSaveTheStepOfTypeFour) {
    using namespace NDocumentVersions;
    for (int type : {0, 1, 2, 3, 5})
        EXPECT_EQ(TUFITVolumeTables::Instance().GetTable(type).GetGains(), SFaderLawTable(type, TFaderLaw::kNew))
            << type;
    const std::vector<float> &own = TUFITVolumeTables::Instance().GetTable(4).GetGains();
    const std::vector<float> &law = SFaderLawTable(4, TFaderLaw::kNew);
    // The difference itself is required: a type 4 table taken straight from the law would meet the
    // tolerance below but fail here.
    EXPECT_NE(own, law);
    // The two steps differ in their last bit, which the accumulated dB values carry into a few
    // units in the last place of the gains.
    for (int p = 0; p <= 100; ++p)
        EXPECT_NEAR(own[p], law[p], law[p] * 1e-6f) << p;
}

TEST(TUFITVolumeTables, IsOneInstance) {
    EXPECT_EQ(&TUFITVolumeTables::Instance(), &TUFITVolumeTables::Instance());
    // Asking for the instance repeatedly leaves its count at 1.
    EXPECT_EQ(TUFITVolumeTables::Instance().GetReferenceCount(), 1);
}

} // namespace
