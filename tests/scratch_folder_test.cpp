// The replay's folder, removed by what a signal handler may call: the plain files in it and the
// folder go; what a symbolic link in it points to stays; a folder in it is not searched.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "hosts/live/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Owns a fresh temporary directory for one case and deletes it with everything inside, so no case
// sees files left by another.
struct Root {
    fs::path path;
    Root() {
        std::string name = (fs::temp_directory_path() / "q7-scratch-test-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's writable buffer;
        // afterwards `name` holds the real path.
        if (!mkdtemp(name.data())) ADD_FAILURE() << "mkdtemp failed";
        path = fs::absolute(name);
    }
    ~Root() {
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// TMPDIR names `folder` while it lives; what it named before comes back after.
struct TemporaryFolderIs {
    std::optional<std::string> before;
    explicit TemporaryFolderIs(const fs::path& folder) {
        if (const char* now = std::getenv("TMPDIR")) before = now;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderIs() {
        if (before)
            setenv("TMPDIR", before->c_str(), 1);
        else
            unsetenv("TMPDIR");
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
             // Names run from 61 to 63 bytes, about 18,800 bytes over the 300 files.
             for (int i = 0; i < 300; ++i)
                 write_text(s / (std::string(60, 'x') + std::to_string(i)));
         },
         true},
        {"links out of it",
         [](const fs::path& s, const fs::path& o) {
             fs::create_symlink(o / "file", s / "to_file");
             fs::create_directory_symlink(o, s / "to_folder");
             // The target is never created, so a removal that followed the link would find
             // nothing; the link itself has to go for the folder to be empty.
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
        // The two folders are siblings: links can lead out of `scratch`, yet Root still cleans up
        // both.
        const fs::path scratch = root.path / "scratch", outside = root.path / "outside";
        fs::create_directory(scratch);
        fs::create_directory(outside);
        write_text(outside / "file");
        c.fill(scratch, outside);
        // remove_scratch_folder() takes no path and works on the folder kept here, so the case
        // stops if keeping fails.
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
        // Where `inner` held the folder back, create_directory above finds it already there, which
        // is no error, and this second call must still leave it.
        remove_scratch_folder();
        EXPECT_TRUE(fs::exists(scratch));
    }
}

TEST(ScratchFolder, KeptOnlyWhenNamedFromTheRootAndAFolder) {
    Root root;
    write_text(root.path / "file");
    // The link leads to a real folder, so a check that followed links would accept it; the path
    // itself must be a folder.
    fs::create_directory_symlink(root.path, root.path / "link");
    for (const std::string& path :
         {std::string("relative"), (root.path / "file").string(), (root.path / "link").string(),
          (root.path / "missing").string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(keep_scratch_folder(path.c_str()));
    }
    EXPECT_TRUE(fs::exists(root.path / "file"));
}

// The type every program's scratch folder is: worked in while it lives, gone with all that is
// in it, the current folder given back, at its end or when an exception passes through.
TEST(ScratchFolder, TheFolderGoesAndTheCurrentFolderComesBack) {
    Root root;
    const fs::path before = fs::current_path();
    std::string made;
    try {
        TemporaryFolderIs temporary(root.path);
        ScratchFolder scratch;
        ASSERT_TRUE(scratch.make("q7-test"));
        made = scratch.path();
        EXPECT_EQ(fs::path(made).parent_path(), root.path);
        EXPECT_TRUE(fs::path(made).filename().string().starts_with("q7-test-"));
        ASSERT_TRUE(scratch.enter());
        EXPECT_EQ(fs::current_path(), fs::path(made));
        write_text("8m_clear.txt");
        fs::create_directory("inner");
        write_text("inner/file");
        throw std::runtime_error("the game ends by an exception");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(made.empty());
    EXPECT_FALSE(fs::exists(made));
    // Gone at `remove`, and once only: the end of the object after it does nothing.
    TemporaryFolderIs temporary(root.path);
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.make("q7-test"));
    made = scratch.path();
    scratch.remove();
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(scratch.path().empty());
    scratch.remove();
}

TEST(ScratchFolder, NotMadeWhereThereIsNoTemporaryFolder) {
    Root root;
    {
        TemporaryFolderIs temporary(root.path / "missing");
        ScratchFolder scratch;
        EXPECT_FALSE(scratch.make("q7-test"));
        EXPECT_TRUE(scratch.path().empty());
    }
    EXPECT_TRUE(fs::is_empty(root.path));
}

} // namespace
