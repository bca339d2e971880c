// The layers include only layers they name, and name only layers below them.

#include "layer_graph.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::string &path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LayerGraph, TheSourcesIncludeOnlyTheLayersTheirLayerNames) {
    const std::string graph = ReadFile(ZRV_TEST_BINARY_DIR "/layer-graph.txt");
    const std::vector<zrv_layers::Layer> layers = zrv_layers::ReadLayerGraph(graph);
    ASSERT_FALSE(layers.empty()) << "no layer graph in " ZRV_TEST_BINARY_DIR;
    for (const std::string &fault : zrv_layers::CheckLayerGraph(layers, ZRV_TEST_SOURCE_DIR "/src"))
        ADD_FAILURE() << fault;
}

// A small tree with each kind of fault, so that the check above cannot pass by finding nothing.
TEST(LayerGraph, TheCheckFindsEachKindOfFault) {
    zorvant::testing::TempFolder src;
    for (const char *folder : {"low", "mid", "mid/sub", "high", "stray"})
        std::filesystem::create_directories(src.file(folder));
    src.write("low/a.h", "#pragma once\n");
    src.write("mid/b.h", "#include \"low/a.h\"\n#include \"b_detail.h\"\n#include <vector>\n#include \"gone/x.h\"\n");
    src.write("mid/b_detail.h", "#include \"mid/b.h\"\n");
    src.write("mid/sub/c.cpp", "#include \"mid/b.h\"\n  #  include \"high/d.h\"\n");
    src.write("high/d.h", "#include \"mid/sub/c.cpp\"\n#include \"low/a.h\"\n");
    src.write("stray/e.h", "\n");
    const auto layers = zrv_layers::ReadLayerGraph("low low Threads::Threads\n"
                                                   "mid mid low\n"
                                                   "mid/sub mid_sub mid high\n"
                                                   "high high mid_sub\n");
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].mDepends, std::vector<std::string>{}); // outside libraries are left out
    const std::vector<std::string> expected = {
        "mid_sub names high, which is not a layer below it",
        "src/high/d.h:2: includes low/a.h of layer low, which high does not name in src/high/CMakeLists.txt",
        "src/stray/e.h is in no layer",
    };
    EXPECT_EQ(zrv_layers::CheckLayerGraph(layers, src.utf8()), expected);
}

} // namespace
