/*
 * Converts between calendar fields and seconds since 1970 by way of a day count, and finds the
 * local offset from a bias and two transitions a year. Sums and comparisons go through
 * ToUnixSeconds and FromUnixSeconds, which count the fields as if they were UTC, so the seconds of
 * a local value are its wall-clock reading and no true instant. For an offset, UtcOffsetSeconds
 * picks the year, SLocalTimeZoneInformation describes the zone for it, and SUtcOffsetSeconds
 * places the value between the dates from STransitionOfYear.
 */
#include "shared/system/TDate.h"

#include "platform/clock.h"
#include "platform/time_zone.h"
#include "shared/base/RegisteredTexts.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms),
// exact for every year, as the Windows FILETIME conversion is.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) noexcept {
    // Months outside 1-12 roll into neighbouring years rather than giving nonsense.
    year += (month - 1 >= 0 ? (month - 1) / 12 : (month - 12) / 12);
    // Must follow the year's correction, which needs the month as given. Month 0 becomes 12 of the
    // year before, month 13 becomes 1 of the year after.
    month = ((month - 1) % 12 + 12) % 12 + 1;
    // The year is counted from March, so the leap day falls at its end and shifts no later month.
    // January and February therefore belong to the year before.
    year -= month <= 2;
    // An era is 400 years or 146097 days. Taking off 399 first makes the division round down for
    // negative years: -1 gives era -1, not 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // From March the month lengths repeat in groups of five with 153 days, which this formula
    // follows: 1 March gives 0 and 1 January gives 306.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01 itself the year is
    // 1969, era 4, year of era 369 and day of era 135080; 4 * 146097 + 135080 is 719468, so the
    // result is 0.
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, std::int32_t &year, std::int32_t &month, std::int32_t &day) noexcept {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this
    // gives (146096 - 100 + 4 - 1) / 365 = 399; a plain division would give 400, a year too many.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of DaysFromCivil: day 306 gives shifted month 10, which is
    // January, and the next line gives day 1.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<std::int32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<std::int32_t>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = static_cast<std::int32_t>(yearOfEra + era * 400 + (month <= 2));
}

// Rounds towards minus infinity for a positive divisor: -1 / 86400 gives -1. Plain division would
// give 0 and leave times before 1970 with negative hours.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) noexcept { return a >= 0 ? a / b : -((-a + b - 1) / b); }

TString FromBuffer(const char *text) { return TString::FromAnsi(text); }

// The texts of the friendly form. Registered per-language texts would replace these defaults; the
// scanner assigns no language texts, so the defaults are what it shows.
constexpr const char *kTodayText = "Today";
constexpr const char *kYesterdayText = "Yesterday";

} // namespace

TDate::TDate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
             std::int32_t second, bool utc) noexcept
    : mYear(year), mMonth(month), mDay(day), mHour(hour), mMinute(minute), mSecond(second), mUtc(utc) {}

TDate TDate::Now(bool utc) {
    const TDate now = FromUnixSeconds(zorvant::platform::realtime_seconds(), true);
    if (utc) {
        return now;
    }
    return FromUnixSeconds(now.ToUnixSeconds() + now.UtcOffsetSeconds(), false);
}

TDate TDate::Today(bool utc) { return Now(utc).DateOnly(); }

void TDate::SetToSystemTime() {
    const bool utc = mUtc;
    *this = FromUnixSeconds(zorvant::platform::realtime_seconds(), utc);
}

TDate TDate::FromUnixSeconds(std::int64_t seconds, bool utc) noexcept {
    // Rounding down keeps the rest within 0 to 86399, so second -1 becomes day -1 and rest 86399,
    // that is 1969-12-31 23:59:59.
    const std::int64_t days = FloorDiv(seconds, 86400);
    const std::int64_t rest = seconds - days * 86400;
    TDate date;
    CivilFromDays(days, date.mYear, date.mMonth, date.mDay);
    date.mHour = static_cast<std::int32_t>(rest / 3600);
    date.mMinute = static_cast<std::int32_t>(rest / 60 % 60);
    date.mSecond = static_cast<std::int32_t>(rest % 60);
    date.mUtc = utc;
    return date;
}

std::int64_t TDate::ToUnixSeconds() const noexcept {
    // Fields out of range carry over: hour 24 is midnight of the next day, and day 0 is the last
    // day of the month before.
    return DaysFromCivil(mYear, mMonth, mDay) * 86400 + static_cast<std::int64_t>(mHour) * 3600 +
           static_cast<std::int64_t>(mMinute) * 60 + mSecond;
}

std::int32_t TDate::UtcOffsetSeconds() const {
    // A UTC value goes through its seconds first, so fields that carry into another year ask for
    // that year's zone rules. A local value's year is used as it stands.
    const std::int32_t year = mUtc ? FromUnixSeconds(ToUnixSeconds()).Year() : mYear;
    return SUtcOffsetSeconds(*this, SLocalTimeZoneInformation(year));
}

TDate TDate::ToLocalTime() const { return FromUnixSeconds(ToUnixSeconds() + UtcOffsetSeconds(), false); }

TDate TDate::AddSeconds(std::int64_t seconds) const noexcept {
    // On a local value this moves the wall clock and ignores any change of offset in between.
    return FromUnixSeconds(ToUnixSeconds() + seconds, mUtc);
}

TDate TDate::DateOnly() const noexcept { return TDate(mYear, mMonth, mDay, 0, 0, 0, mUtc); }

void TDate::SetTimeToMidnight() noexcept { *this = DateOnly(); }

bool TDate::IsValid() const noexcept {
    // Rejects negative fields alone. Month 13 or day 0 passes, and ToUnixSeconds carries it over.
    return mYear >= 0 && mMonth >= 0 && mDay >= 0 && mHour >= 0 && mMinute >= 0 && mSecond >= 0;
}

bool TDate::operator==(const TDate &other) const noexcept {
    if (IsValid() != other.IsValid()) {
        return false;
    }
    return !IsValid() || ToUnixSeconds() == other.ToUnixSeconds();
}

TString TDate::Format(std::int32_t kind) const {
    char buffer[1000];
    const char *suffix = mUtc ? "Z" : "";
    switch (kind) {
    case 0:
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", mHour, mMinute, mSecond);
        return FromBuffer(buffer);
    case 1:
        return SCTimeText(ToUnixSeconds());
    case 2:
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", mYear, mMonth, mDay);
        return FromBuffer(buffer);
    case 3:
        std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", mHour, mMinute, mSecond);
        return FromBuffer(buffer);
    case 4:
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%s", mYear, mMonth, mDay, mHour, mMinute,
                      mSecond, suffix);
        return FromBuffer(buffer);
    case 5:
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d%s", mYear, mMonth, mDay, mHour, mMinute,
                      mSecond, suffix);
        return FromBuffer(buffer);
    case 6: {
        // Today must be on the same clock as this value, UTC or local, or the word would be wrong
        // near midnight.
        TDate today = FromUnixSeconds(zorvant::platform::realtime_seconds(), true);
        if (!mUtc) {
            today = FromUnixSeconds(today.ToUnixSeconds() + today.UtcOffsetSeconds(), false);
        }
        today = today.DateOnly();
        // These are wall-clock seconds, so one day less is the previous date's midnight even when
        // the clocks changed that day.
        const TDate yesterday = today.AddSeconds(-86400);
        const TDate date = DateOnly();
        if (date == today || date == yesterday) {
            std::snprintf(buffer, sizeof buffer, ", %02d:%02d", mHour, mMinute);
            const TText &word = date == today ? NTexts::TDate::sOsToday : NTexts::TDate::sOsYesterday;
            return word.Text() + FromBuffer(buffer);
        } else {
            std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d, %02d:%02d", mDay, mMonth, mYear, mHour, mMinute);
        }
        return FromBuffer(buffer);
    }
    default:
        return TString();
    }
}

TString TDate::FormatFileStamp() const {
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, "%04d_%02d_%02d__%02d_%02d_%02d", mYear, mMonth, mDay, mHour, mMinute,
                  mSecond);
    return FromBuffer(buffer);
}

std::int64_t SNowUnixSeconds() noexcept { return zorvant::platform::realtime_seconds(); }

TString SCTimeText(std::int64_t seconds) {
    const time_t time = static_cast<time_t>(seconds);
    char buffer[64] = {};
    tm fields{};
    // ctime_r is bounded by its 26 bytes only for four-digit years; take the fields first and refuse
    // what does not fit.
    if (localtime_r(&time, &fields) == nullptr || fields.tm_year > 9999 - 1900 || fields.tm_year < -1900) {
        return TString();
    }
    if (asctime_r(&fields, buffer) == nullptr) {
        return TString();
    }
    const std::size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[length - 1] = '\0';
    }
    return FromBuffer(buffer);
}

bool SIsLeapYear(std::int32_t year) noexcept {
    if (year % 4 != 0) {
        return false;
    }
    // The century exception starts in 1582: 1500 counts as leap, 1900 does not and 2000 does. The
    // day count of DaysFromCivil applies the exception to all years.
    if (year >= 1582 && year % 100 == 0) {
        return year % 400 == 0;
    }
    return true;
}

std::int32_t SDaysInMonth(std::int32_t year, std::int32_t month) noexcept {
    static constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && SIsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int32_t SDayOfYearOfMonthStart(std::int32_t year, std::int32_t month) noexcept {
    static constexpr std::int32_t kStarts[] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    if (month < 1 || month > 12) {
        return -1;
    }
    // The table holds a common year; a leap day moves only March and later, so March 2024 begins
    // on day 61.
    return kStarts[month - 1] + (month >= 3 && SIsLeapYear(year) ? 1 : 0);
}

std::int32_t SWeekdayOfJanuary1(std::int32_t year) noexcept {
    // Weekdays of 1 January in 2000, 2100, 2200 and 2300. They repeat every 400 years, because
    // 146097 days are exactly 20871 weeks.
    static constexpr std::int32_t kCenturyStart[] = {5, 4, 2, 0};
    const std::int32_t century = static_cast<std::int32_t>(FloorDiv(year, 100));
    const std::int32_t yearOfCentury = year - century * 100;
    const std::int32_t centuryYear = century * 100;
    // Leap days of the century's years before this one; the century year counts when it is leap.
    std::int32_t leapDays = (yearOfCentury + 3) / 4;
    if (yearOfCentury > 0 && centuryYear % 400 != 0) {
        --leapDays;
    }
    // Each year moves 1 January on by one weekday and each leap day by one more. For 2024 that is
    // 5 + 24 + 6 = 35, which leaves 0, a Monday.
    return (kCenturyStart[((century % 4) + 4) % 4] + yearOfCentury + leapDays) % 7;
}

std::int32_t SWeekdayOfMonthStart(std::int32_t year, std::int32_t month) noexcept {
    const std::int32_t dayOfYear = SDayOfYearOfMonthStart(year, month);
    if (dayOfYear < 0) {
        return -1;
    }
    return (SWeekdayOfJanuary1(year) + dayOfYear - 1) % 7;
}

TTimeZoneInformation SLocalTimeZoneInformation(std::int32_t year) {
    const zorvant::platform::zone_year zone = zorvant::platform::time_zone_year(year);
    TTimeZoneInformation info;
    // Offsets are seconds to add to UTC, biases are minutes to add to local time, hence the turned
    // sign: 3600 gives -60.
    info.mBias = -zone.standard_offset / 60;
    if (!zone.has_daylight) {
        info.mUnknown = true;
        return info;
    }
    info.mDaylightBias = -(zone.daylight_offset - zone.standard_offset) / 60;
    // Setting the year marks the rule as a fixed date, so STransitionOfYear takes the day as it is
    // and never looks at the weekday.
    auto toRule = [](std::int64_t localSeconds) {
        const TDate local = TDate::FromUnixSeconds(localSeconds, false);
        TTimeZoneTransition rule;
        rule.mYear = local.Year();
        rule.mMonth = local.Month();
        rule.mDay = local.Day();
        rule.mHour = local.Hour();
        rule.mMinute = local.Minute();
        rule.mSecond = local.Second();
        return rule;
    };
    // Each transition is written in the clock that runs just before it. With offsets of one and
    // two hours, changes at 01:00 UTC become 02:00 for the start and 03:00 for the end.
    info.mDaylightDate = toRule(zone.daylight_start + zone.standard_offset);
    info.mStandardDate = toRule(zone.standard_start + zone.daylight_offset);
    return info;
}

TDate STransitionOfYear(const TTimeZoneTransition &rule, std::int32_t year) noexcept {
    std::int32_t day = rule.mDay;
    if (rule.mYear == 0) {
        const std::int32_t monday = SWeekdayOfMonthStart(year, rule.mMonth);
        // Turns a week counted from Monday into one counted from Sunday: Saturday 5 becomes 6,
        // Sunday 6 becomes 0.
        const std::int32_t first = monday == 6 ? 0 : monday + 1; // 0 = Sunday
        const std::int32_t weekday = rule.mDayOfWeek;
        std::int32_t firstMatch = 1;
        if (weekday > first) {
            firstMatch = weekday - first + 1;
        } else if (weekday < first) {
            firstMatch = weekday - first + 8;
        }
        // For the last Sunday (0, day 5) of October 2024, the month begins on Tuesday (2), so the
        // first match is the 6th and this gives 34. That is past the 31st, so the step below goes
        // back to the 27th.
        day = firstMatch + 7 * (rule.mDay - 1);
        if (day > SDaysInMonth(year, rule.mMonth)) {
            day -= 7;
        }
    }
    return TDate(year, rule.mMonth, day, rule.mHour, rule.mMinute, rule.mSecond, false);
}

std::int32_t SUtcOffsetSeconds(const TDate &value, const TTimeZoneInformation &zone) noexcept {
    if (!zone.mValid) {
        return 0;
    }
    const std::int32_t standardOffset = -(zone.mBias + zone.mStandardBias) * 60;
    if (zone.mUnknown || zone.mStandardDate.mMonth == 0 || zone.mDaylightDate.mMonth == 0) {
        return -zone.mBias * 60;
    }
    const std::int32_t daylightOffset = -(zone.mBias + zone.mDaylightBias) * 60;
    // t in local standard time.
    const std::int64_t t = value.IsUtc() ? value.ToUnixSeconds() + standardOffset : value.ToUnixSeconds();
    // The year is taken in local standard time, so a UTC value close to New Year is measured
    // against the transitions of the local year.
    const std::int32_t year = TDate::FromUnixSeconds(t).Year();
    const std::int64_t daylightStart = STransitionOfYear(zone.mDaylightDate, year).ToUnixSeconds();
    std::int64_t standardStart = STransitionOfYear(zone.mStandardDate, year).ToUnixSeconds();
    // The standard date is given in daylight time. A UTC value, now in standard time, must meet it in
    // standard time too, or the hour after the autumn change would still count as daylight saving.
    if (value.IsUtc()) {
        standardStart -= daylightOffset - standardOffset;
    }
    bool daylight;
    // When daylight saving starts later in the year than it ends, as in the southern hemisphere,
    // it spans New Year and the test becomes an "or". A local time in the hour repeated in autumn
    // still lies before the standard date and counts as daylight saving.
    if (daylightStart < standardStart) {
        daylight = t >= daylightStart && t < standardStart;
    } else {
        daylight = t >= daylightStart || t < standardStart;
    }
    return daylight ? daylightOffset : standardOffset;
}
