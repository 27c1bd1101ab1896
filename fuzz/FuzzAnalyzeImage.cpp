// libFuzzer target: the whole decoder on arbitrary file bytes.
//
// Each input is decoded three ways: as bytes in memory by a decoder made for it, and from a
// regular file and from a pipe by decoders that live for the whole run. Each way must end in a
// result or a DecodeError, and all three must end the same way: a pipe has no length to check
// the header against, and a long-lived decoder must not remember the picture before. The bytes
// are then decoded with the scaled sampler, by a decoder made for them and by one that lives
// for the whole run, which must end as each other, and with the anywhere locator alone and in
// auto, likewise by a new decoder and by a long-lived one: every anywhere read must pass its
// integrity check, and auto must end as the exact locator unless the anywhere locator read
// something. Beyond what the sanitizers watch, these are findings too:
//   - one allocation larger than twice the input plus 1 MiB, more than any picture justifies
//     (the largest is the pixel mask, 2 bytes a pixel for the BMP's 3; the anywhere locator's
//     luminance grid is 1 byte a pixel, so the same bound holds for it);
//   - memory still held once the decoder made for the input is gone, after a failure as well;
//   - a file descriptor left open.
// When a long-lived decoder ends otherwise than a new one on the same file, the input before
// is written to "velmira-fuzz-previous-input" in the current directory: replay the two in
// that order to see the decoder remember it.

#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/decode/ShiftJis.h"
#include "fuzz/FuzzInputs.h"

namespace velmira::fuzz {

using namespace velmira::decoder;

namespace {

constexpr std::size_t kAllowanceBytes = std::size_t{1} << 20;
constexpr int kPipeCapacity = 1 << 20;

std::uint64_t Hash(std::string_view text) {
    std::uint64_t h = 14695981039346656037u;  // FNV-1a
    for (const char ch : text)
        h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211u;
    return h;
}

// Keeps a hash of the warning rather than its text, so that the memory balance of a decode
// is not disturbed by keeping it.
class WarningHashPort : public MessageBoxPort {
public:
    void ShowWarning(const std::string& text, const std::string& title) override {
        Warning = Hash(title) ^ (Hash(text) << 1);
    }
    std::uint64_t Warning = 0;
};

// How one decode ended. Plain numbers, so that keeping it allocates nothing and the memory
// balance of a decode can be taken exactly.
struct Outcome {
    bool Failed = false;
    int Result = 0;
    int Kind = -1;                // DecodeErrorKind of a failure
    std::uint64_t StageHash = 0;  // the stage that failed
    std::uint64_t ShownHash = 0;  // DecodedText for a result of 1 or -1, the warning for 0
    bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& o) {
    if (o.Failed) {
        return "failure of kind " + std::string(KindName(static_cast<DecodeErrorKind>(o.Kind))) +
               " (stage hash " + std::to_string(o.StageHash) + ")";
    }
    return "result " + std::to_string(o.Result) + " (text hash " + std::to_string(o.ShownHash) +
           ")";
}

template <typename Analyze>
Outcome Decode(ModuleAnalyzeImage& decoder, WarningHashPort& port, Analyze analyze) {
    Outcome o;
    port.Warning = 0;
    try {
        o.Result = analyze(decoder);
        if (o.Result != kResultRejected && o.Result != kResultDecoded &&
            o.Result != kResultUnsupportedMode)
            Fail("result " + std::to_string(o.Result));
        if (o.Result == kResultRejected) {
            o.ShownHash = port.Warning;
        } else {
            if (!IsUtf8(decoder.DecodedText())) Fail("decoded text is not UTF-8");
            o.ShownHash = Hash(decoder.DecodedText());
        }
    } catch (const DecodeError& error) {
        o.Failed = true;
        o.Kind = static_cast<int>(error.Kind());
        o.StageHash = Hash(StageName(error.Stage()));
        if (error.Stage() == DecodeStage::None) Fail("a failure that names no stage");
    }
    return o;
}

// The size of the largest allocation made while `watching` is set.
bool watching = false;
std::size_t largestAllocation = 0;

void OnMalloc(const volatile void*, std::size_t size) {
    if (watching && size > largestAllocation) largestAllocation = size;
}
void OnFree(const volatile void*) {}

// The lowest free descriptor number: it moves only when a descriptor is left open.
int LowestFreeDescriptor(int anyOpen) {
    const int probe = ::fcntl(anyOpen, F_DUPFD_CLOEXEC, 0);
    if (probe < 0) Fail("cannot probe descriptors");
    ::close(probe);
    return probe;
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("cannot write the input for the decoder");
        done += static_cast<std::size_t>(n);
    }
}

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

ReadOptions Locating(ReadOptions::Locate locate) {
    ReadOptions options;
    options.Locator = locate;
    return options;
}

// The state that outlives single inputs.
struct Harness {
    WarningHashPort FilePort;
    WarningHashPort PipePort;
    WarningHashPort ScaledPort;
    ModuleAnalyzeImage FileDecoder{FilePort};
    ModuleAnalyzeImage PipeDecoder{PipePort};
    ModuleAnalyzeImage ScaledDecoder{ScaledPort};
    WarningHashPort CorrectingPort;
    ModuleAnalyzeImage CorrectingDecoder{CorrectingPort, ReadOptions{.Correct = true}};
    WarningHashPort AnywherePort;
    ModuleAnalyzeImage AnywhereDecoder{AnywherePort, Locating(ReadOptions::Locate::Anywhere)};
    WarningHashPort AutoPort;
    ModuleAnalyzeImage AutoDecoder{AutoPort, Locating(ReadOptions::Locate::Auto)};
    int File = -1;  // an in-memory regular file that holds the current input
    std::string FilePath;
    std::vector<std::uint8_t> Previous;  // the input before the current one
};

Harness& State() {
    static Harness harness;
    return harness;
}

// Every read the anywhere locator reports is one whose integrity check passed.
void RequireVerifiedReads(const ModuleAnalyzeImage& decoder, const char* road) {
    for (const SymbolRead& r : decoder.Reading().Reads) {
        if (r.Locator == LocatorKind::Anywhere && !(r.Integrity.Checked && r.Integrity.Intact)) {
            Fail(std::string(road) + ": an anywhere read whose integrity check did not pass");
        }
    }
}

Outcome DecodeFresh(std::span<const std::uint8_t> bytes,
                    ModuleAnalyzeImage::Sampling sampling = ModuleAnalyzeImage::Sampling::Exact,
                    ReadOptions::Locate locate = ReadOptions::Locate::Exact) {
    WarningHashPort port;
    ModuleAnalyzeImage decoder(port, Locating(locate));
    decoder.SetSampling(sampling);
    const Outcome o =
        Decode(decoder, port, [&](ModuleAnalyzeImage& d) { return d.AnalyzeBitmap(bytes); });
    RequireVerifiedReads(decoder, "a new decoder");
    return o;
}

void FillFile(Harness& h, std::span<const std::uint8_t> bytes) {
    if (::ftruncate(h.File, 0) != 0 || ::lseek(h.File, 0, SEEK_SET) != 0) {
        Fail("cannot reset the input file");
    }
    WriteAll(h.File, bytes);
}

Outcome DecodeFile(ModuleAnalyzeImage& decoder, WarningHashPort& port, const std::string& path) {
    return Decode(decoder, port, [&](ModuleAnalyzeImage& d) { return d.AnalyzeImage(path); });
}

void SavePrevious(const Harness& h) {
    if (std::FILE* out = std::fopen("velmira-fuzz-previous-input", "wb")) {
        std::fwrite(h.Previous.data(), 1, h.Previous.size(), out);
        std::fclose(out);
    }
}

// None when the input does not fit into a pipe at once.
std::optional<Outcome> DecodePipe(Harness& h, std::span<const std::uint8_t> bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) Fail("cannot make a pipe");
    const int capacity = ::fcntl(ends[1], F_SETPIPE_SZ, kPipeCapacity);
    std::optional<Outcome> o;
    if (capacity > 0 && bytes.size() <= static_cast<std::size_t>(capacity)) {
        WriteAll(ends[1], bytes);
        ::close(ends[1]);
        ends[1] = -1;
        const std::string path = DescriptorPath(ends[0]);
        o = Decode(h.PipeDecoder, h.PipePort,
                   [&](ModuleAnalyzeImage& d) { return d.AnalyzeImage(path); });
    }
    ::close(ends[0]);
    if (ends[1] >= 0) ::close(ends[1]);
    return o;
}

}  // namespace

}  // namespace velmira::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace velmira::fuzz;
    Harness& h = State();
    h.ScaledDecoder.SetSampling(velmira::decoder::ModuleAnalyzeImage::Sampling::Scaled);
    // The C library loads the system's CP932 conversion the first time a decoder meets a
    // Shift-JIS code beyond ASCII, and keeps it for the process: loaded here, before any
    // input's memory is counted.
    {
        velmira::decoder::ShiftJisConverter converter;
        std::string katakana;
        converter.AppendSingleByte(katakana, 0xB1);
    }
    h.File = ::memfd_create("velmira-fuzz-input", MFD_CLOEXEC);
    if (h.File < 0) Fail("cannot make the input file");
    h.FilePath = DescriptorPath(h.File);
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmira::decoder;
    using namespace velmira::fuzz;
    Harness& h = State();
    const std::span<const std::uint8_t> bytes(data, size);
    const int freeBefore = LowestFreeDescriptor(h.File);
    // Runs one road, watching the largest allocation it makes.
    const auto watched = [&](const char* road, auto decode) {
        largestAllocation = 0;
        watching = true;
        auto outcome = decode();
        watching = false;
        if (largestAllocation > 2 * size + kAllowanceBytes) {
            Fail(std::string(road) + ": an allocation of " + std::to_string(largestAllocation) +
                 " bytes for " + std::to_string(size) + " bytes of input");
        }
        return outcome;
    };

    // A decoder made and dropped for the input must give back all it allocated.
    const auto balanced = [&](const char* road, auto decode) {
        const std::size_t heldBefore = __sanitizer_get_current_allocated_bytes();
        const Outcome outcome = watched(road, decode);
        const std::size_t heldAfter = __sanitizer_get_current_allocated_bytes();
        if (heldAfter != heldBefore) {
            Fail(std::string(road) + ": a decoder made and dropped for one input left " +
                 std::to_string(static_cast<long long>(heldAfter - heldBefore)) +
                 " bytes allocated after a " + Describe(outcome));
        }
        return outcome;
    };
    const Outcome fresh = balanced("memory", [&] { return DecodeFresh(bytes); });

    FillFile(h, bytes);
    const Outcome file =
        watched("file", [&] { return DecodeFile(h.FileDecoder, h.FilePort, h.FilePath); });
    if (file != fresh) {
        WarningHashPort port;
        ModuleAnalyzeImage decoder(port);
        if (DecodeFile(decoder, port, h.FilePath) == fresh) {
            SavePrevious(h);
            Fail("a long-lived decoder ended in " + Describe(file) + ", a new one in " +
                 Describe(fresh) + ", after an input of " + std::to_string(h.Previous.size()) +
                 " bytes (saved as velmira-fuzz-previous-input)");
        }
        Fail("from a file: " + Describe(file) + "; from memory: " + Describe(fresh));
    }
    const std::optional<Outcome> pipe = watched("pipe", [&] { return DecodePipe(h, bytes); });
    if (pipe && *pipe != fresh) {
        Fail("from a pipe: " + Describe(*pipe) + "; from memory: " + Describe(fresh));
    }
    // Correction runs on every input too; on an intact read it must change nothing.
    const bool intact = h.FileDecoder.Context().Integrity.Intact;
    const Outcome corrected = watched("correct", [&] {
        return Decode(h.CorrectingDecoder, h.CorrectingPort,
                      [&](ModuleAnalyzeImage& d) { return d.AnalyzeBitmap(bytes); });
    });
    if (intact && corrected != fresh) {
        Fail("an intact read corrected: " + Describe(corrected) + "; as read: " + Describe(fresh));
    }

    const Outcome scaled = balanced(
        "scaled", [&] { return DecodeFresh(bytes, ModuleAnalyzeImage::Sampling::Scaled); });
    const Outcome scaledKept = watched("scaled, kept", [&] {
        return Decode(h.ScaledDecoder, h.ScaledPort,
                      [&](ModuleAnalyzeImage& d) { return d.AnalyzeBitmap(bytes); });
    });
    if (scaledKept != scaled) {
        SavePrevious(h);
        Fail("scaled: a long-lived decoder ended in " + Describe(scaledKept) + ", a new one in " +
             Describe(scaled) + ", after an input of " + std::to_string(h.Previous.size()) +
             " bytes (saved as velmira-fuzz-previous-input)");
    }

    const Outcome anywhere = balanced("anywhere", [&] {
        return DecodeFresh(bytes, ModuleAnalyzeImage::Sampling::Exact,
                           ReadOptions::Locate::Anywhere);
    });
    const auto kept = [&](ModuleAnalyzeImage& decoder, WarningHashPort& port, const char* road) {
        return watched(road, [&] {
            const Outcome o = Decode(decoder, port,
                                     [&](ModuleAnalyzeImage& d) { return d.AnalyzeBitmap(bytes); });
            RequireVerifiedReads(decoder, road);
            return o;
        });
    };
    const Outcome anywhereKept = kept(h.AnywhereDecoder, h.AnywherePort, "anywhere, kept");
    if (anywhereKept != anywhere) {
        SavePrevious(h);
        Fail("anywhere: a long-lived decoder ended in " + Describe(anywhereKept) +
             ", a new one in " + Describe(anywhere) + ", after an input of " +
             std::to_string(h.Previous.size()) + " bytes (saved as velmira-fuzz-previous-input)");
    }
    // Auto reads as the exact locator does, unless the anywhere locator verified a symbol.
    const Outcome automatic = kept(h.AutoDecoder, h.AutoPort, "auto, kept");
    const auto& autoReads = h.AutoDecoder.Reading().Reads;
    const bool readAnywhere =
        !autoReads.empty() && autoReads.front().Locator == LocatorKind::Anywhere;
    if (!readAnywhere && automatic != fresh) {
        SavePrevious(h);
        Fail("auto: " + Describe(automatic) + " without an anywhere read; exact: " +
             Describe(fresh) + " (the input before saved as velmira-fuzz-previous-input)");
    }
    if (LowestFreeDescriptor(h.File) != freeBefore) Fail("a file descriptor was left open");
    h.Previous.assign(bytes.begin(), bytes.end());
    return 0;
}
