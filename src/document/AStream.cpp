/*
 * Connects code that knows a member only by its address and base-type id with the typed Read and
 * Write overloads of the concrete stream. ReadValue and WriteValue make that choice with one case
 * per base type. The remaining methods let array readers and class name writers reject bad data
 * early: counts are checked against a 32-bit byte size and against what the device still holds.
 */
#include "document/AStream.h"

#include "document/BaseTypes.h"
#include "document/SThrowDocumentCorrupt.h"
#include "shared/base/SFormat.h"
#include "shared/base/TException.h"
#include "streams/FileUtilities.h"

#include <limits>

namespace {

// The file name of the device's path, "???" when there is none.
TString SDocumentFileName(AStreamDevice *device) {
    // Stays empty for a missing device and for an empty path, so both end in the fallback name.
    TString name;
    if (device != nullptr) {
        const zorvant::filesystem::path path = device->GetPath();
        if (!path.empty())
            name = SFileNameOf(path);
    }
    return name.IsEmpty() ? TString("???") : name;
}

} // namespace

// The casts are unchecked: place must point at an object of the very type the id stands for. Each
// id has to keep the same type here and in WriteValue, or a stored member would be read into
// memory of another type.
void AStream::ReadValue(void *place, const TClassId &type) {
    switch (type.Id()) {
    case NBaseTypeId::kBool:
        return Read(*static_cast<bool *>(place));
    case NBaseTypeId::kInt:
        return Read(*static_cast<int *>(place));
    case NBaseTypeId::kFloat:
        return Read(*static_cast<float *>(place));
    case NBaseTypeId::kChar:
        return Read(*static_cast<char16_t *>(place));
    case NBaseTypeId::kString:
        return Read(*static_cast<TString *>(place));
    case NBaseTypeId::kPoint:
        return Read(*static_cast<TBasicPoint<int> *>(place));
    case NBaseTypeId::kRect:
        return Read(*static_cast<TBasicRect<int> *>(place));
    case NBaseTypeId::kDouble:
        return Read(*static_cast<double *>(place));
    case NBaseTypeId::kInt64:
        return Read(*static_cast<long long *>(place));
    case NBaseTypeId::kClassId:
        return Read(*static_cast<TClassId *>(place));
    case NBaseTypeId::kArray8:
        return Read(*static_cast<TArray<signed char> *>(place));
    case NBaseTypeId::kArrayU8:
        return Read(*static_cast<TArray<unsigned char> *>(place));
    case NBaseTypeId::kArray16:
        return Read(*static_cast<TArray<short> *>(place));
    case NBaseTypeId::kArrayU16:
        return Read(*static_cast<TArray<unsigned short> *>(place));
    case NBaseTypeId::kArray32:
        return Read(*static_cast<TArray<int> *>(place));
    case NBaseTypeId::kArrayU32:
        return Read(*static_cast<TArray<unsigned int> *>(place));
    case NBaseTypeId::kArrayFloat:
        return Read(*static_cast<TArray<float> *>(place));
    case NBaseTypeId::kArrayBool:
        return Read(*static_cast<TArray<bool> *>(place));
    default:
        // The length of a value of unknown type is not known either, so it cannot be skipped and
        // reading ends here.
        throw TException(TText("The document $1 is corrupt: unknown base type id $2"), SDocumentFileName(Device()),
                         TString::FromHex(static_cast<std::uint32_t>(type.Id())));
    }
}

// Mirrors ReadValue case for case; a base type added to only one of the two could be stored but
// not loaded, or the reverse.
void AStream::WriteValue(const void *place, const TClassId &type) {
    switch (type.Id()) {
    case NBaseTypeId::kBool:
        return Write(*static_cast<const bool *>(place));
    case NBaseTypeId::kInt:
        return Write(*static_cast<const int *>(place));
    case NBaseTypeId::kFloat:
        return Write(*static_cast<const float *>(place));
    case NBaseTypeId::kChar:
        return Write(*static_cast<const char16_t *>(place));
    case NBaseTypeId::kString:
        return Write(*static_cast<const TString *>(place));
    case NBaseTypeId::kPoint:
        return Write(*static_cast<const TBasicPoint<int> *>(place));
    case NBaseTypeId::kRect:
        return Write(*static_cast<const TBasicRect<int> *>(place));
    case NBaseTypeId::kDouble:
        return Write(*static_cast<const double *>(place));
    case NBaseTypeId::kInt64:
        return Write(*static_cast<const long long *>(place));
    case NBaseTypeId::kClassId:
        return Write(*static_cast<const TClassId *>(place));
    case NBaseTypeId::kArray8:
        return Write(*static_cast<const TArray<signed char> *>(place));
    case NBaseTypeId::kArrayU8:
        return Write(*static_cast<const TArray<unsigned char> *>(place));
    case NBaseTypeId::kArray16:
        return Write(*static_cast<const TArray<short> *>(place));
    case NBaseTypeId::kArrayU16:
        return Write(*static_cast<const TArray<unsigned short> *>(place));
    case NBaseTypeId::kArray32:
        return Write(*static_cast<const TArray<int> *>(place));
    case NBaseTypeId::kArrayU32:
        return Write(*static_cast<const TArray<unsigned int> *>(place));
    case NBaseTypeId::kArrayFloat:
        return Write(*static_cast<const TArray<float> *>(place));
    case NBaseTypeId::kArrayBool:
        return Write(*static_cast<const TArray<bool> *>(place));
    default:
        return;
    }
}

void AStream::CheckArrayCount(int count, std::size_t elementSize) {
    // The product is taken in 64 bits. With 4-byte elements a count of 536870911 gives 2147483644
    // and passes, while 536870912 gives 2147483648, one past the limit. A negative count becomes a
    // huge unsigned number and is refused as well.
    if (static_cast<unsigned long long>(count) * elementSize >
        static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max()))
        SThrowDocumentCorrupt(Device(), "Encountered array with too many elements.");
}

void AStream::ThrowArrayPastEnd() {
    SThrowDocumentCorrupt(Device(), "Encountered array longer than the rest of the document.");
}

std::int64_t AStream::BytesLeft() { return mDevice ? mDevice->GetBytesLeft() : AStreamDevice::kUnknownSize; }

bool AStream::CanStillHold(std::int64_t count, std::int64_t elementBytes) {
    const std::int64_t left = BytesLeft();
    // An unknown size shows as a negative number, and a count of 0 or below needs no bytes, so
    // neither is refused. Otherwise 100 values of 4 bytes fail with 399 bytes left, while 99 pass.
    if (left < 0 || count <= 0)
        return true;
    // Counts are 32-bit and element sizes small: the product does not overflow.
    return count * std::max<std::int64_t>(elementBytes, 1) <= left;
}

void AStream::CheckClassNameToWrite(const TClassId &value) {
    // An empty name has no unit to fail on and passes; ATextStream relies on this when it writes
    // the empty class id.
    for (const char16_t unit : value.Name().View())
        if (!TClassId::IsNameUnit(unit))
            SThrowDocumentCorrupt(Device(),
                                  SFormat(TFormatter("Class name \"$1\" cannot be stored").Arg(value.Name())));
}
