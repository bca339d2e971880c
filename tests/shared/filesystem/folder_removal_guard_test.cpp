/*
 * Checks that the guard deletes its folder with all contents when it goes out of scope, unless
 * keep() was called, and that the deletion can be brought forward.
 */
#include "shared/filesystem/folder_removal_guard.h"

#include "shared/filesystem/operations.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace fs = zorvant::filesystem;
using fs::testing::TempFolder;

TEST(FolderRemovalGuard, RemovesTheTreeUnlessKept) {
    TempFolder temp;
    std::error_code ec;
    fs::create_directories(temp / "work/inner", ec);
    temp.write("work/inner/f", "x");
    {
        fs::FolderRemovalGuard guard("work", temp / "work");
        EXPECT_EQ(guard.label(), "work");
    }
    EXPECT_FALSE(fs::exists(temp / "work"));

    fs::create_directories(temp / "kept", ec);
    {
        fs::FolderRemovalGuard guard("kept", temp / "kept");
        guard.keep();
    }
    EXPECT_TRUE(fs::exists(temp / "kept"));

    fs::FolderRemovalGuard early("early", temp / "kept");
    // Deletes at once and clears the stored folder, so folder() is empty while the guard still
    // lives.
    early.remove_now();
    EXPECT_FALSE(fs::exists(temp / "kept"));
    EXPECT_TRUE(early.folder().empty());
}
