// The finders' index by place: what it gives for a box is exactly the finders whose centres lie
// in it, ascending, whether the finders are few or many, bunched or spread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/locate/FinderIndex.h"

namespace velmira::decoder {
namespace {

// Finders spread by a fixed sequence of pseudo-random numbers, `bunched` of them on a few
// points, so that cells hold none, one or many.
std::vector<FinderPattern> Spread(std::size_t count, double width, double height,
                                  std::size_t bunched) {
    std::vector<FinderPattern> out;
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    for (std::size_t k = 0; k < count; ++k) {
        FinderPattern f;
        if (k < bunched) {
            f.X = 100 + static_cast<double>(k % 3);
            f.Y = 200;
        } else {
            f.X = next() * width;
            f.Y = next() * height;
        }
        f.ModuleX = f.ModuleY = 1 + next() * 4;
        out.push_back(f);
    }
    return out;
}

std::vector<int> InBox(const std::vector<FinderPattern>& finders, double left, double top,
                       double right, double bottom) {
    std::vector<int> out;
    for (std::size_t k = 0; k < finders.size(); ++k) {
        const FinderPattern& f = finders[k];
        if (f.X >= left && f.X <= right && f.Y >= top && f.Y <= bottom)
            out.push_back(static_cast<int>(k));
    }
    return out;
}

TEST(FinderIndexTest, GivesExactlyTheFindersInABoxAscending) {
    struct Spreading {
        std::string Name;
        std::size_t Count;
        double Width, Height;
        std::size_t Bunched;
    };
    const Spreading spreadings[] = {
        {"none", 0, 100, 100, 0},
        {"a few", 12, 800, 600, 0},
        {"many on a phone frame", 1800, 8000, 6000, 0},
        {"many in a strip", 400, 8000, 3, 0},
        {"many, some on one point", 300, 1000, 1000, 40},
    };
    struct Box {
        double Left, Top, Right, Bottom;
    };
    const Box boxes[] = {
        {0, 0, 8000, 6000},       {-1e6, -1e6, 1e6, 1e6},
        {99, 199, 102, 201},      {500, 500, 700, 520},
        {3000, -10, 3001, 7000},  {-500, -500, -1, -1},
        {9000, 7000, 9500, 7500}, {700, 520, 500, 500},
        {100, 200, 100, 200},     {0, 0, 0, 0},
    };
    for (const Spreading& s : spreadings) {
        SCOPED_TRACE(s.Name);
        const std::vector<FinderPattern> finders = Spread(s.Count, s.Width, s.Height, s.Bunched);
        const FinderIndex index(finders);
        std::vector<int> found;
        for (const Box& b : boxes) {
            SCOPED_TRACE(testing::Message() << "box " << b.Left << ", " << b.Top << " to "
                                            << b.Right << ", " << b.Bottom);
            index.Within(b.Left, b.Top, b.Right, b.Bottom, found);
            const std::vector<int> expected = InBox(finders, b.Left, b.Top, b.Right, b.Bottom);
            EXPECT_EQ(found, expected);
            EXPECT_EQ(index.AnyWithin(b.Left, b.Top, b.Right, b.Bottom, [](int) { return true; }),
                      !expected.empty());
        }
    }
}

}  // namespace
}  // namespace velmira::decoder
