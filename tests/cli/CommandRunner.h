#pragma once

// velmira-decode run as a child process, with no shell in between, and the pictures it reads.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace velmira::testing {

struct RunResult {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

std::string Slurp(const std::string& path);
std::vector<std::string> Lines(const std::string& text);

// A BMP file's picture as a PNG file with pixels of `format`, as Qt writes it.
std::vector<std::uint8_t> BmpToPng(const std::vector<std::uint8_t>& bmp,
                                   QImage::Format format = QImage::Format_RGB32);

// Runs the program with `args` and `input` on its standard input.
RunResult RunDecode(const std::vector<std::string>& args,
                    const std::vector<std::uint8_t>& input = {});

// Standard streams other than the files RunDecode reads back.
struct Streams {
    enum class Target {
        File,        // a file read back into Out or Err
        Terminal,    // a pseudo-terminal in raw mode; what it shows goes into Out or Err
        Pipe,        // a pipe drained as the program writes; stdout only
        ClosedPipe,  // a pipe whose reader has gone; stdout only
        Path,        // OutPath opened for writing, such as /dev/full; stdout only
        Closed,      // no descriptor at all, as after `>&-`
    };
    Target Out = Target::File;
    Target Err = Target::File;
    std::string OutPath;
    bool StdinClosed = false;      // as after `<&-`; the input is not given then
    bool IgnoreSigpipe = false;    // as after `trap '' PIPE` in the shell; else SIGPIPE's default
    std::string WorkingDirectory;  // where the program runs; empty: the test's own
    // The locale variables the program gets, "NAME=value"; those of the test's own
    // environment (LC_ALL, LC_MESSAGES, LANG) never reach it, so it speaks English by default.
    std::vector<std::string> Locale = {"LANG=C"};
    // Other variables, "NAME=value", in place of the test's own of that name.
    std::vector<std::string> Environment;
    // The program run; empty: the build's velmira-decode.
    std::string Program;
};

// Runs the program as RunDecode does, its streams set up as `streams` say. A program ended by
// a signal gives an Exit of 128 and the signal's number, as a shell tells it.
RunResult RunDecodeWith(const std::vector<std::string>& args, const Streams& streams,
                        const std::vector<std::uint8_t>& input = {});

// Starts the program in `cwd` with these descriptors as its standard streams and returns at
// once, for a test that acts on it while it runs; -1 when it cannot start.
int StartDecode(const std::vector<std::string>& args, const std::string& cwd, int in, int out,
                int err);

}  // namespace velmira::testing
