/*
 * Pins how a set of metadata changes is recorded, sorted, applied, derived and printed. The
 * recording calls keep the list in a fixed order, with deletions ahead of additions, and drop
 * changes that another one already covers. applyMetadataChanges turns stored metadata and such a
 * list into new metadata, and diffMetadata goes the other way, from the new and old metadata to
 * the list between them. Several tests fill mChanges directly to reach states that the recording
 * calls would merge or refuse.
 */
#include "library/metadata_changes.h"

#include "assertion_report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zorvant::oxil_library {
namespace {

// Keys by their registry flags.
const MetadataKeyId kKeyword = keyId("Keyw");     // text, several values, transient
const MetadataKeyId kUserKeyword = keyId("UKey"); // text, several values, kept
const MetadataKeyId kVendor = keyId("vend");      // text, several values, transient
const MetadataKeyId kTitle = keyId("titl");       // text, several values, transient
const MetadataKeyId kProtected = keyId("FoPr");   // integer, one value, transient
const MetadataKeyId kFactory = keyId("ZrFS");     // integer, several values, transient
const MetadataKeyId kForceDpi = keyId("PxFD");    // integer, one value, kept

// These builders spell out expected changes. The values are held as sets, so their order in a
// literal does not matter and duplicates collapse.
MetadataValues ints(std::initializer_list<int64_t> values) { return MetadataIntValues(values); }
MetadataValues texts(std::initializer_list<std::string> values) { return MetadataStringValues(values); }
MetadataChange add(MetadataKeyId key, MetadataValues values) { return AddValuesToKey{key, std::move(values)}; }
MetadataChange remove(MetadataKeyId key, MetadataValues values) { return DeleteValuesFromKey{key, std::move(values)}; }
MetadataChange removeKey(MetadataKeyId key) { return DeleteAllForKey{key}; }

using Changes = std::vector<MetadataChange>;

TEST(MetadataChanges, AdditionsMergePerKey) {
    MetadataChanges changes;
    changes.addIntValue(kFactory, 2).addIntValue(kFactory, 1).addIntValue(kFactory, 2);
    changes.addStringValue(kKeyword, "b").addStringValue(kKeyword, "a");
    // The keyword change comes first although it was recorded last: additions are ordered by key
    // id, and 'K' is below 'Z' in the leading byte.
    EXPECT_EQ(changes.mChanges, (Changes{add(kKeyword, texts({"a", "b"})), add(kFactory, ints({1, 2}))}));
}

// Unlike additions, deletions for one key are not merged into one change: each value gets its own,
// and a repeated value adds nothing.
TEST(MetadataChanges, DeletionsAreSingleValuesAndNotRepeated) {
    MetadataChanges changes;
    changes.deleteIntValue(kFactory, 1).deleteIntValue(kFactory, 1);
    EXPECT_EQ(changes.mChanges, (Changes{remove(kFactory, ints({1}))}));
    changes.deleteIntValue(kFactory, 2);
    EXPECT_EQ(changes.mChanges, (Changes{remove(kFactory, ints({1})), remove(kFactory, ints({2}))}));
}

// Each row starts from one existing change and then deletes "x" for the key. A deletion is left
// out when a wider deletion covers it, or when "x" is also being added, since the addition would
// put it back anyway.
TEST(MetadataChanges, DeletionCoveredByAnExistingChangeIsNotRecorded) {
    struct Case {
        const char *what;
        Changes before;
        MetadataKeyId key;
        bool recorded;
    };
    const std::vector<Case> cases = {
        {"addition of the value", {add(kKeyword, texts({"x"}))}, kKeyword, false},
        {"addition of another value", {add(kKeyword, texts({"y"}))}, kKeyword, true},
        {"addition for another key", {add(kVendor, texts({"x"}))}, kKeyword, true},
        {"delete all for the key", {removeKey(kKeyword)}, kKeyword, false},
        {"delete all for another key", {removeKey(kVendor)}, kKeyword, true},
        {"delete all", {DeleteAll{}}, kUserKeyword, false},
        {"delete all transient keys, transient key", {DeleteAllTransientKeys{}}, kKeyword, false},
        {"delete all transient keys, kept key", {DeleteAllTransientKeys{}}, kUserKeyword, true},
        {"unregistered keys count as transient", {DeleteAllTransientKeys{}}, keyId("zzzz"), false},
    };
    for (const Case &c : cases) {
        MetadataChanges changes;
        // Set directly, so the starting list is exactly the one in the row.
        changes.mChanges = c.before;
        changes.deleteStringValue(c.key, "x");
        // Checks the size alone: one more change if the deletion was recorded, none if it was
        // covered.
        EXPECT_EQ(changes.mChanges.size(), c.before.size() + (c.recorded ? 1 : 0)) << c.what;
    }
}

// Within one set an addition wins over a deletion of the same value, whichever call came first.
// The recorded lists differ, though: add then delete leaves one change, delete then add leaves
// two.
TEST(MetadataChanges, AddThenDeleteKeepsTheValueAndDeleteThenAddToo) {
    const MetadataStringValues x{"x"};
    MetadataChanges addFirst;
    addFirst.addStringValue(kKeyword, "x").deleteStringValue(kKeyword, "x");
    EXPECT_EQ(addFirst.mChanges, (Changes{add(kKeyword, texts({"x"}))}));
    EXPECT_EQ(applyMetadataChanges(Metadata(), addFirst).stringValues(kKeyword), x);

    MetadataChanges deleteFirst;
    deleteFirst.deleteStringValue(kKeyword, "x").addStringValue(kKeyword, "x");
    EXPECT_EQ(deleteFirst.mChanges, (Changes{remove(kKeyword, texts({"x"})), add(kKeyword, texts({"x"}))}));
    Metadata stored;
    stored.addStringValue(kKeyword, "x");
    // The deletion takes the stored "x" away and the addition behind it restores it; applied in
    // the opposite order the value would be lost.
    EXPECT_EQ(applyMetadataChanges(stored, deleteFirst).stringValues(kKeyword), x);
}

// The kind of change decides first: delete all, delete transient keys, delete a key, delete a
// value, add. Then comes the key id, then the values, with integers before texts and sets compared
// element by element, so {1} < {1, 5} < {2}.
TEST(MetadataChanges, SortOrder) {
    const MetadataKeyId j = keyId("AAAA");
    const MetadataKeyId k = keyId("BBBB");
    Changes changes = {add(k, texts({"a"})), add(k, ints({2})),        remove(k, ints({1})),
                       add(k, ints({1, 5})), DeleteAllTransientKeys{}, add(k, ints({1})),
                       removeKey(k),         add(j, texts({"z"})),     removeKey(j),
                       DeleteAll{},          remove(j, texts({"b"}))};
    sortMetadataChanges(changes);
    EXPECT_EQ(changes, (Changes{DeleteAll{}, DeleteAllTransientKeys{}, removeKey(j), removeKey(k),
                                remove(j, texts({"b"})), remove(k, ints({1})), add(j, texts({"z"})), add(k, ints({1})),
                                add(k, ints({1, 5})), add(k, ints({2})), add(k, texts({"a"}))}));

    // The kind outranks the key: the deletions lead even though the addition was listed first.
    Changes mixed = {add(k, ints({1})), remove(k, ints({1})), removeKey(j)};
    sortMetadataChanges(mixed);
    EXPECT_EQ(mixed, (Changes{removeKey(j), remove(k, ints({1})), add(k, ints({1}))}));
}

TEST(MetadataChanges, DeleteAllForKey) {
    MetadataChanges changes;
    changes.addStringValue(kKeyword, "a").deleteStringValue(kKeyword, "b").deleteStringValue(kVendor, "v");
    // The deletion of "b" is absorbed by the wider one for its key, while the addition of "a" and
    // the deletion for the other key stay.
    changes.deleteAllFor(kKeyword);
    EXPECT_EQ(changes.mChanges,
              (Changes{removeKey(kKeyword), remove(kVendor, texts({"v"})), add(kKeyword, texts({"a"}))}));
    Metadata stored;
    stored.addStringValue(kKeyword, "b").addStringValue(kKeyword, "c");
    // "b" and "c" were stored and both go, then "a" is added, so a key-wide deletion together with
    // additions replaces the values of a key.
    EXPECT_EQ(applyMetadataChanges(stored, changes).stringValues(kKeyword), (MetadataStringValues{"a"}));

    // Repeating the call changes nothing; the list still has its three changes.
    changes.deleteAllFor(kKeyword);
    EXPECT_EQ(changes.mChanges.size(), 3u);
}

// A key-wide deletion is dropped when a wider one already reaches the key. Deleting the transient
// keys does not reach the kept key, so that one still needs its own change.
TEST(MetadataChanges, DeleteAllForKeyAfterAWiderDeletion) {
    MetadataChanges all;
    all.deleteAll().deleteAllFor(kUserKeyword);
    EXPECT_EQ(all.mChanges, (Changes{DeleteAll{}}));

    MetadataChanges transient;
    transient.deleteAllTransientKeys().deleteAllFor(kKeyword);
    EXPECT_EQ(transient.mChanges, (Changes{DeleteAllTransientKeys{}}));
    transient.deleteAllFor(kUserKeyword);
    EXPECT_EQ(transient.mChanges, (Changes{DeleteAllTransientKeys{}, removeKey(kUserKeyword)}));
}

// Deleting everything makes the narrower deletions pointless, so they are removed. Additions stay,
// because they take effect after it.
TEST(MetadataChanges, DeleteAllKeepsOnlyAdditions) {
    MetadataChanges changes;
    changes.mChanges = {DeleteAllTransientKeys{}, removeKey(kVendor), remove(kKeyword, texts({"k"})),
                        add(kTitle, texts({"x"}))};
    changes.deleteAll();
    EXPECT_EQ(changes.mChanges, (Changes{DeleteAll{}, add(kTitle, texts({"x"}))}));
    changes.deleteAll();
    EXPECT_EQ(changes.mChanges.size(), 2u);
}

// Of six changes, the two deletions for transient keys are absorbed and one new change is
// recorded, which leaves five. Deletions for the kept key stay because the new change does not
// reach it. An existing delete all does not suppress the new change, unlike in deleteAllFor.
TEST(MetadataChanges, DeleteAllTransientKeysKeepsKeptKeysAndAnExistingDeleteAll) {
    MetadataChanges changes;
    changes.mChanges = {DeleteAll{},
                        removeKey(kUserKeyword),
                        removeKey(kVendor),
                        remove(kKeyword, texts({"k"})),
                        remove(kUserKeyword, texts({"u"})),
                        add(kTitle, texts({"x"}))};
    changes.deleteAllTransientKeys();
    EXPECT_EQ(changes.mChanges, (Changes{DeleteAll{}, DeleteAllTransientKeys{}, removeKey(kUserKeyword),
                                         remove(kUserKeyword, texts({"u"})), add(kTitle, texts({"x"}))}));
    changes.deleteAllTransientKeys();
    EXPECT_EQ(changes.mChanges.size(), 5u);
}

// The old values come before the new ones in the arguments. An empty new set becomes one key-wide
// deletion instead of a deletion per value.
TEST(MetadataChanges, ValueDiff) {
    MetadataChanges emptied;
    emptied.diffIntValues(kFactory, {1, 2}, {});
    EXPECT_EQ(emptied.mChanges, (Changes{removeKey(kFactory)}));

    MetadataChanges changed;
    // 2 is in both sets and produces no change; 1 and 5 become separate deletions, and 3, 6 and 7
    // share one addition.
    changed.diffIntValues(kFactory, {1, 2, 5}, {2, 3, 6, 7});
    EXPECT_EQ(changed.mChanges,
              (Changes{remove(kFactory, ints({1})), remove(kFactory, ints({5})), add(kFactory, ints({3, 6, 7}))}));

    MetadataChanges same;
    same.diffStringValues(kKeyword, {"a", "b"}, {"a", "b"});
    EXPECT_TRUE(same.empty());
}

TEST(MetadataChanges, ApplyingAdditions) {
    Metadata stored;
    stored.addIntValue(kProtected, 1).addIntValue(kFactory, 1);
    MetadataChanges changes;
    changes.mChanges = {add(kProtected, ints({3, 7})), add(kFactory, ints({3, 7}))};
    const Metadata result = applyMetadataChanges(stored, changes);
    // A key with one value is overwritten, and of several added values the greatest stays: 1 with
    // {3, 7} gives 7. A key with several values takes the union, {1, 3, 7}.
    EXPECT_EQ(result.intValues(kProtected), (MetadataIntValues{7}));
    EXPECT_EQ(result.intValues(kFactory), (MetadataIntValues{1, 3, 7}));

    // An addition without values neither clears the stored value of a single-valued key nor
    // creates an entry for a missing key.
    changes.mChanges = {add(kProtected, ints({})), add(kKeyword, texts({}))};
    EXPECT_EQ(applyMetadataChanges(stored, changes), stored);

    // A single-valued text key takes the greatest value byte-wise.
    changes.mChanges = {add(keyId("Anno"), texts({"B", "a"}))};
    // 'B' is 0x42 and 'a' is 0x61, so "a" is the greater text.
    EXPECT_EQ(applyMetadataChanges(Metadata(), changes).stringValues(keyId("Anno")), (MetadataStringValues{"a"}));
}

TEST(MetadataChanges, ApplyingDeletions) {
    Metadata stored;
    stored.addIntValue(kFactory, 1).addStringValue(kKeyword, "k").addStringValue(kUserKeyword, "u");
    stored.mMdVersion = 4;
    stored.mFileType = keyId("wav ");

    MetadataChanges changes;
    changes.mChanges = {remove(kFactory, ints({1})), remove(kTitle, texts({"t"}))};
    Metadata result = applyMetadataChanges(stored, changes);
    // Removing the last value removes the key itself rather than leaving an empty set, and
    // deleting from a key that was not stored does not create it.
    EXPECT_FALSE(result.mValues.contains(kFactory));
    EXPECT_FALSE(result.mValues.contains(kTitle));
    // The two left are the keyword and the user keyword; deleting the transient keys below then
    // leaves the user keyword alone.
    EXPECT_EQ(result.mValues.size(), 2u);

    changes.mChanges = {DeleteAllTransientKeys{}};
    result = applyMetadataChanges(stored, changes);
    EXPECT_EQ(result.mValues.size(), 1u);
    EXPECT_TRUE(result.mValues.contains(kUserKeyword));

    changes.mChanges = {DeleteAll{}};
    // The version carried by the changes replaces the stored 4. No file type is set on them, so
    // the stored one survives even a delete all.
    changes.mMdVersion = 7;
    result = applyMetadataChanges(stored, changes);
    EXPECT_TRUE(result.mValues.empty());
    EXPECT_EQ(result.mMdVersion, 7);
    EXPECT_EQ(result.mFileType, keyId("wav "));
}

TEST(MetadataChanges, DiffOfEqualMetadataIsEmpty) {
    Metadata metadata;
    metadata.addStringValue(kKeyword, "k").addIntValue(kProtected, 1);
    metadata.mMdVersion = 3;
    EXPECT_TRUE(diffMetadata(metadata, metadata).empty());
}

// The new metadata is the first argument and the old the second. A type that is gone yields no
// change, so applying the difference keeps the old type; a type that appears is recorded.
TEST(MetadataChanges, DiffDoesNotRecordLosingTheFileType) {
    Metadata oldMetadata;
    oldMetadata.mFileType = keyId("wav ");
    EXPECT_TRUE(diffMetadata(Metadata(), oldMetadata).empty());
    EXPECT_EQ(diffMetadata(oldMetadata, Metadata()).mFileType, keyId("wav "));
}

TEST(MetadataChanges, DiffRemovesAKeyThatIsGone) {
    Metadata oldMetadata;
    oldMetadata.addStringValue(kVendor, "v");
    // One key-wide deletion is enough; the lost value "v" is not listed.
    EXPECT_EQ(diffMetadata(Metadata(), oldMetadata).mChanges, (Changes{removeKey(kVendor)}));
}

// What the library relies on: the stored difference turns the old metadata into the new one.
TEST(MetadataChanges, DiffAppliedToOldGivesNew) {
    // The three samples differ in ways that need different changes: a and b share one keyword and
    // differ in another, while a and c hold different values for the single-valued kForceDpi and
    // overlapping sets for kFactory.
    Metadata a;
    a.addStringValue(kKeyword, "a").addStringValue(kKeyword, "b").addIntValue(kFactory, 1).addIntValue(kForceDpi, 0);
    a.mMdVersion = 2;
    a.mFileType = keyId("wav ");
    Metadata b;
    b.addStringValue(kKeyword, "b")
        .addStringValue(kKeyword, "c")
        .addStringValue(kVendor, "v")
        .addIntValue(kProtected, 9);
    b.mMdVersion = 3;
    b.mFileType = keyId("aif ");
    Metadata c;
    c.addIntValue(kFactory, 1).addIntValue(kFactory, 2).addIntValue(kForceDpi, 1);
    // Each pair is {new, old}. Most appear in both directions, so that values which are added one
    // way are deleted the other way, and empty metadata stands on either side once.
    const std::vector<std::pair<Metadata, Metadata>> pairs = {{a, b},          {b, a},          {a, c}, {c, a},
                                                              {Metadata(), a}, {a, Metadata()}, {b, c}};
    for (const auto &[newMetadata, oldMetadata] : pairs) {
        const Metadata result = applyMetadataChanges(oldMetadata, diffMetadata(newMetadata, oldMetadata));
        EXPECT_EQ(result.mValues, newMetadata.mValues);
        EXPECT_EQ(result.mMdVersion, newMetadata.mMdVersion);
        // A new state without a file type is skipped, because the difference does not record
        // losing one and the result keeps the old type.
        if (newMetadata.mFileType != kNoFileType) {
            EXPECT_EQ(result.mFileType, newMetadata.mFileType);
        }
    }
}

TEST(MetadataChanges, TextForm) {
    MetadataChanges changes;
    changes.addIntValue(kFactory, 1).addIntValue(kFactory, 2).addIntValue(kProtected, 10);
    // The first two deletions concern transient keys, so the last call absorbs them and they are
    // absent from the expected text.
    changes.deleteStringValue(kKeyword, "b").deleteAllFor(kVendor).deleteAllTransientKeys();
    // Inserted by hand, since deleteAll() would remove the deletion of the transient keys that
    // should be printed as well.
    changes.mChanges.insert(changes.mChanges.begin(), DeleteAll{});
    std::ostringstream stream;
    printMetadataChanges(stream, changes, "\n  ");
    // The separator stands before each change, including the first. A single value is printed bare
    // and several in brackets. The key is shown as a number and as its four characters, so 0x46
    // 0x6f 0x50 0x72 reads FoPr.
    EXPECT_EQ(stream.str(), "\n  delete all"
                            "\n  delete all transient keys"
                            "\n  add 10 to 0x466f5072 (FoPr)"
                            "\n  add [1, 2] to 0x5a724653 (ZrFS)");

    std::ostringstream kept;
    printMetadataChanges(kept, MetadataChanges().deleteAllFor(kUserKeyword).deleteStringValue(kTitle, "b"), ";");
    EXPECT_EQ(kept.str(), ";delete all for 0x554b6579 (UKey);delete 'b' from 0x7469746c (titl)");
}

TEST(MetadataChanges, DeletionRequests) {
    MetadataChanges changes;
    addDeletionRequest(changes, DeleteStringValuesRequest{kKeyword, {TString(""), TString("a")}});
    addDeletionRequest(changes, DeleteAllValuesRequest{kVendor});
    // Requests are recorded through the same ordering: the key-wide deletion was asked for last
    // but comes first.
    EXPECT_EQ(changes.mChanges, (Changes{removeKey(kVendor), remove(kKeyword, texts({"a"}))}));
}

TEST(MetadataChanges, MoveAssignmentTakesEverything) {
    MetadataChanges source;
    source.addStringValue(kKeyword, "a");
    source.mMdVersion = 5;
    MetadataChanges target;
    // The target gets a file type and a change of its own, so anything the assignment failed to
    // replace would show up below.
    target.mFileType = keyId("wav ");
    target.deleteAll();
    target = std::move(source);
    EXPECT_EQ(target.mMdVersion, 5);
    EXPECT_FALSE(target.mFileType);
    EXPECT_EQ(target.mChanges, (Changes{add(kKeyword, texts({"a"}))}));
    EXPECT_TRUE(source.mChanges.empty());
}

TEST(MetadataChanges, EmptyVariantsThrow) {
    MetadataChanges changes;
    // A default-constructed change holds no alternative, and sorting, applying and recording each
    // have to look inside it, so each of them throws.
    changes.mChanges = {add(kKeyword, texts({"a"})), MetadataChange()};
    EXPECT_THROW(sortMetadataChanges(changes.mChanges), estd::bad_variant_access);
    EXPECT_THROW(applyMetadataChanges(Metadata(), changes), estd::bad_variant_access);
    EXPECT_THROW(changes.deleteAllFor(kVendor), estd::bad_variant_access);

    // A deletion of the other value type for the key throws and leaves the set as it was.
    MetadataChanges mixed;
    // Recording does not check the value type against the registry: kFactory is an integer key,
    // yet a text deletion is accepted. The clash appears when the next deletion is compared with
    // it.
    mixed.deleteStringValue(kFactory, "a");
    EXPECT_THROW(mixed.deleteIntValue(kFactory, 1), estd::bad_variant_access);
    EXPECT_EQ(mixed.mChanges, (Changes{remove(kFactory, texts({"a"}))}));
}

// Mixing value types in additions for one key ends the process, whereas the same mix in deletions
// throws. The statement runs in a child process, and the reporting call inside it sends the
// assertion text to stderr, where the pattern is matched.
TEST(MetadataChangesDeathTest, InconsistentChangesEndTheProcess) {
    EXPECT_DEATH(reportAssertionsToStderr(); MetadataChanges().addStringValue(kKeyword, "a").addIntValue(kKeyword, 1),
                                             "estd::holds_alternative<std::set<T>>\\(pChange->mValues\\)");

    MetadataChanges unknownKey;
    // Applying an addition needs a registered key, although recording a deletion accepts an
    // unregistered one and treats it as transient.
    unknownKey.mChanges = {add(keyId("zzzz"), texts({"a"}))};
    EXPECT_DEATH(reportAssertionsToStderr(); applyMetadataChanges(Metadata(), unknownKey), "ASSERT 'key'");

    MetadataChanges wrongType;
    wrongType.mChanges = {add(kKeyword, ints({1}))};
    EXPECT_DEATH(reportAssertionsToStderr();
                 applyMetadataChanges(Metadata(), wrongType), "key.mType == metadataValueType\\(addChange.mValues\\)");
    // The type of a deletion is checked even when the metadata holds nothing to delete.
    wrongType.mChanges = {remove(kKeyword, ints({1}))};
    EXPECT_DEATH(reportAssertionsToStderr();
                 applyMetadataChanges(Metadata(), wrongType), "key.mType == metadataValueType\\(valChange.mValues\\)");
}

} // namespace
} // namespace zorvant::oxil_library
