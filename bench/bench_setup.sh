# shellcheck shell=bash
# What the scripts in bench/ that time whole commands share. Sourced after the script has set
# `kbx` (the binary to time), `size_mib` and its required `tools`; sets `work` (a folder removed
# on exit), `log` (where the commands' errors go) and `bytes`, and gives die() and make_text().

script_name=$(basename "$0")
die() {
    echo "$script_name: $*" >&2
    exit 2
}

[[ -x $kbx && ! -d $kbx ]] || die "$kbx is not an executable kbx (give its path as the first argument)"
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kbx-${script_name%.sh}.XXXXXX")
cleanup() { rm -rf -- "$work"; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
log=$work/stderr.log
bytes=$((size_mib * 1024 * 1024))

# `bytes` of text that compresses like ordinary documents into FILE: the licence texts of the
# installed packages, repeated up to the size (numbers when the system has none).
make_text() {
    local seed=$work/seed.txt
    find /usr/share/doc -maxdepth 2 -type f -name copyright -exec cat {} + >"$seed" 2>/dev/null || true
    [[ -s $seed ]] || seq 1 500000 >"$seed"
    local seed_size repeats i
    seed_size=$(stat -c %s "$seed")
    repeats=$(((bytes + seed_size - 1) / seed_size))
    for ((i = 0; i < repeats; i++)); do
        cat "$seed"
    done >"$1"
    truncate -s "$bytes" "$1"
    rm -f -- "$seed"
}
