/*
 * Checks AXmlStream, which writes documents as XML, by comparing the exact characters it puts out,
 * and then by parsing its output again. The stream works as a small state machine: a start tag
 * stays open for attributes until a child, content or the end of the element closes it, and the
 * depth sets the indentation. Most tests attach a recording device through TStreamFixture and look
 * at what a single call added. The last ones write a whole document, run it through TXmlParser and
 * undo the escaping, so writer and reader are held to the same rules.
 */
#include "document/AXmlStream.h"

#include "document/BaseTypes.h"
#include "document/LAbstractBaseType.h"
#include "document/SXmlSafeEncode.h"
#include "document/TXmlParser.h"
#include "document/XmlReaderTools.h"
#include "shared/base/TException.h"
#include "streams/LRawMemory.h"
#include "streams/stream_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using streams_testing::TRecordingDevice;

// A plain struct instead of a gtest fixture, so that a loop can make a new stream for each case
// and no state or depth carries over.
struct TStreamFixture {
    TPtr<TRecordingDevice> mDevice{new TRecordingDevice};
    TPtr<AXmlStream> mStream{new AXmlStream};

    TStreamFixture() { mStream->SetDevice(TPtr<AStreamDevice>(mDevice.Get())); }
    // Lets a test write stream->BeginElement for the stream's own calls, while stream.Written and
    // stream.Output address the fixture.
    AXmlStream *operator->() { return mStream.Get(); }
    const std::string &Output() const { return mDevice->mBytes; }
    // What the call adds to the output.
    std::string Written(const std::function<void(AXmlStream &)> &call) {
        // Remembers how much was there, so that elements opened as preparation do not show up in
        // the result.
        const std::size_t before = mDevice->mBytes.size();
        call(*mStream);
        return mDevice->mBytes.substr(before);
    }
};

TEST(AXmlStream, WritesNestedElementsWithTabsAndCrLf) {
    TStreamFixture stream;
    stream->WriteDeclaration();
    EXPECT_EQ(stream->State(), AXmlStream::kDeclared);
    stream->BeginElement("Zorvant");
    stream->WriteAttribute("MinorVersion", "1_2");
    EXPECT_EQ(stream->State(), AXmlStream::kStartTagOpen);
    // Neither child of its own nor content follows, so EndElement closes the tag as " />"; the
    // brackets of the name become a dot, since XML names cannot hold them.
    stream->BeginElement("Slots[0]");
    stream->EndElement();
    EXPECT_EQ(stream->State(), AXmlStream::kAfterEndTag);
    stream->BeginElement("B");
    stream->BeginElement("C");
    EXPECT_EQ(stream->Depth(), 3);
    stream->EndElement();
    stream->EndElement();
    stream->EndElement();
    EXPECT_EQ(stream->State(), AXmlStream::kFinished);
    EXPECT_EQ(stream->Depth(), 0);
    // Writes the last line end and moves from kFinished to kClosed; ending the root alone leaves
    // the output without it.
    stream->NewlineAndReset();
    EXPECT_EQ(stream->State(), AXmlStream::kClosed);
    EXPECT_EQ(stream.Output(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<Zorvant MinorVersion=\"1_2\">\r\n"
                               "\t<Slots.0 />\r\n"
                               "\t<B>\r\n"
                               "\t\t<C />\r\n"
                               "\t</B>\r\n"
                               "</Zorvant>\r\n");
}

TEST(AXmlStream, AttributeFramesAroundAValueTheCallerWrites) {
    TStreamFixture stream;
    stream->BeginElement("P");
    // The caller writes the value itself between the two calls and must pass the same quote to
    // both. The smallest int64 is included because its magnitude does not fit an int64, so it
    // cannot be written by negating it first.
    EXPECT_EQ(stream.Written([](AXmlStream &s) {
        s.BeginAttributeNamed("X", '"');
        EXPECT_EQ(s.State(), AXmlStream::kInAttribute);
        s.WriteInt(-12);
        s.EndAttribute('"');
        s.BeginAttribute("Y", '\'');
        s.WriteInt64(std::numeric_limits<std::int64_t>::min());
        s.EndAttribute('\'');
    }),
              " X=\"-12\" Y='-9223372036854775808'");
    EXPECT_EQ(stream->State(), AXmlStream::kStartTagOpen);
}

TEST(AXmlStream, EverythingGoesThroughTheDevicesWriteBuffer) {
    TStreamFixture stream;
    // From here to EndWriteBuffer the bytes have to collect in the buffer. A method that went
    // round it would show up in mWrites at once, and its bytes would land ahead of those still
    // waiting.
    stream.mDevice->BeginWriteBuffer(0);
    stream->WriteDeclaration();
    stream->BeginElement("A");
    stream->WriteAttribute("V", "x");
    const std::uint16_t values[] = {1};
    const TArray<unsigned short> array(values, 1);
    stream->WriteBaseValue(&array, SBaseTypeClassId<TArray<unsigned short>>());
    stream->EndElement();
    stream->NewlineAndReset();
    EXPECT_TRUE(stream.mDevice->mWrites.empty());
    stream.mDevice->EndWriteBuffer();
    EXPECT_EQ(stream.Output(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<A V=\"x\">\r\n\t0001\r\n</A>\r\n");
}

TEST(AXmlStream, UnbalancedEndElementWritesNothing) {
    TStreamFixture stream;
    stream->BeginElement("A");
    stream->EndElement();
    // With no element open the call has no effect. The depth stays at 0, so the element begun next
    // gets no tabs.
    EXPECT_EQ(stream.Written([](AXmlStream &s) { s.EndElement(); }), "");
    EXPECT_EQ(stream->Depth(), 0);
    EXPECT_EQ(stream.Written([](AXmlStream &s) { s.BeginElement("B"); }), "\r\n<B");
}

TEST(AXmlStream, WritingWithoutADeviceThrows) {
    TPtr<AXmlStream> stream(new AXmlStream);
    EXPECT_THROW(stream->WriteDeclaration(), TException);
}

TEST(AXmlStream, MapsIndexedMemberNamesToElementNames) {
    // The first opening bracket becomes a dot and a closing bracket at the end is dropped; nothing
    // else changes. So "a[1][2]" keeps its middle "][" and becomes "a.1][2".
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"Slots[3]", "Slots.3"}, {"Name", "Name"}, {"a[12]", "a.12"},
        {"a[1][2]", "a.1][2"},   {"a[", "a."},     {"[5]", ".5"},
    };
    for (const auto &[name, mapped] : cases)
        EXPECT_EQ(AXmlStream::MapElementName(name), TString(mapped)) << name;
}

TEST(AXmlStream, NumberFormats) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Finite values are written without an exponent, rounded to 18 decimals with trailing zeros
    // removed, so 0.1 shows the digits of its nearest double. NaN and the infinities have no
    // digits and are written as # and their bits in hex. The largest double is written as the word
    // Invalid.
    const std::vector<std::pair<double, std::string>> doubles = {
        {0.5, "0.5"},
        {100.0, "100"},
        {0.0, "0"},
        {-2.25, "-2.25"},
        {1e20, "100000000000000000000"},
        {0.1, "0.100000000000000006"},
        {nan, "#7FF8000000000000"},
        {infinity, "#7FF0000000000000"},
        {-infinity, "#FFF0000000000000"},
        {std::numeric_limits<double>::max(), "Invalid"},
    };
    for (const auto &[value, text] : doubles) {
        TStreamFixture stream;
        EXPECT_EQ(stream.Written([value](AXmlStream &s) { s.WriteDouble(value); }), text) << text;
    }
    // A float is rounded to 10 decimals, so 0.1f gives 0.1000000015, and its special values show 8
    // hex digits instead of 16.
    const std::vector<std::pair<float, std::string>> floats = {
        {0.5f, "0.5"},
        {100.0f, "100"},
        {0.0f, "0"},
        {0.1f, "0.1000000015"},
        {std::numeric_limits<float>::quiet_NaN(), "#7FC00000"},
        {-std::numeric_limits<float>::infinity(), "#FF800000"},
        {std::numeric_limits<float>::max(), "Invalid"},
    };
    for (const auto &[value, text] : floats) {
        TStreamFixture stream;
        EXPECT_EQ(stream.Written([value](AXmlStream &s) { s.WriteFloat(value); }), text) << text;
    }
    TStreamFixture stream;
    // The word belongs to the positive maximum; its negative has to come out as something else.
    EXPECT_NE(stream.Written([](AXmlStream &s) { s.WriteDouble(-std::numeric_limits<double>::max()); }), "Invalid");
}

TEST(AXmlStream, BoolAndTextValues) {
    TStreamFixture stream;
    EXPECT_EQ(stream.Written([](AXmlStream &s) { s.WriteBool(true); }), "true");
    EXPECT_EQ(stream.Written([](AXmlStream &s) { s.WriteBool(false); }), "false");
    EXPECT_EQ(stream.Written([](AXmlStream &s) { s.WriteUtf8(u"\u00e9\u20ac"); }), "\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(stream.Written([](AXmlStream &s) { s.WriteUtf8(TString()); }), "");
}

struct TEscapeCase {
    std::u16string mValue;
    std::u16string mEscaped;
    // The quote SXmlEscape returns, which the caller has to put around the escaped value; with the
    // other one, a quote left as it is inside would end the attribute early.
    char mQuote;
};

TEST(AXmlStream, EscapesAttributeValuesAndChoosesTheirQuote) {
    // The first quote in the value decides: the other kind encloses it, and later quotes of that
    // other kind are escaped. So a"b'c is enclosed in single quotes with its ' as &apos;, and a
    // value without quotes gets double ones. Tab and line ends become character references, as a
    // parser would otherwise turn them into blanks. U+0001 is not allowed in XML 1.0 even as a
    // reference and gets the form %#x0001; a literal %#x doubles its percent sign to stay
    // distinct.
    const std::vector<TEscapeCase> cases = {
        {u"plain", u"plain", '"'},       {u"a\"b'c", u"a\"b&apos;c", '\''}, {u"it's \"x\"", u"it's &quot;x&quot;", '"'},
        {u"\"\"", u"\"\"", '\''},        {u"a\nb", u"a&#x0A;b", '"'},       {u"\t\r", u"&#x09;&#x0D;", '"'},
        {u"<&>", u"&lt;&amp;&gt;", '"'}, {u"\u0001", u"%#x0001", '"'},      {u"%#x", u"%%#x", '"'},
        {u"\u00e9", u"\u00e9", '"'},
    };
    for (const TEscapeCase &test : cases) {
        TString escaped;
        EXPECT_EQ(SXmlEscape(TString(test.mValue), escaped), test.mQuote) << TString(test.mValue).ToStdString();
        EXPECT_EQ(escaped, TString(test.mEscaped)) << TString(test.mValue).ToStdString();
    }
    TStreamFixture stream;
    EXPECT_EQ(stream.Written([](AXmlStream &s) { s.WriteAttribute("Name", u"\"\u00e9'"); }),
              " Name='\"\xc3\xa9&apos;'");
}

TEST(AXmlStream, HexDumpBreaksTheLineAfterEvery40Bytes) {
    TStreamFixture stream;
    stream->BeginElement("A");
    std::vector<std::uint8_t> bytes(41, 0xAB);
    bytes[0] = 0x00;
    bytes[40] = 0x1F;
    std::string digits = "00";
    for (int i = 1; i < 40; ++i)
        digits += "AB";
    // 40 bytes make 80 digits. The break comes before the 41st byte and not after the 40th, so a
    // dump of exactly 40 ends without one. Each line starts with one tab for each open element.
    EXPECT_EQ(stream.Written([&bytes](AXmlStream &s) { s.WriteHex(bytes.data(), 41); }), "\t" + digits + "\r\n\t1F");
    EXPECT_EQ(stream.Written([&bytes](AXmlStream &s) { s.WriteHex(bytes.data(), 40); }), "\t" + digits);
}

TEST(AXmlStream, ArraysWriteTheMostSignificantByteFirst) {
    struct TArrayCase {
        std::function<void(AXmlStream &)> mWrite;
        std::string mText;
    };
    // Each element takes two digits for each of its bytes, with no separator between elements, so
    // a reader needs the element type to split them: two shorts give 1234ABCD. Negative numbers
    // show their two's complement, floats their IEEE bits, 1.0f being 3F800000. No element is
    // open, hence no tab, and an empty array writes nothing.
    const std::vector<TArrayCase> cases = {
        {[](AXmlStream &s) { s.WriteArray(TArray<std::int16_t>(std::vector<std::int16_t>{1}.data(), 1)); }, "0001"},
        {[](AXmlStream &s) {
             const std::uint16_t values[] = {0x1234, 0xABCD};
             s.WriteArray(values, 2);
         },
         "1234ABCD"},
        {[](AXmlStream &s) {
             const std::int32_t values[] = {1, -2};
             s.WriteArray(values, 2);
         },
         "00000001FFFFFFFE"},
        {[](AXmlStream &s) {
             const std::uint32_t values[] = {0x01020304};
             s.WriteArray(values, 1);
         },
         "01020304"},
        {[](AXmlStream &s) {
             const float values[] = {1.0f};
             s.WriteArray(values, 1);
         },
         "3F800000"},
        {[](AXmlStream &s) {
             const std::int8_t values[] = {-1, 16};
             s.WriteArray(values, 2);
         },
         "FF10"},
        {[](AXmlStream &s) {
             const std::uint8_t values[] = {0x0A, 0xB0};
             s.WriteArray(TArray<std::uint8_t>(values, 2));
         },
         "0AB0"},
        {[](AXmlStream &s) { s.WriteArray(TArray<float>()); }, ""},
        {[](AXmlStream &s) { s.WriteArray(TArray<bool>()); }, ""},
    };
    for (const TArrayCase &test : cases) {
        TStreamFixture stream;
        EXPECT_EQ(stream.Written(test.mWrite), test.mText) << test.mText;
    }
}

TEST(AXmlStream, BoolArrayBreaksTheLineAfterEvery80) {
    TStreamFixture stream;
    stream->BeginElement("A");
    stream->BeginElement("B");
    bool values[81];
    // Even indexes are true, so 80 values give "10" forty times, and the 81st, at index 80, is a 1
    // on its own line. Here a value takes one digit, not two.
    for (int i = 0; i < 81; ++i)
        values[i] = i % 2 == 0;
    std::string first;
    for (int i = 0; i < 40; ++i)
        first += "10";
    EXPECT_EQ(stream.Written([&values](AXmlStream &s) { s.WriteArray(values, 81); }), "\t\t" + first + "\r\n\t\t1");
    EXPECT_EQ(stream.Written([&values](AXmlStream &s) { s.WriteArray(values, 80); }), "\t\t" + first);
}

TEST(AXmlStream, BaseValueAttributesInTheirXmlForms) {
    const bool yes = true;
    const int number = -7;
    const float half = 0.5f;
    const char16_t unit = u'"';
    const TString text("it's");
    const double large = 1e20;
    const long long wide = 1LL << 40;
    const TBasicPoint<int> point{3, 4};
    struct TAttributeCase {
        // Untyped: the stream reads the pointer as mType says, so the two must agree in every row,
        // and the variable must outlive the loop.
        const void *mValue;
        TClassId mType;
        std::string mText;
    };
    // The char16_t holding a double quote is written as a character, not as a number, and gets
    // single quotes like a text. A point does not fit into one attribute, so nothing is written
    // for it; its form is the one on the element, tested next.
    const std::vector<TAttributeCase> cases = {
        {&yes, SBaseTypeClassId<bool>(), " V=\"true\""},
        {&number, SBaseTypeClassId<int>(), " V=\"-7\""},
        {&half, SBaseTypeClassId<float>(), " V=\"0.5\""},
        {&unit, SBaseTypeClassId<char16_t>(), " V='\"'"},
        {&text, SBaseTypeClassId<TString>(), " V=\"it's\""},
        {&large, SBaseTypeClassId<double>(), " V=\"100000000000000000000\""},
        {&wide, SBaseTypeClassId<long long>(), " V=\"1099511627776\""},
        {&point, SBaseTypeClassId<TBasicPoint<int>>(), ""},
    };
    for (const TAttributeCase &test : cases) {
        TStreamFixture stream;
        EXPECT_EQ(stream.Written([&test](AXmlStream &s) { s.WriteBaseValueAttribute("V", test.mValue, test.mType); }),
                  test.mText)
            << test.mType.Name().ToStdString();
    }
}

TEST(AXmlStream, BaseValuesOnTheirMemberElement) {
    const TBasicPoint<int> point{3, -4};
    const TBasicRect<int> rect{1, 2, 3, 4};
    const TClassId classId(TString("AFileRef"));
    const std::int16_t shorts[] = {0x1234};
    const TArray<short> array16(shorts, 1);
    const TArray<bool> bools;
    const bool flags[] = {true, false, true};
    const TArray<bool> someBools(flags, 3);
    const double value = 0.25;
    struct TValueCase {
        const void *mValue;
        TClassId mType;
        std::string mElement;
    };
    // A value with parts spreads over several attributes; the rectangle's four numbers go out in
    // the order Top, Left, Bottom, Right. A single value goes into an attribute named Value. An
    // array becomes content on lines of its own, one tab deeper, while an empty one leaves the
    // start tag open, so the element closes as <M />.
    const std::vector<TValueCase> cases = {
        {&point, SBaseTypeClassId<TBasicPoint<int>>(), "\r\n<M X=\"3\" Y=\"-4\" />"},
        {&rect, SBaseTypeClassId<TBasicRect<int>>(), "\r\n<M Top=\"1\" Left=\"2\" Bottom=\"3\" Right=\"4\" />"},
        {&classId, SBaseTypeClassId<TClassId>(), "\r\n<M Name=\"AFileRef\" />"},
        {&array16, SBaseTypeClassId<TArray<short>>(), "\r\n<M>\r\n\t1234\r\n</M>"},
        {&someBools, SBaseTypeClassId<TArray<bool>>(), "\r\n<M>\r\n\t101\r\n</M>"},
        {&bools, SBaseTypeClassId<TArray<bool>>(), "\r\n<M />"},
        {&value, SBaseTypeClassId<double>(), "\r\n<M Value=\"0.25\" />"},
    };
    for (const TValueCase &test : cases) {
        TStreamFixture stream;
        EXPECT_EQ(stream.Written([&test](AXmlStream &s) {
            s.BeginElement("M");
            s.WriteBaseValue(test.mValue, test.mType);
            s.EndElement();
        }),
                  test.mElement)
            << test.mType.Name().ToStdString();
    }
}

// The shape a list writes: an element per list element with its id, an attribute member and a member
// element holding a value.
TEST(AXmlStream, ListElementThroughTheCompoundWritersNames) {
    const TString name(u"it's");
    const std::int32_t count = 7;
    const TBasicPoint<int> point{1, 2};
    TStreamFixture stream;
    stream->BeginElement("FileRef");
    stream->WriteAttributeStart("Id", '"');
    stream->WriteInt(12);
    stream->EndAttribute('"');
    stream->WriteValueAttribute(TString("Name"), &name, SBaseTypeClassId<TString>());
    stream->BeginElement("Count");
    stream->WriteValue(&count, SBaseTypeClassId<int>());
    stream->EndElement();
    stream->BeginElement("Where");
    // An attribute begun and ended with nothing between is still written, as Kind=''. The start
    // tag remains open after it, so WriteValue can add X and Y to the same tag.
    stream->WriteAttributeStart(TString("Kind"), '\'');
    stream->EndAttribute('\'');
    stream->WriteValue(&point, SBaseTypeClassId<TBasicPoint<int>>());
    stream->EndElement();
    stream->EndElement();
    EXPECT_EQ(stream.Output(), "\r\n<FileRef Id=\"12\" Name=\"it's\">\r\n"
                               "\t<Count Value=\"7\" />\r\n"
                               "\t<Where Kind='' X=\"1\" Y=\"2\" />\r\n"
                               "</FileRef>");
    EXPECT_EQ(stream->State(), AXmlStream::kFinished);
}

// Collects the attributes a reader sees.
class TAttributeParser : public TXmlParser {
public:
    std::vector<std::string> mValues;
    std::string mError;

    // Keeps the message so that the tests can check that it is empty; a further error would
    // replace it.
    void OnError(int, const TString &message) override { mError = message.ToStdString(); }
    // Gathers the attributes of all elements into one list in document order. Each value is copied
    // into a string of its own, so the list can be used after the parse.
    void OnStartElement(const TXmlStringRef &, const TXmlAttributes &attributes) override {
        for (std::int32_t i = 0; i < attributes.mCount; ++i)
            mValues.emplace_back(attributes.Value(i).View());
    }
};

// What the reader saw of a document of one Item element per value, each with the Value attribute the
// call writes.
struct TReadBack {
    std::string mError;
    std::vector<std::string> mValues;
};
// The root has no attributes, so when writeValue writes one attribute for each item, entry i of
// the result belongs to value i.
TReadBack WrittenAndReadBack(std::size_t count, const std::function<void(AXmlStream &, std::size_t)> &writeValue) {
    TStreamFixture stream;
    stream->WriteDeclaration();
    stream->BeginElement("Root");
    for (std::size_t i = 0; i < count; ++i) {
        stream->BeginElement("Item");
        writeValue(*stream.mStream, i);
        stream->EndElement();
    }
    stream->EndElement();
    stream->NewlineAndReset();

    TPtr<LRawMemory> memory = LRawMemory::Create();
    // The memory device is given a pointer into this string, so the string must stay alive and
    // unchanged until Parse has returned.
    std::string bytes = stream.Output();
    memory->SetExternalBuffer(bytes.data(), bytes.size());
    memory->Open(AStreamDevice::kOpenRead);
    TPtr<TAttributeParser> parser(new TAttributeParser);
    parser->SetSource(TPtr<AStreamDevice>(memory.Get()));
    parser->Parse();
    return {parser->mError, parser->mValues};
}

TEST(AXmlStream, WrittenValuesReadBackThroughTheXmlReader) {
    // "%#x0041" looks like an escaped A and has to come back as those seven characters. The line
    // with feed, tab and return would lose them to a parser that normalises attribute values, had
    // they not been written as references.
    const std::vector<std::u16string> values = {
        u"a'b\"c",
        u"\"first'",
        u"line\nfeed\ttab\rcr",
        u"<&>",
        u"ctl\u0001\u001f",
        u"%#x0041",
        u"\u00e9\u20ac",
        u"",
        // Surrogates without their partner have no UTF-8 form: escaped, they are kept.
        u"lone \xD800 high",
        u"\xDC00",
        u"\xDE00\xD83D",
        u"pair \U0001F600",
    };
    const TReadBack read = WrittenAndReadBack(
        values.size(), [&](AXmlStream &stream, std::size_t i) { stream.WriteAttribute("Value", TString(values[i])); });
    EXPECT_EQ(read.mError, "");
    // Stops the test if an item was lost, since the loop below indexes both lists by i.
    ASSERT_EQ(read.mValues.size(), values.size());
    // Two layers are undone in turn: the parser has already resolved the XML references, and
    // SXmlSafeDecode then removes the percent forms. Decoding without the writer's doubled percent
    // sign would turn "%#x0041" into A.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(SXmlSafeDecode(TString::FromUtf8(read.mValues[i])), TString(values[i])) << i;
}

// A Char travels as the one unit itself; the unit 0, which a text cannot hold, and a lone surrogate
// come back too.
TEST(AXmlStream, CharactersReadBackThroughTheXmlReader) {
    const std::vector<char16_t> units = {0, 1, u'A', u'"', u'\'', u'&', 0xD800, 0xDFFF, 0xFFFF, 0x2028, u'\r'};
    const TReadBack read = WrittenAndReadBack(units.size(), [&](AXmlStream &stream, std::size_t i) {
        stream.WriteBaseValueAttribute(TString("Value"), &units[i], SBaseTypeClassId<char16_t>());
    });
    EXPECT_EQ(read.mError, "");
    ASSERT_EQ(read.mValues.size(), units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        LAbstractBaseType node(SBaseTypeClassId<char16_t>());
        // Parses by the type the node was made with and is given the attribute as the parser
        // delivered it, so undoing the percent forms is part of this call, unlike in the test
        // above.
        SXmlParseBaseValue(node, TString::FromUtf8(read.mValues[i]));
        // Compared as int so that a mismatch prints numbers; several of these units have no
        // printable form.
        EXPECT_EQ(static_cast<int>(node.GetValue<char16_t>()), static_cast<int>(units[i])) << read.mValues[i];
    }
}

} // namespace
