// velmira-decode's Qt and poppler come from its module, loaded from beside the program the
// first time a file needs them: a plain picture reads without them, and a program without its
// module still reads every picture that does not need it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DocumentDrawing.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/SymbolFactory.h"

namespace velmira {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::ScratchDir;
using Bytes = std::vector<std::uint8_t>;

// A PNG of a version 1-M symbol holding `text`, as libqrencode encodes it.
Bytes SymbolPng(const std::string& text) {
    const auto symbol = testing::EncodeString(text, 1, 'M');
    EXPECT_TRUE(symbol) << text;
    return testing::BmpToPng(testing::DrawSymbol(symbol.value(), testing::Framed(3, 2)));
}

// An SVG document of a version 2-M symbol holding `text`, 4 user units a module.
Bytes SymbolSvg(const std::string& text) {
    const std::string svg = testing::WriteSvg(testing::Encode(text, 2, 'M'), 4);
    return Bytes(svg.begin(), svg.end());
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     std::vector<std::string> environment = {}) {
    testing::Streams streams;
    streams.Program = program;
    streams.Environment = std::move(environment);
    return testing::RunDecodeWith(args, streams);
}

// The build's program copied into `dir`, with or without a module beside it.
enum class Module { Missing, NotALibrary, Built };

std::string ProgramIn(const ScratchDir& dir, Module module) {
    const fs::path program = fs::path(dir.Path()) / "velmira-decode";
    fs::copy_file(VELMIRA_DECODE_PROGRAM, program);
    const fs::path beside = fs::path(dir.Path()) / fs::path(VELMIRA_QT_MODULE).filename();
    switch (module) {
        case Module::Missing:
            break;
        case Module::NotALibrary:
            dir.Write(beside.filename().string(), Bytes{'n', 'o', 't', ' ', 'E', 'L', 'F', '\n'});
            break;
        case Module::Built:
            fs::copy_file(VELMIRA_QT_MODULE, beside);
            break;
    }
    return program;
}

TEST(QtModuleCommandTest, WithoutItsModuleOnlyTheFilesThatNeedQtFail) {
    const ScratchDir files;
    const std::string first = files.Write("first.png", SymbolPng("FIRST PICTURE"));
    const std::string document = files.Write("label.svg", SymbolSvg("IN A DOCUMENT"));
    const std::string last = files.Write("last.png", SymbolPng("LAST PICTURE"));
    const std::string failed =
        "velmira-decode: " + document + ": cannot load the Qt module that reads this file: ";
    struct Case {
        Module Beside;
        int Exit;
        std::string Out;
        bool DocumentFails;
    };
    const Case cases[] = {
        {Module::Missing, 1, "FIRST PICTURE\nLAST PICTURE\n", true},
        {Module::NotALibrary, 1, "FIRST PICTURE\nLAST PICTURE\n", true},
        {Module::Built, 0, "FIRST PICTURE\nIN A DOCUMENT\nLAST PICTURE\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Beside));
        const ScratchDir dir;
        const RunResult run = RunProgram(ProgramIn(dir, c.Beside), {first, document, last});
        EXPECT_EQ(run.Exit, c.Exit);
        EXPECT_EQ(run.Out, c.Out);
        if (c.DocumentFails) {
            const std::vector<std::string> lines = testing::Lines(run.Err);
            ASSERT_EQ(lines.size(), 1u) << run.Err;
            EXPECT_TRUE(lines[0].starts_with(failed)) << lines[0];
        } else {
            EXPECT_EQ(run.Err, "");
        }
    }
}

// The dynamic loader's own account of the libraries it loads and starts.
bool StartsQt(const RunResult& run) {
    for (const std::string& line : testing::Lines(run.Err)) {
        if (line.find("calling init:") != std::string::npos &&
            line.find("libQt6") != std::string::npos)
            return true;
    }
    return false;
}

TEST(QtModuleCommandTest, APlainPictureNeverLoadsQt) {
    const ScratchDir files;
    const std::string picture = files.Write("plain.png", SymbolPng("NO QT HERE"));
    const std::string document = files.Write("label.svg", SymbolSvg("QT FOR THIS"));
    const std::vector<std::string> traced = {"LD_DEBUG=libs"};

    const RunResult version = RunProgram(VELMIRA_DECODE_PROGRAM, {"--version"}, traced);
    EXPECT_EQ(version.Exit, 0);
    EXPECT_FALSE(StartsQt(version));

    const RunResult plain = RunProgram(VELMIRA_DECODE_PROGRAM, {picture}, traced);
    EXPECT_EQ(plain.Exit, 0);
    EXPECT_EQ(plain.Out, "NO QT HERE\n");
    EXPECT_FALSE(StartsQt(plain));

    const RunResult svg = RunProgram(VELMIRA_DECODE_PROGRAM, {document}, traced);
    EXPECT_EQ(svg.Exit, 0);
    EXPECT_EQ(svg.Out, "QT FOR THIS\n");
    EXPECT_TRUE(StartsQt(svg)) << "the trace no longer shows Qt being loaded";
}

}  // namespace
}  // namespace velmira
