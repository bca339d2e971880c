#pragma once
// The error of a reader that finds a stored member of another class than the member definition has:
// "Class mismatch for $1/$2 on line/offset $3: expected $4, found $5", with the compound's path, the
// member name, the stream's position, and the two class names; a document error at the stream's device.

#include "document/TClassId.h"
#include "shared/base/TString.h"

class ACompound;
class AStream;

[[noreturn]] void SThrowClassMismatch(const ACompound &compound, AStream &stream, const TString &memberName,
                                      const TClassId &found, const TClassId &expected);
