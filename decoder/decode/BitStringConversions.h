#pragma once

#include <string>
#include <string_view>

#include "decoder/designed/DecodeContext.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// The text read as a base-2 number: "0" and "1" count as bits, "2".."9" as their own value,
// any other character as 0. A value past 32767 is an Overflow.
Int16 BitsToInteger(std::string_view bits);

// The character of a QR Code alphanumeric value 0 to 44; the empty text from 45 on.
std::string AlphanumericChar(Int16 value);

// The 8 bits of a byte written in hexadecimal; one digit gets a leading "0", the empty text
// reads as "00", and a longer text contributes its first and last character.
std::string ByteHexToBits(std::string_view hex);

// The 4 bits of one upper-case hexadecimal digit "0".."E"; any other text gives "1111".
std::string HexDigitToBits(std::string_view digit);

// Sets BitStream to the DataCodewordCount data codewords, 8 bits each.
void BuildBitStream(DecodeContext& context);

}  // namespace velmira::decoder
