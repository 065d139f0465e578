/*
 * Renders each built-in picture into an RGBA canvas, encodes it to PNG in memory with libpng,
 * scrambles it and lists it in an XML index. Shapes are point tests that Canvas::Fill samples over
 * every pixel, and Blend composites each fill over the pixels already there. The order of Fill
 * calls is therefore the stacking order, with later calls on top. BuildPictureLibrary runs Draw,
 * EncodePng and ScramblePicture once per id from 1 to kBuiltInPictureCount and names each result
 * after its id.
 */
#include "built_in_pictures.h"

#include "mavo2qx/parts/imaging/picture_scrambler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <png.h>
#include <stdexcept>

namespace qxtemplate {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// A picture is drawn as layers, each a shape (a test of a point) in one colour, blended over the layers
// below; every pixel is sampled 4 x 4 times so that edges come out smooth.
using Shape = std::function<bool(double x, double y)>;

class Canvas {
public:
    // Pixels are row-major RGBA, four bytes each, and start as all zero, so a pixel no shape
    // touches stays fully transparent.
    explicit Canvas(int size) : size_(size), rgba_(static_cast<std::size_t>(size) * size * 4, 0) {}

    void Fill(const Shape& shape, Rgb colour) {
        constexpr int kSamples = 4;
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        // The sample points sit at offsets 0.125, 0.375, 0.625 and 0.875 inside
                        // the pixel, so pixel (3, 5) is tested at x from 3.125 to 3.875 and y from
                        // 5.125 to 5.875; shape coordinates are pixel units from the canvas's
                        // top-left corner.
                        hits += shape(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
                    }
                }
                // Coverage is hits out of 16, e.g. 8 hits give 0.5; skipping zero hits also keeps
                // Blend from dividing by a zero alpha on an empty pixel.
                if (hits > 0) {
                    Blend(x, y, colour, hits / double(kSamples * kSamples));
                }
            }
        }
    }

    const Bytes& Pixels() const { return rgba_; }
    int Size() const { return size_; }

private:
    // Source-over compositing of a straight, non-premultiplied colour. Over an empty pixel with
    // coverage 0.5, alpha becomes 0.5 and mix gives top * 0.5 / 0.5, the layer's full colour, so
    // only the alpha softens the edge.
    void Blend(int x, int y, Rgb c, double coverage) {
        std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * size_ + x) * 4];
        const double below = p[3] / 255.0;
        const double alpha = coverage + below * (1 - coverage);
        auto mix = [&](std::uint8_t top, std::uint8_t under) {
            return static_cast<std::uint8_t>(
                std::lround((top * coverage + under * below * (1 - coverage)) / alpha));
        };
        p[0] = mix(c.r, p[0]);
        p[1] = mix(c.g, p[1]);
        p[2] = mix(c.b, p[2]);
        // For example, alpha 0.5 is stored as lround(127.5) = 128.
        p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }

    int size_;
    Bytes rgba_;
};

Shape Circle(double cx, double cy, double r) {
    // Points exactly on the circle count as inside.
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// dx and dy measure how far the point lies beyond the rectangle shrunk by radius on each side. For
// RoundRect(2, 8, 46, 40, 6) and the point (3, 9), dx = dy = 5 and 25 + 25 > 36, so that corner is
// cut off.
Shape RoundRect(double l, double t, double r, double b, double radius) {
    return [=](double x, double y) {
        if (x < l || x > r || y < t || y > b) {
            return false;
        }
        const double dx = std::max({l + radius - x, 0.0, x - (r - radius)});
        const double dy = std::max({t + radius - y, 0.0, y - (b - radius)});
        return dx * dx + dy * dy <= radius * radius;
    };
}

// Even-odd crossing test: j starts at the last point so that the closing edge is tested too. With
// no points the loop never runs and the shape contains nothing.
Shape Polygon(std::vector<std::pair<double, double>> points) {
    return [points = std::move(points)](double x, double y) {
        bool inside = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            // An edge counts only if it straddles y, which also guarantees yi != yj before the
            // division.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
                inside = !inside;
            }
        }
        return inside;
    };
}

// Filling the union once counts each sample once, so where the two parts overlap their edge pixels
// are not blended twice.
Shape Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) || b(x, y); };
}

constexpr Rgb kDark{0x45, 0x4D, 0x55};
constexpr Rgb kArrow{0x15, 0x65, 0xC0};

void Lamp(Canvas& c, Rgb rim, Rgb face, Rgb shine) {
    c.Fill(Circle(24, 24, 21), rim);
    c.Fill(Circle(24, 24, 17), face);
    c.Fill(Circle(19, 18, 6), shine);
}

void Button(Canvas& c, Rgb edge, Rgb face) {
    c.Fill(RoundRect(2, 8, 46, 40, 6), edge);
    c.Fill(RoundRect(5, 11, 43, 37, 4), face);
}

void Toggle(Canvas& c, bool on) {
    c.Fill(RoundRect(3, 13, 45, 35, 11), on ? Rgb{0x2E, 0x9E, 0x3E} : Rgb{0x9E, 0x9E, 0x9E});
    c.Fill(Circle(on ? 34 : 14, 24, 9), Rgb{0xFA, 0xFA, 0xFA});
}

void Check(Canvas& c, bool on) {
    c.Fill(RoundRect(6, 6, 42, 42, 4), kDark);
    c.Fill(RoundRect(9, 9, 39, 39, 2), Rgb{0xFF, 0xFF, 0xFF});
    if (on) {
        c.Fill(Polygon({{13, 24}, {18, 19}, {22, 24}, {32, 13}, {37, 18}, {22, 34}}), Rgb{0x2E, 0x9E, 0x3E});
    }
}

// Ids outside 1 to 14 draw nothing and leave a fully transparent picture.
void Draw(int id, Canvas& c) {
    switch (id) {
    case 1:
        Lamp(c, kDark, {0x80, 0x80, 0x80}, {0xB0, 0xB0, 0xB0});
        break; // lamp off
    case 2:
        Lamp(c, kDark, {0x2E, 0x9E, 0x3E}, {0x8D, 0xE0, 0x99});
        break; // lamp green
    case 3:
        Lamp(c, kDark, {0xC6, 0x28, 0x28}, {0xF0, 0x8A, 0x8A});
        break; // lamp red
    case 4:
        Button(c, {0x70, 0x70, 0x70}, {0xE0, 0xE0, 0xE0});
        break; // button up
    case 5:
        Button(c, {0x40, 0x40, 0x40}, {0xA8, 0xA8, 0xA8});
        break; // button down
    case 6:
        Toggle(c, false);
        break;
    case 7:
        Toggle(c, true);
        break;
    case 8:
        c.Fill(Polygon({{24, 6}, {42, 38}, {6, 38}}), kArrow);
        break; // up
    case 9:
        c.Fill(Polygon({{6, 10}, {42, 10}, {24, 42}}), kArrow);
        break; // down
    case 10:
        c.Fill(Polygon({{6, 24}, {38, 6}, {38, 42}}), kArrow);
        break; // left
    case 11:
        c.Fill(Polygon({{10, 6}, {42, 24}, {10, 42}}), kArrow);
        break; // right
    case 12:
        Check(c, false);
        break;
    case 13:
        Check(c, true);
        break;
    case 14: // home
        c.Fill(Union(Polygon({{24, 5}, {45, 24}, {3, 24}}), RoundRect(10, 22, 38, 43, 1)), kDark);
        c.Fill(RoundRect(20, 30, 28, 43, 1), Rgb{0xFF, 0xFF, 0xFF});
        break;
    default:
        break;
    }
}

// libpng write callback; the io pointer is the Bytes that png_set_write_fn was given, so the
// encoded stream accumulates in memory.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing to flush, since every write already lands in the vector.
void FlushPng(png_structp) {}

Bytes EncodePng(const Canvas& canvas) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot start a PNG encoder");
    }
    Bytes out;
    // The rows point straight into the canvas's pixels, so the canvas must outlive the encoding.
    std::vector<png_const_bytep> rows(canvas.Size());
    for (int y = 0; y < canvas.Size(); ++y) {
        rows[y] = canvas.Pixels().data() + static_cast<std::size_t>(y) * canvas.Size() * 4;
    }
    // On an encoding error libpng jumps back here; the structures are released before the
    // exception is thrown.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode a PNG picture");
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, canvas.Size(), canvas.Size(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // png_write_rows takes non-const row pointers but only reads them.
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), canvas.Size());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

PictureLibrary BuildPictureLibrary() {
    PictureLibrary library;
    pugi::xml_document doc;
    // Both totals equal the picture count, since the library holds exactly the built-in pictures.
    pugi::xml_node lib = doc.append_child("G_Picture").append_child("G_bmplib");
    lib.append_attribute("CurBmpTotal") = kBuiltInPictureCount;
    lib.append_attribute("AllBmpTotal") = kBuiltInPictureCount;
    for (int id = 1; id <= kBuiltInPictureCount; ++id) {
        Canvas canvas(kBuiltInPictureSize);
        Draw(id, canvas);
        Bytes png = EncodePng(canvas);
        mavo2qx::imaging::ScramblePicture(png);
        char name[32];
        // For example, id 7 gives "Bmp7_0.dat", which is both the file name and the szFilename of
        // its entry.
        std::snprintf(name, sizeof name, "Bmp%d_0.dat", id);
        library.files.push_back({name, std::move(png)});
        pugi::xml_node bmp = lib.append_child("G_bmp");
        bmp.append_attribute("szFilename") = name;
        bmp.append_attribute("nId") = id;
        bmp.append_attribute("nTotalStatus") = 1;
    }
    library.index = SaveXml(doc);
    return library;
}

} // namespace qxtemplate
