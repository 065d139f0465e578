#!/usr/bin/env python3
"""Renders the ZEK drawing set at 64x64 and 256x256 in every state, with our drawing layer and with Wine's GDI
(zek-render built for Windows, run under wine) in the same run, and prints the drawings per second of each at
each size and their ratio. The figures are reported, not asserted.

  zek-bench.py --native build/release/bin/zek-render --exe build/mingw/bin/zek-render.exe \\
               --prefix build/mingw/wineprefix-zek tests/zekengine/drawings/*.zek
"""
import argparse
import importlib.util
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location("gdi_compare", HERE.parent / "gdi-replay" / "gdi-compare.py")
gdi = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(gdi)


def per_second(output):
    """{size: drawings per second} from the lines of zek-render --bench."""
    rates = {}
    for line in output.splitlines():
        words = line.split()
        if words and words[0] == "size":
            rates[words[1]] = float(words[words.index("per-second") + 1])
    return rates


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--native", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--seconds", type=float, default=3.0)
    ap.add_argument("drawings", nargs="+")
    args = ap.parse_args()
    if not Path(args.exe).exists():
        print(f"zek-bench: {args.exe} not built, benchmark skipped")
        return 77
    drawings = [str(Path(d).resolve()) for d in args.drawings]
    prefix = Path(args.prefix).resolve()
    gdi.prepare_prefix(prefix)
    seconds = str(args.seconds)
    ours = subprocess.run([args.native, "--bench", seconds] + drawings, check=True, capture_output=True, text=True)
    winpath = lambda p: "Z:" + p.replace("/", "\\")
    wine = subprocess.run(["wine", str(Path(args.exe).resolve()), "--bench", seconds] + [winpath(d) for d in drawings],
                          env=gdi.wine_env(prefix), check=True, capture_output=True, text=True)
    mine, theirs = per_second(ours.stdout), per_second(wine.stdout)
    print("drawings per second      ours   Wine's GDI   ratio")
    for size in sorted(mine, key=lambda s: int(s.split("x")[0])):
        a, b = mine[size], theirs.get(size, 0.0)
        ratio = f"{a / b:6.2f}" if b else "     -"
        print(f"  {size:>9} {a:14.1f} {b:12.1f}  {ratio}" + ("  (ours is slower)" if a < b else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
