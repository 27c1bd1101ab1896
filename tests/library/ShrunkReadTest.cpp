#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/Reading.h"

namespace velmira::library {
namespace {

// A symbol as Pillow drew it, upright: its text, its top left corner, its module and its
// modules across, all in the whole picture's pixels.
struct DrawnSymbol {
    std::string Text;
    double Left = 0, Top = 0, Module = 0;
    int Modules = 0;
};

std::string PicturePath(const std::string& name) {
    return std::string(VELMIRA_JPEG_PICTURES) + "/" + name;
}

// The symbols of each picture, from the list its writer made.
std::map<std::string, std::vector<DrawnSymbol>> DrawnPictures() {
    std::map<std::string, std::vector<DrawnSymbol>> pictures;
    std::ifstream tsv(PicturePath("pictures.tsv"));
    for (std::string line; std::getline(tsv, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        std::vector<DrawnSymbol>& symbols = pictures[fields.at(0)];
        std::istringstream texts(fields.at(1));
        for (std::string text; std::getline(texts, text, '|');) {
            DrawnSymbol symbol;
            symbol.Text = text;
            std::istringstream place(fields.at(2 + symbols.size()));
            place >> symbol.Left >> symbol.Top >> symbol.Module >> symbol.Modules;
            symbols.push_back(symbol);
        }
    }
    return pictures;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every read lies where its symbol was drawn, in the whole picture's pixels: corners within
// half a module, the module pitch within a tenth.
void ExpectReadWhereDrawn(const ReadOutcome& outcome, const std::vector<DrawnSymbol>& drawn) {
    ASSERT_EQ(outcome.End, ReadEnd::Read);
    ASSERT_EQ(outcome.Reads.size(), drawn.size());
    for (const DrawnSymbol& symbol : drawn) {
        SCOPED_TRACE(symbol.Text);
        const auto read = std::ranges::find_if(outcome.Reads, [&](const PlacedRead& placed) {
            return placed.Read.DecodedText == symbol.Text;
        });
        ASSERT_NE(read, outcome.Reads.end());
        const double side = symbol.Module * symbol.Modules;
        const decoder::PicturePoint expected[] = {{symbol.Left, symbol.Top},
                                                  {symbol.Left + side, symbol.Top},
                                                  {symbol.Left + side, symbol.Top + side},
                                                  {symbol.Left, symbol.Top + side}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(read->Read.Corners[k].X, expected[k].X, symbol.Module / 2)
                << "corner " << k;
            EXPECT_NEAR(read->Read.Corners[k].Y, expected[k].Y, symbol.Module / 2)
                << "corner " << k;
        }
        EXPECT_NEAR(read->Read.ModulePitchX, symbol.Module, symbol.Module / 10);
        EXPECT_NEAR(read->Read.ModulePitchY, symbol.Module, symbol.Module / 10);
    }
}

// The cases: each picture, and the width that the decoder read it at last, which tells
// whether the read that stood was the shrunk one.
struct ShrunkCase {
    const char* Name;
    long long WidthRead;
};

void ReadEach(const std::vector<ShrunkCase>& cases) {
    const auto pictures = DrawnPictures();
    if (pictures.empty()) GTEST_SKIP() << "no JPEG pictures from Pillow (python3-pil needed)";
    Reader reader;
    for (const ShrunkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const ReadOutcome outcome =
            reader.ReadBytes(FileBytes(PicturePath(std::string(c.Name) + ".jpg")), ReadRequest{});
        ExpectReadWhereDrawn(outcome, pictures.at(c.Name));
        EXPECT_EQ(reader.Decoder().Context().ImageWidth.Value(), c.WidthRead);
    }
}

// A JPEG of 4,000 pixels by 3,000 is read at half its size, and its symbol's corners and
// module are told in the whole picture's pixels.
TEST(ShrunkReadTest, AShrunkReadTellsPositionsInTheWholePicture) {
    ReadEach({{"big-grey", 2000}, {"big-colour", 2008}});
}

// A symbol of two-pixel modules is lost at half size, where its finder patterns show a module
// of one pixel; the picture is read again at full size, and gives it beside the wide one.
TEST(ShrunkReadTest, ASymbolOnlyTheFullSizeReadsIsReadAgainAtFullSize) {
    ReadEach({{"big-and-small", 4000}, {"small-alone", 4000}});
}

// A candidate of wide modules that does not read at half size would not read at full size
// either: the shrunk read stands, and tells the candidate where it lies in the whole picture
// (jpeg_pictures.py scribbles over a version 5 symbol at (2000, 1200), 24 px a module).
TEST(ShrunkReadTest, ACandidateDroppedWhenShrunkIsToldInTheWholePicture) {
    ReadEach({{"big-and-damaged", 2000}});
    Reader reader;
    const ReadOutcome outcome =
        reader.ReadBytes(FileBytes(PicturePath("big-and-damaged.jpg")), ReadRequest{});
    ASSERT_EQ(outcome.Dropped.size(), 1u);
    const double side = 37 * 24;
    const decoder::PicturePoint expected[] = {
        {2000, 1200}, {2000 + side, 1200}, {2000 + side, 1200 + side}, {2000, 1200 + side}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(outcome.Dropped[0].Corners[k].X, expected[k].X, 12) << "corner " << k;
        EXPECT_NEAR(outcome.Dropped[0].Corners[k].Y, expected[k].Y, 12) << "corner " << k;
    }
}

}  // namespace
}  // namespace velmira::library
