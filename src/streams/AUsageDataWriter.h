#pragma once
// Usage data: single-line event records, an event name and a JSON object, written with a UTC time stamp
// as one line of a usage-data file. Events from all over the framework go to the current writer: the
// installed one when a process installs its own, else the default one, else none, and then they are
// built and dropped. The scanner installs none and creates none.
//
// Usage data never fail their caller: no writer means no line, and file errors are dropped.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "streams/AStreamDevice.h"
#include "streams/LFile.h"

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <string_view>

using TUsageDataFields = std::map<TString, TString>;

class AUsageDataWriter : public TForgetable {
public:
    // The lock held beside a usage-data file; its end unlocks and removes the lock file.
    class TLocker : public TForgetable {
    public:
        TLocker(TPtr<LFile> lockFile, bool locked) : mLockFile(std::move(lockFile)), mLocked(locked) {}
        ~TLocker() override;

    private:
        TPtr<LFile> mLockFile;
        bool mLocked;
    };

    // The device must be open for writing; a null device makes a writer that writes nothing.
    explicit AUsageDataWriter(TPtr<AStreamDevice> device, TPtr<TLocker> locker = nullptr);
    // Closes the device (a file commits), then releases the locker.
    ~AUsageDataWriter() override;

    // Appends "<time stamp>=<text>\r\n" at the end of the device and flushes it.
    virtual void WriteLine(const std::string &text);
    void WriteText(const TString &text);

private:
    std::u16string mText;
    TPtr<TLocker> mLocker;
    TPtr<AStreamDevice> mDevice;
};

// The current UTC time as boost date_time writes it in ISO 8601 extended form: the microseconds follow a
// dot unless they are zero.
std::string SUsageDataTimeStamp();

AUsageDataWriter *SCurrentUsageDataWriter();
// The installed writer is not counted: its installer keeps it alive while it is installed.
void SInstallUsageDataWriter(AUsageDataWriter *writer);
void SSetDefaultUsageDataWriter(TPtr<AUsageDataWriter> writer);
void SClearUsageDataWriters();

void SWriteUsageDataLine(const std::string &text);
// name, a blank and the compact JSON of the document.
void SSendUsageDataEvent(const std::string &name, const rapidjson::Document &document);
void SSendUsageDataEvent(const char *name, const rapidjson::Document &document);
void SSendUsageDataText(const TString &line);

// The fields as a compact JSON object, in the map's order, every value a string.
TString SJsonObjectText(const TUsageDataFields &fields);
void SAddMemoryFigures(TUsageDataFields &fields);
TString SMakeCorruptDocumentEvent(const TString &reason);
TString SMakeAbortEvent(std::u16string_view message);
// The event "database" {"error": "corrupt", "database-file": path}, once per path and process.
void SReportCorruptDatabaseFile(const TString &path);

class AUsageDataDeviceRegistry : public TForgetable {
public:
    explicit AUsageDataDeviceRegistry(TPtr<AUsageDataWriter> writer) : mWriter(std::move(writer)) {}
    // Reports every remaining device as removed.
    ~AUsageDataDeviceRegistry() override;

    void AddDevice(const TString &key, const TUsageDataFields &fields) { mDevices[key] = fields; }
    void ReportRemoved(const TUsageDataFields &fields);
    void RemoveAll();

private:
    TPtr<AUsageDataWriter> mWriter;
    std::map<TString, TUsageDataFields> mDevices;
};
