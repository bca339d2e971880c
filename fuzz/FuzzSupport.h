#pragma once
// What the fuzz targets share: the document layer started once as a program starts it, memory
// devices over the input bytes, and the readers of the binary and text document framings, which the
// document layer itself leaves to its callers: a binary document's head and class table (read into
// the schema its node tree is read by) and a text document's header line.

#include "document/ABinStream.h"
#include "document/ACompound.h"
#include "document/ATextStream.h"
#include "document/TClassId.h"
#include "document/TDocumentSchema.h"
#include "document/TNodePools.h"
#include "shared/base/TPtr.h"
#include "streams/AStreamDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace fuzzing {

// Links the class registry with the fuzz classes, gives the current schema its numbers (an XML save
// needs them) and serves the current schema as the schema of every minor version the XML reader
// asks for. Once per process; later calls do nothing.
void SStartDocuments();

// The current schema as its file holds it, written by the schema writer.
std::string SCurrentSchemaText();

// A read-only device over the bytes, which stay the caller's; reading past the end throws the
// device's TException without logging it.
TPtr<AStreamDevice> SBytesDevice(const std::uint8_t *data, std::size_t size);
// The same over bytes the device keeps.
TPtr<AStreamDevice> SOwnedBytesDevice(std::string bytes);

struct TBinaryDocument {
    TPtr<ABinStream> mStream;
    TClassId mRoot;
    // The document's class table as a schema: what the node tree of the body is read by.
    std::unique_ptr<TDocumentSchema> mSchema;
};

// The head of a binary document (magic, format byte, version stamp, root class id, class table); the
// stream stands at the root's body. Nothing when the magic is neither byte order's; the class
// table's document errors pass.
std::optional<TBinaryDocument> SReadBinaryDocument(const TPtr<AStreamDevice> &device);

// What one document read needs around it: a node pool set of its own (given back to the heap when
// the read ends, so every input starts from nothing) and the device as the current document's.
class TDocumentRead {
public:
    explicit TDocumentRead(const TPtr<AStreamDevice> &device);
    ~TDocumentRead();
    TDocumentRead(const TDocumentRead &) = delete;
    TDocumentRead &operator=(const TDocumentRead &) = delete;

private:
    TNodePoolSet mPools;
    TNodePoolScope mScope{&mPools};
};

// A text stream at the root's class id: the byte-order mark chooses UTF-16 (either order) or UTF-8,
// and the header line is taken off.
TPtr<ATextStream> SOpenTextDocument(const TPtr<AStreamDevice> &device);

// The root of a document in the form (0 binary, 1 to 3 text, 4 XML) read into an object: null when
// there is no document of the form (no binary magic, no XML document element) or its root class
// has no factory; the reader's refusal as TException, the XML reader's with its error text.
TPtr<ACompound> SReadDocument(const TPtr<AStreamDevice> &device, std::int32_t format);

// The bytes of the compound saved in the form into memory, without the save preparation. A save
// that refuses the compound throws its TException.
std::string SSaved(ACompound &compound, std::int32_t format, std::int32_t byteOrder = 0);

// Writes what failed and the saved bytes to standard error, and traps.
[[noreturn]] void SRoundTripFailed(const std::string &what, const std::string &saved);

// The object that the bytes the compound was saved to hold, read by the reader of their form; a
// refusal, or a document of another class, is a finding (SRoundTripFailed): the writers write only
// what their readers take.
TPtr<ACompound> SReadBack(const ACompound &original, const std::string &saved, std::int32_t format);

// A compound that a reader made, saved in the form, must read back from those bytes and save to the
// very same bytes again: the writers write only what their readers take. Traps otherwise, after
// writing what failed to standard error.
void SCheckRoundTrip(ACompound &compound, std::int32_t format, std::int32_t byteOrder = 0);

} // namespace fuzzing
