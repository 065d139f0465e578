#!/usr/bin/env python3
"""Replays GDI scripts through our drawing layer and through Wine's GDI, and compares the pixels.

For every script it prints the share of agreeing pixels among those that either side changed from the
canvas colour (red, green and blue compared; alpha is ours), writes a difference picture for each script
that disagrees, and ends with the total over the scripts without text. It also compares what each call
returned (sizes, boxes, handles made or refused) and prints "results <script> <calls that differ>" with
the calls; a script line whose comment says "result differs from Wine" is left out of that, for the
places where our layer follows the documented result and Wine does not. With --ascii it also prints both
pictures as characters, for small experiments.

  gdi-compare.py --native build/asan/bin/gdi-replay --exe build/mingw/bin/gdi-replay.exe \\
                 --prefix build/mingw/wineprefix --out build/asan/gdi-compare  scripts/*.txt

Only the Python standard library is used. Wine runs without a display, with WINEDEBUG=-all, under a Chinese
locale (code page 936, as on the Windows the drawings come from), in a private prefix that is made once (the
slow first start) and given the fonts the native side uses.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

FONTS = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
]

# The names Windows programs use for the default faces, pointed at the faces our layer draws them with,
# so that both sides draw from the same font files.
SUBSTITUTES = {
    "System": "DejaVu Sans",
    "MS Sans Serif": "DejaVu Sans",
    "MS Shell Dlg": "DejaVu Sans",
    "MS Shell Dlg 2": "DejaVu Sans",
    "Arial": "DejaVu Sans",
    "Tahoma": "DejaVu Sans",
    "Times New Roman": "DejaVu Sans",
    "SimSun": "WenQuanYi Zen Hei",
    "NSimSun": "WenQuanYi Zen Hei",
    "宋体": "WenQuanYi Zen Hei",
}


FONTCONFIG = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="font"><edit name="antialias" mode="assign"><bool>false</bool></edit></match>
</fontconfig>
"""


# The drawings' texts are CP936 bytes, drawn on Chinese Windows. Wine takes its ANSI code page from the
# locale it runs under, so it runs under a Chinese one, made in the prefix when the system has none.
LOCALE = "zh_CN.UTF-8"

# Characters a face lacks come from the CJK face, as our layer draws them: Wine finds them, as Chinese
# Windows does, through the fonts linked to "Microsoft Sans Serif".
FALLBACK_LINK = "wqy-zenhei.ttc,WenQuanYi Zen Hei"

# Marks a finished prefix; a prefix made by an older version of this script is made again.
PREFIX_VERSION = "3"


def wine_env(prefix):
    env = dict(os.environ)
    # Wine takes glyph smoothing from fontconfig: aliased, as our layer draws glyphs.
    env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               FONTCONFIG_FILE=str(prefix / "mavo-fonts.conf"), LC_ALL=LOCALE)
    env.pop("LANGUAGE", None)
    if (prefix / "locale").is_dir():
        env["LOCPATH"] = str(prefix / "locale")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def prepare_prefix(prefix):
    """Makes the private prefix once; a stamp file marks a finished one."""
    stamp = prefix / "mavo-ready"
    if stamp.exists() and stamp.read_text().split() == ["ok", PREFIX_VERSION]:
        return
    if prefix.exists():
        shutil.rmtree(prefix)
    prefix.mkdir(parents=True)
    (prefix / "mavo-fonts.conf").write_text(FONTCONFIG)
    make_locale(prefix)
    env = wine_env(prefix)
    subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The programs wineboot starts write the defaults of the locale's fonts (the font links among them) as
    # they come up: the settings below are written after they have all ended, so that they stay.
    subprocess.run(["wineserver", "-w"], env=env, check=False)
    fonts = prefix / "drive_c" / "windows" / "Fonts"
    fonts.mkdir(parents=True, exist_ok=True)
    for f in FONTS:
        if Path(f).exists():
            shutil.copy(f, fonts / Path(f).name)
    reg = prefix / "mavo-fonts.reg"
    lines = ["REGEDIT4", "", r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]"]
    for name, face in SUBSTITUTES.items():
        lines.append(f'"{name}"="{face}"')
    lines += ["", r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
    for name, face in SUBSTITUTES.items():
        lines.append(f'"{name}"="{face}"')
    # REG_MULTI_SZ, its bytes in the file's own encoding (UTF-16).
    link = ",".join(f"{b:02x}" for b in (FALLBACK_LINK + "\0\0").encode("utf-16-le"))
    lines += ["", r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]",
              f'"Microsoft Sans Serif"=hex(7):{link}']
    reg.write_text("\r\n".join(lines) + "\r\n", encoding="utf-16")
    subprocess.run(["wine", "regedit", "/S", str(reg)], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, check=False)
    if f'"Microsoft Sans Serif"=str(7):"{FALLBACK_LINK}' not in (prefix / "system.reg").read_text(errors="replace"):
        sys.exit(f"gdi-compare: the font link of {prefix} did not stay")
    stamp.write_text(f"ok {PREFIX_VERSION}\n")


def make_locale(prefix):
    """Compiles the Chinese locale into the prefix when the system has not got it (Debian's "locales"
    package holds its source); glibc finds it there through LOCPATH."""
    have = subprocess.run(["locale", "-a"], check=True, capture_output=True, text=True).stdout.split()
    if LOCALE.lower().replace("-", "") in (name.lower().replace("-", "") for name in have):
        return
    folder = prefix / "locale"
    folder.mkdir()
    name, charmap = LOCALE.split(".")
    made = subprocess.run(["localedef", "-i", name, "-f", charmap, str(folder / LOCALE)],
                          capture_output=True, text=True)
    if made.returncode not in (0, 1) or not (folder / LOCALE / "LC_CTYPE").exists():
        sys.exit(f"gdi-compare: cannot make the {LOCALE} locale (is Debian's locales package installed?)\n"
                 + made.stderr)


def canvas_of(script):
    for line in script.read_text(encoding="latin-1").splitlines():
        words = line.split("#", 1)[0].split()
        if words:
            if words[0] != "canvas" or len(words) != 4:
                raise ValueError(f"{script}: no canvas line")
            return int(words[1], 0), int(words[2], 0), int(words[3], 0)
    raise ValueError(f"{script}: empty")


KNOWN_DIFFERENCE = "result differs from wine"


def results_of(log):
    """Line number -> what the call returned, from a gdi-replay log ("<line> <call> -> <result>")."""
    out = {}
    for line in log.read_text(encoding="latin-1").splitlines():
        number, _, rest = line.partition(" ")
        if number.isdigit():
            out[int(number)] = rest.strip()
    return out


def result_differences(script, ours, theirs):
    lines = script.read_text(encoding="latin-1").splitlines()
    differ = []
    for number in sorted(set(ours) | set(theirs)):
        text = lines[number - 1] if 0 < number <= len(lines) else ""
        if KNOWN_DIFFERENCE in text.lower():
            continue
        a, b = ours.get(number), theirs.get(number)
        if a != b:
            differ.append(f"  line {number}: ours {a!r}, Wine's {b!r}")
    return differ


def has_text(script):
    text = script.read_text(encoding="latin-1")
    return "TextOutA" in text or "DrawTextA" in text


def read_raw(path, count):
    data = path.read_bytes()
    if len(data) != count * 4:
        raise ValueError(f"{path}: {len(data)} bytes, expected {count * 4}")
    return struct.unpack(f"<{count}I", data)


def write_png(path, width, height, rgb_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgb_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    tmp = path.with_suffix(".tmp")
    tmp.write_bytes(png)
    tmp.replace(path)


def rgb(p):
    return ((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)


def difference_picture(path, w, h, ours, theirs):
    """Ours | Wine's | difference (red: only we changed it or colours differ, blue: only Wine changed it)."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            row.extend(rgb(ours[y * w + x]))
        row.extend((255, 255, 0))
        for x in range(w):
            row.extend(rgb(theirs[y * w + x]))
        row.extend((255, 255, 0))
        for x in range(w):
            a, b = ours[y * w + x] & 0xFFFFFF, theirs[y * w + x] & 0xFFFFFF
            row.extend((255, 255, 255) if a == b else (255, 0, 0))
        rows.append(row)
    write_png(path, 3 * w + 2, h, rows)


def ascii_picture(w, h, pixels, canvas):
    symbols = {}
    out = []
    for y in range(h):
        line = ""
        for x in range(w):
            p = pixels[y * w + x] & 0xFFFFFF
            if p == canvas & 0xFFFFFF:
                line += "."
            else:
                if p not in symbols:
                    symbols[p] = "#@ox+*=%&$ABCDEFGHIJKLMNOPQRSTUVWXYZ"[len(symbols) % 36]
                line += symbols[p]
        out.append(line)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--native", required=True, help="gdi-replay built against our layer")
    ap.add_argument("--exe", required=True, help="gdi-replay.exe built with MinGW-w64")
    ap.add_argument("--prefix", required=True, help="private wine prefix (made when missing)")
    ap.add_argument("--out", required=True, help="folder for the pictures")
    ap.add_argument("--ascii", action="store_true", help="print both pictures as characters")
    ap.add_argument("scripts", nargs="+")
    args = ap.parse_args()

    scripts = sorted(Path(s).resolve() for s in args.scripts)
    out = Path(args.out).resolve()
    native_dir, wine_dir, diff_dir = out / "native", out / "wine", out / "diff"
    for d in (native_dir, wine_dir, diff_dir):
        d.mkdir(parents=True, exist_ok=True)
    for old in diff_dir.glob("*.png"):
        old.unlink()

    prefix = Path(args.prefix).resolve()
    prepare_prefix(prefix)
    subprocess.run([args.native, "--raw", "--log", "--out-dir", str(native_dir)] + [str(s) for s in scripts],
                   check=True)
    # Unix paths reach the Windows program through drive Z:, which every prefix maps to /.
    winpath = lambda p: "Z:" + str(p).replace("/", "\\")
    subprocess.run(["wine", str(Path(args.exe).resolve()), "--raw", "--log", "--out-dir", winpath(wine_dir)]
                   + [winpath(s) for s in scripts], env=wine_env(prefix), check=True)

    total_changed = total_agree = 0
    for s in scripts:
        w, h, canvas = canvas_of(s)
        ours = read_raw(native_dir / (s.stem + ".bgra"), w * h)
        theirs = read_raw(wine_dir / (s.stem + ".bgra"), w * h)
        base = canvas & 0xFFFFFF
        changed = agree = 0
        for a, b in zip(ours, theirs):
            a &= 0xFFFFFF
            b &= 0xFFFFFF
            if a != base or b != base:
                changed += 1
                agree += a == b
        share = 100.0 * agree / changed if changed else 100.0
        text = has_text(s)
        if not text:
            total_changed += changed
            total_agree += agree
        print(f"{'text' if text else 'figure'} {s.stem} {share:.3f} {changed} {changed - agree}")
        differ = result_differences(s, results_of(native_dir / (s.stem + ".log")),
                                    results_of(wine_dir / (s.stem + ".log")))
        print(f"results {s.stem} {len(differ)}")
        for d in differ:
            print(d)
        if agree != changed:
            difference_picture(diff_dir / (s.stem + ".png"), w, h, ours, theirs)
            if args.ascii:
                for l1, l2 in zip(ascii_picture(w, h, ours, canvas), ascii_picture(w, h, theirs, canvas)):
                    print(f"  {l1}   {l2}")
    share = 100.0 * total_agree / total_changed if total_changed else 100.0
    print(f"total {share:.3f} {total_changed} {total_changed - total_agree}")


if __name__ == "__main__":
    sys.exit(main())
