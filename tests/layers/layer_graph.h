#pragma once
// The layer graph as the build declares it (build/layer-graph.txt, a line per layer from the bottom
// up: folder below src/, target, what it links) and the check of the sources' #include lines
// against it; and the same check for the programs and tests that are no layer (build/layer-users.txt,
// a line per target: the folder or file below the project root it builds, target, what it links).

#include <filesystem>
#include <string>
#include <vector>

namespace zrv_layers {

struct Layer {
    std::string mFolder;               // below src/, "shared/base"
    std::string mTarget;               // "shared_base"
    std::vector<std::string> mDepends; // the layers it names, outside libraries left out
};

// A target built from sources outside src/ (a test executable, a fuzz target, a benchmark, a tool).
struct LayerUser {
    std::string mPath;               // below the project root: a folder ("tests/library") or a file
    std::string mTarget;             // "tests_library"
    std::vector<std::string> mLinks; // layers and other users it links, outside libraries left out
};

// The layers of the graph text in their order; a dependency that is no layer target is dropped.
std::vector<Layer> ReadLayerGraph(const std::string &text);
// The users of the text; a link that is neither a layer nor a user is dropped.
std::vector<LayerUser> ReadLayerUsers(const std::string &text, const std::vector<Layer> &layers);

// One message per fault: a layer that names a layer above itself, a layer that names a layer whose
// headers none of its sources includes, a source file of a layer that includes a header of a layer
// it does not name, a source file in no layer.
std::vector<std::string> CheckLayerGraph(const std::vector<Layer> &layers, const std::filesystem::path &sourceRoot);

// One message per fault below the folders of the project root that hold a user (tests/, fuzz/, ...): a
// source file that reaches, by its own #include lines or through the project's helper headers it
// includes, a header of a layer its target does not link, directly or through the layers it links; a
// .cpp file that no user builds.
std::vector<std::string> CheckLayerUsers(const std::vector<Layer> &layers, const std::vector<LayerUser> &users,
                                         const std::filesystem::path &projectRoot);

} // namespace zrv_layers
