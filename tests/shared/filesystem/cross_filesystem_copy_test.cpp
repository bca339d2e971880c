/*
 * Copies small files between the real disk and an in-memory filesystem registered under a virtual
 * root, then checks the result, the error and the target's content. One table drives the test, and
 * its rows must stay in order: the first puts "a" into memory, the second copies it back out, and
 * the overwrite row needs the target that the refused copy left alone. The virtual root has to be
 * registered before the first path below it is written, and is unregistered by hand at the end.
 */
#include "shared/filesystem/cross_filesystem_copy.h"

#include "shared/filesystem/file.h"
#include "shared/filesystem/memory_vfs.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;

void Write(const fs::path &path, const std::string &content) {
    std::error_code error;
    fs::File file(path);
    file.open(std::ios::out | std::ios::binary, error) << content;
    file.close(error);
}

// A read error becomes the text "<missing>", so a row can state absence as expected content. An
// empty file still reads as "".
std::string Read(const fs::path &path) {
    std::string content;
    std::error_code error;
    fs::File(path).read_all(content, error);
    return error ? "<missing>" : content;
}

TEST(CopyFileAcrossFilesystems, CopiesBetweenTheRealAndAVirtualFilesystem) {
    ASSERT_TRUE(fs::register_filesystem(fs::path(u"//<xmem>"), std::make_unique<fs::MemoryFilesystem>()));
    zorvant::testing::TempFolder folder;
    const auto real = [&](const std::string &name) { return fs::u8path(folder.file(name)); };
    const auto mem = [](const std::string &name) { return fs::u8path("//<xmem>/" + name); };
    Write(real("a"), "bytes");
    Write(real("empty"), "");
    Write(mem("taken"), "old");
    struct TCase {
        fs::path mFrom;
        fs::path mTo;
        fs::copy_options mOptions;
        // Left empty when no particular code is expected: the copy must then succeed, unless
        // mTarget is "<missing>", where some error must be set but its value stays open.
        std::optional<std::errc> mError;
        std::string mTarget;
    };
    const std::vector<TCase> cases = {
        {real("a"), mem("a"), fs::copy_options::none, {}, "bytes"},
        {mem("a"), real("back"), fs::copy_options::none, {}, "bytes"},
        {real("empty"), mem("empty"), fs::copy_options::none, {}, ""},
        {real("a"), mem("taken"), fs::copy_options::none, std::errc::file_exists, "old"},
        {real("a"), mem("taken"), fs::copy_options::overwrite_existing, {}, "bytes"},
        {real("missing"), mem("m"), fs::copy_options::none, std::errc::no_such_file_or_directory, "<missing>"},
        // No folder to write into: nothing is left behind.
        {real("a"), mem("no/folder/a"), fs::copy_options::none, {}, "<missing>"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.mFrom.u8string() + " -> " + c.mTo.u8string());
        EXPECT_TRUE(fs::on_different_filesystems(c.mFrom, c.mTo));
        std::error_code error;
        const bool copied = fs::copy_file_across_filesystems(c.mFrom, c.mTo, c.mOptions, error);
        EXPECT_EQ(copied, !error);
        if (c.mError)
            EXPECT_TRUE(error == *c.mError) << error.message();
        else if (c.mTarget == "<missing>")
            EXPECT_TRUE(error);
        else
            EXPECT_FALSE(error) << error.message();
        // Read after failed copies too, which shows that a refused copy kept "old" in place.
        EXPECT_EQ(Read(c.mTo), c.mTarget);
    }
    EXPECT_FALSE(fs::on_different_filesystems(real("a"), real("b")));
    EXPECT_FALSE(fs::on_different_filesystems(mem("a"), mem("b")));
    fs::unregister_filesystem(fs::path(u"//<xmem>"));
}

} // namespace
