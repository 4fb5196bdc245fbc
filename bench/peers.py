#!/usr/bin/env python3
"""The real binaries on vxpc against DOSBox and against the host's own tools.

CPU rows: small COM programs (an ALU loop, loads, stores, stores into the
page of the program's own code, rep stosw, call/ret, int 21h 30h, small file
writes and reads), each run whole by vxpc and by DOSBox (headless, dynamic
core, cycles=max). DOSBox's own start and end are measured apart (a program
that only exits) and taken off its times. The rep stosw row is also set
against the host's memset of the same bytes.

Kit rows: the real VXINST.EXE and UNINST.EXE on vxpc's CPU installing N files
of 4 KB against cp and rm -rf of the same files, the real VXPOINT.EXE, and the
boot of the demo CONFIG.SYS.

usage: peers.py BUILD_DIR [--quick] [--cpu-only | --kit-only]
"""

import ctypes
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare  # noqa: E402  (the kit cases' distribution and helpers)

EXIT = bytes([0xB8, 0x00, 0x4C, 0xCD, 0x21])  # mov ax, 4C00h; int 21h


def le32(v):
    return struct.pack("<I", v)


def counted_loop(n, body):
    """mov ebp, n; l: body; dec ebp; jnz l (near jump when the body is long).
    EBP, which none of the bodies touches (int 21h 30h returns in BX and CX)."""
    code = b"\x66\xBD" + le32(n) + body + b"\x66\x4D"
    back = -(len(body) + 2 + 2)
    if back >= -128:
        code += bytes([0x75, back & 0xFF])
    else:
        code += b"\x0F\x85" + struct.pack("<h", back - 2)
    return code


def program_alu(n):
    adds = [b"\x01\xD8", b"\x01\xC2", b"\x01\xD6", b"\x01\xF7"]
    return counted_loop(n, b"".join(adds[i % 4] for i in range(8))) + EXIT


def program_loads(n):
    # mov si, 8000h; then eight word loads from a buffer of the program's segment
    body = b"".join(b"\x8B\x84" + struct.pack("<H", 0x8000 + 2 * i) for i in range(8))
    return counted_loop(n, body) + EXIT


def store_body(base):
    return b"".join(b"\x89\x85" + struct.pack("<H", base + 2 * i) for i in range(8))  # mov [di+x], ax


def program_stores(n):
    # Words stored 32 KB away from the code: another page.
    return b"\x31\xFF" + counted_loop(n, store_body(0x8000)) + EXIT


def program_code_page_stores(n):
    # The same stores into the bytes right after the program's code: the page
    # holds the loop being run, as in many small COM programs.
    body_len = len(counted_loop(n, store_body(0))) + 2 + len(EXIT)
    target = 0x100 + body_len + 16
    return b"\x31\xFF" + counted_loop(n, store_body(target)) + EXIT + b"\0" * 64


def program_rep_stosw(n, words=32000):
    # ES = the segment 64 KB past the program's; n times rep stosw of 64 000 bytes.
    setup = b"\x8C\xC8\x05\x00\x10\x8E\xC0"  # mov ax, cs; add ax, 1000h; mov es, ax
    body = b"\x31\xFF\xB9" + struct.pack("<H", words) + b"\xF3\xAB"  # xor di,di; mov cx,w; rep stosw
    return setup + counted_loop(n, body) + EXIT


def program_call_ret(n):
    # l: call f; call f; dec ecx; jnz l; exit; f: ret
    loop = counted_loop(n, b"\xE8\x00\x00\xE8\x00\x00")
    code = bytearray(loop + EXIT)
    f = len(code)
    code += b"\xC3"
    for at in (6, 9):
        struct.pack_into("<h", code, at + 1, f - (at + 3))
    return bytes(code)


def program_int21(n):
    return counted_loop(n, b"\xB4\x30\xCD\x21") + EXIT


def program_files(n):
    """n times: create F.DAT, write 512 bytes 8 times, close; open, read them
    back, close; then delete it."""
    name_off = 0x100 + 0x60
    code = bytearray()
    code += b"\x66\xBD" + le32(n)                            # mov ebp, n
    loop = len(code)
    code += b"\xB4\x3C\x31\xC9\xBA" + struct.pack("<H", name_off) + b"\xCD\x21"  # create
    code += b"\x89\xC3"                                      # mov bx, ax
    code += b"\xBE\x08\x00"                                  # mov si, 8
    w = len(code)
    code += b"\xB4\x40\xB9\x00\x02\xBA\x00\x90\xCD\x21"      # write 512 from 9000h
    code += b"\x4E\x75" + bytes([(w - (len(code) + 2)) & 0xFF])  # dec si; jnz
    code += b"\xB4\x3E\xCD\x21"                              # close
    code += b"\xB8\x00\x3D\xBA" + struct.pack("<H", name_off) + b"\xCD\x21"  # open
    code += b"\x89\xC3\xBE\x08\x00"
    r = len(code)
    code += b"\xB4\x3F\xB9\x00\x02\xBA\x00\x90\xCD\x21"      # read 512
    code += b"\x4E\x75" + bytes([(r - (len(code) + 2)) & 0xFF])
    code += b"\xB4\x3E\xCD\x21"                              # close
    code += b"\x66\x4D\x0F\x85" + struct.pack("<h", loop - (len(code) + 4 + 0))
    # fix the near jump's displacement: it counts from the end of the jnz
    struct.pack_into("<h", code, len(code) - 2, loop - len(code))
    code += b"\xB4\x41\xBA" + struct.pack("<H", name_off) + b"\xCD\x21"  # delete
    code += EXIT
    assert len(code) <= 0x60
    code += b"\0" * (0x60 - len(code)) + b"F.DAT\0"
    return bytes(code)


# name, program maker, iterations (quick, full)
CPU_ROWS = [
    ("ALU loop", program_alu, 20_000_000),
    ("loads", program_loads, 20_000_000),
    ("stores", program_stores, 20_000_000),
    ("stores into code page", program_code_page_stores, 2_000_000),
    ("rep stosw 64 KB", program_rep_stosw, 20_000),
    ("call/ret", program_call_ret, 20_000_000),
    ("int 21h 30h", program_int21, 1_000_000),
    ("file writes+reads", program_files, 2_000),
]


def median(xs):
    return compare.median(xs)


def timed(argv, cwd=None, env=None):
    t0 = time.perf_counter()
    p = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=600)
    t = time.perf_counter() - t0
    return t, p.returncode, p.stderr.decode(errors="replace")


def dosbox_conf(work, folder, command):
    conf = work / "dosbox.conf"
    conf.write_text(
        "[sdl]\nfullscreen=false\noutput=surface\n"
        "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
        "[cpu]\ncore=dynamic\ncputype=auto\ncycles=max\n"
        "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
        "[midi]\nmpu401=none\nmididevice=none\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
        f"[autoexec]\nmount c \"{folder}\"\nc:\n{command}\nexit\n")
    return conf


def run_dosbox(work, folder, command):
    conf = dosbox_conf(work, folder, command)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=str(work))
    t, rc, err = timed(["dosbox", "-conf", str(conf), "-noconsole"], env=env)
    return t


def run_vxpc(build, folder, command):
    t, rc, err = timed([str(build / "vxpc"), "--drive", f"C={folder}", "--cd", "C:\\", "--",
                        command])
    if rc != 0:
        raise SystemExit(f"vxpc {command}: status {rc}: {err}")
    return t


def native_memset(total_bytes):
    """The host's memset of the same bytes (libc's, 64 000 at a time; the call
    through ctypes counts in, so the host's figure is if anything too high)."""
    libc = ctypes.CDLL(None)
    buf = ctypes.create_string_buffer(64000)
    calls = total_bytes // 64000
    t0 = time.perf_counter()
    for _ in range(calls):
        libc.memset(buf, 0x55, 64000)
    return time.perf_counter() - t0


def cpu_rows(build, tmp, runs, quick):
    """Each program at N and at 4N iterations: the cost of one iteration is the
    difference over 3N, free of each side's start and end (DOSBox also takes
    its first second to reach full speed with cycles=max)."""
    have_dosbox = shutil.which("dosbox") is not None
    folder = Path(tempfile.mkdtemp(dir=tmp))
    rows = []
    for name, make, n in CPU_ROWS:
        if quick:
            n = max(1, n // 4)
        per = {}
        for side in ("vxpc", "dosbox") if have_dosbox else ("vxpc",):
            t = {}
            for k in (1, 4):
                prog = f"P{len(rows)}X{k}"
                (folder / (prog + ".COM")).write_bytes(make(n * k))
                runner = run_vxpc if side == "vxpc" else (lambda b, f, c: run_dosbox(f, f, c))
                t[k] = median([runner(build, folder, prog) for _ in range(runs)])
            per[side] = max(1e-12, (t[4] - t[1]) / (3 * n))
        rows.append((name, n, per["vxpc"], per.get("dosbox")))
    shutil.rmtree(folder, ignore_errors=True)
    if not have_dosbox:
        print("DOSBox not installed: vxpc alone")
    print(f"{'CPU row (per iteration)':<24}{'N':>10}{'vxpc ns':>10}{'DOSBox ns':>11}"
          f"{'vxpc faster':>13}")
    for name, n, vx, db in rows:
        dbt = f"{db * 1e9:>11.1f}" if db else "          -"
        ratio = f"{db / vx:>12.1f}x" if db else "           -"
        print(f"{name:<24}{n:>10}{vx * 1e9:>10.1f}{dbt}{ratio}")
    name, n, vx, _ = next(r for r in rows if r[0].startswith("rep stosw"))
    nat = native_memset(64000 * 2000) / 2000
    print(f"rep stosw of 64 000 bytes: vxpc {vx * 1e6:.1f} us, the host's memset {nat * 1e6:.1f} us "
          f"({vx / nat:.0f}x)")


def kit_rows(build, tmp, quick):
    """The real installer and uninstaller on the CPU against cp and rm -rf."""
    report = []
    root = Path(tempfile.mkdtemp(dir=tmp))
    for n in ([100, 1000] if quick else [100, 1000, 5000]):
        files = compare.make_files(root / f"src{n}", n, 4096)
        pc = compare.Pc(build, root / f"pc{n}", files, compare.dos("FILES=20\n"),
                        "0|DEVICE=|DEVICE=#\\VXPOINT.EXE|last|rem01")
        # The DOS builds themselves: no tag.
        for name in ("VXINST.EXE", "UNINST.EXE"):
            shutil.copy(build / "dos32" / name, pc.disk1 / name)
        for f in files:
            shutil.copy(root / f"src{n}" / f, pc.disk1 / f)
        runs = 5 if n >= 5000 else 9
        ts, cps, uts, rms = [], [], [], []
        for k in range(runs):
            pc.reset_c()
            t, _ = pc.install()
            ts.append(t)
            dst = root / f"cp{n}_{k}"
            cps.append(compare.host_run(["cp", "-r", str(root / f"src{n}"), str(dst)]))
            t, _ = pc.uninstall()
            uts.append(t)
            rms.append(compare.host_run(["rm", "-rf", str(dst)]))
        report.append((n, median(ts), median(cps), median(uts), median(rms)))
    shutil.rmtree(root, ignore_errors=True)
    print(f"{'real binaries':<22}{'N':>6}{'vxpc s':>9}{'host s':>9}{'ratio':>8}")
    for n, t, cp, ut, rm in report:
        print(f"{'VXINST.EXE vs cp':<22}{n:>6}{t:>9.3f}{cp:>9.3f}{t / cp:>7.1f}x")
        print(f"{'UNINST.EXE vs rm -rf':<22}{n:>6}{ut:>9.3f}{rm:>9.3f}{ut / rm:>7.1f}x")
    if len(report) >= 2:
        small, big = report[0], report[-1]
        print(f"per-file installation cost at {big[0]} files / at {small[0]} files: "
              f"{(big[1] / big[0]) / (small[1] / small[0]):.2f}")


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        raise SystemExit(__doc__)
    build = Path(sys.argv[1]).resolve()
    quick = "--quick" in sys.argv
    with tempfile.TemporaryDirectory(prefix="vx-peers-") as tmp:
        if "--kit-only" not in sys.argv:
            cpu_rows(build, tmp, 3 if quick else 5, quick)
        if "--cpu-only" not in sys.argv:
            kit_rows(build, tmp, quick)


if __name__ == "__main__":
    main()
