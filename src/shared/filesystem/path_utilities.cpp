/*
 * Puts paths into a comparable shape and answers parent, name and containment questions from their
 * text alone. native_form, parent_of and filename_of peel off final "." names, the shape a
 * trailing separator takes here. The normalized checks pass both paths through native_form before
 * is_inside compares them element by element.
 */
#include "shared/filesystem/path_utilities.h"

namespace zorvant::filesystem {

namespace {

const path &dotPath() {
    static const path dot = u8path(".");
    return dot;
}

bool isDotName(const path &p) { return p.filename().compare(dotPath()) == 0; }

} // namespace

path native_form(const path &p) {
    path result = p.lexically_normal();
    // A bare "." has no parent and is kept.
    if (isDotName(result) && result.has_parent_path()) {
        result = result.parent_path();
    }
    return result;
}

path generic_form(const path &p) { return p; }

path parent_of(const path &p) {
    path current = p;
    if (current.has_parent_path() && isDotName(current)) {
        while (isDotName(current) && current.has_parent_path()) {
            current = current.parent_path();
        }
    }
    return current.parent_path();
}

path filename_of(const path &p) {
    path current = p;
    path name = current.filename();
    while (name.compare(dotPath()) == 0 && current.has_parent_path()) {
        current = current.parent_path();
        name = current.filename();
    }
    return name;
}

path relative_native(const path &p, const path &base) { return native_form(p).lexically_relative(native_form(base)); }

// Equal paths are refused up front, because the loop below would run out of folder elements and
// accept them. Comparing whole elements keeps "/a/bc" out of "/a/b": "bc" is not "b".
bool is_inside(const path &p, const path &folder) {
    if (p.empty() || folder.empty() || !p.is_absolute() || !folder.is_absolute() || p.compare(folder) == 0) {
        return false;
    }
    auto inner = p.begin();
    const auto innerEnd = p.end();
    for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
        if (inner == innerEnd || inner->compare(*outer) != 0) {
            return false;
        }
    }
    return true;
}

bool is_inside_normalized(const path &p, const path &folder) { return is_inside(native_form(p), native_form(folder)); }

// Equality needs its own test since is_inside refuses equal paths; it also holds for two equal
// relative paths.
bool is_same_or_inside(const path &p, const path &folder) {
    const path nativePath = native_form(p);
    const path nativeFolder = native_form(folder);
    return nativePath.compare(nativeFolder) == 0 || is_inside(nativePath, nativeFolder);
}

} // namespace zorvant::filesystem
