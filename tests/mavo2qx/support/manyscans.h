// Progressive JPEGs of a chosen number of scans, written by libjpeg with a scan script of our own: the DC
// coefficients of every component in the first scan, then one AC coefficient of one component per scan,
// sent in successive approximation from bit 10 down to bit 0 (libjpeg's limit for 8-bit samples: up to 11
// scans per coefficient), so that one component gives up to 694 scans and three up to 2080. Real encoders
// write about ten.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace testjpeg {

// A `width` x `height` picture of a diagonal gradient (grey for one component, colour for three) in
// `scans` scans; fewer when the components cannot carry that many.
inline std::string ProgressiveJpeg(int width, int height, int components, int scans) {
    std::vector<jpeg_scan_info> script;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        dc.component_index[c] = c;
    script.push_back(dc);
    for (int c = 0; c < components; ++c) {
        for (int k = 1; k <= 63; ++k) {
            const int left = scans - static_cast<int>(script.size());
            if (left <= 0)
                break;
            const int passes = std::min(11, left);
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = c;
            scan.Ss = scan.Se = k;
            scan.Al = passes - 1;
            script.push_back(scan);
            for (int bit = passes - 1; bit > 0; --bit) {
                scan.Ah = bit;
                scan.Al = bit - 1;
                script.push_back(scan);
            }
        }
    }

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[static_cast<std::size_t>(x * components + c)] =
                    static_cast<JSAMPLE>((x + y + 60 * c) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// The number of scans of a JPEG file: its start-of-scan markers.
inline int CountScans(const std::string& jpeg) {
    int scans = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        scans +=
            static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xDA;
    return scans;
}

} // namespace testjpeg
