/*
 * Lists folders one level at a time, through Boost or a virtual filesystem, and builds the
 * recursive walk on top of that. Entries and listings are thin owners of an implementation object:
 * copying one clones the object, and one without an object stands for nothing or for the end. The
 * recursive walk runs through a listing, yields what is not to be entered and queues the folders,
 * then takes the queued folders one by one, opening a new listing for each. Copies of a recursive
 * iterator share that state, so advancing one advances them all.
 */
#include "shared/filesystem/directory_iterator.h"

#include "diagnostics/log_line.h"
#include "shared/filesystem/filesystem_error.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "shared/string/assert.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <utility>
#include <vector>

namespace bfs = boost::filesystem;

namespace zorvant::filesystem {

namespace {

// The message carries the operation's name, as in "file_size() failed", next to the path and the
// code.
[[noreturn]] void throwFailed(const char *operation, const path &p, std::error_code ec) {
    throw filesystem_error(std::string(operation) + "() failed", p, ec);
}

const path &emptyPath() {
    // Static because path() hands out a reference, which must outlive the call for an entry that
    // has no implementation.
    static const path empty;
    return empty;
}

// The bytes of a name that is not UTF-8, readable in a log line.
std::string escapedName(const std::string &name) {
    std::string escaped;
    // Reading through unsigned char keeps a byte such as 0xE9 at 233. A signed char would make it
    // negative, and it would be formatted as FFFFFFE9 instead of E9.
    for (const unsigned char c : name) {
        // The backslash is escaped too, so that each one in the result starts an escape: the bytes
        // 61 FF 5C come out as a\xFF\x5C.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            escaped.push_back(static_cast<char>(c));
        } else {
            // Room for the backslash, the x, two hex digits and the terminating zero.
            char buffer[5];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            escaped += buffer;
        }
    }
    return escaped;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Entries

namespace detail {

// Builds on the error-code overload of the same object, so an implementation has to supply only
// that one. A path that names nothing is an answer here, not a failure: it comes back as
// not_found.
file_status IDirEntryImpl::status() const {
    std::error_code ec;
    const file_status result = status(ec);
    if (ec && result.type != file_type::not_found) {
        throwFailed("status", path(), ec);
    }
    return result;
}

file_status IDirEntryImpl::symlink_status() const {
    std::error_code ec;
    const file_status result = symlink_status(ec);
    if (ec && result.type != file_type::not_found) {
        throwFailed("symlink_status", path(), ec);
    }
    return result;
}

// Unlike the statuses, this and the following queries have no result for a missing file, so any
// error throws.
uint64_t IDirEntryImpl::file_size() const {
    std::error_code ec;
    const uint64_t result = file_size(ec);
    if (ec) {
        throwFailed("file_size", path(), ec);
    }
    return result;
}

uint64_t IDirEntryImpl::hard_link_count() const {
    std::error_code ec;
    const uint64_t result = hard_link_count(ec);
    if (ec) {
        throwFailed("hard_link_count", path(), ec);
    }
    return result;
}

file_time_type IDirEntryImpl::last_write_time() const {
    std::error_code ec;
    const file_time_type result = last_write_time(ec);
    if (ec) {
        throwFailed("last_write_time", path(), ec);
    }
    return result;
}

bool IDirEntryImpl::is_hidden() const {
    std::error_code ec;
    const bool result = is_hidden(ec);
    if (ec) {
        throwFailed("is_hidden", path(), ec);
    }
    return result;
}

} // namespace detail

// An entry of a Boost listing. The statuses the listing supplied are kept in the Boost entry and
// reused, so a walk costs no further status query where the system already told the type.
class BoostDirEntryImpl final : public detail::IDirEntryImpl {
public:
    BoostDirEntryImpl(filesystem::path p, bfs::directory_entry entry) : mPath(std::move(p)), mEntry(std::move(entry)) {}

    std::unique_ptr<IDirEntryImpl> clone() const override { return std::make_unique<BoostDirEntryImpl>(*this); }
    const filesystem::path &path() const override { return mPath; }
    file_status status(std::error_code &ec) const override {
        boost::system::error_code bec;
        // Boost answers from the status it holds in the entry when there is one, so the result can
        // be older than the file's present state.
        const file_status result = detail::from_boost_file_status(mEntry.status(bec));
        ec = detail::from_boost_error(bec);
        return result;
    }
    file_status symlink_status(std::error_code &ec) const override {
        boost::system::error_code bec;
        const file_status result = detail::from_boost_file_status(mEntry.symlink_status(bec));
        ec = detail::from_boost_error(bec);
        return result;
    }
    // Size, link count and write time are asked afresh by path each time; only the two statuses
    // profit from the listing.
    uint64_t file_size(std::error_code &ec) const override { return filesystem::file_size(mPath, ec); }
    uint64_t hard_link_count(std::error_code &ec) const override { return filesystem::hard_link_count(mPath, ec); }
    file_time_type last_write_time(std::error_code &ec) const override {
        return filesystem::last_write_time(mPath, ec);
    }
    bool is_hidden(std::error_code &ec) const override {
        return detail::has_attribute(mPath, detail::kAttributeHidden, ec);
    }

private:
    filesystem::path mPath;
    bfs::directory_entry mEntry;
};

// An entry known by its path alone. Nothing is kept from one query to the next, so each answer
// reflects the file at that moment. The recursive walk uses it for the folder a shortcut points
// to.
class OutOfIteratorDirEntryImpl final : public detail::IDirEntryImpl {
public:
    explicit OutOfIteratorDirEntryImpl(filesystem::path p) : mPath(std::move(p)) {}

    std::unique_ptr<IDirEntryImpl> clone() const override { return std::make_unique<OutOfIteratorDirEntryImpl>(*this); }
    const filesystem::path &path() const override { return mPath; }
    file_status status(std::error_code &ec) const override { return filesystem::status(mPath, ec); }
    file_status symlink_status(std::error_code &ec) const override { return filesystem::symlink_status(mPath, ec); }
    uint64_t file_size(std::error_code &ec) const override { return filesystem::file_size(mPath, ec); }
    uint64_t hard_link_count(std::error_code &ec) const override { return filesystem::hard_link_count(mPath, ec); }
    file_time_type last_write_time(std::error_code &ec) const override {
        return filesystem::last_write_time(mPath, ec);
    }
    // Through the dispatch like the other queries, since the path may be virtual.
    bool is_hidden(std::error_code &ec) const override { return filesystem::is_hidden(mPath, ec); }

private:
    filesystem::path mPath;
};

directory_entry &directory_entry::operator=(const directory_entry &other) {
    if (this != &other) {
        // The clone is made before the old implementation is released, so if cloning throws, this
        // entry keeps what it had.
        mImpl = other.mImpl ? other.mImpl->clone() : nullptr;
    }
    return *this;
}

const path &directory_entry::path() const { return mImpl ? mImpl->path() : emptyPath(); }

file_status directory_entry::status(std::error_code &ec) const {
    // An entry without implementation is no error: ec is cleared and the type none tells it apart
    // from not_found.
    if (!mImpl) {
        ec.clear();
        return file_status(file_type::none, perms::unknown);
    }
    return mImpl->status(ec);
}

file_status directory_entry::status() const {
    return mImpl ? mImpl->status() : file_status(file_type::none, perms::unknown);
}

file_status directory_entry::symlink_status(std::error_code &ec) const {
    if (!mImpl) {
        ec.clear();
        return file_status(file_type::none, perms::unknown);
    }
    return mImpl->symlink_status(ec);
}

file_status directory_entry::symlink_status() const {
    return mImpl ? mImpl->symlink_status() : file_status(file_type::none, perms::unknown);
}

// The remaining queries of an entry without implementation answer as the operations do for a path
// that names nothing.
uint64_t directory_entry::file_size(std::error_code &ec) const {
    return mImpl ? mImpl->file_size(ec) : filesystem::file_size(emptyPath(), ec);
}
uint64_t directory_entry::file_size() const { return mImpl ? mImpl->file_size() : filesystem::file_size(emptyPath()); }
uint64_t directory_entry::hard_link_count(std::error_code &ec) const {
    return mImpl ? mImpl->hard_link_count(ec) : filesystem::hard_link_count(emptyPath(), ec);
}
uint64_t directory_entry::hard_link_count() const {
    return mImpl ? mImpl->hard_link_count() : filesystem::hard_link_count(emptyPath());
}
file_time_type directory_entry::last_write_time(std::error_code &ec) const {
    return mImpl ? mImpl->last_write_time(ec) : filesystem::last_write_time(emptyPath(), ec);
}
file_time_type directory_entry::last_write_time() const {
    return mImpl ? mImpl->last_write_time() : filesystem::last_write_time(emptyPath());
}
bool directory_entry::is_hidden(std::error_code &ec) const {
    return mImpl ? mImpl->is_hidden(ec) : filesystem::is_hidden(emptyPath(), ec);
}
bool directory_entry::is_hidden() const {
    if (mImpl) {
        return mImpl->is_hidden();
    }
    // The query runs only to obtain the code to throw with. As throwFailed does not return, this
    // branch needs no return value.
    std::error_code ec;
    filesystem::is_hidden(emptyPath(), ec);
    throwFailed("is_hidden", emptyPath(), ec);
}

// ---------------------------------------------------------------------------------------------------
// One level of listing over Boost

class BoostFSDirIter final : public detail::IDirIterImpl {
public:
    BoostFSDirIter(const path &folder, std::error_code &ec) : mFolder(folder) {
        bfs::path native;
        if (!detail::to_boost_path(folder, native, ec)) {
            // mIt is still the default iterator here, which is Boost's end, so a folder whose path
            // cannot be converted looks like a finished listing.
            return;
        }
        boost::system::error_code bec;
        mIt = bfs::directory_iterator(native, bec);
        ec = detail::from_boost_error(bec);
        if (!ec) {
            // From here on, while the listing is not at its end, mName holds the converted name of
            // the entry mIt stands on. increment() keeps this up in the same way.
            skipUnnamed(ec);
        }
    }

    std::unique_ptr<IDirIterImpl> clone() const override { return std::make_unique<BoostFSDirIter>(*this); }

    void increment(std::error_code &ec) override {
        // Moving on from the end does nothing and leaves ec as the caller passed it.
        if (at_end()) {
            return;
        }
        boost::system::error_code bec;
        mIt.increment(bec);
        // The cached entry describes the previous position; current() rebuilds it on demand.
        mEntryValid = false;
        ec = detail::from_boost_error(bec);
        if (!ec) {
            skipUnnamed(ec);
        }
    }

    const directory_entry &current() override {
        if (!mEntryValid) {
            // Built only when asked for, and from the folder path as the caller gave it plus the
            // converted name, so the entry's path keeps the caller's form of the folder.
            mEntry = directory_entry(std::make_unique<BoostDirEntryImpl>(mFolder / mName, *mIt));
            mEntryValid = true;
        }
        return mEntry;
    }

    bool equal(const IDirIterImpl &other) const override {
        // A listing of another kind, such as a virtual one, is never equal to this one.
        const auto *boostOther = dynamic_cast<const BoostFSDirIter *>(&other);
        return boostOther && mIt == boostOther->mIt;
    }

    bool at_end() const override { return mIt == bfs::directory_iterator(); }

private:
    // Paths are UTF-16 inside the program: a name that is not UTF-8 cannot be held, so it is passed
    // over with a warning rather than being turned into the name of another file.
    void skipUnnamed(std::error_code &ec) {
        // Stops at the first entry whose name converts, starting with the current one, and leaves
        // that name in mName. If no name converts, the loop runs to the end of the listing.
        while (!at_end()) {
            const std::string name = mIt->path().filename().native();
            try {
                mName = u8path(name);
                return;
            } catch (const std::exception &) {
                logging::LogLine line =
                    logging::logLineFactory().load()(logging::kSpdlogWarn, logging::defaultCategory());
                line << "skipping a file name that is not valid UTF-8 in " << mFolder << ": " << escapedName(name);
            }
            boost::system::error_code bec;
            mIt.increment(bec);
            ec = detail::from_boost_error(bec);
            if (ec) {
                return;
            }
        }
    }

    directory_entry mEntry;
    bool mEntryValid = false;
    bfs::directory_iterator mIt;
    path mFolder;
    path mName;
};

namespace detail {

std::unique_ptr<IDirIterImpl> make_dir_iter_impl(const path &p, std::error_code &ec) {
    // An engaged result is final even if the pointer in it is null, so a path the dispatch claims
    // is not tried on the real filesystem afterwards.
    if (auto handled = vfs_make_dir_iter(p, ec)) {
        return std::move(*handled);
    }
    return std::make_unique<BoostFSDirIter>(p, ec);
}

std::unique_ptr<IDirEntryImpl> make_out_of_iterator_entry(const path &p) {
    return std::make_unique<OutOfIteratorDirEntryImpl>(p);
}

} // namespace detail

directory_iterator &directory_iterator::operator=(const directory_iterator &other) {
    if (this != &other) {
        mBaseIt = other.mBaseIt ? other.mBaseIt->clone() : nullptr;
    }
    return *this;
}

const directory_entry &directory_iterator::operator*() const {
    ZRV_ASSERT(mBaseIt);
    return mBaseIt->current();
}

directory_iterator &directory_iterator::increment(std::error_code &ec) {
    ZRV_ASSERT(mBaseIt);
    mBaseIt->increment(ec);
    return *this;
}

bool operator==(const directory_iterator &a, const directory_iterator &b) {
    // Two owning pointers are equal only when both are null or when an iterator is compared with
    // itself. Past this point at most one is null, and that one equals the other just when the
    // other's listing is finished.
    if (a.mBaseIt == b.mBaseIt) {
        return true;
    }
    if (!a.mBaseIt) {
        return b.mBaseIt->at_end();
    }
    if (!b.mBaseIt) {
        return a.mBaseIt->at_end();
    }
    return a.mBaseIt->equal(*b.mBaseIt);
}

// ---------------------------------------------------------------------------------------------------
// The recursive walk

namespace {

// The folders queued while one folder was listed: first the entry that is yielded, second the entry
// whose path is entered.
struct Level {
    std::vector<std::pair<directory_entry, directory_entry>> mEntries;
    // The queued folder that is yielded next or that the walk is inside now. Entering a folder
    // does not move it; popFinished() does when the walk comes back. The level is done once it
    // reaches mEntries.size().
    size_t mIndex = 0;
    // The folder this level's entries were listed from; the walk is inside every folder of the
    // levels up to the current one.
    path mFolder;
};

} // namespace

// The walk's state. While mBase is not at its end the current entry is the one it stands on; after
// that it is the queued folder at mIndex of the current level. Take a started folder with a file a
// and a folder d that holds b: a is yielded from level 1 while d is queued, then d is yielded from
// the queue, and opening it moves to level 2 and yields b. Level 2 has no queue, so popFinished()
// drops to level 1, whose only folder is now done, and on to level 0, the end.
class recursive_directory_iterator::IImpl {
public:
    IImpl(std::unique_ptr<detail::IDirIterImpl> base, const path &start, directory_options options, std::error_code &ec)
        : mBase(std::move(base)), mOptions(options) {
        // mLevels[0] is the bottom that never holds entries; the started folder's sub-folders are
        // queued in mLevels[1].
        mLevels.reserve(2);
        mLevels.emplace_back();
        mLevels.emplace_back();
        mCurrentLevel = 1;
        mLevels[1].mFolder = start;
        settle(ec);
    }

    bool atEnd() const { return mBase.at_end() && mCurrentLevel == 0; }

    // The entries of the listing in mLevels[n] and the folders queued there both lie in the folder
    // n - 1 levels below the started one.
    size_t depth() const { return mCurrentLevel - 1; }

    const directory_entry &current() const {
        if (!mBase.at_end()) {
            return *mBase;
        }
        const Level &level = mLevels[mCurrentLevel];
        ZRV_ASSERT(level.mIndex < level.mEntries.size());
        // The first of the pair, so a shortcut is shown as itself and not as the folder it leads
        // to.
        return level.mEntries[level.mIndex].first;
    }

    void increment(std::error_code &ec) {
        const bool pending = mRecursionPending;
        // Set back before any return, so a call of disable_recursion_pending() holds for one step
        // only.
        mRecursionPending = true;
        if (mSkipPending) {
            // The previous increment failed to open the folder at mIndex: pass over it and stop at
            // what comes next.
            mSkipPending = false;
            ++mLevels[mCurrentLevel].mIndex;
            // Must come before settle(): fill() gives up at once on a set code, and then
            // popFinished() would not run.
            ec.clear();
            settle(ec);
            return;
        }
        if (!mBase.at_end()) {
            mBase.increment(ec);
            // If a status query failed, mBase still stands on that entry and the next call steps
            // past it. A true result means an entry to yield or a regular end of the listing.
            if (ec || !fill(ec)) {
                return;
            }
            // The first queued folder is now current; popFinished() climbs only if nothing was
            // queued.
            if (mBase.at_end()) {
                popFinished();
            }
            return;
        }
        const size_t levelIndex = mCurrentLevel;
        // Reached when a listing broke off with an error and left nothing queued, since
        // popFinished() was not run for it then. A finished walk also lands here: level 0 holds no
        // entries, and nothing changes.
        if (mLevels[levelIndex].mIndex >= mLevels[levelIndex].mEntries.size()) {
            popFinished();
            return;
        }
        // The folder has been yielded already; stepping over it here leaves out only its contents.
        if (!pending || leadsBackInside(mLevels[levelIndex].mEntries[mLevels[levelIndex].mIndex])) {
            ++mLevels[levelIndex].mIndex;
            settle(ec);
            return;
        }
        // Taken as a copy, so that it stays valid when mLevels grows below. It is the path to
        // enter, which for a shortcut differs from the path that was yielded.
        const path folder = mLevels[levelIndex].mEntries[mLevels[levelIndex].mIndex].second.path();
        std::error_code openError;
        std::unique_ptr<detail::IDirIterImpl> listing = detail::make_dir_iter_impl(folder, openError);
        if (!openError) {
            // The old listing is replaced only after the new one has opened, so a failure leaves
            // the walk on the folder it could not enter.
            mBase = directory_iterator(std::move(listing));
            if (levelIndex + 1 == mLevels.size()) {
                mLevels.emplace_back();
            } else {
                // This level was used by an earlier folder at the same depth. Its old queue has to
                // go, or those folders would be walked again under this one.
                mLevels[levelIndex + 1].mEntries.clear();
                mLevels[levelIndex + 1].mIndex = 0;
            }
            mCurrentLevel = levelIndex + 1;
            mLevels[mCurrentLevel].mFolder = folder;
        } else if (openError == std::errc::permission_denied &&
                   any(mOptions, directory_options::skip_permission_denied)) {
            ec.clear();
            // The denied folder counts as done, and as mBase is still at its end, settle() goes
            // straight to popFinished().
            ++mLevels[levelIndex].mIndex;
        } else {
            // mIndex stays on the folder, so the current entry remains readable after the error;
            // the next increment moves past it.
            mSkipPending = true;
            ec = openError;
            return;
        }
        // For a newly opened folder this finds the first entry to yield. If the folder is empty,
        // it climbs back and lands on what follows it.
        settle(ec);
    }

    bool mRecursionPending = true;

private:
    // Runs over the base listing until it stops at an entry to yield or the listing ends; folders
    // are queued in the current level on the way.
    bool fill(std::error_code &ec) {
        while (true) {
            // The code from the increment at the bottom of the loop is checked here as well. An
            // end without an error gives true, so callers ask mBase.at_end() to tell it from a
            // stop at an entry.
            if (mBase.at_end() || ec) {
                return !ec;
            }
            const directory_entry &entry = *mBase;
            // Asked first because status() follows links, and only this one can tell a link from
            // its target.
            const file_status linkStatus = entry.symlink_status(ec);
            if (ec) {
                return false;
            }
            const file_status targetStatus = entry.status(ec);
            if (targetStatus.type != file_type::directory) {
                if (linkStatus.type == file_type::symlink) {
                    ec.clear(); // a dangling link or a link to a file is yielded
                    return true;
                }
                if (!any(mOptions, directory_options::follow_shortcuts)) {
                    return !ec;
                }
                std::error_code shortcutError;
                const path target = detail::resolve_shortcut(entry.path(), shortcutError);
                // The entry is no shortcut, or one that leads nowhere, so it is yielded as an
                // ordinary file.
                if (shortcutError || target.empty()) {
                    ec.clear();
                    return true;
                }
                std::error_code ignored;
                if (filesystem::status(target, ignored).type != file_type::directory) {
                    return !ec;
                }
                // The shortcut is yielded and the target entered, so the contents appear under the
                // target's path and not under the shortcut's.
                mLevels[mCurrentLevel].mEntries.emplace_back(
                    entry, directory_entry(detail::make_out_of_iterator_entry(target)));
                ec.clear();
            } else {
                // Symbolic links stand for shortcuts here, so follow_shortcuts follows them too.
                if (linkStatus.type == file_type::symlink &&
                    !any(mOptions, directory_options::follow_directory_symlink | directory_options::follow_shortcuts)) {
                    // A link to a folder that is not to be followed is yielded in its place among
                    // the files.
                    return true;
                }
                // Copied into the queue because the increment below invalidates the listing's
                // current entry. Both halves are the same, so the contents of a followed link
                // appear under the link's own path.
                mLevels[mCurrentLevel].mEntries.emplace_back(entry, entry);
            }
            mBase.increment(ec);
        }
    }

    void popFinished() {
        // Called only with mBase at its end. Leaving one folder can finish its parent too, hence
        // the loop. If level 1 has two folders and the first is done, mIndex goes from 0 to 1 and
        // the loop stops there, on the second.
        while (mCurrentLevel != 0 && mLevels[mCurrentLevel].mIndex >= mLevels[mCurrentLevel].mEntries.size()) {
            --mCurrentLevel;
            if (mCurrentLevel != 0) {
                ++mLevels[mCurrentLevel].mIndex; // past the folder just finished
            }
        }
    }

    void settle(std::error_code &ec) {
        // After an error nothing is popped, so the position is kept for the next increment.
        if (fill(ec) && mBase.at_end()) {
            popFinished();
        }
    }

    // A link whose folder is one the walk is already inside would be entered again and again.
    bool leadsBackInside(const std::pair<directory_entry, directory_entry> &queued) const {
        std::error_code ignored;
        // Only a link is compared with the enclosing folders; for a plain folder the queries below
        // are spared.
        if (queued.first.symlink_status(ignored).type != file_type::symlink) {
            return false;
        }
        // Level 0 has no folder and is left out. With S started, S/a on level 2 and S/a/b on level
        // 3, a link in b that points to a matches at level 2 and is not entered.
        for (size_t level = 1; level <= mCurrentLevel; ++level) {
            std::error_code ec;
            if (filesystem::equivalent(queued.second.path(), mLevels[level].mFolder, ec)) {
                return true;
            }
        }
        return false;
    }

    // Levels above mCurrentLevel are left over from deeper folders and are emptied before they are
    // used again.
    std::vector<Level> mLevels;
    size_t mCurrentLevel = 0;
    // The listing of the current level's folder. It is at its end while queued folders are being
    // yielded.
    directory_iterator mBase;
    bool mSkipPending = false;
    directory_options mOptions;
};

recursive_directory_iterator::recursive_directory_iterator(const path &p, directory_options options,
                                                           std::error_code &ec) {
    std::unique_ptr<detail::IDirIterImpl> base = detail::make_dir_iter_impl(p, ec);
    // base is null for a virtual root that nothing registered. In each of these cases mImpl stays
    // empty, which makes this the end iterator.
    if (ec || !base || base->at_end()) {
        return;
    }
    auto impl = std::make_shared<IImpl>(std::move(base), p, options, ec);
    // An error on the way to the first entry also gives the end iterator, so such a walk cannot be
    // resumed by incrementing.
    if (ec || impl->atEnd()) {
        return;
    }
    mImpl = std::move(impl);
}

const directory_entry &recursive_directory_iterator::operator*() const {
    ZRV_ASSERT(mImpl);
    return mImpl->current();
}

recursive_directory_iterator &recursive_directory_iterator::increment(std::error_code &ec) {
    ZRV_ASSERT(mImpl);
    mImpl->increment(ec);
    return *this;
}

void recursive_directory_iterator::disable_recursion_pending() {
    // Allowed on the end iterator, where it does nothing. The flag lies in the shared walk, so
    // setting it through one copy counts for all of them.
    if (mImpl) {
        mImpl->mRecursionPending = false;
    }
}

size_t recursive_directory_iterator::depth() const {
    // Ask only while the walk stands on an entry: once it has finished, the level is 0 and there
    // is no depth to give.
    ZRV_ASSERT(mImpl);
    return mImpl->depth();
}

bool recursive_directory_iterator::at_end() const { return !mImpl || mImpl->atEnd(); }

bool operator==(const recursive_directory_iterator &a, const recursive_directory_iterator &b) {
    if (a.mImpl == b.mImpl) {
        return true;
    }
    if (!a.mImpl || !b.mImpl) {
        return a.at_end() && b.at_end();
    }
    const bool aEnd = a.at_end();
    const bool bEnd = b.at_end();
    // The ends are settled before the paths are compared, because a finished walk has no current
    // entry to read.
    if (aEnd != bEnd) {
        return false;
    }
    // Separate walks are equal when they stand on the same path, whatever options each was started
    // with.
    return aEnd || (*a).path().compare((*b).path()) == 0;
}

} // namespace zorvant::filesystem
