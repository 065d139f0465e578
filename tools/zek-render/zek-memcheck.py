#!/usr/bin/env python3
"""Renders the whole ZEK drawing set under valgrind's memcheck, with every picture the comparison with Wine's GDI
takes (every state, blink state, pressed shift, params, quarter turn and size), in one zek-render process, and
fails on any memory error or leak that valgrind finds.

  zek-memcheck.py --render build/release/bin/zek-render --out build/release/zek-memcheck \\
                  tests/zekengine/drawings/*.zek

Run it on a build without sanitizers (make memcheck does); valgrind cannot run a sanitized program.
"""
import argparse
import importlib.util
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location("zek_compare", HERE / "zek-compare.py")
compare = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(compare)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--render", required=True, help="zek-render built without sanitizers")
    ap.add_argument("--valgrind", default="valgrind")
    ap.add_argument("--out", required=True, help="folder for the pictures and valgrind's log")
    ap.add_argument("drawings", nargs="+")
    args = ap.parse_args()

    out = Path(args.out).resolve()
    pictures = out / "pictures"
    pictures.mkdir(parents=True, exist_ok=True)
    jobs = []
    for d in sorted(Path(p).resolve() for p in args.drawings):
        for name, opts, _, _ in compare.jobs_for(d):
            jobs.append(" ".join(opts + [str(d), str(pictures / (name + ".png"))]))
    (out / "jobs.txt").write_text("\n".join(jobs) + "\n")
    log = out / "valgrind.log"
    run = subprocess.run([args.valgrind, "--tool=memcheck", "--leak-check=full",
                          "--show-leak-kinds=definite,indirect,possible",
                          "--errors-for-leak-kinds=definite,indirect,possible", "--error-exitcode=99",
                          f"--log-file={log}", args.render, "--jobs", str(out / "jobs.txt")])
    text = log.read_text(errors="replace")
    summary = [line for line in text.splitlines() if "ERROR SUMMARY" in line or "definitely lost" in line
               or "indirectly lost" in line or "possibly lost" in line or "All heap blocks were freed" in line]
    print(f"zek-memcheck: {len(jobs)} pictures of {len(args.drawings)} drawings")
    for line in summary:
        print(line)
    if run.returncode != 0:
        # 99: valgrind found errors or leaks; anything else: a picture failed to render.
        print(text if run.returncode == 99 else f"zek-memcheck: zek-render failed ({run.returncode})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
