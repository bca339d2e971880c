#pragma once
// Whether two files have equal content, decided by a comparator registered for their file type.
// The generic comparator (type 0) compares bytes and serves any file type.
//
// The registry is changed on the main thread only, at start-up; its counts are the framework's plain
// counts.

#include "shared/base/TForgetable.h"
#include "shared/filesystem/path.h"

#include <cstdint>

class TFileComparator : public TForgetable {
public:
    // Stores the comparator under its file type, releasing the one stored there before.
    static void Register(TFileComparator *comparator);
    // The comparator stored under the type, or null.
    static TFileComparator *Find(std::int32_t fileType);

    virtual std::int32_t GetFileType() = 0;
    virtual bool AreEqual(const zorvant::filesystem::path &a, const zorvant::filesystem::path &b) = 0;
};

class TGenericFileComparator final : public TFileComparator {
public:
    std::int32_t GetFileType() override { return 0; }
    // False when either file cannot be opened or read, or when sizes or bytes differ.
    bool AreEqual(const zorvant::filesystem::path &a, const zorvant::filesystem::path &b) override;
};

// Registers one generic comparator.
void SRegisterGenericFileComparator();
