/*
 * Tests the byte-by-byte file comparator and the registry that holds one comparator for each file
 * type. The first test compares small files written to a temporary folder. The second uses a
 * counting subclass to see when the registry lets go of a comparator, and leaves the generic one
 * registered when it ends.
 */
#include "shared/oxil-library/TFileComparator.h"

#include "library/library_test_support.h"
#include "shared/base/TPtr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

namespace fs = zorvant::filesystem;

fs::path Write(const TTempFolder &folder, const std::string &name, const std::string &bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the path is handed out. Binary mode keeps them from being translated.
    std::ofstream(folder.File(name), std::ios::binary) << bytes;
    return fs::path(folder.FileU16(name));
}

TEST(TGenericFileComparator, ComparesSizesThenEveryBlock) {
    TTempFolder folder;
    std::string block(1300, 'a');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7);
    std::string changed = block;
    // Flipping one bit leaves the size at 1300, so only reading past the first block can tell the
    // files apart.
    changed[700] ^= 1; // in the second block of 512 bytes
    const fs::path emptyA = Write(folder, "emptyA", "");
    const fs::path emptyB = Write(folder, "emptyB", "");
    const fs::path original = Write(folder, "original", block);
    const fs::path copy = Write(folder, "copy", block);
    const fs::path other = Write(folder, "other", changed);
    const fs::path short512 = Write(folder, "512", std::string(512, 'x'));
    const fs::path long513 = Write(folder, "513", std::string(513, 'x'));
    const fs::path missing(folder.FileU16("missing"));

    TPtr<TGenericFileComparator> comparator(new TGenericFileComparator());
    EXPECT_EQ(comparator->GetFileType(), 0);
    struct TCase {
        fs::path mA;
        fs::path mB;
        bool mEqual;
    };
    // The 512-byte file ends exactly on a block boundary, and the 513-byte one differs from it
    // only by an extra byte at the end. A missing file is never equal, not even to itself, whereas
    // two empty files are.
    const std::vector<TCase> cases = {
        {emptyA, emptyB, true},     {original, copy, true},     {original, other, false},   {short512, long513, false},
        {short512, short512, true}, {missing, original, false}, {original, missing, false}, {missing, missing, false},
    };
    for (const TCase &test : cases)
        EXPECT_EQ(comparator->AreEqual(test.mA, test.mB), test.mEqual)
            << fs::to_utf8(test.mA) << " " << fs::to_utf8(test.mB);
}

class TCountedComparator : public TFileComparator {
public:
    explicit TCountedComparator(int *forgotten) : mForgotten(forgotten) {}
    // Type 0 is also what the generic comparator reports, so the two compete for the same registry
    // entry.
    std::int32_t GetFileType() override { return 0; }
    bool AreEqual(const fs::path &, const fs::path &) override { return false; }
    void Forget() override {
        ++*mForgotten;
        // The call is passed on after counting so that the base class still drops the reference.
        TFileComparator::Forget();
    }

private:
    int *mForgotten;
};

TEST(TFileComparator, RegisteringASecondComparatorOfATypeReleasesTheFirst) {
    int forgotten = 0;
    auto *first = new TCountedComparator(&forgotten);
    TFileComparator::Register(first);
    // Registering the same object again must neither add a reference nor release it; the count of
    // 1 here and the single Forget seen later cover both.
    TFileComparator::Register(first);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(TFileComparator::Find(0), first);

    SRegisterGenericFileComparator();
    // The counter belongs to the test, so it can still be read now, while the first comparator
    // must not be touched after its release.
    EXPECT_EQ(forgotten, 1);
    EXPECT_NE(dynamic_cast<TGenericFileComparator *>(TFileComparator::Find(0)), nullptr);
    EXPECT_EQ(TFileComparator::Find(0)->GetReferenceCount(), 1);
}

} // namespace
