/*
 * Checks how a compound writes, reads, assigns and describes its members in text, binary, XML and
 * node form, using an ACmpHolder that holds the compounds Held and Cache. The round trips fill a
 * holder, write it to an in-memory device, read the result into a fresh holder and compare the
 * members. Callbacks of the test classes append to one shared event log, which fixes the order of
 * load, save and assign steps. Skipped is written but not read back, while Scratch and Cache are
 * transient and are copied only by a full assign.
 */
#include "document/ACompound.h"

#include "compound_testing.h"
#include "document/ABinStream.h"
#include "document/AFileRef.h"
#include "document/ATestCompound.h"
#include "document/ATextStream.h"
#include "document/LAbstractBaseType.h"
#include "document/SDocumentWorkHook.h"
#include "document/TClassTable.h"
#include "document/TCompoundMetadataExtractorRegistry.h"
#include "document/TDocumentNestingScope.h"
#include "document/TDocumentSchema.h"
#include "node_testing.h"
#include "shared/base/RegisteredTexts.h"
#include "support/address_space_limit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace compound_testing;
using document_testing::ErrorOf;
using document_testing::TByteDevice;
using document_testing::TTextContentScope;

class ACompoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SLinkRegistryOnce();
        // The event log is shared by the tests, so events left by an earlier one would break the
        // exact comparisons.
        Events().clear();
    }

    // While a test runs, corrupt-document errors consist of the document's path as $1 and the
    // detail as $2, so whole messages can be compared.
    TTextContentScope mCorrupt{NTexts::ACompound::sErrorDocumentCorruptWhileReading, "corrupt $1: $2"};
};

TPtr<ATextStream> TextReader(const std::string &text) {
    TPtr<ATextStream> stream(new ATextStream);
    stream->SetDevice(TPtr<AStreamDevice>(TByteDevice::MakeText(text).Get()));
    return stream;
}

TPtr<ABinStream> BinaryReader(std::vector<std::uint8_t> bytes) {
    return TPtr<ABinStream>(new ABinStream(TPtr<AStreamDevice>(TByteDevice::Make(std::move(bytes)).Get()), 0));
}

TEST_F(ACompoundTest, TestCompoundTextIsOneIndentedMemberLineInABlock) {
    TPtr<ATestCompound> compound = ATestCompound::Create();
    compound->mDir = TString("Samples");
    EXPECT_EQ(TextOf(*compound), "\r\n{\r\n  String Dir = \"Samples\";\r\n}");
}

TEST_F(ACompoundTest, TextWritesEverySavedMemberAndTheMemberCompoundAsABlock) {
    TPtr<ACmpHolder> holder = FilledHolder();
    // Scratch and Cache are absent because they are transient. Quotes inside a string are escaped
    // with a backslash, and the block of Held closes with a semicolon that the outermost block
    // lacks.
    EXPECT_EQ(TextOf(*holder), "\r\n{\r\n"
                               "  Int Count = 7;\r\n"
                               "  String Name = \"Lead \\\"A\\\"\";\r\n"
                               "  Double Ratio = 0.5;\r\n"
                               "  Int Skipped = 3;\r\n"
                               "  CmpHeld Held =\r\n"
                               "  {\r\n"
                               "    Int Value = -4;\r\n"
                               "    String Label = \"inner\";\r\n"
                               "  };\r\n"
                               "}");
    EXPECT_EQ(Events(), (std::vector<std::string>{"Holder.BeginSave", "Holder.EndSave"}));
}

TEST_F(ACompoundTest, TextReadsBackWhatWasWrittenExceptMembersThatAreNotRead) {
    TPtr<ACmpHolder> written = FilledHolder();
    TPtr<ACmpHolder> read = ACmpHolder::Create();
    // Skipped and Scratch get values other than the 3 and 9 of the written holder, so a read that
    // touched them would show.
    read->mSkipped = 1;
    read->mScratch = 2;
    TPtr<ATextStream> stream = TextReader(TextOf(*written));
    // Writing the text logged its own save events; they are dropped so that the log holds the load
    // alone.
    Events().clear();
    read->ReadText(*stream);
    EXPECT_EQ(read->mCount, 7);
    EXPECT_EQ(read->mName, TString("Lead \"A\""));
    EXPECT_EQ(read->mRatio, 0.5);
    EXPECT_EQ(read->mSkipped, 1);
    EXPECT_EQ(read->mScratch, 2);
    EXPECT_EQ(read->Held().mValue, -4);
    EXPECT_EQ(read->Held().mLabel, TString("inner"));
    EXPECT_EQ(read->Cache().mValue, 0);
    // The member compound finishes before its holder, so the holder's EndLoadDevice finds Held
    // already filled.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Holder.BeginLoad", "Held.EndLoadDevice", "Holder.EndLoadDevice",
                                                  "Holder.EndLoadDone"}));
}

// Texts that look like the text form's syntax, or hold line ends, and numbers that need all their
// digits come back from the text form unchanged.
TEST_F(ACompoundTest, TextReadsBackTextsThatLookLikeItsSyntaxAndNumbersToTheBit) {
    const std::vector<std::u16string> names = {
        u"}", u"{", u";", u"Int Count = 1;", u"a\r\nb", u"\r", u"\u2028\u2029", u"\\\"", u""};
    const std::vector<double> ratios = {1.2345678, 0.1, DBL_MAX, -0.0, 1e-300};
    for (std::size_t i = 0; i < names.size(); ++i) {
        TPtr<ACmpHolder> written = FilledHolder();
        written->mName = TString(names[i]);
        written->mRatio = ratios[i % ratios.size()];
        // The label runs through the list backwards, so a text is tried both in the holder and in
        // the nested block: round 0 has "}" as name and an empty label, round 8 the reverse.
        written->Held().mLabel = TString(names[names.size() - 1 - i]);
        TPtr<ACmpHolder> read = ACmpHolder::Create();
        const std::string text = TextOf(*written);
        TPtr<ATextStream> stream = TextReader(text);
        ASSERT_EQ(ErrorOf([&] { read->ReadText(*stream); }), "no error") << text;
        EXPECT_EQ(read->mName, written->mName) << text;
        // Compared as bits because == takes -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read->mRatio), std::bit_cast<std::uint64_t>(written->mRatio)) << text;
        EXPECT_EQ(read->Held().mLabel, written->Held().mLabel) << text;
        EXPECT_EQ(read->mCount, 7) << text;
    }
}

TEST_F(ACompoundTest, TextReadPassesOverUnknownMembersWhateverTheyHold) {
    TPtr<ACmpHolder> read = ACmpHolder::Create();
    // The unknown member has a block with a semicolon of its own inside. Passing over it must
    // reach the end of that block; stopping at the first semicolon would lose the place before
    // Count.
    TPtr<ATextStream> stream = TextReader("{\r\n  CmpHeld Gone =\r\n  {\r\n    Int Value = 1;\r\n  };\r\n"
                                          "  Int Count = 5;\r\n}\r\n");
    read->ReadText(*stream);
    EXPECT_EQ(read->mCount, 5);
}

TEST_F(ACompoundTest, ReadersRefuseAStoredMemberOfAnotherClass) {
    TPtr<ACmpHolder> holder = ACmpHolder::Create();
    // The text stream's position is the number of lines read, plus one.
    TPtr<ATextStream> text = TextReader("{\r\n  String Count = \"7\";\r\n}\r\n");
    // The brace and the member line have been read when the mismatch is found, so the position is
    // 2 + 1 = 3.
    EXPECT_EQ(ErrorOf([&] { holder->ReadText(*text); }),
              "corrupt /documents/Song.doc: Class mismatch for CmpHolder/Count on line/offset 3: expected Int, "
              "found String");

    // The path of a member compound names the member under which it is held.
    TPtr<ATextStream> nested = TextReader("{\r\n  CmpHeld Held =\r\n  {\r\n    Float Value = 1;\r\n  };\r\n}\r\n");
    // Four lines lead up to and include the wrong member, which gives position 5.
    EXPECT_EQ(ErrorOf([&] { holder->ReadText(*nested); }),
              "corrupt /documents/Song.doc: Class mismatch for CmpHolder/Held/Value on line/offset 5: expected Int, "
              "found Float");

    TPtr<LAbstractNode> node = node_testing::Compound("CmpHolder");
    node->AddFloat("Count", 1.0f);
    // The values come from the node, so the stream needs no device. The message then has an empty
    // path, and with no line read the position is 1.
    TPtr<ATextStream> stream(new ATextStream);
    EXPECT_EQ(ErrorOf([&] { holder->LoadCompoundFromNode(*node, *stream); }),
              "corrupt : Class mismatch for CmpHolder/Count on line/offset 1: expected Int, found Float");
}

TEST_F(ACompoundTest, BinaryWritesTheValuesOnlyAndReadsThemBackByTheRegistryModel) {
    TPtr<ACmpHolder> written = FilledHolder();
    const std::vector<std::uint8_t> bytes = BinaryOf(*written);
    // Int 7, String of 8 units, Double, Int 3, then the member compound's Int and String of 5 units.
    EXPECT_EQ(bytes.size(), 4u + 4 + 16 + 8 + 4 + 4 + 4 + 10);

    TPtr<ACmpHolder> read = ACmpHolder::Create();
    read->mSkipped = 1;
    TPtr<ABinStream> stream = BinaryReader(bytes);
    read->ReadBinary(*stream, nullptr);
    // The stored Skipped has to be consumed although its value is dropped; otherwise Held would be
    // read four bytes too early.
    EXPECT_EQ(stream->Position(), static_cast<long long>(bytes.size()));
    EXPECT_EQ(read->mCount, 7);
    EXPECT_EQ(read->mName, TString("Lead \"A\""));
    EXPECT_EQ(read->mRatio, 0.5);
    EXPECT_EQ(read->mSkipped, 1);
    EXPECT_EQ(read->Held().mLabel, TString("inner"));
}

TEST_F(ACompoundTest, BinaryReadFollowsTheDocumentsModelAndPassesOverWhatTheClassLacks) {
    // The document's CmpHolder had a String "Old" between Count and Ratio, and no Name.
    TDocumentSchema schema(1, 0);
    TCompoundModel model;
    model.mClassId = TClassId(TString("CmpHolder"));
    // The bytes carry no member names, so the order here must match the order of the writes below.
    model.mMembers = {{TString("Count"), TString(), SBaseTypeClassId<int>(), TClassId(), -4},
                      {TString("Old"), TString(), SBaseTypeClassId<TString>(), TClassId(), -4},
                      {TString("Ratio"), TString(), SBaseTypeClassId<double>(), TClassId(), -4},
                      {TString("Skipped"), TString(), SBaseTypeClassId<int>(), TClassId(), -4}};
    schema.SetModels({model});
    schema.BuildIndexes();

    TPtr<TByteDevice> device = TByteDevice::Make();
    {
        // The writing stream lives only in this block and is gone before mBytes is read.
        TPtr<ABinStream> out(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
        out->Write(12);
        out->Write(TString("gone"));
        out->Write(2.5);
        out->Write(99);
    }
    TPtr<ACmpHolder> read = ACmpHolder::Create();
    read->mName = TString("kept");
    TPtr<ABinStream> stream = BinaryReader(device->mBytes);
    read->ReadBinary(*stream, &schema);
    EXPECT_EQ(read->mCount, 12);
    EXPECT_EQ(read->mName, TString("kept"));
    EXPECT_EQ(read->mRatio, 2.5);
    // The 99 is read to keep in step with the data but is not stored, since Skipped is not a
    // member that loads.
    EXPECT_EQ(read->mSkipped, 0);
    // Count takes 4 bytes, the text "gone" 4 + 8, Ratio 8 and Skipped 4, so the reader must end at
    // 28.
    EXPECT_EQ(stream->Position(), static_cast<long long>(device->mBytes.size()));

    // Null lets the reader use the registry's model, but once a schema is given, a class missing
    // from it is an error and there is no falling back.
    TDocumentSchema empty(1, 0);
    TPtr<ABinStream> again = BinaryReader(device->mBytes);
    EXPECT_EQ(ErrorOf([&] { read->ReadBinary(*again, &empty); }),
              "corrupt /documents/Song.doc: Missing compound model for class \"CmpHolder\"");
}

// A member the class no longer has is passed over by the document's own model, which a crafted file
// makes hold itself, or nest lists 200,000 deep: both are document errors within the memory bound.
TEST_F(ACompoundTest, BinaryReadRefusesHostileModelsOfMembersItPassesOver) {
    // mMemberClass picks the model that the member Gone leads to, and mWrite supplies the bytes
    // stored for it.
    struct TCase {
        const char *mName;
        const char *mMemberClass;
        std::function<void(ABinStream &)> mWrite;
        std::string mError;
    };
    // Loop needs no bytes, because its error follows from the model alone: its one member is of
    // its own class. Nest gets its depth from the data, where each round of the loop writes the
    // class id of a further Nest.
    const std::vector<TCase> cases = {
        {"a member class that holds itself", "Loop", [](ABinStream &) {}, "Class \"Loop\" holds itself"},
        {"lists nested 200,000 deep", "Nest",
         [](ABinStream &out) {
             for (int level = 0; level < 200000; ++level) {
                 out.Write(0);
                 out.Write(TClassId(TString("Nest")));
                 out.Write(level);
             }
         },
         SDocumentNestingError().ToStdString()},
    };
    for (const TCase &c : cases) {
        // The schema, the device and the read all live inside the limited call, so a reader that
        // recursed or allocated without bound would not come back with the expected message.
        const std::string outcome = zorvant::testing::RunWithLimitedAddressSpace([&] {
            TDocumentSchema schema(1, 0);
            TCompoundModel holder;
            holder.mClassId = TClassId(TString("CmpHolder"));
            holder.mMembers = {{TString("Gone"), TString(), TClassId(TString(c.mMemberClass)), TClassId(), 0}};
            TCompoundModel loop;
            loop.mClassId = TClassId(TString("Loop"));
            loop.mMembers = {{TString("Self"), TString(), TClassId(TString("Loop")), TClassId(), 0}};
            TCompoundModel nest;
            nest.mClassId = TClassId(TString("Nest"));
            nest.mKind = NClassKind::kList;
            // Both cases use the same three models; only the class given to Gone differs.
            schema.SetModels({holder, loop, nest});
            schema.BuildIndexes();
            TPtr<TByteDevice> device = TByteDevice::Make();
            {
                TPtr<ABinStream> out(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
                c.mWrite(*out);
            }
            TPtr<ABinStream> stream = BinaryReader(device->mBytes);
            stream->SetVersion(5);
            TPtr<ACmpHolder> read = ACmpHolder::Create();
            return node_testing::NodeError([&] { read->ReadBinary(*stream, &schema); });
        });
        EXPECT_EQ(outcome, c.mError) << c.mName;
    }
}

TEST_F(ACompoundTest, XmlWritesAttributesFirstThenElementsByTheirXmlNames) {
    TPtr<ATestCompound> test = ATestCompound::Create();
    test->mDir = TString("Samples");
    // With no elements to hold, the tag closes itself.
    EXPECT_EQ(XmlOf(*test), "\r\n<TestCompound Dir=\"Samples\" />");

    TPtr<ACmpHolder> holder = FilledHolder();
    // Strings become attributes, so Name comes before Count although the class has them the other
    // way round. A value holding double quotes is put between single quotes instead of being
    // escaped. The outermost tag is the class name, while the tag of a held compound is its member
    // name.
    EXPECT_EQ(XmlOf(*holder), "\r\n<CmpHolder Name='Lead \"A\"'>"
                              "\r\n\t<Count Value=\"7\" />"
                              "\r\n\t<RatioXml Value=\"0.5\" />"
                              "\r\n\t<Skipped Value=\"3\" />"
                              "\r\n\t<Held Label=\"inner\">"
                              "\r\n\t\t<Value Value=\"-4\" />"
                              "\r\n\t</Held>"
                              "\r\n</CmpHolder>");
    // A Ratio of 0 leaves out the element altogether rather than writing the value 0.
    holder->mRatio = 0.0;
    EXPECT_EQ(XmlOf(*holder).find("RatioXml"), std::string::npos);
}

TEST_F(ACompoundTest, LoadFromNodeTakesTheKnownMembersInTheNodesOrder) {
    TPtr<LAbstractNode> node = node_testing::Compound("CmpHolder");
    // The node's members are out of class order and include one the class lacks, so they can only
    // be matched by name.
    node->AddInt("Skipped", 5);
    node->AddInt("Unknown", 1);
    LAbstractNode *held = node->AddNewCompoundMember("CmpHeld", "Held");
    held->AddInt("Value", 21);
    // The cast relies on the kind asked for: kBaseType yields a node that can take a plain value.
    static_cast<LAbstractBaseType *>(node->AddNewMember("String", NNodeKind::kBaseType, "Name"))
        ->SetValue(TString("from node"));
    node->AddInt("Count", 4);

    TPtr<ACmpHolder> holder = ACmpHolder::Create();
    // Ratio is not in the node, so this value has to survive the load.
    holder->mRatio = 1.5;
    TPtr<ATextStream> stream(new ATextStream);
    holder->LoadCompoundFromNode(*node, *stream);
    EXPECT_EQ(holder->mCount, 4);
    EXPECT_EQ(holder->mName, TString("from node"));
    EXPECT_EQ(holder->mRatio, 1.5);
    EXPECT_EQ(holder->mSkipped, 0);
    EXPECT_EQ(holder->Held().mValue, 21);
    // The closing steps are those of a text read; only the opening event differs, BeginLoadNode in
    // place of BeginLoad.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Holder.BeginLoadNode", "Held.EndLoadDevice", "Holder.EndLoadDevice",
                                                  "Holder.EndLoadDone"}));
}

TEST_F(ACompoundTest, AssignCopiesTransientMembersOnlyWhenAllAreAsked) {
    TPtr<ACmpHolder> source = FilledHolder();
    TPtr<ACmpHolder> target = ACmpHolder::Create();
    target->AssignFrom(*source, false);
    EXPECT_EQ(target->mCount, 7);
    EXPECT_EQ(target->mName, TString("Lead \"A\""));
    // An assign copies Skipped, which the readers leave alone.
    EXPECT_EQ(target->mSkipped, 3);
    EXPECT_EQ(target->mScratch, 0);
    EXPECT_EQ(target->Held().mLabel, TString("inner"));
    EXPECT_EQ(target->Cache().mValue, 0);
    // The member compound is assigned, not shared.
    EXPECT_NE(&target->Held(), &source->Held());
    // The end-of-load steps run twice within one assign, for Held as well as for the holder, and
    // all of them fall between BeforeAssign and AfterAssign. Code in these callbacks must
    // therefore bear being repeated on the same object.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Holder.BeforeAssign", "Held.EndLoadDevice", "Held.EndLoadDevice",
                                                  "Holder.EndLoadDevice", "Holder.EndLoadDone", "Holder.EndLoadDevice",
                                                  "Holder.EndLoadDone", "Holder.AfterAssign"}));

    // Asking for all members also reaches the transient compound, so Cache takes over the value
    // 11.
    target->Assign(*source, true);
    EXPECT_EQ(target->mScratch, 9);
    EXPECT_EQ(target->Cache().mValue, 11);
}

TEST_F(ACompoundTest, MemberLookupsAnswerNoneOutsideTheClass) {
    TPtr<ACmpHolder> holder = FilledHolder();
    const std::int32_t count = HolderDescription().Members().Count();
    EXPECT_EQ(holder->MemberAt(0), &holder->mCount);
    // MemberAt gives the address of the pointer that holds a compound, here mpCache, whereas
    // CompoundMember gives the compound itself.
    EXPECT_EQ(holder->MemberAt(count - 1), &holder->mpCache);
    EXPECT_EQ(holder->MemberAt(count), nullptr);
    EXPECT_EQ(holder->MemberAt(-1), nullptr);
    EXPECT_EQ(holder->MemberByName(TString("Ratio")), &holder->mRatio);
    EXPECT_EQ(holder->MemberByName(TString("Nothing")), nullptr);
    EXPECT_EQ(holder->CompoundMember(TString("Held")), &holder->Held());
    EXPECT_EQ(holder->CompoundMember(TString("Nothing")), nullptr);
    // A known member that is not a compound gets the same null as an unknown name, so a caller
    // cannot tell the two apart from this answer.
    EXPECT_EQ(holder->CompoundMember(TString("Count")), nullptr);
    // Indexes start at 0 and follow the class order Count, Name, Ratio.
    EXPECT_EQ(holder->MemberDataAt(2), HolderDescription().FindMember(TString("Ratio")));
}

TEST_F(ACompoundTest, AHeldCompoundKnowsItsHolderPathAndFlags) {
    TPtr<ACmpHolder> holder = ACmpHolder::Create();
    EXPECT_FALSE(holder->HasHolder());
    EXPECT_EQ(holder->HoldingCompound(), nullptr);
    // Held answers 0 as well, so the flags do not tell whether a compound is held; HasHolder does.
    EXPECT_EQ(holder->MemberFlags(), 0);
    EXPECT_EQ(holder->Path(), TString("CmpHolder"));
    EXPECT_EQ(holder->Held().HoldingCompound(), holder.Get());
    EXPECT_EQ(holder->Held().OutermostCompound(), holder.Get());
    // A path starts with the class name of the outermost compound and goes on with member names,
    // hence Held and not CmpHeld.
    EXPECT_EQ(holder->Held().Path(), TString("CmpHolder/Held"));
    EXPECT_EQ(holder->Held().MemberFlags(), 0);
    EXPECT_EQ(holder->Cache().MemberFlags(), NMemberFlag::kTransient);
}

TEST_F(ACompoundTest, PrepareDeepSizeAndClassesSkipTransientMemberCompounds) {
    TPtr<ACmpHolder> holder = ACmpHolder::Create();
    holder->PrepareForSave(nullptr);
    // The holder prepares before its member compound, and Cache is not reached because it will not
    // be saved.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Holder.Prepare", "Held.Prepare"}));
    // The size counts both held compounds, so Cache adds to it although it is transient.
    EXPECT_EQ(holder->DeepSize(), sizeof(ACmpHolder) + 2 * sizeof(ACmpHeld));

    TClassTable table;
    holder->AddToClassTable(table);
    // The second call must add nothing, since a class already in the table is not entered again.
    holder->AddToClassTable(table);
    ASSERT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.Entries()[0].mId, TClassId(TString("CmpHolder")));
    // The stored model: the members that are written, so without Scratch and Cache.
    EXPECT_EQ(table.Entries()[0].mMembers.size(), 5u);
    EXPECT_EQ(table.Entries()[1].mId, TClassId(TString("CmpHeld")));
    ASSERT_EQ(table.Entries()[1].mMembers.size(), 2u);
    EXPECT_EQ(table.Entries()[1].mMembers[1].mName, TString("Label"));
}

TEST_F(ACompoundTest, TheWorkHookIsCalledForEveryCompoundReadOrWritten) {
    // A static local can be counted up without a capture, which a lambda turned into a plain
    // function pointer may not have. The reset on the next line matters when the test runs again
    // in the same process.
    static int calls = 0;
    calls = 0;
    const TDocumentStepHook previous = SGetDocumentStepHook();
    SSetDocumentStepHook([](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        ++calls;
        return 0;
    });
    TPtr<ACmpHolder> holder = FilledHolder();
    const std::string text = TextOf(*holder);
    TPtr<ATextStream> stream = TextReader(text);
    holder->ReadText(*stream);
    BinaryOf(*holder);
    // The hook is shared by the whole program, so the former one is put back to keep other tests
    // from counting here.
    SSetDocumentStepHook(previous);
    // Text write, text read and binary write each visit the holder and Held, so 3 * 2 = 6. Cache
    // is transient and is not visited.
    EXPECT_EQ(calls, 6);
}

// Records what it extracts from; its change set is empty, which is all the library needs here.
class TRecordingExtractor : public TForgetable, public ICompoundMetadataExtractor {
public:
    zorvant::oxil_library::MetadataChanges Extract(const ACompound &compound) override {
        // The address is kept only for comparison and is not owned, so the compound must still
        // exist when the log is checked.
        mExtracted.push_back(&compound);
        return {};
    }
    std::vector<const ACompound *> mExtracted;
};

TEST_F(ACompoundTest, SaveToDeviceExtractsTheMetadataSavesAndCommits) {
    TPtr<TRecordingExtractor> extractor(new TRecordingExtractor);
    SCompoundMetadataExtractorRegistry()->RegisterExtractor(HolderDescription().ClassId(),
                                                            {extractor.Get(), extractor.Get()});
    TPtr<ACmpHolder> holder = ACmpHolder::Create();
    TPtr<TByteDevice> device = TByteDevice::Make();
    device->Open(AStreamDevice::kOpenWrite);
    // The write buffer is begun before the save, so its absence afterwards shows that the save
    // ended it.
    device->BeginWriteBuffer(0);
    // An unknown format writes nothing, and the save still commits and reports to the library.
    holder->SaveToDevice(TPtr<AStreamDevice>(device.Get()), 9, 0, false);
    EXPECT_FALSE(device->HasWriteBuffer());
    EXPECT_TRUE(device->mBytes.empty());
    // The extractor is asked once, for the compound being saved, and not for Held or Cache.
    EXPECT_EQ(extractor->mExtracted, (std::vector<const ACompound *>{holder.Get()}));
}

} // namespace
