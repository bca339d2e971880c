#pragma once
// TSoundAnalysisDbComponent: the results of sound analysis. A file's feature values are one fe_values
// row (the encoded vector and its hash), the analysis version that made them is files.fe_version and
// flag 1024 of files.flags says that the row exists. Values of another version than the current one
// are outdated: the next clean-up drops them, leaving the version column as it was.

#include "library/TDatabaseControl.h"
#include "library/float_vector.h"

#include <cstdint>
#include <span>

class TFileDatabase;

extern const char KRemoveFeatureValuesByVersionStmt[];
extern const char KRemoveAllFeatureValuesStmt[];
extern const char KRemoveFeatureValuesStmt[];
extern const char KRemoveOrphanFeatureValuesStmt[];
extern const char KResetAllFeVersionsStmt[];
extern const char KResetFeValuesUpdateCount[];
extern const char KResetHasFeaturesFlagStmt[];
extern const char KSetFeatureExtractionValuesStmt[];
extern const char KSetFeatureExtractionVersionStmt[];
extern const char KSetHasFeaturesFlagStmt[];
extern const char KUpdateHasFeaturesFlagStmt[];

class TSoundAnalysisDbComponent final : public TNoopDatabaseComponent {
public:
    // The analysis version whose values are kept by RemoveOutdatedFeatureValues.
    static constexpr std::int32_t kCurrentFeatureVersion = 15;

    explicit TSoundAnalysisDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // Replaces the file's values. The version is stored also for a vector that has no encoding (empty,
    // or holding an infinity or a NaN), which leaves the file without values.
    void SetFeatureValues(std::int32_t fileId, const zorvant::oxil_library::FloatVector &values);
    // Every value and version; the caller raises the update count afterwards.
    void RemoveAllFeatureValues();
    // The values of files that are gone or of another version; resets the update count.
    void RemoveOutdatedFeatureValues();

private:
    TFileDatabase *mDatabase;
};
