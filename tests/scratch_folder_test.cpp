// The replay's folder, removed by what a signal handler may call: the plain files in it and the
// folder go; what a symbolic link in it points to stays; a folder in it is not searched.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/live/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

struct Root {
    fs::path path;
    Root() {
        std::string name = (fs::temp_directory_path() / "q7-scratch-test-XXXXXX").string();
        if (!mkdtemp(name.data())) ADD_FAILURE() << "mkdtemp failed";
        path = fs::absolute(name);
    }
    ~Root() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

void write_text(const fs::path& path) {
    std::ofstream(path) << "kept";
}

TEST(ScratchFolder, GoesWithWhatTheGameWrote) {
    struct Case {
        const char* what;
        void (*fill)(const fs::path& scratch, const fs::path& outside);
        bool folder_goes;
    };
    const Case cases[] = {
        {"empty", [](const fs::path&, const fs::path&) {}, true},
        {"proof files and a temporary one",
         [](const fs::path& s, const fs::path&) {
             for (const char* name : {"8m_clear.txt", ".8m_clear.txt.12.0.tmp"})
                 write_text(s / name);
         },
         true},
        // More names than one listing of the folder holds.
        {"many long names",
         [](const fs::path& s, const fs::path&) {
             for (int i = 0; i < 300; ++i)
                 write_text(s / (std::string(60, 'x') + std::to_string(i)));
         },
         true},
        {"links out of it",
         [](const fs::path& s, const fs::path& o) {
             fs::create_symlink(o / "file", s / "to_file");
             fs::create_directory_symlink(o, s / "to_folder");
             fs::create_symlink(o / "missing", s / "dangling");
         },
         true},
        {"a folder, not searched",
         [](const fs::path& s, const fs::path&) {
             write_text(s / "8m_clear.txt");
             fs::create_directory(s / "inner");
             write_text(s / "inner" / "file");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Root root;
        const fs::path scratch = root.path / "scratch", outside = root.path / "outside";
        fs::create_directory(scratch);
        fs::create_directory(outside);
        write_text(outside / "file");
        c.fill(scratch, outside);
        ASSERT_TRUE(keep_scratch_folder(scratch.c_str()));
        remove_scratch_folder();
        EXPECT_EQ(fs::exists(scratch), !c.folder_goes);
        if (!c.folder_goes) {
            EXPECT_TRUE(fs::exists(scratch / "inner" / "file"));
            EXPECT_FALSE(fs::exists(scratch / "8m_clear.txt"));
        }
        EXPECT_TRUE(fs::exists(outside / "file"));
        // Done once: a second end (the destructor after a handler) finds nothing to do.
        fs::create_directory(scratch);
        remove_scratch_folder();
        EXPECT_TRUE(fs::exists(scratch));
    }
}

TEST(ScratchFolder, KeptOnlyWhenNamedFromTheRootAndAFolder) {
    Root root;
    write_text(root.path / "file");
    fs::create_directory_symlink(root.path, root.path / "link");
    for (const std::string& path :
         {std::string("relative"), (root.path / "file").string(), (root.path / "link").string(),
          (root.path / "missing").string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(keep_scratch_folder(path.c_str()));
    }
    EXPECT_TRUE(fs::exists(root.path / "file"));
}

} // namespace
