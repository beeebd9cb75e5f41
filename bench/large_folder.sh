#!/usr/bin/env bash
# kbx on an encrypted folder of many files (100,000 by default): `kbx ls`, `kbx ls --long`,
# and `kbx add` of one more file, first with no index of the folder, then with the index that
# the first add left. Each is run several times; the script prints the minimum and the median
# of the wall-clock time and the CPU time. The first `kbx ls` reads every header and makes kbx's
# index of the folder, which the later runs (and the adds "index current") take the files from.
# A run that fails stops the script: its time would be no figure.
#
#   bench/large_folder.sh [KBX_BINARY]        (default: build/release/kbx of this repository)
#
# KBX_BENCH_FILES=10000 in the environment makes a smaller folder; KBX_BENCH_RUNS the runs per
# figure (5). The folder is made once from 100 containers written by kbx and copied under
# generated names (its making is not timed) and kept in $KBX_BENCH_DIR (a temporary folder by
# default, removed at the end).
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kbx=${1:-$repo_root/build/release/kbx}
count=${KBX_BENCH_FILES:-100000}
runs=${KBX_BENCH_RUNS:-5}
password='Bench-pass1'

die() {
    echo "large_folder.sh: $*" >&2
    exit 2
}

[[ -x $kbx && ! -d $kbx ]] || die "$kbx is not an executable kbx (give its path as the first argument)"
command -v python3 >/dev/null || die "python3 is not installed"

work=${KBX_BENCH_DIR:-}
if [[ -z $work ]]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
# kbx's own places (its index of the folder among them) stay inside the bench folder.
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
vault=$work/vault

make_folder() {
    rm -rf "$work/src" "$work/seed" "$vault" "$XDG_CACHE_HOME" "$work/one.txt"
    mkdir -p "$work/src" "$work/seed" "$vault"
    for i in $(seq 0 99); do
        echo "a small document $i to be kept encrypted" >"$work/src/document $i.txt"
    done
    printf '%s\n' "$password" | "$kbx" add "$work/seed" "$work"/src/* >/dev/null
    python3 - "$work/seed" "$vault" "$count" <<'PY'
import os, sys, uuid
seed, vault, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
images = [open(os.path.join(seed, f), 'rb').read() for f in sorted(os.listdir(seed))]
for i in range(count):
    g = uuid.uuid4().hex.upper()
    with open(os.path.join(vault, g[:16] + '-' + g[16:] + '.kbxf'), 'wb') as f:
        f.write(images[i % len(images)])
PY
}

# time_runs LABEL SETUP COMMAND...: runs SETUP (untimed, by the shell) then COMMAND with the
# password on its input, `runs` times; prints the wall-clock and CPU times.
time_runs() {
    local label=$1 setup=$2
    shift 2
    local figures=()
    for _ in $(seq "$runs"); do
        eval "$setup"
        figures+=("$(python3 - "$password" "$@" <<'PY'
import os, resource, subprocess, sys, time
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.perf_counter()
run = subprocess.run(sys.argv[2:], input=(sys.argv[1] + "\n").encode(), stdout=subprocess.DEVNULL,
                     stderr=subprocess.PIPE, check=False)
wall = time.perf_counter() - start
# A run that failed did not do the work: it is no figure.
if run.returncode != 0:
    sys.exit("large_folder.sh: " + " ".join(sys.argv[2:]) + " failed:\n" + run.stderr.decode(errors="replace"))
after = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{wall:.4f}:{after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime:.4f}")
PY
)")
    done
    python3 - "$label" "${figures[@]}" <<'PY'
import statistics, sys
walls = [float(f.split(":")[0]) for f in sys.argv[2:]]
cpus = [float(f.split(":")[1]) for f in sys.argv[2:]]
print(f"{sys.argv[1]:<34} wall min {min(walls)*1000:7.0f} ms  median {statistics.median(walls)*1000:7.0f} ms"
      f"   cpu median {statistics.median(cpus)*1000:7.0f} ms")
PY
}

[[ -d $vault && $(find "$vault" -maxdepth 1 -name '*.kbxf' | wc -l) -ge $count ]] || make_folder
echo "kbx on a folder of $(find "$vault" -maxdepth 1 -type f | wc -l) encrypted files ($runs runs each)"
one=$work/one.txt
# Made once after the folder: what is newer than it is what the runs added.
[[ -f $one ]] || echo "one more file" >"$one"
# Each add is taken back before the next run (its container is the only one newer than the
# file added), so that every run adds the same name to the same folder.
take_back="find \"$vault\" -newer \"$one\" -name '*.kbxf' -delete"
time_runs "kbx ls" ":" "$kbx" ls "$vault"
time_runs "kbx ls --long" ":" "$kbx" ls --long "$vault"
time_runs "kbx add one file (no index)" "rm -rf \"\$XDG_CACHE_HOME\"; $take_back" "$kbx" add "$vault" "$one"
time_runs "kbx add one file (index current)" "$take_back" "$kbx" add "$vault" "$one"
# The folder is left as it was made, for the next run of the script on it.
eval "$take_back"
