#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmira::decoder {

// Reed-Solomon codes of QR Code (ISO/IEC 18004, 7.5.2): GF(256) built on the primitive
// polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D), generator polynomial with the roots
// α^0 ... α^(ecCount - 1). A block is its data codewords followed by its ecCount error
// correction codewords; codeword 0 is the coefficient of the highest power of x.
//
// Every quantity here is a field element (0 to 255), a logarithm (0 to 254) or a position in
// a block of at most 255 codewords, so plain integers cannot overflow.
//
// A block is well-formed when 1 <= ecCount <= 30 (the most a QR Code block carries) and
// ecCount <= block.size() <= 255. A malformed block is never a codeword: HasZeroSyndromes
// gives false and CorrectBlock none.

// True when the block is a codeword: all ecCount syndromes are zero. The cheap check for an
// intact block.
bool HasZeroSyndromes(std::span<const std::uint8_t> block, int ecCount);

// Corrects up to maxErrors wrong codewords in place (Berlekamp-Massey, Chien search, Forney)
// and gives the positions (indices in the block, ascending) it changed; empty when the block
// was a codeword already. None, with the block left as it was, when no codeword lies within
// maxErrors of the block. maxErrors is capped at floor(ecCount / 2); below 0 it counts as 0.
//
// With e wrong codewords the outcome is the original block whenever e <= maxErrors, and is
// none (never another codeword) whenever e + maxErrors <= ecCount. Past that, no decoder can
// tell: the block may lie within maxErrors of another codeword, which is then what it gives.
std::optional<std::vector<int>> CorrectBlock(std::span<std::uint8_t> block, int ecCount,
                                             int maxErrors);

// The same with the code's full capacity, floor(ecCount / 2).
std::optional<std::vector<int>> CorrectBlock(std::span<std::uint8_t> block, int ecCount);

// Tells whether blocks of one error correction count are codewords by encoding their data
// again: the code is systematic, so a block is a codeword exactly when the remainder of its
// data times x^ec by the generator polynomial is its error correction codewords. A table of
// 256 rows makes each data codeword one shift and one row XOR, where the syndromes would take
// ec products a codeword. Built once per count and kept by the decoder.
class CodewordCheck {
public:
    explicit CodewordCheck(int ecCount);

    int EcCount() const { return ec_; }
    // ec.size() must be EcCount().
    bool IsCodeword(std::span<const std::uint8_t> data, std::span<const std::uint8_t> ec) const;

private:
    // Four 64-bit words hold up to 32 codewords, at least the largest ec count, 30.
    using Row = std::array<std::uint64_t, 4>;
    int ec_;
    // rows_[f]: f times the generator's coefficients of x^(ec-1) down to x^0, byte by byte.
    std::array<Row, 256> rows_{};
};

}  // namespace velmira::decoder
