#pragma once

namespace velmira::decoder {

// A point in pixel coordinates, pixel x covering [x, x + 1).
struct PicturePoint {
    double X = 0;
    double Y = 0;
};

}  // namespace velmira::decoder
