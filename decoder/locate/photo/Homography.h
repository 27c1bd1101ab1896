#pragma once

#include <array>
#include <optional>
#include <vector>

#include "decoder/locate/PicturePoint.h"

namespace velmira::decoder {

// A plane projective transform, as a camera sees a flat symbol: x = (a u + b v + c) / w and
// y = (d u + e v + f) / w with w = g u + h v + 1.
class Homography {
public:
    // The transform that takes each of the four points `from` to the point of `to` with the
    // same index; none where three of either lie on one line.
    static std::optional<Homography> Through(const std::array<PicturePoint, 4>& from,
                                             const std::array<PicturePoint, 4>& to);

    // The transform that takes the points `from` nearest to `to`, index by index, in the least
    // squares of the linearized equations (the direct linear transform), over coordinates
    // first centred and scaled; none for fewer than four pairs or a degenerate set.
    static std::optional<Homography> Fitted(const std::vector<PicturePoint>& from,
                                            const std::vector<PicturePoint>& to);

    PicturePoint Map(double u, double v) const;
    // Where (u, v) lands and the steps in x and y of one unit along u and along v there: the
    // transform's local affine part, for reading a small neighbourhood.
    void Jacobian(double u, double v, PicturePoint& du, PicturePoint& dv) const;

private:
    std::array<double, 9> m_{};  // row major, m_[8] = 1 once normalized
};

}  // namespace velmira::decoder
