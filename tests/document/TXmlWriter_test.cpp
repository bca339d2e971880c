/*
 * Checks an XML writer by comparing the exact bytes it puts on an in-memory device, and by parsing
 * its output again to see whether the texts survive. Most tests start from a fixture that pairs a
 * recording device with a writer, drive the writer through a few calls, and look at the bytes, the
 * return value or the state. Calls are lazy in two ways the expectations depend on: a start tag
 * stays open until a later call closes it, and a doctype waits for its root element. The parser
 * subclasses further down gather callbacks into plain strings and vectors for comparison.
 */
#include "document/TXmlWriter.h"

#include "document/TXmlParser.h"
#include "streams/LRawMemory.h"
#include "streams/stream_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using streams_testing::TRecordingDevice;

// What the writer puts out by itself when markup is started without SetVersion. Tests that call
// SetVersion first do not get this line a second time.
const std::string kDeclaration = "<?xml version='1.0' encoding='utf-8'?>\n";

// The device is declared before the writer because members are initialised in declaration order
// and the writer's initialiser uses it. Both refer to the same device object, so bytes written
// through the writer can be read here directly.
struct TWriterFixture {
    TPtr<TRecordingDevice> mDevice{new TRecordingDevice};
    TPtr<TXmlWriter> mWriter{new TXmlWriter(TPtr<AStreamDevice>(mDevice.Get()))};

    TXmlWriter &operator*() { return *mWriter; }
    TXmlWriter *operator->() { return mWriter.Get(); }
    const std::string &Output() const { return mDevice->mBytes; }
    // What the call writes, or "refused" when it answers false (having written nothing).
    std::string Written(const std::function<bool(TXmlWriter &)> &call) {
        // Remembering the size beforehand isolates this call's bytes from those of earlier calls,
        // so a test can set up a state first and still compare one short string.
        const std::size_t before = mDevice->mBytes.size();
        if (!call(*mWriter)) {
            EXPECT_EQ(mDevice->mBytes.size(), before);
            // A word is used rather than an empty string because an accepted call may also write
            // nothing, such as a second empty Text or a SetDoctype after SetVersion.
            return "refused";
        }
        return mDevice->mBytes.substr(before);
    }
};

TEST(TXmlWriter, WritesAnElementWithAttributeAndText) {
    TWriterFixture writer;
    ASSERT_TRUE(writer->SetVersion("1.0"));
    ASSERT_EQ(writer->State(), TXmlWriter::kProlog);
    // Taking the length after SetVersion lets the comparison below skip the declaration and look
    // at the element alone.
    const std::size_t prolog = writer.Output().size();
    EXPECT_TRUE(writer->StartElement("a"));
    EXPECT_TRUE(writer->Attribute("x", "it's"));
    EXPECT_TRUE(writer->Text("1<2"));
    EXPECT_TRUE(writer->EndElement());
    // The apostrophe is escaped because attribute values are written between single quotes. The
    // closing bracket of the start tag comes from Text, not from Attribute.
    EXPECT_EQ(writer.Output().substr(prolog), "<a x='it&apos;s'>1&lt;2</a>");
    EXPECT_EQ(writer->State(), TXmlWriter::kContent);
}

// An empty element takes attributes like a started one but is not counted in Depth, which stays at
// 1 for the enclosing element. The single EndElement therefore first finishes the open empty tag
// and then writes the end tag of "a".
TEST(TXmlWriter, EmptyElementNeedsNoEnd) {
    TWriterFixture writer;
    writer->StartElement("a");
    writer->EmptyElement("b");
    writer->Attribute("k", "v");
    EXPECT_EQ(writer->Depth(), 1);
    EXPECT_TRUE(writer->EndElement());
    EXPECT_EQ(writer->Depth(), 0);
    EXPECT_EQ(writer.Output(), kDeclaration + "<a><b k='v'/></a>");
}

// The writer keeps the names of open elements, so EndElement takes no argument and ends the
// innermost one. An element started with StartElement and ended at once gets a separate end tag,
// not the short empty form.
TEST(TXmlWriter, ElementsEndInReverseOrder) {
    TWriterFixture writer;
    writer->StartElement("a");
    writer->StartElement("b");
    writer->StartElement("c");
    EXPECT_EQ(writer->Depth(), 3);
    writer->EndElement();
    // A single UTF-16 unit is accepted as text and comes out as its two UTF-8 bytes, C3 A9.
    writer->Text(u'\u00e9');
    writer->EndElement();
    writer->EntityReference("nbsp");
    writer->EndElement();
    EXPECT_EQ(writer.Output(), kDeclaration + "<a><b><c></c>\xc3\xa9</b>&nbsp;</a>");
}

// Ending the root leaves the writer in the content state at depth 0, so the state alone does not
// tell whether an end is possible; the depth decides. That is also why this test looks at the
// whole output and does not use Written, which expects a refused call to leave the bytes
// unchanged.
TEST(TXmlWriter, EndElementWithoutOpenElementRefuses) {
    TWriterFixture writer;
    writer->StartElement("r");
    writer->EndElement();
    EXPECT_FALSE(writer->EndElement());

    // An empty element after the root leaves a tag open; the refused end still closes it.
    writer->EmptyElement("e");
    EXPECT_FALSE(writer->EndElement());
    EXPECT_EQ(writer->State(), TXmlWriter::kContent);
    EXPECT_EQ(writer.Output(), kDeclaration + "<r></r><e/>");
}

// The second SetVersion is refused because the first has already put its declaration on the
// device. The output stops at the bare "r" tag without a closing bracket, since no later call has
// closed it.
TEST(TXmlWriter, SetVersionWritesTheDeclarationAtOnce) {
    TWriterFixture writer;
    EXPECT_TRUE(writer->SetVersion("1.1"));
    EXPECT_FALSE(writer->SetVersion("1.0"));
    writer->StartElement("r");
    EXPECT_EQ(writer.Output(), "<?xml version='1.1' encoding='utf-8'?>\n<r");
}

// Each operation in each state: the state it leaves, or '-' where it refuses and writes nothing.
TEST(TXmlWriter, StatesAdmitOnlyWellPlacedMarkup) {
    struct Operation {
        const char *name;
        std::function<bool(TXmlWriter &)> call;
        const char *fromStates1To6;
    };
    // The character at index state - 1 is the outcome. For StartElement, "44444-" means that
    // states 1 to 5 lead to state 4, an open start tag, while state 6, inside CDATA, refuses. For
    // Text, "---556" means refusal before the root, a move from the open tag to content, and no
    // change in content or CDATA. A new operation needs six characters, one for each state.
    const std::vector<Operation> operations = {
        {"SetVersion", [](TXmlWriter &w) { return w.SetVersion("1.0"); }, "2-----"},
        {"SetDoctype", [](TXmlWriter &w) { return w.SetDoctype("r", "", ""); }, "33----"},
        {"StartElement", [](TXmlWriter &w) { return w.StartElement("r"); }, "44444-"},
        {"EmptyElement", [](TXmlWriter &w) { return w.EmptyElement("e"); }, "---44-"},
        {"EndElement", [](TXmlWriter &w) { return w.EndElement(); }, "---55-"},
        {"Attribute", [](TXmlWriter &w) { return w.Attribute("k", "v"); }, "---4--"},
        {"Text", [](TXmlWriter &w) { return w.Text("t"); }, "---556"},
        {"StartCData", [](TXmlWriter &w) { return w.StartCData(); }, "---66-"},
        {"EndCData", [](TXmlWriter &w) { return w.EndCData(); }, "-----5"},
        {"Comment", [](TXmlWriter &w) { return w.Comment("c"); }, "-2355-"},
        {"ProcessingInstruction", [](TXmlWriter &w) { return w.ProcessingInstruction("p", "d"); }, "22355-"},
        {"EntityReference", [](TXmlWriter &w) { return w.EntityReference("amp"); }, "---55-"},
        {"RawDevice", [](TXmlWriter &w) { return static_cast<bool>(w.RawDevice()); }, "---556"},
    };
    // How to bring a new writer into each state.
    const std::function<void(TXmlWriter &)> reach[] = {
        [](TXmlWriter &) {},
        [](TXmlWriter &w) { w.SetVersion("1.0"); },
        [](TXmlWriter &w) { w.SetDoctype("r", "", ""); },
        [](TXmlWriter &w) { w.StartElement("r"); },
        [](TXmlWriter &w) {
            w.StartElement("r");
            w.Text("t");
        },
        [](TXmlWriter &w) {
            w.StartElement("r");
            w.StartCData();
        },
    };
    for (const Operation &operation : operations) {
        for (int state = 1; state <= 6; ++state) {
            SCOPED_TRACE(std::string(operation.name) + " in state " + std::to_string(state));
            // A new writer for each pair keeps an accepted call from changing the starting state
            // of the next pair.
            TWriterFixture writer;
            reach[state - 1](*writer);
            // Confirms that the setup really arrived, and ties the numbers 1 to 6 used in the
            // table to the writer's own state values. If the states were renumbered, this would
            // stop the test before a misleading comparison.
            ASSERT_EQ(writer->State(), state);
            const char expected = operation.fromStates1To6[state - 1];
            const std::string written = writer.Written(operation.call);
            if (expected == '-') {
                EXPECT_EQ(written, "refused");
                // A refusal must leave the state as well as the bytes alone, so that the caller
                // can go on with a call that is allowed.
                EXPECT_EQ(writer->State(), state);
            } else {
                EXPECT_NE(written, "refused");
                // Turns the digit into its number, so '5' becomes 5.
                EXPECT_EQ(writer->State(), expected - '0');
            }
        }
    }
}

TEST(TXmlWriter, EscapesTextForWhereItGoes) {
    // What each place makes of a text: element text, CDATA, attribute value, processing-instruction
    // data, comment.
    struct Case {
        std::u16string text;
        const char *escaped[5];
    };
    // In a comment a dash is replaced when it follows a plain dash or would touch the closing
    // marker. With three dashes the middle one becomes a reference, which breaks the run, so the
    // third can stay plain. In element text '>' is escaped only after two closing brackets, which
    // is why it stays plain in the "a<b>" row. In the CDATA column the first section keeps all
    // three brackets and the second begins with '>'. The last row's final character is a surrogate
    // pair in UTF-16 and becomes one four-byte UTF-8 sequence.
    const Case cases[] = {
        // Comments, processing instructions and CDATA sections are not unescaped by a parser.
        {u"a&b", {"a&amp;b", "a&b", "a&amp;b", "a&b", "a&b"}},
        {u"it's", {"it's", "it's", "it&apos;s", "it's", "it's"}},
        {u"a--b", {"a--b", "a--b", "a--b", "a--b", "a-&#45;b"}},
        {u"a---b", {"a---b", "a---b", "a---b", "a---b", "a-&#45;-b"}},
        {u"a-", {"a-", "a-", "a-", "a-", "a&#45;"}},
        {u"a--", {"a--", "a--", "a--", "a--", "a-&#45;"}},
        {u"<!x", {"&lt;!x", "<!x", "&lt;!x", "<!x", "<!x"}},
        {u"a<b>", {"a&lt;b>", "a<b>", "a&lt;b>", "a<b>", "a<b>"}},
        // A section cannot hold its end: it is split between the brackets.
        {u"]]]>]]", {"]]]&gt;]]", "]]]]]><![CDATA[>]]", "]]]>]]", "]]]>]]", "]]]>]]"}},
        // A parser turns these into blanks in an attribute, and a carriage return into a line feed
        // in content.
        {u"a\tb\nc\rd",
         {"a\tb\nc&#13;d", "a\tb\nc]]>&#13;<![CDATA[d", "a&#9;b&#10;c&#13;d", "a\tb\nc\rd", "a\tb\nc\rd"}},
        {u"\"\u00e9\u20ac\U0001F600",
         {"\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
          "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
          "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}},
    };
    for (const Case &c : cases) {
        const TString text(c.text);
        SCOPED_TRACE(c.escaped[0]);
        TWriterFixture writer;
        writer->StartElement("r");
        // The empty text closes the start tag of "r" here, so the bracket does not end up in the
        // first measured string.
        writer->Text("");
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.Text(text); }), c.escaped[0]);
        writer->StartCData();
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.Text(text); }), c.escaped[1]);
        writer->EndCData();
        // Attributes need an open start tag, and the one of "r" is long closed, so another element
        // is started.
        writer->StartElement("e");
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.Attribute("k", text); }),
                  " k='" + std::string(c.escaped[2]) + "'");
        // The leading bracket in the expected string closes the tag of "e", which Attribute left
        // open. The comment after it finds the tag already closed and so has no such prefix.
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.ProcessingInstruction("p", text); }),
                  "><?p " + std::string(c.escaped[3]) + " ?>");
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.Comment(text); }),
                  "<!--" + std::string(c.escaped[4]) + "-->");
    }
}

// What XML cannot carry is refused rather than written: a control character (not even a character
// reference may stand for one), FFFE, FFFF, a surrogate without its partner, and "?>" in the data of
// a processing instruction, which would end it early.
TEST(TXmlWriter, RefusesTextsXmlCannotCarry) {
    const std::vector<std::u16string> texts = {u"a\u0001b", u"\u001f",  u"\ufffe", u"\uffff",
                                               u"\xD800",   u"x\xDC00", u"\x0B"};
    for (const std::u16string &unit : texts) {
        const TString text(unit);
        TWriterFixture writer;
        writer->StartElement("r");
        writer->Text("");
        // Shows the last code unit as a number because several of these texts cannot be printed.
        // The first text ends in 'b' and so appears as 98.
        SCOPED_TRACE(static_cast<int>(unit.back()));
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.Text(text); }), "refused");
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.Comment(text); }), "refused");
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.ProcessingInstruction("p", text); }), "refused");
        // The target is checked like the data: here the bad text is the name of the instruction
        // and the data is harmless.
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.ProcessingInstruction(text, "d"); }), "refused");
        writer->StartCData();
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.Text(text); }), "refused");
        writer->EndCData();
        writer->StartElement("e");
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.Attribute("k", text); }), "refused");
        EXPECT_EQ(writer->State(), TXmlWriter::kStartTagOpen);
    }
    TWriterFixture writer;
    writer->StartElement("r");
    // This starts from an open tag on purpose. An accepted instruction would first close the tag,
    // so the unchanged bytes and state show that the data is checked before anything is written.
    EXPECT_EQ(writer.Written([](TXmlWriter &w) { return w.ProcessingInstruction("p", "a?>b"); }), "refused");
    EXPECT_EQ(writer->State(), TXmlWriter::kStartTagOpen);
}

// Collects what a parser makes of a document: attribute values, the character data of each element
// (CDATA included), comments and processing-instruction data.
class TReadBack : public TXmlParser {
public:
    // Switches on the parser options for comments, processing instructions and CDATA, whose
    // content this class is meant to collect.
    TReadBack() {
        SetOption(kOptionComments, true);
        SetOption(kOptionProcessingInstructions, true);
        SetOption(kOptionCdata, true);
    }
    void OnError(int, const TString &message) override { mError = message.ToStdString(); }
    void OnStartElement(const TXmlStringRef &, const TXmlAttributes &attributes) override {
        for (std::int32_t i = 0; i < attributes.mCount; ++i)
            mAttributes.emplace_back(attributes.Value(i).View());
        // Adds an empty entry at each start tag, so an element without text still has its place
        // and the index follows the order of start tags.
        mTexts.emplace_back();
    }
    // Appending joins pieces that arrive in separate calls. The text goes to the element started
    // last, not to the enclosing one, so text following a child's end tag would be added to the
    // child's entry. It also relies on an element having started, as the vector is empty before
    // that.
    void OnCharacterData(const TXmlStringRef &text) override { mTexts.back() += text.View(); }
    void OnComment(const TXmlStringRef &text) override { mComments.emplace_back(text.View()); }
    void OnProcessingInstruction(const TXmlStringRef &, const TXmlStringRef &data) override {
        mInstructions.emplace_back(data.View());
    }

    std::string mError;
    std::vector<std::string> mAttributes;
    std::vector<std::string> mTexts;
    std::vector<std::string> mComments;
    std::vector<std::string> mInstructions;
};

// A parser's line ends: CR LF and a lone CR become LF.
std::string LineEndsNormalised(const std::string &text) {
    std::string normalised;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            normalised += text[i];
            continue;
        }
        normalised += '\n';
        // Skips the line feed of a CR LF pair, which has already been represented by the one added
        // above. The bound check covers a carriage return at the very end.
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return normalised;
}

// A conforming parser reads back the very text given, wherever it went (a comment's "--" aside,
// which a comment cannot hold).
TEST(TXmlWriter, AParserReadsBackTheTextsAsTheyWereGiven) {
    // None of these texts contains "?>", because the writer would refuse it as instruction data
    // and the instruction check below would find nothing. Text, attribute and CDATA must return
    // even carriage returns unchanged, since the writer turns those into character references.
    const std::vector<std::u16string> texts = {
        u"a&b<c>d",         u"it's \"q\"", u"]]>",        u"]]]>]]>", u"<![CDATA[x]]>",
        u"a\tb\nc\rd\r\ne", u"\r",         u"?",          u"-",       u"\u00e9\u20ac\U0001F600",
        u"&amp;",           u"",           u"<!-- x -->",
    };
    for (const std::u16string &value : texts) {
        const TString text(value);
        const std::string utf8 = text.ToStdString();
        TWriterFixture writer;
        writer->StartElement("r");
        writer->Attribute("a", text);
        writer->StartElement("t");
        writer->Text(text);
        writer->EndElement();
        writer->StartElement("c");
        writer->StartCData();
        writer->Text(text);
        writer->EndCData();
        writer->EndElement();
        writer->Comment(text);
        writer->ProcessingInstruction("p", text);
        writer->EndElement();

        // A local copy supplies the buffer that the memory stream is given by address and length.
        // It is declared before the stream and the parser, so it outlives both.
        std::string bytes = writer.Output();
        SCOPED_TRACE(bytes);
        TPtr<LRawMemory> memory = LRawMemory::Create();
        memory->SetExternalBuffer(bytes.data(), bytes.size());
        memory->Open(AStreamDevice::kOpenRead);
        TPtr<TReadBack> parser(new TReadBack);
        parser->SetSource(TPtr<AStreamDevice>(memory.Get()));
        parser->Parse();
        ASSERT_EQ(parser->mError, "");
        EXPECT_EQ(parser->mAttributes, std::vector<std::string>{utf8});
        // The three entries belong to "r", "t" and "c" in that order. The size is asserted first
        // because indexing a shorter vector would be undefined.
        ASSERT_EQ(parser->mTexts.size(), 3u);
        EXPECT_EQ(parser->mTexts[1], utf8);
        EXPECT_EQ(parser->mTexts[2], utf8);
        // Nothing in a comment or an instruction can keep a carriage return from the parser's line-end
        // normalisation; an instruction's data ends in the blank the writer puts before "?>", and
        // blanks at its start are taken as the separator after the target.
        const std::string normalised = LineEndsNormalised(utf8);
        // Texts with a double dash or a final dash are left out because the writer alters them in
        // comments. The test for empty must come before back(), which may not be called on an
        // empty string.
        if (value.find(u"--") == std::u16string::npos && (value.empty() || value.back() != u'-')) {
            EXPECT_EQ(parser->mComments, std::vector<std::string>{normalised});
        }
        // Only a blank at index 0 excludes the text; with no blank at all the search yields npos,
        // which also differs from 0. The lone carriage return is excluded, as it becomes a line
        // feed. Empty data is expected without the trailing blank, since the writer adds none in
        // that case.
        if (normalised.find_first_of(" \t\n") != 0) {
            EXPECT_EQ(parser->mInstructions, std::vector<std::string>{normalised.empty() ? "" : normalised + " "});
        }
    }
}

// The first empty Text still closes the start tag, while the second is accepted and writes nothing
// at all.
TEST(TXmlWriter, EmptyTextsWriteOnlyTheMarkup) {
    TWriterFixture writer;
    writer->StartElement("r");
    EXPECT_EQ(writer.Written([](TXmlWriter &w) { return w.Text(""); }), ">");
    EXPECT_EQ(writer.Written([](TXmlWriter &w) { return w.Text(""); }), "");
    EXPECT_EQ(writer.Written([](TXmlWriter &w) { return w.ProcessingInstruction("p", ""); }), "<?p?>");
    EXPECT_EQ(writer.Written([](TXmlWriter &w) { return w.Comment(""); }), "<!---->");
}

TEST(TXmlWriter, DoctypeIsWrittenBeforeItsRootOnly) {
    struct Case {
        const char *publicId;
        const char *systemId;
        const char *declaration;
    };
    const Case cases[] = {
        {"p", "s", "<!DOCTYPE x PUBLIC 'p' 's'>\n"},
        {"p", "", "<!DOCTYPE x PUBLIC 'p'>\n"},
        {"", "s", "<!DOCTYPE x SYSTEM 's'>\n"},
        {"", "", "<!DOCTYPE x>\n"},
        {"it's", "a&b<", "<!DOCTYPE x PUBLIC 'it&apos;s' 'a&amp;b&lt;'>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.declaration);
        TWriterFixture writer;
        // The declaration comes first from the start state.
        EXPECT_EQ(writer.Written([&](TXmlWriter &w) { return w.SetDoctype("x", c.publicId, c.systemId); }),
                  kDeclaration);
        // A root whose name differs from the doctype's is refused without using up the pending
        // doctype, so the right name still succeeds in the next call.
        EXPECT_EQ(writer.Written([](TXmlWriter &w) { return w.StartElement("y"); }), "refused");
        EXPECT_EQ(writer.Written([](TXmlWriter &w) { return w.StartElement("x"); }), c.declaration + std::string("<x"));
    }
}

// Writes its declarations through the writer it is bound to, and notes whether it was bound.
class TRecordingSubset : public TXmlDoctypeSubset {
public:
    bool mWasBound = false;
    bool mRootRefused = false;

    // Runs while StartElement is writing the doctype, between its square brackets. WriteText
    // passes the declaration through without escaping, whereas Comment adds its own markup.
    void WriteSubset() override {
        mWasBound = Writer() != nullptr;
        Writer()->WriteText(TString("<!ENTITY e 'v'>\n"));
        Writer()->Comment("c");
        // Even the root name given in the doctype is refused here, because the subset is still
        // being written and the outer StartElement has yet to write that tag.
        mRootRefused = !Writer()->StartElement("x");
    }
};

TEST(TXmlWriter, SubsetWritesThroughTheWriterForItsCallOnly) {
    TWriterFixture writer;
    TPtr<TRecordingSubset> subset(new TRecordingSubset);
    writer->SetVersion("1.0");
    ASSERT_TRUE(writer->SetDoctype("x", "", "s", TPtr<TXmlDoctypeSubset>(subset.Get())));
    // Handing over the subset does not bind it. The writer is set just for the duration of
    // WriteSubset, so a null result is expected both here and after the root has started.
    EXPECT_EQ(subset->Writer(), nullptr);
    EXPECT_EQ(writer.Written([](TXmlWriter &w) { return w.StartElement("x"); }),
              "<!DOCTYPE x SYSTEM 's' [\n<!ENTITY e 'v'>\n<!--c-->]>\n<x");
    EXPECT_TRUE(subset->mWasBound);
    EXPECT_TRUE(subset->mRootRefused);
    EXPECT_EQ(subset->Writer(), nullptr);
}

// The writer closes the start tag before giving out its device, so the raw bytes land inside the
// element. They bypass escaping, as the unchanged "<&>" shows, and the writer can continue with
// EndElement afterwards.
TEST(TXmlWriter, RawDeviceClosesTheOpenTag) {
    TWriterFixture writer;
    writer->StartElement("r");
    const TPtr<AStreamDevice> device = writer->RawDevice();
    ASSERT_EQ(device.Get(), writer.mDevice.Get());
    device->Write("<&>", 3);
    writer->EndElement();
    EXPECT_EQ(writer.Output(), kDeclaration + "<r><&></r>");
}

// Refused calls leave the writer in its start state. That matters once a device is set: the first
// accepted call must still write the XML declaration ahead of the root.
TEST(TXmlWriter, WithoutDeviceEveryCallRefuses) {
    TPtr<TXmlWriter> writer(new TXmlWriter);
    EXPECT_FALSE(writer->StartElement("r"));
    EXPECT_FALSE(writer->ProcessingInstruction("p", ""));
    EXPECT_EQ(writer->State(), TXmlWriter::kStart);

    TPtr<TRecordingDevice> device(new TRecordingDevice);
    writer->SetDevice(TPtr<AStreamDevice>(device.Get()));
    EXPECT_TRUE(writer->StartElement("r"));
    EXPECT_EQ(device->mBytes, kDeclaration + "<r");
}

// Collects what a reader sees of a written document.
class TCollectingParser : public TXmlParser {
public:
    std::string mSeen;
    std::string mError;

    void OnError(int, const TString &message) override { mError = message.ToStdString(); }
    void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) override {
        mSeen += "<" + std::string(name.View());
        for (std::int32_t i = 0; i < attributes.mCount; ++i)
            mSeen += " " + std::string(attributes.Name(i).View()) + "=" + std::string(attributes.Value(i).View());
        mSeen += ">";
    }
    void OnEndElement(const TXmlStringRef &name) override { mSeen += "</" + std::string(name.View()) + ">"; }
    void OnCharacterData(const TXmlStringRef &text) override { mSeen += std::string(text.View()); }
};

TEST(TXmlWriter, WrittenDocumentReadsBackWithTheSameTextsAndValues) {
    const char *awkward = "a'b\"c&d<e>f]]>g--h-";
    TWriterFixture writer;
    // Refused because the data contains "?>", which leaves the writer in its start state. That
    // state admits no comment either, so the output begins with the declaration that StartElement
    // writes.
    writer->ProcessingInstruction("go", "x?>y");
    writer->Comment(awkward);
    writer->StartElement("root");
    writer->Attribute("v", awkward);
    writer->Text(awkward);
    writer->EmptyElement("empty");
    writer->Comment("-");
    writer->StartElement("inner");
    writer->StartCData();
    // The text ends in two closing brackets, right before the two that belong to the end of the
    // section. The parser has to count the first pair as text.
    writer->Text("raw & ]]");
    writer->EndCData();
    writer->EntityReference("amp");
    writer->EndElement();
    writer->EndElement();

    TPtr<LRawMemory> memory = LRawMemory::Create();
    std::string bytes = writer.Output();
    memory->SetExternalBuffer(bytes.data(), bytes.size());
    memory->Open(AStreamDevice::kOpenRead);
    TPtr<TCollectingParser> parser(new TCollectingParser);
    parser->SetSource(TPtr<AStreamDevice>(memory.Get()));
    parser->Parse();
    EXPECT_EQ(parser->mError, "");
    // The empty element is reported as a start and an end. The final '&' of the inner text comes
    // from the entity reference and follows the CDATA text directly.
    EXPECT_EQ(parser->mSeen,
              std::string("<root v=") + awkward + ">" + awkward + "<empty></empty><inner>raw & ]]&</inner></root>");
}

} // namespace
