#include "shared/database/damage_check.h"

#include "database_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace db = zorvant::database;
using db::testing::RawConnection;
using db::testing::TempFolder;

TEST(DamageCheck, OnlyAFileThatReadsDamagedIsFoundDamaged) {
    TempFolder folder;
    {
        RawConnection sound(folder.file("sound.db"));
        sound.exec("CREATE TABLE t(x); INSERT INTO t VALUES (1)");
        // Opened and in use elsewhere: the check reads beside it.
        EXPECT_FALSE(db::fileFoundDamaged(folder.path("sound.db")));
    }
    db::testing::makeDamagedDatabase(folder.file("damaged.db"));
    EXPECT_TRUE(db::fileFoundDamaged(folder.path("damaged.db")));
    std::ofstream(folder.file("text.db")) << std::string(4096, 'x');
    EXPECT_TRUE(db::fileFoundDamaged(folder.path("text.db")));
    // Nothing to check is no damage seen; the check creates nothing.
    EXPECT_FALSE(db::fileFoundDamaged(folder.path("missing.db")));
    EXPECT_FALSE(folder.exists("missing.db"));
}

// A relative name is a file name, whatever SQLite would read into it: a URI whose query picks another
// file, or the in-memory database. The check reads the file the library opened, so that neither a
// sound library is taken for damaged (and thrown away at the next start) nor damage is missed.
TEST(DamageCheck, ARelativeNameIsTheFileOfThatName) {
    TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.utf8());
    const struct {
        const char *mName;
        bool mDamaged;
    } cases[] = {
        {"file:decoy.db?mode=ro", true},
        {"file:decoy.db?mode=ro", false},
        {":memory:", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.mName) + (c.mDamaged ? " damaged" : " sound"));
        std::filesystem::remove("decoy.db");
        std::filesystem::remove(c.mName);
        // The decoy is always the other kind of file. Made below "./", where SQLite reads no URI.
        const std::string file = std::string("./") + c.mName;
        if (c.mDamaged) {
            db::testing::makeDamagedDatabase(file);
            RawConnection("./decoy.db").exec("CREATE TABLE t(x)");
        } else {
            RawConnection(file).exec("CREATE TABLE t(x)");
            db::testing::makeDamagedDatabase("./decoy.db");
        }
        EXPECT_EQ(db::fileFoundDamaged(zorvant::filesystem::u8path(c.mName)), c.mDamaged);
    }
    std::filesystem::current_path(before);
}
