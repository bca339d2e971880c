/*
 * Checks the query that finds device files by subtype and, optionally, by product id. The test
 * fills a small library with entries that should match and near misses, then compares the ids
 * found with those of the expected paths.
 */
#include "library/TKxdCommonDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

// Vexa device files of a subtype in the library's places, user folders included, by product.
TEST(TKxdCommonDbComponent, FilesOfASubtype) {
    TLabelTestLibrary library;
    library.Place("User", kUserPlace);
    library.Place("Folder", kUserFolderPlace);
    const TTestValue generator{"patch-type", {"Vexa Note Generator"}};
    // The one entry with product ids, so product 9 finds it alone and product 8 finds nothing. Gen
    // Two has no ids and is found when no product is asked for.
    library.Entry("User/Gen.xvp", SType("xvp-"), {generator, {"patch-product-ids", {}, {7, 9}}});
    library.Entry("Folder/Gen Two.xvp", SType("xvp-"), {generator});
    library.Entry("Folder/Gen Hidden.xvp", SType("xvp-"), {generator});
    library.Hide("Folder/Gen Hidden.xvp");
    library.Entry("Loose/Gen Loose.xvp", SType("xvp-"), {generator});
    library.Entry("User/Gen Preset.xpr", SType("xpr-"), {generator});
    library.Entry("User/Transform.xvp", SType("xvp-"), {{"patch-type", {"Vexa Note Transformation"}}});

    const std::int32_t generators = static_cast<std::int32_t>(SType("vxMG"));
    const struct {
        std::int32_t mSubtype;
        std::optional<std::int32_t> mProduct;
        std::vector<std::string> mFiles;
    } cases[] = {
        {generators, std::nullopt, {"Folder/Gen Two.xvp", "User/Gen.xvp"}},
        {generators, 9, {"User/Gen.xvp"}},
        {generators, 8, {}},
        {static_cast<std::int32_t>(SType("vxMT")), std::nullopt, {"User/Transform.xvp"}},
        {0, std::nullopt, {}},
    };
    for (const auto &c : cases) {
        std::vector<std::int32_t> expected;
        for (const std::string &path : c.mFiles)
            expected.push_back(library.Id(path));
        std::vector<std::int32_t> found =
            library.Database().GetKxdCommonComponent().FilesOfSubtype(c.mSubtype, c.mProduct);
        // Ids need not come in the order of the paths in the table. A file returned twice would
        // still fail, as the vectors would differ in length.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.mSubtype << " " << c.mProduct.value_or(-1);
    }
}

} // namespace
