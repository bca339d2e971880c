/*
 * Reads stored values into trees of nodes and checks both the tree and how far the stream has
 * moved. The fixture writes values into a byte buffer, and a schema tells the reader how to take
 * them apart: compounds by their members, lists by ids up to an empty class id, arrays by a count,
 * byte bags by chunks. Arrays come back either packed or as element nodes, depending on the
 * registered class and the version step hooks. Comparing the final position with the buffer size
 * shows that a value was consumed exactly. The last tests cover oversized, endless and recursive
 * input.
 */
#include "document/SReadNode.h"

#include "LinkedRegistry.h"
#include "document/ACompound.h"
#include "document/LAbstractBaseType.h"
#include "document/LAbstractByteBag.h"
#include "document/LAbstractCompactArray.h"
#include "document/LAbstractListBase.h"
#include "document/SDocumentWorkHook.h"
#include "document/SMemberOffset.h"
#include "document/TDocumentNestingScope.h"
#include "document/VersionStepQueries.h"
#include "node_reading_testing.h"
#include "node_testing.h"
#include "support/address_space_limit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace node_reading_testing;
using node_testing::NodeError;

namespace {

// A registered element class that packs itself as its two int32 members "X" and "Y".
class ANodePoint : public ACompound, public IRemoteableArrayTranslator {
public:
    static TPtr<ACompound> Create() {
        // The TPtr takes hold of the object before OnCreated runs, so the object already has an
        // owner during that call.
        TPtr<ACompound> point(new ANodePoint);
        point->OnCreated();
        return point;
    }

    // Must equal the number of bytes WritePackedElement stores: two int32 values of 4 bytes.
    std::int32_t PackedElementSize() const override { return 8; }
    void WritePackedElement(void *address) const override {
        const std::int32_t values[] = {mX, mY};
        // Copied as bytes, so the target address needs no particular alignment.
        std::memcpy(address, values, sizeof values);
    }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(ANodePoint); }

    std::int32_t mX = 0;
    std::int32_t mY = 0;
};

// A registered element class without a packed form.
class ANodeLabel : public ACompound {
public:
    static TPtr<ACompound> Create() {
        TPtr<ACompound> label(new ANodeLabel);
        label->OnCreated();
        return label;
    }

    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(ANodeLabel); }
};

// Declared ahead because the description below takes this function, while the function itself adds
// members to that description.
void DefineNodePoint();

TClassDescription gNodePoint{"ANodePoint", &ANodePoint::Create, DefineNodePoint, NClassKind::kCompound};
// There is no define function, so the class is registered without members. It also lacks the
// translator interface, which keeps its arrays from being packed.
TClassDescription gNodeLabel{"ANodeLabel", &ANodeLabel::Create, nullptr, NClassKind::kCompound};

void DefineNodePoint() {
    // The member offsets are measured on a real object, so one is made just for this. The order of
    // the two calls, X before Y, matches the schema model and the packed layout.
    const ANodePoint sample;
    TClassDescription::AddMember(gNodePoint, -1, -1, SMemberOffset(sample, &ANodePoint::mX), "mX", nullptr,
                                 SBaseTypeClassId<int>(), NClassKind::kBaseValue, 0);
    TClassDescription::AddMember(gNodePoint, -1, -1, SMemberOffset(sample, &ANodePoint::mY), "mY", nullptr,
                                 SBaseTypeClassId<int>(), NClassKind::kBaseValue, 0);
}

TClassDescription *ANodePoint::ClassDescription() const { return &gNodePoint; }
TClassDescription *ANodeLabel::ClassDescription() const { return &gNodeLabel; }

// Used as a version step hook: it claims that a step rewrites whatever class is asked about, which
// rules out packed arrays.
bool EveryClassIsTranslated(const TClassId &) { return true; }

int gNodesAnnounced = 0;
// The count is never reset here, so a test must set it to 0 before it reads.
std::intptr_t CountNode(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
    ++gNodesAnnounced;
    return 0;
}

// The cast is unchecked: the node must be a base value that holds an int.
int IntOf(LAbstractNode *node) { return static_cast<LAbstractBaseType *>(node)->GetValue<int>(); }

std::vector<std::string> MemberNames(const LAbstractNode &node) {
    std::vector<std::string> names;
    for (const LAbstractNode::TMember *member : node.Members())
        names.push_back(member->Name().ToStdString());
    return names;
}

class ReadNode : public ::testing::Test {
protected:
    void SetUp() override { SLinkRegistryOnce(); }
    // The hooks outlive a single test, so both are cleared here. This also happens when an
    // assertion ends a test early, and later tests then start without them.
    void TearDown() override {
        NDocumentVersions::SSetVersionStepHooks({});
        SSetDocumentStepHook(nullptr);
    }

    TStoredValues mValues;
    // The models cover the cases that decide how a value is read: "Unregistered" has a model but
    // no registered class, "NodeLabel" has a class that cannot be packed, and "NodePoint" mirrors
    // the registered class that can. "Weird" has a kind the reader does not know.
    std::unique_ptr<TDocumentSchema> mSchema = Schema(
        {Model("Outer", NClassKind::kCompound, {{"Count", SBaseTypeClassId<int>()}, {"Inner", Class("Inner")}}),
         Model("Inner", NClassKind::kCompound, {{"Name", SBaseTypeClassId<TString>()}}),
         Model("Empty", NClassKind::kCompound),
         Model("NodePoint", NClassKind::kCompound, {{"X", SBaseTypeClassId<int>()}, {"Y", SBaseTypeClassId<int>()}}),
         Model("NodeLabel", NClassKind::kCompound), Model("Unregistered", NClassKind::kCompound),
         Model("Points", NClassKind::kArray), Model("Ints", NClassKind::kList), Model("Blob", NClassKind::kByteBag),
         Model("Weird", 7)});

    TPtr<LAbstractNode> Read(const char *className) {
        // Asking for the reader starts again at the first byte, so each call reads the buffer from
        // its beginning. Tests that read several values in a row keep the stream instead.
        return SReadNode(mValues.Reader(), Class(className), mSchema.get());
    }
    // An array of count elements of which the first points are stored as the points (1, 2), (3, 4)
    // and so on; the rest store nothing.
    void WritePoints(std::int32_t points, std::int32_t count, const TClassId &element) {
        // An array is stored as its count, its element class once, and then the elements without
        // ids.
        mValues.Write(count, element);
        for (std::int32_t i = 0; i < points; ++i)
            mValues.Write(2 * i + 1, 2 * i + 2);
    }
};

TEST_F(ReadNode, BaseTypeValuesAreReadAsTheirTypeWrites) {
    const int elements[] = {5, -6};
    const TArray<int> numbers(elements, 2);
    mValues.Write(42, TString("Bass"), TBasicRect<int>(1, 2, 3, 4), numbers, Class("Outer"));
    ABinStream &stream = mValues.Reader();
    // The argument serves only to name the type T. The stream is shared by the calls, so they must
    // come in the order in which the values were written.
    const auto read = [&]<class T>(T) {
        const TPtr<LAbstractNode> node = SReadNode(stream, SBaseTypeClassId<T>(), mSchema.get());
        return static_cast<LAbstractBaseType *>(node.Get())->GetValue<T>();
    };
    EXPECT_EQ(read(0), 42);
    EXPECT_EQ(read(TString()), TString("Bass"));
    EXPECT_EQ(read(TBasicRect<int>()), TBasicRect<int>(1, 2, 3, 4));
    const TArray<int> array = read(TArray<int>());
    ASSERT_EQ(array.Size(), 2);
    EXPECT_EQ(array[1], -6);
    EXPECT_EQ(read(TClassId()), Class("Outer"));
    // Ending exactly at the last byte shows that no type read too few or too many bytes.
    EXPECT_EQ(mValues.Position(), static_cast<std::int64_t>(mValues.mDevice->mBytes.size()));
}

TEST_F(ReadNode, CompoundReadsItsMembersInModelOrderAndEmptyModelsReadNothing) {
    // Outer takes the 3 for Count, and then Inner takes the string for its Name. Neither compound
    // stores a header of its own.
    mValues.Write(3, TString("Lead"));
    const TPtr<LAbstractNode> outer = Read("Outer");
    EXPECT_EQ(outer->Kind(), NNodeKind::kCompound);
    EXPECT_EQ(MemberNames(*outer), (std::vector<std::string>{"Count", "Inner"}));
    EXPECT_EQ(IntOf(outer->Member("Count")), 3);
    EXPECT_EQ(static_cast<LAbstractBaseType *>(outer->NodeAtPath("Inner/Name"))->GetValue<TString>(), TString("Lead"));
    // Compound members are told apart by name; ids are stored for list elements, so here they stay
    // 0.
    for (const LAbstractNode::TMember *member : outer->Members())
        EXPECT_EQ(member->Id(), 0);

    const TPtr<LAbstractNode> empty = Read("Empty");
    EXPECT_TRUE(empty->Members().IsEmpty());
    // The reader started over for this call, so position 0 means that the empty compound took no
    // byte.
    EXPECT_EQ(mValues.Position(), 0);
}

TEST_F(ReadNode, ListKeepsTheStoredIdsAndRaisesItsNextIdPastThem) {
    // The stored next id 7 comes first. Each element then gives its class, its id and its value:
    // id 3 with 30, and id 9 with 90. The empty class id ends the list.
    mValues.Write(7, SBaseTypeClassId<int>(), 3, 30, SBaseTypeClassId<int>(), 9, 90, TClassId());
    const TPtr<LAbstractNode> list = Read("Ints");
    EXPECT_EQ(list->Kind(), NNodeKind::kList);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(IntOf(list->ElementById(3)), 30);
    EXPECT_EQ(IntOf(list->ElementById(9)), 90);
    // The stored 7 would hand out an id below the 9 already in use, so the list continues at 9 + 1
    // = 10.
    EXPECT_EQ(list->NextId(), 10);
    EXPECT_EQ(mValues.Position(), static_cast<std::int64_t>(mValues.mDevice->mBytes.size()));
}

TEST_F(ReadNode, EmptyListIsItsNextIdAndTheEmptyClassId) {
    mValues.Write(5, TClassId());
    const TPtr<LAbstractNode> list = Read("Ints");
    EXPECT_EQ(list->Count(), 0);
    // With no element to raise it, the stored next id is kept as it is.
    EXPECT_EQ(list->NextId(), 5);
    EXPECT_EQ(mValues.Position(), static_cast<std::int64_t>(mValues.mDevice->mBytes.size()));
}

TEST_F(ReadNode, ByteBagRecordsWhereItsChunksStartAndPassesOverThem) {
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    // The 99 moves the bag away from offset 0, so that its recorded position can be told from a
    // default. The bag is a chunk of 4 bytes, a chunk of 2 bytes and a size of 0 that ends it. The
    // 77 is a marker behind it.
    mValues.Write(99, 4);
    mValues.mWriter->WriteRaw(bytes, 4);
    mValues.Write(2);
    mValues.mWriter->WriteRaw(bytes + 4, 2);
    mValues.Write(0, 77);
    ABinStream &stream = mValues.Reader();
    stream.SkipValue(NBaseTypeId::kInt);
    const TPtr<LAbstractNode> bag = SReadNode(stream, Class("Blob"), mSchema.get());
    EXPECT_EQ(bag->Kind(), NNodeKind::kByteBag);
    // The position is that of the first chunk size, just after the 4 bytes of the skipped int. The
    // chunk data itself is not read into the node.
    EXPECT_EQ(static_cast<LAbstractByteBag *>(bag.Get())->Position(), 4);
    int after = 0;
    stream.Read(after);
    // Reading the marker shows that the stream stands right after the closing 0, past both chunks.
    EXPECT_EQ(after, 77);
}

TEST_F(ReadNode, ArrayOfAClassNoStepRewritesComesBackPacked) {
    WritePoints(2, 2, Class("NodePoint"));
    const TPtr<LAbstractNode> array = Read("Points");
    ASSERT_NE(dynamic_cast<LAbstractCompactArray *>(array.Get()), nullptr);
    EXPECT_EQ(array->Kind(), NNodeKind::kArray);
    EXPECT_EQ(array->ClassId(), Class("Points"));
    // A packed array has no element nodes, so its elements are counted by Count and reached
    // through CompactData.
    EXPECT_TRUE(array->Members().IsEmpty());
    ASSERT_EQ(array->Count(), 2);
    std::int32_t packed[4] = {};
    // Two elements of 8 bytes fill the four int32 values: X and Y of the first point, then those
    // of the second.
    std::memcpy(packed, array->CompactData(), sizeof packed);
    EXPECT_EQ(std::vector<int>(packed, packed + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(mValues.Position(), static_cast<std::int64_t>(mValues.mDevice->mBytes.size()));
}

TEST_F(ReadNode, ArrayKeepsElementNodesWhenAStepRewritesTheClassOrItCannotBePacked) {
    const auto readsNodes = [this](const char *element, std::int32_t count) {
        // The lambda runs several times in one test, so what the previous run wrote must go first.
        mValues.Clear();
        // Points store two ints each. The other element classes have no members in the schema, so
        // for them the count is written and no element bytes follow.
        WritePoints(std::string(element) == "NodePoint" ? count : 0, count, Class(element));
        const TPtr<LAbstractNode> array = Read("Points");
        EXPECT_EQ(dynamic_cast<LAbstractCompactArray *>(array.Get()), nullptr) << element;
        EXPECT_EQ(array->Count(), count) << element;
        for (const LAbstractNode::TMember *member : array->Members())
            EXPECT_EQ(member->Id(), 0);
        EXPECT_EQ(mValues.Position(), static_cast<std::int64_t>(mValues.mDevice->mBytes.size()));
        return array;
    };
    // Not registered, and registered without a translator: the class cannot be packed.
    readsNodes("Unregistered", 3);
    readsNodes("NodeLabel", 2);

    NDocumentVersions::TVersionStepHooks hooks;
    // The same class came back packed in the test before; the hook is the one thing that now keeps
    // it as nodes.
    hooks.mIsTranslatedClass = &EveryClassIsTranslated;
    NDocumentVersions::SSetVersionStepHooks(hooks);
    // The path picks the element at index 1, which is the point (3, 4), and then its Y, so the
    // value is 4.
    EXPECT_EQ(IntOf(readsNodes("NodePoint", 2)->NodeAtPath("1/Y")), 4);
}

TEST_F(ReadNode, EveryNodeIsAnnouncedToTheWorkHookBeforeItIsRead) {
    SSetDocumentStepHook(&CountNode);
    gNodesAnnounced = 0;
    mValues.Write(3, TString("Lead"));
    Read("Outer");
    // The four nodes are Outer, Count, Inner and Name: base values are announced as well as
    // compounds.
    EXPECT_EQ(gNodesAnnounced, 4);
}

TEST_F(ReadNode, CorruptValuesFailWithTheirDocumentError) {
    struct Case {
        const char *mClass;
        std::function<void()> mWrite;
        std::string mError;
    };
    const std::vector<Case> cases = {
        {"Weird", [] {}, "Unknown compound type: Weird"},
        {"Nowhere", [] {}, "Missing compound model for class \"Nowhere\""},
        // A null element class fails even when there is no element to read.
        {"Points", [this] { mValues.Write(0, TClassId()); }, "ClassId Invalid"},
    };
    for (const Case &c : cases) {
        mValues.Clear();
        c.mWrite();
        EXPECT_EQ(NodeError([&] { Read(c.mClass); }), c.mError) << c.mClass;
    }
    // The message gives the id in hexadecimal: 25 is 0x19.
    EXPECT_EQ(NodeError([&] { SReadNode(mValues.Reader(), TClassId(25, TString()), mSchema.get()); }),
              "Unknown base type id 0x19");
}

// Crafted documents as an attacker writes them, each read under a limited address space: every one
// ends in its document error, never in a crash or an allocation the input does not back.
TEST_F(ReadNode, HostileDocumentsEndInTheirDocumentErrorWithinTheMemoryBound) {
    struct Case {
        const char *mName;
        const char *mClass;
        std::function<void(TStoredValues &)> mWrite;
        std::string mError;
    };
    // Taken from the function that words the error, so the test does not depend on the text or on
    // the depth limit.
    const std::string nesting = SDocumentNestingError().ToStdString();
    const std::string pastEnd = "Encountered array longer than the rest of the document.";
    // The counts are far larger than the bytes that follow them. For the packed points, 0x10000000
    // elements of 8 bytes would need 0x80000000 bytes, one more than a signed 32-bit size can
    // hold, while a single point is stored.
    const std::vector<Case> cases = {
        // A model that holds itself reads without a byte.
        {"self-holding compound", "Loop", [](TStoredValues &) {}, "Class \"Loop\" holds itself"},
        {"self-holding through another", "Ping", [](TStoredValues &values) { values.Write(1); },
         "Class \"Ping\" holds itself"},
        {"lists nested 200,000 deep", "Nest",
         [](TStoredValues &values) {
             // Each round opens a list with next id 0 and starts an element that is itself such a
             // list, so the next round continues inside it. The one empty class id after the loop
             // closes the innermost list; reading has to stop at the nesting limit long before
             // that.
             for (int level = 0; level < 200000; ++level)
                 values.Write(0, Class("Nest"), level);
             values.Write(0, TClassId());
         },
         nesting},
        {"string of 0x30000000 units", "String", [](TStoredValues &values) { values.Write(0x30000000); },
         "Encountered string longer than the rest of the document."},
        {"Array32 of 0x1FFFFFFF", "Array32", [](TStoredValues &values) { values.Write(0x1FFFFFFF, 1); }, pastEnd},
        {"ArrayU8 of 0x7FFFFFFF", "ArrayU8", [](TStoredValues &values) { values.Write(0x7FFFFFFF, 1); }, pastEnd},
        {"ArrayBool of 0x7FFFFFFF", "ArrayBool", [](TStoredValues &values) { values.Write(0x7FFFFFFF, 1); }, pastEnd},
        // Elements that store no bytes count as one byte each.
        {"array of 2^31-1 empty elements", "Points",
         [](TStoredValues &values) { values.Write(0x7FFFFFFF, Class("Empty")); }, pastEnd},
        {"packed array past the end", "Points",
         [](TStoredValues &values) { values.Write(0x10000000, Class("NodePoint"), 1, 2); }, pastEnd},
    };
    // Loop holds itself directly. Ping reads its Count, enters Pong and there meets Ping again,
    // which fails before a second Count is needed; that is why its case writes a single int.
    std::unique_ptr<TDocumentSchema> schema = Schema(
        {Model("Loop", NClassKind::kCompound, {{"Self", Class("Loop")}}),
         Model("Ping", NClassKind::kCompound, {{"Count", SBaseTypeClassId<int>()}, {"Pong", Class("Pong")}}),
         Model("Pong", NClassKind::kCompound, {{"Ping", Class("Ping")}}), Model("Nest", NClassKind::kList),
         Model("Empty", NClassKind::kCompound),
         Model("NodePoint", NClassKind::kCompound, {{"X", SBaseTypeClassId<int>()}, {"Y", SBaseTypeClassId<int>()}}),
         Model("Points", NClassKind::kArray)});
    for (const Case &c : cases) {
        // The values are built and read under the limit, and the error text comes back as a string
        // to be compared outside it.
        const std::string outcome = zorvant::testing::RunWithLimitedAddressSpace([&] {
            TStoredValues values;
            values.mDevice->mKnownSize = true;
            c.mWrite(values);
            TClassId type;
            // Set by name because the cases mix base types such as "String" and "Array32" with
            // classes of the schema.
            type.SetName(TString(c.mClass));
            return NodeError([&] { SReadNode(values.Reader(), type, schema.get()); });
        });
        EXPECT_EQ(outcome, c.mError) << c.mName;
    }
}

// A compound class may come again below itself once a list or array stands between: that value can
// end.
TEST_F(ReadNode, AClassMayHoldItselfThroughAListOrArray) {
    std::unique_ptr<TDocumentSchema> schema = Schema(
        {Model("Tree", NClassKind::kCompound, {{"Value", SBaseTypeClassId<int>()}, {"Children", Class("Trees")}}),
         Model("Trees", NClassKind::kList)});
    // Tree 1 holding a list with Tree 2, whose list is empty.
    mValues.Write(1, 0, Class("Tree"), 4, 2, 0, TClassId(), TClassId());
    const TPtr<LAbstractNode> tree = SReadNode(mValues.Reader(), Class("Tree"), schema.get());
    // The 0 in the path is the index of the element, whose stored id is 4.
    EXPECT_EQ(IntOf(tree->NodeAtPath("Children/0/Value")), 2);
    EXPECT_EQ(tree->NodeAtPath("Children/0/Children")->Count(), 0);
    EXPECT_EQ(mValues.Position(), static_cast<std::int64_t>(mValues.mDevice->mBytes.size()));
}

} // namespace
