#include "decoder/locate/ModuleSampler.h"

namespace velmira::decoder {

void SampleModules(DecodeContext& context, const SymbolBox& box) {
    DecodeContext& c = context;
    const Int16 n = c.SymbolSize;
    c.ModuleMatrix.Reset(n.Value(), n.Value());
    // The sampled columns and rows run from the box's corner in whole pitches; the last of
    // each (in 16 bits, like every coordinate here) bounds them all, so one test of the two
    // corners covers every pixel read below.
    const Int16 lastX = box.BoxLeft + box.ModulePitch * (n - 1);
    const Int16 lastY = box.BoxTop + box.ModulePitch * (n - 1);
    c.PixelMask.At(box.BoxLeft, box.BoxTop);
    c.PixelMask.At(lastX, lastY);
    const long long left = box.BoxLeft.Value();
    const long long pitch = box.ModulePitch.Value();
    for (long long j = 0; j < n.Value(); ++j) {
        const auto pixels = c.PixelMask.Row(box.BoxTop.Value() + pitch * j);
        const auto modules = c.ModuleMatrix.Row(j);
        for (long long i = 0; i < n.Value(); ++i)
            modules[i] = pixels[left + pitch * i];
    }
}

}  // namespace velmira::decoder
