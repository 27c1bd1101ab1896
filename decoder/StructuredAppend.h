#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decoder/ReadReport.h"

namespace velmira::decoder {

// A Structured Append header (ISO/IEC 18004, 8.3): the symbol is one of up to 16 that hold a
// message between them. The header stores the position from 0 and the count less one, in
// 4 bits each, and the parity: the XOR of every data byte of the whole message.
struct StructuredAppend {
    int Index = 1;  // from 1, as a person counts: "3 of 5"
    int Count = 1;  // symbols in the message, 1 to 16
    int Parity = 0;

    friend bool operator==(const StructuredAppend&, const StructuredAppend&) = default;
};

// The XOR of the data bytes of `segments` as the symbol stores them: byte data as they are,
// the characters of numeric and alphanumeric data in ASCII, Kanji as its Shift-JIS pairs.
std::uint8_t ParityOf(const std::vector<SegmentRecord>& segments);

// One symbol that begins with a Structured Append header, as the join sees it.
struct AppendPart {
    StructuredAppend Append;
    std::vector<SegmentRecord> Segments;  // as the symbol's read gives them
    std::size_t Source;  // the caller's own number for the symbol, given back in the join
};

// A message put together from its parts, or why it could not be.
struct JoinedMessage {
    int Count = 0;   // the symbols its parts say it has
    int Parity = 0;  // the parity their headers give
    // For each position from 1 to Count, the Source of its part; none for a missing one.
    std::vector<std::optional<std::size_t>> Parts;
    // A position for which two parts of different data were read: the message cannot be
    // told apart from another of the same count and parity.
    std::vector<int> Conflicting;
    std::vector<int> Missing;           // positions from 1 with no part
    std::optional<int> ComputedParity;  // over every part's data, once none is missing
    // Once it is whole: the parts' texts in order, byte data that runs on from one part into
    // the next under one encoding read as one (a character split between two symbols reads
    // whole), and their data bytes.
    std::string Text;
    std::string Bytes;

    bool Complete() const { return Missing.empty() && Conflicting.empty(); }
    bool ParityHolds() const { return ComputedParity && *ComputedParity == Parity; }
    // Complete and its parity holds: the one case in which Text is the message.
    bool Whole() const { return Complete() && ParityHolds(); }
};

// Puts the parts together: those of one count and one parity make a message, in order of their
// position. A part read twice (its data the same) counts once. The messages come in order of
// their first part in `parts`.
std::vector<JoinedMessage> JoinStructuredAppend(std::span<const AppendPart> parts);

}  // namespace velmira::decoder
