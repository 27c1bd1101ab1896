#pragma once

#include "decoder/designed/DecodeContext.h"

namespace velmira::decoder {

// Keeps ModuleMatrix as sampled in SampledModules, before the function patterns are marked
// over it: the second format copy and the version information are read from there.
void KeepSampledModules(DecodeContext& context);

// The integrity check, run after ReadCodewords; it changes no result. Reads what the
// decoder leaves unread (the error correction codewords, by the same walk, the second copy
// of the format information and both copies of the version information) and fills
// Integrity: each Reed-Solomon block's syndromes and, for a damaged block, the errors that
// Berlekamp-Massey, Chien and Forney locate; the BCH check of each copy. The blocks are
// checked under the read's level and mask, except when the first format copy is no codeword
// and CorrectFormatInformation (FormatInformation.h) would take another level or mask: then under
// that one, with the codewords read again for the check and the read's own put back.
void CheckIntegrity(DecodeContext& context);

// With correction on, after CheckIntegrity: DataCodewords replaced by the Reed-Solomon
// corrected data. A block beyond correction is a Damaged error naming the blocks; so is a
// check made under a corrected format that the read did not take, as its corrections belong
// to other codewords.
void CorrectCodewords(DecodeContext& context);

}  // namespace velmira::decoder
