// The layers include only layers they name, name only layers below them that they include, and the
// tests, fuzz targets, benchmarks and tools include only the layers their targets link.

#include "layer_graph.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string &path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<zrv_layers::Layer> TheBuildsLayers() {
    return zrv_layers::ReadLayerGraph(ReadFile(ZRV_TEST_BINARY_DIR "/layer-graph.txt"));
}

// Writes the file below the folder, with the folders on its way.
void Write(const fs::path &root, const std::string &name, const std::string &content) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << content;
}

TEST(LayerGraph, TheSourcesIncludeOnlyTheLayersTheirLayerNames) {
    const std::vector<zrv_layers::Layer> layers = TheBuildsLayers();
    ASSERT_FALSE(layers.empty()) << "no layer graph in " ZRV_TEST_BINARY_DIR;
    for (const std::string &fault : zrv_layers::CheckLayerGraph(layers, ZRV_TEST_SOURCE_DIR "/src"))
        ADD_FAILURE() << fault;
}

TEST(LayerGraph, TestsFuzzTargetsBenchmarksAndToolsIncludeOnlyWhatTheyLink) {
    const std::vector<zrv_layers::Layer> layers = TheBuildsLayers();
    const std::vector<zrv_layers::LayerUser> users =
        zrv_layers::ReadLayerUsers(ReadFile(ZRV_TEST_BINARY_DIR "/layer-users.txt"), layers);
    ASSERT_FALSE(users.empty()) << "no layer users in " ZRV_TEST_BINARY_DIR;
    for (const std::string &fault : zrv_layers::CheckLayerUsers(layers, users, ZRV_TEST_SOURCE_DIR))
        ADD_FAILURE() << fault;
}

// A small tree with each kind of fault, so that the checks above cannot pass by finding nothing.
TEST(LayerGraph, TheCheckFindsEachKindOfFault) {
    const fs::path root = zorvant::testing::FreshTestFolder();
    const fs::path src = root / "src";
    Write(src, "low/a.h", "#pragma once\n");
    Write(src, "mid/b.h", "#include \"low/a.h\"\n#include \"b_detail.h\"\n#include <vector>\n#include \"gone/x.h\"\n");
    Write(src, "mid/b_detail.h", "#include \"mid/b.h\"\n");
    Write(src, "mid/sub/c.cpp", "#include \"mid/b.h\"\n  #  include \"high/d.h\"\n");
    Write(src, "high/d.h", "#include \"mid/sub/c.cpp\"\n#include \"low/a.h\"\n");
    Write(src, "spare/f.h", "#include \"low/a.h\"\n");
    Write(src, "stray/e.h", "\n");
    const auto layers = zrv_layers::ReadLayerGraph("low low Threads::Threads\n"
                                                   "mid mid low\n"
                                                   "mid/sub mid_sub mid high\n"
                                                   "high high mid_sub\n"
                                                   "spare spare low mid\n");
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[0].mDepends, std::vector<std::string>{}); // outside libraries are left out
    const std::vector<std::string> expected = {
        "mid_sub names high, which is not a layer below it",
        "src/high/d.h:2: includes low/a.h of layer low, which high does not name in src/high/CMakeLists.txt",
        "src/stray/e.h is in no layer",
        "spare names mid in src/spare/CMakeLists.txt, but none of its sources includes a header of it",
    };
    EXPECT_EQ(zrv_layers::CheckLayerGraph(layers, src), expected);

    // A test of mid may reach low through mid; a helper header takes the blame of what it includes,
    // also from another test folder; a file of a folder that no target builds is reported once.
    Write(root, "tests/mid/b_test.cpp",
          "#include \"mid/b.h\"\n#include \"low/a.h\"\n#include \"support/helper.h\"\n#include \"high/d.h\"\n");
    Write(root, "tests/support/helper.h", "#include \"deeper.h\"\n");
    Write(root, "tests/support/deeper.h", "#include \"high/d.h\"\n#include \"helper.h\"\n");
    Write(root, "tests/low/a_test.cpp", "#include \"mid/helper.h\"\n");
    Write(root, "tests/mid/helper.h", "#include \"mid/b.h\"\n");
    Write(root, "tests/orphan/o_test.cpp", "#include \"low/a.h\"\n");
    Write(root, "tools/t/main.cpp", "#include \"spare/f.h\"\n");
    Write(root, "bench/not_covered.cpp", "#include \"high/d.h\"\n");
    const auto users = zrv_layers::ReadLayerUsers("tests/mid tests_mid mid GTest::gtest\n"
                                                  "tests/low tests_low low\n"
                                                  "tools/t/main.cpp t spare_object\n"
                                                  "tools/t/object.cpp spare_object spare\n",
                                                  layers);
    ASSERT_EQ(users.size(), 4u);
    EXPECT_EQ(users[0].mLinks, std::vector<std::string>{"mid"});
    const std::vector<std::string> userFaults = {
        "tests/low/a_test.cpp:1: includes mid/b.h of layer mid through tests/mid/helper.h, which tests_low does not "
        "link",
        "tests/mid/b_test.cpp:3: includes high/d.h of layer high through tests/support/helper.h, which tests_mid does "
        "not link",
        "tests/mid/b_test.cpp:4: includes high/d.h of layer high, which tests_mid does not link",
        "tests/orphan/o_test.cpp is built by no target",
    };
    EXPECT_EQ(zrv_layers::CheckLayerUsers(layers, users, root), userFaults);
}

} // namespace
