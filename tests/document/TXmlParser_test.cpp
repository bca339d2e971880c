/*
 * Runs TXmlParser over small in-memory documents and compares what its handlers receive with exact
 * expected sequences. A recording subclass turns handler calls into text lines, and a memory
 * device counts the reads and can be told to fail at a chosen one. TParse joins the two: a test
 * sets options, hooks or fault points first, then calls Run, which attaches the device, parses and
 * returns the recorded lines. For positions, a second recorder is checked against expat driven
 * directly with the whole document in one call. Further tests cover stops, nesting limits,
 * entities, encodings, scrambled input and number scanning.
 */
#include "document/TXmlParser.h"

#include "document/LExpatStub.h"
#include "document/TDocumentNestingScope.h"
#include "shared/base/TException.h"
#include "shared/base/TText.h"
#include "streams/LRawMemory.h"
#include "support/address_space_limit.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Writes every event as one line, so a test compares the whole sequence at once.
class TRecordingParser : public TXmlParser {
public:
    std::vector<std::string> mEvents;
    // Stays 0 unless OnError runs, so a test can tell a finished parse from a failed one without
    // searching the events.
    int mErrorCode = 0;
    std::string mErrorMessage;
    // Lets a test act from inside the parse, for example to stop it or throw. It runs after the
    // element's line is recorded, so the element that triggers a stop still appears in mEvents.
    std::function<void(TRecordingParser &, const TXmlStringRef &)> mOnStart;

    void OnBeginDocument() override { mEvents.push_back("begin"); }
    void OnEndDocument() override { mEvents.push_back("end"); }
    void OnError(int code, const TString &message) override {
        mErrorCode = code;
        mErrorMessage = message.ToStdString();
        mEvents.push_back("error " + std::to_string(code) + " " + mErrorMessage);
    }
    void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) override {
        std::string line = "<" + std::string(name.View());
        // Attributes are appended in the order the parser gives them, without quotes: <a x="1"
        // y="two"> becomes "<a x=1 y=two".
        for (std::int32_t i = 0; i < attributes.mCount; ++i)
            line += " " + std::string(attributes.Name(i).View()) + "=" + std::string(attributes.Value(i).View());
        mEvents.push_back(line);
        // Most tests leave the hook unset, and calling an empty std::function would throw from
        // inside the handler.
        if (mOnStart)
            mOnStart(*this, name);
    }
    void OnEndElement(const TXmlStringRef &name) override { mEvents.push_back("/" + std::string(name.View())); }
    void OnCharacterData(const TXmlStringRef &text) override {
        // Expat may split a text into several calls; join them so the record does not depend on it.
        const std::string piece(text.View());
        // Joining looks only at the last recorded line, so texts separated by something that is
        // not reported also merge: with comments off, "a<!--x-->b" is recorded as "text ab".
        if (!mEvents.empty() && mEvents.back().starts_with("text "))
            mEvents.back() += piece;
        else
            mEvents.push_back("text " + piece);
    }
    void OnProcessingInstruction(const TXmlStringRef &target, const TXmlStringRef &data) override {
        mEvents.push_back("pi " + std::string(target.View()) + " " + std::string(data.View()));
    }
    // No space follows the word, so <!--note--> is recorded as "commentnote". The expected lists
    // rely on this spelling.
    void OnComment(const TXmlStringRef &text) override { mEvents.push_back("comment" + std::string(text.View())); }
    void OnStartCdataSection() override { mEvents.push_back("cdata"); }
    void OnEndCdataSection() override { mEvents.push_back("/cdata"); }
    void OnStartNamespaceDecl(const TXmlStringRef &prefix, const TXmlStringRef &uri) override {
        mEvents.push_back("ns " + std::string(prefix.View()) + "=" + std::string(uri.View()));
    }
    void OnEndNamespaceDecl(const TXmlStringRef &prefix) override {
        mEvents.push_back("/ns " + std::string(prefix.View()));
    }
    // The third reference is not recorded, so these tests say nothing about its value.
    void OnStartDoctypeDecl(const TXmlStringRef &name, const TXmlStringRef &systemId, const TXmlStringRef &,
                            bool hasInternalSubset) override {
        mEvents.push_back("doctype " + std::string(name.View()) + " " + std::string(systemId.View()) +
                          (hasInternalSubset ? " subset" : ""));
    }
    void OnEndDoctypeDecl() override { mEvents.push_back("/doctype"); }
};

// A memory device over a copy of the text; it counts the reads the parser makes.
class TCountingMemory : public LRawMemory {
public:
    // The buffer handed over is the member's own storage, not the caller's string, so the bytes
    // exist as long as the device does. mBytes must not be changed after construction, since that
    // could move its storage.
    explicit TCountingMemory(std::string bytes) : mBytes(std::move(bytes)) {
        SetExternalBuffer(mBytes.data(), mBytes.size());
        Open(kOpenRead);
    }
    bool RawRead(void *buffer, std::int32_t length, std::int32_t *count) override {
        // Counting comes before the fault checks, so reads are numbered from 1 and a failing read
        // is counted too. The default of 0 in mFailAtRead and mThrowAtRead therefore never
        // matches.
        ++mReads;
        // Records the length asked for, not the number of bytes delivered, so a short last read
        // does not hide an oversized request.
        mLargestRead = std::max(mLargestRead, length);
        if (mFailAtRead == mReads)
            return false;
        if (mThrowAtRead == mReads)
            throw TException(TText("Device broke"));
        return LRawMemory::RawRead(buffer, length, count);
    }

    std::string mBytes;
    int mReads = 0;
    std::int32_t mLargestRead = 0;
    int mFailAtRead = 0;
    int mThrowAtRead = 0;
};

// Holds one parser and one device for a single parse. Both are reachable before Run, for options,
// hooks and read size, and after it, for the error fields and read counters.
struct TParse {
    TPtr<TRecordingParser> mParser{new TRecordingParser()};
    TPtr<TCountingMemory> mDevice;

    explicit TParse(const std::string &text) : mDevice(new TCountingMemory(text)) {}
    // Nothing clears mEvents, so a second Run on the same object would return the lines of the
    // first one as well.
    std::vector<std::string> Run() {
        mParser->SetSource(TPtr<AStreamDevice>(mDevice.Get()));
        mParser->Parse();
        return mParser->mEvents;
    }
};

using TEvents = std::vector<std::string>;

TEST(TXmlParser, ReportsElementsAttributesTextAndInstructionsInDocumentOrder) {
    TParse parse("<?xml version=\"1.0\"?>\n<a x=\"1\" y=\"two\"><b>hi</b><?go now?><!--c--><c/></a>");
    // The comment in the input is missing from the expected events because comments are off by
    // default, while processing instructions are on.
    EXPECT_EQ(parse.Run(),
              (TEvents{"begin", "<a x=1 y=two", "<b", "text hi", "/b", "pi go now", "<c", "/c", "/a", "end"}));
    EXPECT_EQ(parse.mParser->mErrorCode, 0);
}

TEST(TXmlParser, ReadsLongDocumentsInPiecesWithTheSameEvents) {
    std::string body;
    TEvents expected = {"begin", "<list"};
    for (int i = 0; i < 400; ++i) {
        body += "<item n=\"" + std::to_string(i) + "\"/>";
        expected.push_back("<item n=" + std::to_string(i));
        expected.push_back("/item");
    }
    expected.push_back("/list");
    expected.push_back("end");
    TParse parse("<list>" + body + "</list>");
    // Guards the test itself: the document must span several reads, or the comparison would not
    // exercise the joins between pieces. The 400 items and the list tags make 5903 bytes.
    ASSERT_GT(parse.mDevice->mBytes.size(), 3u * LExpatStub::kDefaultReadSize);
    EXPECT_EQ(parse.Run(), expected);
    // One read per 1024 bytes and the final empty one.
    EXPECT_EQ(parse.mDevice->mReads, static_cast<int>(parse.mDevice->mBytes.size() / LExpatStub::kDefaultReadSize) + 2);
}

// A token far longer than a read (an attribute value, a comment, a processing instruction) still
// comes whole, and the device is still read in pieces of the read size, however large the pieces
// that expat is handed grow.
TEST(TXmlParser, TokensLongerThanAReadComeWholeFromReadsOfTheReadSize) {
    const std::string value(300000, 'v');
    struct TCase {
        std::string mText;
        TEvents mExpected;
    };
    // The texts are 300007 to 300018 bytes long, between 292 and 293 times 1024, so each takes 292
    // full reads, a partial one and an empty one. Changing the value's length to reach a multiple
    // of 1024 would break the read count below.
    const std::vector<TCase> cases = {
        {"<a x=\"" + value + "\"/>", {"begin", "<a x=" + value, "/a", "end"}},
        {"<a><!--" + value + "--><b/></a>", {"begin", "<a", "comment" + value, "<b", "/b", "/a", "end"}},
        {"<a><?t " + value + "?></a>", {"begin", "<a", "pi t " + value, "/a", "end"}},
        {"<a>" + value + "</a>", {"begin", "<a", "text " + value, "/a", "end"}},
    };
    for (const TCase &c : cases) {
        TParse parse(c.mText);
        // Only the comment case needs this; the other texts contain no comment, so the option does
        // not change their events.
        parse.mParser->SetOption(TXmlParser::kOptionComments, true);
        // Just the first eight characters name the failing case, to keep 300000 letters out of the
        // message.
        EXPECT_EQ(parse.Run(), c.mExpected) << c.mText.substr(0, 8);
        EXPECT_EQ(parse.mDevice->mLargestRead, LExpatStub::kDefaultReadSize);
        EXPECT_EQ(parse.mDevice->mReads, static_cast<int>(c.mText.size() / LExpatStub::kDefaultReadSize) + 2);
    }
}

// Elements nested 5 million deep stop the parse at the limit as they open, under a limited address
// space: expat keeps every open element with its name, and would need far more than the input.
TEST(TXmlParser, ElementsNestedDeeperThanTheLimitEndTheParseWithinTheMemoryBound) {
    // With the element option off no starts are recorded, yet the depth must still be counted and
    // the same error must come at the same column.
    for (const bool elementsOn : {true, false}) {
        const std::string outcome = zorvant::testing::RunWithLimitedAddressSpace([&] {
            std::string text;
            for (int level = 0; level < 5000000; ++level)
                text += "<a>";
            TParse parse(text);
            parse.mParser->SetOption(TXmlParser::kOptionElements, elementsOn);
            const TEvents events = parse.Run();
            // Counts the starts that reached the handler. The element that exceeds the limit is
            // refused before it is reported, so the count is the limit itself and not one more.
            const auto starts = std::count(events.begin(), events.end(), "<a");
            return std::to_string(starts) + " " + events.back();
        });
        // Each <a> is three bytes and the stop is placed at the end of the offending tag, the one
        // numbered limit + 1, which gives column 3 * (limit + 1).
        EXPECT_EQ(outcome, std::to_string(elementsOn ? kMaxDocumentNesting : 0) + " error -1 " +
                               SDocumentNestingError().ToStdString() + " (at line 1, column " +
                               std::to_string(3 * (kMaxDocumentNesting + 1)) + ")")
            << "elements on " << elementsOn;
    }
    // At the limit itself a document still reads.
    std::string text;
    // Exactly as many elements as the limit allows, all closed again, which pins the limit as
    // inclusive: one more would fail as above.
    for (int level = 0; level < kMaxDocumentNesting; ++level)
        text += "<a>";
    for (int level = 0; level < kMaxDocumentNesting; ++level)
        text += "</a>";
    TParse parse(text);
    EXPECT_EQ(parse.Run().back(), "end");
}

// Expat calls the end handler of an empty element right after its start, within the same token, also
// when the start stopped the parse: the end must not follow, whatever stopped it.
TEST(TXmlParser, AnEmptyElementWhoseStartStopsTheParseHasNoEnd) {
    // Opens as many elements as the limit allows, so that the empty element added next is the
    // first one too deep.
    std::string deep;
    TEvents deepEvents = {"begin"};
    for (int level = 0; level < kMaxDocumentNesting; ++level) {
        deep += "<a>";
        deepEvents.push_back("<a");
    }
    for (const std::string empty : {"<b/>", "<b x=\"1\"/>"}) {
        SCOPED_TRACE(empty);
        // The position of a stop is the end of the token that stopped the parse.
        const auto at = [&](std::size_t before) {
            return " (at line 1, column " + std::to_string(before + empty.size()) + ")";
        };
        // Closing the open elements keeps the document well formed, so the nesting limit is the
        // only possible cause of the error.
        std::string closing;
        for (int level = 0; level < kMaxDocumentNesting; ++level)
            closing += "</a>";
        TParse tooDeep(deep + empty + closing);
        TEvents expected = deepEvents;
        // The expected list goes straight from the last allowed start to the error: the element
        // that is too deep has neither a start nor an end event.
        expected.push_back("error -1 " + SDocumentNestingError().ToStdString() + at(deep.size()));
        EXPECT_EQ(tooDeep.Run(), expected);

        const std::string b = empty == "<b/>" ? "<b" : "<b x=1";
        // Three ways for a handler to end the parse. A quiet stop adds no line, while
        // StopWithError and an escaping exception add one error line; in none of them may "/b"
        // follow.
        const struct {
            std::string mName;
            std::function<void(TRecordingParser &)> mStop;
            TEvents mExpected;
        } stops[] = {
            {"quiet", [](TRecordingParser &parser) { parser.Stop(); }, {"begin", "<a", b}},
            {"error",
             [](TRecordingParser &parser) { parser.StopWithError(TString("Unexpected b")); },
             {"begin", "<a", b, "error -1 Unexpected b" + at(3)}},
            {"exception",
             [](TRecordingParser &) { throw TException(TText("Handler failed")); },
             {"begin", "<a", b, "error -1 Handler failed" + at(3)}},
        };
        for (const auto &stop : stops) {
            // The trailing <c/></a> would add events if the parse went on after the stop.
            TParse parse("<a>" + empty + "<c/></a>");
            // Acts on b alone, since the hook also runs for the enclosing a, which has to pass.
            parse.mParser->mOnStart = [&](TRecordingParser &parser, const TXmlStringRef &name) {
                if (name.Equals("b"))
                    stop.mStop(parser);
            };
            EXPECT_EQ(parse.Run(), stop.mExpected) << stop.mName;
        }
    }
}

namespace {

// One line per event with the position expat gives during it, texts joined as TRecordingParser does.
class TEventLog {
public:
    void Add(const std::string &event, int line, int column) {
        const std::string at = " @" + std::to_string(line) + ":" + std::to_string(column);
        if (event.starts_with("text ") && !mLines.empty() && mLines.back().starts_with("text ")) {
            // A later piece goes in before the position, so a joined text keeps the place where it
            // began: "text ab @1:3" followed by "text cd" becomes "text abcd @1:3". The search
            // runs from the end because the text itself may contain " @", and substr(5) drops the
            // leading "text ".
            mLines.back().insert(mLines.back().rfind(" @"), event.substr(5));
            return;
        }
        mLines.push_back(event + at);
    }
    std::vector<std::string> mLines;
};

class TPositionRecorder : public TXmlParser {
public:
    // The direct expat run always listens for comments, so the option must be on here or the two
    // logs would differ.
    TPositionRecorder() { SetOption(kOptionComments, true); }
    TEventLog mLog;

    void Record(const std::string &event) {
        int line = 0;
        int column = 0;
        // Asked during the handler call, so the values belong to the event being reported.
        Position(line, column);
        mLog.Add(event, line, column);
    }
    void OnEndDocument() override { Record("end"); }
    void OnError(int code, const TString &message) override {
        // Bypasses Add because the message already ends with its position, in the same form that
        // TWholeDocument builds by hand.
        mLog.mLines.push_back("error " + std::to_string(code) + " " + message.ToStdString());
    }
    void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &) override {
        Record("<" + std::string(name.View()));
    }
    void OnEndElement(const TXmlStringRef &name) override { Record("/" + std::string(name.View())); }
    void OnCharacterData(const TXmlStringRef &text) override { Record("text " + std::string(text.View())); }
    void OnProcessingInstruction(const TXmlStringRef &target, const TXmlStringRef &) override {
        Record("pi " + std::string(target.View()));
    }
    void OnComment(const TXmlStringRef &text) override { Record("comment " + std::string(text.View())); }
};

// What expat itself reports for the whole document handed to it at once, in the reader's words.
class TWholeDocument {
public:
    // Expat sees the bytes in one final call, so no piece boundary can influence the result. This
    // makes its log the reference for the parser that reads in pieces.
    static std::vector<std::string> Events(const std::string &bytes) {
        TWholeDocument state;
        XML_Parser parser = state.mParser;
        // The handlers get this pointer back as their first argument. It points to a local object,
        // which is enough because XML_Parse returns before the object goes out of scope.
        XML_SetUserData(parser, &state);
        XML_SetElementHandler(parser, &Start, &End);
        XML_SetCharacterDataHandler(parser, &Text);
        XML_SetProcessingInstructionHandler(parser, &Instruction);
        XML_SetCommentHandler(parser, &Comment);
        if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK) {
            state.Record("end");
        } else {
            const XML_Error error = XML_GetErrorCode(parser);
            // Must match the text of the parser's own errors character for character, because the
            // logs are compared as whole strings.
            state.mLog.mLines.push_back("error " + std::to_string(error) + " " + XML_ErrorString(error) + " (at line " +
                                        std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                                        std::to_string(XML_GetCurrentColumnNumber(parser)) + ")");
        }
        return state.mLog.mLines;
    }

private:
    // A null encoding leaves expat to detect it from the byte order mark or the XML declaration,
    // which the UTF-16 documents need.
    TWholeDocument() : mParser(XML_ParserCreate(nullptr)) {}
    ~TWholeDocument() { XML_ParserFree(mParser); }

    void Record(const std::string &event) {
        mLog.Add(event, static_cast<int>(XML_GetCurrentLineNumber(mParser)),
                 static_cast<int>(XML_GetCurrentColumnNumber(mParser)));
    }
    static TWholeDocument &Of(void *data) { return *static_cast<TWholeDocument *>(data); }
    static void Start(void *data, const XML_Char *name, const XML_Char **) { Of(data).Record(std::string("<") + name); }
    static void End(void *data, const XML_Char *name) { Of(data).Record(std::string("/") + name); }
    // Expat's character data is not zero-terminated, so the length has to be used; names, targets
    // and comments are terminated.
    static void Text(void *data, const XML_Char *text, int length) {
        Of(data).Record("text " + std::string(text, static_cast<std::size_t>(length)));
    }
    static void Instruction(void *data, const XML_Char *target, const XML_Char *) {
        Of(data).Record(std::string("pi ") + target);
    }
    static void Comment(void *data, const XML_Char *text) { Of(data).Record(std::string("comment ") + text); }

    XML_Parser mParser;
    TEventLog mLog;
};

// Widens ASCII to UTF-16 behind a byte order mark: '<' (0x3C) becomes 00 3C in big-endian and 3C
// 00 in little-endian order. Characters above 0x7F would not be converted correctly.
std::string Utf16(const std::string &ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

} // namespace

// Where the pieces of the input end must not show: the events, the positions during them and those
// of an error are what expat gives for the whole document. A CR at the end of a piece after the root
// element made expat count the LF after it as a line of its own.
TEST(TXmlParser, PositionsAreThoseOfTheWholeDocumentWhereverThePiecesEnd) {
    // Four bytes of "<r/>" and 1019 spaces make 1023, so the CR is byte 1024 and the LF opens the
    // next read.
    const std::string pad(1019, ' ');
    // The CR is the last byte of the first piece of the read size.
    const std::string crEndsTheFirstPiece = "<r/>" + pad + "\r\n<x/>";
    // Some documents are complete, such as "<r/>\r", and others fail on a second root or a stray
    // end tag, so both the position at the end and the position of an error are compared.
    const std::vector<std::string> documents = {
        crEndsTheFirstPiece,
        "<r/>" + pad + "\r\n<!--a\r\nb-->\r\n<?p x?>\r\n\r\r\n<x/>",
        "<r/>\r\n\r\n<!--c-->\r\n",
        "<r/>\r",
        "<r/>\r\n\r",
        "<?xml version=\"1.0\"?>\r\n<!--c-->\r\n<r "
        "a=\"1\r\n2\">t\r\nu\r\r\n<!--d\r\n-->\r\n<e\r\nb='\r\n'/></r>\r\n<x/>",
        "<r>\r\n<a>\r\n</a>\r\n</r>\r\n\r\n</r>",
        Utf16("<r/>\r\n\r\n<!--c\r\n-->\r\n<x/>", false),
        Utf16("<r/>\r\n\r\n<!--c\r\n-->\r\n<x/>", true),
        Utf16("<r>\r\nt\r\n</r>\r", false),
    };
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::vector<std::string> expected = TWholeDocument::Events(documents[i]);
        // The small sizes put a boundary at many different places, between CR and LF, inside
        // markup and, with odd sizes, inside a two-byte UTF-16 unit. The default size is the one
        // for which the padded documents are built.
        for (const std::int32_t readSize : {1, 2, 3, 4, 5, 7, 16, LExpatStub::kDefaultReadSize}) {
            const TPtr<TPositionRecorder> parser(new TPositionRecorder());
            // Has to be set before Parse, which does the reading.
            parser->Stub().mReadSize = readSize;
            parser->SetSource(TPtr<AStreamDevice>(new TCountingMemory(documents[i])));
            parser->Parse();
            EXPECT_EQ(parser->mLog.mLines, expected) << "document " << i << ", read size " << readSize;
        }
    }
    // Line 2 where expat counted 3 before.
    EXPECT_EQ(TWholeDocument::Events(crEndsTheFirstPiece).back(),
              "error 9 junk after document element (at line 2, column 0)");
}

TEST(TXmlParser, EmptyInputEndsWithExpatsNoElementError) {
    TParse parse("");
    // The parse begins before the first read, so "begin" is recorded even when there is nothing to
    // read, and the error takes the place of "end".
    EXPECT_EQ(parse.Run(), (TEvents{"begin", "error 3 no element found (at line 1, column 0)"}));
    EXPECT_EQ(parse.mParser->mErrorCode, XML_ERROR_NO_ELEMENTS);
}

TEST(TXmlParser, MalformedXmlGivesExpatsCodeTextAndPosition) {
    TParse parse("<a>\n  <b></c>\n</a>");
    const TEvents events = parse.Run();
    // In the second line two spaces, "<b>" and "</" come before the mismatched name, so the column
    // is 2 + 3 + 2 = 7.
    EXPECT_EQ(events.back(), "error 7 mismatched tag (at line 2, column 7)");
    EXPECT_EQ(parse.mParser->mErrorCode, XML_ERROR_TAG_MISMATCH);
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0);
}

TEST(TXmlParser, StopWithErrorEndsTheParseWithTheMessageAndPosition) {
    TParse parse("<a><b></b><c/></a>");
    parse.mParser->mOnStart = [](TRecordingParser &parser, const TXmlStringRef &name) {
        if (name.Equals("b"))
            parser.StopWithError(TString("Unexpected b"));
    };
    // Column 6 is the end of "<a><b>", the token whose handler asked for the stop. The </b> that
    // follows is no longer reported.
    EXPECT_EQ(parse.Run(), (TEvents{"begin", "<a", "<b", "error -1 Unexpected b (at line 1, column 6)"}));
}

TEST(TXmlParser, QuietStopCallsNeitherErrorNorEnd) {
    TParse parse("<a><b/><c/></a>");
    // The hook ignores the name and stops at the first element, so not even b is reported.
    parse.mParser->mOnStart = [](TRecordingParser &parser, const TXmlStringRef &) { parser.Stop(); };
    EXPECT_EQ(parse.Run(), (TEvents{"begin", "<a"}));
}

TEST(TXmlParser, AnExceptionEscapingAHandlerEndsTheParseAsAnError) {
    TParse parse("<a><b/></a>");
    parse.mParser->mOnStart = [](TRecordingParser &, const TXmlStringRef &) {
        throw TException(TText("Handler failed"));
    };
    EXPECT_EQ(parse.Run(), (TEvents{"begin", "<a", "error -1 Handler failed (at line 1, column 3)"}));
}

TEST(TXmlParser, ReadFailuresAreReportedAsIoErrors) {
    for (const bool throws : {false, true}) {
        TParse parse("<a><b/></a>");
        (throws ? parse.mDevice->mThrowAtRead : parse.mDevice->mFailAtRead) = 2;
        // The first read delivers "<a><", enough to report a; the second fails while a tag is half
        // read. The error is therefore placed at column 3, just after "<a>".
        parse.mParser->Stub().mReadSize = 4;
        const TEvents events = parse.Run();
        EXPECT_EQ(events, (TEvents{"begin", "<a", "error -1 Parse error (IO error) (at line 1, column 3)"}))
            << "throws " << throws;
    }
    // No source is set here, which must end in the same IO error rather than a crash, at column 0
    // because nothing was consumed.
    TPtr<TRecordingParser> parser(new TRecordingParser());
    parser->Parse();
    EXPECT_EQ(parser->mEvents, (TEvents{"begin", "error -1 Parse error (IO error) (at line 1, column 0)"}));
}

TEST(TXmlParser, PositionIsZeroBeforeParsingAndStaysAfterwards) {
    TParse parse("<a>\n<b/>\n</a>");
    int line = -1;
    int column = -1;
    parse.mParser->Position(line, column);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    parse.Run();
    parse.mParser->Position(line, column);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 4);
}

TEST(TXmlParser, OptionsSwitchTheirHandlerGroups) {
    // One document containing a doctype, a namespace, a comment, a CDATA section and an
    // instruction, so each option shows its effect by adding or removing lines.
    const std::string text = "<!DOCTYPE r SYSTEM \"r.dtd\"><r xmlns:p=\"urn:p\"><!--note--><p:e/>"
                             "<![CDATA[x]]><?pi d?></r>";
    struct TCase {
        std::vector<std::pair<std::int32_t, bool>> mOptions;
        TEvents mExpected;
    };
    // The first case shows the defaults. With namespaces on, the declaration moves from the
    // attributes to its own events and p:e is reported as urn:p:e. CDATA content arrives as text
    // in each case; the option adds only the markers around it.
    const std::vector<TCase> cases = {
        {{}, {"begin", "<r xmlns:p=urn:p", "<p:e", "/p:e", "text x", "pi pi d", "/r", "end"}},
        {{{TXmlParser::kOptionComments, true}, {TXmlParser::kOptionCdata, true}},
         {"begin", "<r xmlns:p=urn:p", "commentnote", "<p:e", "/p:e", "cdata", "text x", "/cdata", "pi pi d", "/r",
          "end"}},
        {{{TXmlParser::kOptionCommentsToo, true}, {TXmlParser::kOptionDoctype, true}},
         {"begin", "doctype r r.dtd", "/doctype", "<r xmlns:p=urn:p", "commentnote", "<p:e", "/p:e", "text x",
          "pi pi d", "/r", "end"}},
        {{{TXmlParser::kOptionNamespaces, true}},
         {"begin", "ns p=urn:p", "<r", "<urn:p:e", "/urn:p:e", "text x", "pi pi d", "/r", "/ns p", "end"}},
        // The settings of the preset metadata reader: elements on, the rest off; text stays on.
        {{{TXmlParser::kOptionElements, true},
          {TXmlParser::kOptionCommentsToo, false},
          {TXmlParser::kOptionNamespaces, false},
          {TXmlParser::kOptionProcessingInstructions, false},
          {TXmlParser::kOptionCdata, false},
          {TXmlParser::kOptionDoctype, false},
          {TXmlParser::kOptionComments, false}},
         {"begin", "<r xmlns:p=urn:p", "<p:e", "/p:e", "text x", "/r", "end"}},
        {{{TXmlParser::kOptionElements, false}}, {"begin", "text x", "pi pi d", "end"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TParse parse(text);
        for (const auto &[kind, on] : cases[i].mOptions)
            parse.mParser->SetOption(kind, on);
        EXPECT_EQ(parse.Run(), cases[i].mExpected) << "case " << i;
    }
}

TEST(TXmlParser, PredefinedEntitiesAndCharacterReferencesAreExpanded) {
    TParse parse("<a t=\"&lt;&quot;\">x &amp; y &#x41;&#66;&apos;&gt;</a>");
    // The references &#x41; and &#66; are A and B. Expat may deliver each expanded character
    // separately, and the recorder joins them into one text line.
    EXPECT_EQ(parse.Run(), (TEvents{"begin", "<a t=<\"", "text x & y AB'>", "/a", "end"}));
}

TEST(TXmlParser, RefusesDocumentsThatDeclareEntities) {
    // Fully expanded, c would be 8 * 8 * 10 = 640 characters; the parse must end at the
    // declarations instead.
    const std::string laughs = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><r>&c;</r>";
    const std::vector<std::string> documents = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><r/>",
        laughs,
    };
    for (const std::string &document : documents) {
        TParse parse(document);
        const TEvents events = parse.Run();
        // Just "begin" and the error: the stop comes at the declaration, before the root element
        // is reported.
        ASSERT_EQ(events.size(), 2u) << document;
        EXPECT_EQ(parse.mParser->mErrorCode, -1) << document;
        EXPECT_TRUE(parse.mParser->mErrorMessage.starts_with(kXmlEntityDeclarationRefused)) << events.back();
    }
}

TEST(TXmlParser, AnExternalDtdIsNeverReadAndItsEntitiesAreSkipped) {
    TParse parse("<!DOCTYPE r SYSTEM \"/etc/passwd\"><r>&x;</r>");
    // With an external subset that was not read, an unknown entity may have been declared there,
    // so XML does not treat it as an error. Without a doctype the same reference is error 11, as
    // the second parse shows.
    EXPECT_EQ(parse.Run(), (TEvents{"begin", "<r", "/r", "end"}));
    TParse standalone("<r>&x;</r>");
    EXPECT_EQ(standalone.Run(), (TEvents{"begin", "<r", "error 11 undefined entity (at line 1, column 3)"}));
}

TEST(TXmlParser, ReadsUtf16WithAByteOrderMark) {
    const std::u16string text = u"\xFEFF<a n=\"\u00E9\">\u20AC</a>";
    // The units are copied in the machine's own byte order, and the leading mark tells expat which
    // order that is, so the test does not depend on the platform.
    std::string bytes(reinterpret_cast<const char *>(text.data()), text.size() * 2);
    TParse parse(bytes);
    EXPECT_EQ(parse.Run(), (TEvents{"begin", "<a n=\xC3\xA9", "text \xE2\x82\xAC", "/a", "end"}));
}

TEST(TXmlParser, ScrambledInputIsDescrambledBeforeExpatSeesIt) {
    const std::string plain = "<a b=\"c\">text</a>";
    // 'a' equals a plain byte at some positions: such bytes pass unchanged.
    const std::uint8_t keyBytes[] = {0x11, 'a', 0x5A};
    const TArray<std::uint8_t> key(keyBytes, 3);
    std::string scrambled(plain.size(), '\0');
    // The descrambling function also serves to scramble, which works only as long as applying it
    // twice with the same key and offset restores the bytes.
    SDescrambleBytes(key, reinterpret_cast<const std::uint8_t *>(plain.data()),
                     reinterpret_cast<std::uint8_t *>(scrambled.data()), static_cast<std::int32_t>(plain.size()), 0);
    // Without this check, a function that changed nothing would let the test pass.
    ASSERT_NE(scrambled, plain);
    TParse parse(scrambled);
    parse.mDevice->SetDescrambleKey(key);
    // Reads of 5 bytes do not line up with the 3-byte key: the second starts at offset 5, in the
    // middle of a key cycle, so the position in the stream has to carry over between reads.
    parse.mParser->Stub().mReadSize = 5;
    EXPECT_EQ(parse.Run(), (TEvents{"begin", "<a b=c", "text text", "/a", "end"}));
}

TEST(TXmlStringRef, NullTextIsEmptyAndNumbersScanInTheCLocale) {
    EXPECT_EQ(TXmlStringRef::FromCString(nullptr).mLength, 0);
    EXPECT_STREQ(TXmlStringRef::FromCString(nullptr).mData, "");
    const char digits[] = "12345";
    // The characters after the given length are still digits, so a scan that ran past it would
    // return 12345.
    EXPECT_EQ(TXmlStringRef(digits, 3).ToInt(), 123);
    // Leading space is skipped and scanning stops at the first character that is not a digit; text
    // without a number gives 0.
    EXPECT_EQ(TXmlStringRef::FromCString(" -42x").ToInt(), -42);
    EXPECT_EQ(TXmlStringRef::FromCString("none").ToInt(), 0);
}

} // namespace
