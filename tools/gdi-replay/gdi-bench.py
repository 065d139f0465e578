#!/usr/bin/env python3
"""Times a heavy drawing through our GDI layer and through Wine's GDI in the same run.

The script it writes draws thousands of figures with wide pens through a clip region made of ellipses
and a polygon, fills with monochrome and DIB pattern brushes, gradients as bands of FillRect (as the
drawing library paints them) and lines of text. Both replay programs draw it --repeat times in one
process and report the time of the drawing calls alone; the ratio printed is our time over Wine's (at
most 1: our layer is at least as fast).

  gdi-bench.py --native build/release/bin/gdi-replay --exe build/mingw/bin/gdi-replay.exe \\
               --prefix build/release/gdi-bench/wineprefix --out build/release/gdi-bench

Exit status 77 (skipped) when wine or the Windows program is missing.
"""
import argparse
import importlib.util
import math
import random
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location("gdi_compare", HERE / "gdi-compare.py")
gdi = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(gdi)


def heavy_script(seed=7, figures=3000):
    rnd = random.Random(seed)
    w, h = 800, 600
    s = [f"canvas {w} {h} 0xFFFFFFFF"]
    objects = 0

    def make(line):
        nonlocal objects
        s.append(line)
        objects += 1
        return objects

    # Gradients first, as bands of FillRect: one brush a band.
    for g in range(4):
        x0, y0 = rnd.randrange(0, w - 200), rnd.randrange(0, h - 150)
        for band in range(150):
            c = (band * 255 // 150) | ((255 - band * 255 // 150) << 8) | ((g * 60) << 16)
            b = make(f"CreateSolidBrush 0x{c:06X}")
            s.append(f"FillRect {x0} {y0 + band} {x0 + 200} {y0 + band + 1} {b}")
            s.append(f"DeleteObject {b}")
    # The clip: two ellipses and a star, combined.
    e1 = make("CreateEllipticRgn 20 20 520 420")
    e2 = make("CreateEllipticRgn 300 150 780 590")
    star = make("CreatePolygonRgn 5 400 10 520 380 200 150 600 150 280 380 2")
    both = make("CreateRectRgn 0 0 0 0")
    s.append(f"CombineRgn {both} {e1} {e2} 2")
    s.append(f"CombineRgn {both} {both} {star} 3")
    s.append(f"ExtSelectClipRgn {both} 5")
    pens = [make(f"CreatePen 0 {wd} 0x{rnd.randrange(1 << 24):06X}") for wd in (2, 3, 4, 5, 6, 1)]
    mono = make('CreateBitmap 8 8 1 1 "aa00550000aa0055aa00550000aa0055"')
    brushes = [make(f"CreatePatternBrush {mono}")]
    words = " ".join(f"0x{rnd.randrange(1 << 24):06X}" for _ in range(64))
    brushes.append(make(f"CreateDIBPatternBrushPt 8 8 {words}"))
    brushes += [make(f"CreateSolidBrush 0x{rnd.randrange(1 << 24):06X}") for _ in range(3)]
    s += ["SetTextColor 0x800000", "SetBkColor 0x00E0FF"]
    for i in range(figures):
        s.append(f"SelectObject {rnd.choice(pens)}")
        s.append(f"SelectObject {rnd.choice(brushes)}")
        x, y = rnd.randrange(-20, w), rnd.randrange(-20, h)
        dx, dy = rnd.randrange(8, 90), rnd.randrange(8, 90)
        kind = i % 8
        if kind == 0:
            s.append(f"MoveToEx {x} {y}")
            s.append(f"LineTo {x + rnd.randrange(-120, 120)} {y + rnd.randrange(-120, 120)}")
        elif kind == 1:
            pts = " ".join(f"{x + rnd.randrange(0, 120)} {y + rnd.randrange(0, 120)}" for _ in range(6))
            s.append(f"Polyline 6 {pts}")
        elif kind == 2:
            s.append(f"Ellipse {x} {y} {x + dx} {y + dy}")
        elif kind == 3:
            s.append(f"Rectangle {x} {y} {x + dx} {y + dy}")
        elif kind == 4:
            a, b = rnd.random() * 2 * math.pi, rnd.random() * 2 * math.pi
            s.append(f"Pie {x} {y} {x + dx} {y + dy} {x + int(100 * math.cos(a))} {y + int(100 * math.sin(a))} "
                     f"{x + int(100 * math.cos(b))} {y + int(100 * math.sin(b))}")
        elif kind == 5:
            s.append(f"RoundRect {x} {y} {x + dx} {y + dy} {dx // 3} {dy // 3}")
        elif kind == 6:
            pts = " ".join(f"{x + rnd.randrange(0, 100)} {y + rnd.randrange(0, 100)}" for _ in range(5))
            s.append(f"Polygon 5 {pts}")
        else:
            s.append(f"Arc {x} {y} {x + dx} {y + dy} {x} {y} {x + dx} {y}")
    fonts = [make('CreateFontIndirectA 16 8 0 0 0 0 0 0 255 ""'), make('CreateFontIndirectA 24 12 0 0 700 0 0 0 255 ""')]
    s.append("SetBkMode 1")
    for i in range(120):
        s.append(f"SelectObject {fonts[i % 2]}")
        s.append(f'TextOutA {rnd.randrange(0, w - 100)} {rnd.randrange(0, h - 20)} "Value {rnd.randrange(1000)} units"')
    # Leave nothing behind for the next repetition.
    s.append("ExtSelectClipRgn 0 5")
    for stock in (make("GetStockObject 0"), make("GetStockObject 7"), make("GetStockObject 13")):
        s.append(f"SelectObject {stock}")
    for o in [e1, e2, star, both, mono] + pens + brushes + fonts:
        s.append(f"DeleteObject {o}")
    return "\n".join(s) + "\n"


def timing(output, name):
    for line in output.splitlines():
        words = line.split()
        if len(words) == 3 and words[0] == "replay" and words[1] == name:
            return float(words[2])
    raise ValueError(f"no timing for {name} in:\n{output}")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--native", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--repeat", type=int, default=10)
    args = ap.parse_args()
    if shutil.which("wine") is None or not Path(args.exe).exists():
        print("gdi-bench: wine or the Windows replay program is missing; skipped")
        return 77
    out = Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    script = out / "heavy.txt"
    script.write_text(heavy_script())
    prefix = Path(args.prefix).resolve()
    gdi.prepare_prefix(prefix)
    ours = subprocess.run([args.native, "--repeat", str(args.repeat), str(script), str(out / "heavy-ours.png")],
                          check=True, capture_output=True, text=True).stdout
    winpath = lambda p: "Z:" + str(p).replace("/", "\\")
    theirs = subprocess.run(["wine", str(Path(args.exe).resolve()), "--repeat", str(args.repeat), winpath(script),
                             winpath(out / "heavy-wine.png")], env=gdi.wine_env(prefix), check=True,
                            capture_output=True, text=True).stdout
    t_ours, t_wine = timing(ours, script.name), timing(theirs, script.name)
    print(f"heavy drawing, {args.repeat} replays: ours {t_ours:.1f} ms, Wine's GDI {t_wine:.1f} ms, "
          f"time ratio ours / Wine's {t_ours / t_wine:.2f} (at most 1: ours at least as fast)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
