/*
 * Checks the bytes that saving a compound produces in binary (format 0), UTF-8 text (1 and 2),
 * UTF-16 text (3) and XML (4), the last optionally gzipped. Expected bytes are put together by
 * small helpers and compared with what a save leaves in an in-memory device. The tests share
 * process-wide state: the current schema with its change count, the version-step hooks, the event
 * log, the message handler and the debug options. Fixtures and scope objects put much of it back,
 * so a new test that changes such state has to restore it too. Two small classes near the end
 * supply a root that owns a list, for the cases that need list elements.
 */
#include "document/ACompound.h"
#include "document/AListBase.h"
#include "document/SMemberOffset.h"
#include "document/TAListIterationStrategy.h"

#include "appenv/DebugOptions.h"
#include "appenv/Messages.h"
#include "appenv/TApplicationInfo.h"
#include "compound_testing.h"
#include "document/ATestCompound.h"
#include "document/ATextStream.h"
#include "document/DocumentSaveSettings.h"
#include "document/SCheckClassInSchema.h"
#include "document/TClassDescription.h"
#include "document/TDocumentSchema.h"
#include "document/VersionStepQueries.h"
#include "document_reading.h"
#include "shared/base/RegisteredTexts.h"

#include "diagnostics/log_startup.h"
#include "support/captured_lines.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace compound_testing;
using document_testing::TByteDevice;
using document_testing::TTextContentScope;
using Bytes = std::vector<std::uint8_t>;

Bytes Ascii(const std::string &text) { return Bytes(text.begin(), text.end()); }

// Widens each character with a zero byte, which is right for ASCII text alone. "ab" becomes 61 00
// 62 00 in little endian and 00 61 00 62 in big endian.
Bytes Utf16(const std::string &text, bool bigEndian) {
    Bytes bytes;
    for (const char c : text) {
        bytes.push_back(static_cast<std::uint8_t>(bigEndian ? 0 : c));
        bytes.push_back(static_cast<std::uint8_t>(bigEndian ? c : 0));
    }
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Takes the value apart from its lowest byte up and places byte i at index i, or at 3 - i for big
// endian, so 1 gives 01 00 00 00 or 00 00 00 01. The shift works on the unsigned value, which lets
// -1, used for lists in the class table, come out as four FF bytes.
Bytes Int32(std::int32_t value, bool bigEndian) {
    Bytes bytes(4);
    for (int i = 0; i < 4; ++i)
        bytes[bigEndian ? 3 - i : i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    return bytes;
}

// A binary TString: the unit count, then the units.
Bytes BinString(const std::string &text, bool bigEndian) {
    return Join({Int32(static_cast<std::int32_t>(text.size()), bigEndian), Utf16(text, bigEndian)});
}

// The class id of a compound class: base-type id 0, the name's length and its bytes.
Bytes CompoundClassId(const std::string &name) {
    // The length takes a single byte, so a name must stay below 256 characters, and byte order has
    // no effect on it.
    return Join({Bytes{0, static_cast<std::uint8_t>(name.size())}, Ascii(name)});
}

// The id of the "String" row among the base types. The class table stores a member's base type as
// this one byte, without a name.
constexpr std::uint8_t kStringTypeId = 20;

// Saves into a fresh memory device and returns what arrived there. The check before the return
// demands that the save leaves no write buffer behind on the device. With the default level of 0,
// XML comes out uncompressed.
Bytes Saved(ACompound &compound, std::int32_t format, std::int32_t byteOrder, bool skipPrepare = false,
            std::int32_t level = 0) {
    TPtr<TByteDevice> device = TByteDevice::Make();
    compound.Save(TPtr<AStreamDevice>(device.Get()), format, level, byteOrder, skipPrepare);
    EXPECT_FALSE(device->HasWriteBuffer());
    return device->mBytes;
}

TPtr<ATestCompound> TestCompound(const char *dir) {
    TPtr<ATestCompound> compound = ATestCompound::Create();
    compound->mDir = TString(dir);
    return compound;
}

// A version-step table whose newest step names "TestCompound".
std::int32_t CurrentVersion() { return 12049; }
// Returns a number other than CurrentVersion's 12049, so a test can tell which of the two hooks a
// stamped version came from. A class set without "TestCompound" yields 0.
std::int32_t NewestVersionFor(const TClassSet &classes) {
    return classes.mNames.Contains(TString("TestCompound")) ? 12001 : 0;
}

// Isolates each test from the schema's change count, the event log and the version hooks, all of
// which outlive a single test.
class DocumentSave : public ::testing::Test {
protected:
    void SetUp() override {
        SLinkRegistryOnce();
        Events().clear();
        mChangeCount = SCurrentSchema()->ChangeCount();
        // At zero the XML head has no SchemaChangeCount attribute, which is what XmlHead("")
        // expects.
        SCurrentSchema()->SetChangeCount(0);
    }
    void TearDown() override {
        // Empty hooks bring the stamped version back to 0, the value the tests without hooks
        // compare against.
        NDocumentVersions::SSetVersionStepHooks({});
        SCurrentSchema()->SetChangeCount(mChangeCount);
    }

    std::int32_t mChangeCount = 0;
};

// Spells out the binary frame in order: five leading bytes, a four-byte version, the root's class
// id, the number of classes, one entry per class, then the body. A class entry is the class id,
// the member count, and a name and type for each member. Without version hooks the version is 0.
TEST_F(DocumentSave, BinaryLittleEndianFramesOneTestCompound) {
    TPtr<ATestCompound> compound = TestCompound("ab");
    const Bytes expected = Join({
        {0xD7, 0x4C, 0x56, 0x78, 0x05},
        Int32(0, false),
        CompoundClassId("TestCompound"),
        Int32(1, false),
        // The class table: TestCompound, a member list of the one String member "Dir".
        CompoundClassId("TestCompound"),
        Int32(1, false),
        BinString("Dir", false),
        {kStringTypeId},
        // The body.
        BinString("ab", false),
    });
    EXPECT_EQ(Saved(*compound, 0, 0), expected);
}

// Byte order 7 selects big endian just as 1 does in the text tests, so the value need not be
// exactly 1. The version comes from mNewestVersionFor (12001), not from mCurrentVersion (12049).
// One-byte fields, such as name lengths and the type id, read the same in both orders.
TEST_F(DocumentSave, BinaryBigEndianSwapsEveryNumberAfterTheMagicAndStampsTheNewestVersion) {
    NDocumentVersions::TVersionStepHooks hooks;
    hooks.mCurrentVersion = &CurrentVersion;
    hooks.mNewestVersionFor = &NewestVersionFor;
    NDocumentVersions::SSetVersionStepHooks(hooks);
    TPtr<ATestCompound> compound = TestCompound("ab");
    const Bytes expected = Join({
        {0xD7, 0x4C, 0x12, 0x34, 0x05},
        Int32(12001, true),
        CompoundClassId("TestCompound"),
        Int32(1, true),
        CompoundClassId("TestCompound"),
        Int32(1, true),
        BinString("Dir", true),
        {kStringTypeId},
        BinString("ab", true),
    });
    EXPECT_EQ(Saved(*compound, 0, 7), expected);
}

TEST_F(DocumentSave, BinaryListsEveryClassOnceAndPreparesUnlessSkipped) {
    TPtr<ACmpHolder> holder = FilledHolder();
    const Bytes bytes = Saved(*holder, 0, 0);
    const Bytes body = BinaryOf(*holder);
    ASSERT_GT(bytes.size(), body.size());
    // Comparing from the back finds the body at the end of the output without having to know how
    // long the class table before it is.
    EXPECT_TRUE(std::equal(body.rbegin(), body.rend(), bytes.rbegin()));
    const std::string text(bytes.begin(), bytes.end());
    const std::string holderName = HolderDescription().ClassId().Name().ToStdString();
    const std::string heldName = HeldDescription().ClassId().Name().ToStdString();
    // The root class id, then two entries: the holder and the held class (the transient Cache adds none).
    const Bytes rootId = CompoundClassId(holderName);
    // The root's class id starts at offset 9: five leading bytes plus the four of the version.
    EXPECT_EQ(Bytes(bytes.begin() + 9, bytes.begin() + 9 + rootId.size()), rootId);
    const std::size_t count = 9 + rootId.size();
    EXPECT_EQ(Bytes(bytes.begin() + count, bytes.begin() + count + 4), Int32(2, false));
    EXPECT_EQ(Bytes(bytes.begin() + count + 4, bytes.begin() + count + 4 + rootId.size()), rootId);
    EXPECT_NE(text.find(heldName), std::string::npos);
    // The count covers both the save and the BinaryOf call above, so exactly one of the two may
    // prepare the holder.
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "Holder.Prepare"), 1);

    Events().clear();
    // The holder was prepared by the first save, so skipping the step now must not alter a single
    // byte.
    EXPECT_EQ(Saved(*holder, 0, 0, true), bytes);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "Holder.Prepare"), 0);
}

TEST_F(DocumentSave, TextFormatsFrameTheRootClassAndItsBody) {
    TPtr<ATestCompound> compound = TestCompound("ab");
    const std::string body = TextOf(*compound);
    const std::string utf8 = "TestCompound" + body + "\r\n";
    EXPECT_EQ(Saved(*compound, 1, 0), Ascii("Zorvant#05I\r\n\r\n" + utf8));
    EXPECT_EQ(Saved(*compound, 1, 1), Ascii("Zorvant#05M\r\n\r\n" + utf8));
    // Format 2 differs only in leaving out list element ids, which a list-free document lacks anyway.
    EXPECT_EQ(Saved(*compound, 2, 0), Ascii("Zorvant#05I\r\n\r\n" + utf8));
    EXPECT_EQ(Saved(*compound, 2, 1), Ascii("Zorvant#05M\r\n\r\n" + utf8));
}

TEST_F(DocumentSave, Utf16TextStartsWithTheByteOrderMarkAndWritesTheTagInUnits) {
    TPtr<ATestCompound> compound = TestCompound("ab");
    const std::string rest = "Zorvant#05\r\n\r\nTestCompound" + TextOf(*compound) + "\r\n";
    EXPECT_EQ(Saved(*compound, 3, 1), Join({{0xFE, 0xFF}, Utf16(rest, true)}));
    EXPECT_EQ(Saved(*compound, 3, 0), Join({{0xFF, 0xFE}, Utf16(rest, false)}));
}

// A test compound that notes the element-id option of the stream it is written to.
class TIdNotingCompound : public ATestCompound {
public:
    // Notes the option before passing on to the normal writer, so the output stays that of a plain
    // test compound.
    void WriteText(ATextStream &stream) override {
        mWriteIds.push_back(stream.WriteIds());
        ATestCompound::WriteText(stream);
    }
    std::vector<bool> mWriteIds;
};

TEST_F(DocumentSave, OnlyFormatTwoLeavesListElementIdsOut) {
    TPtr<TIdNotingCompound> compound(new TIdNotingCompound);
    // The same compound is saved three times, so its notes line up with formats 1, 2 and 3 in that
    // order.
    for (const std::int32_t format : {1, 2, 3})
        Saved(*compound, format, 0);
    EXPECT_EQ(compound->mWriteIds, (std::vector<bool>{true, false, true}));
}

TEST_F(DocumentSave, TextPreparesUnlessSkippedAndOtherFormatsWriteNothing) {
    TPtr<ACmpHolder> holder = FilledHolder();
    Saved(*holder, 1, 0);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "Holder.Prepare"), 1);
    Events().clear();
    Saved(*holder, 1, 0, true);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "Holder.Prepare"), 0);
    // These values lie outside the formats 0 to 4 and must leave the device empty instead of
    // falling back to some format.
    for (const std::int32_t format : {-1, 5, 9})
        EXPECT_TRUE(Saved(*holder, format, 0).empty()) << format;
}

// Builds the XML declaration and the opening root tag. The argument is the whole attribute with
// its leading blank, such as ' SchemaChangeCount="3"', or an empty text when the count is 0. The
// "_0" is the document version without hooks, so a test that sets mCurrentVersion could not use
// this head as it stands.
std::string XmlHead(const std::string &schemaChangeCount) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Zorvant MajorVersion=\"5\" MinorVersion=\"") +
           SVersionText() + "_0\"" + schemaChangeCount + " Creator=\"Zorvant " + SNameAndBuild() + "\" Revision=\"" +
           SRevision() + "\">\r\n";
}

TEST_F(DocumentSave, XmlWritesTheRootElementAroundTheCompoundsElement) {
    TPtr<ATestCompound> compound = TestCompound("ab");
    const std::string expected = XmlHead("") + "\t<TestCompound Dir=\"ab\" />\r\n</Zorvant>\r\n";
    const Bytes bytes = Saved(*compound, 4, 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    // A nonzero count adds one attribute to the head and leaves the rest of the output as it was.
    SCurrentSchema()->SetChangeCount(3);
    const Bytes counted = Saved(*compound, 4, 0);
    EXPECT_EQ(std::string(counted.begin(), counted.end()),
              XmlHead(" SchemaChangeCount=\"3\"") + "\t<TestCompound Dir=\"ab\" />\r\n</Zorvant>\r\n");
}

// Unpacks a complete gzip stream in pieces of 256 bytes and fails the test if the stream is
// damaged or cut short.
std::string Gunzipped(const Bytes &bytes) {
    z_stream zip{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer in place of its own
    // zlib wrapper.
    EXPECT_EQ(inflateInit2(&zip, 16 + MAX_WBITS), Z_OK);
    zip.next_in = const_cast<Bytes::value_type *>(bytes.data());
    zip.avail_in = static_cast<uInt>(bytes.size());
    std::string text;
    int result = Z_OK;
    // Z_OK means there is more to do. Truncated input ends the loop as well, because inflate
    // reports Z_BUF_ERROR once it can make no progress, and the check after the loop then fails.
    while (result == Z_OK) {
        char chunk[256];
        zip.next_out = reinterpret_cast<Bytef *>(chunk);
        zip.avail_out = sizeof chunk;
        result = inflate(&zip, Z_NO_FLUSH);
        // avail_out holds the unused part of the chunk, so the difference is what this call
        // produced; the last piece is usually shorter than 256 bytes.
        text.append(chunk, sizeof chunk - zip.avail_out);
    }
    EXPECT_EQ(result, Z_STREAM_END);
    inflateEnd(&zip);
    return text;
}

// Compares the unpacked text with an uncompressed save instead of fixing the packed bytes, which
// may differ between zlib versions. 1F 8B is the signature that opens a gzip stream.
TEST_F(DocumentSave, XmlWithALevelIsTheSameDocumentGzipped) {
    TPtr<ATestCompound> compound = TestCompound("ab");
    const Bytes plain = Saved(*compound, 4, 0);
    const Bytes zipped = Saved(*compound, 4, 0, false, 6);
    ASSERT_GE(zipped.size(), 2u);
    EXPECT_EQ(zipped[0], 0x1F);
    EXPECT_EQ(zipped[1], 0x8B);
    EXPECT_EQ(Gunzipped(zipped), std::string(plain.begin(), plain.end()));
}

// A device whose writes fail, as a full disk would.
class TFailingDevice : public TByteDevice {
public:
    void RawWrite(const void *, std::int32_t) override { throw TException(TText("disk full")); }
};

TEST_F(DocumentSave, DeviceFailuresReachTheCaller) {
    TPtr<ATestCompound> compound = TestCompound("ab");
    // One format for each kind of writer: binary, UTF-8 text, UTF-16 text and XML. Whichever one
    // is active, the device's message has to arrive unchanged.
    for (const std::int32_t format : {0, 1, 3, 4}) {
        TPtr<TFailingDevice> device(new TFailingDevice);
        EXPECT_EQ(
            document_testing::ErrorOf([&] { compound->Save(TPtr<AStreamDevice>(device.Get()), format, 0, 0, false); }),
            "disk full")
            << format;
    }
}

// Strings such as Name and Label become attributes, while numbers become child elements with a
// Value attribute. The name contains double quotes, so its attribute is enclosed in single quotes.
// The root's element sits one tab in, and each level below adds another.
TEST_F(DocumentSave, XmlNestsTheRootsElementsOneLevelDeeper) {
    TPtr<ACmpHolder> holder = FilledHolder();
    const Bytes bytes = Saved(*holder, 4, 0);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text, XmlHead("") + "\t<CmpHolder Name='Lead \"A\"'>\r\n"
                                  "\t\t<Count Value=\"7\" />\r\n"
                                  "\t\t<RatioXml Value=\"0.5\" />\r\n"
                                  "\t\t<Skipped Value=\"3\" />\r\n"
                                  "\t\t<Held Label=\"inner\">\r\n"
                                  "\t\t\t<Value Value=\"-4\" />\r\n"
                                  "\t\t</Held>\r\n"
                                  "\t</CmpHolder>\r\n"
                                  "</Zorvant>\r\n");
}

TEST_F(DocumentSave, XmlPreparesUnlessSkipped) {
    TPtr<ACmpHolder> holder = FilledHolder();
    Saved(*holder, 4, 0);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "Holder.Prepare"), 1);
    Events().clear();
    Saved(*holder, 4, 0, true);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "Holder.Prepare"), 0);
}

// RecordBox is a free function with no test object to write to, so its records collect in this
// static list. It keeps its contents between tests; clear it before relying on what it holds.
std::vector<std::string> &Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
}

// Stands in for the message box and notes the kind and the text as one string, for example
// "0:Classes are missing".
std::int32_t RecordBox(std::int32_t kind, const TString &, const TString &text, const char *, std::int32_t, bool) {
    Boxes().push_back(std::to_string(kind) + ":" + text.ToStdString());
    return 0;
}

struct TLines final : zorvant::testing::CapturedLines {
    TLines() : CapturedLines(LineEnds::dropped) {}
};

// Replaces the current schema by one without the named class for the time of the scope.
class TSchemaWithoutScope {
public:
    // Copies the number, the change count and the full model list before the last line, because
    // that line replaces the schema that "current" refers to. A name that matches no model leaves
    // an equivalent schema in place.
    explicit TSchemaWithoutScope(const char *className) {
        const TDocumentSchema &current = *SCurrentSchema();
        mTranslatorNumber = current.TranslatorNumber();
        mChangeCount = current.ChangeCount();
        mModels = current.Models();
        std::vector<TCompoundModel> models;
        for (const TCompoundModel &model : mModels)
            if (model.mClassId.Name() != TString(className))
                models.push_back(model);
        SSetCurrentSchema(Schema(std::move(models)));
    }
    // Puts back a newly built schema from the saved models, not the former object, so pointers to
    // the earlier schema must not be kept across the scope. Nested scopes have to end in reverse
    // order, as local variables do, or the wrong model list would be the last one restored.
    ~TSchemaWithoutScope() { SSetCurrentSchema(Schema(mModels)); }

private:
    // Builds a schema with the saved number and change count. The models go in before
    // BuildIndexes, so that the indexes cover them.
    std::unique_ptr<TDocumentSchema> Schema(std::vector<TCompoundModel> models) const {
        auto schema = std::make_unique<TDocumentSchema>(mTranslatorNumber, mChangeCount);
        schema->SetModels(std::move(models));
        schema->BuildIndexes();
        return schema;
    }

    std::int32_t mTranslatorNumber = 0;
    std::int32_t mChangeCount = 0;
    std::vector<TCompoundModel> mModels;
};

// A class unknown to the schema does not stop the save: the element is still written, and one
// message box and the log then name the problem.
TEST_F(DocumentSave, XmlOfAClassTheSchemaLacksIsWrittenThenReported) {
    TTextContentScope text(NTexts::ACompound::sErrorClassesMissingFromSchema, "Classes are missing");
    const TMessageHandler savedHandler = SGetMessageHandler();
    SSetMessageHandler(&RecordBox);
    Boxes().clear();
    TPtr<ATestCompound> compound = TestCompound("ab");
    auto lines = std::make_shared<TLines>();
    {
        // The capture is declared after the schema scope and therefore ends first, so it does not
        // see the full schema being put back.
        TSchemaWithoutScope scope("TestCompound");
        zorvant::logging::LineCapture capture(lines);
        const Bytes bytes = Saved(*compound, 4, 0);
        EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<TestCompound Dir=\"ab\" />"), std::string::npos);
    }
    // Reporting empties the set of missing classes, so they are not carried into the next save.
    EXPECT_TRUE(SClassesMissingFromSchema().empty());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"0:Classes are missing"}));
    // The message box logs a line of its own after these.
    ASSERT_GE(lines->mLines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines->mLines.begin(), lines->mLines.begin() + 2),
              (std::vector<std::string>{"Schema: *** Schema error! ***", "Schema: TestCompound"}));

    // With the class back in the schema, the same save must show no box.
    Boxes().clear();
    Saved(*compound, 4, 0);
    EXPECT_TRUE(Boxes().empty());
    SSetMessageHandler(savedHandler);
}

using DocumentSaveDeathTest = DocumentSave;

TEST_F(DocumentSaveDeathTest, XmlUnderAnUnassignedSchemaEndsTheProgramBeforeWriting) {
    // In this style the child process runs the test program anew up to the death statement instead
    // of continuing from a fork, so SetUp and the lines above the statement run again there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fixture's TearDown puts the former count back in the parent process, which goes on to
    // run other tests.
    SCurrentSchema()->SetChangeCount(TDocumentSchema::kNotAssigned);
    TPtr<ATestCompound> compound = TestCompound("ab");
    TPtr<TByteDevice> device = TByteDevice::Make();
    EXPECT_DEATH(compound->Save(TPtr<AStreamDevice>(device.Get()), 4, 0, 0, false), "");
    EXPECT_TRUE(device->mBytes.empty());
}

// A debug-option set of its own at the front of the store.
class XmlGzipCompression : public ::testing::Test {
protected:
    // Adds a set at the front and notes the loaded flag. TearDown removes that same front set, so
    // a test must leave exactly one set more than it found.
    void SetUp() override {
        mWasLoaded = SDebugOptions().mLoaded;
        SDebugOptions().mSets.emplace_front();
        SDebugOptions().mLoaded = true;
    }
    void TearDown() override {
        SDebugOptions().mSets.pop_front();
        SDebugOptions().mLoaded = mWasLoaded;
    }
    // An empty value gives an entry that has the key but nothing in mValues, which is how the ""
    // case below differs from the numeric ones.
    void SetOption(const std::string &value) {
        TDebugOptionEntry entry;
        entry.mKey = "XmlGzipCompression";
        entry.mText = value;
        if (!value.empty())
            entry.mValues.push_back(value);
        SDebugOptions().mSets.front().push_back(entry);
    }
    bool mWasLoaded = false;
};

// The option is limited to 0 to 9: "12" gives 9 and "-4" gives 0. Level 6 applies both when the
// option is absent, as in the first check, and when it is there without a value.
TEST_F(XmlGzipCompression, MinusOneTakesTheOptionClampedOrSix) {
    EXPECT_EQ(SXmlGzipCompression(-1), 6);
    struct Case {
        const char *value;
        std::int32_t level;
    };
    for (const Case &c : {Case{"12", 9}, Case{"-4", 0}, Case{"", 6}, Case{"3", 3}}) {
        // Entries are appended, so without this the "12" of the first case would still be in the
        // set for the later ones.
        SDebugOptions().mSets.front().clear();
        SetOption(c.value);
        EXPECT_EQ(SXmlGzipCompression(-1), c.level) << c.value;
    }
}

// 0 is a real level meaning no compression and must not be mistaken for "not given", which is -1.
// With the option at "12", a fallback would show up as 9.
TEST_F(XmlGzipCompression, AGivenLevelWinsOverTheOption) {
    SetOption("12");
    EXPECT_EQ(SXmlGzipCompression(0), 0);
    EXPECT_EQ(SXmlGzipCompression(4), 4);
}

// The part after the underscore comes from mCurrentVersion, whereas the binary frame is stamped
// through mNewestVersionFor. Without hooks it is 0.
TEST(DocumentMinorVersion, IsTheVersionTextAndTheCurrentDocumentVersion) {
    EXPECT_EQ(SDocumentMinorVersion().ToStdString(), std::string(SVersionText()) + "_0");
    NDocumentVersions::TVersionStepHooks hooks;
    hooks.mCurrentVersion = &CurrentVersion;
    NDocumentVersions::SSetVersionStepHooks(hooks);
    EXPECT_EQ(SDocumentMinorVersion().ToStdString(), std::string(SVersionText()) + "_12049");
    NDocumentVersions::SSetVersionStepHooks({});
}

TEST(XmlElementName, IsTheClassIdNameWithoutAnXmlName) {
    // This test has no fixture, so it links the registry itself.
    SLinkRegistryOnce();
    EXPECT_EQ(SXmlElementName(*ATestCompound::Create()), TString("TestCompound"));
}

// A document that holds a list of held compounds.
class ASaveItems : public AListBase {
public:
    static TPtr<ASaveItems> Create() { return TPtr<ASaveItems>(new ASaveItems); }
    // Accepts any class, which lets RootWithItems insert ACmpHeld elements.
    bool IsLegalElementClass(const TClassDescription &) const override { return true; }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
};

// The class goes by the C++ name "ASaveItems", but its class id reads "SaveItems", without the
// leading A. The null pointer stands where gSaveRoot passes the function that defines its members;
// this list has none of its own to define.
TClassDescription gSaveItems{"ASaveItems", [] { return TPtr<ACompound>(ASaveItems::Create()); }, nullptr,
                             NClassKind::kList, &SListBaseDescription()};
TClassDescription *ASaveItems::ClassDescription() const { return &gSaveItems; }

class ASaveRoot : public ACompound {
public:
    // Member initialisers run before the constructor body, so mpItems already holds its list when
    // the glues are linked.
    ASaveRoot() { LinkMemberGlues(); }
    static TPtr<ASaveRoot> Create() { return TPtr<ASaveRoot>(new ASaveRoot); }
    // Dereferences the child without a check, so mpItems must hold a list; its initialiser gives
    // it one.
    ASaveItems &Items() const { return static_cast<ASaveItems &>(*mpItems.Child()); }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }

    AMemberBase mpItems{ASaveItems::Create()};
};

// Declared ahead because gSaveRoot takes its address, while the body in turn needs gSaveRoot.
void DefineSaveRoot();
TClassDescription gSaveRoot{"ASaveRoot", [] { return TPtr<ACompound>(ASaveRoot::Create()); }, DefineSaveRoot,
                            NClassKind::kCompound};
void DefineSaveRoot() {
    // The member's offset is measured on a real object, so one is built just for that.
    const ASaveRoot sample;
    TClassDescription::AddMember(gSaveRoot, -1, -1, SMemberOffset(sample, &ASaveRoot::mpItems), "mpItems", nullptr,
                                 TClassId(TString("SaveItems")), NClassKind::kList, 0);
}
TClassDescription *ASaveRoot::ClassDescription() const { return &gSaveRoot; }

// Builds a root whose list holds two elements with the values 4 and 5. A null position in
// InsertBefore puts each one at the end, so they stay in that order.
TPtr<ASaveRoot> RootWithItems() {
    TPtr<ASaveRoot> root = ASaveRoot::Create();
    for (const int value : {4, 5}) {
        TPtr<ACmpHeld> held = ACmpHeld::Create();
        held->mValue = value;
        TAListIterationStrategy::Instance().InsertBefore(root->Items(), nullptr, TPtr<ACompound>(held));
    }
    return root;
}

// A list's entry has -1 where a compound's has its member count; CmpHeld has 2. The table counts
// three classes, SaveRoot, SaveItems and CmpHeld, although the list holds two CmpHeld elements, so
// a class is entered once however often it occurs.
TEST_F(DocumentSave, BinaryClassTableGivesAListItsKindAndListsItsElementClass) {
    TPtr<ASaveRoot> root = RootWithItems();
    const Bytes bytes = Saved(*root, 0, 0);
    const Bytes listEntry = Join({CompoundClassId("SaveItems"), Int32(-1, false)});
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), listEntry.begin(), listEntry.end()), bytes.end());
    const Bytes heldEntry = Join({CompoundClassId("CmpHeld"), Int32(2, false)});
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), heldEntry.begin(), heldEntry.end()), bytes.end());
    const std::size_t count = 9 + CompoundClassId("SaveRoot").size();
    EXPECT_EQ(Bytes(bytes.begin() + count, bytes.begin() + count + 4), Int32(3, false));
}

TEST_F(DocumentSave, FormatTwoWritesTheListWithoutElementIds) {
    TPtr<ASaveRoot> root = RootWithItems();
    const Bytes withIds = Saved(*root, 1, 0);
    const Bytes withoutIds = Saved(*root, 2, 0);
    // The first 11 bytes are the tag "Zorvant#05I", which is the same for both formats, so a
    // reader cannot tell from it whether ids follow.
    EXPECT_EQ(Bytes(withIds.begin(), withIds.begin() + 11), Bytes(withoutIds.begin(), withoutIds.begin() + 11));
    EXPECT_LT(withoutIds.size(), withIds.size());
}

// The next id follows the root's class name with a blank between, as it follows " =" in a member line.
TEST_F(DocumentSave, ATextDocumentOfAListReadsBackInEveryTextFormat) {
    TPtr<ASaveRoot> root = RootWithItems();
    ASaveItems &items = root->Items();
    // 7 is higher than two elements need, so a next id that was lost and worked out again would
    // show up as 2.
    items.SetNextId(7);
    struct TCase {
        std::int32_t mFormat;
        std::int32_t mByteOrder;
        std::vector<std::int32_t> mIds;
        std::int32_t mNextId;
    };
    // Formats 1 and 3 bring back the stored next id of 7. Format 2 leaves ids out, so the elements
    // are numbered 0 and 1 on reading and the next id becomes 2.
    const std::vector<TCase> cases = {{1, 0, {0, 1}, 7}, {2, 0, {0, 1}, 2}, {3, 1, {0, 1}, 7}};
    for (const TCase &c : cases) {
        const Bytes bytes = Saved(items, c.mFormat, c.mByteOrder);
        if (c.mFormat == 1) {
            // The root's class name starts at offset 15, after the 11 bytes of the tag and two
            // line ends of two bytes each; "SaveItems 7" is 11 bytes long and so ends at 26.
            EXPECT_EQ(Bytes(bytes.begin() + 15, bytes.begin() + 26), Ascii("SaveItems 7"));
        }
        const TPtr<ACompound> back = document_testing::ReadDocument(bytes, c.mFormat, items);
        const auto &list = static_cast<const ASaveItems &>(*back);
        std::vector<std::int32_t> ids;
        std::vector<int> values;
        for (const AListMember *member : list.Elements()) {
            ids.push_back(member->Id());
            values.push_back(static_cast<const ACmpHeld *>(member->Child())->mValue);
        }
        EXPECT_EQ(ids, c.mIds) << "format " << c.mFormat;
        EXPECT_EQ(values, (std::vector<int>{4, 5})) << "format " << c.mFormat;
        EXPECT_EQ(list.NextId(), c.mNextId) << "format " << c.mFormat;
    }
}

TEST_F(DocumentSave, XmlReportsTheRootAndListElementClassesTheSchemaLacksInNameOrder) {
    TTextContentScope text(NTexts::ACompound::sErrorClassesMissingFromSchema, "Classes are missing");
    const TMessageHandler savedHandler = SGetMessageHandler();
    SSetMessageHandler(&RecordBox);
    TPtr<ASaveRoot> root = RootWithItems();
    auto lines = std::make_shared<TLines>();
    {
        // The second scope starts from the schema that already lacks SaveRoot, so both classes are
        // missing during the save. On leaving, the inner scope restores that reduced schema and
        // the outer one the full schema.
        TSchemaWithoutScope withoutRoot("SaveRoot");
        TSchemaWithoutScope withoutHeld("CmpHeld");
        zorvant::logging::LineCapture capture(lines);
        Saved(*root, 4, 0);
    }
    SSetMessageHandler(savedHandler);
    ASSERT_GE(lines->mLines.size(), 3u);
    // The root is where the save begins, yet CmpHeld is logged first, so the order is that of the
    // names and not that in which the classes are met.
    EXPECT_EQ(std::vector<std::string>(lines->mLines.begin(), lines->mLines.begin() + 3),
              (std::vector<std::string>{"Schema: *** Schema error! ***", "Schema: CmpHeld", "Schema: SaveRoot"}));
}

} // namespace
