#include "tests/library/LibraryPage.h"

#include "tests/support/PageDrawing.h"

namespace velmira::testing {

LibraryPage ThreeSymbolLibraryPage() {
    Page page(640, 520, kPaper);
    page.Text(24, 16, 616, 2, kInk);
    page.Text(200, 340, 616, 6, kInk);
    const struct {
        const char* Text;
        int Version;
        double Left, Top, Pitch;
    } symbols[] = {
        {"https://example.org/velmira/library", 3, 30, 90, 4},
        {"Velmira 0.1.0 embedded", 2, 330, 90, 4},
        {"埋め込み 三つ目", 3, 30, 330, 3},
    };
    LibraryPage made;
    for (const auto& s : symbols) {
        const Symbol symbol = Encode(s.Text, s.Version, 'M');
        const Placement at = OnPage(s.Left, s.Top, s.Pitch);
        page.Draw(symbol, at);
        made.Texts.emplace_back(s.Text);
        std::array<std::array<double, 2>, 4> corners;
        const double side = symbol.Width;
        const double own[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        for (int i = 0; i < 4; ++i)
            corners[i] = SymbolToCanvas(at, symbol.Width, symbol.Width, own[i][0], own[i][1]);
        made.Corners.push_back(corners);
    }
    made.Pixels = page.Pixels();
    return made;
}

}  // namespace velmira::testing
