#pragma once
// The forms in which the program compares, stores and looks up paths, and lexical helpers that ignore
// trailing separators. All of them are lexical: they never touch the filesystem and cannot fail.

#include "shared/filesystem/path.h"

namespace zorvant::filesystem {

// The lexically normal form without its trailing separator: "/a//b/./c/../" gives "/a/b". This is
// the form stored in the library database, so its output is a contract.
path native_form(const path &p);
// The text with every separator in the generic '/' form. '/' is the only separator here, so this is
// a copy: a backslash is an ordinary character of a name and must stay one.
path generic_form(const path &p);
// The parent, trailing "." elements and separators skipped first: "/a/b/" gives "/a".
path parent_of(const path &p);
// The last name, trailing separators skipped: "/a/b/" gives "b".
path filename_of(const path &p);
// The lexically relative path of native_form(p) from native_form(base): ("/a/b/c", "/a") gives "b/c".
path relative_native(const path &p, const path &base);

// True when both paths are absolute and p lies strictly below folder, element by element. The paths
// are compared as written: a trailing separator or a "." is an element of its own.
bool is_inside(const path &p, const path &folder);
// is_inside of the native forms.
bool is_inside_normalized(const path &p, const path &folder);
// With the native forms: equal, or p inside folder.
bool is_same_or_inside(const path &p, const path &folder);

// Predicates for standard algorithms.
struct is_non_empty_path {
    bool operator()(const path &p) const { return !p.empty(); }
};
struct is_equal_path {
    bool operator()(const path &a, const path &b) const { return a.compare(b) == 0; }
};

} // namespace zorvant::filesystem
