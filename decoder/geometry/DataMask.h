#pragma once

#include "decoder/designed/DecodeContext.h"
#include "decoder/geometry/DataMaskPatterns.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// 1 when the data mask of the context's MaskPattern inverted the module at (column, row),
// else 0. Inline, since the codeword reader asks it once for every data module.
inline Int16 MaskCondition(const DecodeContext& context, Int16 column, Int16 row) {
    return MaskInverts(context.MaskPattern.Value(), row.Value(), column.Value()) ? 1 : 0;
}

}  // namespace velmira::decoder
