#include "tests/cli/CommandRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QByteArray>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/BmpBuilder.h"

extern char** environ;

namespace velmira::testing {

using Bytes = std::vector<std::uint8_t>;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

Bytes BmpToPng(const Bytes& bmp, QImage::Format format) {
    QImage image;
    image.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(format).save(&buffer, "PNG");
    return {png.begin(), png.end()};
}

// Runs the program with `args` and `input` on its standard input; no shell in between.
RunResult RunDecode(const std::vector<std::string>& args, const Bytes& input) {
    const ScratchDir io;
    const std::string inPath = io.Write("stdin", input);
    const std::string outPath = io.Path() + "/stdout";
    const std::string errPath = io.Path() + "/stderr";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    std::string program = VELMIRA_DECODE_PROGRAM;
    std::vector<std::string> argStore = args;
    std::vector<char*> argv{program.data()};
    for (std::string& arg : argStore)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    RunResult run;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Out = Slurp(outPath);
    run.Err = Slurp(errPath);
    return run;
}

}  // namespace velmira::testing
