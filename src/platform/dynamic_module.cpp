#include "platform/dynamic_module.h"

#include <dlfcn.h>
#include <utility>

namespace zorvant::platform {

namespace {

// dlerror() hands out the last failure of the thread once and then null.
std::string takeDlError(const char *fallback) {
    const char *text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

} // namespace

DynamicModule::~DynamicModule() { close(); }

DynamicModule::DynamicModule(DynamicModule &&other) noexcept
    : mHandle(std::exchange(other.mHandle, nullptr)), mError(std::move(other.mError)) {}

DynamicModule &DynamicModule::operator=(DynamicModule &&other) noexcept {
    if (this != &other) {
        close();
        mHandle = std::exchange(other.mHandle, nullptr);
        mError = std::move(other.mError);
    }
    return *this;
}

bool DynamicModule::open(const std::filesystem::path &file) {
    close();
    mError.clear();
    // An empty name would hand back the main program rather than fail.
    if (file.empty()) {
        mError = "empty module path";
        return false;
    }
    // A name without a slash would be looked up in the system's library folders instead of being
    // taken as the file it names.
    const std::string name = file.native().find('/') == std::string::npos ? "./" + file.native() : file.native();
    ::dlerror();
    mHandle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr) {
        mError = takeDlError("dlopen failed");
        return false;
    }
    return true;
}

bool DynamicModule::close() {
    if (mHandle == nullptr) {
        return true;
    }
    ::dlerror();
    const int result = ::dlclose(std::exchange(mHandle, nullptr));
    if (result != 0) {
        mError = takeDlError("dlclose failed");
        return false;
    }
    mError.clear();
    return true;
}

void *DynamicModule::symbol(const char *name) const {
    if (mHandle == nullptr) {
        mError = "no module loaded";
        return nullptr;
    }
    ::dlerror();
    void *address = ::dlsym(mHandle, name);
    if (address == nullptr) {
        // A symbol may legitimately be null; only dlerror() tells a missing one apart.
        const char *text = ::dlerror();
        mError = text != nullptr ? std::string(text) : std::string();
        return nullptr;
    }
    mError.clear();
    return address;
}

} // namespace zorvant::platform
