/*
 * Checks browser ids, URIs of a scheme and a path with an optional relative path after the hash
 * sign, from parsing and building to copying and appending. Tables of cases cover the rules for
 * escapes, separators and invalid text, and for the names that the child makers choose. The last
 * two tests look at what start-up has built before main: the fixed library ids and the record of
 * the steps that ran.
 */
#include "shared/oxil-library/browser_id.h"

#include "diagnostics/log_startup.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/StartupSteps.h"
#include "shared/system/TPerformanceMeter.h"
#include "shared/system/TimerDispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace zorvant::oxil_library;

TEST(BrowserId, BuildersMakeQueryAndViewUris) {
    EXPECT_EQ(makeQueryBrowserId("Samples").str(), "query:Samples");
    const BrowserId view = makeViewBrowserId("X-Drums");
    EXPECT_EQ(view.str(), "view:X-Drums");
    EXPECT_EQ(view.scheme(), "view");
    EXPECT_EQ(view.path(), "X-Drums");
    // The space is escaped in the text form; decodedRelPath undoes such escapes for the part after
    // the hash.
    EXPECT_EQ(makeQueryBrowserId("a b").str(), "query:a%20b");
    EXPECT_TRUE(view.isValid());
    EXPECT_FALSE(view.hasRelPath());
}

// What an id text parses to, and the relative path after each child is appended in turn.
struct RelPathCase {
    const char *text;
    bool valid;
    // Not the same as a non-empty relPath: a text that ends in the hash has a relative path, which
    // is empty.
    bool hasRelPath;
    const char *relPath;
    std::vector<std::string> children;
    const char *relPathAfter;
};

TEST(BrowserId, ParsesTheTextAndAppendsChildren) {
    // A colon joins a child to a relative path that is present, even an empty one. So
    // "query:Sounds" plus Bass gives "Bass", while "query:Sounds#" plus A gives ":A". An escaped
    // colon decodes to the same sign, as in "a:b:c d". Invalid ids ignore the children.
    const RelPathCase cases[] = {
        {"query:Sounds", true, false, "", {"Bass", "Sub"}, "Bass:Sub"},
        {"query:Sounds#Bass%20Guitar", true, true, "Bass Guitar", {"Fx"}, "Bass Guitar:Fx"},
        {"query:Sounds#", true, true, "", {"A"}, ":A"},
        {"userfolder:Mine#a%3Ab", true, true, "a:b", {"c d"}, "a:b:c d"},
        {"color:3", true, false, "", {""}, ""},
        {"view:X-Plugins#%41%6a", true, true, "Aj", {}, "Aj"},
        {"view://host/x", false, false, "", {"A"}, ""},
        {"view:", false, false, "", {"A"}, ""},
        {"View:x", false, false, "", {"A"}, ""},
        {"ftp:x", false, false, "", {"A"}, ""},
        {"", false, false, "", {"A"}, ""},
        // The URI grammar refuses a malformed escape, so these are no ids at all.
        {"query:Sounds#%zz", false, false, "", {"A"}, ""},
        {"query:Sounds#%4", false, false, "", {"A"}, ""},
    };
    for (const RelPathCase &c : cases) {
        SCOPED_TRACE(c.text);
        BrowserId id{std::string(c.text)};
        EXPECT_EQ(id.isValid(), c.valid);
        EXPECT_EQ(id.hasRelPath(), c.hasRelPath);
        EXPECT_EQ(id.decodedRelPath(), c.relPath);
        EXPECT_EQ(id.decodedRelPath(), c.relPath); // from the cache, or decoded again when malformed
        for (const std::string &name : c.children)
            id.appendChild(name);
        EXPECT_EQ(id.decodedRelPath(), c.relPathAfter);
        // Appending an empty name counts as well: "color:3" then has a relative path although its
        // text is still empty.
        EXPECT_EQ(id.hasRelPath(), c.hasRelPath || (c.valid && !c.children.empty()));
    }
}

TEST(BrowserId, CopiesAreDeepAndMovedFromIdsAreInvalid) {
    BrowserId source("query:Sounds#Bass");
    source.appendChild("Sub");
    BrowserId copy(source);
    EXPECT_TRUE(copy.hasRelPath());
    EXPECT_EQ(copy.decodedRelPath(), "Bass:Sub");
    // Changing the copy must leave the source alone, which the check of the source after it
    // confirms.
    copy.appendChild("Fx");
    EXPECT_EQ(copy.decodedRelPath(), "Bass:Sub:Fx");
    EXPECT_EQ(source.decodedRelPath(), "Bass:Sub");
    // child returns a new id and leaves its parent as it was, unlike appendChild, which changes
    // the id itself.
    EXPECT_EQ(source.child("Kick").decodedRelPath(), "Bass:Sub:Kick");
    EXPECT_EQ(source.decodedRelPath(), "Bass:Sub");

    BrowserId moved(std::move(source));
    EXPECT_EQ(moved.decodedRelPath(), "Bass:Sub");
    EXPECT_FALSE(source.isValid()); // NOLINT(bugprone-use-after-move): a moved-from id is defined
    EXPECT_FALSE(source.hasRelPath());
    EXPECT_EQ(source.decodedRelPath(), "");
    // On a moved-from id this does nothing, just as on any other invalid id.
    source.appendChild("A");
    EXPECT_EQ(source.decodedRelPath(), "");
    const BrowserId copyOfEmpty(source);
    EXPECT_FALSE(copyOfEmpty.isValid());
}

struct EntryCase {
    std::int32_t type;
    EntryId id;
    const char *relPath;
};

TEST(BrowserId, TheEntryMakerNamesEntriesKnownOnlyByTheirFileId) {
    const BrowserId parent("query:Sounds#Bass");
    // The file id replaces the name when the first number is 0, the second is not 0 and the type
    // is none of 2, 9, 29 and 31. So type 3 with {0, 42} gives FileId_42, whereas {1, 42} and {0,
    // 0} keep Kick. Negative ids are written with their sign.
    const EntryCase cases[] = {
        {3, {0, 42}, "Bass:FileId_42"},  {3, {0, -5}, "Bass:FileId_-5"},  {2, {0, 42}, "Bass:Kick"},
        {9, {0, 42}, "Bass:Kick"},       {29, {0, 42}, "Bass:Kick"},      {31, {0, 42}, "Bass:Kick"},
        {32, {0, 42}, "Bass:FileId_42"}, {-1, {0, 42}, "Bass:FileId_42"}, {3, {1, 42}, "Bass:Kick"},
        {3, {0, 0}, "Bass:Kick"},
    };
    const ChildBrowserIdMaker entryMaker = makeEntryBrowserId(parent);
    const ChildBrowserIdMaker childMaker = makeChildBrowserId(parent);
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(entryMaker(EntryType{c.type}, c.id, "Kick").decodedRelPath(), c.relPath);
        // The plain child maker takes the same arguments but uses the name for every row.
        EXPECT_EQ(childMaker(EntryType{c.type}, c.id, "Kick").decodedRelPath(), "Bass:Kick");
    }
    EXPECT_EQ(parent.decodedRelPath(), "Bass");
}

TEST(BrowserId, EntryTypeGroups) {
    std::vector<std::int32_t> groupA, groupB;
    // The range starts at -1 and runs past the highest member found, so a value wrongly let in at
    // either end would show in the lists.
    for (std::int32_t type = -1; type <= 40; ++type) {
        if (isEntryTypeGroupA(EntryType{type}))
            groupA.push_back(type);
        if (isEntryTypeGroupB(EntryType{type}))
            groupB.push_back(type);
    }
    EXPECT_EQ(groupA, (std::vector<std::int32_t>{0, 6, 8}));
    EXPECT_EQ(groupB, (std::vector<std::int32_t>{1, 2, 4, 11, 12}));
}

TEST(BrowserId, TheLibraryIdsExistInOrderBeforeMain) {
    const auto &queries = libraryQueryIds();
    // Stops the test on a wrong size, before the element at index 8 is read.
    ASSERT_EQ(queries.size(), 18u);
    EXPECT_EQ(queries.front().str(), "query:AudioFx");
    EXPECT_EQ(queries[8].str(), "query:OxilPacks");
    EXPECT_EQ(queries.back().str(), "query:UserLibrary");
    const auto &views = libraryViewIds();
    ASSERT_EQ(views.size(), 13u);
    EXPECT_EQ(views.front().str(), "view:X-AudioFx");
    EXPECT_EQ(views.back().str(), "view:X-Modulators");
}

TEST(BrowserId, TheLinkedStartUpStepsRanOnceInTheirOrder) {
    // Reading each layer's step links it into this program; the document layer is not part of it.
    ASSERT_TRUE(STimerDispatcher());
    ASSERT_TRUE(SMemoryLog());
    EXPECT_GT(kMsPerTick, 0.0);
    EXPECT_STREQ(NTexts::ACommonTexts::sControlOk.Key(), "sControlOk");
    const std::vector<TStartupStep> expected = {
        TStartupStep::kEmptyStringBuffer,      TStartupStep::kThreadStateSlot,
        TStartupStep::kRegisteredTexts,        TStartupStep::kEarlyMemoryLog,
        TStartupStep::kAssertionHandler,       TStartupStep::kEarlyBoundTimerDispatcher,
        TStartupStep::kPerformanceCounterBase, TStartupStep::kBrowserIds};
    // Comparing the whole record catches a missing step, a repeated one and a changed order alike.
    EXPECT_EQ(SStartupRecord(), expected);
}

} // namespace
