#include "decoder/locate/GridFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DecodeErrorOf.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;

struct Seen {
    int Module;
    int Pixel;
    int Times;
};

AxisEdges EdgesOf(int modules, const std::vector<Seen>& seen) {
    AxisEdges edges(modules);
    for (const Seen& s : seen) {
        for (int t = 0; t < s.Times; ++t)
            edges.Add(s.Module, s.Pixel);
    }
    return edges;
}

// Expected grids worked out by hand: the least-squares line through the edges, then moved
// into the middle half of the pitches max (b_j - b_i - 1) / (j - i) to min (b_j - b_i + 1) /
// (j - i) over the most common pixels b_k, and of the starts within b_k - k × pitch ± 1/2.
TEST(GridFitTest, FitsMadeUpEdgesAsWorkedOutByHand) {
    struct Case {
        const char* Name;
        int Modules;
        std::vector<Seen> Edges;
        double Start;
        double Pitch;
    };
    const Case cases[] = {
        // Whole pixels, 3 a module from pixel 10: exact, and well inside both ranges.
        {"pitch 3",
         21,
         {{0, 10, 1}, {7, 31, 1}, {8, 34, 2}, {13, 49, 1}, {14, 52, 1}, {21, 73, 1}},
         10,
         3},
        // 2.5 pixels a module from 4: edges at 4, 6.5, 9, 11.5, 14 seen at 4, 6, 9, 11, 14.
        // Least squares: mean module 2, mean pixel 8.8, pitch 25 / 10, start 8.8 - 5; the
        // pitches agree from 7/3 to 8/3 and the starts from 3.5 to 4.
        {"pitch 2.5", 4, {{0, 4, 1}, {1, 6, 1}, {2, 9, 1}, {3, 11, 1}, {4, 14, 1}}, 3.8, 2.5},
        // A stray edge (module 10 at 40, once against three times at 30) pulls least squares
        // to pitch 3900 / 1200 = 3.25, start 0; the common pixels 0 and 30 let pitches from
        // 2.9 to 3.1, so 3.05, and starts from -0.5 to 0, so -0.125.
        {"a stray edge", 10, {{0, 0, 3}, {10, 30, 3}, {10, 40, 1}}, -0.125, 3.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AxisEdges edges = EdgesOf(c.Modules, c.Edges);
        const AxisGrid grid = edges.Fit();
        EXPECT_NEAR(grid.Pitch, c.Pitch, 1e-9);
        EXPECT_NEAR(grid.Start, c.Start, 1e-9);
    }
}

TEST(GridFitTest, EdgesOfModulesOutsideTheSymbolAreLeftOut) {
    AxisEdges edges = EdgesOf(
        4, {{-1, 100, 5}, {0, 4, 1}, {1, 6, 1}, {2, 9, 1}, {3, 11, 1}, {4, 14, 1}, {5, -50, 5}});
    const AxisGrid grid = edges.Fit();
    EXPECT_NEAR(grid.Pitch, 2.5, 1e-9);
    EXPECT_NEAR(grid.Start, 3.8, 1e-9);
}

TEST(GridFitTest, ARefiningFitKeepsItsOwnRangesOrWhenItsEdgesDisagreeTheFirstFits) {
    AxisEdges first = EdgesOf(10, {{0, 0, 3}, {10, 30, 3}, {10, 40, 1}});
    first.Fit();
    // Module 5 seen five times at pixel 10: from module 0 the pitch would be 1.8 to 2.2, to
    // module 10 it would be 3.8 to 4.2, so no grid agrees. Least squares over all twelve
    // edges: pitch 6900 / 2075, start (180 - 65 × pitch) / 12 = -3.01; confined by the first
    // fit's ranges to pitch 3.05 and start -0.375.
    AxisEdges refined = first;
    for (int t = 0; t < 5; ++t)
        refined.Add(5, 10);
    const AxisGrid grid = refined.FitRefining(first);
    EXPECT_NEAR(grid.Pitch, 3.05, 1e-9);
    EXPECT_NEAR(grid.Start, -0.375, 1e-9);

    // Edges that agree among themselves are confined by their own ranges. Module 10 seen at
    // 30 twice and at 31 once lets the first fit pitches 2.9 to 3.1; two more at 31 make 31 the
    // common pixel, whose pitches run from 3.0 to 3.2. Least squares over the eight edges:
    // pitch 4590 / 1500 = 3.06, start 0, inside 3.05 to 3.15 and moved into the starts from
    // -0.1 to 0.5, so 0.05; the first fit's ranges would have given 3.05.
    AxisEdges early = EdgesOf(10, {{0, 0, 3}, {10, 30, 2}, {10, 31, 1}});
    early.Fit();
    AxisEdges more = early;
    for (int t = 0; t < 2; ++t)
        more.Add(10, 31);
    const AxisGrid own = more.FitRefining(early);
    EXPECT_NEAR(own.Pitch, 3.06, 1e-9);
    EXPECT_NEAR(own.Start, 0.05, 1e-9);
}

TEST(GridFitTest, FewerThanTwoModulesWithAnEdgeFitNoGrid) {
    EXPECT_EQ(KindOf([] { EdgesOf(21, {}).Fit(); }), DecodeErrorKind::NoFinder);
    EXPECT_EQ(KindOf([] { EdgesOf(21, {{3, 12, 4}}).Fit(); }), DecodeErrorKind::NoFinder);
    EXPECT_EQ(KindOf([] {
                  EdgesOf(21, {{3, 12, 4}, {22, 90, 1}}).Fit();
              }),
              DecodeErrorKind::NoFinder);
    EXPECT_FALSE(KindOf([] { EdgesOf(21, {{3, 12, 1}, {4, 15, 1}}).Fit(); }));
}

TEST(GridFitTest, PixelEdgesMeetTheNearestModuleEdge) {
    const AxisGrid grid{3.8, 2.5};
    struct Case {
        int Pixel;
        int Edge;
    };
    // Module edge k lies at 3.8 + 2.5 k; beyond half a module outside edges 0 to 4, none.
    const Case cases[] = {{3, 0}, {5, 0}, {6, 1}, {9, 2}, {14, 4}, {15, 4}, {2, -1}, {16, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(NearestEdge(grid, c.Pixel, 4), c.Edge) << c.Pixel;
    EXPECT_EQ(PixelAt(-0.5).Value(), -1);
    EXPECT_EQ(PixelAt(7.99).Value(), 7);
    EXPECT_EQ(KindOf([] { PixelAt(1e12); }), DecodeErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { PixelAt(40000.0); }), DecodeErrorKind::Overflow);
}

}  // namespace
}  // namespace velmira::decoder
