/*
 * Keeps a table of metadata keys and finds an entry by id or by name through two hash maps that
 * hold positions in the key vector. Lookups hand out references into the registry, and a miss
 * yields the registry's own placeholder entry instead of an error. One accessor picks the
 * installed override or else the built-in table on each call, so a reference taken from an
 * override must not outlive it. Key ids can also be printed in readable form.
 */
#include "library/metadata_keys.h"

#include <ostream>

namespace zorvant::oxil_library {
namespace {

constexpr int32_t kInt = kIntValueType;
constexpr int32_t kText = kStringValueType;
constexpr bool kMulti = true;
constexpr bool kSingle = false;
constexpr bool kTransient = true;
constexpr bool kKept = false;

// Each row fills MetadataKey in field order: name, id, value type, multi-valued, transient. The
// album row, for example, is a text key that takes several values and is replaced when the file is
// read again.
std::vector<MetadataKey> builtinKeys() {
    // The order is the registry's order; ids and names are stored in library databases.
    return {
        {"zrv-factory-sample", keyId("ZrFS"), kInt, kMulti, kTransient},
        {"zrv-imported-sample", keyId("ZrIS"), kInt, kMulti, kTransient},
        {"zrv-recording-sample", keyId("ZrRS"), kInt, kMulti, kTransient},
        {"album", keyId("albm"), kText, kMulti, kTransient},
        {"annotation", keyId("Anno"), kText, kSingle, kTransient},
        {"artist", keyId("arts"), kText, kMulti, kTransient},
        {"author", keyId("auth"), kText, kMulti, kTransient},
        {"vrtfldcfg-keyword", keyId("AKey"), kText, kMulti, kKept},
        {"builtin-content", keyId("FoBt"), kInt, kSingle, kTransient},
        {"inherited-builtin-content", keyId("FoIC"), kInt, kSingle, kTransient},
        {"clip-type", keyId("clty"), kInt, kSingle, kTransient},
        {"cloud-hash-id", keyId("CcHI"), kText, kSingle, kTransient},
        {"cloud-song-id", keyId("CcSI"), kText, kSingle, kTransient},
        {"cont-device-id", keyId("DvCI"), kText, kMulti, kTransient},
        {"description", keyId("desc"), kText, kMulti, kTransient},
        {"device-folder", keyId("FoDv"), kText, kSingle, kTransient},
        {"device-folder-equivalent", keyId("FoDE"), kText, kSingle, kTransient},
        {"device-id", keyId("DvId"), kText, kSingle, kTransient},
        {"device-name", keyId("DvNm"), kText, kSingle, kTransient},
        {"device-path", keyId("DvVP"), kText, kSingle, kTransient},
        {"device-type", keyId("DvTy"), kText, kSingle, kTransient},
        {"document-is-backup", keyId("DoBc"), kInt, kSingle, kTransient},
        {"folder-display-name", keyId("FoNm"), kText, kSingle, kTransient},
        {"folder-hidden-in-browse", keyId("FoHC"), kInt, kSingle, kTransient},
        {"genre", keyId("genr"), kText, kMulti, kTransient},
        {"is-plugin-force-dpi", keyId("PxFD"), kInt, kSingle, kKept},
        {"is-protected-folder", keyId("FoPr"), kInt, kSingle, kTransient},
        {"is-templates-folder", keyId("FoTp"), kInt, kSingle, kTransient},
        {"keyword", keyId("Keyw"), kText, kMulti, kTransient},
        {"location", keyId("loct"), kText, kMulti, kTransient},
        {"pack-display-name", keyId("PaNm"), kText, kSingle, kTransient},
        {"pack-download-size", keyId("PaDS"), kInt, kSingle, kTransient},
        {"pack-download-url", keyId("PaDU"), kText, kSingle, kTransient},
        {"pack-installation-size", keyId("PaIS"), kInt, kSingle, kTransient},
        {"pack-page-url", keyId("PaPU"), kText, kSingle, kTransient},
        {"pack-unique-id", keyId("PaId"), kText, kSingle, kTransient},
        {"pack-version", keyId("PaVr"), kText, kSingle, kTransient},
        {"patch-file", keyId("VxFI"), kInt, kSingle, kTransient},
        {"patch-name", keyId("VxNm"), kText, kSingle, kTransient},
        {"patch-product-ids", keyId("VxPI"), kInt, kMulti, kTransient},
        {"patch-type", keyId("VxTy"), kText, kSingle, kTransient},
        {"source-package", keyId("PaSr"), kText, kSingle, kTransient},
        {"source-prod-id", keyId("PaPI"), kText, kSingle, kTransient},
        {"source-prod-short", keyId("PaPS"), kText, kSingle, kTransient},
        {"source-product", keyId("PaPr"), kText, kSingle, kTransient},
        {"source-vendor", keyId("PaVn"), kText, kSingle, kTransient},
        {"title", keyId("titl"), kText, kMulti, kTransient},
        {"type", keyId("DvCN"), kText, kMulti, kTransient},
        {"type-alias", keyId("DvAN"), kText, kMulti, kTransient},
        {"uid", keyId("UID "), kText, kSingle, kTransient},
        {"user-keyword", keyId("UKey"), kText, kMulti, kKept},
        {"vendor", keyId("vend"), kText, kMulti, kTransient},
        {"virtual-folder-import", keyId("LVfI"), kInt, kSingle, kKept},
        {"xmp-file-id", keyId("XFId"), kText, kSingle, kTransient},
        {"xmp-file-type", keyId("XFTY"), kInt, kSingle, kTransient},
        {"year", keyId("year"), kText, kMulti, kTransient},
    };
}

// The local static is created on first use, so an override can be installed even while other
// static objects are still being initialised. Null means that no override is installed.
std::unique_ptr<MetadataKeyRegistry> &registryOverride() {
    static std::unique_ptr<MetadataKeyRegistry> instance;
    return instance;
}

} // namespace

MetadataKeyRegistry::MetadataKeyRegistry() : MetadataKeyRegistry(builtinKeys()) {}

MetadataKeyRegistry::MetadataKeyRegistry(std::vector<MetadataKey> keys) : mKeys(std::move(keys)) { index(); }

// Needs mKeys filled, since the maps store positions in it. emplace leaves an existing entry
// alone: of two rows with the same id at positions 3 and 7, findById gives row 3, while row 7 can
// still be found by a name of its own.
void MetadataKeyRegistry::index() {
    for (size_t i = 0; i < mKeys.size(); ++i) {
        mIndexById.emplace(mKeys[i].mId, i);
        mIndexByName.emplace(mKeys[i].mName, i);
    }
}

// The reference stays valid as long as the registry does; test the key as a bool to tell a hit
// from the placeholder.
const MetadataKey &MetadataKeyRegistry::findById(MetadataKeyId id) const {
    const auto found = mIndexById.find(id);
    return found == mIndexById.end() ? mPlaceholder : mKeys[found->second];
}

const MetadataKey &MetadataKeyRegistry::findByName(const std::string &name) const {
    const auto found = mIndexByName.find(name);
    return found == mIndexByName.end() ? mPlaceholder : mKeys[found->second];
}

const MetadataKeyRegistry &metadataKeyRegistry() {
    // Tested before the built-in table is touched, so an override takes effect even after that
    // table was built, and removing it brings the table back.
    if (const auto &installed = registryOverride()) {
        return *installed;
    }
    static const MetadataKeyRegistry builtin;
    return builtin;
}

// Destroys the override installed before, which invalidates the key references obtained from it.
// Passing null has the same effect as a reset.
void setMetadataKeyRegistryOverride(std::unique_ptr<MetadataKeyRegistry> registry) {
    registryOverride() = std::move(registry);
}

void resetMetadataKeyRegistryOverride() { registryOverride().reset(); }

void printKeyIdHex(std::ostream &stream, MetadataKeyId id) {
    // The digits are written here, not by the stream: a stream's locale (the global one, which plug-in
    // code may set) would group them, and the stream's format stays the caller's.
    char digits[8];
    for (int i = 0; i < 8; ++i) {
        // Takes four bits at a time from the top: for 0x4b657977, i = 0 shifts by 28 and gives 4,
        // i = 1 shifts by 24 and gives b.
        digits[i] = "0123456789abcdef"[(id >> (28 - 4 * i)) & 0xF];
    }
    stream << "0x";
    // The array has no terminating zero, so its length is passed.
    stream.write(digits, sizeof digits);
    stream << " (";
    // An id of 0x00000041 gives three spaces and an A, so the text between the brackets keeps its
    // width of four.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>((id >> shift) & 0xFF);
        stream << (byte >= 0x20 && byte <= 0x7F ? static_cast<char>(byte) : ' ');
    }
    stream << ')';
}

} // namespace zorvant::oxil_library
