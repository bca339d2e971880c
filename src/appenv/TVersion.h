#pragma once
// A parsed version text such as 12.0.10 or 11.3b5 followed by a blank and free text, with the total
// order in which preference folders and builds are compared. A text that does not match keeps its
// text but is not valid.

#include <cstdint>
#include <string>

class TVersion {
public:
    enum EPreReleaseKind : std::int32_t {
        kNone = 0,
        kPreReleaseD = 1,
        kPreReleaseA = 2,
        kPreReleaseB = 3,
        kRelease = 4,
    };
    static constexpr std::int32_t kUnset = INT32_MIN;

    TVersion() = default;
    explicit TVersion(const char *text);

    std::int32_t GetMajor() const { return mMajor; }
    std::int32_t GetMinor() const { return mMinor; }
    std::int32_t GetPatch() const { return mPatch; }
    std::int32_t GetPreReleaseNumber() const { return mPreReleaseNumber; }
    EPreReleaseKind GetPreReleaseKind() const { return mPreReleaseKind; }
    bool IsValid() const { return mIsValid; }
    std::string GetText() const { return mText; }
    std::string GetTrailingText() const { return mTrailingText; }

    // The kind a pre-release letter stands for; 0 (the end of the text) is a release.
    static EPreReleaseKind SPreReleaseKindOf(char16_t letter);

    friend bool operator<(const TVersion &a, const TVersion &b);
    friend bool operator<=(const TVersion &a, const TVersion &b) { return !(b < a); }
    friend bool operator==(const TVersion &a, const TVersion &b) { return !(a < b) && !(b < a); }

private:
    std::string mText;
    std::string mTrailingText;
    std::int32_t mMajor = kUnset;
    std::int32_t mMinor = kUnset;
    std::int32_t mPatch = kUnset;
    std::int32_t mPreReleaseNumber = kUnset;
    EPreReleaseKind mPreReleaseKind = kNone;
    bool mIsValid = false;
};
