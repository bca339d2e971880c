#pragma once
// SaveRefusals: a writer refuses what the reader of its form would not read back as written (a string
// holding a NUL unit in binary, a document nested deeper than the readers' limit, a list or a byte bag where
// XML cannot hold one), so that every document that saves also loads. The message
// says what and where: "Can't save the document: " the reason, " at " the path of the compound
// (ACompound::Path) and, for one of its members or elements, "/" and the member's name.

#include "shared/base/TString.h"

#include <cstdint>

class ACompound;
class AStream;
class TClassId;

[[noreturn]] void SThrowSaveRefusal(const ACompound &compound, const TString &member, const TString &reason);

// Refuses a value that takes the document to levels deeper than kMaxDocumentNesting.
void SRefuseLevelsBeyondReaders(std::int32_t levels, const ACompound &compound, const TString &member = TString());

// Refuses a string member value holding a 0 unit in a binary save, whose reader refuses one. (The
// text and XML forms escape the unit and read it back.)
void SRefuseNulInBinaryString(const void *value, const TClassId &classId, const ACompound &compound,
                              const TString &member);

// One level of a binary save (a compound or a list), counted in the stream's depth, which the binary
// form has no other use for; refused past kMaxDocumentNesting, as the binary readers count.
class TBinarySaveLevel {
public:
    TBinarySaveLevel(AStream &stream, const ACompound &compound);
    TBinarySaveLevel(const TBinarySaveLevel &) = delete;
    TBinarySaveLevel &operator=(const TBinarySaveLevel &) = delete;
    ~TBinarySaveLevel();

private:
    AStream &mStream;
};
