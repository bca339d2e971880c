/*
 * Reads, writes and skips the values of a binary document on a stream device, reversing the bytes
 * of multi-byte values when the stream's swap setting asks for it. Strings and class names carry
 * their length in front, and lengths read are checked before memory is allocated for them. The
 * skip functions walk over stored data without building objects: SkipStored looks up a class in
 * the class table and descends through its members, lists and byte bags. They must consume exactly
 * what the matching read would, or whatever follows is read from the wrong place.
 */
#include "document/ABinStream.h"

#include "document/BaseTypes.h"
#include "document/SThrowDocumentCorrupt.h"
#include "document/SWordedText.h"
#include "document/TClassTable.h"
#include "document/TDocumentNestingScope.h"
#include "shared/base/TException.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Works on a byte copy, so it serves floating-point types as well as integers: the int 0x01020304
// becomes 0x04030201.
template <class T> T SReversed(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// A class name longer than its count byte can say would corrupt everything stored behind it.
constexpr std::int32_t kMaxClassNameUnits = 255;
// Units of a stored string whose bytes and terminator still fit a 32-bit buffer size.
constexpr std::int32_t kMaxStringUnits = std::numeric_limits<std::int32_t>::max() / 2 - 1;
// Size of the stack buffer that Skip uses for one step.
constexpr std::int32_t kSkipPiece = 1000;
// The units of the first step of a string read from a device of unknown size.
constexpr std::int32_t kStringReadStep = 1 << 15;

} // namespace

// A count of zero or below does not touch the device. The byte size is computed as an int, so for
// 4-byte elements the count must not exceed 536870911.
template <class T> void ABinStream::ReadSwapped(T *values, int count) {
    if (count <= 0)
        return;
    Device()->Read(values, count * static_cast<int>(sizeof(T)));
    if (GetSwap() != 0)
        for (int i = 0; i < count; ++i)
            values[i] = SReversed(values[i]);
}

template <class T> void ABinStream::WriteSwapped(const T *values, int count) {
    if (count <= 0)
        return;
    if (GetSwap() == 0) {
        Device()->Write(values, count * static_cast<int>(sizeof(T)));
        return;
    }
    // The caller's data stays as it was: the reversed values go through a copy.
    std::vector<T> scratch(values, values + count);
    for (T &value : scratch)
        value = SReversed(value);
    Device()->Write(scratch.data(), count * static_cast<int>(sizeof(T)));
}

void ABinStream::ReadBytes(void *bytes, int count) {
    if (count > 0)
        Device()->Read(bytes, count);
}

void ABinStream::WriteBytes(const void *bytes, int count) {
    if (count > 0)
        Device()->Write(bytes, count);
}

std::uint8_t ABinStream::ReadByte() {
    std::uint8_t byte = 0;
    Device()->Read(&byte, 1);
    return byte;
}

void ABinStream::WriteByte(std::uint8_t byte) { Device()->Write(&byte, 1); }

void ABinStream::ReadRaw(bool *values, int count) {
    // Each byte is turned into a bool by comparison, since a stored byte other than 0 or 1 copied
    // straight into a bool would not be a valid value.
    for (int i = 0; i < count; ++i)
        values[i] = ReadByte() != 0;
}

void ABinStream::WriteRaw(const bool *values, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint8_t byte;
        std::memcpy(&byte, &values[i], 1);
        WriteByte(byte);
    }
}

void ABinStream::Read(TBasicPoint<int> &value) {
    Read(value.mX);
    Read(value.mY);
}

void ABinStream::Write(const TBasicPoint<int> &value) {
    Write(value.mX);
    Write(value.mY);
}

// Stored as two points, so four integers; SkipValue counts on these 16 bytes.
void ABinStream::Read(TBasicRect<int> &value) {
    TBasicPoint<int> topLeft;
    TBasicPoint<int> bottomRight;
    Read(topLeft);
    Read(bottomRight);
    value = {topLeft.mX, topLeft.mY, bottomRight.mX, bottomRight.mY};
}

void ABinStream::Write(const TBasicRect<int> &value) {
    Write(TBasicPoint<int>{value.mTop, value.mLeft});
    Write(TBasicPoint<int>{value.mBottom, value.mRight});
}

// Stored as a count of UTF-16 units followed by the units, without a terminator. The count is
// tested before anything is allocated, and the caller's value is replaced only at the end, so a
// rejected string leaves it as it was.
void ABinStream::Read(TString &value) {
    int count = 0;
    Read(count);
    if (count < 0)
        SThrowDocumentCorrupt(Device(), "Encountered string with negative length.");
    // At the limit of 1073741822 units the buffer takes 2147483646 bytes, which still fits a
    // 32-bit int; one unit more would overflow.
    if (count > kMaxStringUnits)
        SThrowDocumentCorrupt(Device(), "Encountered string with too many units.");
    if (!CanStillHold(count, 2))
        SThrowDocumentCorrupt(Device(), "Encountered string longer than the rest of the document.");
    TString text;
    // One allocation will do when the count is small or the device knows how many bytes are left,
    // as the count has then been checked against them.
    if (count <= kStringReadStep || BytesLeft() >= 0) {
        char16_t *units = text.AllocateBuffer(2 * count + 2);
        ReadSwapped(units, count);
        units[count] = 0;
    } else {
        // The count is not backed by a known size: the units are taken in growing steps, so what is
        // allocated follows what came.
        std::u16string units;
        while (static_cast<std::int32_t>(units.size()) < count) {
            const auto done = static_cast<std::int32_t>(units.size());
            // Each step is at least 32768 units and otherwise doubles what is there. A count of
            // 100000 is read as 32768, 32768 and 34464 units.
            const std::int32_t step = std::min(count - done, std::max(done, kStringReadStep));
            units.resize(static_cast<std::size_t>(done + step));
            ReadSwapped(units.data() + done, step);
        }
        // The copy includes the terminator that c_str supplies, hence the two extra bytes.
        std::memcpy(text.AllocateBuffer(2 * count + 2), units.c_str(), 2 * units.size() + 2);
    }
    const char16_t *units = text.Data();
    if (std::find(units, units + count, u'\0') != units + count)
        SThrowDocumentCorrupt(Device(), "Encountered string containing NUL bytes.");
    value = std::move(text);
}

void ABinStream::Write(const TString &value) {
    const int count = value.Length();
    Write(count);
    WriteSwapped(value.Data(), count);
}

// Version 1 stores the name as a plain string. Later versions begin with a type byte: a non-zero
// one is the id of a base type, whose name is looked up, while zero is followed by a class name of
// one byte per unit.
void ABinStream::Read(TClassId &value) {
    if (Version() == 1) {
        TString name;
        Read(name);
        value.SetName(std::move(name));
        return;
    }
    const std::uint8_t type = ReadByte();
    if (type != 0) {
        TString name = SBaseTypeName(type);
        if (name.IsEmpty()) {
            TString detail("Unknown base type id ");
            detail.AppendInt(type);
            SThrowDocumentCorrupt(Device(), detail);
        }
        value = TClassId(type, std::move(name));
        return;
    }
    // Version 1 has returned above, so this drops the additional byte that the other versions
    // below 4 hold before the length.
    if (Version() < 4)
        ReadByte();
    const std::uint8_t count = ReadByte();
    // The length is a single byte, so at most 255, and cannot exceed this array.
    std::uint8_t bytes[kMaxClassNameUnits];
    ReadBytes(bytes, count);
    TString name;
    char16_t *units = name.AllocateBuffer(2 * count + 2);
    bool valid = true;
    for (int i = 0; i < count; ++i) {
        units[i] = bytes[i];
        // The loop goes on after an illegal unit so that the error message can show the whole
        // name.
        valid = valid && TClassId::IsNameUnit(units[i]);
    }
    units[count] = 0;
    if (!valid)
        throw TException(SWordedText(TClassId::sErrorSyntax, u"Illegal class name \"$1\""), name);
    value = TClassId(0, std::move(name));
}

// Writes the layout that Read expects from version 4 on: type byte, length, name, with no
// additional byte before the length. A base type is complete after its type byte.
void ABinStream::Write(const TClassId &value) {
    if (!SIsBaseTypeId(value.Id()))
        CheckClassNameToWrite(value);
    WriteByte(static_cast<std::uint8_t>(value.Id()));
    if (SIsBaseTypeId(value.Id()))
        return;
    const TString &name = value.Name();
    const int count = name.Length();
    if (count > kMaxClassNameUnits) {
        TString detail("Class name too long for a binary document: ");
        detail += name;
        throw TException(TText(detail));
    }
    WriteByte(static_cast<std::uint8_t>(count));
    std::uint8_t bytes[kMaxClassNameUnits];
    // Each unit is cut down to one byte, so names must not contain units above 255.
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(name.At(i));
    WriteBytes(bytes, count);
}

// The sizes here must agree with what the read operations consume. Strings and class ids have no
// fixed size, and the form of a class id depends on the version, so they are read and dropped. An
// id without a case skips nothing.
void ABinStream::SkipValue(int baseTypeId) {
    const auto skipCounted = [this](unsigned long long elementSize) {
        int count = 0;
        Read(count);
        // The product is formed in 64 bits: 1073741824 elements of 4 bytes would overflow an int.
        // A negative count skips nothing beyond the count itself.
        if (count > 0)
            Skip(static_cast<unsigned long long>(count) * elementSize);
    };
    switch (baseTypeId) {
    case NBaseTypeId::kBool:
        return Skip(1);
    case NBaseTypeId::kInt:
    case NBaseTypeId::kFloat:
        return Skip(4);
    case NBaseTypeId::kChar:
        return Skip(2);
    case NBaseTypeId::kString: {
        TString dropped;
        return Read(dropped);
    }
    case NBaseTypeId::kPoint:
    case NBaseTypeId::kDouble:
    case NBaseTypeId::kInt64:
        return Skip(8);
    case NBaseTypeId::kRect:
        return Skip(16);
    case NBaseTypeId::kClassId: {
        TClassId dropped;
        return Read(dropped);
    }
    case NBaseTypeId::kArray8:
    case NBaseTypeId::kArrayU8:
    case NBaseTypeId::kArrayBool:
        return skipCounted(1);
    case NBaseTypeId::kArray16:
    case NBaseTypeId::kArrayU16:
        return skipCounted(2);
    case NBaseTypeId::kArray32:
    case NBaseTypeId::kArrayU32:
    case NBaseTypeId::kArrayFloat:
        return skipCounted(4);
    default:
        return;
    }
}

void ABinStream::Skip(unsigned long long count) {
    if (count == 0)
        return;
    AStreamDevice *device = Device();
    // Longer distances are covered by moving the position if the device allows it; short ones, and
    // devices that do not, go through the buffer.
    if (count > 16 && device->IsUsable()) {
        device->SetPosition(device->GetPosition() + static_cast<std::int64_t>(count));
        return;
    }
    std::uint8_t piece[kSkipPiece];
    // On a device that cannot be read, skipping means writing zeros, so the buffer is cleared
    // first. A count of 2500 takes steps of 1000, 1000 and 500.
    const bool reading = device->IsReadable();
    if (!reading)
        std::memset(piece, 0, sizeof piece);
    while (count > 0) {
        const int length = count > kSkipPiece ? kSkipPiece : static_cast<int>(count);
        if (reading)
            device->Read(piece, length);
        else
            device->Write(piece, length);
        count -= static_cast<unsigned long long>(length);
    }
}

// A byte bag is a run of pieces, each behind its own length, ended by a length of zero or below.
// Lengths 300, 20 and 0 skip 320 bytes of content.
void ABinStream::SkipByteBag() {
    int count = 0;
    Read(count);
    while (count > 0) {
        Skip(static_cast<unsigned long long>(count));
        Read(count);
    }
}

// After one leading integer come the elements, each as class id, integer and content. A class id
// that is not valid ends the list, so the next id must be read at the end of each round.
void ABinStream::SkipList(const TClassTable &classTable) {
    SkipValue(NBaseTypeId::kInt);
    TClassId element;
    Read(element);
    while (element.IsValid()) {
        SkipValue(NBaseTypeId::kInt);
        SkipStored(element, classTable);
        Read(element);
    }
}

void ABinStream::SkipStored(const TClassId &type, const TClassTable &classTable) {
    // Each call starts with an empty path, also when it comes from SkipList. A class may therefore
    // contain a list of its own kind, because the stored data can end that list.
    std::vector<const TClassTableEntry *> compounds;
    SkipStoredWithin(type, classTable, compounds);
}

void ABinStream::SkipStoredWithin(const TClassId &type, const TClassTable &classTable,
                                  std::vector<const TClassTableEntry *> &compounds) {
    // Base types return before the nesting scope is opened, so they do not count towards the
    // limit.
    if (SIsBaseTypeId(type.Id()))
        return SkipValue(type.Id());
    // Lists of lists would nest without end but for the limit.
    const TDocumentNestingScope level(Device());
    const TClassTableEntry *entry = classTable.Find(type);
    if (entry == nullptr) {
        TString detail("Class missing from the class table: ");
        detail += type.Name();
        SThrowDocumentCorrupt(Device(), detail);
    }
    switch (entry->mKind) {
    case TClassTableEntry::kKindList:
        return SkipList(classTable);
    case TClassTableEntry::kKindByteBag:
        return SkipByteBag();
    case 0:
        // A compound stored inside itself, with no list between that the data could end, would be
        // skipped without end.
        if (std::find(compounds.begin(), compounds.end(), entry) != compounds.end()) {
            TString detail("Class contains itself in the class table: ");
            detail += type.Name();
            SThrowDocumentCorrupt(Device(), detail);
        }
        // The vector holds the compounds being skipped at this moment, not those already finished.
        // If A has two members of class B, the path goes A, A B, A, A B, A and nothing is refused;
        // if B in turn has a member A, that A is found on the path and rejected.
        compounds.push_back(entry);
        for (const TClassTableMember &member : entry->mMembers)
            SkipStoredWithin(member.mType, classTable, compounds);
        compounds.pop_back();
        return;
    default: {
        TString detail("Unknown class kind in the class table: ");
        detail.AppendInt(entry->mKind);
        SThrowDocumentCorrupt(Device(), detail);
    }
    }
}

// The inline operations of the header use these.
#define ZRV_SWAPPED_TYPE(T)                                                                                            \
    template void ABinStream::ReadSwapped<T>(T *, int);                                                                \
    template void ABinStream::WriteSwapped<T>(const T *, int);
// The template bodies are in this source file, so each element type used from elsewhere has to be
// instantiated here, or linking fails.
ZRV_SWAPPED_TYPE(float)
ZRV_SWAPPED_TYPE(unsigned int)
ZRV_SWAPPED_TYPE(int)
ZRV_SWAPPED_TYPE(unsigned short)
ZRV_SWAPPED_TYPE(short)
ZRV_SWAPPED_TYPE(char16_t)
ZRV_SWAPPED_TYPE(double)
ZRV_SWAPPED_TYPE(unsigned long long)
ZRV_SWAPPED_TYPE(long long)
#undef ZRV_SWAPPED_TYPE
