#pragma once
// Test helper: sets TZ for the life of a test and puts the old value back.

#include "platform/time_zone.h"

#include <cstdlib>
#include <string>

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone) {
        if (const char *old = std::getenv("TZ")) {
            mOld = old;
            mHadOld = true;
        }
        setenv("TZ", zone, 1);
        zorvant::platform::reload_time_zone();
    }
    ~ScopedTimeZone() {
        if (mHadOld) {
            setenv("TZ", mOld.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        zorvant::platform::reload_time_zone();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::string mOld;
    bool mHadOld = false;
};
