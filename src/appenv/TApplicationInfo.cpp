/*
 * Composes the texts that identify the application from its name and the values fixed at build
 * time, and keeps one record of them for the whole process. SSetApplicationInfo copies a finished
 * record into the shared one, and the free functions read from there, so until then they report a
 * default-constructed record.
 */
#include "appenv/TApplicationInfo.h"

#include <cstring>

// The build passes its date and source revision; a build without them has an empty stamp.
#ifndef ZRV_BUILD_STAMP
#define ZRV_BUILD_STAMP ""
#endif
#ifndef ZRV_REVISION
#define ZRV_REVISION ""
#endif

namespace {

constexpr const char *kBuildVersionText = "12.0.10";
constexpr const char *kMakerName = "Zorvant";

// Each part takes one byte with a decimal digit in each half: 12.0.10 becomes 0x120010. Parts must
// lie between 0 and 99 for the digits to stay decimal.
std::uint32_t packedDecimal(const TVersion &version) {
    const auto digits = [](std::int32_t n, int shift) {
        return static_cast<std::uint32_t>(n / 10) << (shift + 4) | static_cast<std::uint32_t>(n % 10) << shift;
    };
    return digits(version.GetMajor(), 16) | digits(version.GetMinor(), 8) | digits(version.GetPatch(), 0);
}

} // namespace

TApplicationInfo::TApplicationInfo() = default;

// A null argument becomes the empty text, which leaves the record invalid. The order matters,
// since later texts are built from earlier members.
TApplicationInfo::TApplicationInfo(const char *name, const char *versionText)
    : mBuildVersionText(kBuildVersionText), mVersionText(versionText ? versionText : ""), mName(name ? name : "") {
    mNameAndBuild = mName + " " + mBuildVersionText;
    mMakerName = kMakerName;
    mMakerAndName = mMakerName + " " + mName;
    mBuildStamp = ZRV_BUILD_STAMP;
    mRevision = ZRV_REVISION;
    // Without a stamp the suffix is empty, so "Oxil" gives "Oxil 12.0.10" and the file stem
    // "Oxil_12.0.10", with no loose label or underscore.
    mBuildSuffix = mBuildStamp.empty() ? "" : " Build: " + mBuildStamp;
    mSignature = 0x3F3F3F3F;
    mReleaseKind = 1;
    mFlag = true;
    mBuildVersion = TVersion(mBuildVersionText.c_str());
    mFileStem = mName + "_" + mBuildVersionText;
    if (!mBuildStamp.empty())
        mFileStem += "_" + mBuildStamp;
    mFullVersionText = mNameAndBuild + mBuildSuffix;
    // Must come last, because it judges the members set above.
    UpdateValidity();
}

void TApplicationInfo::UpdateValidity() {
    // The build stamp and the revision are not asked for, so a build without them can still be
    // valid.
    mIsValid = !mBuildVersionText.empty() && !mVersionText.empty() && !mName.empty() && !mNameAndBuild.empty() &&
               !mMakerName.empty() && !mMakerAndName.empty() && mBuildVersion.IsValid() && mReleaseKind >= 1 &&
               mReleaseKind <= 4 && mSignature != TVersion::kUnset;
}

std::uint32_t TApplicationInfo::GetBuildVersionAsBcd() const { return packedDecimal(mBuildVersion); }

TApplicationInfo &SApplicationInfo() {
    static TApplicationInfo info;
    return info;
}

// Assigns into the existing object, so references obtained earlier from SApplicationInfo stay
// valid and see the new values.
TApplicationInfo &SSetApplicationInfo(const TApplicationInfo &info) { return SApplicationInfo() = info; }

const char *SFullVersionText() { return SApplicationInfo().GetFullVersionText(); }
const char *SFileStem() { return SApplicationInfo().GetFileStem(); }
const char *SNameAndBuild() { return SApplicationInfo().GetNameAndBuild(); }
const char *SApplicationName() { return SApplicationInfo().GetName(); }
const char *SRevision() { return SApplicationInfo().GetRevision(); }
const char *SVersionText() { return SApplicationInfo().GetVersionText(); }
const char *SBuildVersionText() { return SApplicationInfo().GetBuildVersionText(); }
const char *SMakerAndName() { return SApplicationInfo().GetMakerAndName(); }
const char *SMakerName() { return SApplicationInfo().GetMakerName(); }
std::int32_t SReleaseKind() { return SApplicationInfo().GetReleaseKind(); }
std::uint32_t SVersionAsBcd() { return SApplicationInfo().GetBuildVersionAsBcd(); }
std::uint32_t SVersionAsBcd(const TVersion &version) { return packedDecimal(version); }

bool SIsOxilApplication(const TApplicationInfo &info) { return std::strcmp(info.GetName(), "Oxil") == 0; }
bool SIsOxilApplication() { return SIsOxilApplication(SApplicationInfo()); }
