/*
 * Checks how a metadata extractor is found for a compound class. A lookup starts at the class's
 * description and climbs through its bases until one has an extractor, so a registration serves
 * derived classes too. Test extractors are recognised by a tag they return as the metadata
 * version, and a counter tells when one is destroyed. Most tests use a registry of their own; the
 * last three go through the process-wide one, which SExtractCompoundMetadata consults.
 */
#include "document/TCompoundMetadataExtractorRegistry.h"

#include "document/ATestCompound.h"
#include "document/LinkedRegistry.h"
#include "document/TClassDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ol = zorvant::oxil_library;

namespace {

// Three classes in a line, Deep above Derived above Base, give the lookup several steps to climb.
// The descriptions carry a leading "A" that lookups leave out: "AExtractedDeep" is found as
// "ExtractedDeep".
TClassDescription gExtractedBase{"AExtractedBase", nullptr, nullptr, NClassKind::kCompound};
TClassDescription gExtractedDerived{"AExtractedDerived", nullptr, nullptr, NClassKind::kCompound, &gExtractedBase};
TClassDescription gExtractedDeep{"AExtractedDeep", nullptr, nullptr, NClassKind::kCompound, &gExtractedDerived};

TClassId Class(const char *name) { return TClassId(0, TString(name)); }

// Answers a change set carrying its tag as the metadata version, and counts its own end.
class TTaggedExtractor : public TForgetable, public ICompoundMetadataExtractor {
public:
    // The counter is borrowed, so it must outlive the extractor, which writes to it in its
    // destructor.
    TTaggedExtractor(std::int32_t tag, int *ended = nullptr) : mTag(tag), mEnded(ended) {}
    ~TTaggedExtractor() override {
        if (mEnded != nullptr)
            ++*mEnded;
    }
    ol::MetadataChanges Extract(const ACompound &) override {
        ol::MetadataChanges changes;
        changes.mMdVersion = mTag;
        return changes;
    }

private:
    std::int32_t mTag;
    int *mEnded;
};

TCompoundMetadataExtractor Tagged(std::int32_t tag, int *ended = nullptr) {
    // One object fills both halves of the pair, since it is a TForgetable and the extractor
    // interface at once.
    auto *extractor = new TTaggedExtractor(tag, ended);
    return {extractor, extractor};
}

// Only passed through to the extractor, which never looks at it.
const ACompound &SomeCompound() {
    // The static pointer keeps the compound alive after the function returns, so the reference
    // stays usable in later calls.
    static const TPtr<ATestCompound> compound = ATestCompound::Create();
    return *compound;
}

// Answers 0 when no extractor was found and -1 when one was found but set no version. Tags in the
// tests are therefore positive, so neither case can pass for a match.
std::int32_t TagOf(const TCompoundMetadataExtractor &extractor) {
    return extractor ? extractor->Extract(SomeCompound()).mMdVersion.value_or(-1) : 0;
}

class CompoundMetadataExtractors : public ::testing::Test {
protected:
    void SetUp() override { SLinkRegistryOnce(); }
    // The fixture is built anew for each test, so registrations made here do not reach the next
    // one.
    TCompoundMetadataExtractorRegistry mRegistry;
};

TEST_F(CompoundMetadataExtractors, AnEmptyRegistryFindsNone) {
    for (const char *name : {"Compound", "TestCompound", "ExtractedDeep", "NotRegistered"})
        EXPECT_FALSE(mRegistry.FindExtractor(Class(name))) << name;
}

// "ExtractedDeep" needs the longest climb: through Derived and Base up to "Compound", where tag 1
// is registered.
TEST_F(CompoundMetadataExtractors, TheRootsExtractorServesEveryRegisteredClass) {
    mRegistry.RegisterExtractor(Class("Compound"), Tagged(1));
    for (const char *name : {"Compound", "TestCompound", "FileRef", "ListBase", "ByteBag", "ExtractedDeep"})
        EXPECT_EQ(TagOf(mRegistry.FindExtractor(Class(name))), 1) << name;
}

TEST_F(CompoundMetadataExtractors, TheNearestBaseWithAnExtractorWins) {
    mRegistry.RegisterExtractor(Class("Compound"), Tagged(1));
    mRegistry.RegisterExtractor(Class("ExtractedBase"), Tagged(2));
    mRegistry.RegisterExtractor(Class("ExtractedDeep"), Tagged(3));
    // "ExtractedDerived" has no extractor of its own and takes 2 from its base, not 3 from the
    // class below it. "TestCompound" lies outside that line and falls through to the root's 1.
    const std::vector<std::pair<const char *, std::int32_t>> cases = {
        {"ExtractedDeep", 3}, {"ExtractedDerived", 2}, {"ExtractedBase", 2}, {"TestCompound", 1}};
    for (const auto &[name, tag] : cases)
        EXPECT_EQ(TagOf(mRegistry.FindExtractor(Class(name))), tag) << name;
}

TEST_F(CompoundMetadataExtractors, AClassTheClassRegistryDoesNotKnowHasNone) {
    // An extractor under the unknown name itself is not found either: the walk starts at the class's
    // description.
    mRegistry.RegisterExtractor(Class("Compound"), Tagged(1));
    mRegistry.RegisterExtractor(Class("Unregistered"), Tagged(2));
    EXPECT_FALSE(mRegistry.FindExtractor(Class("Unregistered")));
    // Names are matched with their case, so "compound" does not reach the extractor of "Compound".
    // The default class id has no name to look up at all.
    EXPECT_FALSE(mRegistry.FindExtractor(Class("compound")));
    EXPECT_FALSE(mRegistry.FindExtractor(TClassId()));
}

TEST_F(CompoundMetadataExtractors, TheFirstRegistrationStays) {
    int ended = 0;
    mRegistry.RegisterExtractor(Class("ExtractedBase"), Tagged(1));
    mRegistry.RegisterExtractor(Class("ExtractedBase"), Tagged(2, &ended));
    // The refused extractor is destroyed during the second call already; the registry does not
    // hold on to it.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(TagOf(mRegistry.FindExtractor(Class("ExtractedBase"))), 1);
}

TEST_F(CompoundMetadataExtractors, WithoutAnExtractorASavedDocumentGetsAnEmptyChangeSet) {
    // A missing extractor is no error: the caller gets a change set without changes. This relies
    // on nothing being registered process-wide for "TestCompound" or its bases.
    EXPECT_TRUE(SExtractCompoundMetadata(SomeCompound(), Class("TestCompound")).empty());
}

TEST_F(CompoundMetadataExtractors, TheProcessWideRegistryExtracts) {
    // This registration outlives the test. It is made on "ExtractedDerived", so it reaches
    // "ExtractedDeep" below but not "ExtractedBase" above, which still yields an empty change set.
    SCompoundMetadataExtractorRegistry()->RegisterExtractor(Class("ExtractedDerived"), Tagged(7));
    EXPECT_EQ(SExtractCompoundMetadata(SomeCompound(), Class("ExtractedDeep")).mMdVersion, 7);
    EXPECT_TRUE(SExtractCompoundMetadata(SomeCompound(), Class("ExtractedBase")).empty());
}

// In a child process, as the release ends the process-wide registry for good.
TEST_F(CompoundMetadataExtractors, ReleasingTheRegistryLetsGoOfItsExtractors) {
    // The child reports only through its exit code, so the checks are folded into one result.
    // While "held" keeps the registry alive, the extractor still answers 5 and its counter is 0.
    // Dropping "held" raises the counter to 1, and from then on the accessor is empty and
    // extraction gives an empty change set.
    EXPECT_EXIT(
        {
            int ended = 0;
            SCompoundMetadataExtractorRegistry()->RegisterExtractor(Class("ExtractedBase"), Tagged(5, &ended));
            TInterfacePair<ICompoundMetadataExtractorRegistry> held = SCompoundMetadataExtractorRegistry();
            SReleaseCompoundMetadataExtractorRegistry();
            const bool keptWhileHeld = ended == 0 && TagOf(held->FindExtractor(Class("ExtractedBase"))) == 5;
            held = {};
            const bool endedWithRegistry = ended == 1;
            const bool emptyAfterwards = !SCompoundMetadataExtractorRegistry() &&
                                         SExtractCompoundMetadata(SomeCompound(), Class("ExtractedBase")).empty();
            std::exit(keptWhileHeld && endedWithRegistry && emptyAfterwards ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
