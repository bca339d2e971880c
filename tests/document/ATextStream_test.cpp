#include "document/ATextStream.h"

#include "document/BaseTypes.h"
#include "document_stream_device.h"
#include "shared/base/TException.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

using document_testing::ErrorOf;
using document_testing::TByteDevice;
using document_testing::TTextContentScope;

namespace {

struct TextStream : ::testing::Test {
    TPtr<TByteDevice> mDevice = TByteDevice::Make();
    TPtr<ATextStream> mStream{new ATextStream};
    TTextContentScope mSyntax{NTexts::AStream::sErrorStreamSyntax, "syntax in $1: $2"};

    void Writing() {
        mDevice->mReadable = false;
        mStream->SetDevice(TPtr<AStreamDevice>(mDevice.Get()));
    }
    void Reading(const std::string &text) {
        TPtr<TByteDevice> device = TByteDevice::MakeText(text);
        device->mWritable = false;
        mDevice = device;
        mStream->SetDevice(TPtr<AStreamDevice>(mDevice.Get()));
    }
    std::vector<std::string> Tokens() {
        std::vector<std::string> tokens;
        try {
            while (true) {
                tokens.push_back(mStream->PeekToken().ToStdString());
                mStream->ConsumeToken();
            }
        } catch (const TException &) {
        }
        return tokens;
    }
};

TEST_F(TextStream, AWriteOnlyDeviceGetsUtf8AndTheSameDeviceAgainChangesNothing) {
    EXPECT_EQ(mStream->Encoding(), ATextStream::kEncodingNone);
    Writing();
    EXPECT_EQ(mStream->Encoding(), ATextStream::kEncodingUtf8);
    mStream->SetUtf16(true);
    mStream->SetDevice(TPtr<AStreamDevice>(mDevice.Get()));
    EXPECT_EQ(mStream->Encoding(), ATextStream::kEncodingUtf16);
    EXPECT_EQ(mStream->GetSwap(), 1);
}

TEST_F(TextStream, ValuesAreWrittenInTheirTextForms) {
    Writing();
    struct TCase {
        std::function<void(ATextStream &)> mWrite;
        std::string mText;
    };
    const std::vector<TCase> cases = {
        {[](ATextStream &s) { s.Write(true); }, "true"},
        {[](ATextStream &s) { s.Write(-12); }, "-12"},
        {[](ATextStream &s) { s.Write(0.5); }, "0.5"},
        {[](ATextStream &s) { s.Write(2.0); }, "2"},
        {[](ATextStream &s) { s.Write(3000000000.0); }, "3e+09"},
        {[](ATextStream &s) { s.Write(-1073741824.0); }, "-1073741824"},
        {[](ATextStream &s) { s.Write(1073741824.0); }, "1.07374e+09"},
        {[](ATextStream &s) { s.Write(0.25f); }, "0.25"},
        {[](ATextStream &s) { s.Write(-(1LL << 40)); }, "-1099511627776"},
        {[](ATextStream &s) { s.Write(char16_t(0xFFFF)); }, "65535"},
        {[](ATextStream &s) { s.Write(TString(u"\\\"")); }, "\"\\\\\\\"\""},
        {[](ATextStream &s) { s.Write(TString(u"a\nb")); }, "\"a\\nb\""},
        {[](ATextStream &s) { s.Write(TClassId(0, TString("FileRef"))); }, "FileRef"},
        {[](ATextStream &s) {
             s.Write(TBasicPoint<int>{1, -2});
         },
         "{ 1 -2 }"},
        {[](ATextStream &s) {
             s.Write(TBasicRect<int>{1, 2, 3, 4});
         },
         "{ { 1 2 } { 3 4 } }"},
    };
    for (const TCase &test : cases) {
        mDevice->mBytes.clear();
        mDevice->mPosition = 0;
        test.mWrite(*mStream);
        EXPECT_EQ(mDevice->Text(), test.mText);
    }
}

TEST_F(TextStream, AnArrayMemberIsItsCountAndABlockOfElementLines) {
    Writing();
    mStream->SetDepth(1);
    const int values[] = {1, 2, 3};
    mStream->WriteMemberHead(TClassId(53, TString("Array32")), TString("Data"));
    mStream->WriteAssign();
    mStream->WriteSeparator();
    mStream->Write(TArray<int>(values, 3));
    mStream->EndMember();
    EXPECT_EQ(mDevice->Text(), "  Array32 Data = 3\r\n  {\r\n    1\r\n    2\r\n    3\r\n  };\r\n");
    EXPECT_EQ(mStream->Depth(), 1);

    mDevice->mBytes.clear();
    mDevice->mPosition = 0;
    const unsigned int wide[] = {4000000000u};
    const signed char narrow[] = {-5};
    mStream->SetDepth(0);
    mStream->WriteRaw(wide, 1);
    mStream->WriteRaw(narrow, 1);
    EXPECT_EQ(mDevice->Text(), "-294967296\r\n-5\r\n");
}

TEST_F(TextStream, EncodingsWriteEachUnitOnItsOwn) {
    Writing();
    mStream->WriteText(TString(u"A\u00E9\u20AC\U0001F600"));
    EXPECT_EQ(mDevice->mBytes,
              (std::vector<std::uint8_t>{'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));
    mDevice->mBytes.clear();
    mDevice->mPosition = 0;
    mStream->SetUtf16(true);
    mStream->WriteByteOrderMark();
    mStream->WriteText(TString(u"A"));
    mStream->WriteNewline();
    mStream->SetUtf16(false);
    mStream->WriteText(TString(u"A"));
    EXPECT_EQ(mDevice->mBytes, (std::vector<std::uint8_t>{0xFE, 0xFF, 0, 'A', 0, '\r', 0, '\n', 'A', 0}));
}

TEST_F(TextStream, TokensAreDelimitersStringsAndBareWords) {
    struct TCase {
        std::string mInput;
        std::vector<std::string> mTokens;
    };
    const std::vector<TCase> cases = {
        {"a = 1;", {"a", "=", "1", ";"}},
        {"a=1;", {"a", "=", "1", ";"}},
        {"\tx\t{ y }\r\n", {"x", "{", "y", "}"}},
        {"\"a b\\\"c\\\\\\nd\";", {"a b\"c\\\nd", ";"}},
        // Line ends are no separators: the word runs on into the next line.
        {"ab\r\ncd ;", {"abcd", ";"}},
        {"ab\r\n cd;", {"ab", "cd", ";"}},
        // A bare word cut off by the end of the data is no token.
        {"a b", {"a"}},
        {"\xC3\xA9 ;", {"\u00E9", ";"}},
    };
    for (const TCase &test : cases) {
        Reading(test.mInput);
        EXPECT_EQ(Tokens(), test.mTokens) << test.mInput;
    }
}

TEST_F(TextStream, LinesEndAtLineFeedsCarriageReturnsAndSeparators) {
    Reading("a\rb\r\n\nc\xE2\x80\xA8"
            "d");
    std::vector<std::string> lines;
    TString line;
    while (mStream->ReadLine(line))
        lines.push_back(line.ToStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c", "d"}));
}

TEST_F(TextStream, PositionsCountLinesAndColumns) {
    Reading("\r\n{\r\n  x = 1;\r\n");
    mStream->Expect(TString("{"));
    mStream->Expect(TString("x"));
    // Lines read + 1: the empty first line counts too, as the header line that a document reader takes
    // off with ReadLine would not.
    EXPECT_EQ(mStream->PositionText().ToStdString(), "ln 4 col 5");
    EXPECT_EQ(ErrorOf([&] { mStream->Expect(TString(";")); }),
              "syntax in /documents/Song.doc: Parse error at ln 4 col 6: Encountered \"=\"; expected \";\".");
    // The token that did not match is still pending.
    EXPECT_EQ(mStream->PeekToken().ToStdString(), "=");
}

TEST_F(TextStream, ErrorsNameTheirDetails) {
    Reading("a\r\n}");
    mStream->Expect(TString("a"));
    EXPECT_EQ(ErrorOf([&] { mStream->PeekToken(); }),
              "syntax in /documents/Song.doc: Parse error at 3: Too many closing brackets");

    Reading("\x80x;");
    EXPECT_EQ(ErrorOf([&] { mStream->PeekToken(); }), "syntax in /documents/Song.doc: Unexpected end of file.");

    Writing();
    EXPECT_EQ(ErrorOf([&] { mStream->CloseBlock(); }),
              "syntax in /documents/Song.doc: Parse error at 1: Too many closing brackets");
}

TEST_F(TextStream, ValuesReadFromTokens) {
    Reading("abc yes -5 12x 70000 \"q\" Int { 1 2 } { { 1 2 } { 3 4 } } 2.5 TRUE ;");
    double number = 0;
    mStream->Read(number);
    EXPECT_EQ(number, DBL_MAX);
    bool flag = true;
    mStream->Read(flag);
    EXPECT_TRUE(flag);
    unsigned long long wide = 0;
    mStream->Read(wide);
    EXPECT_EQ(wide, 5u);
    int value = 0;
    mStream->Read(value);
    EXPECT_EQ(value, 12);
    char16_t unit = 0;
    mStream->Read(unit);
    EXPECT_EQ(unit, char16_t(70000 & 0xFFFF));
    TString text;
    mStream->Read(text);
    EXPECT_EQ(text, TString("q"));
    TClassId type;
    mStream->Read(type);
    EXPECT_EQ(type, TClassId(17, TString("Int")));
    TBasicPoint<int> point;
    mStream->Read(point);
    EXPECT_EQ(point, (TBasicPoint<int>{1, 2}));
    TBasicRect<int> rect;
    mStream->Read(rect);
    EXPECT_EQ(rect, (TBasicRect<int>{1, 2, 3, 4}));
    float single = 0;
    mStream->Read(single);
    EXPECT_EQ(single, 2.5f);
    flag = false;
    mStream->Read(flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(mStream->Depth(), 0);
}

TEST_F(TextStream, ArraysRoundTripAndAnEmptyOneLeavesTheTarget) {
    Writing();
    const short shorts[] = {-3, 400};
    const bool bools[] = {true, false};
    mStream->Write(TArray<short>(shorts, 2));
    mStream->Write(TArray<int>());
    mStream->Write(TArray<bool>(bools, 2));
    std::string text = mDevice->Text();
    EXPECT_EQ(text, "2\r\n{\r\n  -3\r\n  400\r\n}0\r\n{\r\n}2\r\n{\r\n  true\r\n  false\r\n}");

    // The closing brace runs on into the next count without a blank; a separator keeps them apart.
    Reading("2 { -3 400 } 0 { } 3 { true maybe false }");
    TArray<short> readShorts;
    mStream->Read(readShorts);
    ASSERT_EQ(readShorts.Size(), 2);
    EXPECT_EQ(readShorts[1], 400);
    const int kept[] = {7};
    TArray<int> readInts(kept, 1);
    mStream->Read(readInts);
    EXPECT_EQ(readInts.Size(), 1);
    EXPECT_EQ(readInts[0], 7);
    TArray<bool> readBools;
    mStream->Read(readBools);
    ASSERT_EQ(readBools.Size(), 3);
    EXPECT_TRUE(readBools[0]);
    EXPECT_FALSE(readBools[1]);
    EXPECT_FALSE(readBools[2]);
}

TEST_F(TextStream, SkipMemberStopsAtTheSemicolonOfItsOwnDepth) {
    Reading("{ Array32 Data = 2 { 1; 2 }; Int Next = 3; }");
    mStream->Expect(TString("{"));
    TClassId type;
    TString name;
    mStream->ReadMemberHead(type, name);
    EXPECT_EQ(name, TString("Data"));
    mStream->SkipMember();
    mStream->ReadMemberHead(type, name);
    EXPECT_EQ(type, TClassId(17, TString("Int")));
    EXPECT_EQ(name, TString("Next"));
    mStream->Expect(TString("="));
    int value = 0;
    mStream->ReadValue(&value, type);
    EXPECT_EQ(value, 3);
    mStream->Expect(TString(";"));
    EXPECT_FALSE(mStream->IsOpenBraceNext());
    EXPECT_TRUE(mStream->ConsumeCloseBrace());
    EXPECT_EQ(mStream->Depth(), 0);
}

TEST_F(TextStream, ANewDeviceStartsReadingAfresh) {
    Reading("first");
    mStream->NextChar();
    Reading("x;");
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"x", ";"}));
    EXPECT_EQ(mStream->LinesRead(), 1);
}

TEST_F(TextStream, Utf16IsReadInTheChosenByteOrder) {
    Reading(std::string("\0a\0;", 4));
    mStream->SetUtf16(true);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"a", ";"}));
    Reading(std::string("a\0;\0", 4));
    mStream->SetUtf16(false);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"a", ";"}));
}

} // namespace
