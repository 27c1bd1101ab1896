// velmira-decode on files that are not what they claim: each ends in its own clear message
// and exit status 1, never in a crash.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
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

// A PNG whose header claims side × side RGB pixels, with a few bytes of image data: a reader
// that believes the header before checking it asks for 2.7 GB at 30000.
Bytes PngHeaderOnly(std::uint32_t side) {
    const std::string ihdr =
        BigEndian32(side) + BigEndian32(side) + std::string("\x08\x02\0\0\0", 5);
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
    int Exit = 1;      // 3: a picture read, with nothing in it that could be a symbol
};

// "velmira-decode: FILE: " and the message, as every problem with one file is told.
std::string Told(const std::string& file, const std::string& message) {
    return "velmira-decode: " + file + ": " + message;
}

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
    dir.Write("huge.png", PngHeaderOnly(30000));
    dir.Write("one-pixel.png", WhitePng(1, 1));
    // 16 bits a channel: Qt's PNG reader, whose libpng would complain on stderr itself.
    QImage deep(40, 40, QImage::Format_RGBA64);
    deep.fill(Qt::white);
    const Bytes deepPng = Png(deep);
    dir.Write("truncated-16-bit.png",
              Bytes(deepPng.begin(), deepPng.begin() + static_cast<long>(deepPng.size() / 2)));

    const std::vector<BadFile> cases = {
        {"an empty file", "empty.png", false, "file"},
        {"a missing file", "missing.png", false, "file"},
        {"text with a picture's extension", "text.png", false, "file"},
        {"a truncated PNG", "truncated.png", false, "file"},
        {"a truncated PNG of 16 bits a channel", "truncated-16-bit.png", false, "file"},
        {"a truncated BMP, read directly", "truncated.bmp", true, "file"},
        {"a BMP whose header is larger than the file", "lying.bmp", true, "file"},
        {"a picture 10924 pixels wide", "wide.png", false, "overflow"},
        {"a picture of 30000 x 30000 pixels, refused from its header", "huge.png", false,
         "overflow"},
        {"a 1 x 1 picture", "one-pixel.png", false, "index", 3},
        {"an empty file, read directly", "empty.png", true, "file"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.Path() + "/" + c.Path;
        std::vector<std::string> args{"--classic"};
        if (c.Direct) args.push_back("--direct");
        args.push_back(path);
        const testing::RunResult run = RunDecode(args);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        EXPECT_EQ(run.Out, "");
        // One line of our own, "velmira-decode: FILE: KIND: DETAIL" (a file error's detail
        // alone), and none of Qt's about it.
        const std::string kind = c.Kind;
        const std::string expected = Told(path, kind == "file" ? "" : kind + ": ");
        EXPECT_EQ(run.Err.rfind(expected, 0), 0u) << run.Err;
        EXPECT_EQ(run.Err.find("qt."), std::string::npos) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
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
    const std::string whole =
        dir.Write("whole.bmp", testing::DrawSymbol(*first, testing::Framed(2, 4)));
    const Bytes cutFrom = testing::DrawSymbol(*second, testing::Framed(2, 4));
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
        EXPECT_EQ(run.Err.rfind(Told(args.back(), ""), 0), 0u) << run.Err;
    }
}

// A GIF of 35 bytes whose screen and only image claim 10,000 × 10,000 pixels, with a
// two-colour palette and one LZW code: Qt would take 400 MB and more to decode it.
Bytes HugeGif() {
    const std::string gif = std::string("GIF89a") + std::string("\x10\x27\x10\x27\x80\0\0", 7) +
                            std::string("\0\0\0\xff\xff\xff", 6) +
                            std::string("\x2c\0\0\0\0\x10\x27\x10\x27\0", 10) +
                            std::string("\x02\x02\x4c\x01\0\x3b", 6);
    return {gif.begin(), gif.end()};
}

// A list of files that is no list: a name longer than PATH_MAX, a NUL in a list of lines, or
// bytes without end that name nothing. Each is a usage error naming the line, after the files
// before it are read, and never reads the list to its end nor shows the whole of a long line.
TEST(BadInputTest, AListThatIsNoListOfFilesIsAUsageErrorNamingItsLine) {
    const ScratchDir dir;
    const auto symbol = testing::EncodeString("listed", 1, 'M');
    ASSERT_TRUE(symbol);
    const std::string picture =
        dir.Write("listed.bmp", testing::DrawSymbol(*symbol, testing::Framed(2, 4)));
    const std::string first = picture + "\n";
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    const std::string longest(PATH_MAX, 'a');
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        Bytes Stdin;
        std::string Out;
        std::string Message;  // after "velmira-decode: "
    };
    const Case cases[] = {
        {"/dev/zero as lines",
         {"--files-from", "/dev/zero"},
         {},
         "",
         "the list of files '/dev/zero', line 1: a NUL byte in a name; --null reads a list of "
         "names that end in NUL"},
        {"/dev/zero as NUL-ended names",
         {"-0", "--files-from", "/dev/zero"},
         {},
         "",
         "the list of files '/dev/zero' names no file in 1,048,576 bytes from line 1"},
        {"a NUL in the second line",
         {"--files-from", "-"},
         text(first + std::string("b\0c\n", 4)),
         "listed\n",
         "the list of files '-', line 2: a NUL byte in a name; --null reads a list of names "
         "that end in NUL"},
        {"a line of 16 MiB",
         {"--files-from", "-"},
         text(first + std::string(16 << 20, 'x')),
         "listed\n",
         "the list of files '-', line 2: a name longer than PATH_MAX (4,096 bytes): '" +
             std::string(64, 'x') + "...'"},
        {"a line of PATH_MAX bytes and one",
         {"--files-from", "-"},
         text(first + "\n" + longest + "b\n"),
         "listed\n",
         "the list of files '-', line 3: a name longer than PATH_MAX (4,096 bytes): '" +
             std::string(64, 'a') + "...'"},
        {"blank lines without end",
         {"--files-from", "-"},
         text(first + std::string((1 << 20) + 1, '\n') + picture + "\n"),
         "listed\n",
         "the list of files '-' names no file in 1,048,576 bytes from line 2"},
        {"empty names without end",
         {"-0", "--files-from", "-"},
         text(picture + std::string((1 << 20) + 2, '\0')),
         "listed\n",
         "the list of files '-' names no file in 1,048,576 bytes from line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const testing::RunResult run = RunDecode(c.Args, c.Stdin);
        EXPECT_EQ(run.Exit, 2) << run.Err.substr(0, 500);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, "velmira-decode: " + c.Message + "\nTry 'velmira-decode --help'.\n")
            << run.Err.substr(0, 500);
    }
    // A name of PATH_MAX bytes, a blank stretch just short of the limit: the list goes on.
    const testing::RunResult within = RunDecode(
        {"--files-from", "-"}, text(first + longest + std::string(1 << 20, '\n') + first));
    EXPECT_EQ(within.Exit, 1);
    EXPECT_EQ(within.Out, "listed\nlisted\n");
    EXPECT_EQ(within.Err.rfind(Told(longest, "cannot open the file: "), 0), 0u)
        << within.Err.substr(0, 500);
}

// A PNG whose header claims 10,000 × 10,000 RGB pixels: libspng's road.
// A picture that alone needs more memory than --memory-limit allows is refused from its
// header, before a pixel is decoded, with its size and the limit in the message.
TEST(BadInputTest, APictureOverTheMemoryLimitIsRefusedWithItsSize) {
    const ScratchDir dir;
    ASSERT_EQ(HugeGif().size(), 35u);
    for (const std::string& path :
         {dir.Write("huge.gif", HugeGif()), dir.Write("large.png", PngHeaderOnly(10000))}) {
        SCOPED_TRACE(path);
        const testing::RunResult run = RunDecode({"--memory-limit", "100M", path});
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Err.rfind(Told(path, "the picture of 10,000 × 10,000 px needs"), 0), 0u)
            << run.Err;
        EXPECT_NE(run.Err.find("the memory limit is 104,857,600 bytes"), std::string::npos)
            << run.Err;
    }
}

// A file is weighed by its length before it is read, a stream as it arrives: neither is read
// past 1 GiB, nor past the memory limit when that is smaller.
TEST(BadInputTest, FilesAndStreamsAreReadOnlyUpToTheLimit) {
    const ScratchDir dir;
    const auto sparse = [&](const std::string& name, off_t length) {
        const std::string path = dir.Write(name, {});
        EXPECT_EQ(truncate(path.c_str(), length), 0);
        return path;
    };
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        Bytes Stdin;
        std::string Detail;  // how the error message begins after "velmira-decode: FILE: "
    };
    const Case cases[] = {
        {"a sparse file of 1 GiB and a byte",
         {"--memory-limit", "2G", sparse("big.png", (off_t{1} << 30) + 1)},
         {},
         "the file holds 1,073,741,825 bytes; no picture file over 1 GiB is read"},
        {"a file over the memory limit",
         {"--memory-limit", "1M", sparse("two-mib.png", off_t{2} << 20)},
         {},
         "the file holds 2,097,152 bytes; the memory limit is 1,048,576 bytes"},
        {"a stream without end",
         {"--memory-limit", "1024K", "/dev/zero"},
         {},
         "the data goes on past 1,048,576 bytes; the memory limit is 1,048,576 bytes"},
        {"standard input over the memory limit",
         {"--memory-limit", "64K", "-"},
         Bytes(70000, 0),
         "standard input: the data goes on past 65,536 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const testing::RunResult run = RunDecode(c.Args, c.Stdin);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Err.rfind(Told(c.Args.back(), c.Detail), 0), 0u) << run.Err;
    }
}

// Feeds `content`, `times` over, into the FIFO at `path` once the program opens it, or as
// much as is taken before `ended`. Never blocked, so that a program that ends early cannot
// leave the test waiting.
void FeedFifo(const std::string& path, const Bytes& content, std::size_t times,
              const std::atomic<bool>& ended) {
    // A reader that has gone is told by EPIPE, to this thread alone.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    int fd = -1;
    // Opening a FIFO to write without waiting fails (ENXIO) until a reader has it open.
    while (fd < 0 && !ended) {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) ::poll(nullptr, 0, 20);
    }
    std::size_t at = 0;
    while (times > 0 && !ended) {
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, 50) <= 0) continue;
        const ssize_t put = ::write(fd, content.data() + at, content.size() - at);
        if (put < 0 && errno == EPIPE) break;
        if (put > 0) at += static_cast<std::size_t>(put);
        if (at == content.size()) {
            at = 0;
            --times;
        }
    }
    if (fd >= 0) ::close(fd);
}

// Workers whose pictures do not fit in the budget together take turns: with room for one
// picture at a time, three workers still decode and report every file, in order. So they do
// among a FIFO, read as it comes, and standard input, whose bytes are held to the end.
TEST(BadInputTest, PicturesWaitForTheMemoryBudgetAndAreAllDecoded) {
    const ScratchDir dir;
    const auto picture = [](const std::string& text) {
        const auto symbol = testing::EncodeString(text, 1, 'M');
        if (!symbol) throw std::runtime_error("libqrencode cannot make the symbol");
        // 58 × 58 px: about 47 KB to decode beside its 10 KB, so two never fit in 64 KiB
        // together, nor in 100 KiB beside standard input's.
        return testing::DrawSymbol(*symbol, testing::Framed(2, 4));
    };
    std::vector<std::string> args{"--jobs", "3", "--memory-limit", "64K"};
    std::string expected;
    for (const std::string text : {"one", "two", "three", "four"}) {
        args.push_back(dir.Write(text + ".bmp", picture(text)));
        expected += text + "\n";
    }
    const testing::RunResult run = RunDecode(args);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, expected);

    const std::string fifo = dir.Path() + "/fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> ended = false;
    std::jthread feeder([&] { FeedFifo(fifo, picture("fifo"), 1, ended); });
    const testing::RunResult mixed = RunDecode({"--jobs", "4", "--memory-limit", "100K", args[4],
                                                fifo, args[5], "-", args[6], "-", args[7]},
                                               picture("stdin"));
    ended = true;
    EXPECT_EQ(mixed.Exit, 0) << mixed.Err;
    EXPECT_EQ(mixed.Out, "one\nfifo\ntwo\nstdin\nthree\nstdin\nfour\n");
}

// What a worker's reader keeps from one picture (its inflated rows, the decoder's grids) is
// charged beside the next: with room for one large picture alone, two of them one after the
// other on one worker are both read, the second after the reader has let go of the first's.
TEST(BadInputTest, WhatAReaderKeepsNeverKeepsTheNextPictureOut) {
    const ScratchDir dir;
    const auto symbol = testing::EncodeString("kept between files", 3, 'M');
    ASSERT_TRUE(symbol.has_value());
    // 29 + 8 modules of 12 px: 444 × 444 px, about 1.5 MB to decode; two never fit in 2 MiB.
    const QImage bmp = QImage::fromData(testing::DrawSymbol(*symbol, testing::Framed(12, 4)));
    ASSERT_FALSE(bmp.isNull());
    const std::string png = dir.Write("large.png", Png(bmp.convertToFormat(QImage::Format_RGB888)));
    const testing::RunResult run =
        RunDecode({"--jobs", "1", "--memory-limit", "2M", png, png, png});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "kept between files\nkept between files\nkept between files\n");
}

// The bytes of the files in flight count against --memory-limit as they are read: five
// streams of 200 MiB on five workers, with room for one at a time, are read one after another,
// and the program's peak stays near one of them, where all five at once would take 1,000 MiB.
TEST(BadInputTest, StreamsBeingReadStayWithinTheMemoryLimit) {
    const ScratchDir dir;
    std::vector<std::string> args{"--jobs", "5", "--memory-limit", "300M"};
    for (int k = 0; k < 5; ++k) {
        args.push_back(dir.Path() + "/stream" + std::to_string(k));
        ASSERT_EQ(mkfifo(args.back().c_str(), 0600), 0);
    }
    const Bytes mebibyte(std::size_t{1} << 20, 0);
    std::atomic<bool> ended = false;
    std::vector<std::jthread> feeders;
    for (std::size_t k = 4; k < args.size(); ++k)
        feeders.emplace_back([&, path = args[k]] { FeedFifo(path, mebibyte, 200, ended); });
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const std::string errPath = dir.Path() + "/stderr";
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int pid = testing::StartDecode(args, dir.Path(), in, in, err);
    ::close(in);
    ::close(err);
    ASSERT_GT(pid, 0);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    ended = true;
    feeders.clear();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    // Each stream is read whole and fails as the picture it is not, none for want of memory.
    const std::vector<std::string> errors = testing::Lines(testing::Slurp(errPath));
    ASSERT_EQ(errors.size(), 5u) << testing::Slurp(errPath);
    for (std::size_t k = 0; k < errors.size(); ++k) {
        EXPECT_EQ(errors[k].rfind(Told(args[4 + k], ""), 0), 0u) << errors[k];
        EXPECT_EQ(errors[k].find("data goes on past"), std::string::npos) << errors[k];
    }
    // ru_maxrss is in KiB: the limit, with room for the program itself.
    EXPECT_LT(usage.ru_maxrss, (300 + 150) << 10);
}

TEST(BadInputTest, AMemoryLimitIsAPositiveNumberOfBytes) {
    for (const char* value :
         {"0", "12X", "", "1.5G", "-1", "99999999999999999999", "18014398509481984G"}) {
        SCOPED_TRACE(value);
        const testing::RunResult run = RunDecode({"--memory-limit", value, "x.png"});
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Err.rfind("velmira-decode: --memory-limit takes a number of bytes", 0), 0u)
            << run.Err;
    }
}

// A FIFO named on the command line is read like standard input, to its end.
TEST(BadInputTest, AFifoNamedOnTheCommandLineIsRead) {
    const ScratchDir dir;
    const std::string fifo = dir.Path() + "/picture.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto symbol = testing::EncodeString("through a FIFO", 1, 'M');
    ASSERT_TRUE(symbol);
    const Bytes bmp = testing::DrawSymbol(*symbol, testing::Framed(2, 4));
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        std::size_t done = 0;
        while (done < bmp.size()) {
            const ssize_t n = write(fd, bmp.data() + done, bmp.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(fd);
    });
    const testing::RunResult run = RunDecode({fifo});
    // Should the reader never have opened the FIFO, this lets the writer go.
    const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (unblock >= 0) close(unblock);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "through a FIFO\n");
}

TEST(BadInputTest, AnUnreadableFileIsAFileError) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const ScratchDir dir;
    const std::string path = dir.Write("locked.png", WhitePng(8, 8));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const testing::RunResult run = RunDecode({path});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err.rfind(Told(path, "cannot open the file: "), 0), 0u) << run.Err;
}

}  // namespace
}  // namespace velmira::cli
