/*
 * Tests the XML document parser from the bytes of a stream to the finished tree of nodes, along
 * with smaller functions for values, tags and excerpts. The fixture serves one schema from memory;
 * its Parse wraps a body in the root element, runs the parser, and the tests then read the error
 * text or the values in the tree. Tests that parse a second document make a new parser first.
 * Schema resources, version-step hooks, usage-data writers and the document step hook are set
 * outside the parser, so a test that sets one has to take it back.
 */
#include "document/TXmlCompoundParser.h"

#include "LinkedRegistry.h"
#include "appenv/ResourceManager.h"
#include "document/ACompound.h"
#include "document/BaseTypes.h"
#include "document/IRemoteableArrayTranslator.h"
#include "document/LAbstractBaseType.h"
#include "document/SDocumentWorkHook.h"
#include "document/SMemberOffset.h"
#include "document/TDocumentNestingScope.h"
#include "document/TDocumentSchema.h"
#include "document/VersionStepQueries.h"
#include "document/XmlReaderTools.h"
#include "shared/base/TException.h"
#include "streams/AUsageDataWriter.h"
#include "streams/LRawMemory.h"
#include "support/address_space_limit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using ::testing::HasSubstr;

namespace {

// A registered element class that packs itself as its two int32 members.
class AXmlPair : public ACompound, public IRemoteableArrayTranslator {
public:
    // OnCreated is called only after the object is fully constructed and held by a pointer, so
    // instances should come from here and not from new.
    static TPtr<ACompound> Create() {
        TPtr<ACompound> pair(new AXmlPair);
        pair->OnCreated();
        return pair;
    }

    // Two int32 members of 4 bytes each; WritePackedElement has to fill exactly this many.
    std::int32_t PackedElementSize() const override { return 8; }
    void WritePackedElement(void *address) const override {
        // X goes before Y, the order in which the packing test reads the block back.
        const std::int32_t values[] = {mX, mY};
        std::memcpy(address, values, sizeof values);
    }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(AXmlPair); }

    std::int32_t mX = 0;
    std::int32_t mY = 0;
};

// Declared ahead because the description below refers to it, while its body in turn needs the
// description.
void DefineXmlPair();
TClassDescription gXmlPair{"AXmlPair", &AXmlPair::Create, DefineXmlPair, NClassKind::kCompound};

void DefineXmlPair() {
    // The sample object serves to measure how far each member lies from the start of the class.
    const AXmlPair sample;
    // The schema names the same class and members without their first letter: XmlPair with X and
    // Y.
    TClassDescription::AddMember(gXmlPair, -1, -1, SMemberOffset(sample, &AXmlPair::mX), "mX", nullptr,
                                 SBaseTypeClassId<int>(), NClassKind::kBaseValue, 0);
    TClassDescription::AddMember(gXmlPair, -1, -1, SMemberOffset(sample, &AXmlPair::mY), "mY", nullptr,
                                 SBaseTypeClassId<int>(), NClassKind::kBaseValue, 0);
}

TClassDescription *AXmlPair::ClassDescription() const { return &gXmlPair; }

// Installed as a version-step hook, it makes the parser take each class it asks about for one that
// a step rewrites.
bool EveryClassIsTranslated(const TClassId &) { return true; }

// Keeps the usage-data lines instead of writing them.
class TUsageLines : public AUsageDataWriter {
public:
    TUsageLines() : AUsageDataWriter(nullptr) {}
    void WriteLine(const std::string &text) override { mLines.push_back(text); }
    std::vector<std::string> mLines;
};

// A readable stream over a string. The buffer is handed over by address and length, so the device
// owns the string to keep those bytes in place as long as it lives.
class TTextDevice : public LRawMemory {
public:
    explicit TTextDevice(std::string bytes) : mBytes(std::move(bytes)) {
        // This has to use the member: the parameter has already been moved from.
        SetExternalBuffer(mBytes.data(), mBytes.size());
        Open(kOpenRead);
    }
    std::string mBytes;
};

// Resources held in memory: mFiles maps a file name to its contents, and each opening gives a new
// device over its own copy. There are no folders, and full and relative names are the same.
class TSchemaFiles : public AResourceManager {
public:
    bool FileExists(const TString &name) override { return mFiles.contains(name.ToStdString()); }
    bool FolderExists(const TString &) override { return false; }
    std::vector<TString> ListFiles(const TString &, const AFileTypes::TFileTypeMask &) override { return {}; }
    std::vector<TString> ListFolders(const TString &) override { return {}; }
    TPtr<AStreamDevice> OpenResource(const TString &name) override {
        // The lookup throws for a name that is not in the map, so FileExists has to be asked
        // first.
        return TPtr<AStreamDevice>(new TTextDevice(mFiles.at(name.ToStdString())));
    }
    TString GetFullPath(const TString &name) override { return name; }
    TString GetRelativeName(const TString &fullPath) override { return fullPath; }

    std::map<std::string, std::string> mFiles;
};

// The schema of the test documents' minor version "xr-7", change count 7.
const char *const kSchema = R"(<ZorvantSchema Version="5" TranslatorNumber="3" ChangeCount="7">
<Song>
  <Name Class="String" Type="-4" />
  <Tempo Class="Float" Type="-4" />
  <Flag Class="Bool" Type="-4" />
  <Count Class="Int" Type="-4" />
  <Where Class="Point" Type="-4" />
  <Box Class="Rect" Type="-4" />
  <Kind Class="ClassId" Type="-4" />
  <Bytes Class="ArrayU8" Type="-4" />
  <Shorts Class="Array16" Type="-4" />
  <Words Class="ArrayU32" Type="-4" />
  <Levels Class="ArrayFloat" Type="-4" />
  <Bits Class="ArrayBool" Type="-4" />
  <Slots.3 Class="Int" Type="-4" />
  <Tracks Class="Track" Type="-1" />
  <Clips Class="Clip" Type="-3" ArrayTranslator="Clip" />
  <Info Class="Info" Type="0" />
  <Blob Class="Bag" Type="-2" />
  <Letter Class="Char" Type="-4" />
  <Big Class="Int64" Type="-4" />
  <Precise Class="Double" Type="-4" />
</Song>
<Track><Title Class="String" Type="-4" /></Track>
<Clip><Length Class="Int" Type="-4" /></Clip>
<Info><Note Class="String" Type="-4" /></Info>
<Holder><Pairs Class="Pairs" Type="-3" ArrayTranslator="XmlPair" /></Holder>
<XmlPair><X Class="Int" Type="-4" /><Y Class="Int" Type="-4" /></XmlPair>
</ZorvantSchema>
)";

struct XmlCompoundParser : ::testing::Test {
    TPtr<TSchemaFiles> mFiles{new TSchemaFiles};
    TPtr<TXmlCompoundParser> mParser{new TXmlCompoundParser};

    void SetUp() override {
        // The schema's file name is the document's minor version with .txt added; a minor version
        // such as xr-none therefore finds nothing.
        mFiles->mFiles["xr-7.txt"] = kSchema;
        SSetSchemaResources(TPtr<AResourceManager>(mFiles.Get()));
    }
    void TearDown() override { SSetSchemaResources(nullptr); }

    // Parses the document; the root's attributes default to a version-5 document of the schema.
    void Parse(const std::string &body,
               const std::string &rootAttributes = R"(MajorVersion="5" MinorVersion="xr-7" SchemaChangeCount="7")") {
        // A test that passes its own attributes replaces the whole default string, so it must
        // repeat the versions it still wants.
        mParser->SetSource(TPtr<AStreamDevice>(new TTextDevice(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Zorvant " + rootAttributes + ">" + body + "</Zorvant>")));
        mParser->Parse();
    }
    std::string Error() const { return mParser->ErrorText().ToStdString(); }
    LAbstractNode &Document() const { return *mParser->DocumentNode(); }
    // Neither the path nor the type is checked: the member must exist, and T must be the type its
    // schema class stands for.
    template <class T> T Value(const char *path) const {
        return static_cast<LAbstractBaseType *>(Document().NodeAtPath(path))->GetValue<T>();
    }
    // Reads the node's value holder directly, which the tests do for points, rectangles, class ids
    // and characters. The cast is unchecked, so T must be exactly the stored type.
    template <class T> T Held(const char *path) const {
        auto &holder = static_cast<TConcreteBaseTypeHolder<T> &>(Document().NodeAtPath(path)->Holder());
        return holder.Value();
    }
};

TEST_F(XmlCompoundParser, ReadsADocumentOfEveryKindOfMember) {
    // The body gives values in three ways: as an attribute of the parent, as a child element with
    // attributes of its own, and, for arrays, as character data. In the Name attribute %#x0001 is
    // an escape of exactly four hex digits, so the b after it stays a letter. Tempo is given as
    // the bit pattern of a float, and the blanks around 42 are allowed.
    Parse(R"(<Song Name="a%#x0001b" Tempo="#3F800000" Flag="1" Count=" 42 ">
  <Where X="3" Y="-4" />
  <Box Top="1" Left="2" Bottom="3" Right="4" />
  <Kind Name="Int" />
  <Bytes>0A 0B
0C</Bytes>
  <Shorts>00010002</Shorts>
  <Words>DEADBEEF</Words>
  <Levels>3F800000 BF800000</Levels>
  <Bits>1 0
1</Bits>
  <Slots.3 Value="5" />
  <Tracks><Track Id="4" Title="first" /><Track Id="9"><Title Value="second" /></Track></Tracks>
  <Clips><Clip Length="10" /><Clip Length="20" /></Clips>
  <Info Note="n" />
  <Letter Value="%#x0041" />
  <Big Value="-9000000000" />
  <Precise Value="Invalid" />
</Song>)",
          R"(MajorVersion="5" MinorVersion="xr-7" SchemaChangeCount="7" Creator="Host 1.0" Other="x")");
    // The checks below dereference the document node, so a failed parse has to end the test here.
    ASSERT_FALSE(mParser->HasError()) << Error();
    ASSERT_TRUE(mParser->DocumentNode());
    EXPECT_EQ(mParser->MajorVersion(), 5);
    EXPECT_EQ(mParser->MinorVersion(), TString("xr-7"));
    EXPECT_EQ(mParser->DocumentChangeCount(), 7);
    EXPECT_EQ(mParser->Creator(), TString("Host 1.0"));
    EXPECT_EQ(Document().ClassId().Name(), TString("Song"));

    EXPECT_EQ(Value<TString>("Name"), TString(u"a\u0001b"));
    EXPECT_EQ(Value<float>("Tempo"), 1.0f);
    EXPECT_TRUE(Value<bool>("Flag"));
    EXPECT_EQ(Value<int>("Count"), 42);
    EXPECT_EQ(Held<TBasicPoint<int>>("Where"), (TBasicPoint<int>{3, -4}));
    EXPECT_EQ(Held<TBasicRect<int>>("Box"), (TBasicRect<int>{1, 2, 3, 4}));
    // The document gives only the name; the parser adds the base-type id that belongs to Int.
    EXPECT_EQ(Held<TClassId>("Kind"), TClassId(NBaseTypeId::kInt, TString("Int")));

    const auto bytes = Value<TArray<unsigned char>>("Bytes");
    // Blanks and line breaks between the hex digits are skipped, so 0A 0B, a new line and 0C make
    // three bytes.
    ASSERT_EQ(bytes.Size(), 3);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0x0B);
    EXPECT_EQ(bytes[2], 0x0C);
    const auto shorts = Value<TArray<short>>("Shorts");
    // Four hex digits make one short, so 00010002 gives 1 and 2; a 32-bit word takes eight.
    ASSERT_EQ(shorts.Size(), 2);
    EXPECT_EQ(shorts[0], 1);
    EXPECT_EQ(shorts[1], 2);
    const auto words = Value<TArray<unsigned int>>("Words");
    ASSERT_EQ(words.Size(), 1);
    EXPECT_EQ(words[0], 0xDEADBEEFu);
    const auto levels = Value<TArray<float>>("Levels");
    ASSERT_EQ(levels.Size(), 2);
    // 3F800000 and BF800000 are IEEE 754 bit patterns that differ only in the sign bit.
    EXPECT_EQ(levels[0], 1.0f);
    EXPECT_EQ(levels[1], -1.0f);
    const auto bits = Value<TArray<bool>>("Bits");
    ASSERT_EQ(bits.Size(), 3);
    EXPECT_TRUE(bits[0]);
    EXPECT_FALSE(bits[1]);
    EXPECT_TRUE(bits[2]);

    // XML names cannot contain brackets, so the index is written after a dot in the tag and turned
    // into Slots[3] on reading.
    EXPECT_EQ(Value<int>("Slots[3]"), 5);

    LAbstractNode *tracks = Document().Member("Tracks");
    ASSERT_EQ(tracks->Count(), 2);
    // List elements are found by their Id, 4 and 9, not by position. The first title came as an
    // attribute and the second as a child element, and both end up as the same kind of member.
    EXPECT_EQ(tracks->ElementById(4)->Member("Title")->Holder().TypeInfo(), typeid(TString));
    EXPECT_EQ(static_cast<LAbstractBaseType *>(tracks->ElementById(9)->Member("Title"))->GetValue<TString>(),
              TString("second"));
    LAbstractNode *clips = Document().Member("Clips");
    ASSERT_EQ(clips->Count(), 2);
    // The clips form an array without ids, so they are addressed by index from 0.
    EXPECT_EQ(static_cast<LAbstractBaseType *>(clips->ElementAt(1)->Member("Length"))->GetValue<int>(), 20);
    EXPECT_EQ(Value<TString>("Info/Note"), TString("n"));
    EXPECT_EQ(Held<char16_t>("Letter"), u'A');
    EXPECT_EQ(Value<long long>("Big"), -9000000000LL);
    // The word Invalid is the written form of the type's largest finite value.
    EXPECT_EQ(Value<double>("Precise"), std::numeric_limits<double>::max());

    for (const char *name : {"Song", "Track", "Clip", "Info"})
        EXPECT_TRUE(mParser->ClassTable().contains(TString(name))) << name;
}

TEST_F(XmlCompoundParser, MembersKeepTheDocumentOrderAttributesFirst) {
    Parse(R"(<Song Flag="0" Count="1"><Info Note="x" /><Name Value="n" /></Song>)");
    ASSERT_FALSE(mParser->HasError()) << Error();
    std::vector<std::string> names;
    for (const LAbstractNode::TMember *member : Document().Members())
        names.push_back(member->Name().ToStdString());
    // Name comes last although the schema lists it first: the schema's order plays no part.
    EXPECT_EQ(names, (std::vector<std::string>{"Flag", "Count", "Info", "Name"}));
}

struct RootCase {
    const char *mAttributes;
    const char *mRootName;
    // Looked for as a part of the error text, so the parser may put more around it.
    const char *mError;
};

TEST_F(XmlCompoundParser, RootErrors) {
    // The first row shows that the root's name is compared with its case. The others have the
    // right name and fail on one attribute that is missing, is no number or names an unsupported
    // version.
    const RootCase cases[] = {
        {R"(MajorVersion="5" MinorVersion="xr-7")", "zorvant", "Expected 'Zorvant' root node, got 'zorvant' instead"},
        {R"(MinorVersion="xr-7")", "Zorvant", "Required attribute 'MajorVersion' missing"},
        {R"(MajorVersion="5")", "Zorvant", "Required attribute 'MinorVersion' missing"},
        {R"(MajorVersion="5a" MinorVersion="xr-7")", "Zorvant", "Unexpected value for int node: 5a"},
        {R"(MajorVersion="" MinorVersion="xr-7")", "Zorvant", "Unexpected value for int node: "},
        {R"(MajorVersion="3" MinorVersion="xr-7")", "Zorvant", "Unsupported MajorVersion (3)"},
        {R"(MajorVersion="5" MinorVersion="xr-7" SchemaChangeCount="x")", "Zorvant",
         "Illegal value for int attribute: x"},
        {R"(MajorVersion="5" MinorVersion="none-1")", "Zorvant", "Unsupported MinorVersion (none-1)"},
    };
    for (const RootCase &c : cases) {
        // Each row gets a new parser, so that an error or version left from the row before cannot
        // satisfy a check.
        TPtr<TXmlCompoundParser> parser(new TXmlCompoundParser);
        parser->SetSource(TPtr<AStreamDevice>(
            new TTextDevice(std::string("<") + c.mRootName + " " + c.mAttributes + "><Song /></" + c.mRootName + ">")));
        parser->Parse();
        EXPECT_TRUE(parser->HasError()) << c.mAttributes;
        EXPECT_THAT(parser->ErrorText().ToStdString(), HasSubstr(c.mError)) << c.mAttributes;
        EXPECT_FALSE(parser->DocumentNode()) << c.mAttributes;
    }
}

TEST_F(XmlCompoundParser, AMajorVersionWithSpacesIsAcceptedAndANewerOneIsFlagged) {
    // Blanks around the number are dropped. With SchemaChangeCount and Creator left out, the
    // change count is 0 and the creator is empty.
    Parse("<Song />", R"(MajorVersion=" 5 " MinorVersion="xr-7")");
    EXPECT_FALSE(mParser->HasError()) << Error();
    EXPECT_EQ(mParser->MajorVersion(), 5);
    EXPECT_EQ(mParser->DocumentChangeCount(), 0);
    EXPECT_TRUE(mParser->Creator().IsEmpty());

    mParser = TPtr<TXmlCompoundParser>(new TXmlCompoundParser);
    Parse("<Song />", R"(MajorVersion="6" MinorVersion="xr-7")");
    EXPECT_THAT(Error(), HasSubstr("Unsupported MajorVersion (6)"));
    // The message is the same one that version 3 gets in RootErrors; this flag tells the caller
    // that the document comes from a newer version.
    EXPECT_TRUE(mParser->IsNewerMajor());
}

TEST_F(XmlCompoundParser, AMissingSchemaKeepsTheMinorVersion) {
    Parse("<Song />", R"(MajorVersion="5" MinorVersion="xr-none")");
    // The name is available by itself, so a caller need not pick it out of the error text.
    EXPECT_EQ(mParser->UnsupportedMinor(), TString("xr-none"));
    EXPECT_FALSE(mParser->IsNewerMajor());
}

TEST_F(XmlCompoundParser, HeaderOnlyStopsAfterTheVersions) {
    mParser->SetHeaderOnly(true);
    Parse("<Song />", R"(MajorVersion="9" MinorVersion="xr-none" SchemaChangeCount="3" Creator="c")");
    EXPECT_FALSE(mParser->HasError()) << Error();
    EXPECT_EQ(mParser->MajorVersion(), 9);
    EXPECT_EQ(mParser->MinorVersion(), TString("xr-none"));
    // Still 0 although the root says 3, and neither version 9 nor the missing schema is an error:
    // reading ends once the two versions are known.
    EXPECT_EQ(mParser->DocumentChangeCount(), 0);
    EXPECT_FALSE(mParser->DocumentNode());
}

struct BodyCase {
    const char *mBody;
    const char *mError;
};

TEST_F(XmlCompoundParser, DocumentErrors) {
    // These rows use the default root, whose change count 7 equals the schema's, so an unknown
    // attribute is an error here. For the hex rows, 0A0 has three digits where a byte takes two,
    // and 000100 has six where a short takes four. The rows on Id rely on major version 5, in
    // which list elements without an Id are refused.
    const BodyCase cases[] = {
        {"<Song /><Song />", "More than one document in one stream"},
        {"<Song><Slots.a Value=\"1\" /></Song>", "Illegal tag format 'Slots.a'"},
        {"<Song><Count Value=\"1\"><Info /></Count></Song>", "Base types can't have children"},
        {"<Song><Blob /></Song>", "ByteBags are not supported in XML streams"},
        {"<Nothing />", "Unknown class 'Nothing' encountered"},
        {"<Song><Tracks><Nothing Id=\"1\" /></Tracks></Song>", "Unknown class 'Nothing' encountered"},
        {"<Song Where=\"1\" />", "Attribute value for non-base type: 'Where'"},
        {"<Song Unknown=\"1\" />", "Unknown attribute 'Unknown'"},
        {"<Song Flag=\"yes\" />", "Unexpected value for bool node: yes"},
        {"<Song Count=\"12x\" />", "Unexpected value for int node: 12x"},
        {"<Song Tempo=\"fast\" />", "Unexpected value for float node: fast"},
        {"<Song><Letter Value=\"ab\" /></Song>", "Unexpected value for char node: ab"},
        {"<Song><Big Value=\"1e3\" /></Song>", "Unexpected value for int64 node: 1e3"},
        {"<Song><Precise Value=\"#12\" /></Song>", "Unexpected value for double node: #12"},
        {"<Song><Count /></Song>", "Required attribute 'Value' missing"},
        {"<Song><Where X=\"1\" Y=\"2z\" /></Song>", "Unexpected value for int node: 2z"},
        {"<Song><Bytes>0A0</Bytes></Song>", "Bad length of hex data"},
        {"<Song><Shorts>000100</Shorts></Song>", "Bad length of hex data"},
        {"<Song><Bytes>0A 0G</Bytes></Song>", "Unexpected hex data: 0A 0G"},
        {"<Song><Bits>1 2</Bits></Song>", "Unexpected bool array data: 1 2"},
        {"<Song>text</Song>", "Unexpected character data"},
        {"<Song><Count Value=\"1\">2</Count></Song>", "Unexpected character data"},
        {"<Song><Tracks><Track Id=\"-1\" /></Tracks></Song>", "Illegal value for 'Id' attribute"},
        {"<Song><Tracks><Track Id=\"x\" /></Tracks></Song>", "Illegal value for 'Id' attribute"},
        {"<Song><Tracks><Track Id=\"1\" /><Track /></Tracks></Song>", "Not all list members have Ids."},
        {"<Song Count=\"1\"><Count Value=\"2\" /></Song>", ""}, // the document error of a taken name
        {"<Song><N\xC3\xA4me /></Song>", "Non-Ascii characters in XML element/attribute names are not supported"},
    };
    for (const BodyCase &c : cases) {
        // Parse and Error both work on this member, so replacing it gives the row a clean start.
        mParser = TPtr<TXmlCompoundParser>(new TXmlCompoundParser);
        Parse(c.mBody);
        EXPECT_TRUE(mParser->HasError()) << c.mBody;
        EXPECT_THAT(Error(), HasSubstr(c.mError)) << c.mBody;
    }
}

// Elements nested 200,000 deep, known or passed over, stop the parse at the nesting limit, as they
// open, under a limited address space.
TEST_F(XmlCompoundParser, ElementsNestedBeyondTheLimitStopTheParseWithinTheMemoryBound) {
    struct TCase {
        const char *mName;
        std::string mOpen;
        std::string mClose;
    };
    const std::vector<TCase> cases = {
        {"unknown elements inside a compound", "<Unknown>", "</Unknown>"},
        {"unknown elements with attributes", "<Unknown a=\"1\" b=\"2\">", "</Unknown>"},
    };
    for (const TCase &c : cases) {
        // The callback hands its result back as text, with "no error" as a value that cannot match
        // the nesting message by chance.
        const std::string outcome = zorvant::testing::RunWithLimitedAddressSpace([&] {
            std::string body = "<Song><Info>";
            for (int level = 0; level < 200000; ++level)
                body += c.mOpen;
            for (int level = 0; level < 200000; ++level)
                body += c.mClose;
            // Another schema revision, so that the unknown elements are passed over.
            Parse(body + "</Info></Song>", R"(MajorVersion="5" MinorVersion="xr-7" SchemaChangeCount="8")");
            return mParser->HasError() ? Error() : std::string("no error");
        });
        EXPECT_THAT(outcome, HasSubstr(SDocumentNestingError().ToStdString())) << c.mName;
    }
    // At the limit itself a document still reads; the root element "Zorvant" is one of its levels.
    std::string body = "<Song><Info>";
    // Zorvant, Song and Info take three levels, so the innermost Unknown lies exactly at the limit
    // and one more would fail.
    for (int level = 0; level < kMaxDocumentNesting - 3; ++level)
        body += "<Unknown>";
    for (int level = 0; level < kMaxDocumentNesting - 3; ++level)
        body += "</Unknown>";
    Parse(body + "</Info></Song>", R"(MajorVersion="5" MinorVersion="xr-7" SchemaChangeCount="8")");
    EXPECT_FALSE(mParser->HasError()) << Error();
}

TEST_F(XmlCompoundParser, ListIdsInMajorVersion4AreDecidedByTheFirstElement) {
    const std::string v4 = R"(MajorVersion="4" MinorVersion="xr-7" SchemaChangeCount="7")";
    // A version 4 list may do without ids altogether, which version 5 refuses.
    Parse("<Song><Tracks><Track /><Track /></Tracks></Song>", v4);
    ASSERT_FALSE(mParser->HasError()) << Error();
    EXPECT_EQ(Document().Member("Tracks")->Count(), 2);

    // The second element breaks what the first one set, in either direction. The message differs
    // from the one that version 5 gives for a missing Id.
    for (const char *body : {"<Song><Tracks><Track /><Track Id=\"1\" /></Tracks></Song>",
                             "<Song><Tracks><Track Id=\"1\" /><Track /></Tracks></Song>"}) {
        mParser = TPtr<TXmlCompoundParser>(new TXmlCompoundParser);
        Parse(body, v4);
        EXPECT_THAT(Error(), HasSubstr("Some list members have Ids, others don't.")) << body;
    }
}

TEST_F(XmlCompoundParser, UnknownNamesAreToleratedOnlyUnderAnotherSchemaRevision) {
    // The same schema revision: an unknown element is passed over, an unknown attribute is an error.
    Parse(R"(<Song Count="1"><Gone><Deep Value="x">text</Deep></Gone></Song>)");
    ASSERT_FALSE(mParser->HasError()) << Error();
    // The whole subtree went with Gone, including its text, which would be unexpected character
    // data inside a known compound.
    EXPECT_FALSE(Document().HasMember(TString("Gone")));
    EXPECT_TRUE(Document().HasMember(TString("Count")));

    mParser = TPtr<TXmlCompoundParser>(new TXmlCompoundParser);
    // The change count 8 differs from the schema's 7, so the unknown attribute is now dropped as
    // well, and the known one after it is still read.
    Parse(R"(<Song Gone="1" Count="2" />)", R"(MajorVersion="5" MinorVersion="xr-7" SchemaChangeCount="8")");
    ASSERT_FALSE(mParser->HasError()) << Error();
    EXPECT_FALSE(Document().HasMember(TString("Gone")));
    EXPECT_EQ(Value<int>("Count"), 2);
}

TEST_F(XmlCompoundParser, AnUnknownClassOfANewerRevisionIsFlagged) {
    // A change count of 8 is above the schema's 7, so the class may come from a later revision:
    // the parse still fails, but the flag is set. With 6, below, it stays clear.
    Parse("<Future />", R"(MajorVersion="5" MinorVersion="xr-7" SchemaChangeCount="8")");
    EXPECT_THAT(Error(), HasSubstr("Unknown class 'Future' encountered"));
    EXPECT_TRUE(mParser->IsNewerSchema());

    mParser = TPtr<TXmlCompoundParser>(new TXmlCompoundParser);
    Parse("<Future />", R"(MajorVersion="5" MinorVersion="xr-7" SchemaChangeCount="6")");
    EXPECT_FALSE(mParser->IsNewerSchema());
}

TEST_F(XmlCompoundParser, BlankCharacterDataIsIgnored) {
    // Text inside Song is an error in DocumentErrors; blanks and line breaks between the tags are
    // not.
    Parse("<Song>\r\n\t <Info>\n</Info> </Song>\r\n");
    EXPECT_FALSE(mParser->HasError()) << Error();
    ASSERT_TRUE(mParser->DocumentNode());
    EXPECT_TRUE(Document().HasMember(TString("Info")));
}

TEST_F(XmlCompoundParser, AnEmptyArrayElementGivesAnEmptyArray) {
    // One element brings no character data at all and the other only blanks; both count as zero
    // values.
    Parse("<Song><Bytes /><Bits>  </Bits></Song>");
    ASSERT_FALSE(mParser->HasError()) << Error();
    EXPECT_EQ(Value<TArray<unsigned char>>("Bytes").Size(), 0);
    EXPECT_EQ(Value<TArray<bool>>("Bits").Size(), 0);
}

TEST_F(XmlCompoundParser, ArraysOfUntranslatedRegisteredClassesArePacked) {
    // This has to come before the parse, as packing needs the registered class behind XmlPair.
    SLinkRegistryOnce();
    const std::string body = R"(<Holder><Pairs><XmlPair X="1" Y="2" /><XmlPair X="3" Y="4" /></Pairs></Holder>)";
    Parse(body);
    ASSERT_FALSE(mParser->HasError()) << Error();
    LAbstractNode *packed = Document().Member("Pairs");
    ASSERT_EQ(packed->Count(), 2);
    // A packed array is one block of memory without element nodes: Count still gives 2, but
    // ElementAt finds no node to return.
    ASSERT_NE(packed->CompactData(), nullptr);
    std::int32_t values[4] = {};
    // Two elements of 8 bytes fill the four ints, so the last one is Y of the second pair.
    std::memcpy(values, packed->CompactData(), sizeof values);
    EXPECT_EQ(values[3], 4);
    EXPECT_EQ(packed->ElementAt(0), nullptr);

    // A class a version step rewrites keeps its elements as nodes.
    NDocumentVersions::TVersionStepHooks hooks;
    hooks.mIsTranslatedClass = &EveryClassIsTranslated;
    NDocumentVersions::SSetVersionStepHooks(hooks);
    mParser = TPtr<TXmlCompoundParser>(new TXmlCompoundParser);
    Parse(body);
    // The hooks are taken back before the assertion, which could otherwise end the test with them
    // still installed.
    NDocumentVersions::SSetVersionStepHooks({});
    ASSERT_FALSE(mParser->HasError()) << Error();
    // The path goes through the element at index 1, which exists as a node only because the array
    // was not packed.
    EXPECT_EQ(Value<int>("Pairs/1/Y"), 4);
}

TEST_F(XmlCompoundParser, AnUnexpectedNodeOfTheSameRevisionIsReportedAsUsageData) {
    TPtr<TUsageLines> lines(new TUsageLines);
    // The test's own pointer keeps the collected lines readable after the writers are cleared.
    SInstallUsageDataWriter(lines.Get());
    Parse(R"(<Song><Gone /></Song>)");
    EXPECT_FALSE(mParser->HasError()) << Error();
    mParser = TPtr<TXmlCompoundParser>(new TXmlCompoundParser);
    // Change count 1 differs from the schema's 7, so the unknown element is no surprise and adds
    // no line. The single line expected below comes from the first parse.
    Parse(R"(<Song><Gone /></Song>)", R"(MajorVersion="5" MinorVersion="xr-7" SchemaChangeCount="1")");
    EXPECT_FALSE(mParser->HasError()) << Error();
    // Cleared before the assertion below, which may leave the test early.
    SClearUsageDataWriters();
    ASSERT_EQ(lines->mLines.size(), 1u);
    EXPECT_THAT(lines->mLines[0], HasSubstr("corrupt_document"));
    EXPECT_THAT(lines->mLines[0], HasSubstr("Unexpected node 'Gone'"));
}

TEST_F(XmlCompoundParser, TheWorkHookIsCalledForElementsAndCharacterData) {
    // The hook is a plain function pointer, so its lambda cannot capture a local variable and
    // needs a static one. The count is set to 0 separately because a static keeps its value if the
    // test is repeated.
    static int calls = 0;
    calls = 0;
    const TDocumentStepHook previous = SGetDocumentStepHook();
    SSetDocumentStepHook([](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        ++calls;
        return 0;
    });
    Parse("<Song><Bytes>0A</Bytes></Song>");
    SSetDocumentStepHook(previous);
    EXPECT_FALSE(mParser->HasError()) << Error();
    EXPECT_EQ(calls, 4); // root, Song, Bytes and its data
}

struct ValueCase {
    std::int32_t mType;
    const char *mText;
    const char *mError; // null: accepted
};

TEST(SXmlParseBaseValue, TextsOfTheSimpleBaseTypes) {
    // Bool accepts true only in lower case. #3F80000 has seven hex digits where a float takes
    // eight, and %%#x stands for the three characters %#x, too many for a char. A point consists
    // of several values and cannot be read from one text.
    const ValueCase cases[] = {
        {NBaseTypeId::kBool, "true", nullptr},
        {NBaseTypeId::kBool, "0", nullptr},
        {NBaseTypeId::kBool, "True", "Unexpected value for bool node: True"},
        {NBaseTypeId::kInt, " -7 ", nullptr},
        {NBaseTypeId::kInt, "", "Unexpected value for int node: "},
        {NBaseTypeId::kFloat, "Invalid", nullptr},
        {NBaseTypeId::kFloat, "2.5", nullptr},
        {NBaseTypeId::kFloat, "#3F80000", "Unexpected value for float node: #3F80000"},
        {NBaseTypeId::kChar, "%%#x", "Unexpected value for char node: %%#x"},
        {NBaseTypeId::kString, "", nullptr},
        {NBaseTypeId::kDouble, "#3FF0000000000000", nullptr},
        {NBaseTypeId::kInt64, "9223372036854775807", nullptr},
        {NBaseTypeId::kPoint, "1", "Attribute value for non-base type: 'Point'"},
    };
    for (const ValueCase &c : cases) {
        LAbstractBaseType node(TClassId(c.mType, SBaseTypeName(c.mType)));
        if (c.mError == nullptr) {
            EXPECT_NO_THROW(SXmlParseBaseValue(node, TString(c.mText))) << c.mText;
            continue;
        }
        try {
            SXmlParseBaseValue(node, TString(c.mText));
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.mText;
        } catch (const TException &e) {
            // The whole message has to match here, not just a part of it.
            EXPECT_EQ(e.GetMessage().ToStdString(), c.mError);
        }
    }
}

TEST(SXmlParseBaseValue, StoredValues) {
    LAbstractBaseType real(SBaseTypeClassId<float>());
    SXmlParseBaseValue(real, TString("Invalid"));
    EXPECT_EQ(real.GetValue<float>(), std::numeric_limits<float>::max());
    // Hex digits may be in lower case, and the new value replaces the one stored before.
    SXmlParseBaseValue(real, TString("#3f800000"));
    EXPECT_EQ(real.GetValue<float>(), 1.0f);
    LAbstractBaseType wide(SBaseTypeClassId<double>());
    // A double takes sixteen hex digits; these are the bit pattern of 1.0.
    SXmlParseBaseValue(wide, TString("#3FF0000000000000"));
    EXPECT_EQ(wide.GetValue<double>(), 1.0);
    LAbstractBaseType text(SBaseTypeClassId<TString>());
    // A doubled percent sign keeps the escape as literal text, while %#x0009 becomes a tab.
    SXmlParseBaseValue(text, TString("%%#x and %#x0009"));
    EXPECT_EQ(text.GetValue<TString>(), TString(u"%#x and \t"));
}

TEST(SXmlSplitTag, IndexedNames) {
    // A dot and a whole number turn into an index in brackets, and a name without a dot stays as
    // it is. A dot with no digits, or with more text after them, throws.
    EXPECT_EQ(SXmlSplitTag(TString("Slots.3")), TString("Slots[3]"));
    EXPECT_EQ(SXmlSplitTag(TString("Plain")), TString("Plain"));
    EXPECT_THROW(SXmlSplitTag(TString("Slots.")), TException);
    EXPECT_THROW(SXmlSplitTag(TString("Slots.3x")), TException);
}

TEST(SXmlDataExcerpt, FromTheFirstNonBlankByteAtMost128BytesAndThePositionStays) {
    TTextDevice shortData("  \r\nabc");
    // The excerpt is taken from the current position, here the line break. It skips on to the a,
    // and the position must be 2 again afterwards.
    shortData.SetPosition(2);
    EXPECT_EQ(SXmlDataExcerpt(shortData), TString("abc"));
    EXPECT_EQ(shortData.GetPosition(), 2);

    // The 128 bytes after the blank still fit whole. One byte more is cut to 125 bytes and three
    // dots, which makes 128 again.
    TTextDevice exact(" " + std::string(128, 'x'));
    EXPECT_EQ(SXmlDataExcerpt(exact), TString(std::string(128, 'x').c_str()));
    TTextDevice longData(std::string(129, 'y'));
    EXPECT_EQ(SXmlDataExcerpt(longData), TString((std::string(125, 'y') + "...").c_str()));

    TTextDevice blanks("   ");
    EXPECT_TRUE(SXmlDataExcerpt(blanks).IsEmpty());
}

TEST(SXmlFeed, BlocksOf4096BytesThenAnEmptyRead) {
    TTextDevice device(std::string(5000, 'a'));
    std::vector<std::int32_t> lengths;
    // 5000 is 4096 + 904; the last call, with length 0, tells the receiver that the data has
    // ended.
    SXmlFeed(device, [&](const std::uint8_t *, std::int32_t length) { lengths.push_back(length); });
    EXPECT_EQ(lengths, (std::vector<std::int32_t>{4096, 904, 0}));
    // The function is called even when nothing is left to read, for the empty read, so an empty
    // std::function throws.
    EXPECT_THROW(SXmlFeed(device, nullptr), std::bad_function_call);
}

TEST(SXmlNameToString, AsciiOnly) {
    EXPECT_EQ(SXmlNameToString(TXmlStringRef("Name", 4)), TString("Name"));
    EXPECT_TRUE(SXmlNameToString(TXmlStringRef()).IsEmpty());
    // The two bytes are the UTF-8 form of a single letter outside ASCII.
    EXPECT_THROW(SXmlNameToString(TXmlStringRef("\xC3\xA4", 2)), TException);
    std::int32_t value = 0;
    // Leading blanks are skipped and reading stops at the x, so success does not mean that the
    // whole text was a number; a caller that needs this has to check the rest.
    EXPECT_TRUE(SXmlViewToInt(TXmlStringRef(" 12x", 4), value));
    EXPECT_EQ(value, 12);
    const std::string longText(64, '1');
    // A number of 64 digits, far beyond the range of an int32, is refused and not cut short.
    EXPECT_FALSE(SXmlViewToInt(TXmlStringRef(longText.data(), 64), value));
}

} // namespace
