#pragma once

#include "decoder/CheckedInt.h"
#include "decoder/DecodeContext.h"

namespace velmira {

// 1 when the data mask of the context's MaskPattern inverted the module at (column, row),
// else 0.
Int16 MaskCondition(const DecodeContext& context, Int16 column, Int16 row);

}  // namespace velmira
