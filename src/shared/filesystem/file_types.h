#pragma once
// The file-type lookups of the foundation for the path type: they classify the path's UTF-16 text.
//
// The overloads are templates held to the path type alone, so that a plain UTF-16 text still goes to
// the text overloads instead of being ambiguous between the two conversions.

#include "shared/base/AFileTypes.h"
#include "shared/filesystem/path.h"

#include <concepts>
#include <string_view>

namespace AFileTypes {

template <typename Path>
requires std::same_as<Path, zorvant::filesystem::path> TFileType FileTypeFromPath(const Path &p,
                                                                                  const TFileTypeMask &mask) {
    return FileTypeFromPath(std::u16string_view(p.native()), mask);
}

template <typename Path>
requires std::same_as<Path, zorvant::filesystem::path> TFileType FileTypeFromPathAnyType(const Path &p) {
    return FileTypeFromPathAnyType(std::u16string_view(p.native()));
}

template <typename Path>
requires std::same_as<Path, zorvant::filesystem::path> TFileType FileTypeFromPathAllTypes(const Path &p) {
    return FileTypeFromPathAllTypes(std::u16string_view(p.native()));
}

} // namespace AFileTypes
