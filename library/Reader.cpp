/*
 * Turns pixels in memory, a file's bytes or a path into a DecoderInput and hands it to
 * ReadWithDecoder, whose result goes back to the caller. Input that breaks a rule is refused
 * before that call, with a result made by Failed that names the reason. ReadFile loads the whole
 * file first, then joins ReadFileBytes in ReadBytesNamed. The code here keeps no state between
 * calls.
 */
#include "velmira/Reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "library/DecoderRead.h"
#include "picture/PictureError.h"

namespace velmira {

namespace {

// No picture or document file larger than this is read.
constexpr std::uint64_t kLargestFile = std::uint64_t{1} << 30;

// Returns 0 for a value outside the enum, such as a cast integer; Read refuses that before working
// out a row's length.
int BytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::Grey8:
            return 1;
        case PixelFormat::RGB:
        case PixelFormat::BGR:
            return 3;
        case PixelFormat::RGBA:
        case PixelFormat::BGRA:
        case PixelFormat::ARGB:
            return 4;
    }
    return 0;
}

// Closes the descriptor it owns.
struct OpenFile {
    int Fd;
    ~OpenFile() {
        if (Fd >= 0) ::close(Fd);
    }
};

// Leaves `Of` at its default, File. The span only borrows the bytes, so they must stay alive until
// the call returns.
ReadResult ReadBytesNamed(std::span<const std::uint8_t> bytes, const ReadOptions& options,
                          std::string name) {
    library::DecoderInput input;
    input.File = bytes;
    input.Name = std::move(name);
    return library::ReadWithDecoder(input, options);
}

}  // namespace

ReadResult Read(const ImageView& image, const ReadOptions& options) {
    const int perPixel = BytesPerPixel(image.format);
    if (perPixel == 0) return library::Failed("the pixel format is none of PixelFormat's");
    if (image.width <= 0 || image.height <= 0) {
        return library::Failed("the picture is " + std::to_string(image.width) + " × " +
                               std::to_string(image.height) + " px; both must be at least 1");
    }
    if (!image.data) return library::Failed("the picture has no pixels: its data is null");
    // Widened before multiplying, as a large width times 4 would overflow an int.
    const std::uint64_t row = static_cast<std::uint64_t>(image.width) * perPixel;
    ImageView view = image;
    // A stride of 0 means rows without padding: 5 RGB pixels give 15 bytes.
    if (view.stride == 0) view.stride = static_cast<std::ptrdiff_t>(row);
    // The sign is tested first, because a negative stride cast to unsigned would look huge and
    // pass.
    if (view.stride < 0 || static_cast<std::uint64_t>(view.stride) < row) {
        return library::Failed("a row of " + std::to_string(row) +
                               " bytes does not fit in a stride of " + std::to_string(view.stride));
    }
    // The last row ends `row` bytes after its start; the whole must be addressable.
    const std::uint64_t stride = static_cast<std::uint64_t>(view.stride);
    const std::uint64_t most =
        static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    // Three rows of 15 bytes at stride 16 span 2 × 16 + 15 = 47 bytes. Dividing keeps the test
    // itself from overflowing, and the stride is at least `row`, so never 0.
    if (static_cast<std::uint64_t>(view.height - 1) > (most - row) / stride) {
        return library::Failed("the picture's " + std::to_string(view.height) + " rows of stride " +
                               std::to_string(view.stride) + " bytes are more than memory holds");
    }
    library::DecoderInput input;
    input.Of = library::DecoderInput::Kind::Pixels;
    input.Pixels = view;
    input.Name = "pixels";
    return library::ReadWithDecoder(input, options);
}

ReadResult ReadFileBytes(const std::uint8_t* data, std::size_t size, const ReadOptions& options) {
    if (!data && size > 0) return library::Failed("the file's bytes are null");
    return ReadBytesNamed({data, size}, options, "file bytes");
}

// Read here rather than through Qt, so that a name that is not valid UTF-8 still opens; only
// a regular file is read, so that a FIFO or a device put in its place cannot block the caller.
ReadResult ReadFile(const std::string& path, const ReadOptions& options) {
    // Takes the error as an argument, so errno is copied before building the message can change
    // it.
    const auto failed = [&](const char* what, int error) {
        return library::Failed(path + ": " + what + ": " + picture::SystemErrorWords(error));
    };
    // Opening a FIFO that has no writer would block here, before fstat could refuse it, but for
    // O_NONBLOCK.
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.Fd < 0) return failed("cannot open the file", errno);
    struct stat st {};
    // Examines the open descriptor, not the path, so the checks hold for the very file read below
    // even if the path is replaced.
    if (::fstat(file.Fd, &st) != 0) return failed("cannot examine the file", errno);
    if (S_ISDIR(st.st_mode)) return failed("cannot read the file", EISDIR);
    if (!S_ISREG(st.st_mode)) return library::Failed(path + ": not a regular file");
    const auto length = static_cast<std::uint64_t>(st.st_size);
    // The caller's limit can only lower the cap; 0 leaves it at kLargestFile.
    const std::uint64_t limit =
        options.memoryLimit > 0 ? std::min(kLargestFile, options.memoryLimit) : kLargestFile;
    if (length > limit) {
        return library::Failed(path + ": the file holds " + std::to_string(length) +
                               " bytes, more than the " + std::to_string(limit) + " read");
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        // A read may return fewer bytes than asked, so each pass continues at `got`; bytes added
        // since fstat are not read.
        const ssize_t n = ::read(file.Fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed("cannot read the file", errno);
        if (n == 0) break;  // shortened while read: what is there is the file
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the zero bytes left over when the file ended early.
    bytes.resize(got);
    ReadResult result = ReadBytesNamed(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, options, path);
    if (result.status == ReadStatus::Failed) result.error = path + ": " + result.error;
    return result;
}

const char* Version() {
    return VELMIRA_VERSION;
}

}  // namespace velmira
