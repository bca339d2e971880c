/*
 * Checks how feature values of analysed sounds are stored for a file: one row in fe_values, plus a
 * version and a flag bit in the file's own record. The tests write through the component, then
 * read the tables back with plain SQL, so they pin the stored bytes and hashes as well as the
 * visible effect. Two files are registered before a test starts, so that a change to one can be
 * checked against the other.
 */
#include "library/TSoundAnalysisDbComponent.h"

#include "record_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace ol = zorvant::oxil_library;

class TSoundAnalysisTest : public TRecordsTest {
protected:
    void SetUp() override {
        TRecordsTest::SetUp();
        mFirst = AddFile("a.wav");
        mSecond = AddFile("b.wav");
    }

    // A bad id is reported but does not stop the test, since the ASSERT macros cannot be used in a
    // function that returns a value.
    std::int32_t AddFile(const std::string &name) {
        ol::Metadata metadata;
        metadata.mFileType = AFileTypes::MakeTypeId("wav-");
        const std::int32_t id = mDatabase->AddOrUpdateFile(Mem(name), metadata);
        EXPECT_GT(id, 0) << name;
        return id;
    }
    TSoundAnalysisDbComponent &Component() { return mDatabase->GetSoundAnalysisComponent(); }
    // hex() turns the blob into comparable text; a file without a row reads as "".
    std::string Data(std::int32_t fileId) {
        return Query("SELECT hex(data) FROM fe_values WHERE file_id = " + Id(fileId));
    }
    std::string Hash(std::int32_t fileId) { return Query("SELECT hash FROM fe_values WHERE file_id = " + Id(fileId)); }
    // SQLite binds & tighter than <>, so this tests the bit and yields 0 or 1. In C the comparison
    // would come first.
    std::string HasFeatures(std::int32_t fileId) { return Column("flags & 1024 <> 0", fileId); }
    std::string UpdateCount() { return Query("SELECT value FROM fe_values_record WHERE key = 'update_count'"); }
    void SetUpdateCount(int count) {
        Execute("INSERT OR REPLACE INTO fe_values_record (key, value) VALUES ('update_count', " +
                std::to_string(count) + ")");
    }

    std::int32_t mFirst = 0;
    std::int32_t mSecond = 0;
};

TEST_F(TSoundAnalysisTest, SetFeatureValuesReplacesTheValuesVersionAndFlag) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct TCase {
        ol::FloatVector mValues;
        std::string mData; // "" for no row
        std::string mHash;
    };
    // The data starts with the version, 0F000000 being 15 in little-endian order, and ends with
    // the float 1.0 as 0000803F; the 1 between them matches the single value. An empty vector, or
    // one with a NaN or infinity anywhere in it, gets no row.
    const std::vector<TCase> cases = {
        {{15, {1.0f}}, "0F00000001000000000000000000803F", "4590610388804461595"},
        {{15, {}}, "", ""},
        {{15, {kNaN}}, "", ""},
        {{15, {1.0f, kInfinity}}, "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.mData.empty() ? "no encoding" : c.mData);
        // Earlier values of another version, which the new ones replace in every case.
        Component().SetFeatureValues(mFirst, {3, {2.0f, 4.0f}});
        // Reset after the first write, so that the 5 expected below counts the second call alone.
        SetUpdateCount(4);
        Component().SetFeatureValues(mFirst, c.mValues);
        EXPECT_EQ(Data(mFirst), c.mData);
        EXPECT_EQ(Hash(mFirst), c.mHash);
        EXPECT_EQ(Count("fe_values WHERE file_id = " + Id(mFirst)), c.mData.empty() ? "0" : "1");
        EXPECT_EQ(HasFeatures(mFirst), c.mData.empty() ? "0" : "1");
        // The new version is recorded even when the values could not be encoded, while the old row
        // and flag are gone.
        EXPECT_EQ(Column("fe_version", mFirst), "15");
        EXPECT_EQ(UpdateCount(), "5");
    }
    EXPECT_EQ(Count("fe_values WHERE file_id = " + Id(mSecond)), "0");
    EXPECT_EQ(Column("fe_version", mSecond), "0");
}

TEST_F(TSoundAnalysisTest, ValuesWithinHalfAStepShareOneHash) {
    const std::vector<std::pair<float, float>> pairs = {{0.00048828125f, 0.0009765625f},
                                                        {-0.00048828125f, -0.0009765625f}};
    for (const auto &[first, second] : pairs) {
        SCOPED_TRACE(first);
        Component().SetFeatureValues(mFirst, {15, {first}});
        Component().SetFeatureValues(mSecond, {15, {second}});
        EXPECT_EQ(Hash(mFirst), Hash(mSecond));
        EXPECT_NE(Data(mFirst), Data(mSecond));
    }
    // mFirst still holds version 15 from the last pair, whose values hashed alike, so the version
    // alone makes the hashes differ.
    Component().SetFeatureValues(mSecond, {14, {-0.0009765625f}});
    EXPECT_NE(Hash(mFirst), Hash(mSecond));
}

TEST_F(TSoundAnalysisTest, RemoveOutdatedFeatureValuesKeepsTheCurrentVersionOnly) {
    Component().SetFeatureValues(mFirst, {15, {1.0f}});
    Component().SetFeatureValues(mSecond, {14, {1.0f}});
    // Values of a file that no longer exists.
    Execute("INSERT INTO fe_values (file_id, data, hash) VALUES (9999, x'00', 1)");

    Component().RemoveOutdatedFeatureValues();
    EXPECT_EQ(Data(mFirst), "0F00000001000000000000000000803F");
    EXPECT_EQ(HasFeatures(mFirst), "1");
    // The outdated row and its flag go, but the file keeps the version it was analysed with.
    EXPECT_EQ(Column("fe_version", mSecond), "14");
    EXPECT_EQ(Count("fe_values WHERE file_id = " + Id(mSecond)), "0");
    EXPECT_EQ(HasFeatures(mSecond), "0");
    EXPECT_EQ(Count("fe_values"), "1");
    EXPECT_EQ(UpdateCount(), "0");
}

// Unlike the removal of outdated values, this also sets the version in the file records back to 0.
TEST_F(TSoundAnalysisTest, RemoveAllFeatureValuesClearsEveryVersionAndFlag) {
    Component().SetFeatureValues(mFirst, {15, {1.0f}});
    Component().SetFeatureValues(mSecond, {14, {0.5f}});
    Component().RemoveAllFeatureValues();
    EXPECT_EQ(Count("fe_values"), "0");
    EXPECT_EQ(Count("files WHERE fe_version <> 0"), "0");
    EXPECT_EQ(Count("files WHERE flags & 1024 <> 0"), "0");
}

TEST_F(TSoundAnalysisTest, AFailedSetLeavesTheOldValues) {
    Component().SetFeatureValues(mFirst, {15, {1.0f}});
    // The insert of the new row fails: the removal and the new version before it roll back.
    Execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON fe_values BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // RAISE(ABORT) undoes just the failing statement, so the earlier steps are restored only if
    // the component rolls back its whole transaction.
    EXPECT_THROW(Component().SetFeatureValues(mFirst, {14, {2.0f}}), TException);
    EXPECT_EQ(Data(mFirst), "0F00000001000000000000000000803F");
    EXPECT_EQ(Column("fe_version", mFirst), "15");
    EXPECT_EQ(HasFeatures(mFirst), "1");
}

} // namespace
