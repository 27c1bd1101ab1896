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

}  // namespace velmira::testing
