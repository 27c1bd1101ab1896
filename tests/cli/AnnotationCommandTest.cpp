// Where --annotate writes, and what it leaves behind: each input its own picture under DIR,
// no link followed, no existing file opened, no input replaced, no part-written file after a
// failure or an interrupt.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

extern char** environ;

namespace velmira::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RunDecode;
using testing::RunResult;
using testing::ScratchDir;
using testing::Slurp;

constexpr const char* kSuffix = ".annotated.png";

// A PNG of a version 1-M symbol holding `text`, as libqrencode encodes it.
std::vector<std::uint8_t> SymbolPng(const std::string& text) {
    const auto symbol = testing::EncodeString(text, 1, 'M');
    EXPECT_TRUE(symbol) << text;
    return testing::BmpToPng(testing::DrawSymbol(symbol.value(), testing::Framed(3, 2)));
}

void Put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Runs the program in `cwd` to its end, `input` on its standard input.
RunResult RunIn(const std::string& cwd, const std::vector<std::string>& args,
                const std::vector<std::uint8_t>& input = {}) {
    testing::Streams streams;
    streams.WorkingDirectory = cwd;
    return testing::RunDecodeWith(args, streams, input);
}

std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> lines;
    for (const std::string& line : testing::Lines(out))
        lines.push_back(json::parse(line));
    return lines;
}

// The text read back from an annotated picture; empty when it is no readable symbol.
std::string ReadBack(const fs::path& picture) {
    const auto lines = JsonLines(RunDecode({"--json", picture.string()}).Out);
    return lines.size() == 1 ? lines[0].value("text", "") : "";
}

// Every regular file and link under `dir`, relative to it, sorted.
std::vector<std::string> FilesUnder(const fs::path& dir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_directory(/*follows links*/)) {
            files.push_back(entry.path().lexically_relative(dir).string());
        }
    }
    std::ranges::sort(files);
    return files;
}

bool IsLink(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(AnnotationCommandTest, EveryInputHasItsOwnOutputMirroredUnderDir) {
    // Inputs named relative to the current directory, with "." and ".." in them, found in a
    // walk, outside the current directory, and on standard input.
    const ScratchDir root;
    const fs::path cwd = fs::path(root.Path()) / "work";
    const fs::path outside = fs::path(root.Path()) / "elsewhere";
    Put(cwd / "a/x.png", SymbolPng("alpha"));
    Put(cwd / "b/x.png", SymbolPng("beta"));
    Put(cwd / "c/sub/x.png", SymbolPng("gamma"));
    Put(outside / "x.png", SymbolPng("delta"));
    const auto run = RunIn(cwd,
                           {"--annotate", "out", "--jobs", "3", "a/x.png", "./b/../b/x.png", "c",
                            "../elsewhere/x.png", (outside / "x.png").string(), "-"},
                           SymbolPng("epsilon"));
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err, "");

    // A path that leaves the current directory is mirrored by its absolute path.
    const std::string mirroredOutside = outside.relative_path().string() + "/x.png";
    struct Expected {
        std::string Name;
        std::string Text;
    };
    std::vector<Expected> expected = {{"a/x.png", "alpha"},
                                      {"b/x.png", "beta"},
                                      {"c/sub/x.png", "gamma"},
                                      {mirroredOutside, "delta"},
                                      {"stdin", "epsilon"}};
    std::vector<std::string> names;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.Name);
        EXPECT_EQ(ReadBack(cwd / "out" / (e.Name + kSuffix)), e.Text);
        names.push_back(e.Name + kSuffix);
    }
    std::ranges::sort(names);
    // Nothing else: no shared name, no temporary file, nothing outside DIR.
    EXPECT_EQ(FilesUnder(cwd / "out"), names);
    EXPECT_EQ(FilesUnder(outside), std::vector<std::string>{"x.png"});
}

TEST(AnnotationCommandTest, LinksPlantedUnderDirAreNeverFollowed) {
    const ScratchDir root;
    const fs::path cwd = root.Path();
    Put(cwd / "a/x.png", SymbolPng("alpha"));
    Put(cwd / "b/y.png", SymbolPng("beta"));
    Put(cwd / "victim", {'k', 'e', 'e', 'p'});
    fs::create_directories(cwd / "elsewhere");
    fs::create_directories(cwd / "out/a");
    // At the output's own name, and at a directory the output's path goes through.
    fs::create_symlink(cwd / "victim", cwd / "out/a/x.png.annotated.png");
    fs::create_symlink(cwd / "elsewhere", cwd / "out/b");

    const auto run = RunIn(cwd, {"--json", "--annotate", "out", "a/x.png", "b/y.png"});
    const auto lines = JsonLines(run.Out);
    ASSERT_EQ(lines.size(), 2u) << run.Out;
    EXPECT_FALSE(lines[0].contains("annotationError")) << lines[0];
    EXPECT_EQ(Slurp((cwd / "victim").string()), "keep");
    EXPECT_FALSE(IsLink(cwd / "out/a/x.png.annotated.png"));
    EXPECT_EQ(ReadBack(cwd / "out/a/x.png.annotated.png"), "alpha");

    EXPECT_EQ(lines[1].value("annotationError", ""),
              "cannot create the directory 'out/b': a link is in its place, and it is not "
              "followed");
    EXPECT_TRUE(fs::is_empty(cwd / "elsewhere"));
}

// An output whose name is one of the files read is refused; the input stays as it was.
TEST(AnnotationCommandTest, AnOutputNeverReplacesAnInput) {
    struct Row {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;   // the file that must survive, relative to the current directory
        std::string Victim;  // the file whose annotation would replace it
    };
    const Row rows[] = {
        {"both named", {"x.png", "x.png.annotated.png"}, "x.png.annotated.png", "x.png"},
        {"both found in a walk", {"d"}, "d/x.png.annotated.png", "d/x.png"},
        {"the input named after", {"d/x.png", "d"}, "d/x.png.annotated.png", "d/x.png"},
    };
    // One worker annotates each file before the next is taken; four run ahead of each other.
    for (const char* jobs : {"1", "4"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.Name) + ", --jobs " + jobs);
            const ScratchDir root;
            const fs::path cwd = root.Path();
            const auto other = SymbolPng("other");
            Put(cwd / "x.png", SymbolPng("alpha"));
            Put(cwd / "x.png.annotated.png", other);
            Put(cwd / "d/x.png", SymbolPng("alpha"));
            Put(cwd / "d/x.png.annotated.png", other);
            std::vector<std::string> args{"--json", "--jobs", jobs, "--annotate", "."};
            args.insert(args.end(), row.Args.begin(), row.Args.end());
            const auto run = RunIn(cwd, args);

            const std::string input = Slurp((cwd / row.Input).string());
            EXPECT_EQ(std::vector<std::uint8_t>(input.begin(), input.end()), other);
            bool refused = false;
            for (const json& line : JsonLines(run.Out)) {
                if (line["file"] != row.Victim) continue;
                EXPECT_EQ(line.value("annotationError", ""),
                          "will not replace './" + row.Input + "': it is one of the files read");
                refused = true;
            }
            EXPECT_TRUE(refused) << run.Out;
            // The input itself is annotated beside it.
            EXPECT_EQ(ReadBack(cwd / (row.Input + kSuffix)), "other");
        }
    }
}

TEST(AnnotationCommandTest, AWalkNeverDescendsIntoDir) {
    const ScratchDir root;
    const fs::path cwd = root.Path();
    Put(cwd / "scans/x.png", SymbolPng("alpha"));
    // The second run would find the first run's picture in DIR, inside the folder it walks.
    for (int run = 0; run < 2; ++run) {
        const auto result = RunIn(cwd, {"--json", "--annotate", "scans/out", "scans"});
        EXPECT_EQ(JsonLines(result.Out).size(), 1u) << result.Out;
    }
    EXPECT_EQ(FilesUnder(cwd / "scans/out"), std::vector<std::string>{"scans/x.png.annotated.png"});
}

TEST(AnnotationCommandTest, ManyWorkersWriteEachFolderItsOwnPicture) {
    const ScratchDir root;
    const fs::path cwd = root.Path();
    constexpr int kFolders = 60;
    std::vector<std::string> args{"--jobs", "15", "--annotate", "out"};
    for (int i = 0; i < kFolders; ++i) {
        Put(cwd / ("f" + std::to_string(i)) / "x.png", SymbolPng("folder " + std::to_string(i)));
        args.push_back("f" + std::to_string(i));
    }
    ASSERT_EQ(RunIn(cwd, args).Exit, 0);
    const auto back = JsonLines(RunIn(cwd, {"--json", "out"}).Out);
    ASSERT_EQ(back.size(), static_cast<std::size_t>(kFolders));
    for (const json& line : back) {
        // out/fN/x.png.annotated.png holds "folder N".
        const std::string file = line["file"];
        const std::string folder = file.substr(4, file.find('/', 4) - 4);
        EXPECT_EQ(line.value("text", ""), "folder " + folder.substr(1)) << line;
    }
}

// A write that fails says why and leaves nothing behind, not even its temporary file.
TEST(AnnotationCommandTest, AFailedWriteLeavesNoFile) {
    const std::string longName(245, 'n');
    struct Row {
        const char* Name;
        std::string Dir;    // --annotate's value
        std::string Input;  // relative to the current directory
        std::string Error;
    };
    const Row rows[] = {
        {"DIR is a file", "file", "x.png", "cannot open the directory 'file': Not a directory"},
        {"DIR is below a file", "file/out", "x.png",
         "cannot create the directory 'file/out': Not a directory"},
        {"a file where the mirrored folder goes", "out", "d/x.png",
         "cannot create the directory 'out/d': Not a directory"},
        // The temporary file is made, and renaming it fails.
        {"the output's name too long", "out", longName + ".png",
         "cannot write 'out/" + longName + ".png.annotated.png': File name too long"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const ScratchDir root;
        const fs::path cwd = root.Path();
        Put(cwd / row.Input, SymbolPng("alpha"));
        Put(cwd / "file", {'f'});
        fs::create_directories(cwd / "out");
        Put(cwd / "out/d", {'f'});
        const auto lines = JsonLines(RunIn(cwd, {"--json", "--annotate", row.Dir, row.Input}).Out);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["text"], "alpha");
        EXPECT_EQ(lines[0].value("annotationError", ""), row.Error);
        EXPECT_EQ(FilesUnder(cwd / "out"), std::vector<std::string>{"d"});
        EXPECT_EQ(Slurp((cwd / "file").string()), "f");
    }
}

// Interrupted in the middle of a list that never ends, the reader removes what it was
// writing, clears the progress line and exits with the signal's status.
TEST(AnnotationCommandTest, AnInterruptLeavesNoTemporaryFile) {
    constexpr int kFiles = 40;
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const ScratchDir root;
        const fs::path cwd = root.Path();
        std::string list;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "in/f" + std::to_string(i) + ".png";
            Put(cwd / name, SymbolPng("file " + std::to_string(i)));
            list += name + "\n";
        }
        int in[2], out[2];
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        const std::string err = root.Path() + "/stderr";
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const pid_t pid = testing::StartDecode(
            {"--jobs", "4", "--progress", "--annotate", "out", "--files-from", "-"}, cwd, in[0],
            out[1], errFd);
        ::close(in[0]);
        ::close(out[1]);
        ::close(errFd);
        ASSERT_GT(pid, 0);
        // The list stays open, so the reader is still at work when the signal comes.
        ASSERT_EQ(::write(in[1], list.data(), list.size()), static_cast<ssize_t>(list.size()));
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') {
        }
        ::kill(pid, signal);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "the reader did not stop";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(in[1]);
        ::close(out[0]);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_TRUE(Slurp(err).ends_with("\r\x1b[K")) << json(Slurp(err));
        // What is there is whole: every picture reads back as its own input.
        const auto files = FilesUnder(cwd / "out/in");
        EXPECT_FALSE(files.empty());
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            ASSERT_TRUE(file.ends_with(std::string(".png") + kSuffix));
            const std::string number = file.substr(1, file.find('.') - 1);
            EXPECT_EQ(ReadBack(cwd / "out/in" / file), "file " + number);
        }
    }
}

}  // namespace
}  // namespace velmira::cli
