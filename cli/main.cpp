// velmira-decode: reads the QR Code symbol in each picture named on the command line, found
// in a directory named there, or listed in a file.

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#endif

#include "cli/Batch.h"
#include "cli/FileJob.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Signals.h"
#include "cli/StandardStreams.h"
#include "picture/QtModuleRoad.h"
#include "picture/QtProcess.h"

namespace velmira::cli {

namespace {

constexpr int kExitDecoded = 0;
constexpr int kExitNotAllDecoded = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNothingFound = 3;

std::string UsageMessage(const UsageError& usage, bool forceEscape) {
    const std::string message =
        EscapingFor(forceEscape).Err ? EscapeControls(usage.Message) : usage.Message;
    return "velmira-decode: " + message + "\n" + Tr("Usage", "Try 'velmira-decode --help'.") + "\n";
}

int UsageFailure(const UsageError& usage, bool forceEscape) {
    WriteErr(UsageMessage(usage, forceEscape));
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

    const ReportStyle style = ReportStyleFor(options);
    const auto batch =
        RunBatch(options, [&](const FileOutcome& outcome, std::ostream& out, std::ostream& err) {
            WriteReport(style, outcome, out, err);
        });
    if (const auto* usage = std::get_if<UsageError>(&batch)) {
        return UsageFailure(*usage, options.Escape);
    }
    switch (std::get<BatchOutcome>(batch)) {
        case BatchOutcome::Decoded:
            return kExitDecoded;
        case BatchOutcome::NothingFound:
            return kExitNothingFound;
        case BatchOutcome::Failed:
            break;
    }
    return kExitNotAllDecoded;
}

}  // namespace

}  // namespace velmira::cli

int main(int argc, char** argv) {
    velmira::cli::PrepareStandardStreams();
    velmira::cli::ChooseMessageLanguage();
    // Before any thread starts, so that only the watcher takes SIGINT and SIGTERM.
    velmira::cli::WatchInterrupts();
    // Every picture that fails is reported once, in our own words, with Qt's warning about it
    // as its detail; on stderr of their own they would only be noise between the report's lines.
    // Before any worker starts; this thread stays Qt's main one, to load Qt's module for the
    // first file that needs it, and to start Qt's offscreen platform for the first document
    // met, on which the workers draw an SVG's text. A plain picture never loads Qt.
    velmira::picture::QtRoad& road = velmira::picture::ModuleQtRoad();
    velmira::picture::QtReadingProcess qt("velmira-decode", road,
                                          velmira::picture::QtStart::WhenNeeded);
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    const int status =
        velmira::cli::FinishOutput(qt.Serve([&] { return velmira::cli::Run(args); }));
    // A PDF page given up may still be drawn by poppler on a thread of its own; the exit
    // handlers would tear poppler and Qt down beneath it.
    if (road.RendersLeftRunning()) std::_Exit(status);
    return status;
}
