/*
 * Covers the whole life of a document schema: a list of class models with their members, stored as
 * an XML file for each version. It follows the text through the parser into models and indexes,
 * back out through the writer, and through the comparison that tells whether a stored file still
 * matches. Further tests cover loading by version from a resource manager, with results
 * remembered, and the messages or process exits that follow a missing, changed or corrupt schema.
 * Device and resource doubles work in memory and count their use.
 */
#include "document/TDocumentSchema.h"

#include "LinkedRegistry.h"
#include "appenv/DebugOptions.h"
#include "appenv/Messages.h"
#include "appenv/ResourceManager.h"
#include "document/SchemaCheck.h"
#include "document/TXmlSchemaParser.h"
#include "shared/base/TException.h"
#include "streams/LRawMemory.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A readable stream over text in memory that counts how often it is closed, so tests can tell
// whether a loader released its input.
class TTextDevice : public LRawMemory {
public:
    explicit TTextDevice(std::string bytes) : mBytes(std::move(bytes)) {
        // The stream reads straight from mBytes without a copy of its own here, so the string must
        // stay unchanged for as long as the device is open.
        SetExternalBuffer(mBytes.data(), mBytes.size());
        Open(kOpenRead);
    }
    void Close() override {
        ++mCloses;
        LRawMemory::Close();
    }
    std::string mBytes;
    int mCloses = 0;
};

// Schema resources from memory; counts the questions it is asked.
class TMemoryResources : public AResourceManager {
public:
    bool FileExists(const TString &name) override {
        // The question is recorded before it is answered, so misses count too.
        mAsked.push_back(name.ToStdString());
        return mFiles.contains(name.ToStdString());
    }
    bool FolderExists(const TString &) override { return false; }
    std::vector<TString> ListFiles(const TString &, const AFileTypes::TFileTypeMask &) override { return {}; }
    std::vector<TString> ListFolders(const TString &) override { return {}; }
    TPtr<AStreamDevice> OpenResource(const TString &name) override {
        // An unknown name throws from at(), so callers have to ask FileExists first. The device is
        // also kept here, which lets a test read its close count after the loader has let go of
        // it.
        mLastDevice = TPtr<TTextDevice>(new TTextDevice(mFiles.at(name.ToStdString())));
        return TPtr<AStreamDevice>(mLastDevice.Get());
    }
    TString GetFullPath(const TString &name) override { return name; }
    TString GetRelativeName(const TString &fullPath) override { return fullPath; }

    std::map<std::string, std::string> mFiles;
    std::vector<std::string> mAsked;
    TPtr<TTextDevice> mLastDevice;
};

TPtr<AStreamDevice> Device(const std::string &text) { return TPtr<AStreamDevice>(new TTextDevice(text)); }

// The sample holds the special forms: "Slots.3" for an indexed member, an array with its
// translator, and InternalName where the XML name differs from the class or member name.
const char *const kSchemaFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<ZorvantSchema Version=\"5\" TranslatorNumber=\"12\" ChangeCount=\"2\">\r\n"
                                "\t<FileRef>\r\n"
                                "\t\t<Path Class=\"String\" Type=\"-4\" />\r\n"
                                "\t\t<Slots.3 Class=\"Int\" Type=\"-4\" />\r\n"
                                "\t\t<Pts Class=\"Point\" Type=\"-3\" ArrayTranslator=\"PointTranslator\" />\r\n"
                                "\t</FileRef>\r\n"
                                "\t<Ext InternalName=\"TestCompound\">\r\n"
                                "\t\t<DirXml Class=\"String\" Type=\"-4\" InternalName=\"Dir\" />\r\n"
                                "\t</Ext>\r\n"
                                "</ZorvantSchema>\r\n";

// An empty XML name means that the class name also serves as the tag.
TCompoundModel Model(const char *className, const char *xmlName = "") {
    TCompoundModel model;
    model.mClassId = TClassId(TString(className));
    model.mExternalName = TString(xmlName);
    return model;
}

TEST(TDocumentSchema, IndexesKeepTheFirstModelOfAKey) {
    TDocumentSchema schema(3, 1);
    std::vector<TCompoundModel> models = {Model("Song", "SongXml"), Model("Song"), Model("Clip")};
    models[1].mKind = 7;
    schema.SetModels(std::move(models));
    // Setting models alone makes nothing findable; lookups work only after BuildIndexes.
    EXPECT_EQ(schema.FindByName(TString("Song")), nullptr);
    schema.BuildIndexes();
    ASSERT_NE(schema.FindByName(TString("Song")), nullptr);
    // Two models are named "Song" and the first one keeps the key. Its XML name is "SongXml",
    // which leaves the XML key "Song" free for the second model.
    EXPECT_EQ(schema.FindByName(TString("Song")), &schema.Models()[0]);
    EXPECT_EQ(schema.FindByXmlName(TString("SongXml")), &schema.Models()[0]);
    EXPECT_EQ(schema.FindByXmlName(TString("Song")), &schema.Models()[1]);
    EXPECT_EQ(schema.FindByXmlName(TString("Clip")), &schema.Models()[2]);
    EXPECT_EQ(schema.FindByName(TString("SongXml")), nullptr);

    // New models drop the old entries, which would point at freed models.
    schema.SetModels({Model("Other")});
    // The lookup comes before the indexes are rebuilt, so it shows that SetModels itself clears
    // them.
    EXPECT_EQ(schema.FindByName(TString("Song")), nullptr);
    schema.BuildIndexes();
    EXPECT_NE(schema.FindByName(TString("Other")), nullptr);
}

TEST(SLoadSchema, ReadsModelsMembersAndNumbers) {
    const std::unique_ptr<TDocumentSchema> schema = SLoadSchema(Device(kSchemaFile));
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->TranslatorNumber(), 12);
    EXPECT_EQ(schema->ChangeCount(), 2);
    ASSERT_EQ(schema->Models().size(), 2u);

    const TCompoundModel *fileRef = schema->FindByName(TString("FileRef"));
    ASSERT_NE(fileRef, nullptr);
    EXPECT_TRUE(fileRef->mExternalName.IsEmpty());
    ASSERT_EQ(fileRef->mMembers.size(), 3u);
    EXPECT_EQ(fileRef->mMembers[0].mName.ToStdString(), "Path");
    // The file gives only the name "String"; the reader resolves it to id 20. A class without a
    // number, such as the translator further down, keeps id 0.
    EXPECT_EQ(fileRef->mMembers[0].mClassId, TClassId(20, TString("String")));
    EXPECT_EQ(fileRef->mMembers[0].mType, -4);
    EXPECT_FALSE(fileRef->mMembers[0].mTranslatorClassId.IsValid());
    // The dot form of the tag turns into brackets, as an XML name cannot contain them.
    EXPECT_EQ(fileRef->mMembers[1].mName.ToStdString(), "Slots[3]");
    EXPECT_EQ(fileRef->mMembers[2].mTranslatorClassId, TClassId(TString("PointTranslator")));

    const TCompoundModel *test = schema->FindByXmlName(TString("Ext"));
    ASSERT_NE(test, nullptr);
    // With an InternalName the tag becomes the external name and the attribute the real one, so
    // both lookups must lead to the same model.
    EXPECT_EQ(test, schema->FindByName(TString("TestCompound")));
    ASSERT_EQ(test->mMembers.size(), 1u);
    EXPECT_EQ(test->mMembers[0].mName.ToStdString(), "Dir");
    EXPECT_EQ(test->mMembers[0].mExternalName.ToStdString(), "DirXml");
}

TEST(SLoadSchema, AcceptsVersionFourWithTheOlderTranslatorAttribute) {
    // Version 4 names the number TranslatorCount instead of TranslatorNumber. A missing
    // ChangeCount reads as 0.
    const std::unique_ptr<TDocumentSchema> schema =
        SLoadSchema(Device("<ZorvantSchema Version=\"4\" TranslatorCount=\"7\"><A/></ZorvantSchema>"));
    EXPECT_EQ(schema->TranslatorNumber(), 7);
    EXPECT_EQ(schema->ChangeCount(), 0);
    EXPECT_NE(schema->FindByName(TString("A")), nullptr);
}

// Wraps class elements in a valid root, so that a failure can come only from the body.
std::string Schema(const std::string &body) {
    return "<ZorvantSchema Version=\"5\" TranslatorNumber=\"1\">" + body + "</ZorvantSchema>";
}

TEST(TXmlSchemaParser, RefusesMalformedSchemaFiles) {
    // Each text breaks one rule, and the message part shows that it was that rule which stopped
    // the parser. Attributes are taken in a fixed order, so a Version placed second counts as
    // missing. Versions 3 and 6 lie just outside the accepted 4 and 5.
    const struct {
        std::string mText;
        const char *mMessagePart;
    } cases[] = {
        {"<Zorvant Version=\"5\" TranslatorNumber=\"1\"/>",
         "Expected 'ZorvantSchema' root node, got 'Zorvant' instead"},
        {"<ZorvantSchema TranslatorNumber=\"1\" Version=\"5\"/>", "Missing 'Version' attribute"},
        {"<ZorvantSchema Version=\"6\" TranslatorNumber=\"1\"/>", "Unsupported schema version"},
        {"<ZorvantSchema Version=\"3\" TranslatorNumber=\"1\"/>", "Unsupported schema version"},
        {"<ZorvantSchema Version=\"5\"/>", "Missing 'TranslatorNumber' attribute"},
        {"<ZorvantSchema Version=\"5\" TranslatorNumber=\"-1\"/>", "Invalid 'TranslatorNumber' value"},
        {"<ZorvantSchema Version=\"5\" TranslatorNumber=\"1\" Other=\"1\"/>", "Unknown attribute Other"},
        {"<ZorvantSchema Version=\"5\" TranslatorNumber=\"1\" ChangeCount=\"-2\"/>", "Invalid 'ChangeCount' value"},
        {Schema("<A><m Type=\"-4\"/></A>"), "Missing 'Class' attribute"},
        {Schema("<A><m Class=\"Int\"/></A>"), "Missing 'Type' attribute"},
        {Schema("<A><m Class=\"Int\" Type=\"x\"/></A>"), "Illegal type"},
        {Schema("<A><m Class=\"Int\" Type=\"1\"/></A>"), "Illegal type"},
        {Schema("<A><m Class=\"Int\" Type=\"-3\"/></A>"), "Array doesn't have an 'ArrayTranslator' attribute"},
        {Schema("<A><m Class=\"Int\" Type=\"-4\" Name=\"n\"/></A>"), "Unknown attribute 'Name'"},
        {Schema("<A><m Class=\"Int\" Type=\"-4\" InternalName=\"n\" Extra=\"e\"/></A>"), "Unknown attribute 'Extra'"},
        {Schema("<A><m.x Class=\"Int\" Type=\"-4\"/></A>"), "Illegal tag format 'm.x'"},
        {Schema("<A><m Class=\"Int\" Type=\"-4\"><x/></m></A>"), "Illegal schema structure"},
        {Schema("<A Name=\"n\"/>"), "Unknown attribute 'Name'"},
        {Schema("<A InternalName=\"n\" Extra=\"e\"/>"), "Unknown attribute 'Extra'"},
        {Schema("<A><m Class=\"Int\" Type=\"-4\"/>x<n Class=\"Int\" Type=\"-4\"/></A>"), "Unexpected character data"},
        {Schema("<\xC3\xA4/>"), "Non-Ascii characters in XML element/attribute names are not supported"},
        {"<ZorvantSchema Version=\"5\" TranslatorNumber=\"1\"><A>", "no element found"},
    };
    for (const auto &entry : cases) {
        // A parser of its own for each text keeps the error of one case out of the next.
        TPtr<TXmlSchemaParser> parser(new TXmlSchemaParser);
        parser->SetSource(Device(entry.mText));
        EXPECT_THROW(parser->ReadSchema(), TException) << entry.mText;
        EXPECT_TRUE(parser->HasError()) << entry.mText;
        // The error text stays readable after the throw. Only a part is searched for, so the
        // parser may add other details around it.
        EXPECT_NE(parser->ErrorText().ToStdString().find(entry.mMessagePart), std::string::npos)
            << entry.mText << " gave " << parser->ErrorText().ToStdString();
    }
}

TEST(TXmlSchemaParser, ReadsAttributesByPositionAndAcceptsWhiteSpaceBetweenElements) {
    TPtr<TXmlSchemaParser> parser(new TXmlSchemaParser);
    // The number " 12x" reads as 12: the leading blank is skipped and reading stops at the first
    // other character. Type 0 is accepted here, while 1 is refused as illegal elsewhere.
    parser->SetSource(Device("<ZorvantSchema Version=\"5\" TranslatorNumber=\" 12x\">\r\n\t"
                             "<A>\t\n <m.2 Class=\"Int\" Type=\"0\" /> <p Class=\"Int\" Type=\"-3\" "
                             "ArrayTranslator=\"T\" InternalName=\"q.4\"/></A></ZorvantSchema>"));
    const std::unique_ptr<TDocumentSchema> schema = parser->ReadSchema();
    EXPECT_EQ(schema->TranslatorNumber(), 12);
    EXPECT_EQ(schema->ChangeCount(), 0);
    ASSERT_EQ(schema->Models().size(), 1u);
    const auto &members = schema->Models()[0].mMembers;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].mName.ToStdString(), "m[2]");
    // Without an InternalName the tag "m.2" is the member's own name, so no external name is
    // stored. For "p" the InternalName "q.4" is converted to "q[4]" and the tag is kept beside it.
    EXPECT_TRUE(members[0].mExternalName.IsEmpty());
    EXPECT_EQ(members[0].mType, 0);
    EXPECT_EQ(members[1].mName.ToStdString(), "q[4]");
    EXPECT_EQ(members[1].mExternalName.ToStdString(), "p");
    EXPECT_EQ(members[1].mTranslatorClassId, TClassId(TString("T")));
}

// A root without children is a complete schema, not an error.
TEST(TXmlSchemaParser, AnEmptyRootGivesASchemaWithoutClasses) {
    TPtr<TXmlSchemaParser> parser(new TXmlSchemaParser);
    parser->SetSource(Device("<ZorvantSchema Version=\"5\" TranslatorNumber=\"12\"/>"));
    const std::unique_ptr<TDocumentSchema> schema = parser->ReadSchema();
    EXPECT_EQ(schema->TranslatorNumber(), 12);
    EXPECT_EQ(schema->ChangeCount(), 0);
    EXPECT_TRUE(schema->Models().empty());
}

TEST(SLoadSchema, AFileThatDoesNotParseThrowsTheDocumentError) {
    try {
        SLoadSchema(Device("<ZorvantSchema Version=\"9\" TranslatorNumber=\"1\"/>"));
        // Reached only if the call returns, which would otherwise let the test pass without
        // checking the key.
        ADD_FAILURE() << "no exception";
    } catch (const TException &exception) {
        // Callers of SLoadSchema see the general document error and not the parser's own message.
        EXPECT_EQ(exception.GetKey().ToStdString(), "sErrorDocumentCorruptWhileReading");
    }
}

std::string ReadFile(const std::string &path) {
    // Binary mode keeps the "\r\n" line ends, which the comparisons check byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TCompoundModel::TMemberModel Member(const char *name, const char *xmlName, TClassId classId, std::int32_t type,
                                    TClassId translator = TClassId()) {
    // The model stores the translator before the type, the reverse of this helper's parameters,
    // where the translator comes last so that it can be left out.
    return {TString(name), TString(xmlName), std::move(classId), std::move(translator), type};
}

TEST(SWriteSchema, WritesTheRootModelsAndMembersAsTheReaderTakesThemBack) {
    zorvant::testing::TempFolder folder;
    TDocumentSchema schema(12, 2);
    TCompoundModel fileRef = Model("FileRef");
    fileRef.mMembers = {Member("Path", "", TClassId(20, TString("String")), -4),
                        Member("Slots[3]", "", TClassId(17, TString("Int")), -4),
                        Member("Pts", "", TClassId(TString("PointArray")), -3, TClassId(TString("PointTranslator")))};
    TCompoundModel test = Model("TestCompound", "Ext");
    test.mMembers = {Member("Dir", "DirXml", TClassId(20, TString("String")), -4)};
    std::vector<TCompoundModel> models;
    models.push_back(fileRef);
    models.push_back(test);
    schema.SetModels(std::move(models));
    schema.BuildIndexes();

    // The path has no extension, and the writer adds ".txt": "12" becomes "12.txt".
    SWriteSchema(schema, folder.root() / zorvant::filesystem::path(u"12"));
    const std::string written = ReadFile(folder.file("12.txt"));
    // The text is compared whole, so tabs, the blank before "/>" and the attribute order are all
    // part of the format. "Slots[3]" goes back to "Slots.3", the reverse of what the reader does.
    EXPECT_EQ(written, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<ZorvantSchema Version=\"5\" TranslatorNumber=\"12\" ChangeCount=\"2\">\r\n"
                       "\t<FileRef>\r\n"
                       "\t\t<Path Class=\"String\" Type=\"-4\" />\r\n"
                       "\t\t<Slots.3 Class=\"Int\" Type=\"-4\" />\r\n"
                       "\t\t<Pts Class=\"PointArray\" Type=\"-3\" ArrayTranslator=\"PointTranslator\" />\r\n"
                       "\t</FileRef>\r\n"
                       "\t<Ext InternalName=\"TestCompound\">\r\n"
                       "\t\t<DirXml Class=\"String\" Type=\"-4\" InternalName=\"Dir\" />\r\n"
                       "\t</Ext>\r\n"
                       "</ZorvantSchema>\r\n");

    const std::unique_ptr<TDocumentSchema> read = SLoadSchema(Device(written));
    // Models and members are compared here; the two numbers are checked on their own below.
    EXPECT_TRUE(SSchemasEqual(schema, *read));
    EXPECT_EQ(read->TranslatorNumber(), 12);
    EXPECT_EQ(read->ChangeCount(), 2);
}

TEST(SWriteSchema, AChangeCountOfZeroOrLessIsLeftOut) {
    zorvant::testing::TempFolder folder;
    // Both values must give the same file, without a ChangeCount attribute. The reader turns the
    // missing attribute into 0, so a count of kNotAssigned would not come back as itself.
    for (const std::int32_t changeCount : {0, TDocumentSchema::kNotAssigned}) {
        TDocumentSchema schema(3, changeCount);
        schema.SetModels({Model("Empty")});
        // A path that already ends in ".txt" is used as it is. No indexes were built, so the
        // writer works from the model list alone.
        SWriteSchema(schema, folder.root() / zorvant::filesystem::path(u"s.txt"));
        EXPECT_EQ(ReadFile(folder.file("s.txt")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                  "<ZorvantSchema Version=\"5\" TranslatorNumber=\"3\">\r\n"
                                                  "\t<Empty />\r\n"
                                                  "</ZorvantSchema>\r\n");
    }
}

TEST(SWriteSchema, TheCurrentClassesSurviveTheRoundTrip) {
    SLinkRegistryOnce();
    zorvant::testing::TempFolder folder;
    // The reader takes only assigned translator numbers, as the owner of a schema file assigns them.
    TDocumentSchema current(4, 1);
    current.SetModels(SCurrentSchema()->Models());
    SWriteSchema(current, folder.root() / zorvant::filesystem::path(u"current.txt"));
    const std::unique_ptr<TDocumentSchema> read = SLoadSchema(Device(ReadFile(folder.file("current.txt"))));
    EXPECT_TRUE(SSchemasEqual(current, *read));
    // Guards against two empty schemas being found equal.
    EXPECT_NE(read->FindByName(TString("TestCompound")), nullptr);
}

TEST(SCompareWithSchemaFile, TellsMissingCorruptChangedAndSameFiles) {
    zorvant::testing::TempFolder folder;
    TDocumentSchema schema(1, 1);
    schema.SetModels({Model("A"), Model("B")});
    TDocumentSchema other(1, 1);
    other.SetModels({Model("A")});
    const zorvant::filesystem::path file = folder.root() / zorvant::filesystem::path(u"1.txt");

    // The comparison runs before anything is written, so the file does not exist yet.
    EXPECT_EQ(SCompareWithSchemaFile(schema, file), TSchemaFileState::kMissing);
    SWriteSchema(schema, file);
    EXPECT_EQ(SCompareWithSchemaFile(schema, file), TSchemaFileState::kSame);
    // The file holds A and B but this schema only A; one class less is enough to count as changed.
    EXPECT_EQ(SCompareWithSchemaFile(other, file), TSchemaFileState::kChanged);
    // The temporary stream is destroyed at the end of the statement, so the cut-off text is on
    // disk before the next comparison reads it.
    std::ofstream(folder.file("1.txt"), std::ios::binary | std::ios::trunc) << "<ZorvantSchema Version=";
    EXPECT_EQ(SCompareWithSchemaFile(schema, file), TSchemaFileState::kCorrupt);
}

// Puts the in-memory resources in place for one test and takes them out afterwards. Results are
// remembered by version name, so each test uses a name of its own and cannot be served by the
// result of another.
struct SchemaResources : ::testing::Test {
    TPtr<TMemoryResources> mResources{new TMemoryResources};
    void SetUp() override { SSetSchemaResources(TPtr<AResourceManager>(mResources.Get())); }
    void TearDown() override { SSetSchemaResources(nullptr); }
};

TEST_F(SchemaResources, AMissingVersionIsAskedForOnce) {
    EXPECT_EQ(SSchemaOfVersion(TString("missing-1")), nullptr);
    EXPECT_EQ(SSchemaOfVersion(TString("missing-1")), nullptr);
    // The second call finds the remembered miss, so the manager is asked only once. The version
    // name gets ".txt" added to form the resource name.
    EXPECT_EQ(mResources->mAsked, std::vector<std::string>{"missing-1.txt"});
}

TEST_F(SchemaResources, AVersionThatLeadsOutOfTheSchemaFolderHasNoSchema) {
    // The file does exist in the double, so the null result comes from the name being refused. The
    // empty question list shows that this happens before the manager is asked.
    mResources->mFiles["../escape.txt"] = kSchemaFile;
    EXPECT_EQ(SSchemaOfVersion(TString("../escape")), nullptr);
    EXPECT_TRUE(mResources->mAsked.empty());
}

TEST(SLoadSchemaResource, NoResourceManagerGivesNoSchema) {
    // The default manager is shared by the whole process, so it is saved here and put back at the
    // end. With neither a schema manager nor a default one, loading gives null instead of failing.
    const TPtr<AResourceManager> previous = AResourceManager::SGetDefault();
    AResourceManager::SSetDefault(nullptr);
    SSetSchemaResources(nullptr);
    EXPECT_EQ(SLoadSchemaResource(TString("any")), nullptr);
    AResourceManager::SSetDefault(previous);
}

TEST_F(SchemaResources, AVersionSchemaIsLoadedOnceAndItsDeviceClosed) {
    mResources->mFiles["found-1.txt"] = kSchemaFile;
    TDocumentSchema *schema = SSchemaOfVersion(TString("found-1"));
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->ChangeCount(), 2);
    EXPECT_EQ(mResources->mLastDevice->mCloses, 1);
    // The same pointer comes back, without a second question or load. The test does not delete it,
    // as the schema stays with the store that remembers it.
    EXPECT_EQ(SSchemaOfVersion(TString("found-1")), schema);
    EXPECT_EQ(mResources->mAsked.size(), 1u);
}

TEST_F(SchemaResources, ACorruptSchemaThrowsAndIsNotKept) {
    mResources->mFiles["corrupt-1.txt"] = "<ZorvantSchema Version=\"5\"";
    EXPECT_THROW(SSchemaOfVersion(TString("corrupt-1")), TException);
    // The device is closed even though parsing threw. Unlike a miss, the failure is not
    // remembered: the second call asks and throws again, which makes two questions.
    EXPECT_EQ(mResources->mLastDevice->mCloses, 1);
    EXPECT_THROW(SSchemaOfVersion(TString("corrupt-1")), TException);
    EXPECT_EQ(mResources->mAsked.size(), 2u);
}

TEST(SSchemasEqual, ComparesEveryModelAndMemberInOrder) {
    SLinkRegistryOnce();
    const TDocumentSchema &current = *SCurrentSchema();
    // The copy starts with the same models, so each later difference comes from the one change
    // made to it.
    auto copy = std::make_unique<TDocumentSchema>(1, 1);
    copy->SetModels(current.Models());
    EXPECT_TRUE(SSchemasEqual(current, *copy));

    std::vector<TCompoundModel> changed = current.Models();
    ASSERT_FALSE(changed.empty());
    // One extra member at the end of the last model has to be noticed, so the comparison must not
    // stop at the length of the shorter member list.
    changed.back().mMembers.push_back({TString("New"), TString(), TClassId(17, TString("Int")), TClassId(), -4});
    copy->SetModels(changed);
    EXPECT_FALSE(SSchemasEqual(current, *copy));

    changed = current.Models();
    // Here one model is missing at the end, and all the models that remain are equal.
    changed.pop_back();
    copy->SetModels(changed);
    EXPECT_FALSE(SSchemasEqual(current, *copy));
}

// Records what the message boxes showed and gives a fixed answer.
struct SchemaReactions : ::testing::Test {
    // These are static because the handler is a plain function pointer and cannot reach the
    // fixture object. They outlive each test, so SetUp resets them.
    static inline std::vector<std::string> sShown;
    static inline std::int32_t sAnswer = 0;
    TMessageHandler mPrevious = nullptr;
    bool mWasLoaded = false;

    static std::int32_t Handler(std::int32_t kind, const TString &, const TString &text, const char *, std::int32_t,
                                bool) {
        // The kind of the box is put before its text, so one comparison checks both.
        sShown.push_back(std::to_string(kind) + " " + text.ToStdString());
        return sAnswer;
    }
    void SetUp() override {
        sShown.clear();
        sAnswer = 0;
        mPrevious = SGetMessageHandler();
        SSetMessageHandler(&Handler);
        auto &store = SDebugOptions();
        mWasLoaded = store.mLoaded;
        // An option set of the test's own goes in front and the store is marked as loaded.
        // TearDown removes the front set and restores the mark, so a test must not push or pop
        // sets itself.
        store.mSets.emplace_front();
        store.mLoaded = true;
    }
    void TearDown() override {
        SSetMessageHandler(mPrevious);
        auto &store = SDebugOptions();
        store.mSets.pop_front();
        store.mLoaded = mWasLoaded;
    }
    static void Skip() { LOptionsHelper::ParseOptionText("-SkipMissingSchemaWarning"); }
};

TEST_F(SchemaReactions, PromptsShowTheirTextsUnlessTheOptionIsSet) {
    // The path contains "$2" on purpose: it has to appear unchanged in the message and not be
    // taken for a placeholder.
    SSchemaMissingPrompt(TString("/res/Schema/$2.txt"));
    SSchemaChangedPrompt();
    // The boxes differ in kind, 0 for the missing schema and 3 for the changed one. The fixture's
    // answer is 0, so the second prompt returns and the test can go on.
    EXPECT_EQ(sShown, (std::vector<std::string>{
                          "0 No schema for current version.\n\nI'll write one now (/res/Schema/$2.txt); don't forget "
                          "to add it to git and commit it.",
                          "3 Current schema has changed. Consider whether you need a document translator!\n\n"
                          "Overwrite current schema? (Click \u201CNo\u201D to exit.)"}));
}

TEST_F(SchemaReactions, TheOptionSilencesThePrompts) {
    Skip();
    SSchemaMissingPrompt(TString("x"));
    SSchemaChangedPrompt();
    // With the option set even this call returns; without it, it ends the process with code 1.
    SSchemaNotFoundFatal();
    EXPECT_TRUE(sShown.empty());
}

using SchemaReactionsDeathTest = SchemaReactions;

TEST_F(SchemaReactionsDeathTest, HardReactionsEndTheProcessWithExitCodeOne) {
    // In this style each child starts the test program afresh and runs the test again up to its
    // own statement. The child therefore has the fixture's SetUp behind it and the answer and
    // options set by the lines before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SSchemaCorruptMessage(TString("/res/s.txt")), ::testing::ExitedWithCode(1), "");
    // Answer 1 stands for "No", which makes the changed prompt end the process instead of
    // returning.
    sAnswer = 1;
    EXPECT_EXIT(SSchemaChangedPrompt(), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(SSchemaNotFoundLogExit(), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(SSchemaChangedFatal(), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(SSchemaNotFoundFatal(), ::testing::ExitedWithCode(1), "");
    Skip();
    // The corrupt message is not silenced.
    EXPECT_EXIT(SSchemaCorruptMessage(TString("/res/s.txt")), ::testing::ExitedWithCode(1), "");
}

TEST_F(SchemaReactions, AnswerYesToTheChangedPromptGoesOn) {
    sAnswer = 0;
    SSchemaChangedPrompt();
    // One message shows that the question was really asked, and getting this far shows that answer
    // 0 let the process continue.
    EXPECT_EQ(sShown.size(), 1u);
}

} // namespace
