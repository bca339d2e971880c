/*
 * Samples the C library's local time to find a zone's offsets and the moments daylight saving
 * changes within one year. time_zone_year walks the year a day at a time through sample_at; where
 * the daylight flag differs between two samples, find_change halves that stretch down to the
 * second. Results follow the process-wide zone setting, which reload_time_zone refreshes.
 */
#include "platform/time_zone.h"

#include <ctime>

namespace zorvant::platform {
namespace {

struct sample {
    bool daylight = false;
    std::int32_t offset = 0;
};

sample sample_at(std::int64_t unix_seconds) {
    const time_t t = static_cast<time_t>(unix_seconds);
    tm fields{};
    if (localtime_r(&t, &fields) == nullptr) {
        return {};
    }
    return {fields.tm_isdst > 0, static_cast<std::int32_t>(fields.tm_gmtoff)};
}

// timegm reads the fields as UTC, so the year's bounds are UTC midnights, not local ones.
std::int64_t start_of_year(std::int64_t year) {
    tm fields{};
    fields.tm_year = static_cast<int>(year - 1900);
    fields.tm_mday = 1;
    return static_cast<std::int64_t>(timegm(&fields));
}

// The first instant in (low, high] whose daylight flag differs from the one at low.
std::int64_t find_change(std::int64_t low, std::int64_t high) {
    const bool initial = sample_at(low).daylight;
    // low keeps the initial flag and high the other one, which the caller must ensure at the
    // start; a day takes at most 17 halvings.
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        if (sample_at(middle).daylight == initial) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return high;
}

} // namespace

std::int32_t utc_offset_at(std::int64_t unix_seconds) noexcept { return sample_at(unix_seconds).offset; }

zone_year time_zone_year(std::int64_t year) noexcept {
    zone_year zone;
    const std::int64_t begin = start_of_year(year);
    const std::int64_t end = start_of_year(year + 1);
    const sample first = sample_at(begin);
    bool standard_known = !first.daylight;
    // Provisional if the year opens in daylight time: 39600 in January gives way to 36000 at the
    // first change back.
    zone.standard_offset = first.offset;
    bool found_daylight_start = false;
    bool found_standard_start = false;
    // Daylight saving lasts weeks at least, so a daily walk sees every period; each change is then
    // narrowed to the second.
    constexpr std::int64_t kDay = 86400;
    std::int64_t previous_at = begin;
    sample previous = first;
    while (previous_at < end - 1) {
        const std::int64_t at = previous_at + kDay < end - 1 ? previous_at + kDay : end - 1;
        const sample current = sample_at(at);
        if (current.daylight != previous.daylight) {
            const std::int64_t change = find_change(previous_at, at);
            if (current.daylight) {
                if (!found_daylight_start) {
                    zone.daylight_start = change;
                    found_daylight_start = true;
                }
                zone.daylight_offset = current.offset;
            } else {
                if (!found_standard_start) {
                    zone.standard_start = change;
                    found_standard_start = true;
                }
                if (!standard_known) {
                    zone.standard_offset = current.offset;
                    standard_known = true;
                }
            }
        }
        previous = current;
        previous_at = at;
    }
    // The daylight offset in force as the year opens wins over one from a later start.
    if (first.daylight) {
        zone.daylight_offset = first.offset;
    }
    // A year with only one of the two changes reports no daylight saving, though the instant found
    // stays set.
    zone.has_daylight = found_daylight_start && found_standard_start;
    return zone;
}

void reload_time_zone() noexcept { tzset(); }

} // namespace zorvant::platform
