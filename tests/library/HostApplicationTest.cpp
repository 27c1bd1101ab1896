// The library in a program that has a Qt application of its own: it reads with the host's
// application and leaves the host's set-up of Qt (its message handler) as it was.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtGlobal>
#include <string>

#include "tests/support/DocumentDrawing.h"
#include "tests/support/PageDrawing.h"
#include "velmira/Reader.h"

namespace {

void HostHandler(QtMsgType, const QMessageLogContext&, const QString&) {}

TEST(HostApplicationTest, ReadsAnSvgWithTextAndKeepsTheHostsMessageHandler) {
    const QtMessageHandler before = qInstallMessageHandler(HostHandler);
    const std::string svg = velmira::testing::WriteSvg(
        velmira::testing::Encode("HOST APPLICATION", 2, 'M'), 4, 0, 0, false,
        "<text x=\"4\" y=\"12\" font-size=\"8\">a caption</text>");
    const velmira::ReadResult result =
        velmira::ReadFileBytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
    ASSERT_EQ(result.symbols.size(), 1u) << result.error;
    EXPECT_EQ(result.symbols[0].text, "HOST APPLICATION");
    EXPECT_EQ(qInstallMessageHandler(before), &HostHandler);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
