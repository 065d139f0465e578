#!/usr/bin/env python3
"""Checks the drawing library's boundary from outside: every function callers bind by name is exported from
libzekengine.so under its plain C name and declared in zekengine.h inside its extern "C" block, the six
functions that had stdcall-decorated names on Windows say which name they stand for, and nothing else leaves
the library but the exported brush class CZEKDraft.

  exports_check.py --nm nm --lib build/asan/lib/libzekengine.so --header src/zekengine/views/include/zekengine.h
"""
import argparse
import re
import subprocess
import sys

# The interface as callers know it: 46 plain names, and six that Windows decorated for stdcall.
PLAIN = """
CreateZEKEngine DestroyZEKEngine ZEKNewFile ZEKOpenFile ZEKSaveFile ZEKCloseFile ZEKShowOnly
ZEKGetRootElem ZEKGetParentElem ZEKGetFirstChild ZEKGetLastChild ZEKGetNextElem ZEKGetPrevElem
ZEKGetElemType ZEKGetElemId ZEKSetElemId ZEKCreateElem ZEKDeleteElem ZEKMoveElem
ZEKGetElemAttr ZEKSetElemAttr ZEKGetElemRect ZEKSetElemRect
ZEKGetRefSize ZEKSetRefSize ZEKGetZEKRect ZEKSetZEKRect ZEKRotate ZEKGetDrawGraphRect
ZEKGetParam ZEKSetParam ZEKGetStatus ZEKSetStatus ZEKSetBlinkState ZEKParamsSupported ZEKGetName ZEKGetType
ZEKGetScaleParam ZEKSetScaleParam ZEKGetScaleStatus ZEKSetScaleStatus
ZEKGetScaleParamf ZEKSetScaleParamf ZEKGetScaleStatusf ZEKSetScaleStatusf
ZEKDraw
""".split()
DECORATED = {
    "ZEKOpenFileU": "_ZEKOpenFileU@8",
    "ZEKCreateGradientDescriptor": "_ZEKCreateGradientDescriptor@16",
    "ZEKCloseGradientDescriptor": "_ZEKCloseGradientDescriptor@4",
    "ZEKGetGradientBrush": "_ZEKGetGradientBrush@4",
    "ZEKDrawBezier": "_ZEKDrawBezier@12",
    "ZEKDrawCurve": "_ZEKDrawCurve@12",
}
# The exported class's members, its virtual table and its type information (Itanium names).
CLASS_SYMBOL = re.compile(r"^_Z(N9CZEKDraft|N?K?9CZEKDraft|TV9CZEKDraft|TI9CZEKDraft|TS9CZEKDraft)")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--nm", required=True)
    ap.add_argument("--lib", required=True)
    ap.add_argument("--header", required=True)
    args = ap.parse_args()
    faults = []

    out = subprocess.run([args.nm, "-D", "--defined-only", args.lib], check=True, capture_output=True,
                         text=True).stdout
    exported = {}
    for line in out.splitlines():
        words = line.split()
        if len(words) == 3:
            exported[words[2]] = words[1]
    wanted = PLAIN + list(DECORATED)
    if len(wanted) != 52 or len(set(wanted)) != 52:
        faults.append("the expected list itself is not 52 distinct names")
    for name in wanted:
        if exported.get(name) != "T":
            faults.append(f"{name}: not exported as a function ({exported.get(name, 'missing')})")
    for name in exported:
        if name not in wanted and not CLASS_SYMBOL.match(name):
            faults.append(f"{name}: exported, but not part of the interface")
    if not any(n.startswith("_ZTV9CZEKDraft") for n in exported):
        faults.append("CZEKDraft's virtual table is not exported")

    header = open(args.header, encoding="utf-8").read()
    start = header.find('extern "C" {')
    end = header.rfind("#ifdef __cplusplus")
    if start < 0 or end < start:
        faults.append('zekengine.h: no extern "C" block')
    block = header[start:end]
    for name in wanted:
        decl = re.search(r"ZEKAPI\s[^;]*?\bZEKCALL\s+" + name + r"\s*\(", block)
        if not decl:
            faults.append(f"zekengine.h: {name} not declared in the extern \"C\" block")
        elif name in DECORATED:
            # The comment right before the declaration names the decorated Windows name.
            before = block[:decl.start()].rsplit(");", 1)[-1]
            if f'"{DECORATED[name]}"' not in before:
                faults.append(f"zekengine.h: {name} does not say it stands for {DECORATED[name]}")

    for f in faults:
        print(f"exports_check: {f}")
    print(f"exports_check: {len(wanted)} functions checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
