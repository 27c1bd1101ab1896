// Writing a file through a temporary name: what is left after a refusal, a bad path or an
// interrupt.

#include "picture/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/PictureError.h"
#include "tests/support/BmpBuilder.h"

namespace velmira::picture {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

const std::vector<std::uint8_t> kBytes = {'n', 'e', 'w'};

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.push_back(entry.path().lexically_relative(dir).string());
    std::ranges::sort(names);
    return names;
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SafeFileTest, WritesThroughMadeDirectoriesAndReplacesAWholeFile) {
    const ScratchDir dir;
    const std::string base = dir.Path() + "/made/base";
    WriteFileSafely(base, "a/b/out.png", kBytes);
    WriteFileSafely(base, "a/b/out.png", std::vector<std::uint8_t>{'t', 'w', 'o'});
    EXPECT_EQ(Contents(base + "/a/b/out.png"), "two");
    EXPECT_EQ(Names(base), (std::vector<std::string>{"a", "a/b", "a/b/out.png"}));
}

// A path that is not plain names under the base is refused before anything is made.
TEST(SafeFileTest, RefusesAPathThatCouldLeaveTheBase) {
    for (const char* relative :
         {"../out.png", "a/../../out.png", "a/./out.png", "", "a//out.png", "/out.png", "a/"}) {
        SCOPED_TRACE(relative);
        const ScratchDir dir;
        fs::create_directory(dir.Path() + "/base");
        EXPECT_THROW(WriteFileSafely(dir.Path() + "/base", relative, kBytes), PictureError);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"base"});
    }
}

TEST(SafeFileTest, ARefusedReplacementKeepsTheOldFileAndLeavesNoOther) {
    const ScratchDir dir;
    const std::string old = dir.Write("out.png", {'o', 'l', 'd'});
    struct stat oldStat {};
    ASSERT_EQ(::stat(old.c_str(), &oldStat), 0);
    std::string askedPath;
    ino_t askedInode = 0;
    const auto refuse = [&](const std::string& path,
                            const struct stat& existing) -> std::optional<PictureError> {
        askedPath = path;
        askedInode = existing.st_ino;
        return PictureError("will not replace '%1': it is wanted", {path});
    };
    try {
        WriteFileSafely(dir.Path(), "out.png", kBytes, refuse);
        ADD_FAILURE() << "replaced";
    } catch (const PictureError& error) {
        EXPECT_EQ(std::string(error.what()), "will not replace '" + old + "': it is wanted");
    }
    EXPECT_EQ(askedPath, old);
    EXPECT_EQ(askedInode, oldStat.st_ino);
    EXPECT_EQ(Contents(old), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.png"});
}

// The check runs while the temporary file is written and not yet renamed: a process that
// removes the temporary files then, as the interrupt's watcher does, leaves the directory
// without it, and the write fails instead of putting anything in place.
TEST(SafeFileTest, RemovingTheTemporaryFilesTakesTheOneInFlight) {
    const ScratchDir dir;
    std::vector<std::string> during, after;
    const auto interrupt = [&](const std::string&,
                               const struct stat&) -> std::optional<PictureError> {
        during = Names(dir.Path());
        const pid_t child = ::fork();
        if (child == 0) {
            RemoveTemporaryFiles();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        after = Names(dir.Path());
        return std::nullopt;
    };
    const std::string old = dir.Write("out.png", {'o', 'l', 'd'});
    EXPECT_THROW(WriteFileSafely(dir.Path(), "out.png", kBytes, interrupt), PictureError);
    ASSERT_EQ(during.size(), 2u);
    EXPECT_TRUE(during[0].starts_with(".velmira-") && during[0].ends_with(".tmp")) << during[0];
    EXPECT_EQ(after, std::vector<std::string>{"out.png"});
    EXPECT_EQ(Contents(old), "old");
}

}  // namespace
}  // namespace velmira::picture
