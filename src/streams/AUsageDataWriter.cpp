/*
 * Writes usage events as text lines, each a UTC time stamp, "=", and the event, mostly a name
 * followed by compact JSON. The SSend functions pass their text to SWriteUsageDataLine, which
 * picks the installed writer before the default one and drops the line when there is neither. The
 * SMake functions only build such a text and leave sending to the caller. The device registry does
 * not use that choice: it reports removals through its own writer.
 */
#include "streams/AUsageDataWriter.h"

#include "shared/base/TException.h"
#include "shared/filesystem/operations.h"
#include "shared/system/ProcessInformation.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <set>
#include <system_error>

namespace {

// Not owned: whoever installs a writer must keep it alive until it is replaced or cleared. The
// default writer below is held by a counted pointer instead.
AUsageDataWriter *gInstalledWriter = nullptr;
TPtr<AUsageDataWriter> gDefaultWriter;

std::string CompactJson(const rapidjson::Value &value) {
    rapidjson::StringBuffer buffer(nullptr, 256);
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Passing the allocator makes rapidjson copy the text, so callers may hand in a temporary string
// that is gone before the document is serialised.
rapidjson::Value JsonString(const std::string &text, rapidjson::Document::AllocatorType &allocator) {
    return rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

} // namespace

AUsageDataWriter::TLocker::~TLocker() {
    if (!mLockFile)
        return;
    try {
        // Only the holder of the lock deletes the lock file; a locker that failed to get it just
        // closes its handle and leaves the file to the other owner. A failed delete is ignored
        // through the error code.
        if (mLocked) {
            mLockFile->Unlock();
            mLockFile->Close();
            std::error_code ignored;
            zorvant::filesystem::remove(mLockFile->GetPath(), ignored);
        } else {
            mLockFile->Close();
        }
    } catch (const TException &) {
        // Releasing a lock never fails its owner.
    }
}

AUsageDataWriter::AUsageDataWriter(TPtr<AStreamDevice> device, TPtr<TLocker> locker)
    : mLocker(std::move(locker)), mDevice(std::move(device)) {}

AUsageDataWriter::~AUsageDataWriter() {
    if (mDevice) {
        try {
            // The device is closed before the locker is released, so bytes still buffered go out
            // while the lock is held.
            mDevice->Close();
        } catch (const TException &) {
        }
        mDevice = nullptr;
    }
    mLocker = nullptr;
}

// The fraction has six digits but is left out when it is zero, so the stamp's length varies and a
// reader should split at the first "=".
std::string SUsageDataTimeStamp() {
    return boost::posix_time::to_iso_extended_string(boost::posix_time::microsec_clock::universal_time());
}

void AUsageDataWriter::WriteLine(const std::string &text) {
    if (!mDevice)
        return;
    try {
        const std::string line = SUsageDataTimeStamp() + "=" + text;
        // Moves to the end for every line, so earlier content is kept wherever the position stood.
        mDevice->SetPosition(mDevice->GetSize());
        mDevice->Write(line.data(), static_cast<std::int32_t>(line.size()));
        mDevice->Write(SCrLfString().data(), static_cast<std::int32_t>(SCrLfString().size()));
        mDevice->Flush();
    } catch (const TException &) {
        // Usage data never fail their caller; the line may be missing or incomplete.
    }
}

void AUsageDataWriter::WriteText(const TString &text) { WriteLine(text.ToStdString()); }

AUsageDataWriter *SCurrentUsageDataWriter() {
    return gInstalledWriter != nullptr ? gInstalledWriter : gDefaultWriter.Get();
}

// Null removes the installed writer and lets the default one take over again.
void SInstallUsageDataWriter(AUsageDataWriter *writer) { gInstalledWriter = writer; }

void SSetDefaultUsageDataWriter(TPtr<AUsageDataWriter> writer) { gDefaultWriter = std::move(writer); }

void SClearUsageDataWriters() {
    gInstalledWriter = nullptr;
    gDefaultWriter = nullptr;
}

void SWriteUsageDataLine(const std::string &text) {
    if (AUsageDataWriter *writer = SCurrentUsageDataWriter())
        writer->WriteLine(text);
}

void SSendUsageDataEvent(const std::string &name, const rapidjson::Document &document) {
    SWriteUsageDataLine(name + " " + CompactJson(document));
}

void SSendUsageDataEvent(const char *name, const rapidjson::Document &document) {
    SSendUsageDataEvent(std::string(name), document);
}

void SSendUsageDataText(const TString &line) { SWriteUsageDataLine(line.ToStdString()); }

// Every value becomes a JSON string, numbers included: a field mem_private of 4096 gives
// {"mem_private":"4096"}.
TString SJsonObjectText(const TUsageDataFields &fields) {
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    for (const auto &[key, value] : fields)
        document.AddMember(JsonString(key.ToStdString(), allocator), JsonString(value.ToStdString(), allocator),
                           allocator);
    return TString::FromUtf8(CompactJson(document));
}

// Overwrites fields of the same three names and leaves the others alone. The figures are in
// decimal text.
void SAddMemoryFigures(TUsageDataFields &fields) {
    std::uint64_t workingSet = 0;
    std::uint64_t usedVirtual = 0;
    std::uint64_t privateBytes = 0;
    SGetMemoryUsage(workingSet, usedVirtual, privateBytes);
    fields[TString("mem_virtual")] = TString::FromInt64(static_cast<std::int64_t>(usedVirtual));
    fields[TString("mem_resident")] = TString::FromInt64(static_cast<std::int64_t>(workingSet));
    fields[TString("mem_private")] = TString::FromInt64(static_cast<std::int64_t>(privateBytes));
}

TString SMakeCorruptDocumentEvent(const TString &reason) {
    return TString("corrupt_document ") + SJsonObjectText({{TString("reason"), reason}});
}

TString SMakeAbortEvent(std::u16string_view message) {
    TUsageDataFields fields;
    SAddMemoryFigures(fields);
    fields[TString("message")] = TString(message);
    return TString("abort ") + SJsonObjectText(fields);
}

// Reports a path once per process, however often the file is found corrupt.
void SReportCorruptDatabaseFile(const TString &path) {
    static std::set<TString> reported;
    if (reported.contains(path))
        return;
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    // The literals are stored by reference, which is fine as they outlive the document; the path
    // text is a temporary and has to be copied.
    document.AddMember("error", "corrupt", allocator);
    document.AddMember("database-file", JsonString(path.ToStdString(), allocator), allocator);
    SSendUsageDataEvent("database", document);
    // The path is remembered even when no writer took the line.
    reported.insert(path);
}

AUsageDataDeviceRegistry::~AUsageDataDeviceRegistry() {
    // Must come before the writer is dropped, since the removal lines go through it.
    RemoveAll();
    mWriter = nullptr;
}

void AUsageDataDeviceRegistry::ReportRemoved(const TUsageDataFields &fields) {
    if (mWriter)
        mWriter->WriteText(TString("device_remove ") + SJsonObjectText(fields));
}

// Writes one removal line per device still registered, then empties the map, so a second call,
// such as the destructor's, reports nothing twice. Without a writer the devices are still cleared,
// silently.
void AUsageDataDeviceRegistry::RemoveAll() {
    for (const auto &[key, fields] : mDevices)
        ReportRemoved(fields);
    mDevices.clear();
}
