// Draws the greeting picture that the programs show at start-up and writes it as a JPEG file:
// a sky gradient, a low sun with a ring round it and three hills. Everything is computed, nothing is
// taken from elsewhere; run it again to remake data/greeting.jpg.
//
//   make_greeting <output.jpg>
#include <cmath>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 375;

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

Rgb Pixel(int x, int y) {
    const double fy = static_cast<double>(y) / kHeight;
    // sky: deep blue at the top to a warm orange at the horizon
    Rgb c = Mix({20, 40, 110}, {250, 170, 90}, Clamp01(fy * 1.3));
    // sun with a soft edge and a thin ring
    const double dx = x - 330.0, dy = y - 220.0;
    const double d = std::sqrt(dx * dx + dy * dy);
    c = Mix(c, {255, 236, 150}, Clamp01((70.0 - d) / 6.0));
    c = Mix(c, {255, 250, 220}, Clamp01(1.0 - std::fabs(d - 95.0) / 2.5) * 0.8);
    // three hills, far to near
    const double hills[3][4] = {{0.012, 40, 250, 0.0}, {0.02, 30, 285, 1.3}, {0.009, 25, 320, 2.1}};
    const Rgb hill_colors[3] = {{70, 90, 120}, {40, 90, 70}, {25, 60, 40}};
    for (int i = 0; i < 3; ++i) {
        const double top = hills[i][2] - hills[i][1] * std::sin(x * hills[i][0] + hills[i][3]);
        c = Mix(c, hill_colors[i], Clamp01((y - top) / 1.5));
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_greeting <output.jpg>\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(kWidth * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = Pixel(x, y);
            row[x * 3] = static_cast<JSAMPLE>(c.r + 0.5);
            row[x * 3 + 1] = static_cast<JSAMPLE>(c.g + 0.5);
            row[x * 3 + 2] = static_cast<JSAMPLE>(c.b + 0.5);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    return 0;
}
