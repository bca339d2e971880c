/*
 * Follows usage-data events from a name and a JSON document to finished lines in a file. The
 * sending functions pick the current global writer, an installed one before the default one, and
 * without any writer the event is dropped. The writer puts a time stamp and an equals sign before
 * the text and ends the line with CR LF. Because the global writers hold their files open, the
 * tests release them together with their own pointers before they read a file back.
 */
#include "streams/AUsageDataWriter.h"

#include "stream_test_support.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using streams_testing::TempFolder;

// A writer over a file of the test folder, opened for appending in place.
TPtr<AUsageDataWriter> MakeWriter(const TempFolder &folder, const std::string &name) {
    // Creating the file empty first means that a later empty read shows that nothing was written,
    // not that the file is missing.
    folder.write(name, "");
    TPtr<LFile> file = SNewFile();
    file->SetPath(folder / name);
    file->Open(AStreamDevice::kOpenReadWrite);
    return TPtr<AUsageDataWriter>(new AUsageDataWriter(TPtr<AStreamDevice>(file.Get())));
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    // Only text closed by CR LF counts as a line, so "a\r\nb" gives just "a" and an unfinished
    // last line shows up as a wrong count.
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class AUsageDataTest : public ::testing::Test {
protected:
    // The writers are global and would carry over into the next test. They are dropped before
    // mFolder is destroyed, while their files still have a folder.
    void TearDown() override { SClearUsageDataWriters(); }
    TempFolder mFolder;
};

TEST_F(AUsageDataTest, LinesAreTimeStampedNameAndCompactJson) {
    EXPECT_EQ(SCurrentUsageDataWriter(), nullptr);
    rapidjson::Document document(rapidjson::kObjectType);
    // The quotes in the value check the escaping: they must reach the file as \" inside the JSON
    // string.
    document.AddMember("k", "v \"q\"", document.GetAllocator());
    SSendUsageDataEvent("nothing", document); // no writer: built and dropped

    TPtr<AUsageDataWriter> writer = MakeWriter(mFolder, "usage.txt");
    SSetDefaultUsageDataWriter(writer);
    SSendUsageDataEvent("event", document);
    SSendUsageDataText(SMakeCorruptDocumentEvent(TString("bad header")));
    // Two references keep the writer alive, this one and the default one. Both go before the file
    // is read, so no bytes can still wait in the stream.
    writer = nullptr;
    SClearUsageDataWriters();

    const auto lines = Lines(mFolder.read("usage.txt"));
    ASSERT_EQ(lines.size(), 2u);
    // Group 1 is the optional fraction and group 2 the text after the equals sign, which is why
    // the checks below use match[2].
    const std::regex stamped(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{6})?=(.*))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, stamped)) << lines[0];
    EXPECT_EQ(match[2].str(), R"(event {"k":"v \"q\""})");
    ASSERT_TRUE(std::regex_match(lines[1], match, stamped)) << lines[1];
    EXPECT_EQ(match[2].str(), R"(corrupt_document {"reason":"bad header"})");
}

TEST_F(AUsageDataTest, TheTimeStampHasMicrosecondsOnlyWhenNotZero) {
    const std::string stamp = SUsageDataTimeStamp();
    const std::regex form(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{6})?)");
    // The clock may hit a whole second, so both forms have to pass.
    EXPECT_TRUE(std::regex_match(stamp, form)) << stamp;
    // boost writes a whole second without a fraction; this is the form the stamp relies on.
    const auto whole = boost::posix_time::ptime(boost::gregorian::date(2024, 5, 6), boost::posix_time::seconds(7));
    EXPECT_EQ(boost::posix_time::to_iso_extended_string(whole), "2024-05-06T00:00:07");
    // The fraction has six digits with leading zeros: 5 microseconds become .000005.
    EXPECT_EQ(boost::posix_time::to_iso_extended_string(whole + boost::posix_time::microseconds(5)),
              "2024-05-06T00:00:07.000005");
}

TEST_F(AUsageDataTest, TheInstalledWriterWinsOverTheDefaultOne) {
    TPtr<AUsageDataWriter> installed = MakeWriter(mFolder, "installed.txt");
    SSetDefaultUsageDataWriter(MakeWriter(mFolder, "default.txt"));
    // The installed writer is passed as a raw pointer, so the test keeps its own reference until
    // the writers have been cleared.
    SInstallUsageDataWriter(installed.Get());
    SWriteUsageDataLine("line");
    SClearUsageDataWriters();
    installed = nullptr;
    EXPECT_EQ(Lines(mFolder.read("installed.txt")).size(), 1u);
    // Setting a default does not give it a copy of the line; only one of the two writers is used.
    EXPECT_TRUE(mFolder.read("default.txt").empty());
}

TEST_F(AUsageDataTest, ACorruptDatabaseIsReportedOncePerPath) {
    TPtr<AUsageDataWriter> writer = MakeWriter(mFolder, "db.txt");
    SSetDefaultUsageDataWriter(writer);
    SReportCorruptDatabaseFile(TString("/data/a.db"));
    // The second report of the same path adds nothing, so three calls leave two lines.
    SReportCorruptDatabaseFile(TString("/data/a.db"));
    SReportCorruptDatabaseFile(TString("/data/b.db"));
    SClearUsageDataWriters();
    writer = nullptr;
    const auto lines = Lines(mFolder.read("db.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"(=database {"error":"corrupt","database-file":"/data/a.db"})"), std::string::npos);
    EXPECT_NE(lines[1].find(R"("database-file":"/data/b.db"})"), std::string::npos);
}

TEST_F(AUsageDataTest, AbortEventsCarryTheMemoryFiguresInKeyOrder) {
    const std::string event = SMakeAbortEvent(u"Out of memory").ToStdString();
    // The memory figures differ from run to run, so only their form is checked: quoted digits,
    // with the three keys before the message.
    const std::regex form(R"(abort \{"mem_private":"\d+","mem_resident":"\d+","mem_virtual":"\d+",)"
                          R"("message":"Out of memory"\})");
    EXPECT_TRUE(std::regex_match(event, form)) << event;
}

TEST_F(AUsageDataTest, ARegistryReportsItsRemainingDevicesInKeyOrder) {
    TPtr<AUsageDataWriter> writer = MakeWriter(mFolder, "devices.txt");
    {
        // Devices that are still registered when the registry is destroyed at the end of this
        // block are each reported as removed. They were added as b, a and come out as a, b.
        TPtr<AUsageDataDeviceRegistry> registry(new AUsageDataDeviceRegistry(writer));
        registry->AddDevice(TString("b"), {{TString("name"), TString("second")}});
        registry->AddDevice(TString("a"), {{TString("name"), TString("first")}});
    }
    writer = nullptr;
    const auto lines = Lines(mFolder.read("devices.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"(=device_remove {"name":"first"})"), std::string::npos);
    EXPECT_NE(lines[1].find(R"(=device_remove {"name":"second"})"), std::string::npos);
}

TEST_F(AUsageDataTest, ALockerRemovesItsLockFile) {
    mFolder.write("usage.lock", "");
    TPtr<LFile> lockFile = SNewFile();
    lockFile->SetPath(mFolder / "usage.lock");
    lockFile->Open(AStreamDevice::kOpenReadWrite);
    // The lock is already held when the file goes to the locker.
    ASSERT_TRUE(lockFile->TryLock());
    {
        TPtr<AUsageDataWriter> writer(new AUsageDataWriter(
            nullptr, TPtr<AUsageDataWriter::TLocker>(new AUsageDataWriter::TLocker(lockFile, true))));
        // A writer without a device accepts lines and discards them, which must not fail.
        writer->WriteLine("dropped: no device");
    }
    // The writer and its locker are gone by now, and dropping the test's own reference leaves
    // nobody holding the file.
    lockFile = nullptr;
    EXPECT_FALSE(mFolder.exists("usage.lock"));
}

} // namespace
