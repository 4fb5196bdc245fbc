#!/usr/bin/env python3
"""Runs DOSBox in a virtual X display and types keys into its window.

run_dosbox.py --drive A=DIR --drive C=DIR --run "COMMAND" [--run ...]
              [--keys "k1 k2 ..."] [--pace SECONDS] [--timeout SECONDS]

Keys are xdotool key names (y, Return, Down, F10, ...); "text:abc" types text;
"until:FILE|WORD" waits (at most the timeout) until the host file FILE holds WORD,
so that keys meant for a later screen are not typed while a child program runs.
The commands run from the autoexec section, after the drives are mounted; the
last one ends DOSBox. Exit status 0 when DOSBox ended by itself in time."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def start_xvfb():
    """Xvfb picks a free display itself (-displayfd), so parallel runs never share one."""
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(wfd), '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(wfd,))
    os.close(wfd)
    digits = b''
    with os.fdopen(rfd, 'rb') as r:
        while not digits.endswith(b'\n'):
            c = r.read(1)
            if not c:
                break
            digits += c
    if not digits.strip():
        xvfb.kill()
        sys.exit('Xvfb did not start')
    return xvfb, int(digits)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--drive', action='append', default=[])
    ap.add_argument('--run', action='append', default=[])
    ap.add_argument('--keys', default='')
    ap.add_argument('--pace', type=float, default=0.25)
    ap.add_argument('--start-delay', type=float, default=2.0)
    ap.add_argument('--timeout', type=float, default=60)
    ap.add_argument('--captures', default='')
    args = ap.parse_args()
    for tool in ('dosbox', 'Xvfb', 'xdotool'):
        if not shutil.which(tool):
            sys.exit(f'{tool} is not installed (make deps)')

    work = tempfile.mkdtemp(prefix='vxdosbox')
    conf = os.path.join(work, 'dosbox.conf')
    with open(conf, 'w') as f:
        f.write('[sdl]\nfullscreen=false\noutput=surface\nusescancodes=false\n')
        f.write('[dosbox]\nmachine=svga_s3\nmemsize=16\n')
        if args.captures:
            f.write(f'captures={args.captures}\n')
        f.write('[render]\nframeskip=0\n')
        f.write('[cpu]\ncore=normal\ncputype=auto\ncycles=max\n')
        f.write('[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[dos]\nkeyboardlayout=none\n')
        f.write('[autoexec]\n')
        for d in args.drive:
            letter, path = d.split('=', 1)
            kind = ' -t floppy' if letter.upper() in 'AB' and os.path.isdir(path) else ''
            if os.path.isfile(path):
                f.write(f'imgmount {letter} "{path}" -t floppy\n')
            else:
                f.write(f'mount {letter} "{path}"{kind}\n')
        for r in args.run:
            f.write(r + '\n')
        f.write('exit\n')

    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=f':{display}', SDL_AUDIODRIVER='dummy')
    env.pop('SDL_VIDEODRIVER', None)
    try:
        # DOSBox now and then dies while it opens its window on a busy X server;
        # nothing was typed yet then, so a fresh start is safe.
        log = os.path.join(work, 'dosbox.log')
        for attempt in range(3):
            with open(log, 'w') as err:
                box = subprocess.Popen(['dosbox', '-conf', conf, '-noconsole'], env=env, cwd=work,
                                       stdout=subprocess.DEVNULL, stderr=err)
            window = None
            deadline = time.time() + 60  # a loaded machine starts DOSBox slowly
            while window is None and time.time() < deadline and box.poll() is None:
                r = subprocess.run(['xdotool', 'search', '--class', 'dosbox'], env=env, capture_output=True,
                                   text=True)
                ids = r.stdout.split()
                if ids:
                    window = ids[-1]
                else:
                    time.sleep(0.1)
            if window is not None or not args.keys or box.poll() is None:
                break
        if args.keys and window is None:
            box.kill()
            with open(log) as err:
                tail = err.read()[-400:]
            sys.exit('DOSBox showed no window' + (': ' + tail if tail else ''))
        time.sleep(args.start_delay)
        for key in args.keys.split():
            if box.poll() is not None:
                break
            if key.startswith('text:'):
                cmd = ['xdotool', 'type', '--delay', str(int(args.pace * 1000)), '--window', window, key[5:]]
            elif key.startswith('shot:'):
                subprocess.run(['convert', 'x:root', key[5:]], env=env, capture_output=True)
                continue
            elif key.startswith('until:'):
                path, word = key[6:].split('|', 1)
                limit = time.time() + args.timeout
                while time.time() < limit and box.poll() is None:
                    try:
                        with open(path, 'rb') as f:
                            if word.encode() in f.read():
                                break
                    except OSError:
                        pass
                    time.sleep(0.1)
                time.sleep(args.pace)
                continue
            elif key.startswith('sleep:'):
                time.sleep(float(key[6:]))
                continue
            else:
                cmd = ['xdotool', 'key', '--window', window, key]
            subprocess.run(cmd, env=env, capture_output=True)
            time.sleep(args.pace)
        try:
            box.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            box.kill()
            sys.exit('DOSBox did not end in time')
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
