#pragma once
// The layer graph as the build declares it (build/layer-graph.txt, a line per layer from the bottom
// up: folder below src/, target, what it links) and the check of the sources' #include lines
// against it.

#include <filesystem>
#include <string>
#include <vector>

namespace zrv_layers {

struct Layer {
    std::string mFolder;               // below src/, "shared/base"
    std::string mTarget;               // "shared_base"
    std::vector<std::string> mDepends; // the layers it names, outside libraries left out
};

// The layers of the graph text in their order; a dependency that is no layer target is dropped.
std::vector<Layer> ReadLayerGraph(const std::string &text);

// One message per fault: a layer that names a layer above itself, a source file of a layer that
// includes a header of a layer it does not name, a source file in no layer.
std::vector<std::string> CheckLayerGraph(const std::vector<Layer> &layers, const std::filesystem::path &sourceRoot);

} // namespace zrv_layers
