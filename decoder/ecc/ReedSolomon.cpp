#include "decoder/ecc/ReedSolomon.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace velmira::decoder {

namespace {

constexpr unsigned kPrimitive = 0x11D;  // x^8 + x^4 + x^3 + x^2 + 1
constexpr std::size_t kMaxBlock = 255;  // codewords of the longest block GF(256) allows
constexpr std::size_t kMaxEc = 30;      // error correction codewords of a QR Code block, at most

constexpr unsigned TimesAlpha(unsigned x) {
    x <<= 1;
    return (x & 0x100) != 0 ? x ^ kPrimitive : x;
}

// Powers of α and their logarithms. Exp runs to 509 so that a sum of two logarithms, or a
// logarithm plus 255 minus another, indexes it without reduction.
struct Field {
    std::array<std::uint8_t, 510> Exp{};
    std::array<std::uint8_t, 256> Log{};  // Log[0] is never used
};

constexpr Field MakeField() {
    Field f;
    unsigned x = 1;
    for (std::size_t i = 0; i < 255; ++i) {
        f.Exp[i] = f.Exp[i + 255] = static_cast<std::uint8_t>(x);
        f.Log[x] = static_cast<std::uint8_t>(i);
        x = TimesAlpha(x);
    }
    return f;
}

constexpr Field kField = MakeField();

// Row i multiplies by α^i: one look-up per step of Horner's rule for the syndrome r(α^i).
using ProductRow = std::array<std::uint8_t, 256>;

constexpr std::array<ProductRow, kMaxEc> MakeProductRows() {
    std::array<ProductRow, kMaxEc> rows{};
    for (unsigned x = 0; x < 256; ++x)
        rows[0][x] = static_cast<std::uint8_t>(x);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        for (unsigned x = 0; x < 256; ++x)
            rows[i][x] = static_cast<std::uint8_t>(TimesAlpha(rows[i - 1][x]));
    }
    return rows;
}

constexpr std::array<ProductRow, kMaxEc> kTimesAlphaPower = MakeProductRows();

static_assert(kField.Exp[8] == 0x1D && kField.Exp[254] == 0x8E && kField.Log[2] == 1);
static_assert(kTimesAlphaPower[8][1] == 0x1D && kTimesAlphaPower[29][1] == kField.Exp[29]);

std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
    if (a == 0 || b == 0) return 0;
    return kField.Exp[kField.Log[a] + kField.Log[b]];
}

// b must not be 0.
std::uint8_t Div(std::uint8_t a, std::uint8_t b) {
    if (a == 0) return 0;
    return kField.Exp[kField.Log[a] + 255 - kField.Log[b]];
}

// α^(-e) for 0 <= e < 255.
std::uint8_t InverseAlphaPower(std::size_t e) {
    return kField.Exp[255 - e];
}

bool WellFormed(std::span<const std::uint8_t> block, int ecCount) {
    return ecCount >= 1 && static_cast<std::size_t>(ecCount) <= kMaxEc &&
           static_cast<std::size_t>(ecCount) <= block.size() && block.size() <= kMaxBlock;
}

using Syndromes = std::array<std::uint8_t, kMaxEc>;

// Syndromes i, i + 1, ... into s, Width of them to a pass over the block while a whole run
// fits: Width independent chains of look-ups, whose latencies overlap. True when all of them
// were zero.
template <std::size_t Width>
bool SyndromeRuns(std::span<const std::uint8_t> block, std::size_t ecCount, std::size_t& i,
                  Syndromes& s) {
    bool zero = true;
    for (; i + Width <= ecCount; i += Width) {
        const ProductRow* rows = &kTimesAlphaPower[i];
        std::array<std::uint8_t, Width> run{};
        for (const std::uint8_t codeword : block) {
            for (std::size_t k = 0; k < Width; ++k)
                run[k] = static_cast<std::uint8_t>(rows[k][run[k]] ^ codeword);
        }
        for (std::size_t k = 0; k < Width; ++k) {
            s[i + k] = run[k];
            zero = zero && run[k] == 0;
        }
    }
    return zero;
}

// Fills s[0 .. ecCount - 1]; true when all of them are zero.
bool ComputeSyndromes(std::span<const std::uint8_t> block, std::size_t ecCount, Syndromes& s) {
    std::size_t i = 0;
    const bool zero8 = SyndromeRuns<8>(block, ecCount, i, s);
    const bool zero4 = SyndromeRuns<4>(block, ecCount, i, s);
    const bool zero2 = SyndromeRuns<2>(block, ecCount, i, s);
    const bool zero1 = SyndromeRuns<1>(block, ecCount, i, s);
    return zero8 && zero4 && zero2 && zero1;
}

// Coefficients by power of x; the degree of every polynomial here is at most ecCount.
using Polynomial = std::array<std::uint8_t, kMaxEc + 1>;

std::uint8_t Evaluate(const Polynomial& p, std::size_t degree, std::uint8_t x) {
    std::uint8_t v = 0;
    for (std::size_t i = degree + 1; i-- > 0;)
        v = static_cast<std::uint8_t>(Mul(v, x) ^ p[i]);
    return v;
}

// Berlekamp-Massey: the shortest error locator Λ, with Λ[0] = 1, that generates the
// syndromes. Gives its length L; Λ's degree is at most L.
std::size_t FindErrorLocator(const Syndromes& s, std::size_t ecCount, Polynomial& locator) {
    Polynomial previous{};  // the locator before the last change of length
    locator = {};
    locator[0] = previous[0] = 1;
    std::size_t length = 0;
    std::size_t previousLength = 0;
    std::size_t shift = 1;
    std::uint8_t previousDiscrepancy = 1;
    for (std::size_t n = 0; n < ecCount; ++n) {
        std::uint8_t d = s[n];
        for (std::size_t i = 1; i <= length; ++i)
            d ^= Mul(locator[i], s[n - i]);
        if (d == 0) {
            ++shift;
            continue;
        }
        const std::uint8_t factor = Div(d, previousDiscrepancy);
        const Polynomial before = locator;
        // shift + previousLength never exceeds n + 1 <= ecCount.
        for (std::size_t i = 0; i <= previousLength; ++i)
            locator[i + shift] ^= Mul(factor, previous[i]);
        if (2 * length <= n) {
            previous = before;
            previousLength = length;
            length = n + 1 - length;
            previousDiscrepancy = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    return length;
}

}  // namespace

bool HasZeroSyndromes(std::span<const std::uint8_t> block, int ecCount) {
    if (!WellFormed(block, ecCount)) return false;
    Syndromes s;
    return ComputeSyndromes(block, static_cast<std::size_t>(ecCount), s);
}

std::optional<std::vector<int>> CorrectBlock(std::span<std::uint8_t> block, int ecCount,
                                             int maxErrors) {
    if (!WellFormed(block, ecCount)) return std::nullopt;
    const auto ec = static_cast<std::size_t>(ecCount);
    const auto limit = static_cast<std::size_t>(std::clamp(maxErrors, 0, ecCount / 2));
    Syndromes s{};
    if (ComputeSyndromes(block, ec, s)) return std::vector<int>{};

    Polynomial locator;
    const std::size_t errors = FindErrorLocator(s, ec, locator);
    if (errors > limit) return std::nullopt;

    // Chien search: codeword j is the coefficient of x^e, e = n - 1 - j, and is wrong when
    // α^(-e) is a root of Λ. A locator with fewer roots in the block than its length points
    // outside the block or has repeated or missing roots: no codeword is that close.
    const std::size_t n = block.size();
    std::array<std::size_t, kMaxEc / 2> powers{};
    std::size_t found = 0;
    for (std::size_t e = 0; e < n; ++e) {
        if (Evaluate(locator, errors, InverseAlphaPower(e)) == 0) powers[found++] = e;
    }
    if (found != errors) return std::nullopt;

    // Forney, for roots α^0 ... α^(ec - 1): the error at X = α^e is
    // X Ω(X^-1) / Λ'(X^-1), Ω = S Λ mod x^ec.
    Polynomial evaluator{};
    for (std::size_t i = 0; i < ec; ++i) {
        for (std::size_t j = 0; j <= std::min(i, errors); ++j)
            evaluator[i] ^= Mul(s[i - j], locator[j]);
    }
    Polynomial derivative{};  // in characteristic 2 only the odd powers of Λ remain
    for (std::size_t i = 1; i <= errors; i += 2)
        derivative[i - 1] = locator[i];
    std::array<std::uint8_t, kMaxEc / 2> values{};
    for (std::size_t k = 0; k < found; ++k) {
        const std::uint8_t inverse = InverseAlphaPower(powers[k]);
        const std::uint8_t denominator = Evaluate(derivative, errors, inverse);
        if (denominator == 0) return std::nullopt;
        values[k] =
            Mul(kField.Exp[powers[k]], Div(Evaluate(evaluator, ec - 1, inverse), denominator));
        if (values[k] == 0) return std::nullopt;
    }

    for (std::size_t k = 0; k < found; ++k)
        block[n - 1 - powers[k]] ^= values[k];
    if (!HasZeroSyndromes(block, ecCount)) {
        for (std::size_t k = 0; k < found; ++k)
            block[n - 1 - powers[k]] ^= values[k];
        return std::nullopt;
    }
    std::vector<int> positions(found);
    for (std::size_t k = 0; k < found; ++k)
        positions[found - 1 - k] = static_cast<int>(n - 1 - powers[k]);
    return positions;
}

std::optional<std::vector<int>> CorrectBlock(std::span<std::uint8_t> block, int ecCount) {
    return CorrectBlock(block, ecCount, ecCount / 2);
}

CodewordCheck::CodewordCheck(int ecCount) : ec_(std::clamp(ecCount, 1, static_cast<int>(kMaxEc))) {
    // The generator polynomial, product of (x - α^i) for i below ec, leading coefficient 1
    // first: g[0] x^ec + g[1] x^(ec-1) + ... + g[ec].
    std::array<std::uint8_t, kMaxEc + 1> g{};
    g[0] = 1;
    for (int i = 0; i < ec_; ++i) {
        const std::uint8_t root = kField.Exp[static_cast<std::size_t>(i)];
        for (int k = i + 1; k >= 1; --k)
            g[static_cast<std::size_t>(k)] ^= Mul(g[static_cast<std::size_t>(k - 1)], root);
    }
    // Row f holds f × g[1..ec], the first coefficient in the top byte of the first word.
    for (unsigned f = 0; f < 256; ++f) {
        for (int k = 0; k < ec_; ++k) {
            const std::uint64_t product =
                Mul(static_cast<std::uint8_t>(f), g[static_cast<std::size_t>(k + 1)]);
            rows_[f][static_cast<std::size_t>(k / 8)] |= product << (56 - 8 * (k % 8));
        }
    }
}

bool CodewordCheck::IsCodeword(std::span<const std::uint8_t> data,
                               std::span<const std::uint8_t> ec) const {
    if (ec.size() != static_cast<std::size_t>(ec_)) return false;
    // The remainder, one codeword a byte, highest power in the top byte of the first word:
    // each data codeword shifts it one byte on and adds its feedback's row.
    std::uint64_t r0 = 0, r1 = 0, r2 = 0, r3 = 0;
    for (const std::uint8_t d : data) {
        const Row& row = rows_[d ^ (r0 >> 56)];
        r0 = ((r0 << 8) | (r1 >> 56)) ^ row[0];
        r1 = ((r1 << 8) | (r2 >> 56)) ^ row[1];
        r2 = ((r2 << 8) | (r3 >> 56)) ^ row[2];
        r3 = (r3 << 8) ^ row[3];
    }
    const std::uint64_t words[4] = {r0, r1, r2, r3};
    for (std::size_t k = 0; k < ec.size(); ++k) {
        if (ec[k] != static_cast<std::uint8_t>(words[k / 8] >> (56 - 8 * (k % 8)))) return false;
    }
    return true;
}

}  // namespace velmira::decoder
