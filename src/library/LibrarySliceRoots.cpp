/*
 * Keeps one replaceable lookup function in an atomic pointer and asks it for a pack's folder.
 */
#include "library/LibrarySliceRoots.h"

#include <atomic>

namespace {

std::atomic<TSliceRootLookup> &SLookup() {
    static std::atomic<TSliceRootLookup> lookup{nullptr};
    return lookup;
}

} // namespace

TSliceRootLookup SSetSliceRootLookup(TSliceRootLookup lookup) noexcept { return SLookup().exchange(lookup); }

std::optional<zorvant::filesystem::path> SSliceRootFolder(const TString &packId) {
    // Loaded once, so an exchange on another thread cannot change the pointer between the test and
    // the call.
    const TSliceRootLookup lookup = SLookup().load();
    return lookup != nullptr ? lookup(packId) : std::nullopt;
}
