#include "app/FileDialogFilter.h"
#include "tests/app/TestPrinters.h"

#include <gtest/gtest.h>

namespace velmira::app {
namespace {

TEST(FileDialogFilterTest, ReadsLabelAndPatternPairs) {
    struct Case {
        const char* Text;
        std::vector<FileFilter> Filters;
    };
    const Case cases[] = {
        {"BMPﾌｧｲﾙ(*.bmp)|*.bmp|JPEGﾌｧｲﾙ(*.jpg)|*.jpg|",
         {{"BMPﾌｧｲﾙ(*.bmp)", "*.bmp"}, {"JPEGﾌｧｲﾙ(*.jpg)", "*.jpg"}}},
        {"Pictures|*.jpg;*.gif", {{"Pictures", "*.jpg;*.gif"}}},  // no trailing '|'
        {"Pictures|*.jpg|Lonely label|", {{"Pictures", "*.jpg"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseFilterText(QString::fromUtf8(c.Text)), c.Filters);
    }
}

TEST(FileDialogFilterTest, WritesQtSyntaxWithoutRepeatingPatternsTheLabelShows) {
    const std::vector<FileFilter> filters = {
        {"BMPﾌｧｲﾙ(*.bmp)", "*.bmp"}, {"Pictures", "*.jpg;*.gif"}, {"JPEG(*.jpg)", "*.jpg;*.jpeg"}};
    const QStringList expected = {QStringLiteral("BMPﾌｧｲﾙ(*.bmp)"),
                                  QStringLiteral("Pictures (*.jpg *.gif)"),
                                  QStringLiteral("JPEG(*.jpg) (*.jpg *.jpeg)")};
    EXPECT_EQ(QtNameFilters(filters), expected);
}

}  // namespace
}  // namespace velmira::app
