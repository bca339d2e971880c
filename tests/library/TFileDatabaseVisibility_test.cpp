/*
 * Checks how the library database sets the flag bits of its entries: the two lowest for visibility
 * and bit 512 for entries to be looked at again for virtual folders. The fixture builds a small
 * tree on disk and adds each entry to the database. Tests bring the flags to a known value, call
 * one operation and compare the bits of chosen entries as a string of digits, one per entry in a
 * fixed order.
 */
#include "record_test_support.h"

#include "library/metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ol = zorvant::oxil_library;

constexpr std::int32_t kReadOnlyFolderKind = 0;

ol::Metadata SText(const char (&key)[5], const std::string &value) {
    ol::Metadata metadata;
    metadata.setStringValue(ol::keyId(key), value);
    return metadata;
}

// F holds x.wav, the folder-info folder with its file and the folder S with y.wav.
class TVisibilityRecords : public TRecordsTest {
protected:
    // The base set-up has to come first, since Add works on mDatabase.
    void SetUp() override {
        TRecordsTest::SetUp();
        mFolder = Add("F/");
        mFile = Add("F/x.wav");
        mInfo = Add("F/Zorvant Folder Info/");
        mInfoFile = Add("F/Zorvant Folder Info/Properties.cfg");
        mSub = Add("F/S/");
        mSubFile = Add("F/S/y.wav");
        mOther = Add("other.wav");
    }
    // A name ending in "/" is a folder.
    std::int32_t Add(const std::string &name, const std::optional<ol::Metadata> &metadata = std::nullopt) {
        // "F/S/" makes a folder "F/S", while "F/x.wav" writes a file with the content "x". The
        // slash is removed before the path is used.
        const bool folder = name.ends_with('/');
        const std::string plain = folder ? name.substr(0, name.size() - 1) : name;
        return mDatabase->AddOrUpdateFile(folder ? MakeFolder(plain) : WriteFile(plain, "x"), metadata);
    }
    // The visibility bits of the entries, in the order of the ids given.
    std::string Bits(const std::vector<std::int32_t> &ids) {
        // flags & 3 lies between 0 and 3, so each id adds exactly one digit and a position in the
        // text identifies the entry.
        std::string bits;
        for (const std::int32_t id : ids)
            bits += Column("flags & 3", id);
        return bits;
    }
    // The expected strings of seven digits rely on this order: F, x.wav, the info folder, its
    // file, S, y.wav, other.wav.
    std::vector<std::int32_t> All() const { return {mFolder, mFile, mInfo, mInfoFile, mSub, mSubFile, mOther}; }

    std::int32_t mFolder = 0, mFile = 0, mInfo = 0, mInfoFile = 0, mSub = 0, mSubFile = 0, mOther = 0;
};

TEST_F(TVisibilityRecords, SubtreesGetTheirVisibilityAndShowingSparesFolderInfo) {
    struct Case {
        const char *what;
        bool folder; // else every entry
        std::int32_t visibility;
        std::string bits; // F, x, info, info file, S, y, other
    };
    // Only the low two bits of the value are compared: 4 gives 0 and 6 gives 2. With 1 or 6 on F,
    // the info folder and its file keep their 3, while hiding with 4 reaches them too. Setting
    // everything also includes them, and other.wav changes only there.
    const std::vector<Case> cases = {
        {"show 1", true, 1, "1133113"},
        {"hide, taking folder info along", true, 4, "0000003"},
        {"everything", false, 1, "1111111"},
        {"two low bits only", true, 6, "2233223"},
    };
    for (const Case &c : cases) {
        // Starting from 3, a value none of the cases sets, makes an untouched entry recognisable.
        Execute("UPDATE files SET flags = 3");
        // Id 0 stands for all entries instead of one subtree.
        mDatabase->SetVisibilityFlags(c.folder ? mFolder : 0, c.visibility);
        EXPECT_EQ(Bits(All()), c.bits) << c.what;
    }
}

TEST_F(TVisibilityRecords, FolderInfoAndUnbrowsableFolders) {
    // A folder-info entry of any kind is hidden with everything below it.
    const std::int32_t infoFile = Add("G/Zorvant Folder Info");
    mDatabase->SetVisibilityFlagsForFolderInfo();
    // The new entry is a plain file with the folder-info name, and it is hidden like the folder. F
    // and S keep their 3.
    EXPECT_EQ(Bits({mFolder, mInfo, mInfoFile, infoFile, mSub}), "30003");

    // Undoes the hiding above, so that the second half starts from 3 again.
    Execute("UPDATE files SET flags = 3");
    ol::Metadata hidden;
    hidden.setIntValue(ol::keyId("FoHC"), 1);
    mDatabase->StoreMetadata(mFolder, hidden);
    hidden.setIntValue(ol::keyId("FoHC"), 0);
    mDatabase->StoreMetadata(mOther, hidden);
    mDatabase->SetVisibilityForUnbrowsableFolders();
    // F's metadata value 1 turns its subtree to 2, again sparing folder info. other.wav has the
    // same key with 0 and is left alone.
    EXPECT_EQ(Bits(All()), "2233223");
}

TEST_F(TVisibilityRecords, DeviceFoldersAndPresetsOfVexaDevicesWithProductIds) {
    const std::string kxd = "device:kxd:instr:Patch";
    const std::int32_t place = Add("P/");
    // Registers P as a library folder. out.xpr is added at the top level, outside it, and stays at
    // 0 in every case.
    mDatabase->InsertLibraryFolder({place, kReadOnlyFolderKind, TString(u"P")});
    const std::int32_t device = Add("P/Operator/", SText("FoDv", "device:zorvant:instr:Operator"));
    const std::int32_t devicePreset = Add("P/Operator/d.xpr");
    const std::int32_t kxdFolder = Add("P/Patch/", SText("FoDE", kxd));
    ol::Metadata vexa = SText("DvId", kxd);
    // v.xvp ties the Patch device to product 7. The device of q.xpr and w.xvp has no such entry,
    // so those two stay at 0.
    vexa.addIntValue(ol::keyId("VxPI"), 7);
    const std::int32_t vexaFile = Add("P/v.xvp", vexa);
    const std::int32_t preset = Add("P/p.xpr", SText("DvId", kxd));
    const std::int32_t otherPreset = Add("P/q.xpr", SText("DvId", "device:kxd:instr:Other"));
    const std::int32_t noProduct = Add("P/w.xvp", SText("DvId", "device:kxd:instr:Other"));
    const std::int32_t outside = Add("out.xpr", SText("DvId", kxd));
    const std::vector<std::int32_t> ids{device, devicePreset, kxdFolder, vexaFile,
                                        preset, otherPreset,  noProduct, outside};

    struct Case {
        const char *what;
        std::vector<std::string> deviceIds;
        std::int32_t visibility;
        std::optional<std::int32_t> productId;
        std::string bits; // device folder, its preset, Vexa device folder, Vexa file, its preset, others
    };
    // The digits follow ids. Without a product, Operator, Patch and the presets d.xpr and p.xpr
    // return to 3. Naming Operator with 6 gives it and d.xpr 6 & 3 = 2. Product 9 matches nothing,
    // so Patch and p.xpr stay at 0, while 7 gives the first result again.
    const std::vector<Case> cases = {
        {"reset only", {}, 1, std::nullopt, "33303000"},
        {"one device", {"device:zorvant:instr:Operator"}, 6, std::nullopt, "22303000"},
        {"a foreign product", {}, 1, 9, "33000000"},
        {"their own product", {}, 1, 7, "33303000"},
    };
    for (const Case &c : cases) {
        // Here the start is 0, so each 0 in the result marks an entry that the call did not touch.
        Execute("UPDATE files SET flags = 0");
        mDatabase->ResetDeviceFolderVisibilityFlags(c.deviceIds, c.visibility, c.productId);
        EXPECT_EQ(Bits(ids), c.bits) << c.what;
    }
}

TEST_F(TVisibilityRecords, ReconsiderationMarksEntriesOfTheReadOnlyKindsButSeven) {
    std::vector<std::int32_t> files;
    // One library folder with one file for each kind, so the index in files follows this list:
    // files[3] belongs to kind 7.
    for (const std::int32_t kind : {0, 3, 6, 7, 8}) {
        const std::string name = "K" + std::to_string(kind);
        const std::int32_t place = Add(name + "/");
        mDatabase->InsertLibraryFolder({place, kind, TString::FromUtf8(name)});
        files.push_back(Add(name + "/a.wav"));
    }
    const std::string marked = "files WHERE flags & 512 = 512";
    // With the id of a folder only the file below it is marked, not K3 itself or files of other
    // folders.
    mDatabase->MarkFilesForVirtualFolderReconsideration(mDatabase->FindFileIdByPath(Mem("K3")));
    EXPECT_EQ(Query("SELECT file_id FROM " + marked), Id(files[1]));
    // Id 0 covers all library folders. The file of kind 7 is left out, and the four others are
    // marked.
    mDatabase->MarkFilesForVirtualFolderReconsideration(0);
    EXPECT_EQ(Query("SELECT file_id FROM " + marked + " ORDER BY file_id"),
              Id(files[0]) + "," + Id(files[1]) + "," + Id(files[2]) + "," + Id(files[4]));
    // Clears the mark of one entry only, so three of the four remain.
    mDatabase->ResetVirtualFolderReconsiderationFlag(files[1]);
    EXPECT_EQ(Count(marked), "3");
}

} // namespace
