/*
 * Exercises fs::File on real files: creating by opening, streaming, closing, and reading in one
 * call. A File holds a path and opens on request, and its copies share one open state, so closing
 * through one closes them all. Failed opens are reported as EIO whatever the cause, while opening
 * twice is treated as a programming error that ends the process.
 */
#include "shared/filesystem/file.h"

#include "shared/filesystem/filesystem_error.h"
#include "shared/filesystem/operations.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace fs = zorvant::filesystem;
using fs::testing::TempFolder;

TEST(File, CreateFileByOpenCreatesOrEmpties) {
    TempFolder temp;
    // Starts out as an error so that success has to clear it, rather than just leave it alone.
    std::error_code ec = std::make_error_code(std::errc::io_error);
    fs::detail::create_file_by_open(fs::File(temp / "new"), ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(ec.category(), std::system_category());
    EXPECT_EQ(fs::file_size(temp / "new", ec), 0u);

    temp.write("full", "some content");
    fs::detail::create_file_by_open(fs::File(temp / "full"), ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(fs::file_size(temp / "full", ec), 0u);

    // The parent folder does not exist, and opening must not create it as a side effect.
    fs::detail::create_file_by_open(fs::File(temp / "missing/file"), ec);
    EXPECT_EQ(ec, std::error_code(EIO, std::generic_category()));
    EXPECT_FALSE(fs::exists(temp / "missing"));
}

TEST(File, OpenReadAndCloseThroughTheSharedImplementation) {
    TempFolder temp;
    temp.write("f", "hello");
    fs::File file(temp / "f");
    EXPECT_EQ(file.path(), temp / "f");
    EXPECT_FALSE(file.isOpen());
    std::error_code ec;
    std::iostream &stream = file.open(std::ios_base::in | std::ios_base::binary, ec);
    ASSERT_FALSE(ec);
    const fs::File copy = file; // shares the implementation
    EXPECT_TRUE(copy.isOpen());
    std::string word;
    stream >> word;
    EXPECT_EQ(word, "hello");
    file.close(ec);
    EXPECT_FALSE(ec);
    EXPECT_FALSE(copy.isOpen());
    // Closing a file that is not open is reported as EBADF, unlike a second open, which ends the
    // process.
    file.close(ec);
    EXPECT_EQ(ec, std::error_code(EBADF, std::generic_category()));
}

TEST(File, OpeningAMissingFileForInputFails) {
    TempFolder temp;
    fs::File file(temp / "missing");
    std::error_code ec;
    std::iostream &stream = file.open(std::ios_base::in, ec);
    EXPECT_EQ(ec, std::error_code(EIO, std::generic_category()));
    EXPECT_TRUE(stream.fail());
    EXPECT_FALSE(file.isOpen());
}

TEST(FileDeathTest, OpeningAnOpenFileIsAProgrammingError) {
    TempFolder temp;
    temp.write("f", "x");
    // The pattern is a regular expression matched against the child's error output, so the
    // parentheses of isOpen() are escaped.
    EXPECT_DEATH(
        {
            fs::File file(temp / "f");
            std::error_code ec;
            file.open(std::ios_base::in, ec);
            file.open(std::ios_base::in, ec);
        },
        "!isOpen\\(\\)");
}

TEST(File, ReadAll) {
    TempFolder temp;
    temp.write("crlf", "one\r\ntwo\r\nlone\rcr\r\n");
    std::string content;
    std::error_code ec;
    fs::File(temp / "crlf").read_all(content, ec);
    EXPECT_FALSE(ec);
    // Text mode: CR LF pairs read as LF, other carriage returns stay.
    EXPECT_EQ(content, "one\ntwo\nlone\rcr\n");
    EXPECT_EQ(fs::read_file(temp / "crlf"), content);

    temp.write("empty", "");
    EXPECT_EQ(fs::read_file(temp / "empty"), "");

    const fs::File file(temp / "crlf");
    // read_all opens and closes the file by itself, which is why it is called on a File that was
    // never opened.
    file.read_all(content, ec);
    EXPECT_FALSE(file.isOpen()); // closed again
}

TEST(File, ReadingAMissingFileThrows) {
    TempFolder temp;
    // A failed read must leave the caller's string as it was, so it starts with text that would
    // reveal a change.
    std::string content = "untouched";
    std::error_code ec;
    fs::File(temp / "missing").read_all(content, ec);
    EXPECT_EQ(ec, std::error_code(EIO, std::generic_category()));
    EXPECT_EQ(content, "untouched");
    try {
        fs::read_file(temp / "missing");
        FAIL() << "no exception";
    } catch (const fs::filesystem_error &error) {
        // Tests just the beginning of the message, up to the path. The wording after it is not
        // fixed here.
        EXPECT_EQ(std::string(error.what()).rfind("Failed opening/closing file: " + temp.utf8() + "/missing", 0), 0u);
        EXPECT_EQ(error.code(), std::error_code(EIO, std::generic_category()));
    }
}
