#!/usr/bin/env bash
# kbx beside the reference tools, in paired runs, as ratios of times (kbx time / reference time:
# 2.00 means kbx took twice as long):
#   encrypt  against `age -r` (ChaCha20-Poly1305, no compression) and against
#            `pigz -6 | openssl enc -aes-256-cbc -pbkdf2`
#   decrypt  against `age -d`
# for kbx's format 001 and 002, on 128 MiB of random bytes (what photos, video and archives look
# like to deflate), 128 MiB of text and 128 MiB of the two in turns of 1 MiB; and, when cjpeg or
# ImageMagick's convert can make them, a folder of JPEG photos of noise added with `kbx add`
# against `age -r` run on each photo. A format 002 run derives its key once (a folder's login
# does that anyway): that derivation, measured as the time kbx takes more for a one-byte file in
# 002 than in 001, is taken off its times. kbx checks every container it writes before putting
# it in place; the references check nothing. Run by hand:
#
#   bench/reference_ratios.sh [KBX_BINARY]     (default: build/release/kbx of this repository)
#
# KBX_BENCH_MIB (128), KBX_BENCH_ROUNDS (5), KBX_BENCH_KINDS ("random text mixed"; "" for none)
# and KBX_BENCH_PHOTOS (200; 0 for none) set the size, the rounds, the data and the number of
# photos. In each round the commands of a pair run back to back, kbx first in odd rounds; each
# ratio shown is the median of the rounds' ratios. Without age, the age rows are left out;
# without pigz, the pipeline's.
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kbx=${1:-$repo_root/build/release/kbx}
size_mib=${KBX_BENCH_MIB:-128}
rounds=${KBX_BENCH_ROUNDS:-5}
photo_count=${KBX_BENCH_PHOTOS:-200}
password='Bench-Pass-2468'

tools=(openssl awk head cmp truncate)
# shellcheck source=bench/bench_setup.sh
source "$repo_root/bench/bench_setup.sh"
have() { command -v "$1" >/dev/null; }
have_age=false
have age && have age-keygen && have_age=true
have_pigz=false
have pigz && have_pigz=true

if $have_age; then
    age-keygen -o "$work/age.key" 2>/dev/null
    recipient=$(age-keygen -y "$work/age.key")
fi

# Wall-clock and CPU seconds (user and system, with its children) of one command, as "wall cpu";
# its output is dropped, its errors go to the log.
seconds() {
    local TIMEFORMAT='%R %U %S' result
    if ! result=$({ time "$@" >/dev/null 2>>"$log"; } 2>&1); then
        echo "reference_ratios.sh: failed: $*" >&2
        cat "$log" >&2
        exit 1
    fi
    awk '{ printf "%.3f %.3f", $1, $2 + $3 }' <<<"$result"
}

kbx_encrypt() { rm -f -- "$3"; printf '%s\n' "$password" | "$kbx" encrypt --format "$1" "$2" "$3"; }
kbx_decrypt() { rm -f -- "$2"; printf '%s\n' "$password" | "$kbx" decrypt "$1" "$2"; }
age_encrypt() { age -r "$recipient" -o "$2" "$1"; }
age_decrypt() { age -d -i "$work/age.key" -o "$2" "$1"; }
pigz_encrypt() { pigz -6 <"$1" | openssl enc -aes-256-cbc -pbkdf2 -pass "pass:$password" -out "$2"; }

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v k="$1" -v r="$2" 'BEGIN { if (r > 0) printf "%.3f", k / r; else print "n/a" }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; printf "%.3f", (d > 0 ? d : 0) }'; }
size_of() { stat -c %s "$1"; }

# Times a pair: kbx's command and the reference's, in the order of the round. Prints
# "kbx-wall kbx-cpu reference-wall reference-cpu".
pair() {
    local round=$1 kbx_command=$2 reference_command=$3 k r
    if ((round % 2)); then
        k=$(seconds eval "$kbx_command")
        r=$(seconds eval "$reference_command")
    else
        r=$(seconds eval "$reference_command")
        k=$(seconds eval "$kbx_command")
    fi
    echo "$k $r"
}

# The wall and CPU time one key derivation of format 002 adds, medians of the rounds.
derivation_seconds() {
    printf 'x' >"$work/one.txt"
    local i
    for ((i = 1; i <= rounds; i++)); do
        pair "$i" "kbx_encrypt 2 $work/one.txt $work/one.2" "kbx_encrypt 1 $work/one.txt $work/one.1"
    done >"$work/derivations"
    echo "$(awk '{ print $1 - $3 }' "$work/derivations" | median) $(awk '{ print $2 - $4 }' "$work/derivations" | median)"
}

# Appends the times of one pair to FILE as "kbx-wall reference-wall kbx-cpu reference-cpu", the
# derivation taken off kbx's times in format 002.
record() {
    local file=$1 kw kc rw rc
    read -r kw kc rw rc < <(pair "$round" "$2" "$3")
    echo "$(minus "$kw" "$off_wall") $rw $(minus "$kc" "$off_cpu") $rc" >>"$file"
}

make_random() { head -c "$bytes" /dev/urandom >"$1"; }
make_mixed() {
    make_text "$work/text.tmp"
    local mib
    for ((mib = 0; mib < size_mib; mib++)); do
        if ((mib % 2)); then
            head -c 1048576 /dev/urandom
        else
            dd if="$work/text.tmp" bs=1M skip="$mib" count=1 status=none
        fi
    done >"$1"
    rm -f -- "$work/text.tmp"
}

# A folder of photos: JPEG files of noise, about 3 MB each.
make_photos() {
    mkdir -p "$1"
    local i
    for ((i = 0; i < photo_count; i++)); do
        if convert -version 2>/dev/null | grep -q ImageMagick; then
            convert -size 1440x1080 xc: +noise Random -quality 95 "$1/photo$i.jpg"
        else
            { printf 'P6\n1440 1080\n255\n'; head -c $((1440 * 1080 * 3)) /dev/urandom; } |
                cjpeg -quality 95 >"$1/photo$i.jpg"
        fi
    done
}
kbx_add_photos() { printf '%s\n' "$password" | "$kbx" add "$work/folder" "$work"/photos/*.jpg; }
age_photos() {
    local f
    for f in "$work"/photos/*.jpg; do age -r "$recipient" -o "$work/aged/${f##*/}.age" "$f"; done
}

# ratio: of the wall-clock times; cpu: of the CPU times (user and system), which a busy machine
# disturbs less. size: for age, how much larger the container is than the file; for the pipeline, the
# container's size over the pipeline's output.
row() { printf '%-8s %-6s %-8s %8s %8s %8s %8s %-9s %10s\n' "$@"; }
echo "kbx: $kbx ($("$kbx" --version)); ${size_mib} MiB, ${rounds} rounds; ratios are kbx / reference"
# A test build of kbx takes small limits for new format 002 keys from here, so that the noise
# of a long derivation does not swamp what is left after it is taken off; a release build keeps
# its limits, and the derivation is taken off all the same.
export KURABOX_TEST_KEY_LIMITS=${KURABOX_TEST_KEY_LIMITS:-1,8192}
read -r derivation_wall derivation_cpu < <(derivation_seconds)
echo "one key derivation of format 002 (taken off its times): ${derivation_wall} s, ${derivation_cpu} s of CPU"
echo
row data format work "kbx s" "ref s" "ratio" "cpu" "against" "size"

for kind in ${KBX_BENCH_KINDS-random text mixed}; do
    plain=$work/$kind.dat
    "make_$kind" "$plain"
    cat "$plain" >/dev/null
    for format in 1 2; do
        off_wall=0 off_cpu=0
        if ((format == 2)); then
            off_wall=$derivation_wall off_cpu=$derivation_cpu
        fi
        rm -f -- "$work/enc_age" "$work/enc_pigz" "$work/dec_age"
        for ((round = 1; round <= rounds; round++)); do
            if $have_age; then
                record "$work/enc_age" "kbx_encrypt $format $plain $work/c.kbxf" "age_encrypt $plain $work/c.age"
                record "$work/dec_age" "kbx_decrypt $work/c.kbxf $work/back.dat" "age_decrypt $work/c.age $work/age.out"
            fi
            if $have_pigz; then
                record "$work/enc_pigz" "kbx_encrypt $format $plain $work/c.kbxf" "pigz_encrypt $plain $work/c.pigz"
            fi
        done
        [[ -f $work/c.kbxf ]] || kbx_encrypt "$format" "$plain" "$work/c.kbxf" 2>>"$log"
        [[ -f $work/back.dat ]] || kbx_decrypt "$work/c.kbxf" "$work/back.dat" 2>>"$log"
        cmp -s "$plain" "$work/back.dat" || die "kbx gave back other bytes ($kind, format $format)"
        larger=$(awk -v c="$(size_of "$work/c.kbxf")" -v p="$bytes" 'BEGIN { printf "%+.3f%%", (c - p) * 100 / p }')
        for work_kind in enc_age enc_pigz dec_age; do
            [[ -s $work/$work_kind ]] || continue
            case $work_kind in
            enc_age) label=encrypt reference=age ;;
            enc_pigz) label=encrypt reference=pigz+ossl ;;
            dec_age) label=decrypt reference=age ;;
            esac
            k=$(awk '{ print $1 }' "$work/$work_kind" | median)
            r=$(awk '{ print $2 }' "$work/$work_kind" | median)
            q=$(while read -r a b _; do ratio "$a" "$b"; echo; done <"$work/$work_kind" | median)
            cpu=$(while read -r _ _ a b; do ratio "$a" "$b"; echo; done <"$work/$work_kind" | median)
            size=""
            [[ $work_kind == enc_age ]] && size=$larger
            [[ $work_kind == enc_pigz ]] && size="$(awk -v k="$(size_of "$work/c.kbxf")" -v p="$(size_of "$work/c.pigz")" 'BEGIN { printf "%.4f", k / p }')x"
            row "$kind" "00$format" "$label" "$k" "$r" "$q" "$cpu" "$reference" "$size"
        done
        rm -f -- "$work"/c.* "$work/back.dat" "$work/age.out"
    done
    rm -f -- "$plain"
done

if ((photo_count == 0)); then
    exit 0
fi
if ! $have_age || ! { convert -version 2>/dev/null | grep -q ImageMagick || have cjpeg; }; then
    echo
    echo "photos: skipped (needs age, and cjpeg or ImageMagick's convert)"
    exit 0
fi
make_photos "$work/photos"
cat "$work"/photos/* >/dev/null
photo_mib=$(du -sm "$work/photos" | awk '{ print $1 }')
off_wall=0 off_cpu=0
for ((round = 1; round <= rounds; round++)); do
    rm -rf -- "$work/folder" "$work/aged"
    mkdir -p "$work/folder" "$work/aged"
    record "$work/photos.times" kbx_add_photos age_photos
done
k=$(awk '{ print $1 }' "$work/photos.times" | median)
r=$(awk '{ print $2 }' "$work/photos.times" | median)
q=$(while read -r a b _; do ratio "$a" "$b"; echo; done <"$work/photos.times" | median)
cpu=$(while read -r _ _ a b; do ratio "$a" "$b"; echo; done <"$work/photos.times" | median)
echo
echo "photos: ${photo_count} JPEG files of noise, ${photo_mib} MiB; kbx add (001) against age -r on each file"
printf 'per file: kbx %.1f ms, age %.1f ms; ratio %s, cpu %s\n' \
    "$(awk -v t="$k" -v n="$photo_count" 'BEGIN { print t * 1000 / n }')" \
    "$(awk -v t="$r" -v n="$photo_count" 'BEGIN { print t * 1000 / n }')" "$q" "$cpu"
