// Compares a screenshot with its reference picture, and packs pictures for the repository.
//
//   shotdiff compare REFERENCE ACTUAL DIFF [CHANNEL SHARE]
//       passes (exit 0) when at most SHARE (a fraction, default 0.002) of the pixels differ by more
//       than CHANNEL (default 24) in any of red, green and blue; otherwise writes DIFF (the
//       reference dimmed, differing pixels in magenta) and exits 1. Exit 2: a picture is unreadable.
//   shotdiff pack IN OUT
//       rewrites IN as an opaque RGB PNG at the strongest compression, for references kept in git.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows from the top, 3 bytes a pixel
};

bool readPicture(const char* path, Picture& out) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path)) {
        std::fprintf(stderr, "shotdiff: %s: %s\n", path, img.message);
        return false;
    }
    img.format = PNG_FORMAT_RGB;
    out.width = int(img.width);
    out.height = int(img.height);
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "shotdiff: %s: %s\n", path, img.message);
        png_image_free(&img);
        return false;
    }
    return true;
}

// Level 9 with every row filter tried: references stay small without an outside optimiser.
bool writePicture(const char* path, const Picture& p) {
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "shotdiff: cannot write %s\n", path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "shotdiff: cannot write %s\n", path);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&p.rgb[size_t(y) * size_t(p.width) * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

int compare(const char* refPath, const char* actualPath, const char* diffPath, int channel, double share) {
    Picture ref, actual;
    if (!readPicture(refPath, ref) || !readPicture(actualPath, actual)) return 2;
    if (ref.width != actual.width || ref.height != actual.height) {
        std::printf("the picture is %dx%d, its reference %dx%d\n", actual.width, actual.height, ref.width, ref.height);
        return 1;
    }
    Picture diff = ref;
    size_t differing = 0;
    int worst = 0;
    const size_t pixels = size_t(ref.width) * size_t(ref.height);
    for (size_t i = 0; i < pixels; ++i) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(ref.rgb[i * 3 + c]) - int(actual.rgb[i * 3 + c])));
        worst = std::max(worst, d);
        uint8_t* px = &diff.rgb[i * 3];
        if (d > channel) {
            ++differing;
            px[0] = 255, px[1] = 0, px[2] = 255;
        } else {
            for (int c = 0; c < 3; ++c) px[c] = uint8_t(px[c] / 4);
        }
    }
    const double part = double(differing) / double(pixels);
    std::printf("%zu of %zu pixels (%.3f%%) differ by more than %d; the largest difference is %d\n", differing, pixels,
                100.0 * part, channel, worst);
    if (part <= share) return 0;
    return writePicture(diffPath, diff) ? 1 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "compare" && (argc == 5 || argc == 7)) {
        const int channel = argc == 7 ? std::atoi(argv[5]) : 24;
        const double share = argc == 7 ? std::atof(argv[6]) : 0.002;
        return compare(argv[2], argv[3], argv[4], channel, share);
    }
    if (cmd == "pack" && argc == 4) {
        Picture p;
        if (!readPicture(argv[2], p)) return 2;
        return writePicture(argv[3], p) ? 0 : 2;
    }
    std::fprintf(stderr,
                 "usage: shotdiff compare REFERENCE ACTUAL DIFF [CHANNEL SHARE]\n       shotdiff pack IN OUT\n");
    return 2;
}
