/*
 * Keeps a fixed table of log routes, filled while categories are configured, and prints fault
 * lines from it without going through the logger. Configuration writes a slot under a mutex and
 * marks it ready last, and the lookup skips slots that are not ready. A FaultLine picks its route
 * when it is constructed and gathers text in its own buffer. Its destructor then expands the
 * route's pattern into a second buffer and writes the finished line to the route's outputs. A
 * category must therefore be configured before a fault line can reach anything.
 */
#include "diagnostics/fault_line.h"

#include "diagnostics/log_line.h"
#include "platform/appending_descriptor.h"
#include "platform/dump_file.h"
#include "shared/string/utf_conversion.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>

namespace zorvant::logging {

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// A category's routes as its logger had them. Written under gRoutesMutex and published through mReady,
// read by the fault path without a lock.
struct Route {
    std::atomic<bool> mReady{false};
    char mName[64] = {};
    int32_t mSpdlogLevel = kSpdlogOff;
    bool mToStdout = false;
    bool mToStderr = false;
    platform::appending_descriptor mFile;
    char mPattern[128] = {};
};

// Slots are never given back, so once 48 different names are stored a further category gets no
// route and its fault lines stay inactive.
constexpr int kMostRoutes = 48;
Route gRoutes[kMostRoutes];
std::atomic<int> gRouteCount{0};
std::atomic<bool> gMainRoutes{false};
// Local time less UTC at the last configuration, for the lines' time stamps: the time zone's rules
// cannot be read in a signal handler.
std::atomic<long> gUtcOffsetSeconds{0};
std::mutex gRoutesMutex;
// The categories share the log file as a rule: its descriptor is looked for once (under the lock).
std::string gLastFileName;
platform::appending_descriptor gLastFile;

constexpr const char *kLevelNames[] = {"trace", "debug", "info", "warning", "error", "critical", "off"};
constexpr const char *kShortLevelNames[] = {"T", "D", "I", "W", "E", "C", "O"};

// Leaves the target untouched and answers false when the text and its terminator do not fit: a
// 64-byte field takes at most 63 characters.
bool copyText(char *target, std::size_t size, std::string_view text) {
    if (text.size() >= size)
        return false;
    std::memcpy(target, text.data(), text.size());
    target[text.size()] = '\0';
    return true;
}

int findRoute(std::string_view name) {
    const int count = gRouteCount.load();
    for (int i = 0; i < count; ++i) {
        // A new slot is counted before its name is filled in, and a category that is switched off
        // keeps its slot, so the count alone does not make a slot usable.
        if (gRoutes[i].mReady.load() && name == gRoutes[i].mName)
            return i;
    }
    return -1;
}

// The slot for the category under the lock: its own or a new one; -1 when they are all taken.
int slotFor(std::string_view name) {
    const int count = gRouteCount.load();
    for (int i = 0; i < count; ++i) {
        // The ready flag is not asked here, so a category that was switched off finds its old slot
        // again instead of using up another.
        if (name == gRoutes[i].mName)
            return i;
    }
    if (count == kMostRoutes)
        return -1;
    gRouteCount.store(count + 1);
    return count;
}

// The registry's names as literals: exit destroys the registry, not these.
std::string_view routedCategory(std::string_view category) {
    // Before the main configuration a line for "dev" takes the route of "default"; afterwards
    // "dev" needs a route of its own or the line is inactive.
    if (gMainRoutes.load() || category == "uncond-default" || category == "trace")
        return category;
    return "default";
}

// Appends to a fixed buffer, cutting what does not fit.
struct Text {
    char *mData;
    std::size_t mSize;
    std::size_t mLength = 0;

    void add(std::string_view text) {
        // mLength never passes mSize, so this cannot wrap. With 1020 of 1024 bytes used, a text of
        // ten bytes adds its first four.
        const std::size_t room = mSize - mLength;
        const std::size_t taken = text.size() < room ? text.size() : room;
        std::memcpy(mData + mLength, text.data(), taken);
        mLength += taken;
    }
    void addDigits(std::uint64_t value, int width) {
        // Twenty digits hold the largest 64-bit value. They are produced from the lowest up and so
        // written out backwards, after the padding: 7 at width 2 gives "07", and 0 still gives one
        // digit.
        char digits[20];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && count < 20);
        for (int i = count; i < width; ++i)
            add("0");
        while (count > 0) {
            const char digit = digits[--count];
            add(std::string_view(&digit, 1));
        }
    }
};

// The civil date of a count of days since 1970-01-01 (H. Hinnant's algorithm).
void civilFromDays(std::int64_t days, std::int64_t &year, unsigned &month, unsigned &day) {
    // Counts from 1 March of year 0, so that a leap day falls at the end of a year. Day 0 becomes
    // 719468: era 4, day 135080 of the era, year 369, day 306 of that year, which comes out as 1
    // January 1970.
    days += 719468;
    // Division truncates towards zero, so negative counts are moved down first to get the era that
    // contains them.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

struct Stamp {
    std::int64_t mYear = 0;
    unsigned mMonth = 0, mDay = 0, mHour = 0, mMinute = 0, mSecond = 0;
    long mMicroseconds = 0;
};

Stamp localNow() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    const std::int64_t seconds = static_cast<std::int64_t>(now.tv_sec) + gUtcOffsetSeconds.load();
    std::int64_t days = seconds / 86400;
    std::int64_t ofDay = seconds % 86400;
    // Times before 1970 leave a negative remainder: second -1 becomes second 86399 of day -1,
    // which is 23:59:59 on 31 December 1969.
    if (ofDay < 0) {
        ofDay += 86400;
        --days;
    }
    Stamp stamp;
    civilFromDays(days, stamp.mYear, stamp.mMonth, stamp.mDay);
    stamp.mHour = static_cast<unsigned>(ofDay / 3600);
    stamp.mMinute = static_cast<unsigned>(ofDay / 60 % 60);
    stamp.mSecond = static_cast<unsigned>(ofDay % 60);
    stamp.mMicroseconds = now.tv_nsec / 1000;
    return stamp;
}

// The flags of spdlog's patterns that the configured patterns use; any other flag stands as written.
void formatLine(Text &line, const Route &route, int32_t spdlogLevel, std::string_view text, const Stamp &stamp) {
    const std::string_view pattern = route.mPattern;
    const auto level = static_cast<std::size_t>(spdlogLevel);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A '%' that ends the pattern has no flag after it and is written as it stands.
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            line.add(pattern.substr(i, 1));
            continue;
        }
        switch (pattern[++i]) {
        case 'Y':
            line.addDigits(static_cast<std::uint64_t>(stamp.mYear), 4);
            break;
        case 'm':
            line.addDigits(stamp.mMonth, 2);
            break;
        case 'd':
            line.addDigits(stamp.mDay, 2);
            break;
        case 'H':
            line.addDigits(stamp.mHour, 2);
            break;
        case 'M':
            line.addDigits(stamp.mMinute, 2);
            break;
        case 'S':
            line.addDigits(stamp.mSecond, 2);
            break;
        case 'T':
            line.addDigits(stamp.mHour, 2);
            line.add(":");
            line.addDigits(stamp.mMinute, 2);
            line.add(":");
            line.addDigits(stamp.mSecond, 2);
            break;
        case 'f':
            line.addDigits(static_cast<std::uint64_t>(stamp.mMicroseconds), 6);
            break;
        case 'e':
            line.addDigits(static_cast<std::uint64_t>(stamp.mMicroseconds / 1000), 3);
            break;
        case 'l':
            // A level outside the table adds nothing; a negative one has become a huge unsigned
            // number and fails the same test.
            line.add(level < std::size(kLevelNames) ? kLevelNames[level] : "");
            break;
        case 'L':
            line.add(level < std::size(kShortLevelNames) ? kShortLevelNames[level] : "");
            break;
        case 'n':
            line.add(route.mName);
            break;
        case 'v':
            line.add(text);
            break;
        case '%':
            line.add("%");
            break;
        default:
            // The index already stands on the flag, so going back one keeps the '%' as well: "%q"
            // is written as "%q".
            line.add(pattern.substr(i - 1, 2));
            break;
        }
    }
    line.add("\n");
}

platform::appending_descriptor appendingDescriptorOf(const std::string &fileName) {
    // A descriptor number can be closed and handed out again for another file, so the remembered
    // one is reused only while the name matches and it still refers to the same file.
    if (fileName != gLastFileName || platform::identity_of_descriptor(gLastFile.descriptor) != gLastFile.file) {
        gLastFile = platform::find_appending_descriptor(fileName.c_str());
        gLastFileName = fileName;
    }
    return gLastFile;
}

} // namespace

void noteFaultLineRoute(const std::string &category, int32_t spdlogLevel, bool toStdout, bool toStderr,
                        const std::string &fileName, const std::string &pattern) {
    const std::lock_guard lock(gRoutesMutex);
    std::tm local{};
    const std::time_t now = std::time(nullptr);
    // Done before the early returns below, so the offset is refreshed even by a call that stores
    // no route.
    if (localtime_r(&now, &local) != nullptr)
        gUtcOffsetSeconds.store(local.tm_gmtoff);
    if (category.size() >= sizeof Route::mName)
        return;
    const int slot = slotFor(category);
    if (slot < 0)
        return;
    Route &route = gRoutes[slot];
    // Takes the slot out of findRoute's sight while its fields are being rewritten.
    route.mReady.store(false);
    copyText(route.mName, sizeof route.mName, category);
    // The name is stored by now but the slot stays unready, which is how a category is forgotten
    // without losing its place.
    if (spdlogLevel == kSpdlogOff)
        return;
    // A pattern of 128 characters or more is replaced by the bare message, since a cut one could
    // lose its "%v" and with it the text.
    if (!copyText(route.mPattern, sizeof route.mPattern, pattern))
        copyText(route.mPattern, sizeof route.mPattern, "%v");
    route.mSpdlogLevel = spdlogLevel;
    route.mToStdout = toStdout;
    route.mToStderr = toStderr;
    route.mFile = fileName.empty() ? platform::appending_descriptor{} : appendingDescriptorOf(fileName);
    route.mReady.store(true);
}

void noteMainFaultLineRoutes() { gMainRoutes.store(true); }

FaultLine::FaultLine(int32_t level, std::string_view category) noexcept : mSpdlogLevel(toSpdlogLevel(level)) {
    const int route = findRoute(routedCategory(category));
    // A line below the route's level keeps mRoute at -1, which turns the appends and the
    // destructor into no-ops: a warning (3) on a route set to error (4) writes nothing.
    if (route >= 0 && mSpdlogLevel >= gRoutes[route].mSpdlogLevel)
        mRoute = route;
}

FaultLine::~FaultLine() {
    if (!isActive())
        return;
    const Route &route = gRoutes[mRoute];
    // Leaves 256 bytes beyond the longest text for the time stamp, the names and the rest of the
    // pattern.
    char formatted[kFaultLineSize + 256];
    Text line{formatted, sizeof formatted};
    formatLine(line, route, mSpdlogLevel, text(), localNow());
    const std::string_view whole(formatted, line.mLength);
    if (route.mToStdout)
        platform::write_dump_text(kStandardOutput, whole);
    if (route.mToStderr)
        platform::write_dump_text(kStandardError, whole);
    platform::append_through(route.mFile, whole);
}

FaultLine &FaultLine::operator<<(std::string_view text) noexcept {
    if (isActive()) {
        Text line{mText, sizeof mText, mLength};
        line.add(text);
        mLength = line.mLength;
    }
    return *this;
}

FaultLine &FaultLine::operator<<(std::u16string_view text) noexcept {
    const char16_t *in = text.data();
    const char16_t *const end = in + text.size();
    while (isActive() && in < end) {
        char *out = mText + mLength;
        // The step moves both pointers past what it converted, so the new length is read from the
        // output pointer even when it stopped early.
        const auto result = zorvant::string::utf16_to_utf8_step(in, end, out, mText + sizeof mText);
        mLength = static_cast<std::size_t>(out - mText);
        // A full buffer ends the loop too, which cuts the text. Otherwise one bad unit is replaced
        // and skipped: "a", a lone surrogate and "b" give five bytes.
        if (result == zorvant::string::ConversionResult::kOk ||
            result == zorvant::string::ConversionResult::kTargetExhausted)
            break;
        *this << "\xEF\xBF\xBD";
        ++in;
    }
    return *this;
}

void FaultLine::appendSigned(std::int64_t value) noexcept {
    if (value < 0) {
        *this << "-";
        // Negating as unsigned also covers the lowest value, whose magnitude no signed 64-bit
        // number can hold: it prints as "-9223372036854775808".
        appendUnsigned(0 - static_cast<std::uint64_t>(value));
        return;
    }
    appendUnsigned(static_cast<std::uint64_t>(value));
}

void FaultLine::appendUnsigned(std::uint64_t value) noexcept {
    if (isActive()) {
        Text line{mText, sizeof mText, mLength};
        line.addDigits(value, 1);
        mLength = line.mLength;
    }
}

} // namespace zorvant::logging
