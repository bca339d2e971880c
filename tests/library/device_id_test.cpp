/*
 * Pins the text form of device identifiers, "device:vendor:type:name" with an optional query, in
 * both directions. Makers encode the parts, readers split at the colons and decode, and the
 * canonical forms reduce the query to the parameters that matter for the vendor. Much of the code
 * works on stored texts, so a changed byte would stop old identifiers from matching. Later tests
 * cover the identifiers of Kxd patches, whose name carries a prefix and a file path, together with
 * the path checks these use.
 */
#include "library/device_id.h"

#include "shared/filesystem/path_utilities.h"

#include "assertion_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zorvant::oxil_library {
namespace {

using zorvant::filesystem::path;

// Identifiers are stored and compared as texts, so each case pins the exact bytes.
TEST(DeviceId, MakeWritesTheStoredText) {
    struct Case {
        std::string vendor;
        std::string name;
        int32_t type;
        std::string displayName;
        // No value leaves "v" out. Any number is written, even -1, so there is no special number
        // that means absent.
        std::optional<int32_t> version;
        std::string expected;
    };
    // The query lists "n" before "v", and an empty display name drops "n" altogether: name "N"
    // with version 2 gives "?n=N&v=2", while an empty name with version 3 gives just "?v=3". The
    // vendor text goes in as given, and a version is written for vendors other than au too.
    const std::vector<Case> cases = {
        {"vst", "1234", 2, "My Delay", std::nullopt, "device:vst:audiofx:1234?n=My%20Delay"},
        {"au", "aufx:Dly1:Mnfr", 2, "", 3, "device:au:audiofx:aufx:Dly1:Mnfr?v=3"},
        {"vst", "1", 1, "N", 2, "device:vst:instr:1?n=N&v=2"},
        {"vst3", "ABC", 4, "", -1, "device:vst3:midifx:ABC?v=-1"},
        // '?', '#', '%' and blanks are encoded; ':' '/' '@' '=' stay in the path.
        {"vst3", "a?b#c%d e", 1, "", std::nullopt, "device:vst3:instr:a%3Fb%23c%25d%20e"},
        {"vst3", "x:/@=!$'()*+,-.;_~", 1, "", std::nullopt, "device:vst3:instr:x:/@=!$'()*+,-.;_~"},
        {"vst3", "&\"<>[]\\^`{|}", 1, "", std::nullopt, "device:vst3:instr:%26%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D"},
        // Non-ASCII names appear as their encoded UTF-8 bytes.
        {"vst3", "\xC3\x84q", 1, "\xC3\xA9", std::nullopt, "device:vst3:instr:%C3%84q?n=%C3%A9"},
        // In the "n" value '=' and '&' are encoded and '?' stays.
        {"vst", "1", 1, "a=b?c&d", std::nullopt, "device:vst:instr:1?n=a%3Db?c%26d"},
        // ';' ends a parameter when read, so a name keeps none: the two names stay apart.
        {"vst", "1098204209", 2, "Echo;Left", std::nullopt, "device:vst:audiofx:1098204209?n=Echo%3BLeft"},
        {"vst", "1098204209", 2, "Echo;Right", std::nullopt, "device:vst:audiofx:1098204209?n=Echo%3BRight"},
        // A type that is no single bit leaves the type field empty; 0 is written as "undefined".
        {"vst", "1234", 3, "", std::nullopt, "device:vst::1234"},
        {"vst", "1", 0, "", std::nullopt, "device:vst:undefined:1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(makeDeviceId(c.vendor, c.name, static_cast<DeviceType>(c.type), c.displayName, c.version), c.expected)
            << c.name;
    }
    // The stored form keeps them apart too.
    EXPECT_NE(normalizeDeviceId(makeDeviceId("vst", "1", kAudioEffectDeviceType, "Echo;Left", std::nullopt)),
              normalizeDeviceId(makeDeviceId("vst", "1", kAudioEffectDeviceType, "Echo;Right", std::nullopt)));
}

TEST(DeviceId, MakeForVendorWritesTheVendorText) {
    // 4 and 0x20 are two vendors that share the text "au", so writing loses the difference. A
    // value with several bits set, such as 0x24 or 3, leaves the field empty, and the readers
    // refuse such an identifier.
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {0, "device:undefined:instr:x"}, {1, "device:zorvant:instr:x"}, {2, "device:kxd:instr:x"},
        {4, "device:au:instr:x"},        {0x20, "device:au:instr:x"},   {8, "device:vst:instr:x"},
        {0x10, "device:vst3:instr:x"},   {0x24, "device::instr:x"},     {3, "device::instr:x"},
    };
    for (const auto &[vendor, expected] : cases) {
        EXPECT_EQ(makeDeviceIdForVendor(static_cast<DeviceVendor>(vendor), "x", kInstrumentDeviceType, ""), expected)
            << vendor;
    }
}

TEST(DeviceId, ReadersAgreeOnWhatIsAnIdentifier) {
    struct Case {
        std::string text;
        // Validity is stricter than readability: an identifier may be invalid and still give its
        // name, type or vendor, as with the unknown type "synth". When the text cannot be parsed
        // at all, the readers give 0 and an empty name.
        bool valid;
        int32_t type;
        uint32_t vendor;
        std::string name;
    };
    // For "au" the version settles the vendor: v=3 gives 0x20, and a version that is missing, 2 or
    // malformed like "3x" gives 4. The name is everything after the third colon, so
    // "aufx:Dly1:Mnfr" stays whole. Splitting comes before decoding, and "a%3Ab" therefore reads
    // as "a:b". The scheme is matched with case, and a bad escape such as "%2G" or a raw blank
    // makes the whole text unreadable.
    const std::vector<Case> cases = {
        {"device:vst:audiofx:1234?n=My%20Delay", true, 2, 8, "1234"},
        {"device:au:audiofx:aufx:Dly1:Mnfr?v=3", true, 2, 0x20, "aufx:Dly1:Mnfr"},
        {"device:au:audiofx:aufx:Dly1:Mnfr", true, 2, 4, "aufx:Dly1:Mnfr"},
        {"device:au:audiofx:aufx:Dly1:Mnfr?v=2", true, 2, 4, "aufx:Dly1:Mnfr"},
        {"device:au:audiofx:x?v=3x", true, 2, 4, "x"},
        {"device:vst3:instr:a%3Ab", true, 1, 0x10, "a:b"},
        {"device:zorvant:midifx:A:B", true, 4, 1, "A:B"},
        {"device:kxd:audiofx:abs@/Lib/Echo%20Box.patch?n=Echo%20Box", true, 2, 2, "abs@/Lib/Echo Box.patch"},
        {"device:vst3:instr:Foo#fragment", true, 1, 0x10, "Foo"},
        // Valid parts, but an encoded NUL in a query value, or an unknown type or vendor.
        {"device:vst:instr:1?n=a%00b", false, 1, 8, "1"},
        {"device:vst:synth:1", false, 0, 8, "1"},
        {"device:foo:instr:1", false, 1, 0, "1"},
        // No identifier for any reader.
        {"device:vst::1234", false, 0, 0, ""},
        {"Device:vst:instr:1", false, 0, 0, ""},
        {"device:vst:instr", false, 0, 0, ""},
        {"device:vst:instr:", false, 0, 0, ""},
        {":vst:instr:1", false, 0, 0, ""},
        {"device::instr:1", false, 0, 0, ""},
        {"device:vst:instr:a%00b", false, 0, 0, ""},
        {"device:vst3:instr:a%2Gb", false, 0, 0, ""},
        {"device:vst3:instr:a b", false, 0, 0, ""},
        {"other:vst3:instr:Foo", false, 0, 0, ""},
        {"hello", false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isValidDeviceId(c.text), c.valid) << c.text;
        EXPECT_EQ(deviceTypeOf(c.text), c.type) << c.text;
        EXPECT_EQ(deviceVendorOf(c.text), c.vendor) << c.text;
        EXPECT_EQ(deviceNameOf(c.text), c.name) << c.text;
    }
}

TEST(DeviceId, NamesReadBackAsWritten) {
    // These names hold characters that could be taken for syntax. The "%00" in one of them is
    // plain text: its percent sign is written as "%25", so reading gives back the three characters
    // and not a zero byte.
    const std::vector<std::string> names = {"1234", "a?b#c%d e", "aufx:Dly1:Mnfr", "\xC3\x84 %00 &=", "//x"};
    for (const std::string &name : names) {
        const std::string id = makeDeviceId("vst3", name, kInstrumentDeviceType, "n");
        EXPECT_TRUE(isValidDeviceId(id)) << id;
        EXPECT_EQ(deviceNameOf(id), name) << id;
        // Stored identifiers are already canonical: normalising them changes nothing.
        EXPECT_EQ(updateDeviceIdQuery(id, true), id);
    }
}

TEST(DeviceId, VocabulariesAreExact) {
    EXPECT_EQ(deviceTypeFromString("instr"), 1);
    EXPECT_EQ(deviceTypeFromString("audiofx"), 2);
    EXPECT_EQ(deviceTypeFromString("midifx"), 4);
    EXPECT_EQ(deviceTypeFromString("undefined"), 0);
    // Unknown words and wrong case give 0, the same result as "undefined", so callers cannot tell
    // these apart.
    EXPECT_EQ(deviceTypeFromString("Instr"), 0);
    EXPECT_EQ(deviceVendorFromString("zorvant"), 1u);
    EXPECT_EQ(deviceVendorFromString("kxd"), 2u);
    // The word alone fits both au vendors, so both bits come back (4 | 0x20). Code that needs a
    // single vendor has to look at the version as well.
    EXPECT_EQ(deviceVendorFromString("au"), 0x24u);
    EXPECT_EQ(deviceVendorFromString("vst"), 8u);
    EXPECT_EQ(deviceVendorFromString("vst3"), 0x10u);
    EXPECT_EQ(deviceVendorFromString("VST"), 0u);
    EXPECT_EQ(deviceTypeFromDisplayName("Instrument"), 1);
    EXPECT_EQ(deviceTypeFromDisplayName("Audio Effect"), 2);
    EXPECT_EQ(deviceTypeFromDisplayName("Midi Effect"), 4);
    // Display names are matched with case, unlike what the usual spelling of MIDI might suggest.
    EXPECT_EQ(deviceTypeFromDisplayName("MIDI Effect"), 0);
}

TEST(DeviceId, SplitAtColonTellsAMissingColonFromAnEmptyRest) {
    // Only the first colon splits. The rest keeps its own colons, which lets the name field
    // contain them.
    EXPECT_EQ(splitAtColon("a:b:c"), (std::pair<std::string_view, std::optional<std::string_view>>{"a", "b:c"}));
    EXPECT_EQ(splitAtColon("a:"), (std::pair<std::string_view, std::optional<std::string_view>>{"a", ""}));
    EXPECT_EQ(splitAtColon("a"), (std::pair<std::string_view, std::optional<std::string_view>>{"a", std::nullopt}));
}

TEST(DeviceId, FormatVersionIsAWholeDecimalInt32) {
    // The whole value has to be a number: "3x", a lone sign and "+-3" give nothing, and
    // 99999999999 is refused, not clamped, because it does not fit 32 bits. A plus sign and
    // leading zeros are accepted. Of two "v" parameters the first counts, so "v=5&v=6" gives 5.
    // ';' parts parameters just as '&' does, and a text with another scheme has no version.
    const std::vector<std::pair<std::string, std::optional<int32_t>>> cases = {
        {"device:au:instr:x?v=3", 3},
        {"device:au:instr:x?v=+3", 3},
        {"device:au:instr:x?v=03", 3},
        {"device:au:instr:x?v=-3", -3},
        {"device:au:instr:x?v=2147483647", 2147483647},
        {"device:au:instr:x?n=a;v=4", 4},
        {"device:au:instr:x?v=5&v=6", 5},
        {"device:au:instr:x?v=3x", std::nullopt},
        {"device:au:instr:x?v=", std::nullopt},
        {"device:au:instr:x?v", std::nullopt},
        {"device:au:instr:x?v=+", std::nullopt},
        {"device:au:instr:x?v=+-3", std::nullopt},
        {"device:au:instr:x?v=99999999999", std::nullopt},
        {"device:au:instr:x?vv=3", std::nullopt},
        {"device:au:instr:x", std::nullopt},
        {"http:x?v=3", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(deviceIdFormatVersion(text), expected) << text;
    }
}

TEST(DeviceId, QueryAccessorsReadRawValues) {
    const std::optional<network::uri> uri = parseDeviceIdUri("device:vst:instr:1?x=1&n=a%20b&pre&n=second");
    ASSERT_TRUE(uri);
    // The value comes back still encoded, and the first "n" wins over the second. A caller that
    // shows it has to decode it.
    EXPECT_EQ(queryParameterValue(*uri, "n"), "a%20b");
    // A missing parameter gives an empty text, the same as a present one without a value.
    EXPECT_EQ(queryParameterValue(*uri, "N"), "");
    // "pre" counts by its presence; it has no value here.
    EXPECT_TRUE(hasPreliminaryParameter(*uri));
    EXPECT_TRUE(noQueryValueHasEncodedNul(*uri));
    // URI schemes are by general rule compared without case, but here only the lowercase form
    // passes.
    EXPECT_FALSE(parseDeviceIdUri("Device:vst:instr:1"));
    EXPECT_FALSE(parseDeviceIdUri("vst:instr:1"));
}

// The stored form (normalizeDeviceId) and the logged form (updateDeviceIdQuery keeping "n").
TEST(DeviceId, CanonicalQueries) {
    struct Case {
        std::string text;
        // This form is meant for comparing: it drops "n" except for vst, where the name is part of
        // what tells two devices apart, as with "Echo;Left" and "Echo;Right" above.
        std::string normalized;
        // This form keeps "n" for any vendor when it is not empty, with the value as it was
        // written.
        std::string withName;
    };
    // Parameters come out in the fixed order n, v, pre, whatever their order on input:
    // "?pre&n=X&v=3" becomes "?n=X&v=3&pre", or "?v=3&pre" in the stored form. A version survives
    // only for au, rewritten as a plain number (03 becomes 3), and the stored form drops v=2. Any
    // value of "pre" is cut off, and unknown parameters and the fragment disappear. A text that
    // cannot be parsed gives an empty result, not the input.
    const std::vector<Case> cases = {
        {"device:vst3:instr:ABC?n=Foo&x=1#f", "device:vst3:instr:ABC", "device:vst3:instr:ABC?n=Foo"},
        {"device:vst:instr:Foo?n=Bar", "device:vst:instr:Foo?n=Bar", "device:vst:instr:Foo?n=Bar"},
        {"device:vst3:instr:Foo?n=Bar", "device:vst3:instr:Foo", "device:vst3:instr:Foo?n=Bar"},
        {"device:au:instr:a:b:c?v=2", "device:au:instr:a:b:c", "device:au:instr:a:b:c?v=2"},
        {"device:au:instr:a:b:c?v=3", "device:au:instr:a:b:c?v=3", "device:au:instr:a:b:c?v=3"},
        {"device:au:instr:Synth?v=03", "device:au:instr:Synth?v=3", "device:au:instr:Synth?v=3"},
        {"device:au:instr:Synth?v=3x", "device:au:instr:Synth", "device:au:instr:Synth"},
        {"device:vst:instr:Foo?n=Bar&v=3", "device:vst:instr:Foo?n=Bar", "device:vst:instr:Foo?n=Bar"},
        {"device:vst3:instr:Foo?pre=1", "device:vst3:instr:Foo?pre", "device:vst3:instr:Foo?pre"},
        {"device:vst3:instr:Foo?x=1&pre=yes&n=Bar", "device:vst3:instr:Foo?pre", "device:vst3:instr:Foo?n=Bar&pre"},
        {"device:au:instr:S?pre&n=X&v=3", "device:au:instr:S?v=3&pre", "device:au:instr:S?n=X&v=3&pre"},
        {"device:vst:instr:Foo?n=", "device:vst:instr:Foo", "device:vst:instr:Foo"},
        {"device:vst3:instr:a%20b?n=c%20d", "device:vst3:instr:a%20b", "device:vst3:instr:a%20b?n=c%20d"},
        {"device:zorvant:instr:A:B", "device:zorvant:instr:A:B", "device:zorvant:instr:A:B"},
        {"device:foo:bar:baz?n=x", "device:foo:bar:baz", "device:foo:bar:baz?n=x"},
        {"device:vst3:instr:Foo?n=a%00b", "device:vst3:instr:Foo", "device:vst3:instr:Foo?n=a%00b"},
        {"device:vst3:instr:", "", ""},
        {"device:vst3::Foo", "", ""},
        {"device:vst3:instr:a%00b", "", ""},
        {"other:vst3:instr:Foo", "", ""},
        {"hello", "", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(normalizeDeviceId(c.text), c.normalized) << c.text;
        EXPECT_EQ(normalizeDeviceIdQuery(c.text), c.normalized) << c.text;
        EXPECT_EQ(updateDeviceIdQuery(c.text, true), c.withName) << c.text;
        EXPECT_EQ(deviceIdWithNameParameter(c.text), c.withName) << c.text;
    }
    // Without the name, "n" goes even for vst, so this call is not the same as normalizeDeviceId,
    // which would keep it there.
    EXPECT_EQ(updateDeviceIdQuery("device:vst:instr:Foo?n=Bar&pre", false), "device:vst:instr:Foo?pre");
}

TEST(DeviceId, SpecialDeviceFilesAreWholeTexts) {
    // The text is compared as a whole. A query, another vendor or the wrong type field gives 0, so
    // an identifier that carries "n" has to be normalised before it is looked up.
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"device:zorvant:instr:DrumGroupDevice", 0x64726470},       // 'drdp'
        {"device:zorvant:instr:VxDeviceInstrument", 0x76785344},    // 'vxSD'
        {"device:zorvant:midifx:VxDeviceMidiEffect", 0x76785344},   //
        {"device:zorvant:audiofx:VxDeviceAudioEffect", 0x76785344}, //
        {"device:zorvant:instr:DrumGroupDevice?n=x", 0},
        {"device:zorvant:audiofx:VxDeviceInstrument", 0},
        {"device:vst:instr:DrumGroupDevice", 0},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(fileTypeForSpecialDeviceId(text), expected) << text;
    }
}

TEST(DeviceId, KxdPatchNames) {
    struct Case {
        std::string name;
        // 1 stands for "pack@", 2 for "app@" and 3 for "abs@". 0 means the name is no valid
        // reference, and the other two fields are then empty.
        int32_t kind;
        std::string packId;
        std::u16string patchPath;
    };
    // A pack reference splits at the colon, and its id is decoded: "core%20lib" gives "core lib".
    // Both sides must be filled, and the path must be relative. Any ".." element is refused, even
    // in "app@a/../b", which would not leave its folder. The "app@" and "abs@" forms need at least
    // two characters after the prefix, so "app@a" and "abs@/" fail while "app@xy" and "abs@/x"
    // pass. Bytes that are not UTF-8 and bad escapes are refused too.
    const std::vector<Case> cases = {
        {"pack@core%20lib:Presets/Echo", 1, "core lib", u"Presets/Echo"},
        {"pack@x:y", 1, "x", u"y"},
        {"pack@x:../y", 0, "", u""},
        {"pack@x:a/../../y", 0, "", u""},
        {"pack@x:/abs/y", 0, "", u""},
        {"pack@:a/b", 0, "", u""},
        {"pack@xy:", 0, "", u""},
        {"pack@xyz", 0, "", u""},
        {"pack@%zz:a", 0, "", u""},
        {"pack@x", 0, "", u""},
        {"app@a", 0, "", u""},
        {"app@xy", 2, "", u"xy"},
        {"app@Presets/Echo Box", 2, "", u"Presets/Echo Box"},
        {"app@/x", 0, "", u""},
        {"app@//x", 0, "", u""},
        {"app@a/../b", 0, "", u""},
        {"app@\xFF\xFE", 0, "", u""},
        {"abs@/Patches/Echo", 3, "", u"/Patches/Echo"},
        {"abs@/x", 3, "", u"/x"},
        {"abs@Patches/Echo", 0, "", u""},
        {"abs@Patches\\Echo", 0, "", u""},
        {"abs@/", 0, "", u""},
        {"hello", 0, "", u""},
        {"", 0, "", u""},
    };
    for (const Case &c : cases) {
        const KxdDeviceRef ref = parseKxdDeviceId(c.name);
        EXPECT_EQ(ref.mKind, c.kind) << c.name;
        EXPECT_EQ(ref.mPackId, c.packId) << c.name;
        EXPECT_EQ(ref.mPatchPath.native(), c.patchPath) << c.name;
    }
}

TEST(DeviceId, KxdPatchIdentifierCarriesTheStoredFormOfThePath) {
    // The path is brought to its normal form before it is encoded: "/Lib/./Sub/../Echo.patch"
    // becomes "/Lib/Echo.patch", and a closing slash is dropped. "n" is the file name without its
    // last extension only, so "Echo.tar.gz" shows as "Echo.tar". A backslash is an ordinary
    // character of the name and is encoded as "%5C", not turned into a separator.
    const std::vector<std::tuple<std::u16string, int32_t, std::string>> cases = {
        {u"/Lib/Echo Box.patch", 2, "device:kxd:audiofx:abs@/Lib/Echo%20Box.patch?n=Echo%20Box"},
        {u"/Lib/./Sub/../Echo.patch", 1, "device:kxd:instr:abs@/Lib/Echo.patch?n=Echo"},
        {u"/Lib/Echo/", 4, "device:kxd:midifx:abs@/Lib/Echo?n=Echo"},
        {u"/Lib/Echo.tar.gz", 2, "device:kxd:audiofx:abs@/Lib/Echo.tar.gz?n=Echo.tar"},
        {u"/Lib/\u00DCn\u00EF #1.patch", 2,
         "device:kxd:audiofx:abs@/Lib/%C3%9Cn%C3%AF%20%231.patch?n=%C3%9Cn%C3%AF%20%231"},
        {u"/Lib/a\\b.patch", 2, "device:kxd:audiofx:abs@/Lib/a%5Cb.patch?n=a%5Cb"},
    };
    for (const auto &[patch, type, expected] : cases) {
        const std::string id = makeKxdPatchDeviceId(path(patch), static_cast<DeviceType>(type));
        EXPECT_EQ(id, expected);
        // The identifier leads back to the same file.
        const KxdDeviceRef ref = parseKxdDeviceId(deviceNameOf(id));
        EXPECT_EQ(ref.mKind, kAbsoluteKxdDevice) << expected;
        // Compared with the normal form of the input, since spellings such as "/./" are not kept
        // in the identifier.
        EXPECT_EQ(ref.mPatchPath.native(), zorvant::filesystem::native_form(path(patch)).native()) << expected;
    }
}

TEST(DeviceIdDeathTest, KxdPatchIdentifierNeedsAnAbsolutePath) {
    // The pattern is a regular expression matched against the child's standard error, hence the
    // escaped parentheses. The handler is added inside the statement, so it exists only in the
    // dying process and later tests are not affected.
    EXPECT_DEATH(reportAssertionsToStderr(); makeKxdPatchDeviceId(path(u"Lib/Echo.patch"), kAudioEffectDeviceType),
                                             "absolutePathToPatch.is_absolute\\(\\)");
}

TEST(DeviceId, PathElementTests) {
    EXPECT_TRUE(hasParentElement(path(u"a/../b")));
    EXPECT_TRUE(hasParentElement(path(u"..")));
    // Elements are compared whole: "..b" and "c.." contain two dots but are ordinary names.
    EXPECT_FALSE(hasParentElement(path(u"a/..b/c..")));
    EXPECT_TRUE(isContainedRelativePath(path(u"a/b")));
    // An empty path names no file, so it is refused even though it is not absolute.
    EXPECT_FALSE(isContainedRelativePath(path(u"")));
    EXPECT_FALSE(isContainedRelativePath(path(u"/a")));
    EXPECT_FALSE(isContainedRelativePath(path(u"//mem")));
}

} // namespace
} // namespace zorvant::oxil_library
