#include "decoder/ReadReport.h"

namespace velmira::decoder {

std::string_view SegmentModeName(SegmentMode mode) {
    switch (mode) {
        case SegmentMode::Numeric:
            return "numeric";
        case SegmentMode::Alphanumeric:
            return "alphanumeric";
        case SegmentMode::Byte:
            return "byte";
        case SegmentMode::Kanji:
            return "kanji";
        case SegmentMode::Hanzi:
            return "hanzi";
        case SegmentMode::Unsupported:
            return "unsupported";
    }
    return "unsupported";
}

}  // namespace velmira::decoder
