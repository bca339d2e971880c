/*
 * Checks the binary stream of documents byte by byte against a device held in memory. A test
 * either writes values and compares the device's bytes, or loads bytes, reads them and compares
 * value, position or error text. Reading and writing share the device's one position, so a test
 * moves it back before it reads what it wrote. The stream also carries a swap setting and a format
 * version, which decides how stored class ids are read. Later tests cover counts that cannot be
 * true and the skipping of stored values.
 */
#include "document/ABinStream.h"

#include "document/BaseTypes.h"
#include "document/TClassTable.h"
#include "document_stream_device.h"
#include "shared/base/TException.h"
#include "support/address_space_limit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using document_testing::ErrorOf;
using document_testing::TByteDevice;
using document_testing::TTextContentScope;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The order of the members matters: Make hands mDevice to the stream, so the device has to be
// built first. The two scopes give the error texts short templates, so an expected error reads
// "corrupt", the document's path and the detail.
struct BinStream : ::testing::Test {
    TPtr<TByteDevice> mDevice = TByteDevice::Make();
    TPtr<ABinStream> mStream = Make(0);
    TTextContentScope mCorrupt{NTexts::ACompound::sErrorDocumentCorruptWhileReading, "corrupt $1: $2"};
    TTextContentScope mSyntax{NTexts::TClassId::sErrorSyntax, "syntax $1"};

    TPtr<ABinStream> Make(int swap) {
        // A second TPtr to the same device is moved into the stream, so mDevice stays usable for
        // looking at the bytes.
        TPtr<AStreamDevice> held(mDevice.Get());
        return TPtr<ABinStream>(new ABinStream(std::move(held), swap));
    }
    // Replaces only the bytes and the position. The device's switches and its seek count keep
    // their values, which the skip test relies on.
    void Load(Bytes bytes) {
        mDevice->mBytes = std::move(bytes);
        mDevice->mPosition = 0;
    }
};

TEST_F(BinStream, SwapReversesEveryValueWiderThanAByte) {
    mStream->Write(0x01020304);
    EXPECT_EQ(mDevice->mBytes, (Bytes{4, 3, 2, 1}));

    mDevice->mBytes.clear();
    mDevice->mPosition = 0;
    TPtr<ABinStream> swapped = Make(1);
    swapped->Write(0x01020304);
    swapped->Write(char16_t(0x0102));
    swapped->Write(true);
    const signed char bytes[] = {5, 6};
    swapped->WriteRaw(bytes, 2);
    const short shorts[] = {0x0708, 0x090A};
    swapped->WriteRaw(shorts, 2);
    swapped->Write(1LL);
    // In order: the int in 4 bytes, the unit in 2, the bool in 1, the raw bytes 5 and 6 unchanged,
    // each short reversed by itself (7 8, then 9 10), and the long long in 8 bytes, 21 in all.
    EXPECT_EQ(mDevice->mBytes, (Bytes{1, 2, 3, 4, 1, 2, 1, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0, 0, 1}));
    // The caller's data is not reversed in place.
    EXPECT_EQ(shorts[0], 0x0708);

    mDevice->mPosition = 0;
    int value = 0;
    char16_t unit = 0;
    bool flag = false;
    signed char readBytes[2] = {};
    short readShorts[2] = {};
    long long wide = 0;
    swapped->Read(value);
    swapped->Read(unit);
    swapped->Read(flag);
    swapped->ReadRaw(readBytes, 2);
    swapped->ReadRaw(readShorts, 2);
    swapped->Read(wide);
    EXPECT_EQ(value, 0x01020304);
    EXPECT_EQ(unit, 0x0102);
    EXPECT_TRUE(flag);
    EXPECT_EQ(readBytes[1], 6);
    EXPECT_EQ(readShorts[1], 0x090A);
    EXPECT_EQ(wide, 1);
}

TEST_F(BinStream, ABoolIsOneByteAndAnyNonzeroByteReadsTrue) {
    // 0x80 has to be turned into true; copied as it is into a bool it would be no valid value.
    Load({0, 1, 0x80});
    bool values[3] = {true, false, false};
    mStream->ReadRaw(values, 3);
    EXPECT_FALSE(values[0]);
    EXPECT_TRUE(values[1]);
    EXPECT_TRUE(values[2]);
}

TEST_F(BinStream, ClassIdsAreWrittenInTheCurrentLayout) {
    mStream->SetVersion(1);
    mStream->Write(TClassId(NBaseTypeId::kInt, TString("Int")));
    mStream->Write(TClassId(0, TString("FileRef")));
    mStream->Write(TClassId());
    // The base type is stored as its id alone, 0x11 for 17, without its name. Another class is a
    // 0, a length byte and its letters, and the empty id is two zeros. Version 1 was set above,
    // yet its layout is not used for writing.
    EXPECT_EQ(mDevice->mBytes, (Bytes{0x11, 0, 7, 'F', 'i', 'l', 'e', 'R', 'e', 'f', 0, 0}));

    // The length is a single byte, so 255 letters are the most that can be stored.
    const TString longName(std::u16string(256, u'A'));
    EXPECT_NE(ErrorOf([&] { mStream->Write(TClassId(0, longName)); }), "no error");
}

TEST_F(BinStream, ClassIdsAreReadInTheLayoutOfTheVersion) {
    struct TCase {
        int mVersion;
        Bytes mBytes;
        TClassId mExpected;
    };
    // Version 5 stores the base type's id, or 0 with length and letters. Version 3 has one more
    // byte, here 9, before the length, and it is ignored; version -1 is read the same way. Version
    // 1 has no id at all, only a four-byte count and two-byte units, so "Int" has to be recognised
    // by name to become 17.
    const std::vector<TCase> cases = {
        {5, {0x11}, TClassId(17, TString("Int"))},
        {5, {0, 3, 'A', '<', '9'}, TClassId(0, TString("A<9"))},
        {3, {0, 9, 2, 'O', 'k'}, TClassId(0, TString("Ok"))},
        {-1, {0, 9, 0}, TClassId()},
        {1, {3, 0, 0, 0, 'I', 0, 'n', 0, 't', 0}, TClassId(17, TString("Int"))},
        {1, {3, 0, 0, 0, 'A', 0, 'b', 0, 'c', 0}, TClassId(0, TString("Abc"))},
    };
    for (const TCase &test : cases) {
        Load(test.mBytes);
        mStream->SetVersion(test.mVersion);
        // Starts with another value, so a read that leaves the target untouched is noticed, above
        // all for the empty id.
        TClassId read(5, TString("Old"));
        mStream->Read(read);
        EXPECT_EQ(read, test.mExpected) << test.mVersion << " " << read.Name().ToStdString();
        // The position must stand right behind the id, or whatever follows in a document would be
        // read from the wrong place.
        EXPECT_EQ(mDevice->mPosition, static_cast<std::int64_t>(test.mBytes.size()));
    }
}

TEST_F(BinStream, ClassIdReadingRefusesBadNamesAndUnknownBaseTypes) {
    mStream->SetVersion(5);
    TClassId read;
    // The bytes spell "A+", and the plus sign is not allowed in a class name.
    Load({0, 2, 0x41, 0x2B});
    EXPECT_EQ(ErrorOf([&] { mStream->Read(read); }), "syntax A+");

    // Below format 4 the 02 is the ignored byte and 0x41 the name's length.
    mStream->SetVersion(3);
    Bytes old = {0, 2, 0x41};
    old.resize(3 + 0x41, 'x');
    Load(old);
    mStream->Read(read);
    EXPECT_EQ(read.Name().ToStdString(), std::string(0x41, 'x'));

    mStream->SetVersion(5);
    // Any first byte but 0 is a base type's id, and no base type has 127.
    Load({0x7F});
    EXPECT_EQ(ErrorOf([&] { mStream->Read(read); }), "corrupt /documents/Song.doc: Unknown base type id 127");
}

TEST_F(BinStream, StringsAreCountedUnitsAndBadOnesLeaveTheTargetAsItWas) {
    mStream->Write(TString(u"A\u20AC"));
    mStream->Write(TString());
    // The count is in units, not bytes: 2 for "A" and U+20AC, each stored in two bytes with the
    // low one first. The empty string is its zero count alone.
    EXPECT_EQ(mDevice->mBytes, (Bytes{2, 0, 0, 0, 'A', 0, 0xAC, 0x20, 0, 0, 0, 0}));
    mDevice->mPosition = 0;
    TString read("old");
    mStream->Read(read);
    EXPECT_EQ(read, TString(u"A\u20AC"));
    mStream->Read(read);
    EXPECT_TRUE(read.IsEmpty());

    struct TCase {
        Bytes mBytes;
        std::string mError;
    };
    // The first count reads as -1. The second string has two units, of which the last is zero.
    const std::vector<TCase> cases = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, "corrupt /documents/Song.doc: Encountered string with negative length."},
        {{2, 0, 0, 0, 0x41, 0, 0, 0}, "corrupt /documents/Song.doc: Encountered string containing NUL bytes."},
    };
    for (const TCase &test : cases) {
        Load(test.mBytes);
        TString target("kept");
        EXPECT_EQ(ErrorOf([&] { mStream->Read(target); }), test.mError);
        // The target is assigned only after the whole string has passed its checks.
        EXPECT_EQ(target, TString("kept"));
    }
}

TEST_F(BinStream, HugeCountsAreCorruptDocumentsNotAllocations) {
    TString text;
    // The count is 0x7FFFFFFF, the largest positive int, so the test for negative lengths does not
    // catch it; the upper limit does.
    Load({0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(ErrorOf([&] { mStream->Read(text); }),
              "corrupt /documents/Song.doc: Encountered string with too many units.");
    TArray<int> array;
    Load({0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(ErrorOf([&] { mStream->Read(array); }),
              "corrupt /documents/Song.doc: Encountered array with too many elements.");
}

// A count is checked against the bytes the device still holds before anything is allocated; under a
// limited address space each of these asked for far more than it holds.
TEST_F(BinStream, CountsPastTheEndOfTheDeviceAreCorruptDocumentsWithinTheMemoryBound) {
    struct TCase {
        const char *mName;
        Bytes mBytes;
        std::function<void(ABinStream &)> mRead;
        std::string mError;
    };
    const std::string string = "corrupt /documents/Song.doc: Encountered string longer than the rest of the document.";
    const std::string array = "corrupt /documents/Song.doc: Encountered array longer than the rest of the document.";
    const auto readString = [](ABinStream &stream) {
        TString text;
        stream.Read(text);
    };
    // The first string claims 0x30000000 units, about 1.6 GB, and one is there. The second needs
    // four bytes for its two units and has three. Array32 claims 0x1FFFFFFF ints, nearly 2 GiB.
    // The two byte-sized arrays claim 0x7FFFFFFF elements and hold one.
    const std::vector<TCase> cases = {
        {"string of 0x30000000 units", {0x00, 0x00, 0x00, 0x30, 'A', 0}, readString, string},
        {"string one unit short", {2, 0, 0, 0, 'A', 0, 'B'}, readString, string},
        {"Array32",
         {0xFF, 0xFF, 0xFF, 0x1F, 1, 0, 0, 0},
         [](ABinStream &stream) {
             TArray<int> values;
             stream.Read(values);
         },
         array},
        {"ArrayU8",
         {0xFF, 0xFF, 0xFF, 0x7F, 1},
         [](ABinStream &stream) {
             TArray<unsigned char> values;
             stream.Read(values);
         },
         array},
        {"ArrayBool",
         {0xFF, 0xFF, 0xFF, 0x7F, 1},
         [](ABinStream &stream) {
             TArray<bool> values;
             stream.Read(values);
         },
         array},
    };
    for (const TCase &test : cases) {
        const std::string outcome = zorvant::testing::RunWithLimitedAddressSpace([&] {
            Load(test.mBytes);
            // With a known size the stream can compare the count with the bytes left and refuse it
            // before it allocates; the next test leaves this off.
            mDevice->mKnownSize = true;
            return ErrorOf([&] { test.mRead(*mStream); });
        });
        EXPECT_EQ(outcome, test.mError) << test.mName;
    }
}

// Without a size the count is not trusted either: the units come in growing steps and the read ends
// where the data does, having taken memory for what came.
TEST_F(BinStream, ALongStringOnADeviceOfUnknownSizeReadsInSteps) {
    const std::string outcome = zorvant::testing::RunWithLimitedAddressSpace([&] {
        Load({0x00, 0x00, 0x00, 0x30, 'A', 0});
        return ErrorOf([&] {
            TString text;
            mStream->Read(text);
        });
    });
    // The error is the device's own, not one about a corrupt document, because without a size only
    // the failing read shows that the count was wrong.
    EXPECT_EQ(outcome, "threw short read");

    // The count is 0x000186A0, which is 100000 units or 200000 bytes.
    Bytes bytes{0xA0, 0x86, 0x01, 0x00};
    for (int i = 0; i < 100000; ++i)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>('a' + i % 26), 0});
    Load(bytes);
    TString text;
    mStream->Read(text);
    ASSERT_EQ(text.Length(), 100000);
    // The last unit is a "d", since 99999 % 26 is 3. The length alone would not show a step stored
    // in the wrong place.
    EXPECT_EQ(text.At(99999), u'a' + 99999 % 26);
}

TEST_F(BinStream, ClassNamesItsReaderRefusesAreNotWritten) {
    // A plus sign, a space and a letter outside ASCII. The low byte of U+0141 is 0x41, so cutting
    // the units to bytes would quietly store "Abc".
    for (const char16_t *name : {u"A+B", u"a b", u"\u0141bc"}) {
        mDevice->mBytes.clear();
        EXPECT_EQ(ErrorOf([&] { mStream->Write(TClassId(0, TString(name))); }),
                  "corrupt /documents/Song.doc: Class name \"" + TString(name).ToStdString() + "\" cannot be stored");
        // The name is checked before the first byte goes out, so a refused class id leaves no
        // half-written entry.
        EXPECT_TRUE(mDevice->mBytes.empty());
    }
}

TEST_F(BinStream, SkipValuePassesOverOneStoredValueOfEachBaseType) {
    mStream->SetVersion(5);
    struct TCase {
        int mId;
        Bytes mBytes;
    };
    // Ids 16, 17, 19, 21 and 22 have fixed sizes of 1, 4, 2, 8 and 16 bytes. Ids 20, 48, 51 and 64
    // begin with a count of elements of 2, 1, 2 and 4 bytes. Id 32 is a stored class id, here with
    // the one-letter name "A". The count -1 of id 53 is followed by no elements, and id 52 takes
    // no bytes at all.
    const std::vector<TCase> cases = {
        {16, {1}},
        {17, {1, 2, 3, 4}},
        {19, {1, 2}},
        {20, {1, 0, 0, 0, 'a', 0}},
        {21, Bytes(8, 1)},
        {22, Bytes(16, 1)},
        {32, {0, 1, 'A'}},
        {48, {2, 0, 0, 0, 1, 2}},
        {51, {1, 0, 0, 0, 1, 2}},
        {64, {1, 0, 0, 0, 1, 2, 3, 4}},
        {53, {0xFF, 0xFF, 0xFF, 0xFF}},
        {52, {}},
    };
    for (const TCase &test : cases) {
        Bytes bytes = test.mBytes;
        // One byte more than the value has, so that skipping too far moves the position instead of
        // running into the end of the data.
        bytes.push_back(0xEE);
        Load(bytes);
        mStream->SkipValue(test.mId);
        EXPECT_EQ(mDevice->mPosition, static_cast<std::int64_t>(test.mBytes.size())) << test.mId;
    }
}

TEST_F(BinStream, SkipSeeksOnlyForGapsAboveSixteenBytesAndWritesZerosWhenItCannotRead) {
    Load(Bytes(3000, 7));
    mStream->Skip(16);
    EXPECT_EQ(mDevice->mSeeks, 0);
    mStream->Skip(17);
    EXPECT_EQ(mDevice->mSeeks, 1);
    EXPECT_EQ(mDevice->mPosition, 33);

    mDevice->mUsable = false;
    // Seeking is no longer possible, so the 2500 bytes are read and dropped: 33 + 2500 = 2533,
    // with the seek count unchanged.
    mStream->Skip(2500);
    EXPECT_EQ(mDevice->mSeeks, 1);
    EXPECT_EQ(mDevice->mPosition, 2533);

    Load({});
    mDevice->mReadable = false;
    // On a device that cannot be read, skipping writes instead: the rectangle's 16 bytes become
    // zeros, which keeps the place of everything behind it.
    mStream->SkipValue(NBaseTypeId::kRect);
    EXPECT_EQ(mDevice->mBytes, Bytes(16, 0));
}

TEST_F(BinStream, SkipStoredPassesOverCompoundsListsAndByteBags) {
    TClassTable table;
    // A compound is stored as its members one after the other, here an int and a string, with
    // nothing in between.
    TClassTableEntry pair{TClassId(0, TString("Pair")), 0, {}};
    pair.mMembers.push_back({TString("Count"), TClassId(17, TString("Int"))});
    pair.mMembers.push_back({TString("Name"), TClassId(20, TString("String"))});
    EXPECT_EQ(table.Add(pair), 0);
    EXPECT_EQ(table.Add({TClassId(0, TString("Pairs")), TClassTableEntry::kKindList, {}}), 1);
    EXPECT_EQ(table.Add({TClassId(0, TString("Bag")), TClassTableEntry::kKindByteBag, {}}), 2);
    // A second entry of a known id is kept but the map answers the first.
    EXPECT_EQ(table.Add(pair), 0);
    EXPECT_EQ(table.Entries().size(), 4u);

    mStream->SetVersion(5);
    mStream->Write(TClassId(0, TString("Pair")));
    const std::int64_t pairStart = mDevice->mPosition;
    mStream->Write(3);
    mStream->Write(TString("x"));
    const std::int64_t listStart = mDevice->mPosition;
    // The list begins with an int. Each element is a class id, another int and then the members of
    // the pair; an empty class id in place of the next element ends the list.
    mStream->Write(7);
    for (int id = 1; id <= 2; ++id) {
        mStream->Write(TClassId(0, TString("Pair")));
        mStream->Write(id);
        mStream->Write(id);
        mStream->Write(TString("y"));
    }
    mStream->Write(TClassId());
    const std::int64_t bagStart = mDevice->mPosition;
    // The bag is an int, two single bytes and a closing int 0, ten bytes together.
    mStream->Write(2);
    mStream->Write(true);
    mStream->Write(true);
    mStream->Write(0);
    const std::int64_t end = mDevice->mPosition;

    // Set behind the pair's class id, because SkipStored gets the class from its caller and
    // expects the position at the content. The three calls then run on without a reset, each
    // ending where the next value begins.
    mDevice->mPosition = pairStart;
    mStream->SkipStored(TClassId(0, TString("Pair")), table);
    EXPECT_EQ(mDevice->mPosition, listStart);
    mStream->SkipStored(TClassId(0, TString("Pairs")), table);
    EXPECT_EQ(mDevice->mPosition, bagStart);
    mStream->SkipStored(TClassId(0, TString("Bag")), table);
    EXPECT_EQ(mDevice->mPosition, end);

    EXPECT_EQ(ErrorOf([&] { mStream->SkipStored(TClassId(0, TString("Nope")), table); }),
              "corrupt /documents/Song.doc: Class missing from the class table: Nope");
}

TEST_F(BinStream, SkipStoredRefusesACompoundStoredInsideItself) {
    TClassTable table;
    TClassTableEntry outer{TClassId(0, TString("Outer")), 0, {}};
    outer.mMembers.push_back({TString("Inner"), TClassId(0, TString("Inner"))});
    TClassTableEntry inner{TClassId(0, TString("Inner")), 0, {}};
    inner.mMembers.push_back({TString("Back"), TClassId(0, TString("Outer"))});
    table.Add(outer);
    table.Add(inner);
    // The device is empty and the only members are the two classes themselves, so no read would
    // ever fail and end the descent; the cycle has to be found from the table.
    EXPECT_EQ(ErrorOf([&] { mStream->SkipStored(TClassId(0, TString("Outer")), table); }),
              "corrupt /documents/Song.doc: Class contains itself in the class table: Outer");
}

} // namespace
