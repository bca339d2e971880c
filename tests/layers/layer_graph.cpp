#include "layer_graph.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace zrv_layers {

namespace fs = std::filesystem;

std::vector<Layer> ReadLayerGraph(const std::string &text) {
    std::vector<Layer> layers;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Layer layer;
        if (!(words >> layer.mFolder >> layer.mTarget))
            continue;
        for (std::string word; words >> word;)
            layer.mDepends.push_back(word);
        layers.push_back(std::move(layer));
    }
    std::set<std::string> targets;
    for (const Layer &layer : layers)
        targets.insert(layer.mTarget);
    for (Layer &layer : layers)
        std::erase_if(layer.mDepends, [&](const std::string &name) { return !targets.count(name); });
    return layers;
}

namespace {

bool IsSource(const fs::path &file) {
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cpp", ".def", ".inc"};
    return kExtensions.count(file.extension().string()) != 0;
}

// The layer whose folder holds the file's folder most closely, or null.
const Layer *LayerOf(const std::vector<Layer> &layers, const std::string &folder) {
    const Layer *best = nullptr;
    for (const Layer &layer : layers) {
        const std::string &own = layer.mFolder;
        const bool inside = folder == own || (folder.size() > own.size() && folder.compare(0, own.size(), own) == 0 &&
                                              folder[own.size()] == '/');
        if (inside && (!best || own.size() > best->mFolder.size()))
            best = &layer;
    }
    return best;
}

std::string FolderOf(const std::string &relative) {
    const auto slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

} // namespace

std::vector<std::string> CheckLayerGraph(const std::vector<Layer> &layers, const fs::path &sourceRoot) {
    std::vector<std::string> faults;
    std::map<std::string, size_t> position;
    for (size_t i = 0; i < layers.size(); ++i)
        position[layers[i].mTarget] = i;
    for (size_t i = 0; i < layers.size(); ++i)
        for (const std::string &depend : layers[i].mDepends)
            if (position[depend] >= i)
                faults.push_back(layers[i].mTarget + " names " + depend + ", which is not a layer below it");

    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(sourceRoot))
        if (entry.is_regular_file() && IsSource(entry.path()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        const std::string relative = fs::relative(file, sourceRoot).generic_string();
        const Layer *own = LayerOf(layers, FolderOf(relative));
        if (!own) {
            faults.push_back("src/" + relative + " is in no layer");
            continue;
        }
        std::ifstream in(file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, kInclude))
                continue;
            const std::string header = match[1].str();
            // A header named from the including file's own folder is of its own layer; a name that
            // is no file below src/ is not the project's.
            if (!fs::exists(sourceRoot / header))
                continue;
            const Layer *included = LayerOf(layers, FolderOf(header));
            if (!included || included == own)
                continue;
            if (std::find(own->mDepends.begin(), own->mDepends.end(), included->mTarget) == own->mDepends.end())
                faults.push_back("src/" + relative + ":" + std::to_string(number) + ": includes " + header +
                                 " of layer " + included->mTarget + ", which " + own->mTarget +
                                 " does not name in src/" + own->mFolder + "/CMakeLists.txt");
        }
    }
    return faults;
}

} // namespace zrv_layers
