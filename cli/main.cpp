// velmira-decode: reads the QR Code symbol in each picture named on the command line.

#include <sched.h>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/FileJob.h"
#include "cli/Options.h"
#include "cli/Report.h"

namespace velmira::cli {

namespace {

constexpr int kExitDecoded = 0;
constexpr int kExitNotAllDecoded = 1;
constexpr int kExitUsage = 2;

// The cores this process may run on: fewer than the machine has under taskset or a container's
// CPU set, and a worker per core is all that pays.
std::size_t UsableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cores)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void Report(const FileOutcome& outcome, const Options& options) {
    if (options.Json) {
        std::cout << FormatJson(outcome) << '\n';
    } else if (options.Explain) {
        WriteExplained(outcome, std::cout);
    } else {
        WritePlain(outcome, std::cout, std::cerr);
    }
    std::cout.flush();
}

// Decodes the files on all cores, each worker with a decoder of its own taking the next file
// in turn. A file is reported as soon as it and every file before it are done, so the output
// keeps argument order. True when every file gave a result of 1 or -1.
bool DecodeAll(const Options& options, const JobInput& input) {
    const std::size_t count = options.Files.size();
    const std::size_t workers = std::min<std::size_t>(UsableCores(), count);

    std::atomic<std::size_t> next{0};
    std::mutex reportLock;
    std::vector<std::optional<FileOutcome>> finished(count);
    std::size_t reported = 0;
    bool allDecoded = true;

    const auto work = [&] {
        FileDecoder decoder;
        for (std::size_t i = next++; i < count; i = next++) {
            FileOutcome outcome = decoder.Decode(options.Files[i], input);
            const std::scoped_lock lock(reportLock);
            finished[i] = std::move(outcome);
            for (; reported < count && finished[reported]; ++reported) {
                const FileOutcome& done = *finished[reported];
                allDecoded = allDecoded && (options.Strict ? done.Trusted() : done.Succeeded());
                Report(done, options);
                finished[reported].reset();
            }
        }
    };
    std::vector<std::jthread> threads;
    for (std::size_t w = 0; w < workers; ++w)
        threads.emplace_back(work);
    threads.clear();  // joins
    return allDecoded;
}

int Run(const std::vector<std::string_view>& args) {
    const auto parsed = ParseOptions(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        std::cerr << "velmira-decode: " << usage->Message << "\n"
                  << "Try 'velmira-decode --help'.\n";
        return kExitUsage;
    }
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

    // Standard input is read once, before the workers start; every "-" sees the same bytes.
    std::vector<std::uint8_t> stdinBytes;
    if (std::ranges::find(options.Files, "-") != options.Files.end()) {
        try {
            stdinBytes = ReadAll(stdin);
        } catch (const std::exception& error) {
            std::cerr << "velmira-decode: standard input: " << error.what() << "\n";
            return kExitNotAllDecoded;
        }
    }
    const JobInput input{options.Direct, stdinBytes, decoder::ReadOptions{options.Correct},
                         options.AnnotateDir};
    return DecodeAll(options, input) ? kExitDecoded : kExitNotAllDecoded;
}

}  // namespace

}  // namespace velmira::cli

int main(int argc, char** argv) {
    // Every picture that fails is reported once, in our own words; Qt's and libpng's warnings
    // about it would only be noise between the lines a script reads.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    return velmira::cli::Run(args);
}
