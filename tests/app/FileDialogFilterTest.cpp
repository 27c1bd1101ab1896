/*
 * Checks the two conversions of file dialog filters against fixed tables: text with '|' between
 * labels and patterns into FileFilter pairs, and such pairs into the name filters Qt takes.
 */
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
    // A label with no pattern after it yields no filter, so the third text gives one pair, not
    // two. A pattern list stays one string here, its ';' unsplit.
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

// Qt reads the patterns from the last parentheses, split at spaces; the label before them is
// what the dialog shows.
TEST(FileDialogFilterTest, WritesQtSyntaxWithThePatternsAfterTheLabel) {
    // The third pattern text splits at ';' into "*.bmp", an empty piece, "*.png" and a blank; only
    // the two real patterns may reach Qt.
    const std::vector<FileFilter> filters = {{"BMPﾌｧｲﾙ(*.bmp)", "*.bmp"},
                                             {"Pictures", "*.jpg;*.gif"},
                                             {"画像ﾌｧｲﾙ(*.bmp;*.png)", "*.bmp;;*.png; "}};
    const QStringList expected = {QStringLiteral("BMPﾌｧｲﾙ(*.bmp) (*.bmp)"),
                                  QStringLiteral("Pictures (*.jpg *.gif)"),
                                  QStringLiteral("画像ﾌｧｲﾙ(*.bmp;*.png) (*.bmp *.png)")};
    EXPECT_EQ(QtNameFilters(filters), expected);
}

}  // namespace
}  // namespace velmira::app
