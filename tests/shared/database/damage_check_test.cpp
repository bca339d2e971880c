#include "shared/database/damage_check.h"

#include "database_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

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
