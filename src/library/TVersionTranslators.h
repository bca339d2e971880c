#pragma once
// The schema upgrade runner: one step object per schema version, the process-wide list of the steps
// from the oldest version the library still upgrades to the current one, the choice of the chain
// that leads from a stored version to a target, and UpdateDB, which runs a chain in order inside the
// open's transaction. Each functor step writes its target version when it finishes, so the version
// row always names the last step that completed; a failed chain is handled by the open as a whole
// (it rolls back and rebuilds the file, or, for a failure of the machine, keeps it and throws).

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TFileDatabase;

class IVersionTranslator {
public:
    // Brings the database from the step's version to toVersion; false when it cannot.
    virtual bool Translate(TFileDatabase *database, std::int32_t toVersion) = 0;

protected:
    ~IVersionTranslator() = default;
};

class TDbVersionTranslator : public TForgetable, public IVersionTranslator {
public:
    // Writes the version row; false without a database. A statement that cannot be prepared or run
    // throws, which fails the step.
    virtual bool SetVersion(TFileDatabase *database, std::int32_t version);
};

// The step below the oldest upgradable version: such files are rebuilt.
class TDbVersionTranslatorRecreateDb final : public TDbVersionTranslator {
public:
    bool Translate(TFileDatabase *database, std::int32_t toVersion) override;
};

class TFunctorVersionTranslator final : public TDbVersionTranslator {
public:
    using TBody = std::function<void(TFileDatabase *)>;

    explicit TFunctorVersionTranslator(TBody body) : mBody(std::move(body)) {}
    // Runs the body, then writes toVersion. Exceptions of the body pass through.
    bool Translate(TFileDatabase *database, std::int32_t toVersion) override;

private:
    TBody mBody;
};

struct TVersionStep {
    std::int32_t mFrom = 0;
    std::int32_t mTo = 0;
    TPtr<TDbVersionTranslator> mObject;
    IVersionTranslator *mTranslator = nullptr;
};

// In the order the steps were added.
using TVersionSteps = std::vector<TVersionStep>;

void SAddVersionStep(TVersionSteps &steps, TDbVersionTranslator *translator, std::int32_t from, std::int32_t to);

// The process-wide step list, built once on first use (from any thread) and never changed.
const TVersionSteps &SVersionTranslators();

// The chain from the stored to the target version, or none when no chain of the list ends there
// (a stored version at or above the target, or one that no step starts from). A stored version
// below the list's first step starts at that step.
std::optional<TVersionSteps> SSelectVersionSteps(const TVersionSteps &steps, std::int32_t storedVersion,
                                                 std::int32_t targetVersion);

// Runs the steps in order: false at the first step that refuses or fails with a TException (logged).
// A failure of the machine rather than of the file (busy, I/O, disk full, ...) is logged and thrown
// on, so that the open keeps the file instead of rebuilding it.
bool UpdateDB(const TVersionSteps &steps, TFileDatabase *database);
