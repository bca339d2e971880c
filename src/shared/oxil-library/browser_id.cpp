/*
 * Parses browser ids lazily, extends them with child names, and builds the library's own query and
 * view ids at start-up. A BrowserId forwards to its Impl, where parse replaces the raw text with a
 * URI the first time a question needs it. An appended child lives only in the decoded path beside
 * that URI, so decodedRelPath shows it and str does not. The maker functions return callables that
 * derive child ids from a copied parent.
 */
#include "shared/oxil-library/browser_id.h"

#include "shared/base/StartupSteps.h"
#include "shared/string/assert.h"
#include "shared/string/uri.h"
#include "shared/string/uri_utils.h"

#include <optional>
#include <system_error>

namespace zorvant::oxil_library {

struct BrowserId::Impl {
    std::string mText;     // as passed in; emptied once parsed
    network::uri mUri;     // empty until parsed, and when the text is no URI
    std::string mTextForm; // carried with the record; nothing here sets it
    std::string mDecodedRelPath;
    bool mOwnsDecodedRelPath = false; // mDecodedRelPath was built by appendChild

    // Parses the text at most once; a text that is no URI leaves mUri empty.
    void parse() {
        if (mText.empty())
            return;
        std::error_code error;
        network::uri parsed(mText, error);
        if (!error)
            mUri = std::move(parsed);
        // Cleared after a failure too, so a bad text is not parsed again.
        mText.clear();
    }

    bool isValid() {
        parse();
        if (!mUri.has_scheme() || mUri.has_host() || !mUri.has_path() || mUri.path().empty())
            return false;
        const std::string_view scheme = mUri.scheme();
        return scheme == "color" || scheme == "view" || scheme == "query" || scheme == "userfolder";
    }

    bool hasRelPath() {
        if (!mText.empty()) {
            // appendChild calls isValid first, which parses, so unparsed text cannot coexist with
            // an appended path.
            ZRV_ASSERT(!mOwnsDecodedRelPath);
            parse();
            return mUri.has_fragment();
        }
        return mOwnsDecodedRelPath || mUri.has_fragment();
    }

    std::string_view decodedRelPath() {
        if (!isValid())
            return {};
        // Checked before the fragment, so that a path built by appendChild wins over the one in
        // the URI.
        if (!mDecodedRelPath.empty())
            return mDecodedRelPath;
        if (!mUri.has_fragment())
            return {};
        // A fragment of "Drums:Kick%201" gives "Drums:Kick 1"; the result is stored because the
        // returned view needs a string to point into.
        std::optional<std::string> decoded = zorvant::string::percent_decode(mUri.fragment());
        if (!decoded)
            return {};
        mDecodedRelPath = std::move(*decoded);
        mOwnsDecodedRelPath = false;
        return mDecodedRelPath;
    }
};

BrowserId::BrowserId(const std::string &text) : mImpl(std::make_unique<Impl>()) { mImpl->mText = text; }

// Copies the whole Impl, so the two ids parse and grow independently; a moved-from source gives an
// equally empty copy.
BrowserId::BrowserId(const BrowserId &other) : mImpl(other.mImpl ? std::make_unique<Impl>(*other.mImpl) : nullptr) {}

BrowserId::BrowserId(BrowserId &&other) noexcept = default;

BrowserId &BrowserId::operator=(const BrowserId &other) {
    if (this != &other)
        mImpl = other.mImpl ? std::make_unique<Impl>(*other.mImpl) : nullptr;
    return *this;
}

BrowserId &BrowserId::operator=(BrowserId &&other) noexcept = default;

BrowserId::~BrowserId() = default;

// Constness stops at the pointer: this call may parse and change the Impl, so calls on one id from
// several threads need a lock around them.
bool BrowserId::isValid() const { return mImpl && mImpl->isValid(); }

bool BrowserId::hasRelPath() const { return mImpl && mImpl->hasRelPath(); }

std::string_view BrowserId::decodedRelPath() const { return mImpl ? mImpl->decodedRelPath() : std::string_view(); }

void BrowserId::appendChild(std::string_view name) {
    if (!isValid())
        return;
    // Asks whether a path is present, not whether it has text: "query:Sounds" plus "Drums" gives
    // "Drums", then plus "Kick" gives "Drums:Kick", while "query:Sounds#" plus "Drums" gives
    // ":Drums".
    const bool separated = hasRelPath();
    // Built in a separate string, since the view, and perhaps name, points into the member that is
    // replaced below.
    std::string path(decodedRelPath());
    if (separated)
        path += ':';
    path += name;
    mImpl->mDecodedRelPath = std::move(path);
    mImpl->mOwnsDecodedRelPath = true;
}

BrowserId BrowserId::child(std::string_view name) const {
    BrowserId copy(*this);
    copy.appendChild(name);
    return copy;
}

std::string BrowserId::str() const {
    if (!mImpl)
        return {};
    return mImpl->mText.empty() ? mImpl->mUri.string() : mImpl->mText;
}

std::string BrowserId::scheme() const {
    if (!mImpl)
        return {};
    mImpl->parse();
    return std::string(mImpl->mUri.scheme());
}

std::string BrowserId::path() const {
    if (!mImpl)
        return {};
    mImpl->parse();
    return std::string(mImpl->mUri.path());
}

bool isEntryTypeGroupA(EntryType type) {
    const auto value = static_cast<std::int32_t>(type);
    return value == 0 || value == 6 || value == 8;
}

bool isEntryTypeGroupB(EntryType type) {
    const auto value = static_cast<std::int32_t>(type);
    return value == 1 || value == 2 || value == 4 || value == 11 || value == 12;
}

ChildBrowserIdMaker makeChildBrowserId(const BrowserId &parent) {
    // The parent is captured by value, so the callable may outlive the id it was made from.
    return [parent](EntryType, const EntryId &, const std::string &name) { return parent.child(name); };
}

namespace {

// Entries of these types, and entries with a tag or without a file id, are addressed by name.
bool IsAddressedByName(EntryType type, const EntryId &id) {
    const auto value = static_cast<std::uint32_t>(type);
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined; a
    // negative type has become a large unsigned value and fails it too. The mask picks types 2, 9,
    // 29 and 31.
    const bool namedType = value <= 31 && ((1u << value) & ((1u << 2) | (1u << 9) | (1u << 29) | (1u << 31))) != 0;
    return namedType || id.mTag != 0 || id.mFileId == 0;
}

BrowserId MakeBrowserId(const char *scheme, const std::string &name) {
    zorvant::string::UriParts parts;
    parts.set_scheme(scheme);
    parts.set_path(name);
    return BrowserId(parts.to_string());
}

struct TLibraryBrowserIds {
    std::vector<BrowserId> mQueries;
    std::vector<BrowserId> mViews;

    TLibraryBrowserIds() {
        for (const char *name :
             {"AudioFx", "Clips", "Cloud", "CurrentProject", "Drums", "Everything", "Grooves", "Synths", "OxilPacks",
              "LocalTransfer", "Kxd", "MidiFx", "Plugins", "Samples", "Sounds", "Temp", "Templates", "UserLibrary"})
            mQueries.push_back(makeQueryBrowserId(name));
        for (const char *name : {"X-AudioFx", "X-Clips", "X-Drums", "X-Grooves", "X-Synths", "X-Kxd", "X-MidiFx",
                                 "X-Plugins", "X-Samples", "X-Sounds", "X-Templates", "X-Tunings", "X-Modulators"})
            mViews.push_back(makeViewBrowserId(name));
        SRecordStartupStep(TStartupStep::kBrowserIds);
    }
};

// A namespace-scope object: a static initialiser that runs before it must not call libraryQueryIds
// or libraryViewIds.
ZRV_STARTUP_STEP(1090) const TLibraryBrowserIds gLibraryBrowserIds;

} // namespace

ChildBrowserIdMaker makeEntryBrowserId(const BrowserId &parent) {
    return [parent](EntryType type, const EntryId &id, const std::string &name) {
        // Type 3 with tag 0 and file id 42 gives "FileId_42"; with a tag of 1, or with type 9, the
        // same entry gets its name.
        return parent.child(IsAddressedByName(type, id) ? name : "FileId_" + std::to_string(id.mFileId));
    };
}

BrowserId makeViewBrowserId(const std::string &name) { return MakeBrowserId("view", name); }

BrowserId makeQueryBrowserId(const std::string &name) { return MakeBrowserId("query", name); }

const std::vector<BrowserId> &libraryQueryIds() { return gLibraryBrowserIds.mQueries; }

const std::vector<BrowserId> &libraryViewIds() { return gLibraryBrowserIds.mViews; }

} // namespace zorvant::oxil_library
