// Writes the three-symbol page as a PNG, and the texts its symbols were encoded from, one a
// line, for the programs that are built against the installed library.
//
//     velmira_library_page PAGE.png TEXTS.txt
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/library/LibraryPage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: velmira_library_page PAGE.png TEXTS.txt\n";
        return 2;
    }
    const velmira::testing::LibraryPage page = velmira::testing::ThreeSymbolLibraryPage();
    const std::vector<std::uint8_t> png = page.Pixels.Png();
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(argv[1]).parent_path(), made);
    std::ofstream picture(argv[1], std::ios::binary);
    picture.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
    std::ofstream texts(argv[2]);
    for (const std::string& text : page.Texts)
        texts << text << '\n';
    picture.close();
    texts.close();
    if (!picture || !texts) {
        std::cerr << "velmira_library_page: cannot write the page or its texts\n";
        return 1;
    }
    return 0;
}
