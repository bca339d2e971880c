/*
 * Checks how the class records of a plug-in factory become ClassInfo values: the text form of ids,
 * the splitting of sub-categories, the choice among three record forms and the limits on the class
 * count. FakeFactory answers each index with the one record form that a test picked, and counts
 * references and queries so that the tests can see how it was used. The later tests run the same
 * functions on factories of loaded fixture bundles, whose module object is kept while its factory
 * is read.
 */
#include "scanner/vst3_class_info.h"

#include "platform/vst_checks.h"
#include "scanner/vst3_module.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

using namespace zorvant;
using namespace Steinberg;

namespace {

// Copies at most N characters and fills the rest with zeros, so nothing older stays in the field.
// In a field of 4, "Fx" gives F, x, 0, 0, while "Delay" gives D, e, l, a with no terminator. Char
// is deduced from both arguments, so a char16_t field takes only a u"" text.
template <typename Char, std::size_t N> void put(Char (&field)[N], const Char *text) {
    std::size_t i = 0;
    for (; i < N && text[i] != 0; ++i) {
        field[i] = text[i];
    }
    for (; i < N; ++i) {
        field[i] = 0;
    }
}

// A factory inside the test: which record each index gives is up to the test.
class FakeFactory final : public IPluginFactory3 {
public:
    // Each index answers to one form alone and refuses the other two; kNone refuses all three,
    // like a class the factory counts but cannot describe.
    enum class Record { kNone, kPlain, kSecond, kUnicode };

    std::vector<Record> records;
    // Any other value is reported as it stands, so a test can claim a count that has nothing to do
    // with the records.
    int32 count = -2; // -2: the size of records
    // These two switches affect queryInterface alone. The methods of the richer interfaces would
    // still answer, so a reader has to ask for the interface before it uses them.
    bool offersFactory2 = true;
    bool offersFactory3 = true;
    bool givesFactoryInfo = true;
    // Starts at 1 for the test's own reference. After a balanced read it has to be 1 again.
    int references = 1;
    int factoryInfoCalls = 0;
    // Counts getClassInfo calls only, the refused ones included; queries for the two richer
    // records are not counted.
    int classQueries = 0;

    tresult queryInterface(const TUID iid, void **obj) override {
        const auto is = [iid](const InterfaceId &id) { return std::memcmp(iid, id.data(), 16) == 0; };
        if (is(IPluginFactory::iid) || (offersFactory2 && is(IPluginFactory2::iid)) ||
            (offersFactory3 && is(IPluginFactory3::iid))) {
            // A successful query hands out a reference of its own, which the caller has to
            // release.
            ++references;
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return static_cast<uint32>(++references); }
    // Nothing is deleted at zero, because the factory lives on the stack of the test.
    uint32 release() override { return static_cast<uint32>(--references); }

    tresult getFactoryInfo(PFactoryInfo *info) override {
        ++factoryInfoCalls;
        // Some of the record is written before the failure is known.
        put(info->vendor, "Partial Vendor");
        // The vendor stays in the record on this path. A reader that used the record in spite of
        // the failure would show "Partial Vendor".
        if (!givesFactoryInfo) {
            return kResultFalse;
        }
        put(info->url, "https://factory.example/");
        put(info->email, "mail@factory.example");
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }
    int32 countClasses() override { return count == -2 ? static_cast<int32>(records.size()) : count; }
    tresult getClassInfo(int32 index, PClassInfo *info) override {
        // Counted before the index is checked, so the test with the huge count can tell how many
        // indices were tried although each of them is refused.
        ++classQueries;
        if (!has(index, Record::kPlain)) {
            return kResultFalse;
        }
        id(index).toModuleTuid(info->cid);
        info->cardinality = 1;
        put(info->category, "Audio Module Class");
        put(info->name, "Plain Class");
        return kResultOk;
    }
    tresult createInstance(FIDString, FIDString, void **) override { return kNotImplemented; }
    // Leaves the plain query counter alone, so classQueries says nothing about this record form.
    tresult getClassInfo2(int32 index, PClassInfo2 *info) override {
        if (!has(index, Record::kSecond)) {
            return kResultFalse;
        }
        id(index).toModuleTuid(info->cid);
        info->cardinality = 2;
        put(info->category, "Audio Module Class");
        // A name that fills its field has no terminator.
        std::memset(info->name, 'N', sizeof info->name);
        info->classFlags = 1;
        put(info->subCategories, "Fx|");
        put(info->vendor, "Second Vendor");
        put(info->version, "2.0");
        put(info->sdkVersion, "VST 3.7.4");
        return kResultOk;
    }
    tresult getClassInfoUnicode(int32 index, PClassInfoW *info) override {
        if (!has(index, Record::kUnicode)) {
            // A different failure code from the other two queries, so a reader has to take any
            // result but success as a refusal.
            return kNotImplemented;
        }
        id(index).toModuleTuid(info->cid);
        info->cardinality = 3;
        put(info->category, "Audio Module Class");
        put(info->name, u"Unicode \u00c9cho");
        info->classFlags = 2;
        put(info->subCategories, "Instrument|Synth");
        // Left empty on purpose: the reader then has to take the vendor from the factory
        // information.
        put(info->vendor, u"");
        put(info->version, u"3.0");
        put(info->sdkVersion, u"VST 3.7.14");
        return kResultOk;
    }
    tresult setHostContext(FUnknown *) override { return kResultOk; }

    // The index is part of the id, so a test can tell which index a class came from: index 3 gives
    // 0x10000003 as the first word.
    static FUID id(int32 index) { return FUID::fromWords(0x10000000u + static_cast<uint32>(index), 0, 0, 0); }

private:
    bool has(int32 index, Record record) const {
        // The range checks come first and guard the access to records, so a negative index or one
        // past the end is refused like a missing record.
        return index >= 0 && static_cast<std::size_t>(index) < records.size() && records[index] == record;
    }
};

using Record = FakeFactory::Record;

} // namespace

TEST(Vst3ClassInfo, ClassIdTextReadsTheBytesInTheGuidLayout) {
    // With each byte equal to its position, the text shows where every byte goes. The first group
    // reads bytes 3 to 0, the next two groups swap their pairs (5, 4 and 7, 6), and the last eight
    // bytes keep their order.
    FUID::Bytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    const FUID cid = FUID::fromComBytes(bytes);
    EXPECT_EQ(vst3::classIdText(cid), TString("03020100-0504-0706-0809-0a0b0c0d0e0f"));
    EXPECT_EQ(vst3::deviceName(cid), "03020100-0504-0706-0809-0a0b0c0d0e0f");
}

TEST(Vst3ClassInfo, SubCategoriesSplitAtEveryBar) {
    // A bar at the end gives an empty last part, while an empty text gives no parts at all. A part
    // counts as an instrument only when it equals "Instrument" exactly, so lower case or a space
    // at the end does not match, and its position does not matter.
    const struct {
        const char *text;
        std::vector<std::string> parts;
        bool instrument;
    } cases[] = {
        {"Fx|Delay", {"Fx", "Delay"}, false},
        {"Fx|", {"Fx", ""}, false},
        {"", {}, false},
        {"Instrument", {"Instrument"}, true},
        {"instrument", {"instrument"}, false},
        {"Instrument ", {"Instrument "}, false},
        {"Synth|Instrument|Piano", {"Synth", "Instrument", "Piano"}, true},
        {"Fx|Instrument ", {"Fx", "Instrument "}, false},
    };
    for (const auto &c : cases) {
        const vst3::ClassInfo info(FUID(), 0, "Audio Module Class", "n", "v", "1", "sdk", c.text, 0);
        EXPECT_EQ(info.subCategories, c.parts) << c.text;
        EXPECT_EQ(vst3::hasInstrumentSubCategory(info.subCategories), c.instrument) << c.text;
        // The overload that takes the unsplit text has to agree with the one that takes the parts.
        EXPECT_EQ(vst3::hasInstrumentSubCategory(std::string_view(c.text)), c.instrument) << c.text;
    }
}

TEST(Vst3ClassInfo, EachIndexFallsBackToTheRecordTheFactoryGives) {
    FakeFactory factory;
    // Four indices but three classes: index 2 has no record in any form and is passed over, so
    // index 3 becomes classes[2].
    factory.records = {Record::kUnicode, Record::kSecond, Record::kNone, Record::kPlain};
    const std::vector<vst3::ClassInfo> classes = vst3::getClassInfos(&factory);
    ASSERT_EQ(classes.size(), 3u);

    EXPECT_EQ(classes[0].cid, FakeFactory::id(0));
    EXPECT_EQ(classes[0].cardinality, 3);
    // The literal is split because a hex escape takes every hex digit that follows, and the 'c' of
    // "cho" would become part of it.
    EXPECT_EQ(classes[0].name, "Unicode \xc3\x89"
                               "cho");
    EXPECT_EQ(classes[0].vendor, "Partial Vendor"); // its own is empty: the factory's
    EXPECT_EQ(classes[0].version, "3.0");
    EXPECT_EQ(classes[0].sdkVersion, "VST 3.7.14");
    EXPECT_EQ(classes[0].subCategoriesString, "Instrument|Synth");
    EXPECT_EQ(classes[0].classFlags, 2u);

    EXPECT_EQ(classes[1].cid, FakeFactory::id(1));
    // 64 characters fill the name field completely, so the reader has to stop at the size of the
    // field and not look for a terminator in the next one.
    EXPECT_EQ(classes[1].name, std::string(64, 'N'));
    EXPECT_EQ(classes[1].vendor, "Second Vendor");
    EXPECT_EQ(classes[1].subCategories, (std::vector<std::string>{"Fx", ""}));

    // The missing index leaves no gap.
    EXPECT_EQ(classes[2].cid, FakeFactory::id(3));
    EXPECT_EQ(classes[2].name, "Plain Class");
    EXPECT_EQ(classes[2].vendor, "Partial Vendor");
    // The plain record has no version, sub-categories or flags; they stay empty or zero.
    EXPECT_EQ(classes[2].version, "");
    EXPECT_EQ(classes[2].subCategoriesString, "");
    EXPECT_EQ(classes[2].classFlags, 0u);

    // Asked anew for each class without a vendor, and every reference given back.
    EXPECT_EQ(factory.factoryInfoCalls, 2);
    EXPECT_EQ(factory.references, 1);
}

TEST(Vst3ClassInfo, AFactoryWithoutInformationGivesAnAllZeroRecord) {
    FakeFactory factory;
    factory.givesFactoryInfo = false;
    factory.offersFactory2 = false;
    factory.offersFactory3 = false;
    // Index 0 can be read only through the Unicode interface, which is not offered here, so it is
    // lost and index 1 becomes the only class.
    factory.records = {Record::kUnicode, Record::kPlain};
    const PFactoryInfo info = vst3::getFactoryInfo(&factory);
    EXPECT_EQ(vst3::factoryVendor(info), "");
    EXPECT_EQ(vst3::factoryUrl(info), "");
    EXPECT_EQ(vst3::factoryEmail(info), "");
    EXPECT_EQ(info.flags, 0);

    // Without the richer interfaces only the plain record is read.
    const std::vector<vst3::ClassInfo> classes = vst3::getClassInfos(&factory);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].cid, FakeFactory::id(1));
    EXPECT_EQ(classes[0].vendor, "");
}

TEST(Vst3ClassInfo, ANegativeClassCountReadsNoneAndAHugeOneIsCut) {
    FakeFactory factory;
    // A negative count must not reach a loop or a reservation, so it is read as zero and no class
    // is asked for.
    factory.count = -1;
    EXPECT_EQ(vst3::countClasses(&factory), 0);
    EXPECT_TRUE(vst3::getClassInfos(&factory).empty());
    EXPECT_EQ(factory.classQueries, 0);

    // The records are empty, so each query is refused and the result has no classes. The number of
    // queries shows that the loop ends at the limit and not at INT_MAX.
    factory.count = INT_MAX;
    EXPECT_EQ(vst3::countClasses(&factory), platform::kMaxVst3ClassCount);
    EXPECT_TRUE(vst3::getClassInfos(&factory).empty());
    EXPECT_EQ(factory.classQueries, platform::kMaxVst3ClassCount);
}

TEST(Vst3ClassInfo, TheTestBundleDeclaresThreeClasses) {
    // Opened before the module is loaded, so the queries made while reading its classes are
    // recorded.
    zrv_test::FixtureTrace trace;
    std::string error;
    std::unique_ptr<vst3::Module> module =
        vst3::loadModule(filesystem::u8path(zrv_test::vst3Bundle("ZrvFactory3").string()), error);
    ASSERT_NE(module, nullptr) << error;

    const PFactoryInfo info = vst3::getFactoryInfo(module->factory());
    EXPECT_EQ(vst3::factoryVendor(info), "Northwind Audio");
    EXPECT_EQ(vst3::factoryUrl(info), "https://northwind-audio.example/");
    EXPECT_EQ(vst3::factoryEmail(info), "support@northwind-audio.example");

    const std::vector<vst3::ClassInfo> classes = vst3::getClassInfos(module->factory());
    ASSERT_EQ(classes.size(), 3u);
    // The ids read as the module declares them, in the text form of every platform.
    EXPECT_EQ(vst3::classIdText(classes[0].cid), TString("01234567-89ab-cdef-fedc-ba9876543210"));
    EXPECT_EQ(vst3::classIdText(classes[1].cid), TString("fedcba98-7654-3210-0123-456789abcdef"));
    EXPECT_EQ(vst3::classIdText(classes[2].cid), TString("76543210-fedc-ba98-89ab-cdef01234567"));

    EXPECT_EQ(classes[0].category, "Audio Module Class");
    EXPECT_EQ(classes[0].name, "Harbor Compressor");
    EXPECT_EQ(classes[0].vendor, "Northwind Audio");
    EXPECT_EQ(classes[0].version, "1.4.2");
    EXPECT_EQ(classes[0].sdkVersion, "VST 3.7.14");
    EXPECT_EQ(classes[0].subCategories, (std::vector<std::string>{"Fx", "Dynamics"}));
    EXPECT_EQ(classes[0].cardinality, PClassInfo::kManyInstances);
    EXPECT_EQ(classes[0].classFlags, 3u);
    EXPECT_EQ(classes[1].name, "Fj\xC3\xB8rd Pad");
    EXPECT_EQ(classes[1].vendor, "Northwind Audio");
    EXPECT_TRUE(vst3::hasInstrumentSubCategory(classes[1].subCategories));
    EXPECT_EQ(classes[2].category, "Component Controller Class");
    EXPECT_EQ(classes[2].name, "Harbor Compressor Controller");

    // The controller alone is refused by the Unicode query and read through the second record.
    EXPECT_TRUE(trace.contains("getClassInfoUnicode 2"));
    EXPECT_TRUE(trace.contains("getClassInfo2 2"));
    // Index 0 was answered by the Unicode query, so the second record is not asked for; describing
    // classes also creates no instance.
    EXPECT_FALSE(trace.contains("getClassInfo2 0"));
    EXPECT_FALSE(trace.contains("createInstance"));
}

TEST(Vst3ClassInfo, BundlesWithoutTheRicherInterfacesOrWithANegativeCount) {
    std::string error;
    // The assertion after each load ends the test before a null module is used.
    auto factory2 = vst3::loadModule(filesystem::u8path(zrv_test::vst3Bundle("ZrvFactory2").string()), error);
    ASSERT_NE(factory2, nullptr) << error;
    const std::vector<vst3::ClassInfo> classes = vst3::getClassInfos(factory2->factory());
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].name, "Glacier Reverb");
    EXPECT_EQ(classes[0].vendor, "Fjordline Instruments");
    EXPECT_EQ(vst3::classIdText(classes[0].cid), TString("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));

    auto negative = vst3::loadModule(filesystem::u8path(zrv_test::vst3Bundle("ZrvNegativeCount").string()), error);
    ASSERT_NE(negative, nullptr) << error;
    EXPECT_EQ(vst3::countClasses(negative->factory()), 0);
    EXPECT_TRUE(vst3::getClassInfos(negative->factory()).empty());
}

TEST(Vst3ClassInfo, DeviceIdNamesTheClassByItsIdText) {
    FUID::Bytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    const FUID cid = FUID::fromComBytes(bytes);
    // Kind 1 is written as "instr" and kind 2 as "audiofx". An empty name leaves out the whole
    // "?n=" part.
    EXPECT_EQ(vst3::makeDeviceId(cid, 1, "Echo"), "device:vst3:instr:03020100-0504-0706-0809-0a0b0c0d0e0f?n=Echo");
    EXPECT_EQ(vst3::makeDeviceId(cid, 2, ""), "device:vst3:audiofx:03020100-0504-0706-0809-0a0b0c0d0e0f");
}
