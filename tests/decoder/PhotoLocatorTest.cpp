// The photo locator on pictures made as a camera would see a printed libqrencode symbol:
// turned, tilted under a perspective, bent by a lens, blurred, noisy and shaded. Each scene is
// written out below; each must read the text libqrencode encoded or, where declared beyond
// reach, read nothing, and never a wrong text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/locate/photo/Homography.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::EncodeString;
using testing::Symbol;

constexpr double kPi = 3.14159265358979323846;

// How the modules are printed. Dots: each dark module a disc 0.84 module across, the finder
// patterns solid, as styled symbols draw them. Logo: square modules with a light square of
// 0.3 of the symbol's side over its centre, framed by a dark line half a module wide, as a
// level H symbol with a logo carries it. OrangeFinders: the finder patterns' dark modules in
// orange, RGB (220, 120, 0), whose grey level is 136 (ITU-R BT.601 weights).
enum class ModuleStyle { Square, Dots, Logo, OrangeFinders };

constexpr double kOrangeGrey = 136;

// A printed symbol as a camera sees it. The symbol lies on a plane turned by `Turn` degrees
// clockwise in itself, then tilted by `TiltX` degrees about the picture's horizontal axis and
// `TiltY` about its vertical one, seen by a pinhole camera whose focal length is 1.2 times the
// picture's width (about a phone's field of view) and which shows `Pitch` pixels a module at
// the symbol's centre. Then, in this order: barrel distortion (a point at radius r from the
// picture's centre is taken from r (1 + Barrel (r / R)^2), R the half diagonal), a Gaussian
// blur of `Blur` pixels, a light falloff from 100 % at the left to `Gradient` at the right, a
// band across the symbol's middle darkened to `Shadow` of its light, and Gaussian sensor noise
// of `Noise` grey levels (seeded).
struct Scene {
    const char* Name;
    int Version;
    char Level;
    double Pitch;
    double Turn = 0;
    double TiltX = 0;
    double TiltY = 0;
    double Barrel = 0;
    double Blur = 0;
    double Noise = 0;
    double Gradient = 1;
    double Shadow = 1;
    bool Reversed = false;  // light modules on a dark ground
    bool Mirrored = false;  // printed mirrored, as seen through the back of a window
    bool BeyondReach = false;
    ModuleStyle Look = ModuleStyle::Square;
    int Symbols = 1;  // side by side on the plane, `Gap` light modules apart
    int Gap = 0;
};

void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.Name;
}

using Matrix = std::array<double, 9>;

Matrix Inverse(const Matrix& m) {
    const Matrix a = {
        m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    const double det = m[0] * a[0] + m[1] * a[3] + m[2] * a[6];
    Matrix out{};
    for (std::size_t k = 0; k < 9; ++k)
        out[k] = a[k] / det;
    return out;
}

std::array<double, 2> Apply(const Matrix& m, double x, double y) {
    const double w = m[6] * x + m[7] * y + m[8];
    return {(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w};
}

// A scene's picture, grey rows, and where the symbol's own top-left corner landed.
struct Photo {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Grey;
    std::array<double, 2> TopLeft{};
    double Pitch = 0;
};

// The plane's transform from module units (the symbol's centre at 0) to picture pixels: the
// plane lies f in front of the camera, x = f X / Z + cx, so a module unit is Pitch pixels at
// the centre.
Matrix PlaneToPicture(const Scene& s, int width, int height) {
    const double t = s.Turn * kPi / 180;
    const double ax = s.TiltX * kPi / 180;
    const double ay = s.TiltY * kPi / 180;
    // Where the plane's own axes point once turned, then tilted: Ry(ay) Rx(ax) Rz(t).
    const auto rotate = [&](std::array<double, 3> v) {
        const std::array<double, 3> r = {v[0], v[1] * std::cos(ax) - v[2] * std::sin(ax),
                                         v[1] * std::sin(ax) + v[2] * std::cos(ax)};
        return std::array<double, 3>{r[0] * std::cos(ay) + r[2] * std::sin(ay), r[1],
                                     -r[0] * std::sin(ay) + r[2] * std::cos(ay)};
    };
    const std::array<double, 3> ex = rotate({std::cos(t), std::sin(t), 0});
    const std::array<double, 3> ey = rotate({-std::sin(t), std::cos(t), 0});
    const double f = 1.2 * width;
    const double p = s.Pitch;
    const double g = p * ex[2] / f;
    const double h = p * ey[2] / f;
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    return {p * ex[0] + cx * g,
            p * ey[0] + cx * h,
            cx,
            p * ex[1] + cy * g,
            p * ey[1] + cy * h,
            cy,
            g,
            h,
            1};
}

// Whether point (u, v) of a symbol, in modules from its top-left corner, is printed dark.
bool PrintedDark(const Symbol& symbol, ModuleStyle look, double u, double v) {
    const int n = symbol.Width;
    const int col = static_cast<int>(std::floor(u));
    const int row = static_cast<int>(std::floor(v));
    if (col < 0 || row < 0 || col >= n || row >= n) return false;
    if (look == ModuleStyle::Logo) {
        const double from = n * 0.35;
        const double to = n * 0.65;
        if (u >= from && u < to && v >= from && v < to) {
            return u < from + 0.5 || u >= to - 0.5 || v < from + 0.5 || v >= to - 0.5;
        }
    }
    if (!symbol.IsDark(col, row)) return false;
    const bool finder = (col < 7 || col >= n - 7) && row < 7 ? true : col < 7 && row >= n - 7;
    if (look != ModuleStyle::Dots || finder) return true;
    return std::hypot(u - col - 0.5, v - row - 0.5) < 0.42;
}

Photo TakePhoto(const std::vector<Symbol>& symbols, const Scene& s, std::uint32_t seed) {
    const int n = symbols.front().Width;
    const int count = static_cast<int>(symbols.size());
    const double across = count * n + (count - 1) * s.Gap;
    const int side = static_cast<int>(std::ceil((across + 8) * s.Pitch * 1.5)) + 40;
    Photo photo;
    photo.Width = photo.Height = side;
    const Matrix m = PlaneToPicture(s, side, side);
    const Matrix toPlane = Inverse(m);
    const double half = n / 2.0;
    const double left = across / 2.0;
    // A mirrored print puts the symbol's own first column on the plane's right.
    photo.TopLeft = Apply(m, s.Mirrored ? n - left : -left, -half);
    photo.Pitch = s.Pitch;
    const double radius = std::hypot(side / 2.0, side / 2.0);
    const double dark = 35;
    const double light = 215;
    // Each pixel the mean of 4 × 4 points, as a sensor integrates its area.
    std::vector<double> image(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double sum = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    double px = x + (sx + 0.5) / 4 - side / 2.0;
                    double py = y + (sy + 0.5) / 4 - side / 2.0;
                    const double r = std::hypot(px, py) / radius;
                    px *= 1 + s.Barrel * r * r;
                    py *= 1 + s.Barrel * r * r;
                    const auto uv = Apply(toPlane, px + side / 2.0, py + side / 2.0);
                    const double u = uv[0] + left;
                    const int which = static_cast<int>(std::floor(u / (n + s.Gap)));
                    bool isDark = false;
                    bool inFinder = false;
                    if (which >= 0 && which < count) {
                        double own = u - which * (n + s.Gap);
                        if (s.Mirrored) own = n - own;
                        const double v = uv[1] + half;
                        isDark =
                            PrintedDark(symbols[static_cast<std::size_t>(which)], s.Look, own, v);
                        inFinder = ((own < 7 || own >= n - 7) && v >= 0 && v < 7) ||
                                   (own >= 0 && own < 7 && v >= n - 7 && v < n);
                    }
                    const bool orange = s.Look == ModuleStyle::OrangeFinders && inFinder && isDark;
                    sum += orange ? kOrangeGrey : isDark != s.Reversed ? dark : light;
                }
            }
            image[static_cast<std::size_t>(y) * side + x] = sum / 16;
        }
    }
    if (s.Blur > 0) {
        const int reach = static_cast<int>(std::ceil(3 * s.Blur));
        std::vector<double> kernel;
        double total = 0;
        for (int k = -reach; k <= reach; ++k) {
            kernel.push_back(std::exp(-k * k / (2 * s.Blur * s.Blur)));
            total += kernel.back();
        }
        for (double& k : kernel)
            k /= total;
        std::vector<double> pass(image.size());
        for (int direction = 0; direction < 2; ++direction) {
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    double v = 0;
                    for (int k = -reach; k <= reach; ++k) {
                        const int xx = std::clamp(direction == 0 ? x + k : x, 0, side - 1);
                        const int yy = std::clamp(direction == 0 ? y : y + k, 0, side - 1);
                        v += kernel[static_cast<std::size_t>(k + reach)] *
                             image[static_cast<std::size_t>(yy) * side + xx];
                    }
                    pass[static_cast<std::size_t>(y) * side + x] = v;
                }
            }
            image.swap(pass);
        }
    }
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, s.Noise > 0 ? s.Noise : 1);
    photo.Grey.resize(image.size());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double v = image[static_cast<std::size_t>(y) * side + x];
            v *= 1 - (1 - s.Gradient) * x / side;
            // The shadow: a band a quarter of the picture wide, slanted, with soft edges.
            const double band = (x + 0.4 * y) / side - 0.7;
            const double inside = std::clamp(0.5 - std::abs(band) * 8 + 1, 0.0, 1.0);
            v *= 1 - (1 - s.Shadow) * inside;
            if (s.Noise > 0) v += noise(random);
            photo.Grey[static_cast<std::size_t>(y) * side + x] =
                static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    return photo;
}

// Text of `length` characters, varied so that no mask hides a pattern by chance.
std::string TextOf(int length) {
    std::string text;
    for (int k = 0; k < length; ++k)
        text += static_cast<char>('a' + (k * 7 + k / 26) % 26);
    return text;
}

struct PhotoRead {
    std::vector<SymbolRead> Reads;
    std::string Error;
};

PhotoRead ReadPhoto(const Photo& photo) {
    RecordingMessageBox messages;
    ReadOptions options = ReadOptions::Full();
    options.Correct = true;
    ModuleAnalyzeImage decoder(messages, options);
    PhotoRead out;
    try {
        decoder.AnalyzeLuminance({photo.Grey.data(), photo.Width, photo.Height, photo.Width});
    } catch (const DecodeError& e) {
        out.Error = e.Detail();
    }
    out.Reads = decoder.Reading().Reads;
    for (const LocatorTried& t : decoder.Reading().Tried)
        out.Error += std::string("; ") + std::string(LocatorName(t.Locator)) + ": " + t.Outcome;
    for (const DroppedCandidate& d : decoder.Reading().Dropped)
        out.Error += "; dropped: " + d.Reason;
    return out;
}

// clang-format off
const Scene kScenes[] = {
    //  name                        v  lvl pitch turn tiltX tiltY barrel blur noise grad shadow rev   mirror beyond look symbols gap
    {"Turned3Degrees",              2, 'M', 4,    3},
    {"Turned7Degrees",              7, 'M', 4,    7},
    {"Turned10Degrees",             10,'Q', 3,    10},
    {"Turned45Degrees",             1, 'M', 5,    45},
    {"Turned30DegreesVersion25",    25,'M', 3,    30},
    {"Turned20DegreesVersion40",    40,'L', 3,    20},
    {"Tilted40AboutX",              2, 'M', 5,    5,   40},
    {"Tilted40AboutY",              7, 'M', 5,    -8,  0,    -40},
    {"TiltedBothWays",              10,'M', 4,    12,  25,   25},
    {"TiltedVersion1",              1, 'L', 6,    4,   30,   -20},
    {"TiltedVersion25",             25,'M', 4,    6,   20,   -25},
    {"SlightBarrel",                10,'M', 4,    5,   0,    0,    0.06},
    {"BarrelAndTilt",               25,'L', 4,    8,   15,   0,    0.04},
    {"Blurred",                     7, 'M', 5,    6,   0,    0,    0,     1.5},
    {"Noisy",                       7, 'M', 5,    -6,  0,    0,    0,     0,   20},
    {"Gradient",                    10,'M', 4,    9,   0,    0,    0,     0,   0,    0.45},
    {"ShadowBand",                  10,'M', 4,    -4,  0,    0,    0,     0,   0,    1,   0.45},
    {"Small1Point5Pixels",          2, 'M', 1.5,  5},
    {"Small2Pixels",                7, 'L', 2,    8},
    {"Large8Pixels",                2, 'M', 8,    17},
    {"LightOnDark",                 7, 'M', 4,    11,  0,    0,    0,     0,   0,    1,   1,     true},
    {"Mirrored",                    10,'M', 4,    -13, 0,    0,    0,     0,   0,    1,   1,     false, true},
    {"MirroredLightOnDarkTilted",   2, 'M', 5,    25,  20,   0,    0,     0,   0,    1,   1,     true,  true},
    {"DoubleSlantInShadow",         3, 'M', 6,    -30, 30,   30,   0.02,  1.2, 5,    1,   0.55},
    {"EverythingAtOnce",            7, 'M', 5,    8,   20,   15,   0.03,  0.8, 8,    0.6, 0.6},
    {"DottedModules",               7, 'M', 5,    8,   15,   0,    0,     0,   0,    1,   1,     false, false, false, ModuleStyle::Dots},
    {"DottedModulesBlurred",        10,'Q', 4,    -6,  0,    20,   0,     0.8, 4,    1,   1,     false, false, false, ModuleStyle::Dots},
    {"LogoAtLevelH",                7, 'H', 5,    6,   10,   0,    0,     0,   0,    1,   1,     false, false, false, ModuleStyle::Logo},
    {"LogoAtLevelHTilted",          10,'H', 4,    -9,  0,    30,   0,     0.6, 5,    1,   1,     false, false, false, ModuleStyle::Logo},
    {"LogoLightOnDark",             7, 'H', 5,    12,  0,    0,    0,     0,   0,    1,   1,     true,  false, false, ModuleStyle::Logo},
    {"OrangeFinders",               7, 'M', 5,    7,   15,   0,    0,     0,   0,    1,   1,     false, false, false, ModuleStyle::OrangeFinders},
    {"OrangeFindersTurned",         2, 'M', 6,    40,  0,    0,    0,     0.5, 3,    1,   1,     false, false, false, ModuleStyle::OrangeFinders},
    // Two symbols of a label sheet two modules apart, each read, neither mixed with the other.
    {"NeighboursTwoModulesApart",   2, 'M', 5,    4,   15,   0,    0,     0,   0,    1,   1,     false, false, false, ModuleStyle::Square, 2, 2},
    {"NeighboursOneModuleApart",    7, 'M', 4,    -5,  0,    20,   0,     0,   0,    1,   1,     false, false, false, ModuleStyle::Square, 2, 1},
    // One pixel a module under blur leaves no finder pattern to find.
    {"BlurredAtOnePixel",           7, 'M', 1.0,  6,   0,    0,    0,     1.5, 0,    1,   1,     false, false, true},
};
// clang-format on

class PhotoScenes : public ::testing::TestWithParam<Scene> {};

TEST_P(PhotoScenes, ReadTheEncodersTextOrNothing) {
    const Scene& s = GetParam();
    std::vector<std::string> texts;
    std::vector<Symbol> symbols;
    for (int k = 0; k < s.Symbols; ++k) {
        texts.push_back(std::to_string(k + 1) + "/" + TextOf(s.Version < 7 ? 10 : 8 * s.Version));
        const std::optional<Symbol> symbol = EncodeString(texts.back(), s.Version, s.Level);
        ASSERT_TRUE(symbol) << "libqrencode did not fit the text in version " << s.Version;
        symbols.push_back(*symbol);
    }
    const Photo photo = TakePhoto(symbols, s, 2500u + static_cast<std::uint32_t>(s.Version));
    const PhotoRead read = ReadPhoto(photo);
    for (const SymbolRead& r : read.Reads) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), r.DecodedText), texts.end())
            << "a wrong text was read as verified: " << r.DecodedText;
    }
    if (s.BeyondReach) {
        EXPECT_TRUE(read.Reads.empty());
        return;
    }
    ASSERT_EQ(read.Reads.size(), symbols.size()) << read.Error;
    // In reading order, left to right along the plane's row (the scenes turn it a little).
    for (std::size_t k = 0; k < symbols.size(); ++k)
        EXPECT_EQ(read.Reads[k].DecodedText, texts[k]);
    const SymbolRead& r = read.Reads.front();
    // A symbol turned well off a quarter turn or seen at a slant is the photo locator's, read
    // through its perspective.
    const bool slanted = std::abs(s.TiltX) >= 15 || std::abs(s.TiltY) >= 15 ||
                         std::abs(std::remainder(s.Turn, 90.0)) >= 7;
    if (slanted) {
        EXPECT_EQ(r.Locator, LocatorKind::Photo);
    }
    if (r.Locator == LocatorKind::Photo) {
        EXPECT_EQ(r.Sampling, SamplingKind::Perspective);
    }
    EXPECT_EQ(r.Version, s.Version);
    EXPECT_EQ(r.Reversed, s.Reversed);
    EXPECT_EQ(r.Mirrored, s.Mirrored);
    // The symbol's own top-left corner where the camera put it, within two modules (a lens's
    // bend moves it a little from the plane's).
    EXPECT_NEAR(r.Corners[0].X, photo.TopLeft[0], 2 * s.Pitch + s.Barrel * photo.Width);
    EXPECT_NEAR(r.Corners[0].Y, photo.TopLeft[1], 2 * s.Pitch + s.Barrel * photo.Width);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PhotoScenes, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& scene) {
                             return std::string(scene.param.Name);
                         });

// The transforms of a camera's view, from the scenes' own projection: through four points
// exactly, and fitted to many points of one plane, everywhere on it within a hundredth of a
// pixel.
TEST(PhotoHomographyTest, TakesTheCamerasPlaneWhereTheCameraTakesIt) {
    const Scene views[] = {
        {"Upright", 1, 'M', 4},
        {"Turned", 1, 'M', 3, 33},
        {"Tilted", 1, 'M', 5, -12, 40, -25},
    };
    for (const Scene& view : views) {
        SCOPED_TRACE(view.Name);
        const Matrix camera = PlaneToPicture(view, 800, 600);
        const auto seen = [&](double u, double v) {
            const auto p = Apply(camera, u, v);
            return PicturePoint{p[0], p[1]};
        };
        const std::array<PicturePoint, 4> square = {PicturePoint{-10, -10}, PicturePoint{10, -10},
                                                    PicturePoint{10, 10}, PicturePoint{-10, 10}};
        const std::optional<Homography> through = Homography::Through(
            square, {seen(-10, -10), seen(10, -10), seen(10, 10), seen(-10, 10)});
        ASSERT_TRUE(through);
        std::vector<PicturePoint> from;
        std::vector<PicturePoint> to;
        for (double u = -20; u <= 20; u += 8) {
            for (double v = -20; v <= 20; v += 10) {
                from.push_back({u, v});
                to.push_back(seen(u, v));
            }
        }
        const std::optional<Homography> fitted = Homography::Fitted(from, to);
        ASSERT_TRUE(fitted);
        for (const auto& [u, v] :
             {std::pair{0.0, 0.0}, {-10.0, 10.0}, {17.0, -3.0}, {25.0, 25.0}}) {
            const PicturePoint want = seen(u, v);
            for (const Homography& h : {*through, *fitted}) {
                const PicturePoint got = h.Map(u, v);
                EXPECT_NEAR(got.X, want.X, 0.01);
                EXPECT_NEAR(got.Y, want.Y, 0.01);
            }
        }
    }
    // Three of four points on one line leave no transform.
    EXPECT_FALSE(Homography::Through(
        {PicturePoint{0, 0}, PicturePoint{1, 0}, PicturePoint{2, 0}, PicturePoint{0, 1}},
        {PicturePoint{0, 0}, PicturePoint{1, 0}, PicturePoint{1, 1}, PicturePoint{0, 1}}));
}

// Photographs of no symbol: paper grain and light falloff, and a page of finder-like squares
// that lie as no symbol does. Nothing is read, and nothing is said to be.
TEST(PhotoLocatorTest, APhotographOfNoSymbolReadsNothing) {
    // Finder patterns of a version 1 grid drawn with nothing else: their triple samples
    // as a symbol whose format information no copy holds.
    const Symbol lone = [] {
        Symbol s = *EncodeString("lone finders", 1, 'M');
        for (int row = 0; row < s.Width; ++row) {
            for (int col = 0; col < s.Width; ++col) {
                const bool finder = (col < 8 || col >= s.Width - 8) && row < 8
                                        ? true
                                        : col < 8 && row >= s.Width - 8;
                if (!finder) s.Dark[static_cast<std::size_t>(row) * s.Width + col] = 0;
            }
        }
        return s;
    }();
    Symbol blank = lone;
    std::fill(blank.Dark.begin(), blank.Dark.end(), 0);
    const Scene lookAt = {"Grain", 1, 'M', 6, 12, 20, 0, 0, 0.8, 25, 0.5};
    for (const Symbol& s : {blank, lone}) {
        const PhotoRead read = ReadPhoto(TakePhoto({s}, lookAt, 91));
        EXPECT_TRUE(read.Reads.empty()) << read.Reads.front().DecodedText;
        EXPECT_FALSE(read.Error.empty());
    }
}

}  // namespace
}  // namespace velmira::decoder
