// velmira-decode on files that are not what they claim: each ends in its own clear message
// and exit status 1, never in a crash.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::cli {
namespace {

using testing::PatchLe32;
using testing::RunDecode;
using testing::ScratchDir;

using Bytes = std::vector<std::uint8_t>;

Bytes Png(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {png.begin(), png.end()};
}

Bytes WhitePng(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    return Png(image);
}

// CRC-32 of PNG chunks (ISO/IEC 15948, Annex D).
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<std::uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + type + data +
           BigEndian32(Crc32(type + data));
}

// A PNG whose header claims 30000 × 30000 RGB pixels, with a few bytes of image data: a
// reader that believes the header before checking it asks for 2.7 GB.
Bytes HugePngHeader() {
    const std::string ihdr =
        BigEndian32(30000) + BigEndian32(30000) + std::string("\x08\x02\0\0\0", 5);
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) +
                            Chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
                            Chunk("IEND", "");
    return {png.begin(), png.end()};
}

Bytes WhiteBmp(int width, int height) {
    return testing::MakeBmp24(width, height, [](int, int) { return testing::kWhite; });
}

struct BadFile {
    const char* Name;
    std::string Path;  // relative to the scratch directory, or absolute
    bool Direct;
    const char* Kind;  // the error kind reported
};

TEST(BadInputTest, EveryBadFileGetsItsOwnErrorAndExitStatusOne) {
    const ScratchDir dir;
    const Bytes png = WhitePng(8, 8);
    Bytes truncatedBmp = WhiteBmp(40, 40);
    truncatedBmp.resize(truncatedBmp.size() / 2);
    Bytes lyingBmp = WhiteBmp(2, 2);
    PatchLe32(lyingBmp, 18, 20000);
    PatchLe32(lyingBmp, 22, 20000);
    dir.Write("empty.png", {});
    dir.Write("text.png", {'h', 'e', 'l', 'l', 'o', '\n'});
    dir.Write("truncated.png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
    dir.Write("truncated.bmp", truncatedBmp);
    dir.Write("lying.bmp", lyingBmp);
    dir.Write("wide.png", WhitePng(10924, 2));
    dir.Write("huge.png", HugePngHeader());
    dir.Write("one-pixel.png", WhitePng(1, 1));

    const std::vector<BadFile> cases = {
        {"an empty file", "empty.png", false, "file"},
        {"a missing file", "missing.png", false, "file"},
        {"text with a picture's extension", "text.png", false, "file"},
        {"a truncated PNG", "truncated.png", false, "file"},
        {"a truncated BMP, read directly", "truncated.bmp", true, "file"},
        {"a BMP whose header is larger than the file", "lying.bmp", true, "file"},
        {"a picture 10924 pixels wide", "wide.png", false, "overflow"},
        {"a picture of 30000 x 30000 pixels, refused from its header", "huge.png", false,
         "overflow"},
        {"a 1 x 1 picture", "one-pixel.png", false, "index"},
        {"an empty file, read directly", "empty.png", true, "file"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.Path() + "/" + c.Path;
        std::vector<std::string> args;
        if (c.Direct) args.push_back("--direct");
        args.push_back(path);
        const testing::RunResult run = RunDecode(args);
        EXPECT_EQ(run.Exit, 1) << run.Err;
        EXPECT_EQ(run.Out, "");
        // One line of our own, "FILE: error: KIND: DETAIL", and none of Qt's about it.
        const std::string expected = path + ": error: " + c.Kind + ": ";
        EXPECT_EQ(run.Err.rfind(expected, 0), 0u) << run.Err;
        EXPECT_EQ(run.Err.find("qt."), std::string::npos) << run.Err;
    }
}

// A picture whose data ends early, read by one worker straight after a whole picture of the
// same size: its missing rows must not be filled from the memory the first one left behind.
// On every road it is a file error of its own, and the first picture's text is printed once.
TEST(BadInputTest, ATruncatedPictureNeverTakesTheTextOfThePictureBefore) {
    const ScratchDir dir;
    const auto first = testing::EncodeString("first picture", 1, 'M');
    const auto second = testing::EncodeString("second picture", 1, 'M');
    ASSERT_TRUE(first && second);
    // 2 px a module: a picture small enough for the allocator to hand its memory on.
    const std::string whole = dir.Write("whole.bmp", testing::RenderSymbolBmp(*first, 2, 4));
    const Bytes cutFrom = testing::RenderSymbolBmp(*second, 2, 4);
    struct Case {
        const char* Name;
        std::size_t Length;  // of the cut picture
        bool Direct;
        bool FromStdin;
    };
    const std::size_t half = cutFrom.size() / 2;
    const Case cases[] = {
        {"100 bytes", 100, false, false},
        {"half", half, false, false},
        {"all but the last rows", cutFrom.size() - 400, false, false},
        {"100 bytes, standard input", 100, false, true},
        {"half, standard input", half, false, true},
        {"half, read directly", half, true, false},
        {"half, read directly from standard input", half, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes cut(cutFrom.begin(), cutFrom.begin() + static_cast<long>(c.Length));
        const std::string cutPath = dir.Write("cut.bmp", cut);
        std::vector<std::string> args{"--jobs", "1", "--strict"};
        if (c.Direct) args.push_back("--direct");
        args.push_back(whole);
        args.push_back(c.FromStdin ? "-" : cutPath);
        const testing::RunResult run = RunDecode(args, c.FromStdin ? cut : Bytes{});
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Out, "first picture\n");
        EXPECT_EQ(run.Err.rfind(args.back() + ": error: file: ", 0), 0u) << run.Err;
    }
}

TEST(BadInputTest, AnUnreadableFileIsAFileError) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const ScratchDir dir;
    const std::string path = dir.Write("locked.png", WhitePng(8, 8));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const testing::RunResult run = RunDecode({path});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err.rfind(path + ": error: file: ", 0), 0u) << run.Err;
}

}  // namespace
}  // namespace velmira::cli
