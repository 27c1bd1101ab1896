// velmira-decode over batches: directories walked, lists of files, workers and the progress
// line, over pictures of symbols made by libqrencode.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Lines;
using testing::RunDecode;
using testing::RunDecodeWith;
using testing::RunResult;
using testing::Streams;

using Bytes = std::vector<std::uint8_t>;

Bytes SymbolBmp(const std::string& text) {
    const auto symbol = testing::EncodeString(text, 1, 'M');
    if (!symbol) throw std::runtime_error("libqrencode did not make the test symbol");
    return testing::DrawSymbol(*symbol, testing::Framed(3, 4));
}

Bytes Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// "file" and "text" of each JSON line, in order.
std::vector<std::pair<std::string, std::string>> FilesAndTexts(const std::string& out) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const std::string& line : Lines(out)) {
        const json report = json::parse(line);
        got.emplace_back(report["file"], report["text"].is_string() ? report["text"] : "");
    }
    return got;
}

// A tree of pictures and other files, made once for all tests:
//   tree/a-b.bmp  tree/a/x.bmp  tree/a/notes.txt  tree/a/fake.png (text)  tree/b.png
//   tree/sub/deeper/picture (a BMP without an extension)  tree/sub/empty/
//   tree/link -> ../outside (a directory with a picture)  tree/sub/again.bmp -> ../b.png
class Tree {
public:
    Tree() : root_(scratch_.Path() + "/tree") {
        Put("tree/a-b.bmp", SymbolBmp("A-B"));
        Put("tree/a/x.bmp", SymbolBmp("A X"));
        Put("tree/a/notes.txt", Text("notes\n"));
        Put("tree/a/fake.png", Text("not a picture at all\n"));
        Put("tree/b.png", testing::BmpToPng(SymbolBmp("B")));
        Put("tree/sub/deeper/picture", SymbolBmp("DEEP"));
        fs::create_directories(root_ + "/sub/empty");
        Put("outside/o.bmp", SymbolBmp("OUTSIDE"));
        fs::create_directory_symlink("../outside", root_ + "/link");
        fs::create_symlink("../b.png", root_ + "/sub/again.bmp");
        Put("words/readme.txt", Text("no picture here\n"));
        fs::create_directories(scratch_.Path() + "/nothing");
    }
    // Writes a file below the tree's scratch directory; returns its path.
    std::string Put(const std::string& name, const Bytes& bytes) const {
        fs::create_directories(fs::path(scratch_.Path() + "/" + name).parent_path());
        return scratch_.Write(name, bytes);
    }
    static const Tree& Get() {
        static const Tree tree;
        return tree;
    }
    const std::string& Root() const { return root_; }
    std::string In(const std::string& name) const { return scratch_.Path() + "/" + name; }
    // The pictures of the tree in sorted path order, with their texts.
    std::vector<std::pair<std::string, std::string>> Pictures(const std::string& root) const {
        return {{root + "/a-b.bmp", "A-B"},
                {root + "/a/x.bmp", "A X"},
                {root + "/b.png", "B"},
                {root + "/sub/again.bmp", "B"},
                {root + "/sub/deeper/picture", "DEEP"}};
    }

private:
    testing::ScratchDir scratch_;
    std::string root_;
};

TEST(BatchCommandTest, ADirectoryGivesItsPicturesInSortedPathOrder) {
    const Tree& tree = Tree::Get();
    for (const std::string& root : {tree.Root(), tree.Root() + "/"}) {
        SCOPED_TRACE(root);
        const RunResult run = RunDecode({"--json", root});
        EXPECT_EQ(run.Exit, 0);
        EXPECT_EQ(run.Err, "");
        // A trailing slash is not doubled in the paths.
        EXPECT_EQ(FilesAndTexts(run.Out), tree.Pictures(tree.Root()));
    }
    // Plain mode prints the same texts, each file reported as if it had been named.
    std::vector<std::string> named;
    for (const auto& [file, text] : tree.Pictures(tree.Root()))
        named.push_back(file);
    EXPECT_EQ(RunDecode({tree.Root()}).Out, "A-B\nA X\nB\nB\nDEEP\n");
    EXPECT_EQ(RunDecode({tree.Root()}).Out, RunDecode(named).Out);
}

TEST(BatchCommandTest, ADirectoryWithoutAPictureIsAnErrorForThatArgument) {
    const Tree& tree = Tree::Get();
    const std::string picture = tree.Root() + "/b.png";
    struct Case {
        std::vector<std::string> Args;
        std::string Out;
        std::string Err;
    };
    const Case cases[] = {
        {{tree.In("words"), picture},
         "B\n",
         "velmira-decode: " + tree.In("words") + ": no picture in the directory\n"},
        {{picture, tree.In("nothing")},
         "B\n",
         "velmira-decode: " + tree.In("nothing") + ": no picture in the directory\n"},
        // A link to a directory, named as a FILE, is walked: the user named it.
        {{tree.Root() + "/link"}, "OUTSIDE\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const RunResult run = RunDecode(c.Args);
        EXPECT_EQ(run.Exit, c.Err.empty() ? 0 : 1);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }
    // JSON lists nothing for the directory; the message is on stderr alone.
    const RunResult run = RunDecode({"--json", tree.In("words")});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("no picture in the directory"), std::string::npos);
}

TEST(BatchCommandTest, FilesFromReadsNamesByLineOrByNul) {
    const Tree& tree = Tree::Get();
    const std::string a = tree.Root() + "/a/x.bmp";
    const std::string b = tree.Root() + "/b.png";
    // A name with a newline in it can only come through a NUL-separated list.
    const std::string odd = tree.Put("line\nbreak.bmp", SymbolBmp("ODD"));
    const std::string listFile = tree.Put("list.txt", Text(b + "\n\n" + a + "\n"));
    const std::string nulFile = tree.Put("list.nul", Text(odd + '\0' + b + '\0'));
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::string Stdin;
        std::vector<std::pair<std::string, std::string>> Want;
    };
    const Case cases[] = {
        {"lines in a file, a blank one ignored",
         {"--files-from", listFile},
         "",
         {{b, "B"}, {a, "A X"}}},
        {"lines on stdin, the last without a newline",
         {"--files-from", "-"},
         a + "\n\n" + b,
         {{a, "A X"}, {b, "B"}}},
        {"NUL on stdin",
         {"--files-from=-", "-0"},
         odd + '\0' + a + '\0',
         {{odd, "ODD"}, {a, "A X"}}},
        {"NUL in a file", {"--null", "--files-from", nulFile}, "", {{odd, "ODD"}, {b, "B"}}},
        {"named FILEs come first",
         {"--files-from", listFile, a},
         "",
         {{a, "A X"}, {b, "B"}, {a, "A X"}}},
        // A list made on Windows: the CR is part of the name, and no such file exists.
        {"a CR before the newline is kept", {"--files-from", "-"}, a + "\r\n", {{a + "\r", ""}}},
        {"a list naming a directory does not walk it",
         {"--files-from", "-"},
         tree.Root() + "\n",
         {{tree.Root(), ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const RunResult run = RunDecode(args, Text(c.Stdin));
        EXPECT_EQ(FilesAndTexts(run.Out), c.Want);
    }
}

TEST(BatchCommandTest, ABadListOrWorkerCountIsAUsageError) {
    const Tree& tree = Tree::Get();
    const std::string b = tree.Root() + "/b.png";
    const std::vector<std::string> cases[] = {
        {"--files-from", tree.In("missing.txt")},
        {"--files-from", tree.Root()},
        {"--files-from"},
        {"--files-from", "-", "-"},
        {"--files-from", "-", "--files-from", "-"},
        {"--jobs", "0", b},
        {"--jobs", "-1", b},
        {"--jobs", "two", b},
        {"--jobs=", b},
        {"--jobs", "1025", b},
        {"--byte-encoding", "latin1", b},
        {"--byte-encoding"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult run = RunDecode(args);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("Try 'velmira-decode --help'."), std::string::npos) << run.Err;
    }
    // A list on standard input that the caller closed (`<&-`) cannot be read at all.
    Streams closedInput;
    closedInput.StdinClosed = true;
    const RunResult run = RunDecodeWith({"--files-from", "-"}, closedInput);
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("standard input is closed"), std::string::npos) << run.Err;
}

TEST(BatchCommandTest, AnEmptyListIsAnError) {
    const Tree& tree = Tree::Get();
    const std::string b = tree.Root() + "/b.png";
    const std::string empty = tree.Put("empty-list.txt", {});
    const std::string blank = tree.Put("blank-list.txt", Text("\n\n"));
    struct Case {
        std::vector<std::string> Args;
        std::string Stdin;
        std::string Out;
    };
    const Case cases[] = {
        {{"--files-from", empty}, "", ""},
        {{"--files-from", blank}, "", ""},
        {{"--files-from", "-"}, "", ""},
        {{"--files-from", "-", "-0"}, std::string(2, '\0'), ""},
        // Files named beside it are still read.
        {{"--files-from", empty, b}, "", "B\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const RunResult run = RunDecode(c.Args, Text(c.Stdin));
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, "velmira-decode: no FILE in the list\n");
    }
}

TEST(BatchCommandTest, OneWorkerAndManyGiveTheSameReport) {
    const Tree& tree = Tree::Get();
    // Many more files than the workers' window: every seventh a failure, and last "-", the
    // standard input, empty here and so an error of its own.
    const auto pictures = tree.Pictures(tree.Root());
    std::string list;
    for (int k = 0; k < 2000; ++k) {
        list +=
            k % 7 == 3 ? tree.Root() + "/a/notes.txt" : pictures[(k * 3) % pictures.size()].first;
        list += '\n';
    }
    list += "-\n";
    const std::string listFile = tree.Put("long-list.txt", Text(list));
    for (const char* mode : {"--json", "--direct"}) {
        SCOPED_TRACE(mode);
        const RunResult many = RunDecode({mode, "--files-from", listFile});
        const RunResult one = RunDecode({mode, "--jobs", "1", "--files-from", listFile});
        const RunResult four = RunDecode({mode, "--jobs=4", "--files-from", listFile});
        EXPECT_EQ(many.Exit, 1);
        EXPECT_EQ(Lines(many.Out).size() + Lines(many.Err).size(), 2001u);
        EXPECT_EQ(one.Out, many.Out);
        EXPECT_EQ(one.Err, many.Err);
        EXPECT_EQ(four.Out, many.Out);
    }
}

// Regular files under `dir`, at any depth.
std::size_t FilesUnder(const std::string& dir) {
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files += entry.is_regular_file() ? 1 : 0;
    return files;
}

TEST(BatchCommandTest, AClosedPipeStopsTheBatchQuietly) {
    const Tree& tree = Tree::Get();
    // Files of their own names, so that each gets an annotated picture of its own.
    const Bytes picture = SymbolBmp("PIPE");
    std::string list;
    for (int k = 0; k < 60; ++k)
        list += tree.Put("pipe/" + std::to_string(k) + ".bmp", picture) + "\n";
    const std::string listFile = tree.Put("pipe-list.txt", Text(list));
    // A failure first, so that the progress line is drawn before stdout is written.
    const std::string failingFirst =
        tree.Put("pipe-list-2.txt", Text(tree.Root() + "/a/notes.txt\n" + list));
    Streams closed;
    closed.Out = Streams::Target::ClosedPipe;
    // As `velmira-decode ... | head -1`: SIGPIPE ends the program, as it does any other, but
    // only once the progress line is cleared.
    RunResult run = RunDecodeWith({"--progress", "--files-from", failingFirst}, closed);
    EXPECT_EQ(run.Exit, 128 + SIGPIPE);
    EXPECT_NE(run.Err.find("pictures"), std::string::npos) << run.Err;
    EXPECT_TRUE(run.Err.ends_with("\r\x1b[K")) << run.Err;

    // With SIGPIPE ignored the first failed write stops it the same way, with status 1 and no
    // word: the one worker takes no file after the one whose report could not be written.
    closed.IgnoreSigpipe = true;
    for (const char* mode : {"--json", "--explain", "--direct"}) {
        SCOPED_TRACE(mode);
        const testing::ScratchDir annotations;
        run = RunDecodeWith({mode, "--progress", "--jobs", "1", "--annotate", annotations.Path(),
                             "--files-from", listFile},
                            closed);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(run.Err.empty() || run.Err.ends_with("\r\x1b[K")) << run.Err;
        EXPECT_EQ(run.Err.find('\n'), std::string::npos) << run.Err;
        EXPECT_EQ(FilesUnder(annotations.Path()), 1u);
    }
}

// Auto mode, as a person at a terminal runs it with stdout piped to another program.
TEST(BatchCommandTest, TheProgressLineIsDrawnOnAStderrTerminal) {
    const Tree& tree = Tree::Get();
    std::string list;
    for (int k = 0; k < 40; ++k)
        list += tree.Pictures(tree.Root())[k % 5].first + "\n";
    const std::string listFile = tree.Put("terminal-list.txt", Text(list));
    Streams terminal;
    terminal.Err = Streams::Target::Terminal;
    terminal.Out = Streams::Target::Pipe;
    const RunResult run =
        RunDecodeWith({"--json", "--jobs", "4", "--files-from", listFile}, terminal);
    EXPECT_EQ(run.Exit, 0);
    EXPECT_NE(run.Err.find("\rvelmira-decode: "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("/40 pictures"), std::string::npos) << run.Err;
    EXPECT_TRUE(run.Err.ends_with("\r\x1b[K")) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 40u) << run.Out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const json report = json::parse(lines[k]);
        EXPECT_EQ(report["file"], tree.Pictures(tree.Root())[k % 5].first);
    }
    // --no-progress keeps the terminal clear.
    const RunResult off =
        RunDecodeWith({"--json", "--no-progress", "--files-from", listFile}, terminal);
    EXPECT_EQ(off.Err, "");
    EXPECT_EQ(off.Out, run.Out);
}

TEST(BatchCommandTest, TheProgressLineStaysOffStdout) {
    const Tree& tree = Tree::Get();
    const RunResult quiet = RunDecode({"--json", tree.Root()});
    const RunResult shown = RunDecode({"--json", "--progress", tree.Root()});
    const RunResult off = RunDecode({"--json", "--progress", "--no-progress", tree.Root()});
    // Here stderr is no terminal: without --progress nothing is drawn.
    EXPECT_EQ(quiet.Err, "");
    EXPECT_EQ(off.Err, "");
    EXPECT_EQ(shown.Out, quiet.Out);
    EXPECT_EQ(shown.Exit, quiet.Exit);
    // One line redrawn in place, never a new line, and cleared at the end.
    EXPECT_NE(shown.Err.find("pictures"), std::string::npos) << shown.Err;
    EXPECT_EQ(shown.Err.find('\n'), std::string::npos) << shown.Err;
    EXPECT_TRUE(shown.Err.ends_with("\r\x1b[K")) << shown.Err;
}

}  // namespace
}  // namespace velmira::cli
