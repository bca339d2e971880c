/*
 * Checks a resource manager that serves files below a root folder, alone and nested. The fixture
 * builds a small tree with one file outside the root and counts the messages shown, because some
 * failures show a message as well as throwing. Nested managers put their prefix before each name
 * and pass the request to their parent. Full and relative names are checked as opposite directions
 * of the same mapping.
 */
#include "appenv/ResourceManager.h"

#include "appenv/Messages.h"
#include "appenv_test_support.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"

namespace fs = zorvant::filesystem;

namespace {

// Messages shown since SetUp; the tests use it to tell failures that notify the user from those
// that just throw.
std::int32_t gShownCount = 0;

std::int32_t countingHandler(std::int32_t, const TString &, const TString &, const char *, std::int32_t, bool) {
    ++gShownCount;
    return 0;
}

class Resources : public ::testing::Test {
protected:
    // outside.txt lies next to the root, so a name that climbs out would find a real file; without
    // it the refusals could pass merely because nothing was there.
    void SetUp() override {
        mFolder = appenv_test::freshFolder();
        appenv_test::writeFile(mFolder / "outside.txt", "secret");
        appenv_test::writeFile(mFolder / "root/readme.txt", "hello");
        appenv_test::writeFile(mFolder / "root/Schema/a.xml", "<a/>");
        appenv_test::writeFile(mFolder / "root/Schema/b.txt", "b");
        appenv_test::writeFile(mFolder / "root/Schema/Deep/c.xml", "<c/>");
        mManager = TPtr<AResourceManager>(new AFileBasedResourceManager(fs::u8path((mFolder / "root").string())));
        gShownCount = 0;
        SSetMessageHandler(&countingHandler);
    }
    void TearDown() override { SSetMessageHandler(nullptr); }

    // The absolute path of a name below the root, the form that GetFullPath gives and
    // GetRelativeName takes.
    std::string full(const char *relative) { return (mFolder / "root" / relative).string(); }

    std::filesystem::path mFolder;
    TPtr<AResourceManager> mManager;
};

std::vector<std::string> utf8(const std::vector<TString> &names) {
    std::vector<std::string> result;
    for (const auto &name : names)
        result.emplace_back(name.ToUtf8().View());
    // Folder listings come in no promised order, so they are sorted before being compared.
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

TEST_F(Resources, ExistenceTests) {
    EXPECT_TRUE(mManager->FolderExists(TString(u"/")));
    EXPECT_TRUE(mManager->FileExists(TString(u"readme.txt")));
    EXPECT_TRUE(mManager->FileExists(TString(u"/Schema/a.xml")));
    EXPECT_FALSE(mManager->FileExists(TString(u"Schema")));
    EXPECT_TRUE(mManager->FolderExists(TString(u"Schema")));
    EXPECT_FALSE(mManager->FileExists(TString(u"missing.txt")));
    // A trailing slash names a folder, so asking for a file is an error: it throws and shows one
    // message, whereas a missing file is simply false.
    EXPECT_THROW(mManager->FileExists(TString(u"Schema/")), TException);
    EXPECT_EQ(gShownCount, 1);
}

TEST_F(Resources, NamesThatLeaveTheRootAreRefused) {
    // Schema/../../outside.txt goes into Schema, back to the root with the first "..", and out
    // with the second, so a look at the start of the name would not be enough.
    for (const char16_t *name : {u"../outside.txt", u"Schema/../../outside.txt", u"..", u"/../outside.txt"}) {
        SCOPED_TRACE(TString(name).ToUtf8().Data());
        // The existence tests and GetFullPath answer quietly with false or an empty string, while
        // opening and listing throw.
        EXPECT_FALSE(mManager->FileExists(TString(name)));
        EXPECT_FALSE(mManager->FolderExists(TString(name)));
        EXPECT_THROW(mManager->OpenResource(TString(name)), TException);
        EXPECT_THROW(mManager->ListFiles(TString(name), AFileTypes::TFileTypeMask::All()), TException);
        EXPECT_EQ(mManager->GetFullPath(TString(name)).Length(), 0);
    }
    // A name that merely contains dots stays inside.
    appenv_test::writeFile(mFolder / "root/..notes", "n");
    EXPECT_TRUE(mManager->FileExists(TString(u"..notes")));
}

TEST_F(Resources, ListingsAndOpening) {
    // Listings are not recursive: c.xml inside Deep appears in neither, and the names come without
    // their folder.
    EXPECT_EQ(utf8(mManager->ListFolders(TString(u"Schema"))), std::vector<std::string>{"Deep"});
    EXPECT_EQ(utf8(mManager->ListFiles(TString(u"Schema"), AFileTypes::TFileTypeMask::All())),
              (std::vector<std::string>{"a.xml", "b.txt"}));
    // An empty type mask matches no file, which is an empty list and not a failure.
    EXPECT_TRUE(mManager->ListFiles(TString(u"Schema"), AFileTypes::TFileTypeMask{}).empty());
    EXPECT_THROW(mManager->ListFolders(TString(u"Nowhere")), TException);
    EXPECT_EQ(gShownCount, 1);

    auto device = mManager->OpenResource(TString(u"Schema/a.xml"));
    char buffer[8] = {};
    std::int32_t count = 0;
    // The buffer is larger than the file, so count, here 4, says how much of it is valid.
    device->RawRead(buffer, sizeof buffer, &count);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "<a/>");
    EXPECT_THROW(mManager->OpenResource(TString()), TException);
    EXPECT_THROW(mManager->OpenResource(TString(u"Schema")), TException);
    // Still 1, from the failed listing above: a failed OpenResource throws without showing a
    // message.
    EXPECT_EQ(gShownCount, 1);
}

TEST_F(Resources, NestedManagersPrefixAndRelate) {
    // Nesting at the root adds no prefix, so the same manager comes back instead of a wrapper.
    EXPECT_EQ(AResourceManager::SCreateNested(mManager, TString(u"/")).Get(), mManager.Get());
    auto schema = AResourceManager::SCreateNested(mManager, TString(u"Schema"));
    EXPECT_NE(schema.Get(), mManager.Get());
    EXPECT_TRUE(schema->FileExists(TString(u"a.xml")));
    EXPECT_TRUE(schema->FileExists(TString(u"/a.xml")));
    EXPECT_TRUE(schema->FolderExists(TString(u"/")));
    auto deep = AResourceManager::SCreateNested(schema, TString(u"Deep"));
    EXPECT_TRUE(deep->FileExists(TString(u"c.xml")));
    EXPECT_EQ(std::string(deep->GetFullPath(TString(u"c.xml")).ToUtf8().View()), full("Schema/Deep/c.xml"));

    const auto relative = [](const TPtr<AResourceManager> &manager, const std::string &path) {
        return std::string(manager->GetRelativeName(TString::FromUtf8(path)).ToUtf8().View());
    };
    EXPECT_EQ(relative(mManager, full("Schema/a.xml")), "Schema/a.xml");
    EXPECT_EQ(relative(mManager, (mFolder / "root").string()), "/");
    EXPECT_EQ(relative(mManager, (mFolder / "outside.txt").string()), "");
    EXPECT_EQ(relative(schema, full("Schema/a.xml")), "a.xml");
    EXPECT_EQ(relative(schema, full("Schema")), "/");
    // readme.txt is inside the outer root but outside Schema, so for the nested manager it has no
    // name.
    EXPECT_EQ(relative(schema, full("readme.txt")), "");
    EXPECT_EQ(relative(deep, full("Schema/Deep/c.xml")), "c.xml");
}

TEST(AResourceManagerDefault, HoldsOneReference) {
    TPtr<AResourceManager> manager(new AFileBasedResourceManager(fs::path(u"/nonexistent")));
    AResourceManager::SSetDefault(manager);
    EXPECT_EQ(AResourceManager::SGetDefault().Get(), manager.Get());
    // One reference is held by the local pointer and one by the default. Setting the default to
    // null must give the second back, or the manager would outlive its users.
    EXPECT_EQ(manager->GetReferenceCount(), 2);
    AResourceManager::SSetDefault(nullptr);
    EXPECT_EQ(manager->GetReferenceCount(), 1);
}
