// velmira-decode: reads the QR Code symbol in each picture named on the command line, found
// in a directory named there, or listed in a file.

#include <algorithm>
#include <iostream>
#include <vector>

#include "cli/Batch.h"
#include "cli/FileJob.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "picture/QtPicture.h"

namespace velmira::cli {

namespace {

constexpr int kExitDecoded = 0;
constexpr int kExitNotAllDecoded = 1;
constexpr int kExitUsage = 2;

void Report(const FileOutcome& outcome, const Options& options, std::ostream& out,
            std::ostream& err) {
    if (options.Json) {
        out << FormatJson(outcome) << '\n';
    } else if (options.Explain) {
        WriteExplained(outcome, out);
    } else {
        WritePlain(outcome, out, err);
    }
}

int UsageFailure(const UsageError& usage) {
    std::cerr << "velmira-decode: " << usage.Message << "\n"
              << "Try 'velmira-decode --help'.\n";
    return kExitUsage;
}

int Run(const std::vector<std::string_view>& args) {
    const auto parsed = ParseOptions(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) return UsageFailure(*usage);
    const auto& options = std::get<Options>(parsed);
    switch (options.Requested) {
        case Options::Action::Help:
            std::cout << UsageText();
            return kExitDecoded;
        case Options::Action::Version:
            std::cout << "velmira-decode " VELMIRA_VERSION "\n";
            return kExitDecoded;
        case Options::Action::Decode:
            break;
    }

    const auto batch =
        RunBatch(options, [&](const FileOutcome& outcome, std::ostream& out, std::ostream& err) {
            Report(outcome, options, out, err);
        });
    if (const auto* usage = std::get_if<UsageError>(&batch)) return UsageFailure(*usage);
    return std::get<bool>(batch) ? kExitDecoded : kExitNotAllDecoded;
}

}  // namespace

}  // namespace velmira::cli

int main(int argc, char** argv) {
    // Every picture that fails is reported once, in our own words, with Qt's warning about it
    // as its detail; on stderr of their own they would only be noise between the report's lines.
    velmira::picture::CaptureQtMessages();
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    return velmira::cli::Run(args);
}
