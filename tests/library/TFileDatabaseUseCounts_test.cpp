/*
 * Checks the use counts of library entries and the renaming of a device identifier, each on a
 * library built for the test. Changes go through TFileDatabase and are read back with SQL on the
 * same database. The renaming tests follow one identifier through the metadata values, the
 * device_id column of files and the devices table, and count value rows to tell a reused row from
 * a new one.
 */
#include "label_test_library.h"
#include "library_test_support.h"

#include <gtest/gtest.h>

namespace {

std::string Count(TFileDatabase &database, const std::string &sql) { return SColumn(database, sql); }

TEST(TFileDatabaseUseCounts, IncrementStopsAtTheHighestCount) {
    struct Case {
        std::int32_t mStored;
        std::int32_t mAfter;
    };
    // The ceiling is 1073741823, which is 2^30 - 1: 1073741822 still goes up by one, while the
    // ceiling itself stays as it is.
    for (const Case &c : {Case{0, 1}, Case{41, 42}, Case{1073741822, 1073741823}, Case{1073741823, 1073741823}}) {
        // A new library for each case, so the highest count checked below can only come from this
        // one entry.
        TLabelTestLibrary library;
        TFileDatabase &database = library.Database();
        const std::int32_t id = library.Entry("a.wav", SType("wav "));
        database.SetUseCount(id, c.mStored);
        EXPECT_EQ(database.IncrementUseCount(id), c.mAfter) << c.mStored;
        EXPECT_EQ(Count(database, "SELECT use_count FROM files WHERE file_id = " + std::to_string(id)),
                  std::to_string(c.mAfter));
        EXPECT_EQ(database.GetHighestUseCount(), c.mAfter);
    }
}

TEST(TFileDatabaseUseCounts, AnUnknownEntryAnswersTheHighestCount) {
    TLabelTestLibrary library;
    EXPECT_EQ(library.Database().GetHighestUseCount(), 0);
    // Id 999 does not exist, and the call answers with the ceiling instead of failing, although
    // the highest stored count is 0.
    EXPECT_EQ(library.Database().IncrementUseCount(999), 1073741823);
}

// mLibrary is declared before mDatabase because the reference is initialised from it, and members
// are initialised in the order of their declaration.
class TRenameDeviceId : public testing::Test {
protected:
    const std::string kOld = "device:vst3:instr:old";
    const std::string kNew = "device:vst3:instr:new";
    TLabelTestLibrary mLibrary;
    TFileDatabase &mDatabase = mLibrary.Database();

    std::string ValueOf(const std::string &path, const std::string &key) {
        // A metadata row holds only the id of its value, and rows with equal text can share one
        // value row. Renaming therefore cannot simply change the text of that row.
        return Count(mDatabase, "SELECT mv.value FROM metadata AS md JOIN metadata_values AS mv ON mv.id = md.value_id "
                                "WHERE md.file_id = " +
                                    std::to_string(mLibrary.Id(path)) + " AND md.key = metadatakeyid('" + key + "')");
    }
    std::string ValueRows() { return Count(mDatabase, "SELECT count(*) FROM metadata_values"); }
};

// Metadata rows of other keys that hold the same value keep it.
TEST_F(TRenameDeviceId, ANewIdAddsOneValueAndTouchesOnlyTheDeviceKeys) {
    mLibrary.DeviceFolder("Lib/Old", 1, kOld);
    mLibrary.Preset("Lib/Old/p.xpr", kOld);
    // This entry holds the old identifier under a key that does not name a device, so it has to
    // keep it.
    mLibrary.Entry("Lib/t.wav", SType("wav "), {{"type", {kOld}}});
    const std::string rows = ValueRows();
    mDatabase.RenameDeviceId(TString::FromUtf8(kOld), TString::FromUtf8(kNew));
    // The folder and the preset share the one new row, and the old row stays because t.wav still
    // refers to it.
    EXPECT_EQ(std::stoi(ValueRows()), std::stoi(rows) + 1);
    EXPECT_EQ(ValueOf("Lib/Old", "device-id"), kNew);
    EXPECT_EQ(ValueOf("Lib/Old/p.xpr", "cont-device-id"), kNew);
    EXPECT_EQ(ValueOf("Lib/t.wav", "type"), kOld);
    EXPECT_EQ(Count(mDatabase, "SELECT count(*) FROM files WHERE device_id = '" + kOld + "'"), "0");
    EXPECT_NE(Count(mDatabase, "SELECT count(*) FROM files WHERE device_id = '" + kNew + "'"), "0");
}

TEST_F(TRenameDeviceId, AnIdAlreadyStoredIsReused) {
    mLibrary.DeviceFolder("Lib/Old", 1, kOld);
    mLibrary.DeviceFolder("Lib/New", 1, kNew);
    mLibrary.DeviceFolder("Lib/Other", 1, "device:vst3:instr:other");
    const std::string rows = ValueRows();
    mDatabase.RenameDeviceId(TString::FromUtf8(kOld), TString::FromUtf8(kNew));
    // The new identifier already has a value row through Lib/New. The count stays the same, so the
    // old row is not removed either.
    EXPECT_EQ(ValueRows(), rows);
    EXPECT_EQ(ValueOf("Lib/Old", "device-id"), kNew);
    EXPECT_EQ(ValueOf("Lib/Other", "device-id"), "device:vst3:instr:other");
    // The device rows merge: the renamed entry refers to the row the new identifier had.
    EXPECT_EQ(Count(mDatabase, "SELECT count(*) FROM devices WHERE dev_identifier IN ('" + kOld + "', '" + kNew + "')"),
              "1");
    EXPECT_EQ(Count(mDatabase, "SELECT group_concat(d.dev_identifier) FROM file_devices AS fd JOIN devices AS d ON "
                               "d.id = fd.devices_id WHERE fd.file_id = " +
                                   std::to_string(mLibrary.Id("Lib/Old"))),
              kNew);
}

TEST_F(TRenameDeviceId, AnIdNoValueHoldsStillRenamesTheEntriesAndDevices) {
    // The identifier is put into devices alone, so no metadata row or value mentions it.
    mDatabase.Execute("INSERT INTO devices (dev_identifier) VALUES ('device:vst3:instr:old')");
    mDatabase.RenameDeviceId(TString::FromUtf8(kOld), TString::FromUtf8(kNew));
    EXPECT_EQ(Count(mDatabase, "SELECT dev_identifier FROM devices"), kNew);
    // With no metadata to redirect, the rename must not leave behind a value that nothing uses.
    EXPECT_EQ(Count(mDatabase, "SELECT count(*) FROM metadata_values WHERE value = '" + kNew + "'"), "0");
}

} // namespace
