// meter-scripts: writes the GDI calls of every meter kind, drawn at several values and styles, as replay
// scripts for the comparison with Wine's GDI (tools/gdi-replay/gdi-compare.py). Scripts whose meters write
// labels or value texts are reported apart by the comparison; the others measure the figures.
//
//   meter-scripts OUTDIR
#include "gdi/gdi_ext.h"
#include "meters/arcmeter.h"
#include "meters/circlemeter.h"
#include "meters/clockmeter.h"
#include "meters/longbarmeter.h"
#include "meters/longbarmeter3d.h"
#include "meters/piemeter.h"
#include "meters/pieupgrademeter.h"
#include "meters/roundmeter.h"
#include "meters/sectormeter.h"
#include "meters/upbarmeter.h"
#include "meters/upbarmeter3d.h"
#include "posixfile/standardfds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every script draws into a square of this many pixels, and every meter rectangle below lies
// within 0 to 200.
constexpr int kSize = 200;
// Colours are COLORREF values, laid out as 0x00BBGGRR and shared by all the meter kinds, so
// scripts differ only in geometry, style and value.
constexpr COLORREF kFill = 0x2060E0;
constexpr COLORREF kFillBack = 0xF0E0C0;
constexpr COLORREF kEmpty = 0x606060;
constexpr COLORREF kScale = 0x202020;
constexpr COLORREF kPointer = 0x0000C0;
constexpr COLORREF kBack = 0xE8E8E8;

// Writes one script: the calls of `draw` into a fresh 200 x 200 device context.
void Write(const fs::path& dir, const std::string& name, const std::function<void(HDC)>& draw) {
    // Pixels start as 0xFFFFFFFF, the same colour the script's canvas line names, so the replay
    // starts from the same picture; rows are kSize * 4 bytes of 32-bit pixels.
    std::vector<uint32_t> pixels(kSize * kSize, 0xFFFFFFFF);
    HDC dc = mavo::gdi::CreateBufferDC(pixels.data(), kSize, kSize, kSize * 4);
    mavo::gdi::StartRecording();
    // The context's own pen, brush and font, selected again while recording, so that the script names the
    // objects the meters put back.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // Everything draw does to the context between start and stop lands in the script.
    draw(dc);
    // The context is deleted only after recording stops, so its deletion is not part of the
    // script.
    const std::string calls = mavo::gdi::StopRecording();
    DeleteDC(dc);
    // Binary mode writes each newline as a bare \n on every platform.
    std::ofstream out(dir / (name + ".txt"), std::ios::binary);
    out << "canvas " << kSize << " " << kSize << " 0xFFFFFFFF\n" << calls;
}

// Sets the shared scale: a maximum of 100, marks up to 100, and ranges from 20 to 75. Marks are
// switched on only when text is asked for, which is what puts a script in the text group.
void Common(CMeter& m, bool text) {
    m.SetMax(100);
    m.SetMarkMax(100);
    m.SetScaleOn(1);
    m.SetAxisOn(1);
    m.SetMarksOn(text ? 1 : 0);
    m.SetRangeLow(20);
    m.SetRangeHigh(75);
}

// Dials take the whole 200 x 200 square centred at (100, 100), with the needle and both range
// bands switched on in their own colours.
void Dial(CArcMeter& m, bool text) {
    Common(m, text);
    m.SetMeterRect(RECT{0, 0, kSize, kSize});
    m.SetCentre(POINT{100, 100});
    m.SetScaleColor(kScale);
    m.SetPointerColor(kPointer);
    m.SetMarkColor(kScale);
    m.SetBackColor(kBack);
    m.SetRangeLowColor(0x00C0FF);
    m.SetRangeHighColor(0x0000FF);
    m.SetPointerOn(1);
    m.SetRangesOn(1);
}

// A template, so each bar type with these setters can share the same fill, empty, scale and draft
// settings.
template <typename Meter>
void Bar(Meter& m, bool text, int32_t draft) {
    Common(m, text);
    m.SetFillColor(kFill);
    m.SetFillBackColor(kFillBack);
    m.SetEmptyColor(kEmpty);
    m.SetScaleColor(kScale);
    m.SetMarkColor(kScale);
    m.SetDraftStyle(draft);
    m.SetFillOn(1);
}

} // namespace

int main(int argc, char** argv) {
    // Called first, before the usage message can be written to stderr.
    mavo::posixfile::OpenClosedStandardDescriptors();
    // Exits with 2 when the output directory is not given.
    if (argc != 2) {
        std::fprintf(stderr, "usage: meter-scripts OUTDIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    // This overload throws when the directory cannot be made, which ends the program before any
    // script is written.
    fs::create_directories(dir);
    // The prefix of each file name places a script among the figures or among the text scripts for
    // the comparison.
    const std::string figure = "meter-", text = "meter-text-";

    // Flat and 3D bars, in both directions, filled in a hatch and in a gradient.
    for (int32_t value : {0, 35, 100}) {
        for (int32_t draft : {1, 14}) {
            // Names read like "35-d14": the value, then the draft style.
            const std::string v = std::to_string(value) + "-d" + std::to_string(draft);
            Write(dir, figure + "vert-" + v, [&](HDC dc) {
                const RECT r{60, 10, 140, 190};
                // The track region, 40 wide inside the 80-wide rectangle, is made and deleted by
                // the lambda itself around the meter's Draw.
                HRGN track = CreateRectRgn(70, 10, 110, 190);
                CUpBarMeter m(&r, track);
                Bar(m, false, draft);
                m.Draw(dc, value, 1);
                DeleteObject(track);
            });
            Write(dir, figure + "horz-" + v, [&](HDC dc) {
                const RECT r{10, 60, 190, 140};
                // The horizontal bar's track has rounded corners of 12, so its script also covers
                // a round-rectangle region.
                HRGN track = CreateRoundRectRgn(10, 70, 190, 110, 12, 12);
                CLongBarMeter m(&r, track);
                Bar(m, false, draft);
                // Only the flat horizontal bar gets a base, set to 20.
                m.SetBaseOn(1);
                m.SetBaseValue(20);
                m.Draw(dc, value, 1);
                DeleteObject(track);
            });
            // Both 3D bar styles are drawn at every value and draft style, and each 3D track is as
            // large as its rectangle.
            for (int32_t style : {0, 1}) {
                const std::string s = v + "-s" + std::to_string(style);
                Write(dir, figure + "vert3d-" + s, [&](HDC dc) {
                    const RECT r{50, 10, 150, 190};
                    HRGN track = CreateRectRgn(50, 10, 150, 190);
                    CUpBarMeter3D m(&r, track);
                    Bar(m, false, draft);
                    m.SetBarStyle(style);
                    m.SetFrameOn(1);
                    m.Draw(dc, value, 1);
                    DeleteObject(track);
                });
                Write(dir, figure + "horz3d-" + s, [&](HDC dc) {
                    const RECT r{10, 50, 190, 150};
                    HRGN track = CreateRectRgn(10, 50, 190, 150);
                    CLongBarMeter3D m(&r, track);
                    Bar(m, false, draft);
                    m.SetBarStyle(style);
                    m.SetFrameOn(1);
                    m.Draw(dc, value, 1);
                    DeleteObject(track);
                });
            }
        }
    }

    // Dials with range bands and needles.
    for (int32_t value : {0, 35, 80}) {
        const std::string v = std::to_string(value);
        // The circle dial is drawn with 0 and with 1 as its second constructor argument.
        for (int32_t closed : {0, 1}) {
            Write(dir, figure + "circle-" + v + "-c" + std::to_string(closed), [&](HDC dc) {
                CCircleMeter m(90, closed, 0.0f);
                Dial(m, false);
                m.Draw(dc, value, 1);
            });
        }
        Write(dir, figure + "arc-" + v, [&](HDC dc) {
            CArcMeter m(90, 60, 300, 0.0f);
            Dial(m, false);
            m.Draw(dc, value, 1);
        });
        // The pie is drawn with each of three draft styles, with its pointer and ranges off and
        // only its fill on.
        for (int32_t draft : {1, 14, 27}) {
            Write(dir, figure + "pie-" + v + "-d" + std::to_string(draft), [&](HDC dc) {
                CPieMeter m(90, 30, 330);
                Dial(m, false);
                m.SetPointerOn(0);
                m.SetRangesOn(0);
                m.SetFillOn(1);
                m.SetFillColor(kFill);
                m.SetEmptyColor(kEmpty);
                m.SetDraftStyle(draft);
                m.Draw(dc, value, 1);
            });
        }
        // Each layout gives the pie-upgrade meter its start and end values and the rectangle it is
        // drawn in through SetDrawRect.
        const struct {
            const char* name;
            float start, end;
            RECT draw;
        } layouts[] = {{"half", 90, 270, {10, 40, 190, 150}},
                       {"right", 180, 270, {40, 30, 190, 170}},
                       {"left", 90, 180, {10, 30, 160, 170}}};
        for (const auto& l : layouts) {
            for (int32_t style : {0, 1, 2}) {
                Write(dir, figure + "pieupgrade-" + l.name + "-" + v + "-s" + std::to_string(style),
                      [&](HDC dc) {
                          CPieUpgradeMeter m(0, l.start, l.end);
                          Dial(m, false);
                          m.SetPointerOn(0);
                          m.SetRangesOn(0);
                          m.SetFillOn(1);
                          m.SetFrameOn(1);
                          m.SetFillColor(kFill);
                          // White as the empty colour sets the unfilled part apart from the
                          // kFillBack background.
                          m.SetEmptyColor(0xFFFFFF);
                          m.SetBackColor(kFillBack);
                          m.SetDraftStyle(1);
                          m.SetScaleStyle(style);
                          m.SetDrawRect(l.draw);
                          m.Draw(dc, value, 1);
                      });
            }
        }
        for (int32_t style = 0; style <= 4; ++style) {
            Write(dir, figure + "round-" + v + "-s" + std::to_string(style), [&](HDC dc) {
                // The style runs from 0 to 4 for both pin and scale, while the constructor's
                // second argument alternates between 0 and 1.
                CRoundMeter m(90, style % 2, 0.0f);
                Dial(m, false);
                m.SetPinStyle(style);
                m.SetScaleStyle(style);
                m.Draw(dc, value, 1);
            });
        }
    }

    // Clock faces and hands at a fixed time, in every style; sectors.
    const zek::meters::CFixedClock clock({10, 8, 40});
    for (int32_t style = 0; style <= 4; ++style) {
        Write(dir, figure + "clock-s" + std::to_string(style), [&](HDC dc) {
            CClockMeter m(90, 1);
            Dial(m, false);
            m.SetRangesOn(0);
            m.SetClockSource(clock);
            m.SetPinStyle(style);
            m.SetScaleStyle(style);
            m.Draw(dc, int32_t{0}, 1);
        });
    }
    // Seven sector values, including a 0 and a 1, match the sector count of 7 set below.
    const int32_t sectors[] = {5, 3, 8, 1, 12, 0, 7};
    Write(dir, figure + "sector", [&](HDC dc) {
        CSectorMeter m(90, 1);
        Dial(m, false);
        m.SetDrawRect(RECT{10, 10, 190, 190});
        m.SetSectorCount(7);
        m.SetSectorValues(sectors, 7);
        m.SetFillOn(1);
        m.Draw(dc, int32_t{0}, 1);
    });

    // The same meters with their labels and value texts.
    Write(dir, text + "arc", [&](HDC dc) {
        CArcMeter m(90, 60, 300, 0.0f);
        Dial(m, true);
        m.Draw(dc, int32_t{35}, 1);
    });
    Write(dir, text + "round", [&](HDC dc) {
        CRoundMeter m(90, 0, 0.0f);
        Dial(m, true);
        m.SetValueTextMode(1);
        m.Draw(dc, int32_t{35}, 1);
    });
    Write(dir, text + "clock", [&](HDC dc) {
        CClockMeter m(90, 1);
        Dial(m, true);
        m.SetClockSource(clock);
        m.Draw(dc, int32_t{0}, 1);
    });
    Write(dir, text + "sector", [&](HDC dc) {
        CSectorMeter m(90, 1);
        Dial(m, true);
        m.SetDrawRect(RECT{10, 10, 190, 190});
        m.SetSectorCount(7);
        m.SetSectorValues(sectors, 7);
        m.SetFillOn(1);
        // The sector text script uses value text mode 2, and the bars below use mode 4.
        m.SetValueTextMode(2);
        m.Draw(dc, int32_t{0}, 1);
    });
    Write(dir, text + "bars", [&](HDC dc) {
        const RECT r{10, 60, 190, 140};
        HRGN track = CreateRectRgn(10, 70, 190, 110);
        CLongBarMeter3D m(&r, track);
        Bar(m, true, 1);
        m.SetValueTextMode(4);
        m.Draw(dc, int32_t{60}, 1);
        DeleteObject(track);
    });
    return 0;
}
