"""Whole vxpc processes as a user starts them: `vxpc -- VER`, and the enabler's
default run with the real VXPOINT.EXE against the same file with its tag (the
host build of the same sources). Medians of many runs; the times include the
start of vxpc itself, which the in-process figures of bench_vx leave out."""

import shutil
import subprocess
import tempfile
import time
from pathlib import Path


def _median_run(argv, runs, expect=None):
    ts = []
    for _ in range(runs):
        start = time.perf_counter()
        p = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True)
        ts.append(time.perf_counter() - start)
        if p.returncode != 0 or (expect and expect not in p.stdout):
            raise SystemExit(f"{' '.join(argv)} ended with status {p.returncode}: "
                             f"{p.stdout.decode(errors='replace')[-300:]}"
                             f"{p.stderr.decode(errors='replace')}")
    ts.sort()
    return ts[len(ts) // 2]


def process_case(build, tmp, runs=31):
    vxpc = str(build / "vxpc")
    ver = _median_run([vxpc, "--", "VER"], runs, b"Version")
    root = Path(tempfile.mkdtemp(dir=tmp))
    times = {}
    for label in ("real", "host"):
        c = root / label
        c.mkdir()
        exe = c / "VXPOINT.EXE"
        shutil.copy(build / "demo" / "disk1" / "VXPOINT.EXE", exe)
        if label == "host":
            with open(exe, "ab") as f:
                f.write(b"\0VXPC-TAG:VXPOINT\0")
        times[label] = _median_run([vxpc, "--drive", f"C={c}", "--cd", "C:\\", "--",
                                    "VXPOINT.EXE"], runs, b"completed!")
    print(f"vxpc -- VER, whole process: {ver * 1000:.1f} ms")
    print(f"vxpc -- VXPOINT.EXE, whole process: real {times['real'] * 1000:.1f} ms, "
          f"host build {times['host'] * 1000:.1f} ms, {times['real'] / times['host']:.2f}x")
