/*
 * Drives a list of compounds through insertion, removal, assignment and its binary, text, XML and
 * node forms, and checks element order, ids and the next id after each. Elements enter through the
 * iteration strategy, where each takes the list's forced id or else its next id. A recording list
 * and a compound that holds one act as roots, so the tests can see which object hears about a
 * child. Input that a normal write would not give, such as repeated ids or extreme nesting, is put
 * together by hand.
 */
#include "document/AListBase.h"

#include "compound_testing.h"
#include "document/ABinStream.h"
#include "document/ATextStream.h"
#include "document/AXmlStream.h"
#include "document/LAbstractListBase.h"
#include "document/SCheckClassInSchema.h"
#include "document/SMemberOffset.h"
#include "document/TAListIterationStrategy.h"
#include "document/TDocumentNestingScope.h"
#include "node_testing.h"
#include "support/address_space_limit.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace compound_testing;
using document_testing::ErrorOf;
using document_testing::TByteDevice;
using node_testing::NodeError;

// A list of held compounds that records what its root hears; it refuses file references.
// Class ids of this version have no padding byte.
constexpr int kDocumentVersion = 12049;

class ATestItems : public AListBase {
public:
    static TPtr<ATestItems> Create() { return TPtr<ATestItems>(new ATestItems); }

    // Loading from nodes asks this before it takes an element, and a refusal surfaces there as
    // "Illegal class of list member (FileRef)".
    bool IsLegalElementClass(const TClassDescription &elementClass) const override {
        return elementClass.ClassId().Name() != TString("FileRef");
    }
    void ChildAdded(ACompound &child) override { mHeard.push_back("added " + ValueOf(child)); }
    void ChildRemoved(ACompound &child) override { mHeard.push_back("removed " + ValueOf(child)); }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }

    // The cast is unchecked, so the child must be an ACmpHeld.
    static std::string ValueOf(ACompound &child) { return std::to_string(static_cast<ACmpHeld &>(child).mValue); }

    std::vector<std::string> mHeard;
};

// The list adds no members of its own, hence the null define function; what it stores comes from
// the list base description. The class is registered as ATestItems but is known in class ids and
// stored text as TestItems.
TClassDescription gItems{"ATestItems", [] { return TPtr<ACompound>(ATestItems::Create()); }, nullptr, NClassKind::kList,
                         &SListBaseDescription()};

TClassDescription *ATestItems::ClassDescription() const { return &gItems; }

// A compound that holds a list as a member and hears, as the root, what enters and leaves it.
class AItemsHolder : public ACompound {
public:
    // Member initializers run before the constructor body, so mpItems already holds its list when
    // the glues are linked.
    AItemsHolder() { LinkMemberGlues(); }
    static TPtr<AItemsHolder> Create() { return TPtr<AItemsHolder>(new AItemsHolder); }

    ATestItems &Items() const { return static_cast<ATestItems &>(*mpItems.Child()); }
    void ChildAdded(ACompound &child) override { mHeard.push_back("added " + ATestItems::ValueOf(child)); }
    void ChildRemoved(ACompound &child) override { mHeard.push_back("removed " + ATestItems::ValueOf(child)); }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }

    AMemberBase mpItems{ATestItems::Create()};
    std::vector<std::string> mHeard;
};

// Declared ahead because the description needs the function's address while the function body
// needs the description.
void DefineItemsHolder();

TClassDescription gItemsHolder{"AItemsHolder", [] { return TPtr<ACompound>(AItemsHolder::Create()); },
                               DefineItemsHolder, NClassKind::kCompound};

void DefineItemsHolder() {
    // The sample exists just to measure where mpItems lies inside an object. The member is
    // registered as mpItems and appears as Items in paths and stored text.
    const AItemsHolder sample;
    TClassDescription::AddMember(gItemsHolder, -1, -1, SMemberOffset(sample, &AItemsHolder::mpItems), "mpItems",
                                 nullptr, TClassId(TString("TestItems")), NClassKind::kList, 0);
}

TClassDescription *AItemsHolder::ClassDescription() const { return &gItemsHolder; }

TPtr<ACmpHeld> Held(int value, const char *label = "") {
    TPtr<ACmpHeld> held = ACmpHeld::Create();
    held->mValue = value;
    held->mLabel = TString(label);
    return held;
}

// A null position means the end of the list, so elements added this way keep the order of the
// calls.
void Add(AListBase &list, int value, const char *label = "") {
    TAListIterationStrategy::Instance().InsertBefore(list, nullptr, TPtr<ACompound>(Held(value, label)));
}

// "id:value" per element, then "next=" the next id.
std::string Shape(const AListBase &list) {
    std::string shape;
    for (const AListMember *member : list.Elements())
        shape += std::to_string(member->Id()) + ":" + ATestItems::ValueOf(*member->Child()) + " ";
    return shape + "next=" + std::to_string(list.NextId());
}

std::string TextOf(ACompound &list, bool writeIds) {
    TPtr<TByteDevice> device = TByteDevice::Make();
    TPtr<ATextStream> stream(new ATextStream);
    // The reference count lives in the device itself, so a second TPtr made from the raw pointer
    // shares ownership with the first instead of starting a count of its own.
    stream->SetDevice(TPtr<AStreamDevice>(device.Get()));
    stream->SetUtf8();
    // With ids the text carries the next id and each element's id; without them a later read has
    // to count ids from 0.
    stream->SetWriteIds(writeIds);
    list.WriteText(*stream);
    return device->Text();
}

void ReadText(ACompound &list, const std::string &text) {
    TPtr<ATextStream> reader(new ATextStream);
    // The temporary pointer from MakeText is gone after this statement; the reader's own reference
    // keeps the device alive for the read below.
    reader->SetDevice(TPtr<AStreamDevice>(TByteDevice::MakeText(text).Get()));
    list.ReadText(*reader);
}

class AListBaseTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so in the first test to run mList is
    // created before the registry is linked.
    void SetUp() override { SLinkRegistryOnce(); }

    TPtr<ATestItems> mList = ATestItems::Create();
};

TEST_F(AListBaseTest, ForcedIdsLastOneInsertionAndNeverLowerTheNextId) {
    struct Case {
        int next;
        int forced;
        int id;
        int nextAfter;
    };
    // A forced id of -1 means none is set. The next id becomes the larger of its old value and the
    // new id plus one: 5 with forced 9 gives id 9 and next 10, 12 with forced 9 stays at 12, and 3
    // without a forced id gives id 3 and next 4.
    for (const Case &c : {Case{5, 9, 9, 10}, Case{12, 9, 9, 12}, Case{3, -1, 3, 4}}) {
        TPtr<ATestItems> list = ATestItems::Create();
        list->SetNextId(c.next);
        list->SetForcedId(c.forced);
        Add(*list, 1);
        EXPECT_EQ(list->Elements().First()->Id(), c.id) << c.next << "/" << c.forced;
        EXPECT_EQ(list->NextId(), c.nextAfter) << c.next << "/" << c.forced;
        EXPECT_EQ(list->ForcedId(), -1);
    }
}

TEST_F(AListBaseTest, StrategyInsertsAtPositionsRemovesAndTellsTheRoot) {
    const TAListIterationStrategy &strategy = TAListIterationStrategy::Instance();
    Add(*mList, 10);
    Add(*mList, 20);
    strategy.InsertBefore(*mList, mList->Elements().Last(), TPtr<ACompound>(Held(15)));
    strategy.InsertAfter(*mList, mList->Elements().Last(), TPtr<ACompound>(Held(30)));
    // Ids follow the order of insertion and the sequence follows position: 10 and 20 took ids 0
    // and 1, then 15 went in before 20 with id 2.
    EXPECT_EQ(Shape(*mList), "0:10 2:15 1:20 3:30 next=4");

    // This extra reference keeps the element alive past Remove, so the test can see its holder
    // cleared and the list's reference given back.
    TPtr<ACmpHeld> kept(static_cast<ACmpHeld *>(mList->Elements().First()->Child()));
    strategy.Remove(*mList, mList->Elements().First());
    EXPECT_EQ(kept->Holder(), nullptr);
    EXPECT_EQ(kept->GetReferenceCount(), 1);
    Add(*mList, 40);
    // Id 0 became free with the removal but is not handed out again; the new element gets 4.
    EXPECT_EQ(Shape(*mList), "2:15 1:20 3:30 4:40 next=5");
    EXPECT_EQ(mList->mHeard,
              (std::vector<std::string>{"added 10", "added 20", "added 15", "added 30", "removed 10", "added 40"}));

    const AListMember *third = mList->GlueOfId(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Name(), TString("3"));
    EXPECT_EQ(third->Owner(), mList.Get());
    // Leads from the child back to the list node that holds it, the reverse of Child().
    EXPECT_EQ(strategy.NodeOfChild(*third->Child()), third);
    EXPECT_EQ(strategy.TypeOf(*third).Name(), TString("CmpHeld"));
    EXPECT_EQ(mList->ElementOfIdText(TString("4")), mList->GlueOfId(4)->Child());
    EXPECT_EQ(mList->ElementOfIdText(TString("7")), nullptr);

    mList->Clear();
    // Clearing keeps the next id, so ids of removed elements stay retired. The four removals bring
    // the six messages heard so far to ten.
    EXPECT_EQ(Shape(*mList), "next=5");
    EXPECT_EQ(mList->mHeard.size(), 10u);
}

TEST_F(AListBaseTest, BinaryEndsWithTheEmptyClassIdAndReadsBack) {
    // The forced 2 lies below the next id 4, so the first element gets 2 and leaves 4 for the
    // second, which moves the next id to 5.
    mList->SetNextId(4);
    mList->SetForcedId(2);
    Add(*mList, 7, "a");
    Add(*mList, -1, "b");
    const std::vector<std::uint8_t> bytes = BinaryOf(*mList);
    ASSERT_GE(bytes.size(), 2u);
    // An empty class id takes the place of a further element and tells the reader to stop, since
    // no element count is stored.
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);

    TPtr<ATestItems> read = ATestItems::Create();
    // This element must be gone after the read, which shows that reading replaces the contents
    // instead of appending to them.
    Add(*read, 99);
    TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(TByteDevice::Make(bytes).Get()), 0));
    // The list's bytes hold no version, so the reader must be told it before it meets a class id.
    stream->SetVersion(kDocumentVersion);
    read->ReadBinary(*stream, nullptr);
    EXPECT_EQ(Shape(*read), "2:7 4:-1 next=5");
    EXPECT_EQ(static_cast<ACmpHeld *>(read->GlueOfId(4)->Child())->mLabel, TString("b"));
    // The read must also consume the closing class id, or whatever follows a list in a larger
    // document would be read from the wrong place.
    EXPECT_EQ(stream->Position(), static_cast<long long>(bytes.size()));
}

TEST_F(AListBaseTest, UnknownAndAbstractClassesAreCorruptDocuments) {
    // NoSuchClass is not registered at all, while ListBase is a known class that cannot be
    // instantiated; both end in the same message.
    for (const char *name : {"NoSuchClass", "ListBase"}) {
        TPtr<TByteDevice> device = TByteDevice::Make();
        {
            TPtr<ABinStream> writer(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
            // The order is that of a stored list: next id, then the class and id of the first
            // element. No members follow, because the read must fail at the class.
            writer->Write(3);
            writer->Write(TClassId(TString(name)));
            writer->Write(0);
        }
        device->SetPosition(0);
        TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
        stream->SetVersion(kDocumentVersion);
        EXPECT_EQ(NodeError([&] { mList->ReadBinary(*stream, nullptr); }),
                  "Unknown class \"" + std::string(name) + "\" found");
    }
}

// A stored list as its elements' ids make it: the stored next id, then per element its class, its id
// and its members, in binary or in text with ids.
std::vector<std::uint8_t> StoredBinaryList(std::int32_t nextId, const std::vector<std::int32_t> &ids) {
    TPtr<TByteDevice> device = TByteDevice::Make();
    TPtr<ABinStream> writer(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
    writer->Write(nextId);
    for (const std::int32_t id : ids) {
        writer->Write(HeldDescription().ClassId());
        writer->Write(id);
        // The id doubles as the value, so a shape such as "9:9" proves that both were read from
        // the right place.
        Held(id)->WriteBinary(*writer);
    }
    writer->Write(TClassId());
    return device->mBytes;
}

std::string StoredTextList(std::int32_t nextId, const std::vector<std::int32_t> &ids) {
    std::string text = std::to_string(nextId) + "\r\n{\r\n";
    // Indentation and the Label member are left out; the reader needs neither, and the label keeps
    // its default.
    for (const std::int32_t id : ids)
        text += "CmpHeld " + std::to_string(id) + " =\r\n{\r\nInt Value = " + std::to_string(id) + ";\r\n};\r\n";
    return text + "}";
}

// After a read the next id lies above every element's id, so no id in use is handed out again; a
// repeated id is the corrupt document that loading from nodes reports too.
TEST_F(AListBaseTest, ReadListsEndWithANextIdAboveEveryIdAndRefuseRepeatedIds) {
    struct TCase {
        std::int32_t mNextId;
        std::vector<std::int32_t> mIds;
        std::string mShape;
    };
    // A stored next id is raised only when an element's id reaches it: 2 with element 5 becomes 6,
    // while 12 stays above 3 and -4. The largest 32-bit id is refused because no id above it could
    // be represented.
    const std::vector<TCase> cases = {
        {2, {5}, "5:5 next=6"},
        {7, {3, 9}, "3:3 9:9 next=10"},
        {12, {3, -4}, "3:3 -4:-4 next=12"},
        {0, {3, 3}, "Non-unique list ids"},
        {0, {1, 2, 1}, "Non-unique list ids"},
        {0, {std::numeric_limits<std::int32_t>::max()}, "List id out of range"},
    };
    for (const TCase &c : cases) {
        const std::vector<std::uint8_t> bytes = StoredBinaryList(c.mNextId, c.mIds);
        TPtr<ATestItems> fromBinary = ATestItems::Create();
        TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(TByteDevice::Make(bytes).Get()), 0));
        stream->SetVersion(kDocumentVersion);
        const std::string binaryError = NodeError([&] { fromBinary->ReadBinary(*stream, nullptr); });
        // NodeError gives "no error" when nothing was thrown, so one expected string can hold
        // either the resulting shape or the message.
        EXPECT_EQ(binaryError == "no error" ? Shape(*fromBinary) : binaryError, c.mShape) << c.mShape;

        TPtr<ATestItems> fromText = ATestItems::Create();
        const std::string textError = NodeError([&] { ReadText(*fromText, StoredTextList(c.mNextId, c.mIds)); });
        EXPECT_EQ(textError == "no error" ? Shape(*fromText) : textError, c.mShape) << c.mShape;
    }
}

// A list may hold lists of its own class; a crafted document nests them 200,000 deep, which the
// readers refuse at the nesting limit rather than overflowing the stack.
TEST_F(AListBaseTest, ListsNestedBeyondTheLimitAreCorruptDocumentsInBothForms) {
    const std::string nesting = SDocumentNestingError().ToStdString();
    const std::string binary = zorvant::testing::RunWithLimitedAddressSpace([] {
        TPtr<TByteDevice> device = TByteDevice::Make();
        {
            TPtr<ABinStream> writer(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
            // Each round writes a list's next id and the head of one element that is again a list,
            // so the next round continues inside it. No list is ever closed, as the reader has to
            // give up on the way down.
            for (int level = 0; level < 200000; ++level) {
                writer->Write(0);
                writer->Write(gItems.ClassId());
                writer->Write(level);
            }
        }
        device->mPosition = 0;
        TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
        stream->SetVersion(kDocumentVersion);
        TPtr<ATestItems> list = ATestItems::Create();
        return NodeError([&] { list->ReadBinary(*stream, nullptr); });
    });
    EXPECT_EQ(binary, nesting);

    const std::string text = zorvant::testing::RunWithLimitedAddressSpace([] {
        // The same nesting as text: every level opens a brace and starts an element whose value is
        // the next list, and no brace is closed.
        std::string stored;
        for (int level = 0; level < 200000; ++level)
            stored += "0\r\n{\r\nTestItems 0 =";
        TPtr<ATestItems> list = ATestItems::Create();
        return NodeError([&] { ReadText(*list, stored); });
    });
    EXPECT_EQ(text, nesting);
}

TEST_F(AListBaseTest, TextWithIdsHasTheNextIdAfterTheAssignAndIdsAfterTheClass) {
    mList->SetNextId(3);
    Add(*mList, 5, "x");
    const std::string text = TextOf(*mList, true);
    // The element took id 3 and moved the next id to 4. A list without a member name has nothing
    // before its next id, so the text starts with it.
    EXPECT_EQ(text.substr(0, text.find("Int")), "4\r\n{\r\n  CmpHeld 3 =\r\n  {\r\n    ");

    TPtr<ATestItems> read = ATestItems::Create();
    ReadText(*read, text);
    EXPECT_EQ(Shape(*read), "3:5 next=4");
}

TEST_F(AListBaseTest, TextWithoutIdsReadsBackWithCountedIds) {
    // The elements get ids 20 to 22, which the text drops; the reader then numbers them 0 to 2 and
    // ends with 3 as the next id.
    mList->SetNextId(20);
    Add(*mList, 1);
    Add(*mList, 2);
    Add(*mList, 3);
    const std::string text = TextOf(*mList, false);
    EXPECT_EQ(text.substr(0, 18), "\r\n{\r\n  CmpHeld =\r\n") << text;
    TPtr<ATestItems> read = ATestItems::Create();
    ReadText(*read, text);
    EXPECT_EQ(Shape(*read), "0:1 1:2 2:3 next=3");
}

TEST_F(AListBaseTest, TextIdTokensTakeTheirLeadingNumber) {
    // The number ends at the first character that does not belong to it, so "-12x" gives -12, and
    // a plus sign is accepted. Both ids lie below the stored 9, which therefore stays.
    const std::string text = "9\r\n{\r\nCmpHeld -12x =\r\n{\r\n};\r\nCmpHeld +7 =\r\n{\r\n};\r\n}";
    ReadText(*mList, text);
    EXPECT_EQ(Shape(*mList), "-12:0 7:0 next=9");
}

TEST_F(AListBaseTest, XmlElementsCarryTheirIdAndEnterClassesMissingFromTheSchema) {
    mList->SetNextId(6);
    Add(*mList, 2, "q");
    // The list of missing classes is shared by the whole process. Emptying it here limits the
    // check to this write, and emptying it again at the end keeps the entry from other tests.
    SClassesMissingFromSchema().clear();
    const std::string xml = XmlOf(*mList);
    EXPECT_NE(xml.find("<CmpHeld Id=\"6\" Label=\"q\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("</CmpHeld>"), std::string::npos) << xml;
    EXPECT_EQ(SClassesMissingFromSchema(), std::vector<TString>{TString("CmpHeld")});
    SClassesMissingFromSchema().clear();
}

TPtr<LAbstractNode> ListNode(std::initializer_list<std::pair<const char *, int>> elements, int nextId) {
    TPtr<LAbstractNode> list = LAbstractNode::CreateNamed(TString("TestItems"), NNodeKind::kList);
    for (const auto &[className, id] : elements) {
        TPtr<LAbstractNode> element = node_testing::Compound(className);
        // Only CmpHeld elements get a value, ten times their id, so that a shape such as "4:40"
        // tells id and value apart.
        if (TString(className) == TString("CmpHeld"))
            element->AddInt("Value", id * 10);
        list->InsertElement(element.Get(), list->Count(), id);
    }
    // Set last, so that the requested next id stands whatever the insertions above left there.
    static_cast<LAbstractList &>(*list).SetNextId(nextId);
    return list;
}

TEST_F(AListBaseTest, LoadsFromNodesWithTheirIdsAndNextId) {
    // The device is empty because the elements come from the nodes; the stream is passed along
    // without any bytes to read.
    TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(TByteDevice::Make().Get()), 0));
    mList->LoadFromNode(*ListNode({{"CmpHeld", 4}, {"CmpHeld", 1}}, 8), *stream);
    // Elements keep the order of the nodes and are not sorted by id.
    EXPECT_EQ(Shape(*mList), "4:40 1:10 next=8");
    EXPECT_EQ(mList->GlueOfId(1)->Child()->Holder(), mList->GlueOfId(1));
}

TEST_F(AListBaseTest, LoadingFromNodesRefusesRepeatedIdsAndClassesTheListDoesNotTake) {
    TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(TByteDevice::Make().Get()), 0));
    {
        zorvant::testing::LogCapture log;
        EXPECT_EQ(NodeError([&] {
                      // The first element is in the list before the second one repeats its id. The
                      // node's next id of 5 is taken over only after the elements, so the failed
                      // load leaves it at 0.
                      mList->LoadFromNode(*ListNode({{"CmpHeld", 4}, {"CmpHeld", 4}}, 5), *stream);
                  }),
                  "Non-unique list ids");
        // The exception carries a general message; the log line is where the repeated id itself is
        // named.
        EXPECT_TRUE(log.contains("uncond-default|2|DocumentCorrupt: Id=\"4\"")) << log.lines();
    }
    // What came before the failure stays.
    EXPECT_EQ(Shape(*mList), "4:40 next=0");
    EXPECT_EQ(NodeError([&] {
                  mList->LoadFromNode(*ListNode({{"FileRef", 1}}, 2), *stream);
              }),
              "Illegal class of list member (FileRef)");
    // This class has no description, so the load fails at the lookup, before the list could be
    // asked whether it takes the class.
    EXPECT_EQ(NodeError([&] {
                  mList->LoadFromNode(*ListNode({{"Nowhere", 1}}, 2), *stream);
              }),
              "Unknown class \"Nowhere\" found");
}

TEST_F(AListBaseTest, AssignCopiesElementsIdsAndNextIdIntoFreshInstances) {
    mList->SetNextId(2);
    Add(*mList, 5, "five");
    // Forced id 0 lies below the next id, so the second element gets 0 and the next id stays at 3.
    mList->SetForcedId(0);
    Add(*mList, 6);
    TPtr<ATestItems> copy = ATestItems::Create();
    Add(*copy, 1);
    copy->AssignFrom(*mList, true);
    EXPECT_EQ(Shape(*copy), "2:5 0:6 next=3");
    // The copy owns new elements with equal contents; sharing them would let a change in one list
    // show in the other.
    EXPECT_NE(copy->GlueOfId(2)->Child(), mList->GlueOfId(2)->Child());
    EXPECT_EQ(static_cast<ACmpHeld *>(copy->GlueOfId(2)->Child())->mLabel, TString("five"));
    // Assigning a list to itself must leave it unchanged; emptying the target first would destroy
    // the source.
    copy->Assign(*copy, true);
    EXPECT_EQ(Shape(*copy), "2:5 0:6 next=3");
}

TEST_F(AListBaseTest, ListMemberOfACompoundIsStoredUnderItsMemberLineAndTellsTheOutermostRoot) {
    TPtr<AItemsHolder> holder = AItemsHolder::Create();
    holder->Items().SetNextId(3);
    Add(holder->Items(), 8);
    // Messages go to the outermost root. The list is now a member of the holder, so its own record
    // stays empty.
    EXPECT_EQ(holder->mHeard, std::vector<std::string>{"added 8"});
    EXPECT_TRUE(holder->Items().mHeard.empty());
    // The path joins the root's class name, the member's name and the element's id.
    EXPECT_EQ(holder->Items().GlueOfId(3)->Child()->Path(), TString("ItemsHolder/Items/3"));

    const std::string text = TextOf(*holder, true);
    // As a member the list gets a line with class and name, and its next id follows the assign
    // sign directly.
    EXPECT_NE(text.find("  TestItems Items =4\r\n  {\r\n    CmpHeld 3 =\r\n    {\r\n"), std::string::npos) << text;
    TPtr<AItemsHolder> fromText = AItemsHolder::Create();
    ReadText(*fromText, text);
    EXPECT_EQ(Shape(fromText->Items()), "3:8 next=4");

    TPtr<AItemsHolder> fromBinary = AItemsHolder::Create();
    TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(TByteDevice::Make(BinaryOf(*holder)).Get()), 0));
    stream->SetVersion(kDocumentVersion);
    fromBinary->ReadBinary(*stream, nullptr);
    EXPECT_EQ(Shape(fromBinary->Items()), "3:8 next=4");

    holder->Items().Clear();
    EXPECT_EQ(holder->mHeard, (std::vector<std::string>{"added 8", "removed 8"}));
}

} // namespace
