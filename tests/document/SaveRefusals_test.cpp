#include "document/SaveRefusals.h"

#include "LinkedRegistry.h"
#include "appenv/Messages.h"
#include "document/AByteBag.h"
#include "document/AListBase.h"
#include "document/AMemberBase.h"
#include "document/BaseTypes.h"
#include "document/SMemberOffset.h"
#include "document/TAListIterationStrategy.h"
#include "document/TDocumentNestingScope.h"
#include "document_reading.h"
#include "document_stream_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using document_testing::ErrorOf;
using document_testing::ReadDocument;
using document_testing::TByteDevice;
using Bytes = std::vector<std::uint8_t>;

// A list that takes elements of any class.
class ARefusalItems : public AListBase {
public:
    static TPtr<ARefusalItems> Create() { return TPtr<ARefusalItems>(new ARefusalItems); }
    bool IsLegalElementClass(const TClassDescription &) const override { return true; }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
};

// A label and a list: a node in the list of a node nests documents as deep as a test needs.
class ARefusalNode : public ACompound {
public:
    ARefusalNode() { LinkMemberGlues(); }
    static TPtr<ARefusalNode> Create() { return TPtr<ARefusalNode>(new ARefusalNode); }
    ARefusalItems &Items() const { return static_cast<ARefusalItems &>(*mpItems.Child()); }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(ARefusalNode); }

    TString mLabel;
    AMemberBase mpItems{ARefusalItems::Create()};
};

// One chunk of three bytes.
class ARefusalBag : public AByteBag {
public:
    static TPtr<ARefusalBag> Create() { return TPtr<ARefusalBag>(new ARefusalBag); }
    const unsigned char *GetChunk(std::int32_t &length, TArray<unsigned char> &, std::int32_t index, int) override {
        static const unsigned char kBytes[] = {1, 2, 3};
        length = index == 0 ? 3 : 0;
        return kBytes;
    }
    void PutChunk(std::int32_t, const unsigned char *, std::int32_t, int) override {}
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
};

void DefineNode();
TClassDescription gItems{"ARefusalItems", [] { return TPtr<ACompound>(ARefusalItems::Create()); }, nullptr,
                         NClassKind::kList, &SListBaseDescription()};
TClassDescription gNode{"ARefusalNode", [] { return TPtr<ACompound>(ARefusalNode::Create()); }, DefineNode,
                        NClassKind::kCompound};
TClassDescription gBag{"ARefusalBag", [] { return TPtr<ACompound>(ARefusalBag::Create()); }, nullptr,
                       NClassKind::kByteBag, &SByteBagDescription()};
void DefineNode() {
    const ARefusalNode sample;
    TClassDescription::AddMember(gNode, -1, -1, SMemberOffset(sample, &ARefusalNode::mLabel), "mLabel", nullptr,
                                 SBaseTypeClassId<TString>(), NClassKind::kBaseValue, 0);
    TClassDescription::AddMember(gNode, -1, -1, SMemberOffset(sample, &ARefusalNode::mpItems), "mpItems", nullptr,
                                 TClassId(TString("RefusalItems")), NClassKind::kList, 0);
}
TClassDescription *ARefusalItems::ClassDescription() const { return &gItems; }
TClassDescription *ARefusalNode::ClassDescription() const { return &gNode; }
TClassDescription *ARefusalBag::ClassDescription() const { return &gBag; }

// The schema the XML documents of these tests are read by.
const char *const kSchema = R"(<ZorvantSchema Version="5" TranslatorNumber="0">
<RefusalNode><Label Class="String" Type="-4" /><Items Class="RefusalItems" Type="-1" /></RefusalNode>
</ZorvantSchema>
)";

std::int32_t QuietBox(std::int32_t, const TString &, const TString &, const char *, std::int32_t, bool) { return 0; }

void Append(AListBase &list, const TPtr<ACompound> &element) {
    TAListIterationStrategy::Instance().InsertBefore(list, nullptr, element);
}

TPtr<ARefusalNode> Node(const char16_t *label) {
    TPtr<ARefusalNode> node = ARefusalNode::Create();
    node->mLabel = TString(label);
    return node;
}

// Nodes each in the list of the one before: 2 * count levels of compounds and lists.
TPtr<ARefusalNode> Chain(int count) {
    TPtr<ARefusalNode> root = Node(u"0");
    ARefusalNode *last = root.Get();
    for (int level = 1; level < count; ++level) {
        TPtr<ARefusalNode> next = Node(u"n");
        Append(last->Items(), next);
        last = next.Get();
    }
    return root;
}

int ChainLength(const ACompound &root) {
    int count = 1;
    for (const auto *node = static_cast<const ARefusalNode *>(&root); node->Items().Elements().Count() > 0; ++count)
        node = static_cast<const ARefusalNode *>(node->Items().Elements().First()->Child());
    return count;
}

// The path of the last node of a chain of count nodes.
std::string ChainPath(int count) {
    std::string path = "RefusalNode";
    for (int level = 1; level < count; ++level)
        path += "/Items/0";
    return path;
}

Bytes Saved(ACompound &compound, std::int32_t format, std::int32_t byteOrder = 0) {
    TPtr<TByteDevice> device = TByteDevice::Make();
    compound.Save(TPtr<AStreamDevice>(device.Get()), format, 0, byteOrder, true);
    return device->mBytes;
}

std::string Refusal(const std::string &reason, const std::string &where) {
    return "Can't save the document: " + reason + " at " + where;
}

class SaveRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        SLinkRegistryOnce();
        mChangeCount = SCurrentSchema()->ChangeCount();
        SCurrentSchema()->SetChangeCount(0);
        mHandler = SGetMessageHandler();
        SSetMessageHandler(&QuietBox);
    }
    void TearDown() override {
        SSetMessageHandler(mHandler);
        SCurrentSchema()->SetChangeCount(mChangeCount);
    }

    std::int32_t mChangeCount = 0;
    TMessageHandler mHandler = nullptr;
    document_testing::TSchemaTextScope mSchema{kSchema};
};

const std::vector<std::pair<std::int32_t, std::int32_t>> kEveryForm = {{0, 0}, {0, 1}, {1, 0}, {2, 0},
                                                                       {3, 0}, {3, 1}, {4, 0}};

// The binary reader refuses a string holding a 0 unit; the text and XML forms escape the unit.
TEST_F(SaveRefusals, AStringHoldingANulUnitIsRefusedByTheBinarySaveAndReadBackByTheOthers) {
    const char16_t units[] = {u'a', 0, u'b', 0};
    TPtr<ARefusalNode> node = ARefusalNode::Create();
    std::memcpy(node->mLabel.AllocateBuffer(sizeof units), units, sizeof units);
    ASSERT_EQ(node->mLabel.Length(), 3);
    for (const auto &[format, byteOrder] : kEveryForm) {
        if (format == 0) {
            EXPECT_EQ(
                ErrorOf([&] { Saved(*node, format, byteOrder); }),
                Refusal("Strings containing NUL characters are not supported in binary streams", "RefusalNode/Label"));
            continue;
        }
        const TPtr<ACompound> back = ReadDocument(Saved(*node, format, byteOrder), format, *node);
        EXPECT_TRUE(static_cast<ARefusalNode &>(*back).mLabel.View() == node->mLabel.View()) << "format " << format;
    }
}

// The binary and text readers count each compound and each list one level, the XML reader each open
// element, its root element "Zorvant" included: a chain of 500 nodes is 1000 levels in binary and
// text, 1001 elements in XML.
TEST_F(SaveRefusals, DocumentsAsDeepAsTheirReadersTakeReadBackAndOneLevelMoreIsRefusedAtSave) {
    for (const auto &[format, byteOrder] : kEveryForm) {
        const int deepest = format == 4 ? kMaxDocumentNesting / 2 - 1 : kMaxDocumentNesting / 2;
        TPtr<ARefusalNode> root = Chain(deepest);
        EXPECT_EQ(ChainLength(*ReadDocument(Saved(*root, format, byteOrder), format, *root)), deepest)
            << "format " << format;
        root = Chain(deepest + 1);
        // XML refuses the last node's first member element, the others the last node itself.
        const std::string where = format == 4 ? ChainPath(deepest + 1) + "/Label" : ChainPath(deepest + 1);
        // A message is cut to the first 1,999 units, here within the path.
        const std::string refusal = ErrorOf([&] { Saved(*root, format, byteOrder); });
        const std::string expected = Refusal(SDocumentNestingError().ToStdString(), where);
        EXPECT_GE(refusal.size(), 1999U) << "format " << format << ": " << refusal;
        EXPECT_TRUE(expected.starts_with(refusal)) << "format " << format << ": " << refusal.substr(0, 80);
    }
}

// Lists held directly in lists, each one level in the binary and text forms: a document as deep as the
// readers take is written back as deep, and one list more is refused at save, not at the next load.
TEST_F(SaveRefusals, ListsInListsAsDeepAsTheReadersTakeAreWrittenBackAsDeep) {
    const auto lists = [](int count) {
        TPtr<ARefusalItems> root = ARefusalItems::Create();
        ARefusalItems *last = root.Get();
        for (int level = 1; level < count; ++level) {
            TPtr<ARefusalItems> next = ARefusalItems::Create();
            Append(*last, next);
            last = next.Get();
        }
        return root;
    };
    for (const auto &[format, byteOrder] : kEveryForm) {
        if (format == 4)
            continue;
        const TPtr<ARefusalItems> root = lists(kMaxDocumentNesting);
        const Bytes bytes = Saved(*root, format, byteOrder);
        const TPtr<ACompound> back = ReadDocument(bytes, format, *root);
        EXPECT_EQ(Saved(*back, format, byteOrder), bytes) << "format " << format;
        std::string where = "RefusalItems";
        for (int level = 1; level < kMaxDocumentNesting; ++level)
            where += "/0";
        const std::string refusal = ErrorOf([&] { Saved(*lists(kMaxDocumentNesting + 1), format, byteOrder); });
        EXPECT_GE(refusal.size(), 1999U) << "format " << format << ": " << refusal;
        EXPECT_TRUE(Refusal(SDocumentNestingError().ToStdString(), where + "/0").starts_with(refusal))
            << "format " << format << ": " << refusal.substr(0, 120);
    }
}

// An XML element names a compound class of the schema: a list in a list or at the root, a byte bag
// and a negative list id have no XML form that its reader takes. The binary and text forms hold them.
TEST_F(SaveRefusals, XmlRefusesWhatItsReaderCannotTakeAndTheOtherFormsHoldIt) {
    struct TCase {
        const char *mName;
        std::function<TPtr<ACompound>()> mMake;
        std::string mRefusal;
    };
    const std::vector<TCase> cases = {
        {"a list in a list",
         [] {
             TPtr<ARefusalNode> node = Node(u"a");
             TPtr<ARefusalItems> inner = ARefusalItems::Create();
             Append(*inner, Node(u"b"));
             Append(node->Items(), inner);
             return TPtr<ACompound>(node);
         },
         Refusal("Lists held directly in lists are not supported in XML streams", "RefusalNode/Items/0")},
        {"a list as the document",
         [] {
             TPtr<ARefusalItems> list = ARefusalItems::Create();
             Append(*list, Node(u"a"));
             return TPtr<ACompound>(list);
         },
         Refusal("Lists are not supported as XML documents", "RefusalItems")},
        {"a negative list id",
         [] {
             TPtr<ARefusalNode> node = Node(u"a");
             node->Items().SetForcedId(-3);
             Append(node->Items(), Node(u"b"));
             return TPtr<ACompound>(node);
         },
         Refusal("Negative list ids are not supported in XML streams", "RefusalNode/Items/-3")},
        {"a byte bag",
         [] {
             TPtr<ARefusalNode> node = Node(u"a");
             Append(node->Items(), ARefusalBag::Create());
             return TPtr<ACompound>(node);
         },
         Refusal("ByteBags are not supported in XML streams", "RefusalNode/Items/0")},
    };
    for (const TCase &c : cases) {
        const TPtr<ACompound> document = c.mMake();
        EXPECT_EQ(ErrorOf([&] { Saved(*document, 4); }), c.mRefusal) << c.mName;
        for (const auto &[format, byteOrder] : kEveryForm) {
            if (format == 4)
                continue;
            const Bytes bytes = Saved(*document, format, byteOrder);
            const TPtr<ACompound> back = ReadDocument(bytes, format, *document);
            EXPECT_EQ(Saved(*back, format, byteOrder), bytes) << c.mName << ", format " << format;
        }
    }
}

} // namespace
