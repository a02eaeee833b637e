// The wizard's side picture, drawn here rather than shipped: an old data store, an arrow,
// and the new one, over a night-blue gradient.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "target/VKRWizard.h"

namespace vkr {

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 260;

struct TRGB {
  double r, g, b;
};

TRGB Mix(TRGB a, TRGB b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class TCanvas {
 public:
  TCanvas() : pixels_(kWidth * kHeight) {}
  TRGB& At(int x, int y) { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }
  // Blends Colour into every pixel for which Coverage (0..1, 4x4 samples) is positive.
  template <class F>
  void Paint(TRGB Colour, double Alpha, F Inside) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (Inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
        if (hits) At(x, y) = Mix(At(x, y), Colour, Alpha * hits / 16.0);
      }
  }
  std::vector<std::uint8_t> ToBitmapFile() {
    const std::uint32_t rowSize = (kWidth * 3 + 3) & ~3u;
    const std::uint32_t imageSize = rowSize * kHeight;
    const std::uint32_t fileSize = 14 + 40 + imageSize;
    std::vector<std::uint8_t> out;
    out.reserve(fileSize);
    auto u16 = [&](std::uint32_t v) {
      out.push_back(v & 0xFF);
      out.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::uint32_t v) {
      u16(v & 0xFFFF);
      u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(fileSize);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(kWidth);
    u32(kHeight);
    u16(1);   // planes
    u16(24);  // bits per pixel
    u32(0);   // uncompressed
    u32(imageSize);
    u32(2835);  // 72 dpi
    u32(2835);
    u32(0);
    u32(0);
    auto byte = [](double v) {
      return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    for (int y = kHeight - 1; y >= 0; --y) {  // bitmap rows go bottom up
      for (int x = 0; x < kWidth; ++x) {
        const TRGB& p = At(x, y);
        out.push_back(byte(p.b));
        out.push_back(byte(p.g));
        out.push_back(byte(p.r));
      }
      for (std::uint32_t pad = kWidth * 3; pad < rowSize; ++pad) out.push_back(0);
    }
    return out;
  }

 private:
  std::vector<TRGB> pixels_;
};

// A data store drawn as a cylinder of three stacked discs, centred on (cx, top).
void DrawStore(TCanvas& c, double cx, double top, double rx, double height, TRGB body, TRGB rim) {
  const double ry = rx * 0.32;
  auto inEllipse = [=](double x, double y, double cy) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  // Body with a horizontal shading, then its bottom cap.
  for (int band = 0; band < 24; ++band) {
    const double x0 = cx - rx + 2 * rx * band / 24.0, x1 = cx - rx + 2 * rx * (band + 1) / 24.0;
    const double shade = 0.55 + 0.45 * std::sin(3.14159 * (band + 0.5) / 24.0);
    const TRGB colour{body.r * shade, body.g * shade, body.b * shade};
    c.Paint(colour, 1.0, [=](double x, double y) {
      return x >= x0 && x < x1 &&
             ((y >= top && y <= top + height) || inEllipse(x, y, top + height));
    });
  }
  // The seams between the discs and the lit top.
  for (int seam = 1; seam <= 2; ++seam) {
    const double cy = top + height * seam / 3.0;
    c.Paint(rim, 0.8, [=](double x, double y) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      const double d = dx * dx + dy * dy;
      return y > cy && d <= 1.0 && d >= 0.80;
    });
  }
  c.Paint(Mix(body, {255, 255, 255}, 0.45), 1.0,
          [=](double x, double y) { return inEllipse(x, y, top); });
  c.Paint(rim, 1.0, [=](double x, double y) {
    const double dx = (x - cx) / rx, dy = (y - top) / ry;
    const double d = dx * dx + dy * dy;
    return d <= 1.0 && d >= 0.78;
  });
}

std::vector<std::uint8_t> DrawSidePicture() {
  TCanvas c;
  const TRGB top{14, 34, 66}, bottom{10, 104, 120};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      c.At(x, y) = Mix(top, bottom, (y + 0.3 * x) / (kHeight + 36.0));

  // Faint diagonal light beams.
  for (int beam = 0; beam < 3; ++beam) {
    const double offset = -40 + beam * 70;
    c.Paint({120, 200, 220}, 0.07, [=](double x, double y) {
      const double d = y - 1.6 * x - offset;
      return d > 0 && d < 18;
    });
  }

  // The old store, weathered brown-grey, and the new one in Velkora amber.
  DrawStore(c, 60, 34, 34, 52, {128, 116, 104}, {70, 62, 56});
  DrawStore(c, 60, 176, 38, 56, {236, 160, 40}, {150, 86, 10});

  // The arrow from the old store to the new.
  const TRGB arrow{235, 245, 250};
  c.Paint(arrow, 0.95,
          [](double x, double y) { return y >= 112 && y <= 138 && std::abs(x - 60) <= 7; });
  c.Paint(arrow, 0.95, [](double x, double y) {
    return y >= 136 && y <= 160 && std::abs(x - 60) <= (160 - y) * 0.85;
  });

  // A few sparkles around the new store.
  const double sparks[][3] = {{22, 168, 4}, {100, 158, 5}, {96, 244, 3}, {18, 236, 3}};
  for (const auto& s : sparks) {
    const double sx = s[0], sy = s[1], r = s[2];
    c.Paint({255, 236, 180}, 0.9, [=](double x, double y) {
      const double dx = std::abs(x - sx), dy = std::abs(y - sy);
      return (dx <= 0.7 && dy <= r) || (dy <= 0.7 && dx <= r) || dx + dy <= r * 0.45;
    });
  }
  return c.ToBitmapFile();
}

}  // namespace

std::vector<std::uint8_t> VKRSidePicture() {
  // Drawn once: every wizard dialog shows the same picture.
  static const std::vector<std::uint8_t> picture = DrawSidePicture();
  return picture;
}

}  // namespace vkr
