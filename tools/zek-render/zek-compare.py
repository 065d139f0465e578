#!/usr/bin/env python3
"""Renders the ZEK drawing set through our drawing library and, built for Windows, through Wine's GDI, and
compares whole drawings pixel by pixel.

Every drawing is rendered in every state, at its own size and at other sizes, turned by every quarter turn,
with and without the blink state and the pressed shift where it has them, and with params. Agreement is
measured as the GDI comparison measures it: of the pixels that either side changed from the canvas colour,
the share whose colour (red, green, blue) is equal. Drawings with text are reported apart and left out of
the total; the total must reach --min (percent) or the script fails.

  zek-compare.py --native build/asan/bin/zek-render --exe build/mingw/bin/zek-render.exe \\
                 --prefix build/mingw/wineprefix --out build/asan/zek-compare tests/zekengine/drawings/*.zek
"""
import argparse
import importlib.util
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
CANVAS = 0xFFFE01FE

# Further option sets for a drawing. Meters write their labels as text: the figures of a meter are compared
# with the labels switched off (scale parameter 10), at a few values and pointer values.
EXTRA = {
    "meters": [["--scale", "0:10=0", "--scale", "33:10=0", "--scale", "0:6=4", "--scale", "33:6=70"],
               ["--scale", "0:10=0", "--scale", "33:10=0", "--scale", "0:6=9", "--scale", "33:6=15",
                "--scale", "0:22=1", "--scale", "40:32=3"]],
}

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
    ap.add_argument("--exe", required=True, help="zek-render.exe built with MinGW-w64")
    ap.add_argument("--prefix", required=True, help="private wine prefix (made when missing)")
    ap.add_argument("--out", required=True, help="folder for the pictures")
    ap.add_argument("--min", type=float, default=99.5, help="least total agreement in percent")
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

    winpath = lambda p: "Z:" + str(p).replace("/", "\\")
    pictures = []
    native_jobs, wine_jobs = [], []
    for d in drawings:
        for name, opts, w, h in jobs_for(d):
            common = " ".join(opts + ["--canvas", hex(CANVAS), "--raw"])
            native_jobs.append(f"{common} {d} {native_dir / (name + '.png')}")
            wine_jobs.append(f"{common} {winpath(d)} {winpath(wine_dir / (name + '.png'))}")
            pictures.append((d, name, w, h))
    (out / "native-jobs.txt").write_text("\n".join(native_jobs) + "\n")
    (out / "wine-jobs.txt").write_text("\n".join(wine_jobs) + "\n")

    prefix = Path(args.prefix).resolve()
    gdi.prepare_prefix(prefix)
    subprocess.run([args.native, "--jobs", str(out / "native-jobs.txt")], check=True)
    subprocess.run(["wine", str(Path(args.exe).resolve()), "--jobs", winpath(out / "wine-jobs.txt")],
                   env=gdi.wine_env(prefix), check=True)

    totals = {}
    for d, name, w, h in pictures:
        ours = gdi.read_raw(native_dir / (name + ".bgra"), w * h)
        theirs = gdi.read_raw(wine_dir / (name + ".bgra"), w * h)
        base = CANVAS & 0xFFFFFF
        changed = agree = 0
        for a, b in zip(ours, theirs):
            a &= 0xFFFFFF
            b &= 0xFFFFFF
            if a != base or b != base:
                changed += 1
                agree += a == b
        text = "<text" in d.read_text(encoding="latin-1")
        t = totals.setdefault(d.stem, [text, 0, 0])
        t[1] += changed
        t[2] += agree
        if agree != changed:
            gdi.difference_picture(diff_dir / (name + ".png"), w, h, ours, theirs)
    total_changed = total_agree = 0
    for stem, (text, changed, agree) in sorted(totals.items()):
        share = 100.0 * agree / changed if changed else 100.0
        print(f"{'text' if text else 'figure'} {stem} {share:.3f} {changed} {changed - agree}")
        if not text:
            total_changed += changed
            total_agree += agree
    share = 100.0 * total_agree / total_changed if total_changed else 100.0
    print(f"total {share:.3f} {total_changed} {total_changed - total_agree} pictures {len(pictures)}")
    return 0 if share >= args.min else 1


if __name__ == "__main__":
    sys.exit(main())
