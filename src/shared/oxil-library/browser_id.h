#pragma once
// Browser ids: the URIs that name a place of the host's browser ("view", "query", "color" and
// "userfolder" ids, such as "query:Sounds") and, in the fragment, the relative path of child names
// (separated by ':') that leads to an entry below it. An id keeps its text as it was passed in and
// parses it only when first asked; the text comes from the browser, so a text that is no URI, or
// a URI of another form, only makes an invalid id. The library's own place ids are made at start-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorvant::oxil_library {

class BrowserId {
public:
    explicit BrowserId(const std::string &text);
    BrowserId(const BrowserId &other);
    BrowserId(BrowserId &&other) noexcept;
    BrowserId &operator=(const BrowserId &other);
    BrowserId &operator=(BrowserId &&other) noexcept;
    ~BrowserId();

    // A browser id: one of the four schemes (case-sensitive), no authority and a path that is not
    // empty. The source of a move is never valid.
    bool isValid() const;
    // True when the URI has a fragment (an empty one too) or a child was appended.
    bool hasRelPath() const;
    // The percent-decoded relative path, or the one built by appendChild; empty when there is none
    // or its escapes are malformed. Points into the id: valid until the id changes.
    std::string_view decodedRelPath() const;
    // Appends ':' (when there is a relative path already) and the name, unencoded. The URI text is
    // left as it is: the new relative path is held by the id alone. Does nothing to an invalid id.
    void appendChild(std::string_view name);
    BrowserId child(std::string_view name) const;

    // The URI text: the text passed in, or once parsed the parsed URI's text (empty when it was no
    // URI). A relative path built by appendChild is not part of it.
    std::string str() const;
    // The parsed URI's scheme and its encoded path; empty for an id without them.
    std::string scheme() const;
    std::string path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

BrowserId makeViewBrowserId(const std::string &name);
BrowserId makeQueryBrowserId(const std::string &name);

// The library's query ids ("AudioFx" ... "UserLibrary") and view ids ("X-AudioFx" ... "X-Modulators"),
// in the order they are made.
const std::vector<BrowserId> &libraryQueryIds();
const std::vector<BrowserId> &libraryViewIds();

// The kind of a browser entry; the browser defines the values, the library only tests them.
enum class EntryType : std::int32_t {};

bool isEntryTypeGroupA(EntryType type);
bool isEntryTypeGroupB(EntryType type);

struct EntryId {
    std::int32_t mTag = 0;    // not 0: the entry is addressed by its name
    std::int64_t mFileId = 0; // the entry's file id in the library; 0 for none
};

// Makes the id of an entry below a parent id from the entry's type, identity and name.
using ChildBrowserIdMaker = std::function<BrowserId(EntryType, const EntryId &, const std::string &)>;

// The parent's child of the entry name.
ChildBrowserIdMaker makeChildBrowserId(const BrowserId &parent);
// The parent's child of "FileId_<file id>" for an entry known by its file id alone, else of its name.
ChildBrowserIdMaker makeEntryBrowserId(const BrowserId &parent);

} // namespace zorvant::oxil_library
