// A fresh folder for the game to write its proof files in, and ways to look into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

// The game writes into the current folder: each test gets its own and leaves it afterwards.
struct GameFolder {
    std::filesystem::path path;
    std::filesystem::path before;

    GameFolder() {
        before = std::filesystem::current_path();
        std::string name = (std::filesystem::temp_directory_path() / "q7-goals-XXXXXX").string();
        if (!mkdtemp(name.data())) ADD_FAILURE() << "mkdtemp failed";
        path = name;
        std::filesystem::current_path(path);
    }
    ~GameFolder() {
        std::error_code ignored;
        std::filesystem::current_path(before, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // The names in the folder, hidden ones included.
    std::set<std::string> names() const {
        std::set<std::string> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
            found.insert(entry.path().filename().string());
        return found;
    }
};

inline std::string file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}
