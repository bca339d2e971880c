/*
 * Turns the constant row table into a name map once; lookups by name use the map, while lookups by
 * id scan its entries.
 */
#include "document/BaseTypes.h"

const TBaseTypeRegistry &SBaseTypes() {
    static const TBaseTypeRegistry registry = [] {
        TBaseTypeRegistry rows;
        for (const TBaseTypeRow &row : kBaseTypeRows)
            rows.Insert(TString(row.mName), row.mId);
        return rows;
    }();
    return registry;
}

std::int32_t SBaseTypeId(const TString &name) {
    const std::int32_t *id = SBaseTypes().Find(name);
    // An unknown name thus gives the same 0 as a compound class.
    return id == nullptr ? NBaseTypeId::kCompound : *id;
}

TString SBaseTypeName(std::int32_t id) {
    for (const TBaseTypeRegistry::TEntry &entry : SBaseTypes().Entries())
        if (entry.mValue == id)
            return TString(entry.mName.View());
    return TString();
}
