#include "layer_graph.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace zrv_layers {

namespace fs = std::filesystem;

namespace {

// The lines of the text, each cut into its words.
std::vector<std::vector<std::string>> Words(const std::string &text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> all;
        for (std::string word; words >> word;)
            all.push_back(word);
        if (all.size() >= 2)
            lines.push_back(std::move(all));
    }
    return lines;
}

bool IsSource(const fs::path &file) {
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cpp", ".def", ".inc"};
    return kExtensions.count(file.extension().string()) != 0;
}

bool IsInside(const std::string &path, const std::string &folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

// The layer whose folder holds the file's folder most closely, or null.
const Layer *LayerOf(const std::vector<Layer> &layers, const std::string &folder) {
    const Layer *best = nullptr;
    for (const Layer &layer : layers)
        if (IsInside(folder, layer.mFolder) && (!best || layer.mFolder.size() > best->mFolder.size()))
            best = &layer;
    return best;
}

std::string FolderOf(const std::string &relative) {
    const auto slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

struct Include {
    int mLine;
    std::string mName;
};

std::vector<Include> IncludesOf(const fs::path &file) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> includes;
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch match;
        if (std::regex_search(line, match, kInclude))
            includes.push_back({number, match[1].str()});
    }
    return includes;
}

std::vector<fs::path> SourcesBelow(const fs::path &root) {
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && IsSource(entry.path()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool Names(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::vector<Layer> ReadLayerGraph(const std::string &text) {
    std::vector<Layer> layers;
    for (std::vector<std::string> &words : Words(text))
        layers.push_back({words[0], words[1], std::vector<std::string>(words.begin() + 2, words.end())});
    std::set<std::string> targets;
    for (const Layer &layer : layers)
        targets.insert(layer.mTarget);
    for (Layer &layer : layers)
        std::erase_if(layer.mDepends, [&](const std::string &name) { return !targets.count(name); });
    return layers;
}

std::vector<LayerUser> ReadLayerUsers(const std::string &text, const std::vector<Layer> &layers) {
    std::vector<LayerUser> users;
    for (std::vector<std::string> &words : Words(text))
        users.push_back({words[0], words[1], std::vector<std::string>(words.begin() + 2, words.end())});
    std::set<std::string> targets;
    for (const Layer &layer : layers)
        targets.insert(layer.mTarget);
    for (const LayerUser &user : users)
        targets.insert(user.mTarget);
    for (LayerUser &user : users)
        std::erase_if(user.mLinks, [&](const std::string &name) { return !targets.count(name); });
    return users;
}

std::vector<std::string> CheckLayerGraph(const std::vector<Layer> &layers, const fs::path &sourceRoot) {
    std::vector<std::string> faults;
    std::map<std::string, size_t> position;
    for (size_t i = 0; i < layers.size(); ++i)
        position[layers[i].mTarget] = i;
    for (size_t i = 0; i < layers.size(); ++i)
        for (const std::string &depend : layers[i].mDepends)
            if (position[depend] >= i)
                faults.push_back(layers[i].mTarget + " names " + depend + ", which is not a layer below it");

    std::map<std::string, std::set<std::string>> included;
    for (const fs::path &file : SourcesBelow(sourceRoot)) {
        const std::string relative = fs::relative(file, sourceRoot).generic_string();
        const Layer *own = LayerOf(layers, FolderOf(relative));
        if (!own) {
            faults.push_back("src/" + relative + " is in no layer");
            continue;
        }
        for (const Include &include : IncludesOf(file)) {
            // A header named from the including file's own folder is of its own layer; a name that
            // is no file below src/ is not the project's.
            if (!fs::exists(sourceRoot / include.mName))
                continue;
            const Layer *other = LayerOf(layers, FolderOf(include.mName));
            if (!other || other == own)
                continue;
            included[own->mTarget].insert(other->mTarget);
            if (!Names(own->mDepends, other->mTarget))
                faults.push_back("src/" + relative + ":" + std::to_string(include.mLine) + ": includes " +
                                 include.mName + " of layer " + other->mTarget + ", which " + own->mTarget +
                                 " does not name in src/" + own->mFolder + "/CMakeLists.txt");
        }
    }
    // A layer that names one it does not use makes the graph claim more than the code needs.
    for (const Layer &layer : layers)
        for (const std::string &depend : layer.mDepends)
            if (!included[layer.mTarget].count(depend))
                faults.push_back(layer.mTarget + " names " + depend + " in src/" + layer.mFolder +
                                 "/CMakeLists.txt, but none of its sources includes a header of it");
    return faults;
}

namespace {

// What a user may include: the layers it links and everything they link, and the same of the users
// it links.
std::set<std::string> Reach(const std::vector<Layer> &layers, const std::vector<LayerUser> &users,
                            const std::vector<std::string> &links) {
    std::map<std::string, const std::vector<std::string> *> linksOf;
    for (const Layer &layer : layers)
        linksOf[layer.mTarget] = &layer.mDepends;
    for (const LayerUser &user : users)
        linksOf[user.mTarget] = &user.mLinks;
    std::set<std::string> reached;
    std::vector<std::string> pending(links.begin(), links.end());
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (!reached.insert(name).second)
            continue;
        if (const auto found = linksOf.find(name); found != linksOf.end())
            pending.insert(pending.end(), found->second->begin(), found->second->end());
    }
    return reached;
}

// The user whose path holds the file most closely, or null.
const LayerUser *UserOf(const std::vector<LayerUser> &users, const std::string &relative) {
    const LayerUser *best = nullptr;
    for (const LayerUser &user : users)
        if (IsInside(relative, user.mPath) && (!best || user.mPath.size() > best->mPath.size()))
            best = &user;
    return best;
}

// Where the compiler finds a quoted include of a file below one of the user folders: beside the
// including file, then below that folder (tests/ and fuzz/ are include folders of their targets),
// then below src/. Empty when the name is none of the project's files.
fs::path Resolve(const fs::path &projectRoot, const fs::path &including, const std::string &userFolder,
                 const std::string &name) {
    for (const fs::path &candidate :
         {including.parent_path() / name, projectRoot / userFolder / name, projectRoot / "src" / name})
        if (fs::is_regular_file(candidate))
            return fs::weakly_canonical(candidate);
    return {};
}

// A header of src/ that a user's file reaches, and the helper header outside src/ through which it
// does ("" when the file includes it itself).
struct Reached {
    std::string mHeader; // below src/
    std::string mThrough;
    bool operator<(const Reached &other) const {
        return std::tie(mHeader, mThrough) < std::tie(other.mHeader, other.mThrough);
    }
};

// The headers of src/ that each helper header outside src/ reaches, worked out once per header.
class HelperHeaders {
public:
    HelperHeaders(const fs::path &root, std::string folder) : mRoot(root), mFolder(std::move(folder)) {}

    // What an include line of the file reaches.
    std::set<Reached> Of(const fs::path &including, const std::string &name) {
        const fs::path header = Resolve(mRoot, including, mFolder, name);
        if (header.empty())
            return {};
        const std::string relative = fs::relative(header, mRoot).generic_string();
        if (relative.rfind("src/", 0) == 0)
            return {{relative.substr(4), ""}};
        std::set<Reached> reached;
        for (const Reached &below : Below(header))
            reached.insert({below.mHeader, relative});
        return reached;
    }

private:
    const std::set<Reached> &Below(const fs::path &header) {
        if (const auto found = mBelow.find(header); found != mBelow.end())
            return found->second;
        // Entered before the walk, so that headers that include each other end.
        std::set<Reached> &reached = mBelow[header];
        std::set<Reached> collected;
        for (const Include &include : IncludesOf(header))
            for (const Reached &below : Of(header, include.mName))
                collected.insert(below);
        reached = std::move(collected);
        return mBelow[header];
    }

    fs::path mRoot;
    std::string mFolder;
    std::map<fs::path, std::set<Reached>> mBelow;
};

} // namespace

std::vector<std::string> CheckLayerUsers(const std::vector<Layer> &layers, const std::vector<LayerUser> &users,
                                         const fs::path &projectRoot) {
    std::vector<std::string> faults;
    const fs::path root = fs::weakly_canonical(projectRoot);
    std::set<std::string> folders;
    for (const LayerUser &user : users)
        folders.insert(user.mPath.substr(0, user.mPath.find('/')));
    for (const std::string &folder : folders) {
        if (!fs::is_directory(root / folder))
            continue;
        HelperHeaders helpers(root, folder);
        for (const fs::path &file : SourcesBelow(root / folder)) {
            const std::string relative = fs::relative(file, root).generic_string();
            const LayerUser *user = UserOf(users, relative);
            // Helper headers belong to whoever includes them and are checked through their includers.
            if (!user) {
                if (file.extension() == ".cpp" || file.extension() == ".c")
                    faults.push_back(relative + " is built by no target");
                continue;
            }
            const std::set<std::string> reach = Reach(layers, users, user->mLinks);
            for (const Include &include : IncludesOf(file))
                for (const Reached &reached : helpers.Of(file, include.mName)) {
                    const Layer *layer = LayerOf(layers, FolderOf(reached.mHeader));
                    if (layer && !reach.count(layer->mTarget))
                        faults.push_back(relative + ":" + std::to_string(include.mLine) + ": includes " +
                                         reached.mHeader + " of layer " + layer->mTarget +
                                         (reached.mThrough.empty() ? "" : " through " + reached.mThrough) + ", which " +
                                         user->mTarget + " does not link");
                }
        }
    }
    return faults;
}

} // namespace zrv_layers
