#include <new>
#include <utility>
#include <vector>

#include "library/DecoderRead.h"
#include "velmira/Reader.h"
#include "velmira/velmira.h"

// The C interface holds a ReadResult behind its opaque pointer.
struct velmira_result {
    velmira::ReadResult Read;
};

// And a list of Structured Append messages behind its own.
struct velmira_joined {
    std::vector<velmira::JoinedMessage> Messages;
};

namespace {

velmira::ReadOptions OptionsOf(const velmira_options* options) {
    velmira::ReadOptions read;
    if (!options) return read;
    read.profile = options->profile == VELMIRA_PROFILE_DESIGNED ? velmira::Profile::Designed
                                                                : velmira::Profile::Full;
    if (options->correct == 0) {
        read.correction = velmira::Correction::Off;
    } else if (options->correct != VELMIRA_CORRECT_PROFILE) {
        read.correction = velmira::Correction::On;
    }
    switch (options->byte_encoding) {
        case VELMIRA_BYTES_AUTO:
            read.byteEncoding = velmira::ByteEncoding::Auto;
            break;
        case VELMIRA_BYTES_SHIFT_JIS:
            read.byteEncoding = velmira::ByteEncoding::ShiftJis;
            break;
        case VELMIRA_BYTES_UTF8:
            read.byteEncoding = velmira::ByteEncoding::Utf8;
            break;
        case VELMIRA_BYTES_ISO8859_1:
            read.byteEncoding = velmira::ByteEncoding::Iso8859_1;
            break;
        default:
            break;
    }
    if (options->pages) read.pages.assign(options->pages, options->pages + options->page_count);
    read.memoryLimit = options->memory_limit;
    read.timeoutSeconds = options->timeout_seconds;
    return read;
}

velmira_result* Wrapped(velmira::ReadResult read) {
    return new (std::nothrow) velmira_result{std::move(read)};
}

velmira_result* Refused(const char* error) {
    return Wrapped(velmira::library::Failed(error));
}

const velmira::Symbol* SymbolAt(const velmira_result* result, size_t index) {
    if (!result || index >= result->Read.symbols.size()) return nullptr;
    return &result->Read.symbols[index];
}

const velmira::JoinedMessage* MessageAt(const velmira_joined* joined, size_t index) {
    if (!joined || index >= joined->Messages.size()) return nullptr;
    return &joined->Messages[index];
}

}  // namespace

extern "C" {

void velmira_options_init(velmira_options* options) {
    if (!options) return;
    const velmira::ReadOptions defaults;
    *options = velmira_options{};
    options->profile = VELMIRA_PROFILE_FULL;
    options->correct = VELMIRA_CORRECT_PROFILE;
    options->byte_encoding = VELMIRA_BYTES_DEFAULT;
    options->memory_limit = defaults.memoryLimit;
    options->timeout_seconds = defaults.timeoutSeconds;
}

velmira_result* velmira_read_file(const char* path, const velmira_options* options) {
    if (!path) return Refused("the path is null");
    try {
        return Wrapped(velmira::ReadFile(path, OptionsOf(options)));
    } catch (const std::bad_alloc&) {
        return Refused("out of memory");
    }
}

velmira_result* velmira_read_pixels(const uint8_t* data, int width, int height, int format,
                                    ptrdiff_t stride, const velmira_options* options) {
    if (format < VELMIRA_GREY8 || format > VELMIRA_ARGB) return Refused("unknown pixel format");
    velmira::ImageView view;
    view.data = data;
    view.width = width;
    view.height = height;
    view.format = static_cast<velmira::PixelFormat>(format);
    view.stride = stride;
    try {
        return Wrapped(velmira::Read(view, OptionsOf(options)));
    } catch (const std::bad_alloc&) {
        return Refused("out of memory");
    }
}

int velmira_result_status(const velmira_result* result) {
    return result ? static_cast<int>(result->Read.status) : VELMIRA_FAILED;
}

const char* velmira_result_error(const velmira_result* result) {
    return result ? result->Read.error.c_str() : "no result";
}

size_t velmira_result_count(const velmira_result* result) {
    return result ? result->Read.symbols.size() : 0;
}

const char* velmira_result_text(const velmira_result* result, size_t index) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    return symbol ? symbol->text.c_str() : "";
}

const uint8_t* velmira_result_bytes(const velmira_result* result, size_t index, size_t* size) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    if (size) *size = symbol ? symbol->bytes.size() : 0;
    return symbol ? reinterpret_cast<const uint8_t*>(symbol->bytes.data()) : nullptr;
}

int velmira_result_corner(const velmira_result* result, size_t index, int corner, double* x,
                          double* y) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    if (!symbol || corner < 0 || corner > 3) return 0;
    const velmira::Point& point = symbol->position[static_cast<std::size_t>(corner)];
    if (x) *x = point.x;
    if (y) *y = point.y;
    return 1;
}

int velmira_result_page(const velmira_result* result, size_t index) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    return symbol ? symbol->page : 0;
}

int velmira_result_intact(const velmira_result* result, size_t index) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    return symbol && symbol->integrity.intact ? 1 : 0;
}

int velmira_result_structured_append(const velmira_result* result, size_t index, int* position,
                                     int* count, int* parity) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    if (!symbol || !symbol->structuredAppend) return 0;
    if (position) *position = symbol->structuredAppend->index;
    if (count) *count = symbol->structuredAppend->count;
    if (parity) *parity = symbol->structuredAppend->parity;
    return 1;
}

int velmira_result_verification(const velmira_result* result, size_t index) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    if (!symbol) return VELMIRA_UNVERIFIED;
    switch (symbol->verification) {
        case velmira::Verification::Intact:
            return VELMIRA_INTACT;
        case velmira::Verification::Corrected:
            return VELMIRA_CORRECTED;
        case velmira::Verification::Damaged:
            break;
    }
    return VELMIRA_UNVERIFIED;
}

int velmira_result_corrected(const velmira_result* result, size_t index) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    return symbol ? symbol->integrity.corrected : 0;
}

int velmira_result_symbol_type(const velmira_result* result, size_t index) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    if (!symbol) return VELMIRA_QR_CODE;
    switch (symbol->symbolType) {
        case velmira::SymbolType::QrCode:
            break;
        case velmira::SymbolType::MicroQr:
            return VELMIRA_MICRO_QR;
        case velmira::SymbolType::Rmqr:
            return VELMIRA_RMQR;
    }
    return VELMIRA_QR_CODE;
}

const char* velmira_result_version_name(const velmira_result* result, size_t index) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    return symbol ? symbol->versionName.c_str() : "";
}

int velmira_result_cut_by_edge(const velmira_result* result, size_t index) {
    const velmira::Symbol* symbol = SymbolAt(result, index);
    return symbol && symbol->cutByEdge ? 1 : 0;
}

const char* velmira_result_unverified_text(const velmira_result* result) {
    if (!result || !result->Read.unverified) return nullptr;
    return result->Read.unverified->text.c_str();
}

void velmira_result_free(velmira_result* result) {
    delete result;
}

velmira_joined* velmira_join(const velmira_result* const* results, size_t result_count) {
    try {
        std::vector<velmira::Symbol> symbols;
        for (size_t r = 0; results && r < result_count; ++r) {
            if (!results[r]) continue;
            const auto& read = results[r]->Read.symbols;
            symbols.insert(symbols.end(), read.begin(), read.end());
        }
        return new velmira_joined{velmira::JoinStructuredAppend(symbols)};
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

size_t velmira_joined_count(const velmira_joined* joined) {
    return joined ? joined->Messages.size() : 0;
}

int velmira_joined_status(const velmira_joined* joined, size_t index) {
    const velmira::JoinedMessage* m = MessageAt(joined, index);
    if (!m || !m->missing.empty() || !m->conflicting.empty()) return VELMIRA_JOIN_INCOMPLETE;
    return m->whole ? VELMIRA_JOIN_WHOLE : VELMIRA_JOIN_PARITY;
}

int velmira_joined_symbols(const velmira_joined* joined, size_t index, int* parity) {
    const velmira::JoinedMessage* m = MessageAt(joined, index);
    if (!m) return 0;
    if (parity) *parity = m->parity;
    return m->count;
}

const char* velmira_joined_text(const velmira_joined* joined, size_t index) {
    const velmira::JoinedMessage* m = MessageAt(joined, index);
    return m ? m->text.c_str() : "";
}

const uint8_t* velmira_joined_bytes(const velmira_joined* joined, size_t index, size_t* size) {
    const velmira::JoinedMessage* m = MessageAt(joined, index);
    if (size) *size = m ? m->bytes.size() : 0;
    return m ? reinterpret_cast<const uint8_t*>(m->bytes.data()) : nullptr;
}

void velmira_joined_free(velmira_joined* joined) {
    delete joined;
}

const char* velmira_version(void) {
    return velmira::Version();
}

}  // extern "C"
