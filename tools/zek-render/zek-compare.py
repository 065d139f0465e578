#!/usr/bin/env python3
"""Renders the ZEK drawing set through our drawing library and, built for Windows, through Wine's GDI, and
compares whole drawings pixel by pixel.

Every drawing is rendered in every state, at its own size and at other sizes, turned by every quarter turn,
with and without the blink state and the pressed shift where it has them, and with params; meters also at
values. Agreement is measured as the GDI comparison measures it: of the pixels that either side changed from
the canvas colour, the share whose colour (red, green, blue) is equal.

Text is reported apart, also where it stands in a drawing of figures (the labels and value texts of meters,
text elements): the native run records each draw's calls, the text calls of that record are replayed alone
(gdi-replay), and the box each of them covers, widened by a margin for glyphs placed a pixel apart, counts as
the drawing's text; every other pixel counts as its figures. The total over the figures must reach --min
(percent) or the script fails.

Clock meters draw the time: both runs see the clock held at CLOCK (ZEKENGINE_CLOCK).

  zek-compare.py --native build/asan/bin/zek-render --replay build/asan/bin/gdi-replay \\
                 --exe build/mingw/bin/zek-render.exe --prefix build/mingw/wineprefix \\
                 --out build/asan/zek-compare tests/zekengine/drawings/*.zek
"""
import argparse
import importlib.util
import os
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
CANVAS = 0xFFFE01FE

# Further option sets for a drawing: meters at values (scale parameter 6) of every meter id they use, and
# with pointer values. The "meters" drawing is also compared with its labels switched off (scale parameter
# 10), as it was before text was reported apart.
EXTRA = {
    "meters": [["--scale", "0:10=0", "--scale", "33:10=0", "--scale", "0:6=4", "--scale", "33:6=70"],
               ["--scale", "0:10=0", "--scale", "33:10=0", "--scale", "0:6=9", "--scale", "33:6=15",
                "--scale", "0:22=1", "--scale", "40:32=3"],
               ["--scale", "0:6=55", "--scale", "33:6=35", "--scale", "40:32=5"]],
    # The hands and the face in every style (scale parameters 27 and 28).
    "meter_clock_hands": [["--scale", f"0:27={s}", "--scale", f"0:28={s}"] for s in range(5)],
}
METER_VALUES = [[], ["--scale", "0:6=30", "--scale", "1:6=60", "--scale", "2:6=85"],
                ["--scale", "0:6=95", "--scale", "1:6=5", "--scale", "2:6=45"]]
CLOCK = "10:08:40"

# Calls that draw no text: left out of the replay that finds the pixels text covers, with the clipping.
NOT_TEXT = {"Rectangle", "Ellipse", "RoundRect", "Arc", "Pie", "Chord", "Polygon", "Polyline", "PolyBezier",
            "LineTo", "FillRect", "FillRgn", "ExtSelectClipRgn", "SelectClipRgn", "IntersectClipRect"}
TEXT_CALLS = ("TextOutA", "DrawTextA")
TEXT_MARGIN = 2

# The pixel comparison, the Wine prefix and the difference pictures of the GDI comparison.
_spec = importlib.util.spec_from_file_location("gdi_compare", HERE.parent / "gdi-replay" / "gdi-compare.py")
gdi = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(gdi)


def jobs_for(drawing):
    """(name, options, width, height) of every picture taken of one drawing."""
    text = drawing.read_text(encoding="latin-1")
    m = re.search(r'<zek\b[^>]*\bwidth="(\d+)"[^>]*\bheight="(\d+)"', text)
    width, height = (int(m.group(1)), int(m.group(2))) if m else (50, 50)
    states = sorted({int(s) for s in re.findall(r'<status\b[^>]*\bstx="(\d+)"', text)}) or [None]
    blinks = [0, 1] if " glt" in text else [0]
    shifts = [1, 3] if re.search(r'flag="0x4\w{3}"', text) else [1]
    params = [[], ["--param", "0=0xff", "--param", "1=15", "--param", "2=0xffff", "--param", "3=0x800000"]]
    if drawing.stem in EXTRA:
        params = [extra + p for extra in EXTRA[drawing.stem] for p in params]
    elif "<meter" in text:
        params = [values + p for values in METER_VALUES for p in params]
    out = []
    for state in states:
        for blink in blinks:
            for flags in shifts:
                for p, extra in enumerate(params):
                    for rotate in (0, 90, 180, 270):
                        turned = rotate % 180 == 90
                        own = (height, width) if turned else (width, height)
                        for size in (own, (64, 64), (256, 256), (150, 90)):
                            opts = ["--size", f"{size[0]}x{size[1]}", "--rotate", str(rotate),
                                    "--blink", str(blink), "--flags", str(flags)] + extra
                            if state is not None:
                                opts += ["--status", str(state)]
                            name = (f"{drawing.stem}-s{state if state is not None else 'n'}-b{blink}-f{flags}-p{p}"
                                    f"-r{rotate}-{size[0]}x{size[1]}")
                            out.append((name, opts, size[0], size[1]))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--native", required=True, help="zek-render over our drawing layer")
    ap.add_argument("--replay", required=True, help="gdi-replay over our drawing layer")
    ap.add_argument("--exe", required=True, help="zek-render.exe built with MinGW-w64")
    ap.add_argument("--prefix", required=True, help="private wine prefix (made when missing)")
    ap.add_argument("--out", required=True, help="folder for the pictures")
    ap.add_argument("--min", type=float, default=100.0, help="least total agreement of the figures in percent")
    ap.add_argument("drawings", nargs="+")
    args = ap.parse_args()

    if not Path(args.exe).exists():
        print(f"zek-compare: {args.exe} not built, comparison skipped")
        return 77
    drawings = sorted(Path(d).resolve() for d in args.drawings)
    out = Path(args.out).resolve()
    native_dir, wine_dir, diff_dir = out / "native", out / "wine", out / "diff"
    for d in (native_dir, wine_dir, diff_dir):
        d.mkdir(parents=True, exist_ok=True)
    for old in diff_dir.glob("*.png"):
        old.unlink()

    mask_dir = out / "text"
    mask_dir.mkdir(parents=True, exist_ok=True)
    winpath = lambda p: "Z:" + str(p).replace("/", "\\")
    pictures = []
    native_jobs, wine_jobs = [], []
    for d in drawings:
        for name, opts, w, h in jobs_for(d):
            common = " ".join(opts + ["--canvas", hex(CANVAS), "--raw"])
            record = mask_dir / (name + ".calls")
            native_jobs.append(f"{common} --record {record} {d} {native_dir / (name + '.png')}")
            wine_jobs.append(f"{common} {winpath(d)} {winpath(wine_dir / (name + '.png'))}")
            pictures.append((d, name, w, h))
    (out / "native-jobs.txt").write_text("\n".join(native_jobs) + "\n")
    (out / "wine-jobs.txt").write_text("\n".join(wine_jobs) + "\n")

    prefix = Path(args.prefix).resolve()
    gdi.prepare_prefix(prefix)
    env = dict(os.environ, ZEKENGINE_CLOCK=CLOCK)
    subprocess.run([args.native, "--jobs", str(out / "native-jobs.txt")], env=env, check=True)
    subprocess.run(["wine", str(Path(args.exe).resolve()), "--jobs", winpath(out / "wine-jobs.txt")],
                   env=dict(gdi.wine_env(prefix), ZEKENGINE_CLOCK=CLOCK), check=True)
    masks = text_masks(args.replay, mask_dir, pictures)

    totals = {}
    for d, name, w, h in pictures:
        ours = gdi.read_raw(native_dir / (name + ".bgra"), w * h)
        theirs = gdi.read_raw(wine_dir / (name + ".bgra"), w * h)
        mask = masks.get(name)
        base = CANVAS & 0xFFFFFF
        counts = {False: [0, 0], True: [0, 0]}  # text? -> changed, agree
        for i, (a, b) in enumerate(zip(ours, theirs)):
            a &= 0xFFFFFF
            b &= 0xFFFFFF
            if a != base or b != base:
                c = counts[bool(mask and mask[i])]
                c[0] += 1
                c[1] += a == b
        for text, (changed, agree) in counts.items():
            t = totals.setdefault((d.stem, text), [0, 0])
            t[0] += changed
            t[1] += agree
        if counts[False][0] != counts[False][1] or counts[True][0] != counts[True][1]:
            gdi.difference_picture(diff_dir / (name + ".png"), w, h, ours, theirs)
    total_changed = total_agree = 0
    for (stem, text), (changed, agree) in sorted(totals.items()):
        if not changed:
            continue
        share = 100.0 * agree / changed
        print(f"{'text' if text else 'figure'} {stem} {share:.3f} {changed} {changed - agree}")
        if not text:
            total_changed += changed
            total_agree += agree
    share = 100.0 * total_agree / total_changed if total_changed else 100.0
    print(f"total {share:.3f} {total_changed} {total_changed - total_agree} pictures {len(pictures)}")
    return 0 if share >= args.min else 1


def text_masks(replay, folder, pictures):
    """Picture name -> the boxes its text calls cover (each grown by TEXT_MARGIN), for pictures with text.

    Each text call is replayed opaque, in a colour of its own (text and background alike), so that the box
    of every call, its whole character cell, is found apart: the other side may draw other glyphs of the same
    text (another code page, another face), and its pixels land inside that box rather than on ours. A
    DrawTextA box also holds the whole rectangle the text is clipped to."""
    scripts = []
    for _, name, w, h in pictures:
        # The record is a replay script of its own: its canvas line is replaced by the one below.
        calls = (folder / (name + ".calls")).read_text(encoding="latin-1").splitlines()[1:]
        if not any(c.split(" ", 1)[0] in TEXT_CALLS for c in calls):
            continue
        kept = []
        rects = {}  # colour -> the rectangle a DrawTextA call clips its text to
        for c in calls:
            word = c.split(" ", 1)[0]
            if word in NOT_TEXT:
                continue
            if word in TEXT_CALLS:
                colour = len(kept) + 1
                kept += ["SetBkMode 2", f"SetTextColor {hex(colour)}", f"SetBkColor {hex(colour)}"]
                if word == "DrawTextA":
                    l, t, r, b = (int(v, 0) for v in c.rsplit('"', 1)[1].split()[:4])
                    rects[colour] = [l, t, r - 1, b - 1]
            kept.append(c)
        script = folder / (name + ".txt")
        script.write_text(f"canvas {w} {h} {hex(CANVAS)}\n" + "\n".join(kept) + "\n", encoding="latin-1")
        scripts.append((script, name, w, h, rects))
    for start in range(0, len(scripts), 200):
        batch = scripts[start:start + 200]
        subprocess.run([replay, "--raw", "--out-dir", str(folder)] + [str(s[0]) for s in batch],
                       check=True, stdout=subprocess.DEVNULL)
    base = CANVAS & 0xFFFFFF
    masks = {}
    for script, name, w, h, rects in scripts:
        pixels = gdi.read_raw(folder / (script.stem + ".bgra"), w * h)
        boxes = dict(rects)
        for y in range(h):
            for x in range(w):
                p = pixels[y * w + x] & 0xFFFFFF
                if p != base:
                    b = boxes.setdefault(p, [x, y, x, y])
                    b[0], b[1], b[2], b[3] = min(b[0], x), min(b[1], y), max(b[2], x), max(b[3], y)
        mask = bytearray(w * h)
        for x0, y0, x1, y1 in boxes.values():
            x0, y0 = max(0, x0 - TEXT_MARGIN), max(0, y0 - TEXT_MARGIN)
            x1, y1 = min(w - 1, x1 + TEXT_MARGIN), min(h - 1, y1 + TEXT_MARGIN)
            if x0 > x1:
                continue
            for y in range(y0, y1 + 1):
                mask[y * w + x0:y * w + x1 + 1] = b"\x01" * (x1 - x0 + 1)
        masks[name] = mask
    return masks


if __name__ == "__main__":
    sys.exit(main())
