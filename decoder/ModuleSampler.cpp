#include "decoder/ModuleSampler.h"

namespace velmira {

void SampleModules(DecodeContext& context, const SymbolBox& box) {
    DecodeContext& c = context;
    c.ModuleMatrix.Reset(c.SymbolSize.Value(), c.SymbolSize.Value());
    for (Int16 i = 0; i < c.SymbolSize; ++i) {
        for (Int16 j = 0; j < c.SymbolSize; ++j) {
            c.ModuleMatrix(i, j) =
                c.PixelMask(box.BoxLeft + box.ModulePitch * i, box.BoxTop + box.ModulePitch * j);
        }
    }
}

}  // namespace velmira
