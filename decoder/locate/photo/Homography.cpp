#include "decoder/locate/photo/Homography.h"

#include <cmath>

namespace velmira::decoder {

namespace {

using Matrix = std::array<double, 9>;

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix c{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s +=
                    a[static_cast<std::size_t>(3 * i + k)] * b[static_cast<std::size_t>(3 * k + j)];
            c[static_cast<std::size_t>(3 * i + j)] = s;
        }
    }
    return c;
}

// The adjugate, which inverts a projective transform up to its scale.
Matrix Adjugate(const Matrix& m) {
    return {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
            m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
            m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
}

// The transform of the unit square's corners (0, 0), (1, 0), (1, 1), (0, 1) onto a
// quadrilateral, solved in closed form (Heckbert, "Fundamentals of Texture Mapping", 1989).
std::optional<Matrix> SquareTo(const std::array<PicturePoint, 4>& q) {
    const double sx = q[0].X - q[1].X + q[2].X - q[3].X;
    const double sy = q[0].Y - q[1].Y + q[2].Y - q[3].Y;
    const double dx1 = q[1].X - q[2].X;
    const double dx2 = q[3].X - q[2].X;
    const double dy1 = q[1].Y - q[2].Y;
    const double dy2 = q[3].Y - q[2].Y;
    const double det = dx1 * dy2 - dx2 * dy1;
    if (!(std::abs(det) > 1e-12)) return std::nullopt;
    const double g = (sx * dy2 - dx2 * sy) / det;
    const double h = (dx1 * sy - sx * dy1) / det;
    return Matrix{q[1].X - q[0].X + g * q[1].X,
                  q[3].X - q[0].X + h * q[3].X,
                  q[0].X,
                  q[1].Y - q[0].Y + g * q[1].Y,
                  q[3].Y - q[0].Y + h * q[3].Y,
                  q[0].Y,
                  g,
                  h,
                  1};
}

}  // namespace

std::optional<Homography> Homography::Through(const std::array<PicturePoint, 4>& from,
                                              const std::array<PicturePoint, 4>& to) {
    const std::optional<Matrix> a = SquareTo(from);
    const std::optional<Matrix> b = SquareTo(to);
    if (!a || !b) return std::nullopt;
    Matrix m = Multiply(*b, Adjugate(*a));
    if (!(std::abs(m[8]) > 1e-15)) return std::nullopt;
    const double scale = m[8];
    for (double& e : m)
        e /= scale;
    Homography out;
    out.m_ = m;
    return out;
}

std::optional<Homography> Homography::Fitted(const std::vector<PicturePoint>& from,
                                             const std::vector<PicturePoint>& to) {
    const std::size_t count = from.size();
    if (count < 4 || to.size() != count) return std::nullopt;
    // Centring and scaling both sides keeps the normal equations well conditioned.
    const auto frame = [&](const std::vector<PicturePoint>& points) {
        double mx = 0, my = 0;
        for (const PicturePoint& p : points) {
            mx += p.X / static_cast<double>(count);
            my += p.Y / static_cast<double>(count);
        }
        double spread = 0;
        for (const PicturePoint& p : points)
            spread += std::hypot(p.X - mx, p.Y - my) / static_cast<double>(count);
        return std::array<double, 3>{mx, my, spread > 0 ? spread : 1};
    };
    const std::array<double, 3> fu = frame(from);
    const std::array<double, 3> fx = frame(to);
    std::array<std::array<double, 9>, 8> normal{};  // 8 × 8 and the right-hand side
    for (std::size_t k = 0; k < count; ++k) {
        const double u = (from[k].X - fu[0]) / fu[2];
        const double v = (from[k].Y - fu[1]) / fu[2];
        const double x = (to[k].X - fx[0]) / fx[2];
        const double y = (to[k].Y - fx[1]) / fx[2];
        const std::array<std::array<double, 9>, 2> rows = {
            std::array<double, 9>{u, v, 1, 0, 0, 0, -u * x, -v * x, x},
            std::array<double, 9>{0, 0, 0, u, v, 1, -u * y, -v * y, y}};
        for (const auto& r : rows) {
            for (std::size_t i = 0; i < 8; ++i) {
                for (std::size_t j = 0; j < 9; ++j)
                    normal[i][j] += r[i] * r[j];
            }
        }
    }
    // Gaussian elimination with partial pivoting.
    for (std::size_t c = 0; c < 8; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < 8; ++r) {
            if (std::abs(normal[r][c]) > std::abs(normal[pivot][c])) pivot = r;
        }
        if (!(std::abs(normal[pivot][c]) > 1e-12)) return std::nullopt;
        std::swap(normal[c], normal[pivot]);
        for (std::size_t r = 0; r < 8; ++r) {
            if (r == c) continue;
            const double f = normal[r][c] / normal[c][c];
            for (std::size_t j = c; j < 9; ++j)
                normal[r][j] -= f * normal[c][j];
        }
    }
    Matrix h{};
    for (std::size_t i = 0; i < 8; ++i)
        h[i] = normal[i][8] / normal[i][i];
    h[8] = 1;
    // Back from the scaled frames: to = Tx^-1 h Tu.
    const Matrix tu = {1 / fu[2], 0, -fu[0] / fu[2], 0, 1 / fu[2], -fu[1] / fu[2], 0, 0, 1};
    const Matrix txInverse = {fx[2], 0, fx[0], 0, fx[2], fx[1], 0, 0, 1};
    Matrix m = Multiply(txInverse, Multiply(h, tu));
    if (!(std::abs(m[8]) > 1e-15)) return std::nullopt;
    const double scale = m[8];
    for (double& e : m)
        e /= scale;
    Homography out;
    out.m_ = m;
    return out;
}

PicturePoint Homography::Map(double u, double v) const {
    const double w = m_[6] * u + m_[7] * v + m_[8];
    return {(m_[0] * u + m_[1] * v + m_[2]) / w, (m_[3] * u + m_[4] * v + m_[5]) / w};
}

void Homography::Jacobian(double u, double v, PicturePoint& du, PicturePoint& dv) const {
    const double w = m_[6] * u + m_[7] * v + m_[8];
    const PicturePoint p = Map(u, v);
    du = {(m_[0] - m_[6] * p.X) / w, (m_[3] - m_[6] * p.Y) / w};
    dv = {(m_[1] - m_[7] * p.X) / w, (m_[4] - m_[7] * p.Y) / w};
}

}  // namespace velmira::decoder
