/*
 * Turns the stream position into text, fills in the message and raises it as a document error at
 * the stream's device.
 */
#include "document/SThrowClassMismatch.h"

#include "document/ACompound.h"
#include "document/AStream.h"
#include "document/SThrowDocumentError.h"
#include "shared/base/TText.h"

void SThrowClassMismatch(const ACompound &compound, AStream &stream, const TString &memberName, const TClassId &found,
                         const TClassId &expected) {
    TString position;
    position.AppendInt64(stream.Position());
    // Expected goes before found, the reverse of the parameter order, to match $4 and $5.
    const TString message = TText::Format(TText("Class mismatch for $1/$2 on line/offset $3: expected $4, found $5"),
                                          compound.Path(), memberName, position, expected.Name(), found.Name());
    SThrowDocumentErrorAt(stream.Device(), message);
}
