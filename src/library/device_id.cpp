/*
 * Builds, reads and rewrites device identifiers without shared state. Readers parse the text into
 * a URI, split its path at the first two colons and interpret the fields; a failure on the way
 * collapses into zero, an empty text or no value. The parts stay percent-encoded until
 * deviceNameOf decodes the name, and parseKxdDeviceId takes such a decoded name apart.
 * rebuildQuery serves both query policies: it copies the path untouched and writes the query in a
 * fixed order.
 */
#include "library/device_id.h"

#include "shared/base/AFileTypes.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/string/assert.h"
#include "shared/string/uri_utils.h"

#include <charconv>
#include <exception>
#include <limits>

namespace zorvant::oxil_library {
namespace {

constexpr std::string_view kScheme = "device";
// Looked for in the encoded text, so a NUL is caught before any decoding could produce it.
constexpr std::string_view kEncodedNul = "%00";
constexpr std::string_view kNameKey = "n";
constexpr std::string_view kVersionKey = "v";
constexpr std::string_view kPreliminaryKey = "pre";

// A combination of bits, such as 3, matches no case and gives an empty text; the path then reads
// "vendor::name", which DeviceIdParts::isValid refuses.
std::string_view typeText(DeviceType type) {
    switch (type) {
    case kUndefinedDeviceType:
        return "undefined";
    case kInstrumentDeviceType:
        return "instr";
    case kAudioEffectDeviceType:
        return "audiofx";
    case kMidiEffectDeviceType:
        return "midifx";
    }
    return {};
}

std::string_view vendorText(DeviceVendor vendor) {
    switch (vendor) {
    case kUndefinedVendor:
        return "undefined";
    case kZorvantVendor:
        return "zorvant";
    case kKxdVendor:
        return "kxd";
    // Both share "au", so a caller who wants kAudioUnit3Vendor back from deviceVendorOf must also
    // pass version 3. The combined kAnyAudioUnitVendor matches no case and gives an empty text.
    case kAudioUnitVendor:
    case kAudioUnit3Vendor:
        return "au";
    case kVst2Vendor:
        return "vst";
    case kVst3Vendor:
        return "vst3";
    default:
        return {};
    }
}

// The URI when the text is an identifier with valid parts. The parts are views into the URI's text,
// so callers split its path again rather than keep views across the moves of the result.
std::optional<network::uri> parseWithValidParts(std::string_view text) {
    std::optional<network::uri> uri = parseDeviceIdUri(text);
    if (!uri || !splitDeviceIdPath(uri->path()).isValid()) {
        return std::nullopt;
    }
    return uri;
}

std::optional<int32_t> parseDecimalInt32(std::string_view text) {
    // from_chars accepts '-' but not '+', so the plus is taken off first: "+3" gives 3.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars would take a second sign.
        if (text.empty() || text.front() == '-') {
            return std::nullopt;
        }
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The whole text must be used up: "3x" stops early and "2147483648" is out of range, and both
    // give no value.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The canonical query over the policies of the two public forms.
std::string rebuildQuery(const std::string &text, bool keepName, int32_t minimumVersion, bool nameOnlyForVst2) {
    const std::optional<network::uri> parsed = parseWithValidParts(text);
    if (!parsed) {
        return {};
    }
    const network::uri &uri = *parsed;
    string::UriParts result;
    result.set_scheme(uri.scheme());
    // The path is already encoded; set_path would encode it again and change the bytes that
    // identify the device.
    result.set_raw_path(uri.path());

    const DeviceVendor vendor = deviceVendorFromString(splitDeviceIdPath(uri.path()).mVendor);
    const bool nameKept = nameOnlyForVst2 ? vendor == kVst2Vendor : keepName;
    if (nameKept) {
        const std::string_view name = queryParameterValue(uri, kNameKey);
        if (!name.empty()) {
            result.add_raw_query_parameter(kNameKey, name);
        }
    }
    // A bit test, as deviceVendorFromString gives both Audio Unit bits for "au".
    if ((vendor & kAnyAudioUnitVendor) != 0) {
        const std::optional<int32_t> version = formatVersionOf(uri);
        // Writing the parsed number makes equal versions equal bytes: "03" and "3" both become
        // "3". With a minimum of 3, "v=2" is dropped and gives the same text as no "v" at all.
        if (version && *version >= minimumVersion) {
            result.add_raw_query_parameter(kVersionKey, std::to_string(*version));
        }
    }
    if (hasPreliminaryParameter(uri)) {
        result.add_raw_query_parameter(kPreliminaryKey, {});
    }
    return result.to_string();
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A path from UTF-8 that is not valid UTF-8 names no file: none.
std::optional<zorvant::filesystem::path> pathFromUtf8(std::string_view text) {
    try {
        return zorvant::filesystem::u8path(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool isSafeRelativePatchPath(const zorvant::filesystem::path &path) {
    // isContainedRelativePath lets ".." through, so it is ruled out here, even in "a/../b", which
    // would stay inside the base.
    return isContainedRelativePath(path) && !hasParentElement(path);
}

} // namespace

bool DeviceIdParts::isValid() const {
    return !mVendor.empty() && !mType.empty() && !mName.empty() && mName.find(kEncodedNul) == std::string_view::npos;
}

std::string makeDeviceId(std::string_view vendor, std::string_view name, DeviceType type, std::string_view displayName,
                         std::optional<int32_t> version) {
    std::string path;
    path.reserve(vendor.size() + name.size() + 10);
    path += vendor;
    path += ':';
    path += typeText(type);
    path += ':';
    path += name;

    string::UriParts uri;
    uri.set_scheme(kScheme);
    // The name comes in as plain text and is encoded here. It may hold ':' because readers split
    // at the first two colons only.
    uri.set_path(path);
    if (!displayName.empty()) {
        uri.add_query_parameter(kNameKey, displayName);
    }
    if (version) {
        uri.add_raw_query_parameter(kVersionKey, std::to_string(*version));
    }
    return uri.to_string();
}

std::string makeDeviceIdForVendor(DeviceVendor vendor, std::string_view name, DeviceType type,
                                  std::string_view displayName, std::optional<int32_t> version) {
    return makeDeviceId(vendorText(vendor), name, type, displayName, version);
}

std::optional<network::uri> parseDeviceIdUri(std::string_view text) {
    std::error_code error;
    network::uri uri(text, error);
    if (error || !uri.has_scheme() || uri.scheme() != kScheme) {
        return std::nullopt;
    }
    return uri;
}

// No value in the second half means that there was no colon: "a" gives no value, "a:" an empty
// one.
std::pair<std::string_view, std::optional<std::string_view>> splitAtColon(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return {text, std::nullopt};
    }
    return {text.substr(0, colon), text.substr(colon + 1)};
}

// For "kxd:midifx:pack@id:x" the first cut leaves "midifx:pack@id:x" and the second the name
// "pack@id:x" with its own colon. "::x" still comes back with an empty vendor and type, so callers
// check isValid.
DeviceIdParts splitDeviceIdPath(std::string_view path) {
    const auto [vendor, rest] = splitAtColon(path);
    if (!rest) {
        return {};
    }
    const auto [type, name] = splitAtColon(*rest);
    if (!name || name->empty()) {
        return {};
    }
    return {vendor, type, *name};
}

bool isValidDeviceId(std::string_view text) {
    const std::optional<network::uri> uri = parseWithValidParts(text);
    if (!uri) {
        return false;
    }
    const DeviceIdParts parts = splitDeviceIdPath(uri->path());
    // The parts may be present yet unknown: a type or vendor of "undefined" reads as 0 and is
    // refused here.
    return noQueryValueHasEncodedNul(*uri) && deviceTypeFromString(parts.mType) != 0 &&
           deviceVendorFromString(parts.mVendor) != 0;
}

DeviceType deviceTypeOf(std::string_view text) {
    const std::optional<network::uri> uri = parseWithValidParts(text);
    return uri ? deviceTypeFromString(splitDeviceIdPath(uri->path()).mType) : kUndefinedDeviceType;
}

DeviceVendor deviceVendorOf(std::string_view text) {
    const std::optional<network::uri> uri = parseWithValidParts(text);
    if (!uri) {
        return kUndefinedVendor;
    }
    const DeviceVendor vendor = deviceVendorFromString(splitDeviceIdPath(uri->path()).mVendor);
    if ((vendor & kAnyAudioUnitVendor) == 0) {
        return vendor;
    }
    // An absent or unreadable "v" compares unequal to 3, and so does "v=4".
    return formatVersionOf(*uri) == 3 ? kAudioUnit3Vendor : kAudioUnitVendor;
}

std::string deviceNameOf(std::string_view text) {
    const std::optional<network::uri> uri = parseWithValidParts(text);
    if (!uri) {
        return {};
    }
    // Decoded only after the split, so an encoded ':' (%3A) in the name is never taken for a
    // separator.
    return string::percent_decode(splitDeviceIdPath(uri->path()).mName).value_or(std::string());
}

DeviceType deviceTypeFromString(std::string_view type) {
    if (type == "instr") {
        return kInstrumentDeviceType;
    }
    if (type == "audiofx") {
        return kAudioEffectDeviceType;
    }
    if (type == "midifx") {
        return kMidiEffectDeviceType;
    }
    return kUndefinedDeviceType;
}

DeviceVendor deviceVendorFromString(std::string_view vendor) {
    if (vendor == "zorvant") {
        return kZorvantVendor;
    }
    if (vendor == "kxd") {
        return kKxdVendor;
    }
    if (vendor == "au") {
        // The text alone cannot tell the versions apart; deviceVendorOf picks one of the two bits.
        return kAnyAudioUnitVendor;
    }
    if (vendor == "vst3") {
        return kVst3Vendor;
    }
    if (vendor == "vst") {
        return kVst2Vendor;
    }
    return kUndefinedVendor;
}

DeviceType deviceTypeFromDisplayName(std::string_view displayName) {
    if (displayName == "Instrument") {
        return kInstrumentDeviceType;
    }
    if (displayName == "Audio Effect") {
        return kAudioEffectDeviceType;
    }
    if (displayName == "Midi Effect") {
        return kMidiEffectDeviceType;
    }
    return kUndefinedDeviceType;
}

std::optional<std::pair<std::string_view, std::string_view>> findQueryParameter(const network::uri &uri,
                                                                                std::string_view key) {
    // The first match wins; a repeated key further on is ignored.
    for (auto parameter = uri.query_begin(); parameter != uri.query_end(); ++parameter) {
        if (parameter->first == key) {
            return *parameter;
        }
    }
    return std::nullopt;
}

std::string_view queryParameterValue(const network::uri &uri, std::string_view key) {
    const auto parameter = findQueryParameter(uri, key);
    return parameter ? parameter->second : std::string_view();
}

// Presence is what counts, as "pre" is written without a value; queryParameterValue could not tell
// it from an absent key.
bool hasPreliminaryParameter(const network::uri &uri) { return findQueryParameter(uri, kPreliminaryKey).has_value(); }

bool noQueryValueHasEncodedNul(const network::uri &uri) {
    for (auto parameter = uri.query_begin(); parameter != uri.query_end(); ++parameter) {
        if (parameter->second.find(kEncodedNul) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::optional<int32_t> formatVersionOf(const network::uri &uri) {
    const std::string_view value = queryParameterValue(uri, kVersionKey);
    if (value.empty()) {
        return std::nullopt;
    }
    return parseDecimalInt32(value);
}

// Needs only the scheme: neither the parts nor the vendor are checked, so a "v" on another
// vendor's identifier is reported too.
std::optional<int32_t> deviceIdFormatVersion(std::string_view text) {
    const std::optional<network::uri> uri = parseDeviceIdUri(text);
    return uri ? formatVersionOf(*uri) : std::nullopt;
}

std::string updateDeviceIdQuery(const std::string &text, bool keepName) {
    // The smallest int32 as the minimum lets every version through.
    return rebuildQuery(text, keepName, std::numeric_limits<int32_t>::min(), false);
}

// For example "device:au:instr:X?n=Y&v=3" becomes "device:au:instr:X?v=3", and the same text with
// "v=2" becomes "device:au:instr:X".
std::string normalizeDeviceIdQuery(const std::string &text) { return rebuildQuery(text, false, 3, true); }

std::string normalizeDeviceId(const std::string &text) { return normalizeDeviceIdQuery(text); }

std::string deviceIdWithNameParameter(const std::string &text) { return updateDeviceIdQuery(text, true); }

uint32_t fileTypeForSpecialDeviceId(std::string_view text) {
    // An identifier straight from makeBuiltinDeviceId carries "n" and matches nothing here until
    // normalizeDeviceId has dropped it.
    if (text == "device:zorvant:instr:DrumGroupDevice") {
        return AFileTypes::MakeTypeId("drdp");
    }
    if (text == "device:zorvant:instr:VxDeviceInstrument" || text == "device:zorvant:midifx:VxDeviceMidiEffect" ||
        text == "device:zorvant:audiofx:VxDeviceAudioEffect") {
        return AFileTypes::MakeTypeId("vxSD");
    }
    return 0;
}

KxdDeviceRef parseKxdDeviceId(std::string_view name) {
    constexpr std::string_view kPackPrefix = "pack@";
    constexpr std::string_view kApplicationPrefix = "app@";
    constexpr std::string_view kAbsolutePrefix = "abs@";

    // Five bytes of prefix, one of pack id and the colon make 7; the test on `colon` below then
    // refuses an empty id or path, as in "pack@a:".
    if (startsWith(name, kPackPrefix) && name.size() >= 7) {
        const std::string_view rest = name.substr(kPackPrefix.size());
        const size_t colon = rest.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == rest.size()) {
            return {};
        }
        // The id is decoded once more on its own: it ends at the first ':', so a colon inside it
        // has to be written as %3A. The path is taken as it stands.
        std::optional<std::string> packId = string::percent_decode(rest.substr(0, colon));
        if (!packId || packId->empty()) {
            return {};
        }
        std::optional<zorvant::filesystem::path> path = pathFromUtf8(rest.substr(colon + 1));
        if (!path || !isSafeRelativePatchPath(*path)) {
            return {};
        }
        return {kPackKxdDevice, std::move(*packId), std::move(*path)};
    }
    const bool application = startsWith(name, kApplicationPrefix);
    if ((application || startsWith(name, kAbsolutePrefix)) && name.size() >= 6) {
        // Both prefixes are four bytes long, so one length serves for both; a prefix of another
        // length would need its own.
        std::optional<zorvant::filesystem::path> path = pathFromUtf8(name.substr(kApplicationPrefix.size()));
        if (!path) {
            return {};
        }
        // Prefix and path must agree: "app@/x" and "abs@dir/x" both end as kind 0.
        if (application && isSafeRelativePatchPath(*path)) {
            return {kApplicationKxdDevice, {}, std::move(*path)};
        }
        if (!application && path->is_absolute()) {
            return {kAbsoluteKxdDevice, {}, std::move(*path)};
        }
    }
    return {};
}

std::string makeKxdPatchDeviceId(const zorvant::filesystem::path &absolutePathToPatch, DeviceType type) {
    ZRV_ASSERT(absolutePathToPatch.is_absolute());
    // For "/p/Pad.ext" the name becomes "abs@/p/Pad.ext" and "n" becomes "Pad"; parseKxdDeviceId
    // reads the decoded name back as kAbsoluteKxdDevice.
    const zorvant::filesystem::path normal = zorvant::filesystem::native_form(absolutePathToPatch);
    const std::string name = "abs@" + SPathToGenericUtf8(zorvant::filesystem::generic_form(normal));
    const std::string stem = normal.filename().stem().u8string();
    return makeDeviceId("kxd", name, type, stem);
}

bool isContainedRelativePath(const zorvant::filesystem::path &path) {
    if (path.empty() || path.is_absolute()) {
        return false;
    }
    const zorvant::filesystem::path normal = zorvant::filesystem::generic_form(zorvant::filesystem::native_form(path));
    // A rooted path that is_absolute does not count as absolute is refused here. The emptiness
    // test must come first, since front() on an empty string is undefined.
    return normal.native().empty() || normal.native().front() != u'/';
}

zorvant::filesystem::path::iterator findDotDotElement(zorvant::filesystem::path::iterator first,
                                                      zorvant::filesystem::path::iterator last) {
    const zorvant::filesystem::path dotDot(u"..");
    for (; first != last; ++first) {
        // Whole elements are compared, so "..x" and "a..b" do not match.
        if (first->compare(dotDot) == 0) {
            break;
        }
    }
    return first;
}

bool hasParentElement(const zorvant::filesystem::path &path) {
    return findDotDotElement(path.begin(), path.end()) != path.end();
}

} // namespace zorvant::oxil_library
