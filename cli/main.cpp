// velmira-decode: reads the QR Code symbol in each picture named on the command line, found
// in a directory named there, or listed in a file.

#include <algorithm>
#include <vector>

#include "cli/Batch.h"
#include "cli/FileJob.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Signals.h"
#include "cli/StandardStreams.h"
#include "picture/QtPicture.h"

namespace velmira::cli {

namespace {

constexpr int kExitDecoded = 0;
constexpr int kExitNotAllDecoded = 1;
constexpr int kExitUsage = 2;

int UsageFailure(const UsageError& usage, bool forceEscape) {
    const std::string message =
        EscapingFor(forceEscape).Err ? EscapeControls(usage.Message) : usage.Message;
    WriteErr("velmira-decode: " + message + "\nTry 'velmira-decode --help'.\n");
    return kExitUsage;
}

int Run(const std::vector<std::string_view>& args) {
    const auto parsed = ParseOptions(args);
    // A command line that does not parse has no --escape to go by: a terminal still gets
    // the escapes.
    if (const auto* usage = std::get_if<UsageError>(&parsed)) return UsageFailure(*usage, false);
    const auto& options = std::get<Options>(parsed);
    switch (options.Requested) {
        case Options::Action::Help:
            WriteOut(UsageText());
            return kExitDecoded;
        case Options::Action::Version:
            WriteOut("velmira-decode " VELMIRA_VERSION "\n");
            return kExitDecoded;
        case Options::Action::Decode:
            break;
    }

    const Escaping escaping = EscapingFor(options.Escape);
    const auto batch =
        RunBatch(options, [&](const FileOutcome& outcome, std::ostream& out, std::ostream& err) {
            WriteReport(options.Format, outcome, escaping, out, err);
        });
    if (const auto* usage = std::get_if<UsageError>(&batch)) {
        return UsageFailure(*usage, options.Escape);
    }
    return std::get<bool>(batch) ? kExitDecoded : kExitNotAllDecoded;
}

}  // namespace

}  // namespace velmira::cli

int main(int argc, char** argv) {
    velmira::cli::PrepareStandardStreams();
    // Before any thread starts, so that only the watcher takes SIGINT and SIGTERM.
    velmira::cli::WatchInterrupts();
    // Every picture that fails is reported once, in our own words, with Qt's warning about it
    // as its detail; on stderr of their own they would only be noise between the report's lines.
    velmira::picture::CaptureQtMessages();
    velmira::picture::LoadPictureFormatsHere();
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    return velmira::cli::FinishOutput(velmira::cli::Run(args));
}
