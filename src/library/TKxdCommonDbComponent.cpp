/*
 * Finds the visible Vexa device files of one subtype in the library's places, narrowed to one
 * product when the caller gives an id. Both statements grow from one macro and differ just in an
 * extra metadata join and test.
 */
#include "library/TKxdCommonDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/TFileDatabase.h"

// Each argument is pasted between string pieces that have no spaces at the joint, so a non-empty
// one must begin with a space. Two empty strings leave the plain subtype query.
#define VEXA_DEVICES_OF_SUBTYPE(join, test)                                                                            \
    "SELECT f.file_id FROM files AS f INNER JOIN places AS p ON p.file_id = f.place_id" join                           \
    " WHERE p.folder_kind IN " ZRV_SQL_LIBRARY_ROOTS_WITH_USER_FOLDERS                                                 \
    " AND " ZRV_SQL_VISIBLE("f") " AND f.file_type = " ZRV_SQL_VEXA_DEVICE_TYPE " AND f.subtype = :subtype" test

const char KKxdSubtypeQuery[] = VEXA_DEVICES_OF_SUBTYPE("", "");
const char KKxdSubtypeWithProductIdQuery[] =
    VEXA_DEVICES_OF_SUBTYPE(" INNER JOIN metadata AS md ON md.file_id = f.file_id",
                            " AND md.key = metadatakeyid('patch-product-ids') AND md.value_id = :productid");

namespace {

constexpr TStatementDef kStatements[] = {
    {"KKxdSubtypeQuery", KKxdSubtypeQuery},
    {"KKxdSubtypeWithProductIdQuery", KKxdSubtypeWithProductIdQuery},
};

} // namespace

std::span<const TStatementDef> TKxdCommonDbComponent::StatementDefinitions() { return kStatements; }

void TKxdCommonDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

std::vector<std::int32_t> TKxdCommonDbComponent::FilesOfSubtype(std::int32_t subtype,
                                                                std::optional<std::int32_t> productId) {
    TDbStatementRef query =
        SRegisteredStatement(*mDatabase, productId ? KKxdSubtypeWithProductIdQuery : KKxdSubtypeQuery);
    query->BindInt(":subtype", subtype);
    // The parameter exists just in the product statement, so it is bound under the same condition
    // that chose that statement. The test is for presence, so a product id of 0 still filters.
    if (productId)
        query->BindInt(":productid", *productId);
    return SQueryToIdVector(query);
}
