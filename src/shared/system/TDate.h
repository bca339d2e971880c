#pragma once
// The framework's calendar date-time: six whole-number fields and whether they are UTC or local
// time. Seconds since 1970 are 64-bit, so values after 2038 convert correctly. Local time follows
// the time-zone rules the C library knows (TZ, /etc/localtime), described per year in the Windows
// form of a bias and two transitions so that the offset rule below reads as designed.

#include "shared/base/TString.h"

#include <cstdint>

class TDate {
public:
    // 1970-01-01 00:00:00 UTC.
    TDate() noexcept = default;
    TDate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
          std::int32_t second, bool utc) noexcept;

    static TDate Now(bool utc);
    static TDate Today(bool utc);
    // Fields from the system clock in UTC; the flag stays.
    void SetToSystemTime();

    // The fields are read as UTC whatever the flag says.
    static TDate FromUnixSeconds(std::int64_t seconds, bool utc = true) noexcept;
    std::int64_t ToUnixSeconds() const noexcept;

    // local = UTC + offset, at this value.
    std::int32_t UtcOffsetSeconds() const;
    // Shifts by the offset and clears the flag; does not look at the value's own flag.
    TDate ToLocalTime() const;

    TDate AddSeconds(std::int64_t seconds) const noexcept;
    TDate PreviousDay() const noexcept { return AddSeconds(-86400); }
    TDate DateOnly() const noexcept;
    void SetTimeToMidnight() noexcept;

    bool IsValid() const noexcept;
    // Compare the seconds; the flags are not looked at.
    bool operator<(const TDate &other) const noexcept { return ToUnixSeconds() < other.ToUnixSeconds(); }
    bool operator>=(const TDate &other) const noexcept { return !(*this < other); }
    // Two invalid values are equal; a valid and an invalid one are not.
    bool operator==(const TDate &other) const noexcept;

    std::int32_t Year() const noexcept { return mYear; }
    std::int32_t Month() const noexcept { return mMonth; }
    std::int32_t Day() const noexcept { return mDay; }
    std::int32_t Hour() const noexcept { return mHour; }
    std::int32_t Minute() const noexcept { return mMinute; }
    std::int32_t Second() const noexcept { return mSecond; }
    bool IsUtc() const noexcept { return mUtc; }

    // 0 "14:05:09", 1 ctime text, 2 "2024-05-14", 3 "140509", 4 "2024-05-14T14:05:09Z",
    // 5 "20240514T140509Z", 6 "Today, 14:05"; any other kind the empty text.
    TString Format(std::int32_t kind) const;
    // "2024_05_14__14_05_09"
    TString FormatFileStamp() const;

private:
    std::int32_t mYear = 1970;
    std::int32_t mMonth = 1;
    std::int32_t mDay = 1;
    std::int32_t mHour = 0;
    std::int32_t mMinute = 0;
    std::int32_t mSecond = 0;
    bool mUtc = true;
};

std::int64_t SNowUnixSeconds() noexcept;
// The C library's ctime text of the seconds (local time) without its line end.
TString SCTimeText(std::int64_t seconds);

bool SIsLeapYear(std::int32_t year) noexcept;
std::int32_t SDaysInMonth(std::int32_t year, std::int32_t month) noexcept;
// 1-based day of the year on which the month begins; -1 outside 1-12.
std::int32_t SDayOfYearOfMonthStart(std::int32_t year, std::int32_t month) noexcept;
// 0 = Monday ... 6 = Sunday.
std::int32_t SWeekdayOfJanuary1(std::int32_t year) noexcept;
std::int32_t SWeekdayOfMonthStart(std::int32_t year, std::int32_t month) noexcept;

// A transition rule as Windows gives it: with year 0, the n-th (5: last) weekday (0 = Sunday) of
// the month at the time; otherwise that very date.
struct TTimeZoneTransition {
    std::int32_t mYear = 0;
    std::int32_t mMonth = 0;
    std::int32_t mDayOfWeek = 0;
    std::int32_t mDay = 0;
    std::int32_t mHour = 0;
    std::int32_t mMinute = 0;
    std::int32_t mSecond = 0;
};

// Biases in minutes, UTC = local + bias. The daylight date is in local standard time, the standard
// date in local daylight time.
struct TTimeZoneInformation {
    bool mValid = true;    // false: the zone could not be read (offset 0)
    bool mUnknown = false; // the zone has no daylight saving
    std::int32_t mBias = 0;
    std::int32_t mStandardBias = 0;
    std::int32_t mDaylightBias = 0;
    TTimeZoneTransition mStandardDate;
    TTimeZoneTransition mDaylightDate;
};

// The local zone described for one year.
TTimeZoneInformation SLocalTimeZoneInformation(std::int32_t year);

// The transition of the rule in the year, as a local value.
TDate STransitionOfYear(const TTimeZoneTransition &rule, std::int32_t year) noexcept;

// The offset of local time from UTC at the value under the zone's rules.
std::int32_t SUtcOffsetSeconds(const TDate &value, const TTimeZoneInformation &zone) noexcept;
