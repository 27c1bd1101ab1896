#include "picture/DocumentSignature.h"

#include <gtest/gtest.h>

#include <string>

namespace velmira::picture {
namespace {

TEST(DocumentSignatureTest, PdfsAndSvgRootsAreToldByContent) {
    struct Case {
        std::string Head;
        DocumentKind Kind;
    };
    const Case cases[] = {
        {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", DocumentKind::Pdf},
        {"%PDF-", DocumentKind::Pdf},
        {"%PDF is not a header", DocumentKind::None},
        {" %PDF-1.4", DocumentKind::None},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", DocumentKind::Svg},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a generator -->\n<svg>", DocumentKind::Svg},
        {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\" [<!ENTITY a \"<b>\">]>\n<svg "
         "width=\"1\">",
         DocumentKind::Svg},
        {"<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\">", DocumentKind::Svg},
        {"<svgx>", DocumentKind::None},
        {"<html><svg>", DocumentKind::None},
        {"<?xml version=\"1.0\"?><!-- never closed", DocumentKind::None},
        {"<svg", DocumentKind::None},  // the head ends before the name does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Head);
        EXPECT_EQ(
            DocumentKindOf({reinterpret_cast<const std::uint8_t*>(c.Head.data()), c.Head.size()}),
            c.Kind);
    }
}

}  // namespace
}  // namespace velmira::picture
