/*
 * Drives ATextStream, the reader and writer of the textual document form, against a byte device
 * held in memory, and compares the exact bytes, tokens, values and error messages. A test attaches
 * a device through Writing or Reading, calls the stream, and then looks at the device's bytes or
 * at what the stream handed back. The stream carries its encoding, nesting depth and pending token
 * from one call to the next, so the order of calls within a test matters. Later tests write values
 * and read them back, or bound what a false count or deep nesting may cost.
 */
#include "document/ATextStream.h"

#include "document/BaseTypes.h"
#include "document/TDocumentNestingScope.h"
#include "document_stream_device.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "support/address_space_limit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using document_testing::ErrorOf;
using document_testing::TByteDevice;
using document_testing::TTextContentScope;

namespace {

// gtest builds a new fixture for each test, so no depth, encoding or pending token passes from one
// test to another; within a test they do persist until something resets them.
struct TextStream : ::testing::Test {
    TPtr<TByteDevice> mDevice = TByteDevice::Make();
    TPtr<ATextStream> mStream{new ATextStream};
    // The expected messages show how the pattern is filled: $1 becomes the document's path and $2
    // the detail, as in "syntax in /documents/Song.doc: Unexpected end of file."
    TTextContentScope mSyntax{NTexts::AStream::sErrorStreamSyntax, "syntax in $1: $2"};

    void Writing() {
        // Must be set before SetDevice, because the stream settles its encoding while attaching: a
        // write-only device gets UTF-8 at once, one that can also be read stays at kEncodingNone
        // until the first write.
        mDevice->mReadable = false;
        mStream->SetDevice(TPtr<AStreamDevice>(mDevice.Get()));
    }
    // Replaces mDevice by a new read-only device holding the text. Bytes written before are no
    // longer reachable through mDevice, so a test that still needs them copies them first.
    void Reading(const std::string &text) {
        TPtr<TByteDevice> device = TByteDevice::MakeText(text);
        device->mWritable = false;
        mDevice = device;
        mStream->SetDevice(TPtr<AStreamDevice>(mDevice.Get()));
    }
    // Peeks and consumes until the stream throws, which is how the end of the data shows itself.
    // Any other TException ends the list just as quietly, so a failure midway appears as a list
    // that is too short.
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
    // Attaching from scratch would choose UTF-8 again, as Writing did. That UTF-16 and its swap
    // setting survive shows that the stream recognises the device it already has.
    mStream->SetDevice(TPtr<AStreamDevice>(mDevice.Get()));
    EXPECT_EQ(mStream->Encoding(), ATextStream::kEncodingUtf16);
    EXPECT_EQ(mStream->GetSwap(), 1);
}

TEST_F(TextStream, TheFirstWriteOnAReadWriteDeviceChoosesUtf8) {
    struct TCase {
        std::function<void(ATextStream &)> mWrite;
        std::vector<std::uint8_t> mBytes;
    };
    // Text, a line end and a byte order mark can each be the first thing written, and each has to
    // settle the encoding by itself. The choice sticks to the stream, hence a new stream and
    // device for each case.
    const std::vector<TCase> cases = {
        {[](ATextStream &s) { s.WriteText(TString(u"\u00e9")); }, {0xC3, 0xA9}},
        {[](ATextStream &s) { s.WriteNewline(); }, {'\r', '\n'}},
        {[](ATextStream &s) { s.WriteByteOrderMark(); }, {0xEF, 0xBB, 0xBF}},
    };
    for (const TCase &test : cases) {
        const TPtr<TByteDevice> device = TByteDevice::Make();
        const TPtr<ATextStream> stream(new ATextStream);
        stream->SetDevice(TPtr<AStreamDevice>(device.Get()));
        ASSERT_EQ(stream->Encoding(), ATextStream::kEncodingNone);
        test.mWrite(*stream);
        EXPECT_EQ(device->mBytes, test.mBytes);
        EXPECT_EQ(stream->Encoding(), ATextStream::kEncodingUtf8);
    }
}

TEST_F(TextStream, ValuesAreWrittenInTheirTextForms) {
    Writing();
    struct TCase {
        std::function<void(ATextStream &)> mWrite;
        std::string mText;
    };
    // Numbers take the shorter of the plain and the exponent form: 3e+09 needs 5 characters
    // against 10 plain digits, while 1073741824 would only grow with an exponent. A float is
    // written with the digits a float needs; widened to double first, 1.2345678f would show more
    // of them. A char16_t is written as its number, a class id as its bare name, and a text in
    // quotes with backslash, quote and line feed escaped.
    const std::vector<TCase> cases = {
        {[](ATextStream &s) { s.Write(true); }, "true"},
        {[](ATextStream &s) { s.Write(-12); }, "-12"},
        {[](ATextStream &s) { s.Write(0.5); }, "0.5"},
        {[](ATextStream &s) { s.Write(2.0); }, "2"},
        {[](ATextStream &s) { s.Write(3000000000.0); }, "3e+09"},
        {[](ATextStream &s) { s.Write(-1073741824.0); }, "-1073741824"},
        {[](ATextStream &s) { s.Write(1073741824.0); }, "1073741824"},
        {[](ATextStream &s) { s.Write(1.2345678); }, "1.2345678"},
        {[](ATextStream &s) { s.Write(1.2345678f); }, "1.2345678"},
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
        // The one device serves all cases, so its bytes and its position go back to the start
        // together; Text then holds the output of this case alone.
        mDevice->mBytes.clear();
        mDevice->mPosition = 0;
        test.mWrite(*mStream);
        EXPECT_EQ(mDevice->Text(), test.mText);
    }
}

TEST_F(TextStream, AnArrayMemberIsItsCountAndABlockOfElementLines) {
    Writing();
    // Depth 1 indents the member by two blanks and its braces likewise; the elements stand one
    // level deeper, with four. Write raises the depth for the block and has to bring it back to 1,
    // which the last check of this part confirms.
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
    // WriteRaw writes just the element lines, without count or braces. An unsigned int goes out in
    // its signed form: 4000000000 - 4294967296 = -294967296.
    mStream->WriteRaw(wide, 1);
    mStream->WriteRaw(narrow, 1);
    EXPECT_EQ(mDevice->Text(), "-294967296\r\n-5\r\n");
}

TEST_F(TextStream, EncodingsWriteEachUnitOnItsOwn) {
    Writing();
    // The emoji is two UTF-16 units, D83D and DE00, and each is encoded alone as three bytes, ED
    // A0 BD and ED B8 80, instead of the pair becoming one four-byte sequence. A unit can
    // therefore be written without looking at its neighbour.
    mStream->WriteText(TString(u"A\u00E9\u20AC\U0001F600"));
    EXPECT_EQ(mDevice->mBytes,
              (std::vector<std::uint8_t>{'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));
    mDevice->mBytes.clear();
    mDevice->mPosition = 0;
    mStream->SetUtf16(true);
    mStream->WriteByteOrderMark();
    mStream->WriteText(TString(u"A"));
    mStream->WriteNewline();
    // Turning the byte order round midway changes only what follows: the earlier units keep their
    // high byte first, the last A comes out low byte first, and no second byte order mark is
    // written.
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
    // The literal is split before the d because a \x escape takes as many hex digits as follow it;
    // \xA8d would be one escape. The three bytes E2 80 A8 are U+2028, the line separator.
    Reading("a\rb\r\n\nc\xE2\x80\xA8"
            "d");
    std::vector<std::string> lines;
    TString line;
    while (mStream->ReadLine(line))
        lines.push_back(line.ToStdString());
    // CR LF counts as one line end, so the LF after it yields the single empty line. The last
    // line, d, is returned although no line end closes it.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c", "d"}));
}

TEST_F(TextStream, PositionsCountLinesAndColumns) {
    Reading("\r\n{\r\n  x = 1;\r\n");
    mStream->Expect(TString("{"));
    mStream->Expect(TString("x"));
    // Lines read + 1: the empty first line counts too, as the header line that a document reader takes
    // off with ReadLine would not.
    EXPECT_EQ(mStream->PositionText().ToStdString(), "ln 4 col 5");
    // The column is the number of units taken from the line, plus one. Reading x took two blanks,
    // the x and the blank that ended the word, which gave col 5; peeking at "=" takes one more and
    // gives col 6.
    EXPECT_EQ(ErrorOf([&] { mStream->Expect(TString(";")); }),
              "syntax in /documents/Song.doc: Parse error at ln 4 col 6: Encountered \"=\"; expected \";\".");
    // The token that did not match is still pending.
    EXPECT_EQ(mStream->PeekToken().ToStdString(), "=");
}

TEST_F(TextStream, ErrorsNameTheirDetails) {
    // The position here is the line alone: two lines read, plus one. The brace is refused as soon
    // as it is peeked at, since no block is open.
    Reading("a\r\n}");
    mStream->Expect(TString("a"));
    EXPECT_EQ(ErrorOf([&] { mStream->PeekToken(); }),
              "syntax in /documents/Song.doc: Parse error at 3: Too many closing brackets");

    // 0x80 cannot begin a UTF-8 sequence. The stream treats it as the end of the data, so the x;
    // behind it is not reached.
    Reading("\x80x;");
    EXPECT_EQ(ErrorOf([&] { mStream->PeekToken(); }), "syntax in /documents/Song.doc: Unexpected end of file.");

    Writing();
    // A writer keeps the same depth count, so closing a block that was not opened is refused as
    // well; with no line read the position is 1.
    EXPECT_EQ(ErrorOf([&] { mStream->CloseBlock(); }),
              "syntax in /documents/Song.doc: Parse error at 1: Too many closing brackets");
}

TEST_F(TextStream, AnErrorWithoutTheTextsContentIsWordedInEnglish) {
    // Stands in for the content that mSyntax set, until the end of this test. The message then
    // comes from wording built into the code, still with the path and the detail.
    const TTextContentScope empty(NTexts::AStream::sErrorStreamSyntax, "");
    Reading("a ");
    mStream->Expect(TString("a"));
    EXPECT_EQ(ErrorOf([&] { mStream->PeekToken(); }),
              "Syntax error in the document /documents/Song.doc: Unexpected end of file.");
}

// What the writer writes the reader reads back unchanged, to the bit: texts that look like the
// syntax or hold line ends, the empty class id, numbers that need all their digits.
TEST_F(TextStream, EveryValueReadsBackAsItWasWritten) {
    const std::vector<std::u16string> texts = {u"}",      u"{",      u";",          u"=",      u"\"}\"",   u"a\rb",
                                               u"a\r\nb", u"a\n\rb", u"\u2028",     u"\u2029", u"\\u2028", u"\\r",
                                               u"",       u"\\",     u"x\u2028y\r", u"{ } ;"};
    const std::vector<TClassId> classIds = {TClassId(), TClassId(17, TString("Int")), TClassId(0, TString("FileRef"))};
    // DBL_MAX and 5e-324, the smallest positive double, mark the ends of the range; 0.1 has no
    // exact binary form and depends on enough digits being written.
    const std::vector<double> doubles = {1.2345678, DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324,
                                         0.1,       1e300,   -0.0,     3e9,     1073741824.0};
    // 16777217 is 2^24 + 1, which a float cannot hold, so the value under test is 16777216. 1e-45f
    // rounds to the smallest positive float.
    const std::vector<float> floats = {1.2345678f, FLT_MAX, -FLT_MAX, FLT_MIN, 1e-45f, 0.1f, -0.0f, 16777217.0f};
    for (const bool utf16 : {false, true}) {
        // In the second turn mDevice is still the read-only device that Reading made, so writing
        // needs a new one.
        mDevice = TByteDevice::Make();
        Writing();
        // Has to follow Writing, because attaching the device sets UTF-8.
        if (utf16)
            mStream->SetUtf16(true);
        // Gives the reader a brace to take first and raises the depth to 1, so the final depth
        // check can tell whether a brace inside a text was miscounted.
        mStream->OpenBlock();
        for (const std::u16string &text : texts) {
            mStream->Write(TString(text));
            // Numbers and class names are bare words and end only at a separator or a delimiter;
            // without one, two neighbours would be read as a single word.
            mStream->WriteSeparator();
        }
        for (const TClassId &classId : classIds) {
            mStream->Write(classId);
            mStream->WriteSeparator();
        }
        for (const double value : doubles) {
            mStream->Write(value);
            mStream->WriteSeparator();
        }
        for (const float value : floats) {
            mStream->Write(value);
            mStream->WriteSeparator();
        }
        mStream->CloseBlock();

        const std::vector<std::uint8_t> written = mDevice->mBytes;
        Reading(std::string(written.begin(), written.end()));
        SCOPED_TRACE(std::string(written.begin(), written.end()));
        // No byte order mark was written, so the reader has to be told the order the writer used.
        if (utf16)
            mStream->SetUtf16(true);
        // Run through ErrorOf, which yields "no error" when nothing is thrown, so that a failure
        // shows its message; the assertion stops the test before the reads that depend on this
        // brace.
        const std::string failure = ErrorOf([&] { mStream->Expect(TString("{")); });
        ASSERT_EQ(failure, "no error");
        for (const std::u16string &text : texts) {
            TString read;
            mStream->Read(read);
            EXPECT_EQ(read, TString(text)) << utf16;
        }
        for (const TClassId &classId : classIds) {
            // Starts with a number and a name, so that reading the empty class id has to overwrite
            // both.
            TClassId read(1, TString("Stale"));
            mStream->Read(read);
            EXPECT_EQ(read, classId) << utf16;
        }
        for (const double value : doubles) {
            double read = 0;
            mStream->Read(read);
            // Compares bits, since == would take -0.0 and 0.0 for the same value and let a lost
            // sign pass.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(value)) << value;
        }
        for (const float value : floats) {
            float read = 0;
            mStream->Read(read);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(value)) << value;
        }
        // Braces inside the quoted texts changed no depth.
        mStream->Expect(TString("}"));
        EXPECT_EQ(mStream->Depth(), 0);
    }
}

// The numbers of the older "%g" form, and its other texts, still read as they always did.
TEST_F(TextStream, NumbersOfTheOlderFormStillRead) {
    Reading("1.23457 3e+09 3.40282e+38 inf -inf 1.07374e+09 ;");
    const std::vector<double> expected = {1.23457, 3e9, 3.40282e38, INFINITY, -INFINITY, 1.07374e9};
    for (const double value : expected) {
        double read = 0;
        mStream->Read(read);
        EXPECT_EQ(read, value);
    }
    // The same six-digit texts read into a float: they have to give the float nearest to the
    // decimal text, and 3.40282e+38, just under FLT_MAX, must not overflow to infinity.
    Reading("1.23457 3.40282e+38 ;");
    float single = 0;
    mStream->Read(single);
    EXPECT_EQ(single, 1.23457f);
    mStream->Read(single);
    EXPECT_EQ(single, 3.40282e38f);
}

// A quoted delimiter is text: it neither ends a member being skipped nor closes or opens a block.
TEST_F(TextStream, QuotedDelimitersAreNoSyntax) {
    Reading("{ String Name = \";\"; Int Next = 3; }");
    mStream->Expect(TString("{"));
    TClassId type;
    TString name;
    mStream->ReadMemberHead(type, name);
    // ReadMemberHead stops before the "=", so the skip starts there and passes the quoted
    // semicolon. Had it stopped at that one, the next head would begin with the real semicolon and
    // the name would not be Next.
    mStream->SkipMember();
    mStream->ReadMemberHead(type, name);
    EXPECT_EQ(name, TString("Next"));

    Reading("\"}\" \"{\" \"=\" ;");
    // The first text was left inside its open block, so the depth is put back by hand for the
    // checks below.
    mStream->SetDepth(0);
    // Returns false and leaves the token pending; the Expect below meets the same quoted brace and
    // rejects it too. Its message shows twice the same brace because the quotes are not part of
    // the token's text.
    EXPECT_FALSE(mStream->ConsumeCloseBrace());
    EXPECT_EQ(ErrorOf([&] { mStream->Expect(TString("}")); }),
              "syntax in /documents/Song.doc: Parse error at ln 2 col 4: Encountered \"}\"; expected \"}\".");
    // Takes the quoted closing brace away, so that the quoted opening brace is next.
    mStream->ConsumeToken();
    EXPECT_FALSE(mStream->IsOpenBraceNext());
    EXPECT_EQ(mStream->Depth(), 0);
}

TEST_F(TextStream, ClassNamesItsReaderRefusesAreNotWritten) {
    const TTextContentScope corrupt(NTexts::ACompound::sErrorDocumentCorruptWhileReading, "corrupt $1: $2");
    Writing();
    // A plus sign, a blank, a letter beyond ASCII and a semicolon. Written bare, "a b" would come
    // back as two tokens. The name is checked before anything is written, so the device stays
    // empty.
    for (const char16_t *name : {u"A+B", u"a b", u"\u0141bc", u"x;"}) {
        mDevice->mBytes.clear();
        EXPECT_EQ(ErrorOf([&] { mStream->Write(TClassId(0, TString(name))); }),
                  "corrupt /documents/Song.doc: Class name \"" + TString(name).ToStdString() + "\" cannot be stored");
        EXPECT_TRUE(mDevice->mBytes.empty());
    }
}

// Counts and nesting that a crafted text gives are refused before they cost memory or stack.
TEST_F(TextStream, HostileTextsEndInTheirErrorWithinTheMemoryBound) {
    const TTextContentScope corrupt(NTexts::ACompound::sErrorDocumentCorruptWhileReading, "corrupt: $2");
    struct Case {
        const char *mName;
        std::string mText;
        std::function<void(ATextStream &)> mRead;
        std::string mError;
    };
    const auto readInts = [](ATextStream &stream) {
        TArray<int> values;
        stream.Read(values);
    };
    // At four bytes an element the first count asks for 2,000,000,000 bytes, and the second is the
    // largest int, while each text holds a few bytes. The brace case has no count; its loop ends
    // when the nesting limit throws, well before the data runs out.
    const std::vector<Case> cases = {
        {"count of 500000000", "500000000 { 1 }", readInts,
         "corrupt: Encountered array longer than the rest of the document."},
        {"ArrayBool count of 2^31-1", "2147483647 {",
         [](ATextStream &stream) {
             TArray<bool> values;
             stream.Read(values);
         },
         "corrupt: Encountered array longer than the rest of the document."},
        {"braces 200,000 deep", std::string(200000, '{'),
         [](ATextStream &stream) {
             for (;;) {
                 stream.PeekToken();
                 stream.ConsumeToken();
             }
         },
         "corrupt: " + SDocumentNestingError().ToStdString()},
    };
    for (const Case &c : cases) {
        // The limit makes an allocation sized by the count fail, so the expected message can
        // appear only if the count was refused first.
        const std::string outcome = zorvant::testing::RunWithLimitedAddressSpace([&] {
            Reading(c.mText);
            // Lets the stream compare a count with the bytes that are left; the next test leaves
            // this unset and gets a different error.
            mDevice->mKnownSize = true;
            return ErrorOf([&] { c.mRead(*mStream); });
        });
        EXPECT_EQ(outcome, c.mError) << c.mName;
    }
}

// Without a size to check against, an array grows as its elements come: the memory it takes follows
// the data.
TEST_F(TextStream, ACountTheDeviceCannotCheckReadsWhatCameAndFails) {
    const std::string outcome = zorvant::testing::RunWithLimitedAddressSpace([&] {
        // The count decides how much is read: neither the three elements nor the closing brace
        // satisfy it, so reading goes on until the data ends.
        Reading("500000000 { 1 2 3 }");
        return ErrorOf([&] {
            TArray<int> values;
            mStream->Read(values);
        });
    });
    EXPECT_EQ(outcome, "syntax in /documents/Song.doc: Unexpected end of file.");
}

TEST_F(TextStream, ValuesReadFromTokens) {
    // Each word feeds one read below, several of them ill-suited to the type. abc gives DBL_MAX,
    // -5 read as unsigned loses its sign and gives 5, 12x stops at the x and gives 12, and 70000
    // keeps its low 16 bits, 70000 - 65536 = 4464. Int gains its number 17 although the text holds
    // the name alone.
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
    // Cleared first, so that only the read can make it true; TRUE shows that the case of the
    // letters does not matter.
    flag = false;
    mStream->Read(flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(mStream->Depth(), 0);
}

TEST_F(TextStream, ArraysRoundTripAndAnEmptyOneEmptiesTheTarget) {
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
    // Holds an element beforehand, so that a count of 0 has to clear the target and not just add
    // nothing.
    TArray<int> readInts(kept, 1);
    mStream->Read(readInts);
    EXPECT_EQ(readInts.Size(), 0);
    // A word that is no truth value, here "maybe", still takes its place in the array and reads as
    // false.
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
    // The semicolon after the 1 lies inside the braces, one level deeper than the member, so the
    // skip passes it and ends at the one after the closing brace.
    mStream->SkipMember();
    mStream->ReadMemberHead(type, name);
    EXPECT_EQ(type, TClassId(17, TString("Int")));
    EXPECT_EQ(name, TString("Next"));
    mStream->Expect(TString("="));
    int value = 0;
    // Takes an untyped pointer and goes by the type from the member head, so the variable must be
    // of that type, here an int.
    mStream->ReadValue(&value, type);
    EXPECT_EQ(value, 3);
    mStream->Expect(TString(";"));
    // Looks ahead without taking the token, so the closing brace is still there for the next call,
    // which consumes it and brings the depth to 0.
    EXPECT_FALSE(mStream->IsOpenBraceNext());
    EXPECT_TRUE(mStream->ConsumeCloseBrace());
    EXPECT_EQ(mStream->Depth(), 0);
}

TEST_F(TextStream, ANewDeviceStartsReadingAfresh) {
    Reading("first");
    // Makes the stream read from the first device, so that it holds characters and a line count
    // which the next device must discard; kept, they would put "irst" before the x and leave the
    // line count at 2.
    mStream->NextChar();
    Reading("x;");
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"x", ";"}));
    EXPECT_EQ(mStream->LinesRead(), 1);
}

TEST_F(TextStream, Utf16IsReadInTheChosenByteOrder) {
    // The length is passed because the text holds zero bytes; built from the pointer alone, the
    // string would be empty. True means high byte first, as for the writer, and false low byte
    // first.
    Reading(std::string("\0a\0;", 4));
    mStream->SetUtf16(true);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"a", ";"}));
    Reading(std::string("a\0;\0", 4));
    mStream->SetUtf16(false);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"a", ";"}));
}

} // namespace
