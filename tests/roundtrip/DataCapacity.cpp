#include "tests/roundtrip/DataCapacity.h"

#include "tests/support/StandardTables.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velmira::testing::roundtrip {

namespace {

int LevelIndex(char level) {
    switch (level) {
        case 'L':
            return 0;
        case 'M':
            return 1;
        case 'Q':
            return 2;
        case 'H':
            return 3;
    }
    throw std::invalid_argument("level must be L, M, Q or H");
}

// The version ranges 1-9, 10-26 and 27-40 of ISO/IEC 18004, Table 3.
int VersionRange(int version) {
    return version <= 9 ? 0 : version <= 26 ? 1 : 2;
}

}  // namespace

int DataCodewordCount(int version, char level) {
    if (version < 1 || version > 40) throw std::invalid_argument("version must be 1 to 40");
    return velmira::testing::kDataCodewords[version - 1][LevelIndex(level)];
}

int CountIndicatorBits(QRencodeMode mode, int version) {
    static constexpr std::array<int, 3> kNumeric{10, 12, 14};
    static constexpr std::array<int, 3> kAlphanumeric{9, 11, 13};
    static constexpr std::array<int, 3> kByte{8, 16, 16};
    static constexpr std::array<int, 3> kKanji{8, 10, 12};
    const int range = VersionRange(version);
    switch (mode) {
        case QR_MODE_NUM:
            return kNumeric[range];
        case QR_MODE_AN:
            return kAlphanumeric[range];
        case QR_MODE_8:
            return kByte[range];
        case QR_MODE_KANJI:
            return kKanji[range];
        default:
            throw std::invalid_argument("not a data mode");
    }
}

int SegmentBits(QRencodeMode mode, int version, int count) {
    static constexpr std::array<int, 3> kNumericTail{0, 4, 7};
    const int header = 4 + CountIndicatorBits(mode, version);
    switch (mode) {
        case QR_MODE_NUM:
            return header + 10 * (count / 3) + kNumericTail[count % 3];
        case QR_MODE_AN:
            return header + 11 * (count / 2) + 6 * (count % 2);
        case QR_MODE_8:
            return header + 8 * count;
        case QR_MODE_KANJI:
            return header + 13 * count;
        default:
            throw std::invalid_argument("not a data mode");
    }
}

int MaxSegmentCount(QRencodeMode mode, int version, int bits) {
    const int countBits = CountIndicatorBits(mode, version);
    const int room = bits - 4 - countBits;
    if (room < 0) return 0;
    int count = 0;
    switch (mode) {
        case QR_MODE_NUM:
            count = 3 * (room / 10) + (room % 10 >= 7 ? 2 : room % 10 >= 4 ? 1 : 0);
            break;
        case QR_MODE_AN:
            count = 2 * (room / 11) + (room % 11 >= 6 ? 1 : 0);
            break;
        case QR_MODE_8:
            count = room / 8;
            break;
        case QR_MODE_KANJI:
            count = room / 13;
            break;
        default:
            throw std::invalid_argument("not a data mode");
    }
    return std::min(count, (1 << countBits) - 1);
}

}  // namespace velmira::testing::roundtrip
