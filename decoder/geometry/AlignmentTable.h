#pragma once

#include <array>

#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// Row and column coordinates of the alignment pattern centres of a version, ascending.
struct AlignmentCentreList {
    std::array<Int16, 7> Centres{};
    int Count = 0;
};

// The centres of `version`; none for version 1 and for a version outside 1 to 40.
AlignmentCentreList AlignmentCentres(Int16 version);

}  // namespace velmira::decoder
