#include "cli/FileJob.h"

#include <QImage>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cli/Annotation.h"
#include "decoder/DecodeError.h"
#include "picture/PngPicture.h"
#include "picture/QtPicture.h"

namespace velmira::cli {

namespace {

Failure FailureOf(const decoder::DecodeError& error) {
    std::string detail = error.Detail();
    if (!error.Stage().empty()) detail = error.Stage() + ": " + detail;
    return {std::string(decoder::KindName(error.Kind())), std::move(detail)};
}

// Read here rather than through Qt: Qt turns a file name into Unicode text, and a name that is
// not valid UTF-8 would no longer open.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                                  &std::fclose);
    if (!file)
        throw picture::PictureError(std::string("cannot open the file: ") + std::strerror(errno));
    return ReadAll(file.get());
}

}  // namespace

void FileDecoder::CollectRead(FileOutcome& outcome, const JobInput& input) {
    const decoder::DecodeContext& context = decoder_->Context();
    outcome.Segments = context.Segments;
    if (!context.Integrity.Checked) return;
    outcome.ModulePitch = std::pair{context.ModulePitchX, context.ModulePitchY};
    outcome.Integrity = context.Integrity;
    if (!input.AnnotateDir.empty()) {
        try {
            WriteAnnotation(context, AnnotationPath(input.AnnotateDir, outcome.File));
        } catch (const std::exception& error) {
            outcome.AnnotationError = error.what();
        }
    }
}

std::vector<std::uint8_t> ReadAll(std::FILE* stream) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(stream)) {
        throw picture::PictureError(std::string("cannot read the file: ") + std::strerror(errno));
    }
    return bytes;
}

std::int16_t FileDecoder::Analyze(const std::string& file, const JobInput& input) {
    if (!decoder_) decoder_.emplace(port_, input.Read);
    decoder_->SetSampling(input.Scaled ? decoder::ModuleAnalyzeImage::Sampling::Scaled
                                       : decoder::ModuleAnalyzeImage::Sampling::Exact);
    const bool fromStdin = file == "-";
    if (input.Direct) {
        return fromStdin ? decoder_->AnalyzeBitmap(input.Stdin) : decoder_->AnalyzeImage(file);
    }
    const std::vector<std::uint8_t> bmp = fromStdin ? picture::PictureBytesToBmp24(input.Stdin)
                                                    : picture::PictureBytesToBmp24(ReadFile(file));
    return decoder_->AnalyzeBitmap(bmp);
}

FileOutcome FileDecoder::Decode(const std::string& file, const JobInput& input) {
    FileOutcome outcome;
    outcome.File = file;
    outcome.Sampling = input.Scaled ? "scaled" : "exact";
    port_.Warning.reset();
    try {
        const std::int16_t result = Analyze(file, input);
        outcome.Result = result;
        if (result == decoder::kResultRejected) {
            outcome.Status = FileStatus::Rejected;
            outcome.Rejected = port_.Warning.value_or(Rejection{});
            return outcome;
        }
        const decoder::DecodeContext& context = decoder_->Context();
        outcome.Status =
            result == decoder::kResultDecoded ? FileStatus::Decoded : FileStatus::UnsupportedMode;
        outcome.Text = context.DecodedText;
        CollectRead(outcome, input);
        if (const auto name = context.BytesReadIn.Name()) outcome.ByteEncoding = std::string(*name);
        outcome.Eci = context.UnknownEci;
        outcome.Symbol =
            SymbolFacts{context.Version.Value(), context.EcLevel, context.MaskPattern.Value()};
    } catch (const decoder::DecodeError& error) {
        outcome.Error = FailureOf(error);
        // A read may fail after its codewords were checked (a damaged symbol under --correct,
        // a segment short of bits): the check still tells what the symbol holds.
        if (decoder_) CollectRead(outcome, input);
    } catch (const picture::PictureError& error) {
        outcome.Error =
            Failure{std::string(decoder::KindName(decoder::DecodeErrorKind::File)), error.what()};
    } catch (const std::exception& error) {
        // Not the decoder's own failure (memory, the system's iconv): still this file's alone.
        outcome.Error = Failure{"internal", error.what()};
    }
    return outcome;
}

}  // namespace velmira::cli
