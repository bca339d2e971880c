#pragma once
// A counted reference to an interface of a VST3 module: it holds one reference and releases it when
// it goes. release() is plug-in code, so it runs under the floating-point guard like every other call.

#include "platform/vst3_abi.h"
#include "scanner/plugin_call.h"

#include <utility>

namespace zorvant::vst3 {

template <typename Interface> class InterfacePtr {
public:
    InterfacePtr() = default;
    // Takes over a reference the caller was given (by "GetPluginFactory" or queryInterface).
    explicit InterfacePtr(Interface *adopted) : mInterface(adopted) {}
    // A release that throws while another exception unwinds would end the process; the caller that
    // wants to see such a failure releases through reset() first.
    ~InterfacePtr() {
        try {
            reset();
        } catch (...) {
        }
    }

    InterfacePtr(InterfacePtr &&other) noexcept : mInterface(std::exchange(other.mInterface, nullptr)) {}
    InterfacePtr &operator=(InterfacePtr &&other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.mInterface, nullptr));
        }
        return *this;
    }
    InterfacePtr(const InterfacePtr &) = delete;
    InterfacePtr &operator=(const InterfacePtr &) = delete;

    // Releases what is held, then adopts the given reference.
    void reset(Interface *adopted = nullptr) {
        if (Interface *old = std::exchange(mInterface, adopted)) {
            plugins::callPluginCode([old] { old->release(); });
        }
    }

    Interface *get() const { return mInterface; }
    Interface *operator->() const { return mInterface; }
    explicit operator bool() const { return mInterface != nullptr; }

private:
    Interface *mInterface = nullptr;
};

// The object asked for another of its interfaces; empty when the answer is not kResultOk.
template <typename Wanted> InterfacePtr<Wanted> queryInterface(Steinberg::FUnknown *object) {
    if (object == nullptr) {
        return {};
    }
    void *found = nullptr;
    const Steinberg::tresult result =
        plugins::callPluginCode([&] { return object->queryInterface(Wanted::iid.data(), &found); });
    if (result != Steinberg::kResultOk || found == nullptr) {
        return {};
    }
    return InterfacePtr<Wanted>(static_cast<Wanted *>(found));
}

} // namespace zorvant::vst3
