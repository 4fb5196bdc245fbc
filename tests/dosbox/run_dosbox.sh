#!/bin/sh
# Runs DOS command lines in DOSBox without a display and prints what they wrote.
#   run_dosbox.sh [-t seconds] [-o OUTDIR] DIR 'COMMAND LINE' [...]
# DIR is mounted as C: and is the current directory. Each command's standard
# output goes to C:\OUT<n>.TXT (n from 1) and is printed after the run, each
# file preceded by a line "=== <command>"; with -o it is moved to OUTDIR/<n>.txt
# instead (a missing file means the command wrote nothing or never ran).
# DOSBox's own console stays quiet (its log: $DOSBOX_LOG if set).
# Exit status 0, or 124 when DOSBox had to be stopped after the timeout.
set -eu
timeout_s=20
outdir=
while :; do
  case "${1:-}" in
    -t) timeout_s=$2; shift 2 ;;
    -o) outdir=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { echo "usage: $0 [-t seconds] DIR 'COMMAND' [...]" >&2; exit 2; }
dir=$(cd "$1" && pwd); shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
conf=$work/dosbox.conf
{
  printf '[sdl]\nfullscreen=false\noutput=surface\n'
  printf '[dosbox]\nmachine=svga_s3\nmemsize=16\n'
  printf '[cpu]\ncore=normal\ncputype=386\ncycles=max\n'
  printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n'
  printf '[midi]\nmpu401=none\nmididevice=none\n[sblaster]\nsbtype=none\n'
  printf '[gus]\ngus=false\n[dos]\nems=true\nxms=true\numb=true\n'
  printf '[autoexec]\n'
  printf 'mount c "%s"\nc:\n' "$dir"
  n=0
  for cmd in "$@"; do
    n=$((n + 1))
    rm -f "$dir/OUT$n.TXT" "$dir/out$n.txt"
    printf '%s > OUT%d.TXT\r\n' "$cmd" "$n"
  done
  printf 'exit\n'
} >"$conf"
rc=0
log=${DOSBOX_LOG:-$work/dosbox.log}
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$work \
  timeout -k 5 "$timeout_s" dosbox -conf "$conf" -noconsole >"$log" 2>&1 </dev/null || rc=$?
n=0
for cmd in "$@"; do
  n=$((n + 1))
  [ -n "$outdir" ] || echo "=== $cmd"
  for f in "$dir/OUT$n.TXT" "$dir/out$n.txt"; do
    if [ -f "$f" ]; then
      if [ -n "$outdir" ]; then mv "$f" "$outdir/$n.txt"; else cat "$f"; rm -f "$f"; fi
      break
    fi
  done
done
[ "$rc" = 124 ] && { echo "dosbox: stopped after ${timeout_s}s" >&2; exit 124; }
exit 0
