/*
 * Walks the text from comma to comma and copies each piece into a class id: "A,,B" gives A, an
 * empty name and B.
 */
#include "document/SParseClassIdList.h"

#include <cstring>

std::vector<TClassId> SParseClassIdList(const char *list) {
    std::vector<TClassId> ids;
    if (list == nullptr)
        return ids;
    const char *piece = list;
    for (;;) {
        const char *comma = std::strchr(piece, ',');
        const char *end = comma != nullptr ? comma : piece + std::strlen(piece);
        ids.emplace_back(0, TString(piece, static_cast<std::int32_t>(end - piece)));
        if (comma == nullptr)
            return ids;
        piece = comma + 1;
    }
}
