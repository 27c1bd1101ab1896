#include "tests/support/MicroQrSymbols.h"

#include <fstream>
#include <sstream>

namespace velmira::testing {

namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    return bytes;
}

std::vector<MicroQrSymbol> Load() {
    std::vector<MicroQrSymbol> symbols;
    std::ifstream in(VELMIRA_MICRO_QR_SYMBOLS);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        MicroQrSymbol s;
        std::string mask, hex, modules;
        if (!std::getline(fields, s.Designator, '\t') || !std::getline(fields, mask, '\t') ||
            !std::getline(fields, s.Mode, '\t') || !std::getline(fields, hex, '\t') ||
            !std::getline(fields, modules, '\t')) {
            continue;
        }
        s.Version = s.Designator[1] - '0';
        s.Level = s.Designator.size() > 3 ? s.Designator[3] : 'L';
        s.Mask = std::stoi(mask);
        s.Text = FromHex(hex);
        s.Size = 9 + 2 * s.Version;
        for (const char m : modules)
            s.Dark.push_back(m == '1' ? 1 : 0);
        if (s.Dark.size() != static_cast<std::size_t>(s.Size * s.Size)) continue;
        symbols.push_back(std::move(s));
    }
    return symbols;
}

}  // namespace

const std::vector<MicroQrSymbol>& MicroQrSymbols() {
    static const std::vector<MicroQrSymbol> symbols = Load();
    return symbols;
}

const MicroQrSymbol* FindMicroQrSymbol(const std::string& designator, const std::string& text) {
    for (const MicroQrSymbol& s : MicroQrSymbols()) {
        if (s.Designator == designator && s.Text == text) return &s;
    }
    return nullptr;
}

}  // namespace velmira::testing
