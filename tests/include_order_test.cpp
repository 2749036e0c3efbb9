// Folders include one another one way only. The emulated PC knows nothing above it; the game's
// folders stand in one order, each including only the folders below it (as their libraries
// link); the game includes no host header, nor anything but the standard library outside its
// own tree; and no host reaches into the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Layer {
    std::string_view folder;
    // The folders of the tree its files may include, its own among them.
    std::vector<std::string_view> may_include;
    // Whether it is game code: its angle-bracket includes are then the standard library's only.
    bool game;
};

const std::vector<Layer> LAYERS = {
    {"platform", {"platform"}, false},
    {"base", {"base", "platform"}, true},
    {"players", {"players", "base", "platform"}, true},
    {"wheel", {"wheel", "players", "base", "platform"}, true},
    {"goals", {"goals", "wheel", "players", "base", "platform"}, true},
    {"game", {"game", "goals", "wheel", "players", "base", "platform"}, true},
    {"hosts", {"hosts", "platform"}, false},
};

const Layer* layer_of(std::string_view path) {
    for (const Layer& layer : LAYERS)
        if (path.starts_with(layer.folder) && path.size() > layer.folder.size() &&
            path[layer.folder.size()] == '/')
            return &layer;
    return nullptr;
}

// What is wrong with the includes of the file at `path` (relative to the tree), one line each.
std::vector<std::string> include_faults(std::string_view path, const std::string& text) {
    static const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]*)[>"])");
    std::vector<std::string> faults;
    const Layer* layer = layer_of(path);
    if (!layer) return faults;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, include_line)) continue;
        const std::string target = match[2];
        const auto fault = [&](std::string_view why) {
            faults.push_back(std::string(path) + ": " + line + " (" + std::string(why) + ")");
        };
        if (match[1] == "<") {
            // The standard C++ headers have neither a folder nor an extension.
            if (layer->game && target.find_first_of("./") != std::string::npos)
                fault("game code includes the standard library only");
            continue;
        }
        const std::size_t slash = target.find('/');
        if (slash == std::string::npos) continue; // the build's own generated headers
        const std::string_view folder = std::string_view(target).substr(0, slash);
        if (std::find(layer->may_include.begin(), layer->may_include.end(), folder) ==
            layer->may_include.end())
            fault("against the order of the folders");
    }
    return faults;
}

TEST(IncludeOrder, EveryFileOfTheTreeKeepsTheOrder) {
    namespace fs = std::filesystem;
    const fs::path root = Q7_SOURCE_DIR;
    std::vector<std::string> faults;
    int files = 0;
    for (const Layer& layer : LAYERS)
        for (const auto& entry : fs::recursive_directory_iterator(root / layer.folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            const std::string path = entry.path().lexically_relative(root).generic_string();
            for (std::string& fault : include_faults(path, text.str()))
                faults.push_back(std::move(fault));
            ++files;
        }
    // An empty walk would pass whatever the tree holds.
    EXPECT_GT(files, 0);
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST(IncludeOrder, TheRuleCatchesEachKindOfFault) {
    struct Case {
        std::string_view path;
        std::string_view text;
        bool faulty;
    };
    const Case cases[] = {
        // The order of the game's folders, downwards allowed, upwards and sideways up refused.
        {"game/solo.cpp", "#include \"goals/goals.h\"\n#include \"wheel/ring.h\"\n", false},
        {"wheel/ring.cpp", "#include \"players/banner.h\"\n#include \"base/state.h\"\n", false},
        {"wheel/ring.cpp", "#include \"game/start.h\"\n", true},
        {"wheel/ring.cpp", "#include \"goals/goals.h\"\n", true},
        {"players/panic.cpp", "#include \"wheel/ring.h\"\n", true},
        {"base/state.h", "#include \"players/keys.h\"\n", true},
        {"goals/proof.cpp", "  #  include \"game/bet.h\"\n", true},
        // The emulated PC knows nothing above it.
        {"platform/console.cpp", "#include \"base/state.h\"\n", true},
        {"platform/console.cpp", "#include \"hosts/terminal/renderer.h\"\n", true},
        {"platform/disk.cpp", "#include <sys/stat.h>\n#include \"platform/disk.h\"\n", false},
        // No game file includes a host header, its own or the system's.
        {"game/start.cpp", "#include \"hosts/live/end_signals.h\"\n", true},
        {"wheel/spin.cpp", "#include <SDL2/SDL.h>\n", true},
        {"players/keys.cpp", "#include <unistd.h>\n", true},
        {"goals/proof.cpp", "#include <string_view>\n#include <cstdio>\n", false},
        // No host reaches into the game.
        {"hosts/web/web_host.cpp", "#include \"base/state.h\"\n", true},
        {"hosts/record/recorder.cpp", "#include \"hosts/live/end_signals.h\"\n", false},
        // Programs, tests and tools stand above everything.
        {"apps/q7.cpp", "#include \"game/start.h\"\n#include \"hosts/live/live_host.h\"\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!include_faults(c.path, std::string(c.text)).empty(), c.faulty)
            << c.path << ": " << c.text;
}

} // namespace
