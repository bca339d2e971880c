/*
 * Upgrades a stored database one version at a time. SSelectVersionSteps picks from the list of
 * SVersionTranslators the chain between the stored and the target version, and UpdateDB runs it,
 * stopping at the first step that fails. A functor step does its work first and records its
 * version last.
 */
#include "library/TVersionTranslators.h"

#include "diagnostics/log_line.h"
#include "library/TFileDatabase.h"
#include "shared/system/TMilliSecondsStamp.h"

using namespace zorvant::logging;

bool TDbVersionTranslator::SetVersion(TFileDatabase *database, std::int32_t version) {
    if (database == nullptr)
        return false;
    TDbStatementRef statement =
        TDatabaseControl::PrepareStatement(database->GetRegistry(), "UPDATE version    SET version = :version");
    statement->BindInt(":version", version);
    statement->Execute();
    return true;
}

// Refusing makes UpdateDB return false, so a chain that contains this step never succeeds.
bool TDbVersionTranslatorRecreateDb::Translate(TFileDatabase *, std::int32_t) { return false; }

bool TFunctorVersionTranslator::Translate(TFileDatabase *database, std::int32_t toVersion) {
    if (database == nullptr)
        return false;
    mBody(database);
    // Must follow the body: if the body throws, the version row is not advanced.
    return SetVersion(database, toVersion);
}

void SAddVersionStep(TVersionSteps &steps, TDbVersionTranslator *translator, std::int32_t from, std::int32_t to) {
    steps.push_back(TVersionStep{from, to, TPtr<TDbVersionTranslator>(translator), translator});
}

const TVersionSteps &SVersionTranslators() {
    static const TVersionSteps steps = [] {
        TVersionSteps made;
        TFileDatabase::CreateVersionTranslators(made);
        return made;
    }();
    return steps;
}

std::optional<TVersionSteps> SSelectVersionSteps(const TVersionSteps &steps, std::int32_t storedVersion,
                                                 std::int32_t targetVersion) {
    if (steps.empty())
        return std::nullopt;
    auto startingAt = [&steps](std::int32_t version) {
        for (const TVersionStep &step : steps)
            if (step.mFrom == version)
                return &step;
        return static_cast<const TVersionStep *>(nullptr);
    };
    const TVersionStep *step = startingAt(storedVersion);
    if (step == nullptr) {
        // Only a version below the first entry may start there, so the list has to begin with its
        // lowest version. A gap further up gives no chain.
        if (storedVersion >= steps.front().mFrom)
            return std::nullopt;
        step = &steps.front();
    }
    TVersionSteps chosen;
    // With steps 1:2, 2:3 and 3:4, stored version 2 and target 4 give 2:3 and 3:4. A step that
    // would pass the target ends the loop, and the check below then refuses the incomplete chain.
    // Each step has to raise the version, or the loop would not end.
    while (step != nullptr && step->mTo <= targetVersion) {
        chosen.push_back(*step);
        if (step->mTo == targetVersion)
            break;
        step = startingAt(step->mTo);
    }
    if (chosen.empty() || chosen.back().mTo != targetVersion)
        return std::nullopt;
    return chosen;
}

bool UpdateDB(const TVersionSteps &steps, TFileDatabase *database) {
    for (const TVersionStep &step : steps) {
        const TMilliSecondsStamp stamp;
        try {
            if (!step.mTranslator->Translate(database, step.mTo))
                return false;
        } catch (const TException &exception) {
            openErrorLine() << "UpdateDB: translator " << step.mTo
                            << " failed with exception: " << exception.GetMessageUtf8();
            const auto *failure = dynamic_cast<const IDatabase::TDatabaseException *>(&exception);
            // The cast gives null for an exception that is not from the database, which then
            // counts as a failed step. The bare throw passes on the original exception with its
            // own type.
            if (failure != nullptr && SIsEnvironmentFailureCode(failure->GetErrorCode()))
                throw;
            return false;
        }
        openInfoLine() << "UpdateDB: Running translator " << step.mFrom << ":" << step.mTo << ": "
                       << stamp.GetElapsedMs() << " ms";
    }
    return true;
}
