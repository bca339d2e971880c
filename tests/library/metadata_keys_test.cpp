/*
 * Checks the metadata key registry through its two lookups, by four-character id and by name, and
 * the printing of an id as hex digits plus characters. A lookup that matches nothing returns a
 * placeholder key that converts to false, so the tests compare its fields instead of looking for
 * null. One test swaps the registry that the others read, and has to reset it before the built-in
 * keys can be found again.
 */
#include "library/metadata_keys.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <stdexcept>

namespace zorvant::oxil_library {
namespace {

// The placeholder's id is four '-' characters (0x2D each), so looking up "----" cannot be told
// from a miss.
void expectPlaceholder(const MetadataKey &key) {
    EXPECT_FALSE(key);
    EXPECT_EQ(key.mId, 0x2D2D2D2Du);
    EXPECT_EQ(key.mName, "");
    EXPECT_EQ(key.mType, kStringValueType);
    EXPECT_FALSE(key.mMultiValued);
    EXPECT_TRUE(key.mTransient);
}

TEST(MetadataKeys, FindById) {
    const MetadataKeyRegistry &registry = metadataKeyRegistry();
    const MetadataKey &keyword = registry.findById(keyId("Keyw"));
    EXPECT_TRUE(keyword);
    EXPECT_EQ(keyword.mName, "keyword");
    EXPECT_EQ(keyword.mType, kStringValueType);
    EXPECT_TRUE(keyword.mMultiValued);
    EXPECT_TRUE(keyword.mTransient);

    const MetadataKey &forceDpi = registry.findById(keyId("PxFD"));
    EXPECT_EQ(forceDpi.mName, "is-plugin-force-dpi");
    EXPECT_EQ(forceDpi.mType, kIntValueType);
    EXPECT_FALSE(forceDpi.mMultiValued);
    EXPECT_FALSE(forceDpi.mTransient);

    EXPECT_EQ(registry.findById(keyId("UID ")).mName, "uid");
    // The first character sits in the highest byte: 'U' 0x55, 'I' 0x49, 'D' 0x44, blank 0x20. The
    // blank is part of the id.
    EXPECT_EQ(registry.findById(0x55494420).mName, "uid");

    expectPlaceholder(registry.findById(0));
    expectPlaceholder(registry.findById(keyId("----")));
    expectPlaceholder(registry.findById(keyId("keyw")));
    expectPlaceholder(registry.findById(0x00554944)); // "UID" without its trailing blank
}

TEST(MetadataKeys, FindByNameIsExact) {
    const MetadataKeyRegistry &registry = metadataKeyRegistry();
    EXPECT_EQ(registry.findByName("type-alias").mId, keyId("DvAN"));
    EXPECT_EQ(registry.findByName("zrv-factory-sample").mId, keyId("ZrFS"));
    expectPlaceholder(registry.findByName("Keyword"));
    expectPlaceholder(registry.findByName("keyword "));
    expectPlaceholder(registry.findByName(""));
}

TEST(MetadataKeys, EveryKeyIsFoundByIdAndByName) {
    const MetadataKeyRegistry &registry = metadataKeyRegistry();
    // A key added to the built-in table changes this count, and one that is not transient also
    // belongs in the list below, at its place in table order.
    ASSERT_EQ(registry.keys().size(), 56u);
    std::vector<std::string> kept;
    for (const MetadataKey &key : registry.keys()) {
        // Comparing addresses proves more than equal fields: both lookups return the element of
        // keys() itself, and a duplicate id or name would fail here, since it can resolve to just
        // one of its keys.
        EXPECT_EQ(&registry.findById(key.mId), &key) << key.mName;
        EXPECT_EQ(&registry.findByName(key.mName), &key) << key.mName;
        if (!key.mTransient) {
            kept.push_back(key.mName);
        }
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"vrtfldcfg-keyword", "is-plugin-force-dpi", "user-keyword",
                                              "virtual-folder-import"}));
}

TEST(MetadataKeys, PrintKeyIdHex) {
    // The hex part is padded with zeros to eight digits. In 0xFF7F2010 the bytes 0xFF and 0x10
    // come out as blanks, while 0x7F is written unchanged.
    const std::vector<std::pair<MetadataKeyId, std::string>> cases = {
        {keyId("Keyw"), "0x4b657977 (Keyw)"}, {0x00414243, "0x00414243 ( ABC)"}, {keyId("UID "), "0x55494420 (UID )"},
        {0xFF7F2010, "0xff7f2010 ( \x7F  )"}, {0, "0x00000000 (    )"},
    };
    for (const auto &[id, expected] : cases) {
        std::ostringstream stream;
        printKeyIdHex(stream, id);
        EXPECT_EQ(stream.str(), expected);
    }
}

TEST(MetadataKeys, PrintKeyIdHexLeavesTheStreamsFormat) {
    std::ostringstream stream;
    stream.fill('*');
    printKeyIdHex(stream, keyId("Keyw"));
    // Left in hex, the stream would write 255 as "ff"; with its fill character lost, the 7 would
    // not be padded to "***7".
    stream << ' ' << 255 << ' ';
    stream.width(4);
    stream << 7;
    EXPECT_EQ(stream.str(), "0x4b657977 (Keyw) 255 ***7");
}

TEST(MetadataKeys, OverrideReplacesTheBuiltinTableUntilReset) {
    // The override takes ownership of the registry and hides the built-in table as a whole,
    // without merging: "Keyw" is not found while it is in place.
    setMetadataKeyRegistryOverride(std::make_unique<MetadataKeyRegistry>(
        std::vector<MetadataKey>{{"only", keyId("Only"), kIntValueType, true, false}}));
    EXPECT_EQ(metadataKeyRegistry().findByName("only").mId, keyId("Only"));
    EXPECT_FALSE(metadataKeyRegistry().findById(keyId("Keyw")));
    resetMetadataKeyRegistryOverride();
    EXPECT_EQ(metadataKeyRegistry().findById(keyId("Keyw")).mName, "keyword");
    EXPECT_FALSE(metadataKeyRegistry().findByName("only"));
}

// A stream in a locale that groups digits writes the id as in any other.
TEST(MetadataKeys, PrintKeyIdHexIsTheSameInALocaleThatGroupsDigits) {
    std::locale german;
    try {
        german = std::locale("de_DE.UTF-8");
    } catch (const std::runtime_error &) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    std::ostringstream stream;
    stream.imbue(german);
    // Written as an ordinary number through this locale, the digits could come out grouped, as in
    // "12.345.678".
    printKeyIdHex(stream, 0x12345678);
    EXPECT_EQ(stream.str(), "0x12345678 ( 4Vx)");
}

} // namespace
} // namespace zorvant::oxil_library
