#pragma once
// Reading a whole device or file into memory, a text file as one string or as lines, and writing a
// string's UTF-8 bytes to a device. Failures are TExceptions; a function that throws leaves no file
// open behind it.

#include "shared/base/TArray.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"
#include "streams/AStreamDevice.h"

#include <cstdint>
#include <vector>

// The device's whole content. A seekable device is read from its current position for its size, so
// it has to stand at its start; larger than 2,147,483,647 bytes is sErrorFileTooLarge. Another
// device is read in pieces of 1024 bytes until a piece comes back short.
TArray<std::uint8_t> SReadAll(AStreamDevice &device);
void SReadAllInto(TArray<std::uint8_t> &buffer, AStreamDevice &device);
TArray<std::uint8_t> SReadFile(const zorvant::filesystem::path &path);
// The file decoded as UTF-8, a leading UTF-8 byte-order mark dropped.
TString SReadTextFile(const zorvant::filesystem::path &path);
// The text of the file (the path given the text type's ".txt" unless it has it) split into lines at
// LF, CR, CR LF, U+2028 and U+2029; a terminator at the very end adds no empty line.
std::vector<TString> SReadTextFileLines(const zorvant::filesystem::path &path, bool unused = false);
// The UTF-8 bytes without a terminating 0, through Write (and so through an attached write buffer).
void SWriteStringAsUtf8(const TString &text, AStreamDevice &device);
void SWriteStringAsUtf8(AStreamDevice &device, const TString &text);
// SWriteTextFile with the text-file flag.
void SWriteTextFileAsText(const TString &text, const zorvant::filesystem::path &path);
