// A reader kept across pictures of different sizes, failures among them, and two readers
// working at the same time.
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/roundtrip/SymbolCases.h"
#include "tests/roundtrip/SymbolDecoding.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"

namespace velmira::testing::roundtrip {
namespace {

struct Picture {
    std::string Name;
    std::vector<std::uint8_t> Bmp;
    std::optional<Symbol> Drawn;  // none for pictures the reader must refuse
    std::string ExpectedUtf8;
};

Picture SymbolPicture(int version, char level, Content content, int moduleSize, int quietZone,
                      RandomText& random) {
    SymbolCase c = MakeSymbolCase(content, version, level, 0.8, random);
    if (!c.Made) throw std::logic_error("libqrencode made no symbol for " + c.Summary);
    std::string name = "version " + std::to_string(version) + "-" + level + " " +
                       std::string(ContentName(content)) + ", module size " +
                       std::to_string(moduleSize) + ", quiet zone " + std::to_string(quietZone);
    return {name, DrawSymbol(*c.Made, Framed(moduleSize, quietZone)), c.Made, c.ExpectedUtf8};
}

// A version 2 symbol of 4-pixel modules with a dark smudge two pixels deep under its
// bottom-left corner: 25 modules across, 26 down.
Picture TallerThanWidePicture(RandomText& random) {
    const Symbol s = *MakeSymbolCase(Content::Numeric, 2, 'M', 0.5, random).Made;
    constexpr int kModule = 4;
    constexpr int kMargin = 4 * kModule;
    const int bottom = kMargin + s.Width * kModule;
    testing::Canvas canvas = testing::SymbolCanvas(s, testing::Framed(kModule, 4));
    canvas.Set(kMargin, bottom, kBlack);
    canvas.Set(kMargin, bottom + 1, kBlack);
    return {"version 2 with a smudge below", canvas.Bmp24(), std::nullopt, ""};
}

Picture BlankPicture() {
    return {"blank", MakeBmp24(48, 48, [](int, int) { return kWhite; }), std::nullopt, ""};
}

TEST(ReusedReader, DecodesEachPictureAsAFreshReaderDoes) {
    const std::uint32_t seed = RoundTripSeed() + 200u;
    RandomText random(seed);
    std::vector<Picture> pictures;
    pictures.push_back(SymbolPicture(40, 'L', Content::ShiftJisBytes, 2, 1, random));
    pictures.push_back(SymbolPicture(1, 'H', Content::Numeric, 10, 0, random));
    pictures.push_back(BlankPicture());
    pictures.push_back(SymbolPicture(21, 'Q', Content::Kanji, 3, 4, random));
    pictures.push_back(TallerThanWidePicture(random));
    pictures.push_back(SymbolPicture(2, 'M', Content::Alphanumeric, 5, 2, random));
    pictures.push_back(SymbolPicture(27, 'L', Content::Segments, 1, 0, random));
    pictures.push_back(SymbolPicture(9, 'Q', Content::Byte, 4, 3, random));
    pictures.push_back(SymbolPicture(10, 'M', Content::EncoderSplit, 6, 1, random));

    RecordingMessageBox messages;
    ModuleAnalyzeImage reused(messages);
    // Forward and then backward, so that each picture follows a different one each time.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const Picture& p = pictures[pass == 0 ? i : pictures.size() - 1 - i];
            SCOPED_TRACE(::testing::Message()
                         << "pass " << pass << ", " << p.Name << ", seed " << seed);
            const DecodeOutcome outcome = DecodeBitmap(reused, messages, p.Bmp);
            RecordingMessageBox freshMessages;
            ModuleAnalyzeImage fresh(freshMessages);
            EXPECT_EQ(outcome, DecodeBitmap(fresh, freshMessages, p.Bmp));
            if (p.Drawn) {
                EXPECT_TRUE(DecodedAs(outcome, *p.Drawn, p.ExpectedUtf8));
            }
        }
    }

    // The refused pictures are refused the right way: an error, and a size warning.
    EXPECT_NE(DecodeBitmap(reused, messages, pictures[2].Bmp).Error, "");
    const DecodeOutcome tall = DecodeBitmap(reused, messages, pictures[4].Bmp);
    EXPECT_EQ(tall.Result, 0);
    EXPECT_EQ(tall.Warnings, std::vector<std::string>{"形状異常: 縦横のサイズが異なります"});
}

TEST(TwoReaders, DecodeTheirOwnSymbolsOnTwoThreadsAtOnce) {
    const std::uint32_t seed = RoundTripSeed() + 300u;
    RandomText random(seed);
    std::vector<Picture> first;
    std::vector<Picture> second;
    // Small pictures full of short segments keep both readers in the segment decoder and
    // the Shift-JIS conversion much of the time, where shared state would show.
    first.push_back(SymbolPicture(12, 'L', Content::EncoderSplit, 1, 0, random));
    first.push_back(SymbolPicture(3, 'Q', Content::ShiftJisBytes, 2, 4, random));
    first.push_back(SymbolPicture(20, 'M', Content::Segments, 1, 1, random));
    second.push_back(SymbolPicture(16, 'L', Content::EncoderSplit, 1, 2, random));
    second.push_back(SymbolPicture(30, 'Q', Content::Kanji, 1, 3, random));
    second.push_back(SymbolPicture(7, 'L', Content::Segments, 2, 0, random));

    constexpr int kRounds = 80;
    std::latch start(2);
    const auto work = [&](const std::vector<Picture>& pictures, std::vector<DecodeOutcome>& out) {
        RecordingMessageBox messages;
        ModuleAnalyzeImage reader(messages);
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            for (const Picture& p : pictures) {
                out.push_back(DecodeBitmap(reader, messages, p.Bmp));
            }
        }
    };
    std::vector<DecodeOutcome> firstOut;
    std::vector<DecodeOutcome> secondOut;
    std::thread a(work, std::cref(first), std::ref(firstOut));
    std::thread b(work, std::cref(second), std::ref(secondOut));
    a.join();
    b.join();

    for (const auto& [pictures, outcomes] :
         {std::pair{&first, &firstOut}, std::pair{&second, &secondOut}}) {
        ASSERT_EQ(outcomes->size(), kRounds * pictures->size());
        for (std::size_t i = 0; i < outcomes->size(); ++i) {
            const Picture& p = (*pictures)[i % pictures->size()];
            EXPECT_TRUE(DecodedAs((*outcomes)[i], *p.Drawn, p.ExpectedUtf8))
                << p.Name << ", round " << i / pictures->size() << ", seed " << seed;
        }
    }
}

}  // namespace
}  // namespace velmira::testing::roundtrip
