#include "library/TLibraryLocation.h"

#include "shared/filesystem/operations.h"

#include <atomic>
#include <system_error>

namespace fs = zorvant::filesystem;

namespace {

constexpr AFileTypes::TFileType kPlainFolderFileType = 71;

std::atomic<TFolderFileTypeFunction> sFolderFileTypeFunction{nullptr};

bool SIsFolderPath(const fs::path &path) {
    std::error_code error;
    const bool isFolder = fs::is_directory(path, error);
    return isFolder && !error;
}

} // namespace

void TLibraryLocation::Clear() { *this = TLibraryLocation(); }

TString TLibraryLocation::GetName() const {
    if (!mIsFolder)
        return mLeaf;
    return mComponents.empty() ? mRoot : mComponents.back();
}

TLibraryLocation TLibraryLocation::FromPath(const fs::path &path, AFileTypes::TFileType fileType) {
    TLibraryLocation location;
    if (path.empty())
        return location;
    location.mIsFolder = SIsFolderPath(path);

    std::vector<TString> elements;
    bool first = true;
    for (const fs::path &element : path) {
        const std::u16string &text = element.native();
        const bool isRoot = first && (path.has_root_name() || text == u"/");
        first = false;
        if (isRoot) {
            location.mRoot = TString(path.has_root_name() ? path.root_name().native() + u"/" : text);
            continue;
        }
        if (text == u"/" || text == u".")
            continue;
        elements.emplace_back(text);
    }
    if (elements.empty())
        return location;

    // A trailing separator names the element before it: its "." element was skipped above, so the
    // leaf of a file is always a real name.
    if (!location.mIsFolder) {
        location.mLeaf = elements.back();
        elements.pop_back();
    }
    location.mComponents = std::move(elements);
    const std::uint32_t typeId = AFileTypes::GetTypeId(fileType);
    location.mFileType = static_cast<std::int32_t>(typeId != 0 ? typeId : KNoFileTypeId);

    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    location.mModTime = error ? 0 : time / fs::kTicksPerSecond;
    if (!location.mIsFolder) {
        const std::uint64_t size = fs::file_size(path, error);
        location.mSize = error ? 0 : static_cast<std::int64_t>(size);
    }
    return location;
}

TFolderFileTypeFunction SSetFolderFileTypeFunction(TFolderFileTypeFunction function) noexcept {
    return sFolderFileTypeFunction.exchange(function);
}

AFileTypes::TFileType SLibraryFileTypeOfPath(const fs::path &path) {
    if (!SIsFolderPath(path))
        return AFileTypes::FileTypeFromPathAllTypes(path.native());
    const TFolderFileTypeFunction function = sFolderFileTypeFunction.load();
    return function != nullptr ? function(path) : kPlainFolderFileType;
}
