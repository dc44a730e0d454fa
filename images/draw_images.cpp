// draw_images.cpp — draws Нормодок's background picture and application icon.
//
//   draw_images [output-dir]        (default ".")
//
// Writes background.bmp (360x532, 8 bpp, fixed 8-8-4 palette, Floyd–Steinberg
// dithered), background@2x.png (the same scene at 720x1064 on the same palette),
// normodoc.ico (32x32 in 2 and 16 colours), and the desktop icon as
// normodoc-<size>.png (RGBA, 16 to 256 pixels), normodoc.svg and normodoc-desktop.ico
// (those PNG images in one Windows icon, for the executable), all from one
// description. Standard library only, PNG encoder included; all noise comes from a
// fixed-seed hash, so every run produces the same bytes and the committed files
// can be regenerated at will.
//
// The background is a rendered "photograph": a camera standing between the
// rails looks along a track with a left-hand turnout, a mast signal on the
// right, ballast, grass, a tree line and a cloudy sky. Only the top-left
// 357x453 pixels are shown by the program, so the scene is composed for that.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <queue>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- basics ----

struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb operator*(Rgb a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}
Rgb mix(Rgb a, Rgb b, double t) {
    return a * (1 - t) + b * t;
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Integer hash; the only source of randomness, so output is reproducible.
uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
                 static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
double rand01(int32_t x, int32_t y, uint32_t seed) {
    return hash(x, y, seed) / 4294967296.0;
}

// Smooth value noise in [0,1].
double noise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const double tx = smoothstep(0, 1, x - fx), ty = smoothstep(0, 1, y - fy);
    const double a = rand01(ix, iy, seed), b = rand01(ix + 1, iy, seed);
    const double c = rand01(ix, iy + 1, seed), d = rand01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

double fbm(double x, double y, int octaves, uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise(x, y, seed + static_cast<uint32_t>(i) * 101u);
        norm += amp;
        amp *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    return sum / norm;
}

// Fraction of [z0, z1] covered by bands [k*period + start, k*period + start + width).
// Integrating instead of point-sampling keeps distant sleepers free of moiré.
double bandCoverage(double z0, double z1, double period, double start, double width) {
    auto integral = [&](double z) {
        const double u = z - start;
        const double k = std::floor(u / period);
        return k * width + std::min(u - k * period, width);
    };
    if (z1 - z0 < 1e-9) return integral(z0 + 1e-9) - integral(z0) > 0 ? 1.0 : 0.0;
    return (integral(z1) - integral(z0)) / (z1 - z0);
}

// ------------------------------------------------------- scene geometry ----

constexpr int kWidth = 360;
constexpr int kHeight = 532;

// Pinhole camera over a flat ground plane, looking straight along the track.
constexpr double kCentreX = 168.0;   // column of the vanishing point
constexpr double kHorizonY = 170.0;  // row of the horizon
constexpr double kFocal = 400.0;     // pixels
constexpr double kEye = 2.6;         // metres above the ballast

constexpr double kHalfGauge = 0.79;  // rail centre line offset, metres
constexpr double kRailHalf = 0.036;  // half width of a rail head
constexpr double kRailTop = 0.16;    // rail height above the ballast
constexpr double kPointsZ = 6.0;     // distance to the switch tips

constexpr double kSignalX = 3.1;  // mast position on the ground
constexpr double kSignalZ = 9.0;

// Lateral offset (to the left) of the diverging track's centre line:
// a tight switch curve, a straight run, then a gentle curve away.
double divergeOffset(double z) {
    const double d = z - kPointsZ;
    if (d <= 0) return 0;
    constexpr double r1 = 60.0, tan1 = 1.0 / 6.0;
    constexpr double l1 = r1 * tan1;
    constexpr double l2 = 45.0, r2 = 500.0;
    double off = d < l1 ? d * d / (2 * r1) : l1 * l1 / (2 * r1) + (d - l1) * tan1;
    if (d > l2) off += (d - l2) * (d - l2) / (2 * r2);
    return off;
}
double divergeCentre(double z) {
    return -divergeOffset(z);
}

// Where the diverging right rail crosses the main left rail.
double frogZ() {
    double lo = kPointsZ, hi = kPointsZ + 60;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (divergeOffset(mid) < 2 * kHalfGauge ? lo : hi) = mid;
    }
    return lo;
}
const double kFrogZ = frogZ();

struct Rail {
    std::function<double(double)> x;  // centre line X as a function of Z
    double zBegin, zEnd;
    bool polished;  // running rails of the main line shine
};

std::vector<Rail> rails() {
    const double inf = 1e9;
    return {
        {[](double) { return -kHalfGauge; }, 0, inf, true},
        {[](double) { return kHalfGauge; }, 0, inf, true},
        {[](double z) { return divergeCentre(z) - kHalfGauge; }, kPointsZ, inf, false},
        {[](double z) { return divergeCentre(z) + kHalfGauge; }, kPointsZ, inf, false},
        // Check rail opposite the frog.
        {[](double) { return kHalfGauge - 0.09; }, kFrogZ - 2.5, kFrogZ + 2.5, false},
    };
}
const std::vector<Rail> kRails = rails();

// ------------------------------------------------------------ the scene ----

const Rgb kHaze{0.80, 0.84, 0.88};

Rgb skyColour(double x, double y) {
    const double t = clamp01(y / kHorizonY);
    Rgb sky = mix(Rgb{0.30, 0.50, 0.80}, Rgb{0.76, 0.84, 0.92}, std::pow(t, 1.6));

    // Clouds live on a plane 1500 m up, which flattens them toward the horizon.
    const double dy = kHorizonY - y + 4;
    const double zc = kFocal * 1500.0 / dy;
    const double xc = (x - kCentreX) * zc / kFocal;
    const double n = fbm(xc / 900.0, zc / 700.0, 6, 11);
    const double cover = smoothstep(0.50, 0.70, n) * smoothstep(2.0, 30.0, dy);
    const double shade = fbm(xc / 500.0 + 3.1, zc / 400.0 + 7.7, 4, 12);
    const Rgb cloud =
        mix(Rgb{0.97, 0.97, 0.98}, Rgb{0.70, 0.72, 0.78}, clamp01(shade * 1.3 - 0.35));
    return mix(sky, cloud, cover * 0.95);
}

// Height of the tree line above the horizon at column x (pixels), and whether
// a point belongs to it. Crowns are bumps on a slowly varying base.
double treeTop(double x) {
    double top = 7 + 16 * fbm(x * 0.012, 0.5, 3, 21);
    const int cell = static_cast<int>(std::floor(x / 6));
    for (int c = cell - 2; c <= cell + 2; ++c) {
        const double cx = c * 6 + 6 * rand01(c, 0, 22);
        const double r = 3 + 5 * rand01(c, 1, 22);
        const double h = top + 5 * rand01(c, 2, 22);
        const double dx = (x - cx) / r;
        if (std::abs(dx) < 1) top = std::max(top, h - r + r * std::sqrt(1 - dx * dx) + 2);
    }
    // A clearing where the branch line leaves, so the eye follows it.
    top *= 1 - 0.55 * std::exp(-std::pow((x - 95) / 25.0, 2));
    return top;
}

Rgb treeColour(double x, double y) {
    const double n = fbm(x * 0.35, y * 0.35, 4, 31);
    const double dark = fbm(x * 0.08, y * 0.12, 3, 32);
    Rgb c = mix(Rgb{0.10, 0.17, 0.08}, Rgb{0.30, 0.40, 0.18}, clamp01(n * 1.4 - 0.25));
    c = c * (0.75 + 0.45 * dark);
    // Lit from the upper right.
    c = c * (0.9 + 0.25 * clamp01((kHorizonY - y) / 25.0));
    return mix(c, kHaze, 0.35);
}

// Cross-track distance from X to the nearest track centre line.
double trackDistance(double x, double z) {
    return std::min(std::abs(x), std::abs(x - divergeCentre(z)));
}

Rgb grassColour(double x, double z, double footprint) {
    const double patch = fbm(x / 4.0, z / 6.0, 4, 41);
    Rgb c = mix(Rgb{0.30, 0.40, 0.14}, Rgb{0.52, 0.54, 0.26}, clamp01(patch * 1.6 - 0.3));
    const double fine = noise(x / 0.05, z / 0.12, 42) - 0.5;
    const double fade = clamp01(1 - footprint / 0.25);
    return c * (1 + 0.45 * fine * fade);
}

Rgb ballastColour(double x, double z, double footprint) {
    const double fade = clamp01(1 - footprint / 0.15);
    const double stones =
        noise(x / 0.045, z / 0.045, 51) * 0.6 + noise(x / 0.02, z / 0.02, 52) * 0.4;
    const double tint = fbm(x / 1.5, z / 1.5, 3, 53);
    Rgb c = mix(Rgb{0.46, 0.44, 0.41}, Rgb{0.56, 0.50, 0.44}, tint);
    return c * (1 + 0.55 * (stones - 0.5) * fade);
}

// Ground point (x, z); dz is the depth covered by one sample, for filtering.
Rgb groundColour(double x, double z, double dz) {
    const double footprint = std::max(dz, z / kFocal);
    const double d = trackDistance(x, z);

    // Ballast bed with a darker shoulder sloping into the grass.
    Rgb c = grassColour(x, z, footprint);
    const double bed = 1 - smoothstep(2.4, 2.9, d);
    if (bed > 0) {
        Rgb b = ballastColour(x, z, footprint);
        b = b * (d > 1.9 ? 0.82 : 1.0);
        c = mix(c, b, bed);
    }

    // Concrete sleepers, each weathered a little differently; through the
    // turnout they lengthen to carry both tracks.
    const double period = 0.55, width = 0.24;
    const double faceDepth = 0.06 * z / kEye;  // near vertical face, seen foreshortened
    const double sleeperHalf = 1.37;
    const double dm = std::abs(x), dd = std::abs(x - divergeCentre(z));
    if (dm < sleeperHalf || (z > kPointsZ - 1 && dd < sleeperHalf)) {
        const double top = bandCoverage(z - dz / 2, z + dz / 2, period, 0, width);
        const double face = bandCoverage(z - dz / 2, z + dz / 2, period, -faceDepth, faceDepth);
        const auto index = static_cast<int32_t>(std::floor(z / period));
        const double wear = rand01(index, 0, 63);
        const double spot = noise(x / 0.08, z / 0.08, 62);
        const Rgb sTop =
            mix(Rgb{0.68, 0.66, 0.62}, Rgb{0.55, 0.50, 0.44}, wear) * (0.9 + 0.2 * spot);
        const Rgb sFace{0.36, 0.35, 0.33};
        c = mix(c, sFace, std::min(face, 1 - top));
        c = mix(c, sTop, top);
    }

    // Rails throw a short shadow to the left.
    for (const Rail& r : kRails) {
        if (z < r.zBegin || z > r.zEnd) continue;
        const double off = x - r.x(z);
        if (off < -kRailHalf && off > -kRailHalf - 0.10) c = c * 0.6;
    }

    return mix(c, kHaze, 1 - std::exp(-z / 500.0));
}

// Rails are boxes standing on the ground: a ray may hit the polished head or
// the rusty side before reaching the ground.
bool railColour(double sx, double dy, Rgb& out) {
    const double zTop = kFocal * (kEye - kRailTop) / dy;
    const double xTop = sx * zTop / kFocal;
    const double zGround = kFocal * kEye / dy;
    const double xGround = sx * zGround / kFocal;

    for (const Rail& r : kRails) {
        if (zTop < r.zBegin || zTop > r.zEnd) continue;
        const double off = xTop - r.x(zTop);
        if (std::abs(off) < kRailHalf) {
            const double edge = std::abs(off) / kRailHalf;
            Rgb head = r.polished ? Rgb{0.86, 0.87, 0.90} : Rgb{0.55, 0.47, 0.40};
            head = head * (1.0 - 0.35 * edge * edge);
            out = mix(head, kHaze, 1 - std::exp(-zTop / 500.0));
            return true;
        }
    }
    for (const Rail& r : kRails) {
        if (zGround < r.zBegin || zGround > r.zEnd) continue;
        const double rx = r.x(zGround);
        const double lo = std::min(xTop, xGround), hi = std::max(xTop, xGround);
        if (hi > rx - kRailHalf && lo < rx + kRailHalf) {
            // The side facing the camera; the left rail shows its lit side.
            const bool lit = rx < 0;
            Rgb side = lit ? Rgb{0.42, 0.28, 0.19} : Rgb{0.22, 0.15, 0.11};
            out = mix(side, kHaze, 1 - std::exp(-zGround / 500.0));
            return true;
        }
    }
    return false;
}

// The signal stands at (kSignalX, kSignalZ); everything is measured in metres
// from its base and scaled by the perspective at that depth.
bool signalColour(double px, double py, Rgb& out) {
    const double scale = kFocal / kSignalZ;
    const double baseX = kCentreX + kSignalX * scale;
    const double baseY = kHorizonY + kEye * scale;
    const double u = (px - baseX) / scale;  // metres right of the mast axis
    const double v = (baseY - py) / scale;  // metres above the ground

    // Signal head: black plate with rounded ends, three lamps with hoods.
    const double headBottom = 3.7, headTop = 5.25, headHalf = 0.30;
    const double lampR = 0.11;
    const double lampV[3] = {4.95, 4.50, 4.05};
    const Rgb lampOff[3] = {{0.30, 0.24, 0.05}, {0.05, 0.16, 0.10}, {0.28, 0.05, 0.05}};
    const Rgb lampOn[3] = {{1.0, 0.85, 0.3}, {0.55, 1.0, 0.75}, {1.0, 0.3, 0.25}};
    const int lit = 1;  // green

    for (int i = 0; i < 3; ++i) {
        const double du = u, dv = v - lampV[i];
        const double rr = std::sqrt(du * du + dv * dv);
        if (rr < lampR) {
            if (i == lit) {
                out = mix(Rgb{1.0, 1.0, 1.0}, lampOn[i], smoothstep(0.2, 0.95, rr / lampR));
            } else {
                out = lampOff[i] * (1.0 + 0.8 * clamp01(1 - rr / lampR) * (du > 0 && dv > 0));
            }
            return true;
        }
        // Hood: a half ring above the lamp, standing proud of the plate.
        if (dv > -0.02 && rr > lampR && rr < lampR + 0.05) {
            out = Rgb{0.14, 0.14, 0.15} * (du > 0 ? 1.3 : 1.0);
            return true;
        }
    }
    if (v > headBottom && v < headTop && std::abs(u) < headHalf) {
        const double ends = std::min(v - headBottom, headTop - v);
        const double corner = headHalf - std::abs(u);
        if (ends > 0.2 ||
            std::hypot(std::max(0.0, 0.2 - ends), std::max(0.0, 0.2 - corner)) < 0.2) {
            const double rim = std::min(ends, corner);
            out = rim < 0.035 ? Rgb{0.30, 0.30, 0.30} : Rgb{0.06, 0.06, 0.07};
            return true;
        }
    }
    // Number plate under the head: white with black stripes.
    if (v > 3.25 && v < 3.6 && std::abs(u) < 0.17) {
        const bool stripe = std::fmod(v - 3.25, 0.12) < 0.04;
        out = stripe ? Rgb{0.1, 0.1, 0.1} : Rgb{0.92, 0.92, 0.90};
        return true;
    }
    // Ladder on the right-hand side of the mast.
    if (v > 0.3 && v < 3.7) {
        const double rl = u - 0.20;
        if ((std::abs(rl - 0.0) < 0.018 || std::abs(rl - 0.22) < 0.018) && rl > -0.05 &&
            rl < 0.27) {
            out = Rgb{0.25, 0.25, 0.27};
            return true;
        }
        if (rl > 0 && rl < 0.22 && std::fmod(v, 0.3) < 0.025) {
            out = Rgb{0.28, 0.28, 0.30};
            return true;
        }
    }
    // Tapered concrete mast, shaded like a cylinder lit from the right.
    const double mastTop = 5.6;
    if (v > 0 && v < mastTop) {
        const double radius = 0.16 - 0.06 * v / mastTop;
        if (std::abs(u) < radius) {
            const double s = u / radius;  // -1..1 across the mast
            const double light = 0.45 + 0.55 * clamp01(0.5 + 0.6 * s) * std::sqrt(1 - s * s);
            const double stain = fbm(u * 40, v * 4, 3, 71);
            out = Rgb{0.72, 0.71, 0.68} * (light * (0.85 + 0.3 * stain));
            return true;
        }
    }
    // Concrete foundation.
    if (v > -0.05 && v < 0.25 && std::abs(u) < 0.3) {
        out = Rgb{0.55, 0.54, 0.52} * (u > 0 ? 1.1 : 0.8);
        return true;
    }
    return false;
}

// Additive glow around the lit lamp.
Rgb signalGlow(double px, double py) {
    const double scale = kFocal / kSignalZ;
    const double gx = kCentreX + kSignalX * scale;
    const double gy = kHorizonY + kEye * scale - 4.50 * scale;
    const double r = std::hypot(px - gx, py - gy) / scale;
    const double g = std::exp(-r * r / 0.05) * 0.35;
    return Rgb{0.3, 1.0, 0.6} * g;
}

// Shadow the mast throws on the ground, towards the left and forwards.
double mastShadow(double x, double z) {
    const double along = kSignalX - x;
    const double across = (z - kSignalZ) + 0.35 * along;
    if (along < 0) return 1.0;
    const double core = 1 - smoothstep(0.10, 0.16, std::abs(across));
    return 1 - 0.35 * core * (1 - smoothstep(2.0, 3.2, along));
}

Rgb sample(double px, double py, double subPixel) {
    Rgb c;
    if (signalColour(px, py, c)) return c;

    if (py < kHorizonY + 3) {
        const double top = kHorizonY + 2.5 - treeTop(px);
        if (py > top) return treeColour(px, py);
        if (py < kHorizonY) return skyColour(px, py);
    }
    const double dy = py - kHorizonY;
    const double sx = px - kCentreX;
    if (dy > 0.8 && railColour(sx, dy, c)) return c;
    const double z = kFocal * kEye / std::max(dy, 0.05);
    const double x = sx * z / kFocal;
    const double dz = z * z / (kFocal * kEye) * subPixel;
    return groundColour(x, z, dz) * mastShadow(x, z);
}

// ------------------------------------------------------------- rendering ----

using Image = std::vector<Rgb>;  // row-major, top row first

// The scene is measured in pixels of the 1x picture; `scale` draws the same view on a
// grid that many times finer (2 for the high-density copy). At scale 1 every sample
// lands where it always did, so the committed 1x bitmap keeps its bytes.
Image renderBackground(int scale) {
    constexpr int ss = 4;  // samples per output pixel along each axis
    const int width = kWidth * scale, height = kHeight * scale;
    Image img(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb acc;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const double px = (x + (i + 0.5) / ss) / scale;
                    const double py = (y + (j + 0.5) / ss) / scale;
                    acc = acc + sample(px, py, 1.0 / ss / scale) + signalGlow(px, py);
                }
            Rgb c = acc * (1.0 / (ss * ss));

            // Lens vignette and film grain for a photographic look.
            const double nx = (x / double(scale) - 178.0) / 260.0;
            const double ny = (y / double(scale) - 226.0) / 300.0;
            c = c * (1.0 - 0.28 * (nx * nx + ny * ny));
            const double grain = (rand01(x, y, 91) + rand01(x, y, 92) - 1.0) * 0.035;
            img[static_cast<std::size_t>(y) * width + x] = c + Rgb{grain, grain, grain};
        }
    }
    return img;
}

// ------------------------------------------------- palette and dithering ----

constexpr std::array<int, 8> kRedGreenLevels{0, 32, 64, 96, 128, 160, 192, 255};
constexpr std::array<int, 4> kBlueLevels{0, 64, 128, 255};

template <std::size_t N>
int nearestLevel(const std::array<int, N>& levels, double v) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(N); ++i)
        if (std::abs(levels[i] - v) < std::abs(levels[best] - v)) best = i;
    return best;
}

// Floyd–Steinberg onto the 8x8x4 palette, serpentine scan. The palette is a
// per-channel product, so the nearest entry is found channel by channel.
std::vector<uint8_t> quantise(const Image& img, int width, int height) {
    std::vector<std::array<double, 3>> work(img.size());
    for (std::size_t i = 0; i < img.size(); ++i)
        work[i] = {clamp01(img[i].r) * 255, clamp01(img[i].g) * 255, clamp01(img[i].b) * 255};

    std::vector<uint8_t> out(img.size());
    for (int y = 0; y < height; ++y) {
        const bool ltr = y % 2 == 0;
        const int dir = ltr ? 1 : -1;
        for (int k = 0; k < width; ++k) {
            const int x = ltr ? k : width - 1 - k;
            auto& p = work[y * width + x];
            const int r = nearestLevel(kRedGreenLevels, p[0]);
            const int g = nearestLevel(kRedGreenLevels, p[1]);
            const int b = nearestLevel(kBlueLevels, p[2]);
            out[y * width + x] = static_cast<uint8_t>(32 * r + 4 * g + b);
            const double err[3] = {p[0] - kRedGreenLevels[r], p[1] - kRedGreenLevels[g],
                                   p[2] - kBlueLevels[b]};
            auto spread = [&](int dx, int ddy, double w) {
                const int nx = x + dx, ny = y + ddy;
                if (nx < 0 || nx >= width || ny >= height) return;
                auto& q = work[ny * width + nx];
                for (int c = 0; c < 3; ++c) q[c] += err[c] * w;
            };
            spread(dir, 0, 7.0 / 16);
            spread(-dir, 1, 3.0 / 16);
            spread(0, 1, 5.0 / 16);
            spread(dir, 1, 1.0 / 16);
        }
    }
    return out;
}

// ------------------------------------------------------------ file output ----

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void putInfoHeader(std::vector<uint8_t>& b, int width, int height, int bpp, uint32_t imageSize,
                   uint32_t xppm, uint32_t yppm, uint32_t coloursUsed) {
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height));
    put16(b, 1);
    put16(b, static_cast<uint32_t>(bpp));
    put32(b, 0);  // BI_RGB
    put32(b, imageSize);
    put32(b, xppm);
    put32(b, yppm);
    put32(b, coloursUsed);
    put32(b, 0);
}

std::vector<uint8_t> encodeBackground(const std::vector<uint8_t>& indices) {
    constexpr uint32_t rowBytes = kWidth;  // already a multiple of 4
    constexpr uint32_t pixelBytes = rowBytes * kHeight;
    constexpr uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + pixelBytes);
    put32(b, 0);
    put32(b, offset);
    putInfoHeader(b, kWidth, kHeight, 8, pixelBytes, 3790, 3800, 256);
    for (int i = 0; i < 256; ++i) {
        b.push_back(static_cast<uint8_t>(kBlueLevels[i & 3]));
        b.push_back(static_cast<uint8_t>(kRedGreenLevels[(i >> 2) & 7]));
        b.push_back(static_cast<uint8_t>(kRedGreenLevels[i >> 5]));
        b.push_back(0);
    }
    for (int y = kHeight - 1; y >= 0; --y)  // bottom-up
        b.insert(b.end(), indices.begin() + y * kWidth, indices.begin() + (y + 1) * kWidth);
    return b;
}

// ------------------------------------------------------------------- PNG ----

// A PNG writer of our own: adaptive row filters and a deflate stream whose Huffman
// codes are built per block. The bytes depend on this file alone, not on a library
// version, so the committed PNGs can be checked byte for byte like the bitmap.

uint32_t crc32(const std::vector<uint8_t>& data, std::size_t from) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < data.size(); ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t v : data) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// Deflate's bit order: values least significant bit first, Huffman codes most
// significant bit first.
class BitWriter {
  public:
    void put(uint32_t bits, int count) {
        acc_ |= static_cast<uint64_t>(bits) << used_;
        used_ += count;
        while (used_ >= 8) {
            bytes.push_back(static_cast<uint8_t>(acc_));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    void putCode(uint32_t code, int length) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= (code >> i & 1) << (length - 1 - i);
        put(reversed, length);
    }
    void flush() {
        if (used_ > 0) put(0, 8 - used_);
    }
    std::vector<uint8_t> bytes;

  private:
    uint64_t acc_ = 0;
    int used_ = 0;
};

// Code lengths of a Huffman code for `freq`, none longer than `limit`; unused symbols
// get 0. At least two symbols get a code, so every code is complete. Frequencies are
// halved until the longest code fits.
std::vector<int> huffmanLengths(std::vector<uint32_t> freq, int limit) {
    const int n = static_cast<int>(freq.size());
    int used =
        static_cast<int>(std::count_if(freq.begin(), freq.end(), [](uint32_t f) { return f > 0; }));
    for (int i = 0; used < 2 && i < n; ++i)
        if (freq[i] == 0) {
            freq[i] = 1;
            ++used;
        }
    for (;;) {
        using Node = std::pair<uint64_t, int>;  // weight, node; ties go to the lower node
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        std::vector<int> parent(2 * n, -1);
        for (int i = 0; i < n; ++i)
            if (freq[i] > 0) queue.push({freq[i], i});
        int next = n;
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.second] = parent[b.second] = next;
            queue.push({a.first + b.first, next++});
        }
        std::vector<int> lengths(n, 0);
        int longest = 0;
        for (int i = 0; i < n; ++i) {
            if (freq[i] == 0) continue;
            for (int p = parent[i]; p >= 0; p = parent[p]) ++lengths[i];
            longest = std::max(longest, lengths[i]);
        }
        if (longest <= limit) return lengths;
        for (uint32_t& f : freq)
            if (f > 0) f = (f + 1) / 2;
    }
}

std::vector<uint32_t> canonicalCodes(const std::vector<int>& lengths) {
    std::array<uint32_t, 17> count{}, next{};
    for (int l : lengths)
        if (l > 0) ++count[l];
    uint32_t code = 0;
    for (int bits = 1; bits <= 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (std::size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] > 0) codes[i] = next[lengths[i]]++;
    return codes;
}

constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

template <std::size_t N>
int bucket(const std::array<int, N>& base, int value) {
    int i = 0;
    while (i + 1 < static_cast<int>(N) && base[i + 1] <= value) ++i;
    return i;
}

// One LZ77 token: a literal byte (length 0) or a copy of `length` bytes from
// `value` bytes back.
struct Token {
    uint16_t length;
    uint16_t value;
};

std::vector<Token> lz77(const std::vector<uint8_t>& data) {
    constexpr int kWindow = 32768, kMaxChain = 64, kMaxMatch = 258;
    const int n = static_cast<int>(data.size());
    std::vector<int> head(1 << 15, -1), prev(data.size(), -1);
    auto hash = [&](int at) {
        return (data[at] << 10 ^ data[at + 1] << 5 ^ data[at + 2]) & 0x7FFF;
    };
    auto insert = [&](int at) {
        if (at + 2 >= n) return;
        const int h = hash(at);
        prev[at] = head[h];
        head[h] = at;
    };
    std::vector<Token> tokens;
    for (int i = 0; i < n;) {
        int best = 0, distance = 0;
        if (i + 2 < n) {
            const int most = std::min(kMaxMatch, n - i);
            int chain = kMaxChain;
            for (int c = head[hash(i)]; c >= 0 && i - c <= kWindow && chain-- > 0; c = prev[c]) {
                int len = 0;
                while (len < most && data[c + len] == data[i + len]) ++len;
                if (len > best) {
                    best = len;
                    distance = i - c;
                    if (len == most) break;
                }
            }
        }
        if (best >= 3) {
            tokens.push_back({static_cast<uint16_t>(best), static_cast<uint16_t>(distance)});
            for (int k = 0; k < best; ++k) insert(i + k);
            i += best;
        } else {
            tokens.push_back({0, data[i]});
            insert(i);
            ++i;
        }
    }
    return tokens;
}

// One block with its own ("dynamic") Huffman codes.
void writeBlock(BitWriter& out, const Token* begin, const Token* end, bool last) {
    std::vector<uint32_t> litFreq(286, 0), distFreq(30, 0);
    for (const Token* t = begin; t != end; ++t) {
        if (t->length == 0) {
            ++litFreq[t->value];
        } else {
            ++litFreq[257 + bucket(kLengthBase, t->length)];
            ++distFreq[bucket(kDistanceBase, t->value)];
        }
    }
    litFreq[256] = 1;
    const std::vector<int> litLen = huffmanLengths(litFreq, 15);
    const std::vector<int> distLen = huffmanLengths(distFreq, 15);
    const std::vector<uint32_t> litCode = canonicalCodes(litLen),
                                distCode = canonicalCodes(distLen);

    int hlit = 286, hdist = 30;
    while (hlit > 257 && litLen[hlit - 1] == 0) --hlit;
    while (hdist > 1 && distLen[hdist - 1] == 0) --hdist;
    std::vector<int> all(litLen.begin(), litLen.begin() + hlit);
    all.insert(all.end(), distLen.begin(), distLen.begin() + hdist);

    // Run-length code of the code lengths: 16 repeats the previous length 3-6
    // times, 17 and 18 give 3-10 and 11-138 zeros.
    struct Run {
        int symbol, extra, bits;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < all.size();) {
        const int l = all[i];
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == l) ++run;
        int left = static_cast<int>(run);
        if (l == 0) {
            while (left >= 11) {
                const int k = std::min(left, 138);
                runs.push_back({18, k - 11, 7});
                left -= k;
            }
            if (left >= 3) {
                runs.push_back({17, left - 3, 3});
                left = 0;
            }
        } else {
            runs.push_back({l, 0, 0});
            --left;
            while (left >= 3) {
                const int k = std::min(left, 6);
                runs.push_back({16, k - 3, 2});
                left -= k;
            }
        }
        for (; left > 0; --left) runs.push_back({l, 0, 0});
        i += run;
    }
    std::vector<uint32_t> runFreq(19, 0);
    for (const Run& r : runs) ++runFreq[r.symbol];
    const std::vector<int> runLen = huffmanLengths(runFreq, 7);
    const std::vector<uint32_t> runCode = canonicalCodes(runLen);
    constexpr std::array<int, 19> kOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                         11, 4,  12, 3, 13, 2, 14, 1, 15};
    int hclen = 19;
    while (hclen > 4 && runLen[kOrder[hclen - 1]] == 0) --hclen;

    out.put(last ? 1 : 0, 1);
    out.put(2, 2);
    out.put(static_cast<uint32_t>(hlit - 257), 5);
    out.put(static_cast<uint32_t>(hdist - 1), 5);
    out.put(static_cast<uint32_t>(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) out.put(static_cast<uint32_t>(runLen[kOrder[i]]), 3);
    for (const Run& r : runs) {
        out.putCode(runCode[r.symbol], runLen[r.symbol]);
        if (r.bits > 0) out.put(static_cast<uint32_t>(r.extra), r.bits);
    }

    for (const Token* t = begin; t != end; ++t) {
        if (t->length == 0) {
            out.putCode(litCode[t->value], litLen[t->value]);
            continue;
        }
        const int lc = bucket(kLengthBase, t->length);
        out.putCode(litCode[257 + lc], litLen[257 + lc]);
        out.put(static_cast<uint32_t>(t->length - kLengthBase[lc]), kLengthExtra[lc]);
        const int dc = bucket(kDistanceBase, t->value);
        out.putCode(distCode[dc], distLen[dc]);
        out.put(static_cast<uint32_t>(t->value - kDistanceBase[dc]), dc < 4 ? 0 : dc / 2 - 1);
    }
    out.putCode(litCode[256], litLen[256]);
}

// A zlib stream (RFC 1950) holding `data`.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data) {
    const std::vector<Token> tokens = lz77(data);
    BitWriter out;
    out.put(0x78, 8);  // deflate, 32 KiB window
    out.put(0x01, 8);  // check bits: 0x7801 is a multiple of 31
    constexpr std::size_t kBlock = 1 << 15;
    std::size_t at = 0;
    do {
        const std::size_t end = std::min(tokens.size(), at + kBlock);
        writeBlock(out, tokens.data() + at, tokens.data() + end, end == tokens.size());
        at = end;
    } while (at < tokens.size());
    out.flush();
    const uint32_t check = adler32(data);
    for (int shift : {24, 16, 8, 0}) out.bytes.push_back(static_cast<uint8_t>(check >> shift));
    return out.bytes;
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
    const auto size = static_cast<uint32_t>(body.size());
    for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<uint8_t>(size >> shift));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = crc32(png, typeAt);
    for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<uint8_t>(crc >> shift));
}

enum class PngColour : uint8_t { Rgb = 2, Indexed = 3, Rgba = 6 };

// `pixels`: rows top first, `channels` bytes a pixel. An indexed image takes its
// palette from `palette` (red, green, blue per entry).
std::vector<uint8_t> encodePng(int width, int height, PngColour colour,
                               const std::vector<uint8_t>& pixels,
                               const std::vector<uint8_t>& palette = {}) {
    const int channels = colour == PngColour::Rgba ? 4 : colour == PngColour::Rgb ? 3 : 1;
    const std::size_t row = static_cast<std::size_t>(width) * channels;

    // Each row gets the filter whose output has the smallest sum of magnitudes;
    // indexed rows stay unfiltered, as their values are not intensities.
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * height);
    std::vector<uint8_t> zero(row, 0), candidate(row);
    for (int y = 0; y < height; ++y) {
        const uint8_t* cur = pixels.data() + y * row;
        const uint8_t* up = y > 0 ? cur - row : zero.data();
        std::vector<uint8_t> best;
        uint64_t bestCost = UINT64_MAX;
        int bestType = 0;
        for (int type = 0; type < (colour == PngColour::Indexed ? 1 : 5); ++type) {
            uint64_t cost = 0;
            for (std::size_t i = 0; i < row; ++i) {
                const int a = i >= static_cast<std::size_t>(channels) ? cur[i - channels] : 0;
                const int b = up[i];
                const int c = i >= static_cast<std::size_t>(channels) ? up[i - channels] : 0;
                int predicted = 0;
                switch (type) {
                    case 1:
                        predicted = a;
                        break;
                    case 2:
                        predicted = b;
                        break;
                    case 3:
                        predicted = (a + b) / 2;
                        break;
                    case 4: {
                        const int p = a + b - c;
                        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                        break;
                    }
                    default:
                        break;
                }
                candidate[i] = static_cast<uint8_t>(cur[i] - predicted);
                cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(candidate[i])));
            }
            if (cost < bestCost) {
                bestCost = cost;
                bestType = type;
                best = candidate;
            }
        }
        raw.push_back(static_cast<uint8_t>(bestType));
        raw.insert(raw.end(), best.begin(), best.end());
    }

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        for (int shift : {24, 16, 8, 0}) header.push_back(static_cast<uint8_t>(v >> shift));
    header.insert(header.end(), {8, static_cast<uint8_t>(colour), 0, 0, 0});
    putChunk(png, "IHDR", header);
    if (colour == PngColour::Indexed) putChunk(png, "PLTE", palette);
    putChunk(png, "IDAT", zlibCompress(raw));
    putChunk(png, "IEND", {});
    return png;
}

// ------------------------------------------------------------------ icon ----

// 32x32 canvas of the standard 16-colour palette indices; -1 is transparent.
// The 2-colour image is drawn from the same shapes with its own ink.
constexpr int kIcon = 32;
enum : int8_t {
    Black = 0,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White,
    Clear = -1
};
constexpr std::array<std::array<uint8_t, 3>, 16> kVga{{{0, 0, 0},
                                                       {128, 0, 0},
                                                       {0, 128, 0},
                                                       {128, 128, 0},
                                                       {0, 0, 128},
                                                       {128, 0, 128},
                                                       {0, 128, 128},
                                                       {192, 192, 192},
                                                       {128, 128, 128},
                                                       {255, 0, 0},
                                                       {0, 255, 0},
                                                       {255, 255, 0},
                                                       {0, 0, 255},
                                                       {255, 0, 255},
                                                       {0, 255, 255},
                                                       {255, 255, 255}}};

struct IconCanvas {
    std::array<std::array<int8_t, kIcon>, kIcon> colour{};  // [y][x]
    std::array<std::array<int8_t, kIcon>, kIcon> mono{};    // 0 black, 1 white, -1 clear
    IconCanvas() {
        for (auto& row : colour) row.fill(Clear);
        for (auto& row : mono) row.fill(Clear);
    }
    void set(int x, int y, int8_t c, int8_t m) {
        if (x < 0 || y < 0 || x >= kIcon || y >= kIcon) return;
        colour[y][x] = c;
        mono[y][x] = m;
    }
    void rect(int x0, int y0, int x1, int y1, int8_t c, int8_t m)  // inclusive
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, c, m);
    }
    void disc(double cx, double cy, double r, int8_t c, int8_t m) {
        for (int y = 0; y < kIcon; ++y)
            for (int x = 0; x < kIcon; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) set(x, y, c, m);
    }
};

// A regulations page with a mast signal standing in front of it.
IconCanvas drawIcon() {
    IconCanvas ic;

    // Page with a folded top-right corner, black outline.
    const int px0 = 0, py0 = 2, px1 = 18, py1 = 30, fold = 6;
    for (int y = py0; y <= py1; ++y)
        for (int x = px0; x <= px1; ++x) {
            if (x - (px1 - fold) > y - py0) continue;  // cut corner
            const bool edge =
                x == px0 || y == py0 || x == px1 || y == py1 || x - (px1 - fold) == y - py0;
            ic.set(x, y, edge ? Black : White, edge ? 0 : 1);
        }
    for (int i = 0; i <= fold; ++i)  // the fold itself, outlined on all three sides
        for (int x = px1 - fold; x <= px1 - fold + i; ++x) {
            const bool edge = i == fold || x == px1 - fold || x == px1 - fold + i;
            ic.set(x, py0 + i, edge ? Black : Silver, edge ? 0 : 1);
        }
    ic.rect(3, 6, 9, 7, Navy, 0);                                                  // heading
    for (int y = 11; y <= 27; y += 3) ic.rect(3, y, y % 2 ? 15 : 13, y, Grey, 0);  // text lines

    // Signal: black head with three lamps on a mast; all centred on column 25.
    ic.rect(24, 21, 26, 29, Grey, 0);
    ic.rect(25, 21, 25, 29, Silver, 1);
    ic.rect(21, 29, 29, 31, Black, 0);
    ic.rect(22, 30, 28, 30, Grey, 1);
    ic.rect(20, 0, 30, 20, Black, 0);
    for (int x : {20, 30})
        for (int y : {0, 20}) ic.set(x, y, Clear, Clear);  // rounded corners
    ic.disc(25.5, 4.5, 2.3, Yellow, 1);
    ic.disc(25.5, 10.5, 2.3, Lime, 1);
    ic.disc(25.5, 16.5, 2.3, Red, 1);
    return ic;
}

// One icon image: header (height doubled for XOR+AND), palette, XOR, AND mask.
std::vector<uint8_t> encodeIconImage(const IconCanvas& ic, int bpp) {
    const int xorRow = (kIcon * bpp + 31) / 32 * 4;
    const int andRow = (kIcon + 31) / 32 * 4;
    const auto size = static_cast<uint32_t>((xorRow + andRow) * kIcon);
    std::vector<uint8_t> b;
    putInfoHeader(b, kIcon, kIcon * 2, bpp, size, 0, 0, 0);
    if (bpp == 1) {
        for (int v : {0, 255}) {
            for (int k = 0; k < 3; ++k) b.push_back(static_cast<uint8_t>(v));
            b.push_back(0);
        }
    } else {
        for (const auto& c : kVga) {
            b.push_back(c[2]);
            b.push_back(c[1]);
            b.push_back(c[0]);
            b.push_back(0);
        }
    }
    for (int y = kIcon - 1; y >= 0; --y) {  // XOR bitmap, bottom-up
        std::vector<uint8_t> row(xorRow, 0);
        for (int x = 0; x < kIcon; ++x) {
            const int v = bpp == 1 ? ic.mono[y][x] : ic.colour[y][x];
            const auto idx =
                static_cast<uint8_t>(v < 0 ? 0 : v);  // clear pixels are black under the mask
            if (bpp == 1)
                row[x / 8] |= static_cast<uint8_t>(idx << (7 - x % 8));
            else
                row[x / 2] |= static_cast<uint8_t>(x % 2 ? idx : idx << 4);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    for (int y = kIcon - 1; y >= 0; --y) {  // AND mask: 1 lets the desktop through
        std::vector<uint8_t> row(andRow, 0);
        for (int x = 0; x < kIcon; ++x)
            if (ic.colour[y][x] < 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

std::vector<uint8_t> encodeIcon(const IconCanvas& ic) {
    const std::vector<uint8_t> images[2] = {encodeIconImage(ic, 1), encodeIconImage(ic, 4)};
    const int colours[2] = {2, 16}, bpps[2] = {1, 4};
    std::vector<uint8_t> b;
    put16(b, 0);
    put16(b, 1);  // icon
    put16(b, 2);
    uint32_t offset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        b.push_back(kIcon);
        b.push_back(kIcon);
        b.push_back(static_cast<uint8_t>(colours[i]));
        b.push_back(0);
        put16(b, 1);
        put16(b, static_cast<uint32_t>(bpps[i]));
        put32(b, static_cast<uint32_t>(images[i].size()));
        put32(b, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& img : images) b.insert(b.end(), img.begin(), img.end());
    return b;
}

// ------------------------------------------------------- desktop icons ----

// The icon for desktop menus and the window: the same page and signal as the
// 32x32 image above, as shapes on a 32-unit square, so one description gives
// the SVG and the PNG at every size. Shapes are painted in order, each over the
// ones before.
struct Shape {
    enum Kind { Box, Disc, Polygon } kind;
    std::array<uint8_t, 3> colour;
    std::vector<double> v;  // Box: x0 y0 x1 y1 corner radius; Disc: cx cy r; Polygon: x y ...

    bool contains(double x, double y) const {
        switch (kind) {
            case Box: {
                if (x < v[0] || x > v[2] || y < v[1] || y > v[3]) return false;
                const double r = v[4];
                const double dx = std::max({v[0] + r - x, 0.0, x - (v[2] - r)});
                const double dy = std::max({v[1] + r - y, 0.0, y - (v[3] - r)});
                return dx * dx + dy * dy <= r * r;
            }
            case Disc:
                return std::hypot(x - v[0], y - v[1]) <= v[2];
            case Polygon: {
                bool inside = false;  // even-odd rule
                const std::size_t n = v.size() / 2;
                for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                    const double xi = v[2 * i], yi = v[2 * i + 1];
                    const double xj = v[2 * j], yj = v[2 * j + 1];
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                        inside = !inside;
                }
                return inside;
            }
        }
        return false;
    }
};

std::vector<Shape> iconShapes() {
    using C = std::array<uint8_t, 3>;
    const C ink{40, 40, 48}, paper{252, 252, 248}, fold{200, 202, 208}, heading{28, 52, 132};
    const C text{148, 150, 160}, head{24, 24, 28}, mast{138, 140, 148}, light{204, 206, 212};
    std::vector<Shape> s;
    // Page with its top right corner folded over; the outline is the page shape
    // drawn in ink under the paper, one unit larger.
    s.push_back({Shape::Polygon, ink, {1, 2.5, 13, 2.5, 19, 8.5, 19, 30.5, 1, 30.5}});
    s.push_back({Shape::Polygon, paper, {2, 3.5, 12.586, 3.5, 18, 8.914, 18, 29.5, 2, 29.5}});
    s.push_back({Shape::Polygon, ink, {13, 2.5, 13, 8.5, 19, 8.5}});
    s.push_back({Shape::Polygon, fold, {13.8, 4.43, 13.8, 7.7, 17.07, 7.7}});
    s.push_back({Shape::Box, heading, {4, 6, 11, 8, 0}});
    for (int y = 11; y <= 26; y += 3)
        s.push_back({Shape::Box, text, {4, double(y), y % 2 ? 16.0 : 13.0, y + 1.0, 0}});
    // Mast signal in front of the page: head with three lamps, mast, foundation.
    s.push_back({Shape::Box, mast, {23.75, 20, 27.25, 29, 0}});
    s.push_back({Shape::Box, light, {25, 20, 26, 29, 0}});
    s.push_back({Shape::Box, head, {20, 0.5, 31, 21, 2.5}});
    s.push_back({Shape::Disc, {255, 204, 40}, {25.5, 5, 2.6}});
    s.push_back({Shape::Disc, {40, 216, 110}, {25.5, 10.75, 2.6}});
    s.push_back({Shape::Disc, {226, 46, 36}, {25.5, 16.5, 2.6}});
    s.push_back({Shape::Box, head, {21, 28.5, 30, 31.5, 0.6}});
    s.push_back({Shape::Box, mast, {22, 29.5, 29, 30.5, 0}});
    return s;
}

// RGBA pixels, rows top first, `size` pixels square: 8x8 samples a pixel, each
// taking the colour of the topmost shape over it; alpha is the covered share.
std::vector<uint8_t> rasteriseIcon(const std::vector<Shape>& shapes, int size) {
    constexpr int ss = 8;
    const double unit = 32.0 / size;
    std::vector<uint8_t> out;
    out.reserve(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            std::array<int, 3> sum{};
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const double u = (x + (i + 0.5) / ss) * unit, v = (y + (j + 0.5) / ss) * unit;
                    for (auto s = shapes.rbegin(); s != shapes.rend(); ++s)
                        if (s->contains(u, v)) {
                            ++covered;
                            for (int c = 0; c < 3; ++c) sum[c] += s->colour[c];
                            break;
                        }
                }
            for (int c = 0; c < 3; ++c)
                out.push_back(covered ? static_cast<uint8_t>((sum[c] + covered / 2) / covered) : 0);
            out.push_back(static_cast<uint8_t>((covered * 255 + ss * ss / 2) / (ss * ss)));
        }
    return out;
}

std::string number(double v) {
    std::string s = std::to_string(std::lround(v * 1000) / 1000.0);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string iconSvg(const std::vector<Shape>& shapes) {
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 32 32\">\n";
    for (const Shape& s : shapes) {
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", s.colour[0], s.colour[1], s.colour[2]);
        const auto& v = s.v;
        switch (s.kind) {
            case Shape::Box:
                svg += "  <rect x=\"" + number(v[0]) + "\" y=\"" + number(v[1]) + "\" width=\"" +
                       number(v[2] - v[0]) + "\" height=\"" + number(v[3] - v[1]) + "\"";
                if (v[4] > 0) svg += " rx=\"" + number(v[4]) + "\"";
                break;
            case Shape::Disc:
                svg += "  <circle cx=\"" + number(v[0]) + "\" cy=\"" + number(v[1]) + "\" r=\"" +
                       number(v[2]) + "\"";
                break;
            case Shape::Polygon:
                svg += "  <polygon points=\"";
                for (std::size_t i = 0; i < v.size(); i += 2)
                    svg += (i ? " " : "") + number(v[i]) + "," + number(v[i + 1]);
                svg += "\"";
                break;
        }
        svg += std::string(" fill=\"") + fill + "\"/>\n";
    }
    return svg + "</svg>\n";
}

// A Windows icon of PNG images (each entry's bytes are a whole PNG file); a width
// or height of 256 is written as 0.
std::vector<uint8_t> encodePngIcon(const std::vector<std::pair<int, std::vector<uint8_t>>>& pngs) {
    std::vector<uint8_t> b;
    put16(b, 0);
    put16(b, 1);  // icon
    put16(b, static_cast<uint32_t>(pngs.size()));
    auto offset = static_cast<uint32_t>(6 + 16 * pngs.size());
    for (const auto& [size, png] : pngs) {
        b.push_back(static_cast<uint8_t>(size & 0xff));
        b.push_back(static_cast<uint8_t>(size & 0xff));
        b.push_back(0);  // no palette
        b.push_back(0);
        put16(b, 1);
        put16(b, 32);
        put32(b, static_cast<uint32_t>(png.size()));
        put32(b, offset);
        offset += static_cast<uint32_t>(png.size());
    }
    for (const auto& entry : pngs) b.insert(b.end(), entry.second.begin(), entry.second.end());
    return b;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back("background.bmp",
                       encodeBackground(quantise(renderBackground(1), kWidth, kHeight)));
    // The copy for screens of twice the density: the same palette and dithering, so it
    // looks like the 1x picture, only finer.
    std::vector<uint8_t> palette;
    for (int i = 0; i < 256; ++i)
        palette.insert(palette.end(), {static_cast<uint8_t>(kRedGreenLevels[i >> 5]),
                                       static_cast<uint8_t>(kRedGreenLevels[(i >> 2) & 7]),
                                       static_cast<uint8_t>(kBlueLevels[i & 3])});
    files.emplace_back("background@2x.png",
                       encodePng(2 * kWidth, 2 * kHeight, PngColour::Indexed,
                                 quantise(renderBackground(2), 2 * kWidth, 2 * kHeight), palette));
    files.emplace_back("normodoc.ico", encodeIcon(drawIcon()));
    const std::vector<Shape> shapes = iconShapes();
    std::vector<std::pair<int, std::vector<uint8_t>>> pngs;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        pngs.emplace_back(size,
                          encodePng(size, size, PngColour::Rgba, rasteriseIcon(shapes, size)));
        files.emplace_back("normodoc-" + std::to_string(size) + ".png", pngs.back().second);
    }
    // Windows' own sizes: the shell picks among 16, 24, 32, 48 and 256.
    std::erase_if(pngs,
                  [](const auto& e) { return e.first == 22 || e.first == 64 || e.first == 128; });
    files.emplace_back("normodoc-desktop.ico", encodePngIcon(pngs));
    const std::string svg = iconSvg(shapes);
    files.emplace_back("normodoc.svg", std::vector<uint8_t>(svg.begin(), svg.end()));

    for (const auto& [name, bytes] : files) {
        if (!writeFile(dir + "/" + name, bytes)) {
            std::cerr << "cannot write " << dir << "/" << name << '\n';
            return 1;
        }
    }
    std::cout << "wrote " << files.size() << " files into " << dir << '\n';
    return 0;
}
