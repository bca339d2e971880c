#pragma once
// Device identifiers: "device:" vendor ":" type ":" name [ "?" query ], naming a built-in device, a
// Vexa device or patch, an Audio Unit, a VST2 plug-in or a VST3 plug-in class. The library database
// stores them and compares them as plain texts, so every writer must produce the same bytes for the
// same device: the path is percent-encoded by UriParts::set_path and the query is rewritten into its
// canonical order ("n", "v", "pre") before an identifier is stored.
//
// Everything here is a pure function of its arguments and throws nothing of its own; an input that
// is no valid identifier gives 0, an empty text or no value.

#include "shared/filesystem/path.h"
#include "shared/string/uri.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorvant::oxil_library {

// Bit values; a device has exactly one. Values other than these may be passed and give an empty
// type field.
enum DeviceType : int32_t {
    kUndefinedDeviceType = 0,
    kInstrumentDeviceType = 1,
    kAudioEffectDeviceType = 2,
    kMidiEffectDeviceType = 4,
};

// Bit values.
enum DeviceVendor : uint32_t {
    kUndefinedVendor = 0,
    kZorvantVendor = 1, // the host's built-in devices
    kKxdVendor = 2,     // Vexa devices and patches
    kAudioUnitVendor = 4,
    kVst2Vendor = 8,
    kVst3Vendor = 0x10,
    kAudioUnit3Vendor = 0x20,
    // What the vendor text "au" reads as before the "v" parameter tells the Audio Unit version.
    kAnyAudioUnitVendor = kAudioUnitVendor | kAudioUnit3Vendor,
};

// Views into an identifier's path.
struct DeviceIdParts {
    std::string_view mVendor;
    std::string_view mType;
    std::string_view mName; // still percent-encoded; may hold further ':'

    // All three present, and no encoded NUL in the name.
    bool isValid() const;
};

// Building. `displayName` becomes the "n" parameter when not empty, `version` the "v" parameter.
std::string makeDeviceId(std::string_view vendor, std::string_view name, DeviceType type, std::string_view displayName,
                         std::optional<int32_t> version = std::nullopt);
// The vendor text from the bits: 4 and 0x20 both give "au"; a value that is no single vendor bit
// gives an empty vendor field.
std::string makeDeviceIdForVendor(DeviceVendor vendor, std::string_view name, DeviceType type,
                                  std::string_view displayName, std::optional<int32_t> version = std::nullopt);

// Parsing and the pieces underneath.
// The URI, only when the text parses and its scheme is exactly "device".
std::optional<network::uri> parseDeviceIdUri(std::string_view text);
// The part before the first ':' and, when there is one, the part after it.
std::pair<std::string_view, std::optional<std::string_view>> splitAtColon(std::string_view text);
// All three empty unless the path holds two ':' with at least one byte behind the second.
DeviceIdParts splitDeviceIdPath(std::string_view path);

// Reading.
// Valid parts, a known vendor and type, and no encoded NUL in any query value.
bool isValidDeviceId(std::string_view text);
// These need valid parts only.
DeviceType deviceTypeOf(std::string_view text);
// "au" narrowed by the "v" parameter: exactly 3 gives kAudioUnit3Vendor, anything else kAudioUnitVendor.
DeviceVendor deviceVendorOf(std::string_view text);
// The percent-decoded name; empty when a '%' is not followed by two hexadecimal digits.
std::string deviceNameOf(std::string_view text);

DeviceType deviceTypeFromString(std::string_view type);
DeviceVendor deviceVendorFromString(std::string_view vendor);
// "Instrument", "Audio Effect", "Midi Effect"; exact.
DeviceType deviceTypeFromDisplayName(std::string_view displayName);

// The query. Keys are compared byte for byte; values are raw (still encoded).
std::optional<std::pair<std::string_view, std::string_view>> findQueryParameter(const network::uri &uri,
                                                                                std::string_view key);
std::string_view queryParameterValue(const network::uri &uri, std::string_view key);
bool hasPreliminaryParameter(const network::uri &uri);
// True also for a URI without a query.
bool noQueryValueHasEncodedNul(const network::uri &uri);
// The "v" parameter when its whole value is a decimal int32 (a sign allowed).
std::optional<int32_t> formatVersionOf(const network::uri &uri);
std::optional<int32_t> deviceIdFormatVersion(std::string_view text);

// Canonical queries. Both keep the scheme and the path exactly as written and rebuild the query as
// "n" (its raw value), "v" (decimal, Audio Units only), "pre" (without value); every other parameter,
// a fragment and an authority are dropped. An identifier without valid parts gives an empty text.
// `keepName` keeps a non-empty "n"; "v" is kept for any version.
std::string updateDeviceIdQuery(const std::string &text, bool keepName);
// The form stored in the library: "n" only for the vendor "vst", "v" only above 2.
std::string normalizeDeviceIdQuery(const std::string &text);
std::string normalizeDeviceId(const std::string &text);
// The form logged next to the stored one.
std::string deviceIdWithNameParameter(const std::string &text);

// The four-character file type of the device file that stands for a special built-in device
// ('drdp', 'vxSD'), else 0. Compared as whole texts: an identifier with a query is none of them.
uint32_t fileTypeForSpecialDeviceId(std::string_view text);

// Vexa device patches, named "pack@" pack-id ":" relative path, "app@" relative path or
// "abs@" absolute path.
enum KxdDeviceKind : int32_t {
    kNoKxdDevice = 0,
    kPackKxdDevice = 1,
    kApplicationKxdDevice = 2,
    kAbsoluteKxdDevice = 3,
};

struct KxdDeviceRef {
    int32_t mKind = kNoKxdDevice;
    std::string mPackId; // decoded; only for kPackKxdDevice
    zorvant::filesystem::path mPatchPath;
};

// `name` is already decoded (deviceNameOf). A path that would leave its base ("..", absolute) or is
// not valid UTF-8 gives kind 0.
KxdDeviceRef parseKxdDeviceId(std::string_view name);
// The identifier of a patch file by its absolute path, in the stored (normal, POSIX) form, with the
// file's stem as "n". A relative path is a programming error and ends the process.
std::string makeKxdPatchDeviceId(const zorvant::filesystem::path &absolutePathToPatch, DeviceType type);

// Not empty, not absolute, and its normal form does not begin with '/'.
bool isContainedRelativePath(const zorvant::filesystem::path &path);
// The first ".." element, or `last`.
zorvant::filesystem::path::iterator findDotDotElement(zorvant::filesystem::path::iterator first,
                                                      zorvant::filesystem::path::iterator last);
bool hasParentElement(const zorvant::filesystem::path &path);

} // namespace zorvant::oxil_library
