#pragma once
// The application record: which application runs (name, maker, build version, build stamp) and the
// texts derived from it. The entry point builds the scanner's record and makes it the process-wide
// current record, SApplicationInfo; folder names, the debug-options file, the log banner and crash-dump
// names all read it.

#include "appenv/TVersion.h"

#include <cstdint>
#include <string>

class TApplicationInfo {
public:
    TApplicationInfo();
    TApplicationInfo(const char *name, const char *versionText);

    void UpdateValidity();

    bool IsValid() const { return mIsValid; }
    const char *GetBuildVersionText() const { return mBuildVersionText.c_str(); }
    const char *GetVersionText() const { return mVersionText.c_str(); }
    const char *GetName() const { return mName.c_str(); }
    const char *GetNameAndBuild() const { return mNameAndBuild.c_str(); }
    const char *GetMakerName() const { return mMakerName.c_str(); }
    const char *GetMakerAndName() const { return mMakerAndName.c_str(); }
    const char *GetBuildStamp() const { return mBuildStamp.c_str(); }
    const char *GetBuildSuffix() const { return mBuildSuffix.c_str(); }
    const char *GetRevision() const { return mRevision.c_str(); }
    std::int32_t GetSignature() const { return mSignature; }
    std::int32_t GetReleaseKind() const { return mReleaseKind; }
    bool GetFlag() const { return mFlag; }
    const TVersion *GetBuildVersion() const { return &mBuildVersion; }
    const char *GetFileStem() const { return mFileStem.c_str(); }
    const char *GetFullVersionText() const { return mFullVersionText.c_str(); }
    // The build version as packed decimal: 12.0.10 is 0x120010.
    std::uint32_t GetBuildVersionAsBcd() const;

private:
    bool mIsValid = false;
    std::string mBuildVersionText;
    std::string mVersionText;
    std::string mName;
    std::string mNameAndBuild;
    std::string mMakerName;
    std::string mMakerAndName;
    std::string mBuildStamp;
    std::string mBuildSuffix;
    std::string mRevision;
    std::int32_t mSignature = 0x3F3F3F3F;
    std::int32_t mReleaseKind = 0;
    bool mFlag = true;
    TVersion mBuildVersion;
    std::string mFileStem;
    std::string mFullVersionText;
};

// The process-wide current record: a default record until the entry point assigns the scanner's.
TApplicationInfo &SApplicationInfo();
// Makes the record current and returns the current record.
TApplicationInfo &SSetApplicationInfo(const TApplicationInfo &info);

const char *SFullVersionText();
const char *SFileStem();
const char *SNameAndBuild();
const char *SApplicationName();
const char *SRevision();
const char *SVersionText();
const char *SBuildVersionText();
const char *SMakerAndName();
const char *SMakerName();
std::int32_t SReleaseKind();
std::uint32_t SVersionAsBcd();
// (M / 10) << 20 | (M % 10) << 16 | (m / 10) << 12 | ... of the major, minor and patch numbers.
std::uint32_t SVersionAsBcd(const TVersion &version);

bool SIsOxilApplication();
bool SIsOxilApplication(const TApplicationInfo &info);
