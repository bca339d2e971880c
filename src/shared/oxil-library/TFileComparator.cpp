/*
 * Keeps one comparator per file type in a process-wide map and supplies the generic one, which
 * compares files byte by byte. Registration puts a counted reference in the map, and Find lends
 * out the stored pointer. The generic comparison opens both files through a scope guard, rules out
 * different sizes, and then reads the two in step until both end.
 */
#include "shared/oxil-library/TFileComparator.h"

#include "shared/base/TException.h"
#include "shared/base/TPtr.h"
#include "streams/LFile.h"

#include <array>
#include <cstring>
#include <map>
#include <optional>

namespace {

// A function-local static is built at first use, so a registration made during static
// initialisation would find the map ready.
std::map<std::int32_t, TPtr<TFileComparator>> &Comparators() {
    static std::map<std::int32_t, TPtr<TFileComparator>> comparators;
    return comparators;
}

// Closes the file on every way out of the comparison.
class TOpenFile {
public:
    // When Open throws, the destructor does not run because construction never finished; only the
    // LFile reference is released.
    explicit TOpenFile(const zorvant::filesystem::path &path) : mFile(LFile::Create()) {
        mFile->SetPath(path);
        mFile->Open(AStreamDevice::kOpenRead);
    }
    // Destructors are noexcept by default, so a TException leaving this one would end the program.
    ~TOpenFile() {
        try {
            mFile->Close();
        } catch (const TException &) {
            // Nothing was written; a failed close of a read-only file loses nothing.
        }
    }
    TOpenFile(const TOpenFile &) = delete;
    TOpenFile &operator=(const TOpenFile &) = delete;

    LFile &operator*() const { return *mFile; }
    LFile *operator->() const { return mFile.Get(); }

private:
    TPtr<LFile> mFile;
};

} // namespace

void TFileComparator::Register(TFileComparator *comparator) {
    if (comparator == nullptr)
        return;
    // The new reference is taken before the old one is released, so registering the comparator
    // already stored keeps it.
    Comparators()[comparator->GetFileType()] = comparator;
}

// The pointer is borrowed from the map. Registering another comparator for the same type may
// destroy it, so a caller that keeps it needs its own reference.
TFileComparator *TFileComparator::Find(std::int32_t fileType) {
    const auto entry = Comparators().find(fileType);
    return entry != Comparators().end() ? entry->second.Get() : nullptr;
}

bool TGenericFileComparator::AreEqual(const zorvant::filesystem::path &a, const zorvant::filesystem::path &b) {
    // The optionals stand outside the try block so that the files stay open for the loop below. If
    // the second open fails, the first file is still closed on return.
    std::optional<TOpenFile> first;
    std::optional<TOpenFile> second;
    try {
        first.emplace(a);
        second.emplace(b);
    } catch (const TException &) {
        return false;
    }
    if ((*first)->GetSize() != (*second)->GetSize())
        return false;
    std::array<char, 512> firstBlock;
    std::array<char, 512> secondBlock;
    for (;;) {
        std::int32_t firstCount = 0;
        std::int32_t secondCount = 0;
        if (!(*first)->Read(firstBlock.data(), firstBlock.size(), &firstCount) ||
            !(*second)->Read(secondBlock.data(), secondBlock.size(), &secondCount))
            return false;
        // The counts are compared first, so memcmp looks only at bytes that both reads delivered;
        // the rest of each buffer is uninitialised or left from an earlier block.
        if (firstCount != secondCount || std::memcmp(firstBlock.data(), secondBlock.data(), firstCount) != 0)
            return false;
        // Equality is known only when both files deliver nothing more. If reads fill the buffer,
        // 1300 bytes take blocks of 512, 512 and 276 and then an empty one. Two empty files are
        // equal at the first pass.
        if (firstCount == 0)
            return true;
    }
}

void SRegisterGenericFileComparator() {
    const TPtr<TFileComparator> comparator(new TGenericFileComparator());
    TFileComparator::Register(comparator.Get());
}
