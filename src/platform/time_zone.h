#pragma once
// The local time zone as the C library knows it (TZ, /etc/localtime). Windows describes a zone by
// a bias and two yearly transition rules; here the transitions of one year are found in the zone
// data itself, so a caller can rebuild the same picture for any year.

#include <cstdint>

namespace zorvant::platform {

// UTC offset (local = UTC + offset) in force at the instant, in seconds; 0 when unknown.
std::int32_t utc_offset_at(std::int64_t unix_seconds) noexcept;

struct zone_year {
    std::int32_t standard_offset = 0; // seconds east of UTC outside daylight saving
    bool has_daylight = false;
    std::int32_t daylight_offset = 0;
    std::int64_t daylight_start = 0; // UTC instant daylight saving begins in the year
    std::int64_t standard_start = 0; // UTC instant it ends in the year
};

// The zone's offsets and first daylight-saving transitions within the calendar year.
zone_year time_zone_year(std::int64_t year) noexcept;

// Re-reads TZ; for callers (tests) that change it while running.
void reload_time_zone() noexcept;

} // namespace zorvant::platform
