/*
 * Checks that the file type lookups taking a path give the same answer as those taking its text,
 * and that adding the path overloads did not make calls with plain literals ambiguous.
 */
#include "shared/filesystem/file_types.h"

#include <gtest/gtest.h>

namespace zorvant::filesystem {
namespace {

TEST(FileTypesOfPaths, ForwardTheTextOfThePath) {
    // Covers upper case, a dot that belongs to a folder name and a name without an extension.
    for (const char16_t *text : {u"/a/notes.txt", u"/a/NOTES.TXT", u"/a.txt/plain", u"/a/none", u"/a/x.wav"}) {
        const path p(text);
        EXPECT_EQ(AFileTypes::FileTypeFromPathAllTypes(p),
                  AFileTypes::FileTypeFromPathAllTypes(std::u16string_view(text)));
        EXPECT_EQ(AFileTypes::FileTypeFromPathAnyType(p),
                  AFileTypes::FileTypeFromPathAnyType(std::u16string_view(text)));
        EXPECT_EQ(AFileTypes::FileTypeFromPath(p, AFileTypes::TFileTypeMask::All()),
                  AFileTypes::FileTypeFromPath(std::u16string_view(text), AFileTypes::TFileTypeMask::All()));
    }
    EXPECT_EQ(AFileTypes::FileTypeFromPathAllTypes(path(u"/a/notes.txt")), AFileTypes::kTextFileType);
    // Plain texts still reach the text overloads.
    EXPECT_EQ(AFileTypes::FileTypeFromPathAllTypes(u"/a/notes.txt"), AFileTypes::kTextFileType);
}

} // namespace
} // namespace zorvant::filesystem
