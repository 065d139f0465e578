// ImageMagick as the outside reader of pictures in the tests: what it reads from a file is the expected
// value of our decoders and the check of the pictures we write.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace magick {

// Runs a shell command and returns what it writes to its standard output.
inline std::string RunCapture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// What ImageMagick reads from a file (its first frame): the size and the pixels as 8-bit RGBA.
struct Picture {
    int width = 0;
    int height = 0;
    std::string rgba;

    // The RGBA bytes of the pixel at (x, y); empty outside the picture.
    std::string Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return {};
        return rgba.substr((static_cast<std::size_t>(y) * width + x) * 4, 4);
    }
};

inline Picture Read(const std::filesystem::path& file) {
    Picture picture;
    const std::string quoted = "'" + file.string() + "'";
    const std::string size = RunCapture("identify -format '%w %h\\n' " + quoted + "[0] 2>/dev/null");
    std::sscanf(size.c_str(), "%d %d", &picture.width, &picture.height);
    picture.rgba = RunCapture("convert " + quoted + "[0] -depth 8 rgba:- 2>/dev/null");
    return picture;
}

} // namespace magick
