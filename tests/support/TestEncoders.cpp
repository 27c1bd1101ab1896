#include "tests/support/TestEncoders.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <cctype>
#include <sstream>

namespace velmira::testing {

namespace {

constexpr int kToolMilliseconds = 60'000;

}  // namespace

std::optional<std::vector<std::uint8_t>> RunTool(const std::string& program,
                                                 const std::vector<std::string>& args,
                                                 const std::vector<std::uint8_t>& input) {
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    QProcess process;
    process.start(QString::fromStdString(program), list);
    if (!process.waitForStarted(kToolMilliseconds)) return std::nullopt;
    if (!input.empty()) {
        process.write(reinterpret_cast<const char*>(input.data()),
                      static_cast<qint64>(input.size()));
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    const QByteArray out = process.readAllStandardOutput();
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

std::optional<SymbolModules> ZintQrCode(const std::string& text, int version, int level) {
    const auto dump = RunTool("zint", {"-b", "58", "--vers=" + std::to_string(version),
                                       "--secure=" + std::to_string(level), "--dump", "-d", text});
    if (!dump) return std::nullopt;
    // One line a row of modules, in hexadecimal digits, 8 modules a pair, the first module
    // the most significant bit.
    std::vector<std::vector<int>> rows;
    std::istringstream lines(std::string(dump->begin(), dump->end()));
    for (std::string line; std::getline(lines, line);) {
        std::vector<int> bits;
        for (const char ch : line) {
            if (!std::isxdigit(static_cast<unsigned char>(ch))) continue;
            const int nibble = std::stoi(std::string(1, ch), nullptr, 16);
            for (int b = 3; b >= 0; --b)
                bits.push_back((nibble >> b) & 1);
        }
        if (!bits.empty()) rows.push_back(std::move(bits));
    }
    const int side = static_cast<int>(rows.size());
    if (side != 17 + 4 * version) return std::nullopt;
    for (const auto& row : rows) {
        if (static_cast<int>(row.size()) < side) return std::nullopt;
    }
    return SymbolModules(side, side, [&](int col, int row) {
        return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] != 0;
    });
}

const char* ResamplingName(Resampling resampling) {
    switch (resampling) {
        case Resampling::Nearest:
            return "nearest";
        case Resampling::Bilinear:
            return "bilinear";
        case Resampling::Bicubic:
            return "bicubic";
    }
    return "";
}

std::optional<std::vector<std::uint8_t>> Resized(const std::vector<std::uint8_t>& picture,
                                                 int width, int height, Resampling resampling) {
    const char* filter = resampling == Resampling::Nearest    ? "point"
                         : resampling == Resampling::Bilinear ? "triangle"
                                                              : "catrom";
    return RunTool("convert",
                   {"-", "-filter", filter, "-resize",
                    std::to_string(width) + "x" + std::to_string(height) + "!", "png:-"},
                   picture);
}

}  // namespace velmira::testing
