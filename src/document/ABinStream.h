#pragma once
// ABinStream: the binary form of the document streams. Values follow one another without tags; the
// reader knows what comes next from the document's class table. With swap set every value wider than
// a byte travels byte-reversed; without it in the machine's own (little-endian) order.

#include "document/AStream.h"

#include <cstdint>
#include <vector>

class TClassTable;
struct TClassTableEntry;

class ABinStream : public AStream {
public:
    // Takes over the caller's reference; the caller's pointer is left empty.
    ABinStream(TPtr<AStreamDevice> &&device, int swap) : AStream(std::move(device), swap) {}

    void ReadRaw(bool *values, int count) override;
    void ReadRaw(float *values, int count) override { ReadSwapped(values, count); }
    void ReadRaw(unsigned int *values, int count) override { ReadSwapped(values, count); }
    void ReadRaw(int *values, int count) override { ReadSwapped(values, count); }
    void ReadRaw(unsigned short *values, int count) override { ReadSwapped(values, count); }
    void ReadRaw(short *values, int count) override { ReadSwapped(values, count); }
    void ReadRaw(unsigned char *values, int count) override { ReadBytes(values, count); }
    void ReadRaw(signed char *values, int count) override { ReadBytes(values, count); }
    void Read(TArray<bool> &value) override { ReadCountedArray(value); }
    void Read(TArray<float> &value) override { ReadCountedArray(value); }
    void Read(TArray<unsigned int> &value) override { ReadCountedArray(value); }
    void Read(TArray<int> &value) override { ReadCountedArray(value); }
    void Read(TArray<unsigned short> &value) override { ReadCountedArray(value); }
    void Read(TArray<short> &value) override { ReadCountedArray(value); }
    void Read(TArray<unsigned char> &value) override { ReadCountedArray(value); }
    void Read(TArray<signed char> &value) override { ReadCountedArray(value); }
    // The layout depends on the version field: 1 a string; from 4 on a byte t and, for t 0, the name
    // as a counted byte text; below 4 (and at the initial -1) an ignored byte before the count.
    void Read(TClassId &value) override;
    void Read(TBasicRect<int> &value) override;
    void Read(TBasicPoint<int> &value) override;
    // A negative count or a 0 unit is a corrupt document; the target keeps its text then.
    void Read(TString &value) override;
    void Read(char16_t &value) override { ReadSwapped(&value, 1); }
    void Read(double &value) override { ReadSwapped(&value, 1); }
    void Read(float &value) override { ReadSwapped(&value, 1); }
    void Read(unsigned long long &value) override { ReadSwapped(&value, 1); }
    void Read(long long &value) override { ReadSwapped(&value, 1); }
    void Read(int &value) override { ReadSwapped(&value, 1); }
    void Read(bool &value) override { ReadRaw(&value, 1); }
    void WriteRaw(const bool *values, int count) override;
    void WriteRaw(const float *values, int count) override { WriteSwapped(values, count); }
    void WriteRaw(const unsigned int *values, int count) override { WriteSwapped(values, count); }
    void WriteRaw(const int *values, int count) override { WriteSwapped(values, count); }
    void WriteRaw(const unsigned short *values, int count) override { WriteSwapped(values, count); }
    void WriteRaw(const short *values, int count) override { WriteSwapped(values, count); }
    void WriteRaw(const unsigned char *values, int count) override { WriteBytes(values, count); }
    void WriteRaw(const signed char *values, int count) override { WriteBytes(values, count); }
    void Write(const TArray<bool> &value) override { WriteCountedArray(value); }
    void Write(const TArray<float> &value) override { WriteCountedArray(value); }
    void Write(const TArray<unsigned int> &value) override { WriteCountedArray(value); }
    void Write(const TArray<int> &value) override { WriteCountedArray(value); }
    void Write(const TArray<unsigned short> &value) override { WriteCountedArray(value); }
    void Write(const TArray<short> &value) override { WriteCountedArray(value); }
    void Write(const TArray<unsigned char> &value) override { WriteCountedArray(value); }
    void Write(const TArray<signed char> &value) override { WriteCountedArray(value); }
    // Always the current layout: the id's low byte, and for a class of the registry the name's unit
    // count and the low byte of each unit.
    void Write(const TClassId &value) override;
    void Write(const TBasicRect<int> &value) override;
    void Write(const TString &value) override;
    void Write(const TBasicPoint<int> &value) override;
    void Write(char16_t value) override { WriteSwapped(&value, 1); }
    void Write(double value) override { WriteSwapped(&value, 1); }
    void Write(float value) override { WriteSwapped(&value, 1); }
    void Write(long long value) override { WriteSwapped(&value, 1); }
    void Write(int value) override { WriteSwapped(&value, 1); }
    void Write(bool value) override { WriteRaw(&value, 1); }
    long long Position() override { return Device()->GetPosition(); }

    // Reads past one stored value of the base type; an id without a base type passes over nothing.
    virtual void SkipValue(int baseTypeId);
    // Forward by count bytes: a seek for more than 16 bytes on a usable device, else reading them, or
    // on a device that cannot be read writing as many zero bytes.
    void Skip(unsigned long long count);
    // A stored byte bag: counted chunks up to a count of 0 or below.
    void SkipByteBag();
    // A stored list: its next id, then id and value of each element up to the empty class id.
    void SkipList(const TClassTable &classTable);
    // One stored value of the stored type: base types, byte bags, lists, and compounds member by member
    // from the class table.
    void SkipStored(const TClassId &type, const TClassTable &classTable);

private:
    // compounds: the compound classes being skipped around this value, outermost first.
    void SkipStoredWithin(const TClassId &type, const TClassTable &classTable,
                          std::vector<const TClassTableEntry *> &compounds);
    template <class T> void ReadSwapped(T *values, int count);
    template <class T> void WriteSwapped(const T *values, int count);
    void ReadBytes(void *bytes, int count);
    void WriteBytes(const void *bytes, int count);
    std::uint8_t ReadByte();
    void WriteByte(std::uint8_t byte);
};
