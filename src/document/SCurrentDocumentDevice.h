#pragma once
// The stream device of the document being read, which every document error names, and a binary
// stream over it for the node operations that load concrete objects while the tree is changed. Both
// are process-wide: documents are read on one thread at a time.

#include "shared/base/TPtr.h"

class ABinStream;
class AStreamDevice;

// None when no document is being read.
AStreamDevice *SCurrentDocumentDevice() noexcept;
void SSetCurrentDocumentDevice(TPtr<AStreamDevice> device);
// Made on first use and kept; it always stands on the current device.
ABinStream &SCurrentDocumentStream();
