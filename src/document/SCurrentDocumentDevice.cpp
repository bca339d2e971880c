/*
 * Holds the current device in one slot; the shared stream is compared with that slot on each
 * request and switched over when they differ.
 */
#include "document/SCurrentDocumentDevice.h"

#include "document/ABinStream.h"
#include "streams/AStreamDevice.h"

namespace {

TPtr<AStreamDevice> &SDeviceSlot() {
    // Allocated and never deleted, so the slot stays usable while other statics are destroyed at
    // exit.
    static TPtr<AStreamDevice> *device = new TPtr<AStreamDevice>();
    return *device;
}

} // namespace

AStreamDevice *SCurrentDocumentDevice() noexcept { return SDeviceSlot().Get(); }

void SSetCurrentDocumentDevice(TPtr<AStreamDevice> device) { SDeviceSlot() = std::move(device); }

ABinStream &SCurrentDocumentStream() {
    static TPtr<ABinStream> *stream = new TPtr<ABinStream>(new ABinStream(TPtr<AStreamDevice>(), 0));
    if ((*stream)->Device() != SCurrentDocumentDevice())
        (*stream)->SetDevice(TPtr<AStreamDevice>(SCurrentDocumentDevice()));
    return **stream;
}
