/*
 * Keeps a whole file tree in memory as FSNode objects linked through each folder's map from name
 * to child, and serves it as a filesystem, as file streams and as folder listings. Operations turn
 * a path into a node with resolveChain, walking down from mRoot, then change the parent's map or
 * the node's fields through small helpers that expect types and names to be checked already. Nodes
 * sit in shared pointers, so an open file or a running listing keeps its node after the tree drops
 * it. Nothing here takes a lock, so use from several threads has to be serialised by the caller.
 */
#include "shared/filesystem/memory_vfs.h"

#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "shared/string/assert.h"
#include "shared/string/utf_conversion.h"

#include <chrono>
#include <ostream>
#include <typeinfo>
#include <vector>

namespace zorvant::filesystem {

namespace {

const std::string kDot = ".";
const std::string kDotDot = "..";
// What remove_all returns on failure, distinct from 0, which means that nothing was there to
// remove.
constexpr uint64_t kFailedCount = ~uint64_t(0);

std::error_code errc(std::errc code) { return std::make_error_code(code); }

file_time_type now() {
    using namespace std::chrono;
    // system_clock counts from 1970 like file_time_type; only the unit differs.
    return duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(system_clock::now().time_since_epoch())
        .count();
}

// The UTF-8 text of a name; false for a text that is not valid UTF-16, which names no node.
bool nameOf(const path &element, std::string &out) {
    // u8string throws on text it cannot convert; the catch turns that into false so that each
    // caller can choose its own error code.
    try {
        out = element.u8string();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The nodes from the top folder down to the resolved node, as the walk left them.
struct Resolution {
    // Null when the walk failed.
    std::shared_ptr<FSNode> node;
    // Begins with the start node and gains the current folder at each step down, so after "/a" it
    // holds mRoot twice and then "/". Reaching a node does not add it here, so a test for "at or
    // above" has to compare node as well.
    std::vector<std::shared_ptr<FSNode>> ancestors;
};

// Looks up one path element at a time in the current folder's map. The leading "/" is an ordinary
// child of mRoot, so "/a/../b" goes from mRoot to "/", to a, back to "/" and then to b. On failure
// the result is empty and ec holds the reason; on success ec is cleared.
Resolution resolveChain(const std::shared_ptr<FSNode> &start, const path &p, std::error_code &ec, bool create) {
    Resolution result;
    std::shared_ptr<FSNode> current = start;
    std::vector<std::shared_ptr<FSNode>> &stack = result.ancestors;
    stack.push_back(start);
    for (const path &element : p) {
        // Tested before every element, "." and ".." included, so a path that goes on past a file f
        // fails: "/f/x" and "/f/.." both give not_a_directory. A path that ends at the file
        // passes, because no element follows it.
        if (current->mType != file_type::directory) {
            ec = errc(std::errc::not_a_directory);
            return Resolution();
        }
        std::string name;
        if (!nameOf(element, name)) {
            ec = errc(std::errc::illegal_byte_sequence);
            return Resolution();
        }
        if (name == kDot) {
            continue;
        }
        if (name == kDotDot) {
            // The start node was pushed once before the loop, so a first ".." at the start node
            // stays there; a second one finds the stack empty and fails.
            if (stack.empty()) {
                ec = errc(std::errc::no_such_file_or_directory);
                return Resolution();
            }
            current = stack.back();
            stack.pop_back();
            continue;
        }
        const auto found = current->mChildren.find(name);
        if (found != current->mChildren.end()) {
            // Pushed before current changes, so that a later ".." comes back to this folder.
            stack.push_back(current);
            current = found->second;
        } else if (!create) {
            ec = errc(std::errc::no_such_file_or_directory);
            return Resolution();
        } else {
            // Relies on a default-constructed FSNode being a folder, since the next element is
            // looked up inside it.
            auto made = std::make_shared<FSNode>();
            current->mChildren[name] = made;
            stack.push_back(current);
            current = made;
        }
    }
    ec.clear();
    result.node = current;
    return result;
}

// Replaces whatever the map holds under name, so create_directory calls it only after status has
// found nothing there. For "." and ".." no entry is made: the walk treats those names as steps and
// would never look them up.
std::shared_ptr<FSNode> makeDirectoryNode(const std::shared_ptr<FSNode> &parent, const std::string &name) {
    ZRV_ASSERT(parent->mType == file_type::directory);
    if (name == kDot || name == kDotDot) {
        return parent;
    }
    auto made = std::make_shared<FSNode>();
    parent->mChildren[name] = made;
    return made;
}

// Callers turn down "." and ".." first, because resolveChain could never reach an entry with such
// a name. An entry already under name would be replaced, so they also check that the path is free.
std::shared_ptr<FSNode> makeFileNode(const std::shared_ptr<FSNode> &parent, const std::string &name) {
    ZRV_ASSERT(parent->mType == file_type::directory);
    ZRV_ASSERT(name != kDot && name != kDotDot);
    auto made = std::make_shared<FSNode>();
    made->mType = file_type::regular;
    parent->mChildren[name] = made;
    return made;
}

// Links the same node under its new parent and name. Nothing is copied, so a moved folder keeps
// its subtree and an open file still writes to the node it was opened on. The source entry must
// exist, as operator[] on a missing name would add a null child.
void moveChild(FSNode &srcParent, const std::string &srcName, FSNode &dstParent, const std::string &dstName) {
    if (&srcParent == &dstParent && srcName == dstName) {
        return;
    }
    ZRV_ASSERT(srcParent.mChildren.find(srcName) != end(srcParent.mChildren));
    ZRV_ASSERT(dstParent.mChildren.find(dstName) == end(dstParent.mChildren));
    // Taken out first: the source entry's node must survive the erase.
    std::shared_ptr<FSNode> node = srcParent.mChildren[srcName];
    srcParent.mChildren.erase(srcName);
    dstParent.mChildren[dstName] = std::move(node);
}

void replaceChild(FSNode &srcParent, const std::string &srcName, FSNode &dstParent, const std::string &dstName) {
    // Without this test, replacing a file by itself would erase its only entry and leave nothing
    // to move.
    if (&srcParent == &dstParent && srcName == dstName) {
        return;
    }
    ZRV_ASSERT(dstParent.mChildren.find(dstName) != end(dstParent.mChildren));
    FSNode &parent = dstParent;
    ZRV_ASSERT(parent.mType == file_type::directory);
    // moveChild needs the target name free, so the old node goes first. A stream still open on
    // that node keeps it alive and writes to it at close, without touching the file that took over
    // its name.
    parent.mChildren.erase(dstName);
    moveChild(srcParent, srcName, dstParent, dstName);
}

void eraseChild(FSNode &parent, const std::string &name) {
    ZRV_ASSERT(parent.mType == file_type::directory);
    parent.mChildren.erase(name);
}

// The destination takes over the source's write time, not the current time, so a repeated
// copy_file with update_existing finds equal times and copies nothing. Its hidden flag and
// permissions stay as they were.
void copyInto(const FSNode &source, FSNode &destination) {
    if (&source != &destination) {
        destination.mContent = source.mContent;
    }
    destination.mSize = source.mSize;
    destination.mLastWriteTime = source.mLastWriteTime;
}

// Compares addresses, not names: two folders with the same name in different places are different
// nodes.
bool isInList(const std::vector<std::shared_ptr<FSNode>> &nodes, const FSNode *node) {
    for (const auto &candidate : nodes) {
        if (candidate.get() == node) {
            return true;
        }
    }
    return false;
}

// Finishes the line its caller began: a folder adds "/" and then its children, a file adds its
// write time in whole seconds and its size. As dump starts at depth 1, a 5-byte file b in folder a
// gives "/", then "a/" after two spaces, then "b [seconds, 5by]" after four. Children come in the
// order of the hash map, which is not sorted.
void dumpNode(std::ostream &os, const FSNode &node, int depth) {
    if (node.mType == file_type::directory) {
        os << "/\n";
        const std::string indent(size_t(2 * depth), ' ');
        for (const auto &[name, child] : node.mChildren) {
            os << indent << name;
            dumpNode(os, *child, depth + 1);
        }
    } else {
        os << " [" << node.mLastWriteTime / kTicksPerSecond << ", " << node.mSize << "by"
           << "]\n";
    }
}

bool beginsWithDot(const path &p) {
    std::string name;
    return nameOf(p.filename(), name) && !name.empty() && name[0] == '.';
}

const char *const kDashLine = "-----------------------------------------------------------------\n";

} // namespace

namespace detail {

std::shared_ptr<FSNode> resolve(const std::shared_ptr<FSNode> &start, const path &p, std::error_code &ec, bool create) {
    return resolveChain(start, p, ec, create).node;
}

// Leaves node itself out, which is why remove_all adds 1. A folder with one file and one subfolder
// of two files gives 2 for its own entries plus 2 from the subfolder; remove_all then reports 5.
uint64_t count_descendants(const FSNode &node) {
    if (node.mType != file_type::directory) {
        return 0;
    }
    uint64_t count = node.mChildren.size();
    for (const auto &entry : node.mChildren) {
        count += count_descendants(*entry.second);
    }
    return count;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------------
// The filesystem

MemoryFilesystem::MemoryFilesystem() : mRoot(std::make_shared<FSNode>()) {
    // The walk looks up the first element of an absolute path by name like any other, so without
    // this entry absolute paths would not resolve. Relative paths start at mRoot itself;
    // mCurrentPath plays no part in the walk.
    mRoot->mChildren["/"] = std::make_shared<FSNode>();
}

MemoryFilesystem::~MemoryFilesystem() = default;

// The file object goes back to this filesystem at each open, so the filesystem must still exist
// then.
std::unique_ptr<detail::IFileImpl> MemoryFilesystem::open_file() { return std::make_unique<MemoryVfsFileImpl>(this); }

path MemoryFilesystem::current_path(std::error_code &ec) {
    ec.clear();
    return mCurrentPath;
}

// Only stores the path; whether it names an existing folder is not checked.
void MemoryFilesystem::current_path(const path &p, std::error_code &ec) {
    if (&p != &mCurrentPath) {
        mCurrentPath = p;
    }
    ec.clear();
}

path MemoryFilesystem::canonical(const path &, const path &, std::error_code &ec) {
    ec = errc(std::errc::function_not_supported);
    return path();
}

// Returns true only when content was copied. False with ec clear means that skip_existing or
// update_existing left the target alone.
bool MemoryFilesystem::copy_file(const path &from, const path &to, copy_options options, std::error_code &ec) {
    const std::shared_ptr<FSNode> source = detail::resolve(mRoot, from, ec, false);
    if (!source) {
        ec = errc(std::errc::no_such_file_or_directory);
        return false;
    }
    if (source->mType != file_type::regular) {
        ec = errc(std::errc::is_a_directory);
        return false;
    }
    std::error_code scratch;
    const file_status target = status(to, scratch);
    // status reports any path it cannot walk as not_found, so a missing parent, or a file in the
    // parent's place, lands here too. Resolving the parent tells these cases apart.
    if (target.type == file_type::not_found) {
        const std::shared_ptr<FSNode> parent = detail::resolve(mRoot, to.parent_path(), scratch, false);
        if (!parent) {
            ec = errc(std::errc::no_such_file_or_directory);
            return false;
        }
        if (parent->mType != file_type::directory) {
            ec = errc(std::errc::not_a_directory);
            return false;
        }
        std::string name;
        if (!nameOf(to.filename(), name) || name == kDot || name == kDotDot) {
            ec = errc(std::errc::invalid_argument);
            return false;
        }
        copyInto(*source, *makeFileNode(parent, name));
        ec.clear();
        return true;
    }
    if (target.type != file_type::regular) {
        ec = errc(std::errc::is_a_directory);
        return false;
    }
    const std::shared_ptr<FSNode> destination = detail::resolve(mRoot, to, scratch, false);
    // The order of the tests settles combined options: overwrite_existing wins over skip_existing,
    // and that over update_existing. With none of them an existing target is an error.
    if ((options & copy_options::overwrite_existing) != 0) {
        copyInto(*source, *destination);
        ec.clear();
        return true;
    }
    if ((options & copy_options::skip_existing) != 0) {
        ec.clear();
        return false;
    }
    if ((options & copy_options::update_existing) != 0) {
        ec.clear();
        if (destination->mLastWriteTime < source->mLastWriteTime) {
            copyInto(*source, *destination);
            return true;
        }
        return false;
    }
    ec = errc(std::errc::file_exists);
    return false;
}

void MemoryFilesystem::copy_symlink(const path &, const path &, std::error_code &ec) {
    ec = errc(std::errc::function_not_supported);
}

bool MemoryFilesystem::create_directory(const path &p, const path &, std::error_code &ec) {
    return create_directory(p, ec);
}

// Makes the last element only, so its parent must exist already. A folder that is already there
// gives false with ec clear, so callers need ec to tell that from a failure.
bool MemoryFilesystem::create_directory(const path &p, std::error_code &ec) {
    std::error_code scratch;
    const file_status s = status(p, scratch);
    if (s.type == file_type::not_found) {
        const std::shared_ptr<FSNode> parent = detail::resolve(mRoot, p.parent_path(), scratch, false);
        std::string name;
        if (!parent || parent->mType != file_type::directory || !nameOf(p.filename(), name)) {
            ec = errc(std::errc::not_a_directory);
            return false;
        }
        makeDirectoryNode(parent, name);
        ec.clear();
        return true;
    }
    if (s.type == file_type::directory) {
        ec.clear();
        return false;
    }
    ec = errc(std::errc::file_exists);
    return false;
}

// The walk adds folders as it goes and does not take them back: if a later element fails, those
// made before it stay in the tree.
bool MemoryFilesystem::create_directories(const path &p, std::error_code &ec) {
    return detail::resolve(mRoot, p, ec, true) != nullptr;
}

void MemoryFilesystem::create_directory_symlink(const path &, const path &, std::error_code &ec) {
    ec = errc(std::errc::function_not_supported);
}

void MemoryFilesystem::create_hard_link(const path &, const path &, std::error_code &ec) {
    ec = errc(std::errc::function_not_supported);
}

void MemoryFilesystem::create_symlink(const path &, const path &, std::error_code &ec) {
    ec = errc(std::errc::function_not_supported);
}

// Compares nodes, not text, so "/a/../b" and "/b" are equivalent when folder a exists. The error
// test comes first because two missing paths would otherwise compare equal as null pointers.
bool MemoryFilesystem::equivalent(const path &p1, const path &p2, std::error_code &ec) {
    std::error_code first;
    std::error_code second;
    const auto a = detail::resolve(mRoot, p1, first, false);
    const auto b = detail::resolve(mRoot, p2, second, false);
    if (first || second) {
        ec = errc(std::errc::no_such_file_or_directory);
        return false;
    }
    ec.clear();
    return a == b;
}

// A path that cannot be resolved gives 0 with ec set, so only ec tells it from an empty file.
uint64_t MemoryFilesystem::file_size(const path &p, std::error_code &ec) {
    const auto node = detail::resolve(mRoot, p, ec, false);
    return node ? node->mSize : 0;
}

uint64_t MemoryFilesystem::hard_link_count(const path &p, std::error_code &ec) {
    return detail::resolve(mRoot, p, ec, false) ? 1 : 0;
}

void MemoryFilesystem::last_write_time(const path &p, file_time_type time, std::error_code &ec) {
    if (const auto node = detail::resolve(mRoot, p, ec, false)) {
        node->mLastWriteTime = time;
    }
}

file_time_type MemoryFilesystem::last_write_time(const path &p, std::error_code &ec) {
    const auto node = detail::resolve(mRoot, p, ec, false);
    return node ? node->mLastWriteTime : 0;
}

void MemoryFilesystem::permissions(const path &, perms, std::error_code &ec) {
    ec = errc(std::errc::function_not_supported);
}

path MemoryFilesystem::read_symlink(const path &, std::error_code &ec) {
    ec = errc(std::errc::function_not_supported);
    return path();
}

// An entry lives in its parent's map, so the parent is resolved and the last name erased there.
// Unlike remove_all, this treats a missing path as an error.
bool MemoryFilesystem::remove(const path &p, std::error_code &ec) {
    std::error_code scratch;
    const file_status s = status(p, scratch);
    if (s.type != file_type::regular && s.type != file_type::directory) {
        ec = errc(std::errc::no_such_file_or_directory);
        return false;
    }
    const auto parent = detail::resolve(mRoot, p.parent_path(), ec, false);
    std::string name;
    if (!parent) {
        return false;
    }
    if (!nameOf(p.filename(), name)) {
        ec = errc(std::errc::illegal_byte_sequence);
        return false;
    }
    if (s.type == file_type::directory) {
        const auto found = parent->mChildren.find(name);
        // "." and ".." name no entry of their parent: such a path names a folder that cannot go.
        if (found == parent->mChildren.end()) {
            ec = errc(std::errc::invalid_argument);
            return false;
        }
        if (!found->second->mChildren.empty()) {
            ec = errc(std::errc::directory_not_empty);
            return false;
        }
    }
    eraseChild(*parent, name);
    ec.clear();
    return true;
}

// Erasing the one entry in the parent releases the whole subtree through the shared pointers.
// Nodes still held by an open file or a listing live on until those let go.
uint64_t MemoryFilesystem::remove_all(const path &p, std::error_code &ec) {
    std::error_code scratch;
    const file_status s = status(p, scratch);
    if (s.type == file_type::not_found) {
        ec.clear();
        return 0;
    }
    if (s.type != file_type::regular && s.type != file_type::directory) {
        ec = errc(std::errc::not_supported);
        return kFailedCount;
    }
    const auto parent = detail::resolve(mRoot, p.parent_path(), ec, false);
    if (!parent) {
        return kFailedCount;
    }
    std::string name;
    if (!nameOf(p.filename(), name) || parent->mChildren.find(name) == parent->mChildren.end()) {
        ec = errc(std::errc::invalid_argument);
        return kFailedCount;
    }
    // Has to be counted before the erase, while the subtree can still be reached.
    const uint64_t count = s.type == file_type::directory ? detail::count_descendants(*parent->mChildren[name]) : 0;
    eraseChild(*parent, name);
    ec.clear();
    return count + 1;
}

path MemoryFilesystem::trash_folder(std::error_code &ec) {
    ec.clear();
    const path &folder = detail::trash_folder_suffix();
    std::error_code scratch;
    // The folder is made on first need. The lookup uses scratch so that ec reports only a failure
    // to create it.
    if (status(folder, scratch).type == file_type::not_found) {
        create_directories(folder, ec);
        if (ec) {
            return path();
        }
    }
    return folder;
}

path MemoryFilesystem::trash_folder() {
    std::error_code ignored;
    return trash_folder(ignored);
}

bool MemoryFilesystem::move_to_trash(const path &p, std::error_code &ec) {
    const path trash = trash_folder(ec);
    if (ec) {
        return false;
    }
    const path name = filename_of(p);
    path candidate = trash / name;
    std::error_code scratch;
    // Tries the plain name and then the suffixes -1 to -32, 33 names in all. For "a.txt" the next
    // candidate is "a.txt-1", as the number goes after the extension. When n reaches 33 with "-32"
    // taken as well, the move gives up.
    for (int n = 1; status(candidate, scratch).type != file_type::not_found; ++n) {
        if (n == 33) {
            ec = errc(std::errc::operation_would_block);
            return false;
        }
        path numbered = name;
        numbered += path(u"-" + string::utf8_to_utf16(std::to_string(n)));
        candidate = trash / numbered;
    }
    // A missing p is reported by rename. So is a folder that contains the trash folder, since that
    // would be a move below itself.
    rename(p, candidate, ec);
    return !ec;
}

// A file may replace a file, while a folder can only go to a free name. All checks come before the
// first change to a map, so a rename that fails leaves the tree as it was.
void MemoryFilesystem::rename(const path &from, const path &to, std::error_code &ec) {
    std::error_code scratch;
    const file_status s = status(from, scratch);
    if (s.type == file_type::not_found) {
        ec = errc(std::errc::no_such_file_or_directory);
        return;
    }
    if (s.type != file_type::directory && s.type != file_type::regular) {
        ec = errc(std::errc::not_supported);
        return;
    }
    // Errors of these lookups go to scratch and are not read; the branches below decide by types
    // and null nodes and set ec themselves.
    const file_status t = status(to, scratch);
    const auto fromParent = detail::resolve(mRoot, from.parent_path(), scratch, false);
    std::string fromName;
    std::string toName;
    if (!fromParent || !nameOf(from.filename(), fromName) || !nameOf(to.filename(), toName) ||
        fromParent->mChildren.find(fromName) == fromParent->mChildren.end()) {
        // A "." or ".." last element names a folder, but no entry that could be moved.
        ec = errc(std::errc::invalid_argument);
        return;
    }
    // The full chain is taken here, not just the node, because the folder case needs the nodes
    // above the target.
    const Resolution toParent = resolveChain(mRoot, to.parent_path(), scratch, false);
    if (s.type == file_type::directory) {
        if (t.type == file_type::directory) {
            // An existing folder is not replaced even when it is empty or is the source itself.
            ec = errc(std::errc::directory_not_empty);
        } else if (t.type == file_type::not_found) {
            if (!toParent.node) {
                ec = errc(std::errc::no_such_file_or_directory);
            } else if (toParent.node->mType != file_type::directory) {
                ec = errc(std::errc::not_a_directory);
            } else if (toName == kDot || toName == kDotDot) {
                ec = errc(std::errc::invalid_argument);
            } else {
                // A folder moved below itself would leave the tree with everything in it.
                const FSNode *moved = fromParent->mChildren[fromName].get();
                // Both tests are needed. Moving "/a" to "/a/b" makes a itself the new parent,
                // which the ancestors do not list; moving it to "/a/b/c" makes b the new parent,
                // with a among the ancestors.
                if (toParent.node.get() == moved || isInList(toParent.ancestors, moved)) {
                    ec = errc(std::errc::invalid_argument);
                    return;
                }
                moveChild(*fromParent, fromName, *toParent.node, toName);
                ec.clear();
            }
        } else if (t.type == file_type::regular) {
            ec = errc(std::errc::not_a_directory);
        } else {
            ec = errc(std::errc::not_supported);
        }
        return;
    }
    if (t.type == file_type::regular) {
        if (!toParent.node) {
            ec = errc(std::errc::no_such_file_or_directory);
            return;
        }
        replaceChild(*fromParent, fromName, *toParent.node, toName);
        ec.clear();
    } else if (t.type == file_type::not_found) {
        if (!toParent.node) {
            ec = errc(std::errc::no_such_file_or_directory);
        } else if (toParent.node->mType != file_type::directory) {
            ec = errc(std::errc::not_a_directory);
        } else if (toName == kDot || toName == kDotDot) {
            ec = errc(std::errc::invalid_argument);
        } else {
            moveChild(*fromParent, fromName, *toParent.node, toName);
            ec.clear();
        }
    } else {
        ec = errc(std::errc::not_supported);
    }
}

void MemoryFilesystem::resize_file(const path &p, uint64_t size, std::error_code &ec) {
    std::error_code scratch;
    const auto node = detail::resolve(mRoot, p, scratch, false);
    if (!node) {
        ec = errc(std::errc::no_such_file_or_directory);
        return;
    }
    if (node->mType != file_type::regular) {
        ec = errc(std::errc::not_supported);
        return;
    }
    ec.clear();
    // An unchanged size leaves the write time alone too.
    if (size == node->mSize) {
        return;
    }
    node->mSize = size;
    // Growing fills with zero bytes: content of 3 bytes resized to 5 gets 2 of them. Shrinking
    // cuts the end off.
    if (size > node->mContent.size()) {
        node->mContent.append(size - node->mContent.size(), '\0');
    } else {
        node->mContent.resize(size);
    }
    node->mLastWriteTime = now();
}

space_info MemoryFilesystem::space(const path &, std::error_code &ec) {
    ec = errc(std::errc::function_not_supported);
    return space_info();
}

// Clears ec even when the walk failed, so a missing path and a path that runs through a file both
// come back as not_found without an error. Callers have to test the type, not ec.
file_status MemoryFilesystem::status(const path &p, std::error_code &ec) {
    const auto node = detail::resolve(mRoot, p, ec, false);
    ec.clear();
    return file_status(node ? node->mType : file_type::not_found, perms::unknown);
}

file_status MemoryFilesystem::symlink_status(const path &p, std::error_code &ec) { return status(p, ec); }

bool MemoryFilesystem::is_hidden(const path &p, std::error_code &ec) {
    ec.clear();
    // A dotted name is hidden without a lookup, so the answer is true even if nothing exists at p.
    // Other names need the node, and a missing one sets ec.
    if (!p.empty() && beginsWithDot(p)) {
        return true;
    }
    return hidden_attribute(p, ec);
}

// Changes the stored flag only; is_hidden still answers true for a dotted name after the flag is
// set to false.
bool MemoryFilesystem::set_hidden(const path &p, bool hidden, std::error_code &ec) {
    if (const auto node = detail::resolve(mRoot, p, ec, false)) {
        node->mHidden = hidden;
        ec.clear();
    }
    return !ec;
}

bool MemoryFilesystem::hidden_attribute(const path &p, std::error_code &ec) {
    ec.clear();
    const auto node = detail::resolve(mRoot, p, ec, false);
    return node ? node->mHidden : false;
}

std::unique_ptr<detail::IDirIterImpl> MemoryFilesystem::make_dir_iter(const path &fullPath, std::error_code &ec) {
    return detail::make_memory_vfs_dir_iter(*this, fullPath, ec);
}

std::ostream &MemoryFilesystem::dump(std::ostream &os) const {
    os << kDashLine;
    std::error_code ignored;
    if (const auto top = detail::resolve(mRoot, path(u"/"), ignored, false)) {
        dumpNode(os, *top, 1);
    }
    os << kDashLine;
    return os;
}

// ---------------------------------------------------------------------------------------------------
// File streams

MemoryVfsFileImpl::MemoryVfsFileImpl(MemoryFilesystem *filesystem)
    : mFilesystem(filesystem), mStream(std::ios_base::in) {}

// Written data reaches the node only in close, so a file object destroyed while open has to close
// here or lose it.
MemoryVfsFileImpl::~MemoryVfsFileImpl() {
    if (isOpen()) {
        std::error_code ignored;
        close(ignored);
    }
}

// Gives the caller a string stream over a copy of the node's content. Until close, other readers
// see the old content, and of two writers on one file the last to close decides the whole content.
// On failure the returned stream is not tied to a file and the state stays closed, so ec must be
// checked first.
std::iostream &MemoryVfsFileImpl::open(const path &p, std::ios_base::openmode mode, std::error_code &ec) {
    ZRV_ASSERT(!isOpen());
    using std::ios_base;
    const bool in = (mode & ios_base::in) != 0;
    const bool out = (mode & ios_base::out) != 0;
    const bool app = (mode & ios_base::app) != 0;
    const bool trunc = (mode & ios_base::trunc) != 0;
    if ((app && trunc) || (in && trunc && !out && !app)) {
        ec = errc(std::errc::io_error);
        return mStream;
    }
    // A string stream opened with app alone refuses every write, while a file stream opened so
    // appends; the bytes written to such a file would be lost at close without the out bit.
    const std::ios_base::openmode streamMode = app ? mode | ios_base::out : mode;
    const path inner = detail::vfs_inner_path(p);
    const std::shared_ptr<FSNode> root = mFilesystem->root();
    std::error_code resolution;
    const std::shared_ptr<FSNode> node = detail::resolve(root, inner, resolution, false);
    if (node && node->mType == file_type::regular) {
        ec.clear();
        // Plain out starts empty, in with out keeps the content unless trunc is given, and app
        // always keeps it. The node keeps its old content until close either way.
        const bool startsEmpty = out && !app && (!in || trunc);
        mStream = std::stringstream(startsEmpty ? std::string() : node->mContent, streamMode);
        mNode = node;
    } else if (node) {
        ec = errc(std::errc::is_a_directory);
        return mStream;
    } else {
        // A missing file is created only for app, or for out without in.
        if (!(app || (out && !in))) {
            ec = errc(std::errc::no_such_file_or_directory);
            return mStream;
        }
        const std::shared_ptr<FSNode> parent = detail::resolve(root, inner.parent_path(), resolution, false);
        std::string name;
        if (!parent) {
            ec = errc(std::errc::no_such_file_or_directory);
            return mStream;
        }
        if (parent->mType != file_type::directory) {
            ec = errc(std::errc::not_a_directory);
            return mStream;
        }
        if (!nameOf(inner.filename(), name) || name == kDot || name == kDotDot) {
            ec = errc(std::errc::invalid_argument);
            return mStream;
        }
        ec.clear();
        // The new file is in the tree from here on, still empty, before anything is written or
        // closed.
        mNode = makeFileNode(parent, name);
        mStream = std::stringstream(std::string(), streamMode);
    }
    // 1 is reading only, 2 writing only, 3 both. close writes back for 2 and 3, so app has to
    // count as writing even without the out bit.
    mState = !in ? 2 : (out || app) ? 3 : 1;
    return mStream;
}

// Ends in the closed state on every path, also when it reports that nothing was open. After
// reading only, the node stays untouched; after a writing mode, content, size and write time are
// set even if nothing was written.
void MemoryVfsFileImpl::close(std::error_code &ec) {
    if (mState == 0) {
        ec = errc(std::errc::bad_file_descriptor);
    } else if (mState == 1) {
        ec.clear();
    } else {
        ZRV_ASSERT(mNode);
        // Must be read before the stream is replaced below, which discards its buffer.
        mNode->mContent = mStream.str();
        mNode->mSize = mNode->mContent.size();
        mNode->mLastWriteTime = now();
        ec.clear();
    }
    mStream = std::stringstream(std::ios_base::in);
    mNode.reset();
    mState = 0;
}

// ---------------------------------------------------------------------------------------------------
// Listing

namespace {

// Status and hidden flag are a snapshot taken when the entry was built, so they do not follow
// later changes. Size, link count and write time are asked for by path at each call.
class MemoryVfsDirEntryImpl final : public detail::IDirEntryImpl {
public:
    MemoryVfsDirEntryImpl(filesystem::path p, file_status status, bool hidden)
        : mPath(std::move(p)), mStatus(status), mHidden(hidden) {}

    std::unique_ptr<IDirEntryImpl> clone() const override { return std::make_unique<MemoryVfsDirEntryImpl>(*this); }
    const filesystem::path &path() const override { return mPath; }
    file_status status(std::error_code &ec) const override {
        ec.clear();
        return mStatus;
    }
    file_status status() const override { return mStatus; }
    file_status symlink_status(std::error_code &ec) const override {
        ec.clear();
        return mStatus;
    }
    file_status symlink_status() const override { return mStatus; }
    uint64_t file_size(std::error_code &ec) const override { return filesystem::file_size(mPath, ec); }
    uint64_t hard_link_count(std::error_code &ec) const override { return filesystem::hard_link_count(mPath, ec); }
    file_time_type last_write_time(std::error_code &ec) const override {
        return filesystem::last_write_time(mPath, ec);
    }
    bool is_hidden(std::error_code &ec) const override {
        ec.clear();
        return beginsWithDot(mPath) || mHidden;
    }
    bool is_hidden() const override {
        std::error_code scratch;
        return is_hidden(scratch);
    }

private:
    filesystem::path mPath;
    file_status mStatus;
    bool mHidden;
};

// Walks the folder's own map, not a copy of it. A clone shares the folder node but has its own
// position, so the two advance separately.
class MemoryVfsDirIter final : public detail::IDirIterImpl {
public:
    using Position = std::unordered_map<std::string, std::shared_ptr<FSNode>>::iterator;

    MemoryVfsDirIter(std::shared_ptr<FSNode> folder, path p)
        : mPosition(folder->mChildren.begin()), mFolder(std::move(folder)), mPath(std::move(p)) {}

    std::unique_ptr<IDirIterImpl> clone() const override { return std::make_unique<MemoryVfsDirIter>(*this); }

    void increment(std::error_code &ec) override {
        if (at_end()) {
            return;
        }
        ++mPosition;
        ec.clear();
        // Makes current build the entry for the new position; otherwise it would go on returning
        // the previous one.
        mEntryValid = false;
    }

    // Builds the entry on first request and keeps it until the next increment. The returned
    // reference is to that one stored entry, so its content changes as the walk goes on. Must not
    // be called at the end, where there is no child to read.
    const directory_entry &current() override {
        if (!mEntryValid) {
            const FSNode &child = *mPosition->second;
            mEntry = directory_entry(
                std::make_unique<MemoryVfsDirEntryImpl>(mPath / path(string::utf8_to_utf16(mPosition->first)),
                                                        file_status(child.mType, child.mPermissions), child.mHidden));
            mEntryValid = true;
        }
        return mEntry;
    }

    bool equal(const IDirIterImpl &other) const override {
        const auto *memoryOther = dynamic_cast<const MemoryVfsDirIter *>(&other);
        // The folders are compared first because positions from two different maps must not be
        // compared with each other.
        return memoryOther && memoryOther->mFolder == mFolder && memoryOther->mPosition == mPosition;
    }

    bool at_end() const override { return mPosition == mFolder->mChildren.end(); }

private:
    directory_entry mEntry;
    bool mEntryValid = false;
    // Has to stay declared before mFolder: members are initialised in declaration order, and the
    // constructor reads folder->mChildren here before folder is moved from.
    Position mPosition;
    // Held, not only pointed to: a folder removed during the walk must not leave the iterator
    // reading freed memory.
    std::shared_ptr<FSNode> mFolder;
    path mPath;
};

} // namespace

namespace detail {

// fs must be a MemoryFilesystem, or the cast throws std::bad_cast. The folder is looked up by its
// inner path, but the iterator gets p as passed in, because entries build their paths from it and
// hand them to free functions such as file_size.
std::unique_ptr<IDirIterImpl> make_memory_vfs_dir_iter(IFilesystem &fs, const path &p, std::error_code &ec) {
    MemoryFilesystem &memory = dynamic_cast<MemoryFilesystem &>(fs);
    const std::shared_ptr<FSNode> node = resolve(memory.root(), vfs_inner_path(p), ec, false);
    if (!node) {
        return nullptr;
    }
    if (node->mType != file_type::directory) {
        ec = std::make_error_code(std::errc::not_a_directory);
        return nullptr;
    }
    ec.clear();
    return std::make_unique<MemoryVfsDirIter>(node, p);
}

} // namespace detail

} // namespace zorvant::filesystem
