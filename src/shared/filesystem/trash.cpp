#include "shared/filesystem/trash.h"

#include "shared/filesystem/copy.h"
#include "shared/filesystem/known_folders.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/filesystem/vfs_dispatch.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

namespace zorvant::filesystem {

namespace {

// Enough for any real collision; it only keeps a trash that cannot take the item from looping.
constexpr int kMaxNameAttempts = 10000;

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~' || c == '/';
}

std::string deletionDate() {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Creates the info file only when no file of that name exists, so that two programs trashing items
// of the same name at once cannot both claim it. 1: made, 0: the name is taken, -1: failure.
int writeInfoFile(const path &infoFile, const std::string &content) {
    std::string native;
    try {
        native = infoFile.u8string();
    } catch (const std::exception &) {
        return -1;
    }
    std::FILE *file = std::fopen(native.c_str(), "wx");
    if (!file) {
        return errno == EEXIST ? 0 : -1;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(native.c_str());
        return -1;
    }
    return 1;
}

// rename, and for a folder on another device than the trash a copy of the tree and the removal of
// the original (the rename of the operations already moves single files across devices). A copy
// that fails half-way is taken away again, so the item stays where it was.
void moveAcrossDevices(const path &item, const path &destination, std::error_code &ec) {
    rename(item, destination, ec);
    if (ec != std::errc::cross_device_link || !is_directory(symlink_status(item, ec))) {
        return;
    }
    std::error_code ignored;
    copy(item, destination, copy_options::recursive, ec);
    if (ec) {
        remove_all(destination, ignored);
        return;
    }
    remove_all(item, ec);
}

} // namespace

bool move_to_trash(const path &p, std::error_code &ec) {
    if (auto handled = detail::vfs_move_to_trash(p, ec)) {
        return *handled;
    }
    return detail::move_to_trash_shell(p, ec);
}

namespace detail {

path home_trash_folder() {
    std::error_code ec;
    const path data = known_folder_path(known_folder::local_app_data, ec);
    return ec || data.empty() ? path() : data / path(u"Trash");
}

std::string trash_info_path_text(const path &absolutePath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : to_display_utf8(absolutePath)) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0xF]);
        }
    }
    return encoded;
}

bool move_to_trash_shell(const path &p, std::error_code &ec) {
    const auto fail = [&ec] {
        ec = std::make_error_code(std::errc::io_error);
        return false;
    };
    std::error_code local;
    const path item = native_form(absolute(p, local));
    // The root has no name to be stored under, and it holds the trash itself.
    if (local || !item.has_relative_path() || !exists(symlink_status(item, local))) {
        return fail();
    }
    const path trash = home_trash_folder();
    if (trash.empty()) {
        return fail();
    }
    const path files = trash / path(u"files");
    const path info = trash / path(u"info");
    create_directories(files, local);
    if (local) {
        return fail();
    }
    create_directories(info, local);
    if (local) {
        return fail();
    }
    const path name = filename_of(item);
    const std::string content =
        "[Trash Info]\nPath=" + trash_info_path_text(item) + "\nDeletionDate=" + deletionDate() + "\n";
    for (int n = 0; n < kMaxNameAttempts; ++n) {
        path candidate = name;
        if (n > 0) {
            candidate += u8path("-" + std::to_string(n));
        }
        const path destination = files / candidate;
        path infoFile = info / candidate;
        infoFile += path(u".trashinfo");
        std::error_code probe;
        if (symlink_status(destination, probe).type != file_type::not_found) {
            continue;
        }
        const int made = writeInfoFile(infoFile, content);
        if (made < 0) {
            return fail();
        }
        if (made == 0) {
            continue;
        }
        moveAcrossDevices(item, destination, local);
        if (local) {
            std::error_code ignored;
            remove(infoFile, ignored);
            return fail();
        }
        ec.clear();
        return true;
    }
    return fail();
}

} // namespace detail
} // namespace zorvant::filesystem
