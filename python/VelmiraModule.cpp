// The Python module velmira: velmira.read() over the public reader of <velmira/Reader.h>,
// for a path, the bytes of a file, a NumPy array or anything else with uint8 pixels behind
// the buffer protocol, or a PIL image.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <velmira/Reader.h>

namespace py = pybind11;

namespace {

// The most pixel bytes a strided array is copied into; the reader takes no larger picture
// (its own limit for a file is 1 GiB), and a broadcast array may claim far more than it holds.
constexpr std::size_t kMaxPixelBytes = std::size_t{1} << 30;

// A Py_buffer held for the length of one read and released with the GIL held.
class HeldBuffer {
public:
    HeldBuffer(py::handle object, int flags) {
        if (PyObject_GetBuffer(object.ptr(), &view_, flags) != 0) throw py::error_already_set();
    }
    ~HeldBuffer() { PyBuffer_Release(&view_); }
    HeldBuffer(const HeldBuffer&) = delete;
    HeldBuffer& operator=(const HeldBuffer&) = delete;

    const Py_buffer& view() const { return view_; }

private:
    Py_buffer view_{};
};

[[noreturn]] void Raise(py::handle error, const std::string& message) {
    PyErr_SetString(error.ptr(), message.c_str());
    throw py::error_already_set();
}

velmira::ReadOptions MakeOptions(std::string_view profile, std::optional<bool> correct,
                                 const std::optional<std::string>& byteEncoding) {
    velmira::ReadOptions options;
    if (profile == "full")
        options.profile = velmira::Profile::Full;
    else if (profile == "designed")
        options.profile = velmira::Profile::Designed;
    else
        throw py::value_error("profile must be \"full\" or \"designed\", not \"" +
                              std::string(profile) + "\"");
    if (correct) options.correction = *correct ? velmira::Correction::On : velmira::Correction::Off;
    if (byteEncoding) {
        static constexpr std::pair<std::string_view, velmira::ByteEncoding> kEncodings[] = {
            {"auto", velmira::ByteEncoding::Auto},
            {"shift-jis", velmira::ByteEncoding::ShiftJis},
            {"utf-8", velmira::ByteEncoding::Utf8},
            {"iso-8859-1", velmira::ByteEncoding::Iso8859_1},
        };
        for (const auto& [name, encoding] : kEncodings)
            if (*byteEncoding == name) options.byteEncoding = encoding;
        if (!options.byteEncoding)
            throw py::value_error(
                "byte_encoding must be \"shift-jis\", \"utf-8\", "
                "\"iso-8859-1\" or \"auto\", not \"" +
                *byteEncoding + "\"");
    }
    return options;
}

// The symbols of a read, or velmira.Error where the file or the pixels could not be read; with
// `unverified`, where nothing verified, the symbol damaged beyond correction whose codewords
// as sampled decode.
std::vector<velmira::Symbol> Symbols(velmira::ReadResult result, bool unverified,
                                     py::handle error) {
    if (result.status == velmira::ReadStatus::Failed) Raise(error, result.error);
    if (unverified && result.symbols.empty() && result.unverified) {
        result.symbols.push_back(std::move(*result.unverified));
    }
    return std::move(result.symbols);
}

bool IsUint8Format(const char* format) {
    // The struct module's "B", with or without a byte-order character, which means nothing
    // for single bytes.
    std::string_view f = format ? format : "B";
    if (f.size() == 2 && std::string_view("@=<>!").find(f[0]) != std::string_view::npos)
        f.remove_prefix(1);
    return f == "B";
}

// The pixel format of 1 (grey), 3 (RGB) or 4 (RGBA) bytes a pixel.
velmira::PixelFormat FormatOf(Py_ssize_t channels) {
    return channels == 1   ? velmira::PixelFormat::Grey8
           : channels == 3 ? velmira::PixelFormat::RGB
                           : velmira::PixelFormat::RGBA;
}

// Pixels behind the buffer protocol: H x W grey, H x W x 3 RGB or H x W x 4 RGBA, uint8,
// read in place where each row's pixels are packed, else copied into packed rows.
velmira::ReadResult ReadPixels(py::handle array, const velmira::ReadOptions& options) {
    const HeldBuffer buffer(array, PyBUF_RECORDS_RO);
    const Py_buffer& view = buffer.view();
    if (view.itemsize != 1 || !IsUint8Format(view.format))
        throw py::type_error(std::string("pixels must be uint8, not of format '") +
                             (view.format ? view.format : "B") + "'");
    if (view.ndim != 2 && view.ndim != 3)
        throw py::value_error("pixels must be H x W, H x W x 3 or H x W x 4, not of " +
                              std::to_string(view.ndim) + " dimensions");
    const Py_ssize_t channels = view.ndim == 3 ? view.shape[2] : 1;
    if (view.ndim == 3 && channels != 3 && channels != 4)
        throw py::value_error("pixels must have 3 (RGB) or 4 (RGBA) channels, not " +
                              std::to_string(channels));
    const Py_ssize_t height = view.shape[0];
    const Py_ssize_t width = view.shape[1];
    if (height > std::numeric_limits<int>::max() || width > std::numeric_limits<int>::max())
        throw py::value_error("the pixels are too many to read");

    velmira::ImageView image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.format = FormatOf(channels);
    const bool packedRows = (view.ndim == 2 || view.strides[2] == 1) &&
                            view.strides[1] == channels && view.strides[0] >= width * channels;
    std::vector<std::uint8_t> copy;
    if (packedRows || height == 0 || width == 0) {
        image.data = static_cast<const std::uint8_t*>(view.buf);
        image.stride = view.strides[0];
    } else {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
        if (rowBytes > kMaxPixelBytes / static_cast<std::size_t>(height))
            throw py::value_error("the pixels are too many to read");
        copy.resize(rowBytes * static_cast<std::size_t>(height));
        const auto* base = static_cast<const std::uint8_t*>(view.buf);
        std::uint8_t* out = copy.data();
        for (Py_ssize_t y = 0; y < height; ++y)
            for (Py_ssize_t x = 0; x < width; ++x)
                for (Py_ssize_t c = 0; c < channels; ++c)
                    *out++ = base[y * view.strides[0] + x * view.strides[1] +
                                  (view.ndim == 3 ? c * view.strides[2] : 0)];
        image.data = copy.data();
        image.stride = static_cast<std::ptrdiff_t>(rowBytes);
    }
    velmira::ReadResult result;
    {
        const py::gil_scoped_release released;
        result = velmira::Read(image, options);
    }
    return result;
}

velmira::ReadResult ReadFileBytes(py::handle bytes, const velmira::ReadOptions& options) {
    const HeldBuffer buffer(bytes, PyBUF_C_CONTIGUOUS);
    velmira::ReadResult result;
    {
        const py::gil_scoped_release released;
        result = velmira::ReadFileBytes(static_cast<const std::uint8_t*>(buffer.view().buf),
                                        static_cast<std::size_t>(buffer.view().len), options);
    }
    return result;
}

velmira::ReadResult ReadPath(std::string path, const velmira::ReadOptions& options) {
    if (path.find('\0') != std::string::npos) throw py::value_error("the path holds a NUL");
    velmira::ReadResult result;
    {
        const py::gil_scoped_release released;
        result = velmira::ReadFile(path, options);
    }
    return result;
}

// A PIL image is read through its pixels in its own mode where the reader takes that mode,
// else converted to RGB first.
velmira::ReadResult ReadPilImage(py::object image, const velmira::ReadOptions& options) {
    const std::string mode = py::str(image.attr("mode"));
    if (mode != "L" && mode != "RGB" && mode != "RGBA") image = image.attr("convert")("RGB");
    const std::string converted = py::str(image.attr("mode"));
    const auto [width, height] = image.attr("size").cast<std::pair<int, int>>();
    const py::bytes pixels = image.attr("tobytes")();
    const int channels = converted == "L" ? 1 : converted == "RGB" ? 3 : 4;
    const HeldBuffer buffer(pixels, PyBUF_SIMPLE);
    if (width < 0 || height < 0 ||
        buffer.view().len != static_cast<Py_ssize_t>(width) * height * channels)
        throw py::value_error("the PIL image's pixels do not match its size and mode");
    velmira::ImageView view;
    view.data = static_cast<const std::uint8_t*>(buffer.view().buf);
    view.width = width;
    view.height = height;
    view.format = FormatOf(channels);
    velmira::ReadResult result;
    {
        const py::gil_scoped_release released;
        result = velmira::Read(view, options);
    }
    return result;
}

bool IsPilImage(py::handle object) {
    // PIL is looked for only where it is loaded already: an image of it implies so.
    const py::dict modules = py::module_::import("sys").attr("modules");
    if (!modules.contains("PIL.Image")) return false;
    const py::object imageClass = modules["PIL.Image"].attr("Image");
    return py::isinstance(object, imageClass);
}

std::string LevelName(velmira::ErrorLevel level) {
    switch (level) {
        case velmira::ErrorLevel::L:
            return "L";
        case velmira::ErrorLevel::M:
            return "M";
        case velmira::ErrorLevel::Q:
            return "Q";
        case velmira::ErrorLevel::H:
            return "H";
    }
    return "?";
}

// Text that the reader gives as UTF-8, kept readable should a byte ever not be.
py::str Utf8(const std::string& text) {
    PyObject* decoded =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (!decoded) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

}  // namespace

PYBIND11_MODULE(velmira, module) {
    module.doc() =
        "Velmira's QR Code reader (ISO/IEC 18004, Model 2, versions 1 to 40).\n\n"
        "    import velmira\n"
        "    for symbol in velmira.read(\"page.png\"):\n"
        "        print(symbol.text)\n\n"
        "Every read is verified against the symbol's own error correction. A picture without\n"
        "a symbol gives an empty list; a file that cannot be read raises velmira.Error.\n"
        "The full profile corrects and lists only the symbols that verify, .verification\n"
        "\"intact\" or \"corrected\"; the designed profile lists a symbol read as it stands\n"
        "that does not verify, .intact False.\n\n"
        "Reads may run on any thread, the GIL released while they do. The first thread that\n"
        "reads becomes the main thread of the Qt the reader uses (unless the program made a\n"
        "Qt application of its own first): read first from the main thread.";
    module.attr("__version__") = velmira::Version();

    static py::exception<std::runtime_error> error(module, "Error");
    error.doc() =
        "A file or picture that could not be read: missing, unreadable, damaged or "
        "of a format the reader does not know. The message says why.";

    py::class_<velmira::Integrity>(module, "Integrity",
                                   "What the symbol's own error correction says of the read.")
        .def_readonly("intact", &velmira::Integrity::intact,
                      "Every codeword and the format information as stored.")
        .def_readonly("codewords", &velmira::Integrity::codewords,
                      "The data and error correction codewords of the symbol.")
        .def_readonly("damaged", &velmira::Integrity::damagedCodewords,
                      "Codewords that differ from a codeword of their block; -1 when some\n"
                      "block is beyond correction.")
        .def_readonly("corrected", &velmira::Integrity::corrected,
                      "Codewords changed by correction.")
        .def("__repr__", [](const velmira::Integrity& integrity) {
            return "Integrity(intact=" + std::string(integrity.intact ? "True" : "False") +
                   ", codewords=" + std::to_string(integrity.codewords) +
                   ", damaged=" + std::to_string(integrity.damagedCodewords) +
                   ", corrected=" + std::to_string(integrity.corrected) + ")";
        });

    py::class_<velmira::StructuredAppend>(
        module, "StructuredAppend",
        "A symbol's Structured Append header: it is one part of a message split over up to\n"
        "16 symbols, its text that part.")
        .def_readonly("index", &velmira::StructuredAppend::index,
                      "Its place in the message, from 1.")
        .def_readonly("count", &velmira::StructuredAppend::count, "The symbols of the message.")
        .def_readonly("parity", &velmira::StructuredAppend::parity,
                      "The XOR of every data byte of the whole message, 0 to 255.")
        .def("__repr__", [](const velmira::StructuredAppend& a) {
            return "StructuredAppend(index=" + std::to_string(a.index) +
                   ", count=" + std::to_string(a.count) + ", parity=" + std::to_string(a.parity) +
                   ")";
        });

    py::class_<velmira::JoinedMessage>(module, "JoinedMessage",
                                       "A Structured Append message put together from its parts.")
        .def_readonly("count", &velmira::JoinedMessage::count,
                      "The symbols its parts' headers say it has.")
        .def_readonly("parity", &velmira::JoinedMessage::parity, "The parity those headers give.")
        .def_readonly("parts", &velmira::JoinedMessage::parts,
                      "For each place from 1 to count, the index in join's list of the symbol\n"
                      "read for it; -1 where none was.")
        .def_readonly("missing", &velmira::JoinedMessage::missing,
                      "The places, from 1, no symbol was read for.")
        .def_readonly("conflicting", &velmira::JoinedMessage::conflicting,
                      "The places, from 1, two symbols of different data were read for.")
        .def_readonly("parity_holds", &velmira::JoinedMessage::parityHolds,
                      "The parts' data bytes, XORed, give the parity.")
        .def_readonly("whole", &velmira::JoinedMessage::whole,
                      "Every part read, one symbol each, and the parity holds.")
        .def_property_readonly(
            "text", [](const velmira::JoinedMessage& m) { return Utf8(m.text); },
            "The message's text; empty unless whole.")
        .def_property_readonly(
            "bytes", [](const velmira::JoinedMessage& m) { return py::bytes(m.bytes); },
            "The message's data bytes as stored; empty unless whole.")
        .def("__repr__", [](const velmira::JoinedMessage& m) {
            return "<velmira.JoinedMessage of " + std::to_string(m.count) + " symbols, " +
                   (m.whole ? "whole>" : "not whole>");
        });

    py::class_<velmira::Symbol>(module, "Symbol", "One QR Code symbol read.")
        .def_property_readonly(
            "text", [](const velmira::Symbol& symbol) { return Utf8(symbol.text); },
            "The symbol's text.")
        .def_property_readonly(
            "bytes", [](const velmira::Symbol& symbol) { return py::bytes(symbol.bytes); },
            "Every segment's bytes as the symbol stores them, joined (Kanji as Shift-JIS).")
        .def_property_readonly(
            "position",
            [](const velmira::Symbol& symbol) {
                py::list corners;
                for (const velmira::Point& corner : symbol.position)
                    corners.append(py::make_tuple(corner.x, corner.y));
                return corners;
            },
            "The top-left, top-right, bottom-right and bottom-left corners, in the symbol's\n"
            "own orientation, as (x, y) in pixels of the picture (of a document: in the\n"
            "page's units, from its top-left corner).")
        .def_readonly("page", &velmira::Symbol::page,
                      "The page of a document or frame of a picture, from 1; else 0.")
        .def_property_readonly(
            "intact", [](const velmira::Symbol& symbol) { return symbol.integrity.intact; },
            "Every codeword and the format information read as stored.")
        .def_readonly("integrity", &velmira::Symbol::integrity,
                      "What the symbol's own error correction says of the read.")
        .def_property_readonly(
            "verification",
            [](const velmira::Symbol& symbol) {
                switch (symbol.verification) {
                    case velmira::Verification::Intact:
                        return "intact";
                    case velmira::Verification::Corrected:
                        return "corrected";
                    case velmira::Verification::Damaged:
                        break;
                }
                return "damaged";
            },
            "\"intact\", \"corrected\" (integrity.corrected codewords mended) or \"damaged\"\n"
            "(beyond correction: the text is not the symbol's own for certain).")
        .def_readonly("version", &velmira::Symbol::version,
                      "The version: 1 to 40 for QR Code, 1 to 4 for Micro QR; see version_name.")
        .def_property_readonly(
            "symbol_type",
            [](const velmira::Symbol& symbol) {
                switch (symbol.symbolType) {
                    case velmira::SymbolType::QrCode:
                        break;
                    case velmira::SymbolType::MicroQr:
                        return "MicroQR";
                    case velmira::SymbolType::Rmqr:
                        return "rMQR";
                }
                return "QR";
            },
            "\"QR\" (QR Code), \"MicroQR\" or \"rMQR\" (rectangular Micro QR).")
        .def_readonly("version_name", &velmira::Symbol::versionName,
                      "The version as the symbol's standard writes it: \"7\", \"M3\" or\n"
                      "\"R13x77\" (modules down, then across).")
        .def_readonly("cut_by_edge", &velmira::Symbol::cutByEdge,
                      "Part of the symbol lies past the picture's edge; its read holds because\n"
                      "correction restored the modules there.")
        .def_property_readonly(
            "level", [](const velmira::Symbol& symbol) { return LevelName(symbol.level); },
            "The error correction level: \"L\", \"M\", \"Q\" or \"H\".")
        .def_readonly("mask", &velmira::Symbol::mask, "The data mask, 0 to 7.")
        .def_readonly("orientation", &velmira::Symbol::orientation,
                      "How far the symbol is turned clockwise: 0, 90, 180 or 270.")
        .def_readonly("mirrored", &velmira::Symbol::mirrored, "The symbol is mirrored.")
        .def_readonly("complete", &velmira::Symbol::complete,
                      "False where decoding stopped at a mode it does not read; text then\n"
                      "holds the segments before it.")
        .def_readonly("structured_append", &velmira::Symbol::structuredAppend,
                      "Its Structured Append header, when it is one part of a message split\n"
                      "over several symbols; else None.")
        .def("__repr__", [](const velmira::Symbol& symbol) {
            return "<velmira.Symbol " + py::repr(Utf8(symbol.text)).cast<std::string>() +
                   " version " + std::to_string(symbol.version) + "-" + LevelName(symbol.level) +
                   ">";
        });

    module.def(
        "join",
        [](const std::vector<velmira::Symbol>& symbols) {
            return velmira::JoinStructuredAppend(symbols);
        },
        py::arg("symbols"),
        "Puts the parts of each Structured Append message among symbols (gathered from one\n"
        "read or several) together in the order of their place: the symbols whose headers\n"
        "give one count and one parity are one message. A symbol without a header, or not\n"
        "read intact (or corrected) to its end, takes no part. Returns the messages, in the\n"
        "order of their first part; a message's text is empty unless it is whole.");

    module.def(
        "read",
        [](py::object source, const std::string& profile, std::optional<bool> correct,
           const std::optional<std::string>& byteEncoding, bool unverified) {
            const velmira::ReadOptions options = MakeOptions(profile, correct, byteEncoding);
            if (py::isinstance<py::bytes>(source) || py::isinstance<py::bytearray>(source) ||
                py::isinstance<py::memoryview>(source))
                return Symbols(ReadFileBytes(source, options), unverified, error);
            // A path as the file system spells it: os.fsencode keeps a name that is not
            // UTF-8, which Python holds as surrogate escapes.
            if (py::isinstance<py::str>(source) || py::hasattr(source, "__fspath__")) {
                const py::bytes path = py::module_::import("os").attr("fsencode")(source);
                return Symbols(ReadPath(std::string(path), options), unverified, error);
            }
            if (IsPilImage(source))
                return Symbols(ReadPilImage(source, options), unverified, error);
            if (PyObject_CheckBuffer(source.ptr()))
                return Symbols(ReadPixels(source, options), unverified, error);
            throw py::type_error(
                "velmira.read takes a path, the bytes of a file, a NumPy "
                "array or a PIL image, not " +
                py::str(py::type::of(source).attr("__name__")).cast<std::string>());
        },
        py::arg("source"), py::kw_only(), py::arg("profile") = "full",
        py::arg("correct") = py::none(), py::arg("byte_encoding") = py::none(),
        py::arg("unverified") = false,
        "Reads the QR Code symbols of source: a path (str or os.PathLike) of a picture file\n"
        "(PNG, JPEG, GIF, BMP, WebP, TIFF) or a PDF or SVG document; the bytes of such a file\n"
        "(bytes, bytearray, memoryview); a uint8 NumPy array of H x W grey, H x W x 3 RGB or\n"
        "H x W x 4 RGBA pixels, strided or not; or a PIL image.\n\n"
        "profile \"full\" reads every symbol of the picture, turned, mirrored or light on dark;\n"
        "\"designed\" reads one symbol alone in its picture, byte data as Shift-JIS.\n"
        "correct: None corrects as the profile does (\"full\" corrects, \"designed\" does not);\n"
        "True corrects damaged codewords through the symbol's error correction, False never\n"
        "does; every read of the full profile is verified either way.\n"
        "unverified=True: where nothing verified, the list holds the symbol damaged beyond\n"
        "correction whose codewords as sampled decode, .verification \"damaged\"; its text is\n"
        "not the symbol's own for certain.\n"
        "byte_encoding reads byte data as \"shift-jis\", \"utf-8\", \"iso-8859-1\" or \"auto\"\n"
        "(None: the profile's own).\n\n"
        "Returns the symbols read, in reading order; an empty list where none is read.\n"
        "Raises velmira.Error for a file or pixels that cannot be read, TypeError for a\n"
        "source of another kind or pixels that are not uint8, ValueError for an array of\n"
        "another shape or an unknown profile or byte encoding.");
}
