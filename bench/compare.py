#!/usr/bin/env python3
"""Side by side: the kit's file work on the virtual PC against the host's own tools.

Whole processes, medians of several runs: the headless automatic installation of
N files against cp of the same files, the uninstaller against rm -rf, the
CONFIG.SYS edit of a long file against sed and its removal against grep -v, and
the peak memory of vxpc in each case (the child's maximum resident set, taken in
a run of its own).

usage: compare.py BUILD_DIR [--quick] [--no-demo | --demo-only]

--no-demo leaves out the demo installation (DOS build against host build);
--demo-only runs that case alone.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from processes import process_case

SOURCE = Path(__file__).resolve().parent.parent
KEYS_INSTALL = "Enter,Space,Down,F10,Space,F10,Enter"  # English, component 1, automatic mode
KEYS_UNINSTALL = "Y,Enter"


def dos(text):
    return text.replace("\n", "\r\n").encode("ascii")


def script(files, config_line):
    lines = ["[VXONLY]", "", "[WIN95CHOICE]", "NO", "[FEATURES]", "1", "[LOAD]", "", "[DEVICE]",
             "[FILES]", "0|1|UNINST.EXE", "1|1|VXPOINT.EXE"]
    lines += ["1|1|" + f for f in files]
    lines += ["[CONFIG]", config_line, "[AUTOEXEC]", "0|SET VXCD=|SET VXCD=#|first|rem05",
              "[WINDOWS]", "", "[CALLS]", "", "[OPTION]", "", "[DISKFREE]", "100", "[CDBOARD]",
              "NO", ""]
    return dos("\n".join(lines))


def run_child(argv, cwd=None, memory=False):
    """Wall time, peak memory (KB, with `memory`) and status of one child process.

    The peak comes from /usr/bin/time: a child forked straight from this script
    would count the script's own pages from before its exec."""
    if memory:
        argv = ["/usr/bin/time", "-f", "VXPEAK %M"] + argv
    start = time.perf_counter()
    p = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    err = p.stderr.decode(errors="replace")
    peak = 0
    if memory:
        lines = [l for l in err.splitlines() if l.startswith("VXPEAK ")]
        peak = int(lines[-1].split()[1]) if lines else 0
        err = "\n".join(l for l in err.splitlines()
                        if not l.startswith("VXPEAK ") and not l.startswith("Command exited"))
    return elapsed, peak, p.returncode, err


def median(xs):
    s = sorted(xs)
    n = len(s)
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2


class Pc:
    """A distribution on A: (two disks), a C: seeded per run, in a temporary folder."""

    def __init__(self, build, root, files, config_text, config_line):
        self.vxpc = str(build / "vxpc")
        self.root = root
        self.disk1, self.disk2 = root / "disk1", root / "disk2"
        self.c, self.seed = root / "c", root / "c-seed"
        self.runs = 0
        for d in (self.disk1, self.disk2, self.seed / "TEMP"):
            d.mkdir(parents=True)
        subprocess.run([self.vxpc, "images", str(self.disk1)], check=True)
        # The installer and the uninstaller as host builds: the DOS builds with
        # their tag (the demo case below times the DOS builds themselves).
        for name in ("VXINST.EXE", "UNINST.EXE"):
            shutil.copy(build / "dos32" / name, self.disk1 / name)
            with open(self.disk1 / name, "ab") as f:
                f.write(b"\0VXPC-TAG:" + name[:-4].encode() + b"\0")
        for name in ("language.tx$", "delo.tx$"):
            shutil.copy(SOURCE / "dist" / name, self.disk1 / name)
        (self.disk1 / "DISK1.IDN").write_bytes(dos("disk 1\n"))
        (self.disk2 / "DISK2.IDN").write_bytes(dos("disk 2\n"))
        (self.disk1 / "vxinst.ini").write_bytes(script(files, config_line))
        (self.seed / "CONFIG.SYS").write_bytes(config_text)
        (self.seed / "AUTOEXEC.BAT").write_bytes(dos("@ECHO OFF\nPATH C:\\DOS\n"))

    def reset_c(self, snapshot=None):
        # A fresh folder per run, the old ones left until the case ends: files
        # deleted just before a run would make the host's own file creation
        # slower for vxpc than for the tool it is compared with.
        self.runs += 1
        self.c = self.root / f"c{self.runs}"
        subprocess.run(["cp", "-a", str(snapshot or self.seed), str(self.c)], check=True)

    def vx(self, command, keys, cd, memory):
        argv = [self.vxpc, "--drive", f"A={self.disk1};{self.disk2}", "--drive", f"C={self.c}",
                "--cd", cd, "--keys", keys, "--", command]
        t, rss, rc, err = run_child(argv, memory=memory)
        # The installer and the uninstaller end with status 3 after their closing screen.
        if rc not in (0, 3):
            raise SystemExit(f"{command} ended with status {rc}: {err}")
        return t, rss

    # Timed runs start vxpc straight; the peak memory comes from a run of its
    # own under /usr/bin/time, whose start would count in the time.
    def install(self, memory=False):
        return self.vx("VXINST.EXE", KEYS_INSTALL, "A:\\", memory)

    def uninstall(self, memory=False):
        return self.vx("UNINST.EXE", KEYS_UNINSTALL, "C:\\VX", memory)

    def install_peak(self):
        self.reset_c()
        return self.install(memory=True)[1]

    def uninstall_peak(self, snapshot):
        self.reset_c(snapshot)
        return self.uninstall(memory=True)[1]


def make_files(folder, n, size):
    folder.mkdir(parents=True, exist_ok=True)
    names = []
    block = bytes((i * 131) % 251 for i in range(size))
    for i in range(n):
        name = f"F{i:05d}.DAT"
        (folder / name).write_bytes(block[i % 251:] + block[: i % 251])
        names.append(name)
    return names


def host_run(argv):
    """Wall time of one run of a host tool."""
    t, _, rc, err = run_child(argv)
    if rc != 0:
        raise SystemExit(f"{argv[0]} failed: {err}")
    return t


def files_case(build, tmp, n, size, runs, report):
    root = Path(tempfile.mkdtemp(dir=tmp))
    names = make_files(root / "files", n, size)
    pc = Pc(build, root, names, dos("DOS=HIGH\nFILES=40\n"),
            "1|VXPOINT.EXE|DEVICE=#\\VXPOINT.EXE /SA|first|rem01")
    for name in names:
        os.link(root / "files" / name, pc.disk1 / name)
    # Each run of vxpc is followed by the host tool's run on the same files,
    # so that both meet the host's file system in the same state (its
    # writeback and its lists of inodes freed a moment ago drift over a case).
    peak = pc.install_peak()
    ts, cps = [], []
    for k in range(runs):
        pc.reset_c()
        t, _ = pc.install()
        ts.append(t)
        cps.append(host_run(["cp", "-R", str(root / "files"), str(root / f"cp-target{k}")]))
        got = len(list((pc.c / "VX").glob("F*.DAT")))
        if got != n:
            raise SystemExit(f"the installation of {n} files left {got} of them")
    report.append(("install", n, size, median(ts), median(cps), peak))

    # The uninstaller on the folder just installed, against rm -rf of a copy of it.
    if size == 4096:
        snap = root / "c-installed"
        subprocess.run(["cp", "-a", str(pc.c), str(snap)], check=True)
        upeak = pc.uninstall_peak(snap)
        uts, rms = [], []
        for k in range(runs):
            pc.reset_c(snap)
            t, _ = pc.uninstall()
            uts.append(t)
            if (pc.c / "VX" / names[0]).exists():
                raise SystemExit("the uninstaller left the files")
            victim = root / f"rm-victim{k}"
            subprocess.run(["cp", "-a", str(snap / "VX"), str(victim)], check=True)
            rms.append(host_run(["rm", "-rf", str(victim)]))
        report.append(("uninstall", n, size, median(uts), median(rms), upeak))
    shutil.rmtree(root, ignore_errors=True)


def config_case(build, tmp, lines, runs, report):
    root = Path(tempfile.mkdtemp(dir=tmp))
    text = "".join(
        ("DEVICE=C:\\DOS\\HIMEM.SYS\n" if i == lines // 2 else f"REM line {i} of a long file\n")
        for i in range(lines))
    pc = Pc(build, root, [], dos(text),
            "1|VXPOINT.EXE|DEVICE=#\\VXPOINT.EXE /SA|after=\\himem.sys|rem01")
    plain = root / "plain.sys"
    plain.write_bytes(dos(text))
    out = root / "sed.out"
    sed_argv = ["sh", "-c", f"sed '/HIMEM.SYS/a DEVICE=C:\\\\VX\\\\VXPOINT.EXE "
                            f"/SA\\r' '{plain}' > '{out}'"]
    peak = pc.install_peak()
    ts, seds = [], []
    for _ in range(runs):
        pc.reset_c()
        t, _ = pc.install()
        ts.append(t)
        seds.append(host_run(sed_argv))
    edited = (pc.c / "CONFIG.SYS").read_bytes()
    if b"VXPOINT.EXE /SA" not in edited:
        raise SystemExit("the CONFIG.SYS edit did not happen")
    report.append(("config edit", lines, 0, median(ts), median(seds), peak))

    snap = root / "c-installed"
    subprocess.run(["cp", "-a", str(pc.c), str(snap)], check=True)
    grep_argv = ["sh", "-c", f"grep -v VXPOINT '{snap / 'CONFIG.SYS'}' > '{out}'"]
    upeak = pc.uninstall_peak(snap)
    uts, greps = [], []
    for _ in range(runs):
        pc.reset_c(snap)
        t, _ = pc.uninstall()
        uts.append(t)
        greps.append(host_run(grep_argv))
    if b"VXPOINT.EXE /SA" in (pc.c / "CONFIG.SYS").read_bytes():
        raise SystemExit("the uninstaller left the CONFIG.SYS line")
    report.append(("config removal", lines, 0, median(uts), median(greps), upeak))
    shutil.rmtree(root, ignore_errors=True)


KEYS_DEMO = "e,Space,Down,F10,Space,F10,Enter,Enter,disk:2,Enter,Enter,disk:1,Enter,Enter,Enter"


def demo_case(build, tmp, runs):
    """The headless demo installation (automatic mode) with the DOS build of
    VXINST.EXE on the CPU against the host build (the same file with its tag)."""
    root = Path(tempfile.mkdtemp(dir=tmp))
    demo = build / "demo"
    real, host = root / "disk1", root / "host1"
    shutil.copytree(demo / "disk1", real)
    shutil.copytree(demo / "disk1", host)
    for name, tag in (("VXINST.EXE", b"VXINST"), ("UNINST.EXE", b"UNINST")):
        with open(host / name, "ab") as f:
            f.write(b"\0VXPC-TAG:" + tag + b"\0")
    times = {}
    for label, disk in (("dos build", real), ("host build", host)):
        ts = []
        for k in range(runs):
            c = root / f"c-{label[0]}{k}"
            shutil.copytree(demo / "c-seed", c)
            argv = [str(build / "vxpc"), "--drive", f"A={disk};{demo / 'disk2'}", "--drive",
                    f"C={c}", "--cd", "A:\\", "--keys", KEYS_DEMO, "--", "VXINST.EXE"]
            t, _, rc, err = run_child(argv)
            if rc != 3:
                raise SystemExit(f"demo installation ({label}) ended with status {rc}: {err}")
            ts.append(t)
        times[label] = median(ts)
    print(f"demo installation: DOS build {times['dos build']:.3f} s, host build "
          f"{times['host build']:.3f} s, {times['dos build'] / times['host build']:.1f}x")
    for name in ("VXINST.EXE", "UNINST.EXE"):
        print(f"{name}: {(build / 'dos32' / name).stat().st_size} bytes")


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        raise SystemExit(__doc__)
    build = Path(sys.argv[1]).resolve()
    quick = "--quick" in sys.argv
    demo = "--no-demo" not in sys.argv
    if "--demo-only" in sys.argv:
        with tempfile.TemporaryDirectory(prefix="vx-compare-") as tmp:
            demo_case(build, tmp, 5 if quick else 11)
        return
    counts = [100, 1000] if quick else [100, 1000, 5000]
    report = []
    with tempfile.TemporaryDirectory(prefix="vx-compare-") as tmp:
        for n in counts:
            # The host's file system swings by a tenth from one second to the
            # next: enough runs for a steady median.
            files_case(build, tmp, n, 4096, 7 if n >= 5000 else 15, report)
        files_case(build, tmp, 100, 1 << 20, 9, report)
        config_case(build, tmp, 100000, 9, report)
        if demo:
            # The host build's run is short and its exit waits on the kernel
            # now and then: more runs for a steady median.
            demo_case(build, tmp, 5 if quick else 11)
        process_case(build, tmp, 11 if quick else 31)

    print(f"{'what':<16}{'N':>7}{'size':>9}{'vxpc s':>10}{'host s':>10}{'ratio':>8}"
          f"{'peak MB':>9}")
    for what, n, size, vx, host, peak in report:
        tool = {"install": "cp", "uninstall": "rm -rf", "config edit": "sed",
                "config removal": "grep -v"}[what]
        size_text = f"{size // 1024} KB" if size else "lines"
        print(f"{what:<16}{n:>7}{size_text:>9}{vx:>10.3f}{host:>10.3f}{vx / host:>7.1f}x"
              f"{peak / 1024:>9.1f}   (against {tool})")
    per_file = {n: vx / n for what, n, size, vx, _, _ in report if what == "install" and size == 4096}
    if 100 in per_file and max(per_file) > 100:
        big = max(per_file)
        print(f"per-file installation cost at {big} files / at 100 files: "
              f"{per_file[big] / per_file[100]:.2f}")


if __name__ == "__main__":
    main()
