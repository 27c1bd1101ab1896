#pragma once

namespace velmira::decoder {

// The sizes of QR Code symbols, ISO/IEC 18004 (6.3.2): version v has 4v + 17 modules a side,
// from 21 (version 1) to 177 (version 40); its finder patterns are 7 modules across, and
// the centres of two finders on a side lie N - 7 modules apart.
inline constexpr int kSmallestSymbol = 21;
inline constexpr int kLargestSymbol = 177;
inline constexpr int kModulesPerVersion = 4;
inline constexpr int kSmallestWithVersionInformation = 45;  // version 7
inline constexpr int kFinderModules = 7;
inline constexpr int kModulesBesideFinderCentres = 7;

constexpr bool IsSymbolSize(int modules) {
    return modules >= kSmallestSymbol && modules <= kLargestSymbol &&
           (modules - kSmallestSymbol) % kModulesPerVersion == 0;
}

constexpr int SizeOfVersion(int version) {
    return kModulesPerVersion * version + (kSmallestSymbol - kModulesPerVersion);
}

constexpr int VersionOfSize(int modules) {
    return (modules - kSmallestSymbol) / kModulesPerVersion + 1;
}

}  // namespace velmira::decoder
