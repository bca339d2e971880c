#include "platform/dynamic_module.h"

#include "platform/c_locale.h"
#include "platform/module_load_failure.h"

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace zorvant::platform {

namespace {

// dlerror() hands out the last failure of the thread once and then null. It puts the text together
// when it is asked, in the thread's locale: plug-in code that set another language (for the process
// or for this thread, at any time, also from a thread of its own) would have the loader's words and
// the system's message translated, and then no classification of the failure would know them.
std::string takeDlError(const char *fallback) {
    const c_locale_scope inC;
    const char *text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

// Whether a load failed for lack of address space. The loader's text says only that a mapping (or
// memory) was refused; a refusal for lack of room needs an address-space limit (64-bit addresses are
// not used up otherwise), and a file that the system lets the process map for execution.
bool lacksAddressSpace(const std::string &file, const std::string &error) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return false;
    }
    if (!is_mapping_refusal(error)) {
        return false;
    }
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void *probe = ::mmap(nullptr, page, PROT_READ | PROT_EXEC, MAP_PRIVATE, descriptor, 0);
    const int probeError = errno;
    ::close(descriptor);
    if (probe != MAP_FAILED) {
        ::munmap(probe, page);
        return true;
    }
    return probeError == ENOMEM;
}

} // namespace

DynamicModule::~DynamicModule() { close(); }

DynamicModule::DynamicModule(DynamicModule &&other) noexcept
    : mHandle(std::exchange(other.mHandle, nullptr)), mBroughtIn(std::move(other.mBroughtIn)),
      mError(std::move(other.mError)) {}

DynamicModule &DynamicModule::operator=(DynamicModule &&other) noexcept {
    if (this != &other) {
        close();
        mHandle = std::exchange(other.mHandle, nullptr);
        mBroughtIn = std::move(other.mBroughtIn);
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
    const std::vector<loaded_object> before = list_loaded_objects();
    // A failed load has run none of the library's code and has unloaded what it mapped, so it can be
    // tried again once there is more room.
    const room_attempt opened = retry_releasing_oldest_reservations([&] {
        ::dlerror();
        mHandle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle != nullptr) {
            return room_attempt::done;
        }
        mError = takeDlError("dlopen failed");
        return reserved_code_spans() > 0 && lacksAddressSpace(name, mError) ? room_attempt::no_room
                                                                            : room_attempt::failed;
    });
    if (opened != room_attempt::done) {
        return false;
    }
    mError.clear();
    mBroughtIn = objects_loaded_since(before);
    return true;
}

bool DynamicModule::close() {
    if (mHandle == nullptr) {
        return true;
    }
    mBroughtIn.clear();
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
        mError = takeDlError("");
        return nullptr;
    }
    mError.clear();
    return address;
}

} // namespace zorvant::platform
