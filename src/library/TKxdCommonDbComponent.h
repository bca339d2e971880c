#pragma once
// TKxdCommonDbComponent: the Vexa device files of one subtype in the library's places, optionally only
// those of one product.

#include "library/TDatabaseControl.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class TFileDatabase;

extern const char KKxdSubtypeQuery[];
extern const char KKxdSubtypeWithProductIdQuery[];

class TKxdCommonDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TKxdCommonDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    std::vector<std::int32_t> FilesOfSubtype(std::int32_t subtype, std::optional<std::int32_t> productId);

private:
    TFileDatabase *mDatabase;
};
