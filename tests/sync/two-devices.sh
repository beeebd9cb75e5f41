#!/usr/bin/env bash
# One encrypted folder kept alike on two devices by a real sync engine (two Syncthing instances
# on this machine, each with a home of its own, talking over 127.0.0.1 only: no discovery, no
# relays, no NAT traversal, no usage reports, no upgrades). Device A adds files with kbx and B
# lists them; both add a file at once and both list both; then both edit the same file while B
# keeps its connection to A paused: once they meet again, both edits are on both devices and
# readable there, the losing side kept by the sync engine as a conflict copy.
#
# Usage: two-devices.sh KBX. Ends within about two minutes, stopping both instances however it
# ends.
set -euo pipefail

kbx=$(realpath "$1")
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

password='Sync-pass1'
folder_id=kbx-folder
export LC_ALL=C.UTF-8 LANGUAGE=en

fail() {
    echo "FAIL: $*" >&2
    for device in a b; do
        echo "--- $device: folder status and files" >&2
        rest "$device" GET "/rest/db/status?folder=$folder_id" >&2 || true
        if [ -n "${memo:-}" ]; then
            rest "$device" GET "/rest/db/file?folder=$folder_id&file=$memo" >&2 || true
        fi
        ls -la --time-style=full-iso "$work/$device/folder" >&2 || true
    done
    for device in a b; do
        echo "--- syncthing log of $device (last lines)" >&2
        tail -n 30 "$work/$device/log" >&2 || true
    done
    exit 1
}

# A port nothing listens on.
free_port() {
    local port
    for _ in $(seq 1 100); do
        port=$((20000 + RANDOM % 30000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return
        fi
    done
    fail "no free port"
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        if [ "$SECONDS" -ge "$end" ]; then
            return 1
        fi
        sleep 0.5
    done
}

rest() { # device method path [body]
    local device=$1 method=$2 path=$3 body=${4:-}
    local port key
    port=$(cat "$work/$device/gui-port")
    key=$(cat "$work/$device/api-key")
    curl -fsS --max-time 10 -X "$method" -H "X-API-Key: $key" ${body:+-H "Content-Type: application/json" -d "$body"} \
        "http://127.0.0.1:$port$path"
}

for device in a b; do
    mkdir -p "$work/$device/folder/.stfolder" "$work/$device/cache"
    syncthing generate --home="$work/$device/config" --no-default-folder >/dev/null 2>&1 ||
        fail "syncthing generate"
    syncthing --home="$work/$device/config" --device-id >"$work/$device/id"
    free_port >"$work/$device/sync-port"
    free_port >"$work/$device/gui-port"
    head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$work/$device/api-key"
done

device_entry() { # device
    printf '    <device id="%s" name="%s" compression="metadata" introducer="false">\n' \
        "$(cat "$work/$1/id")" "$1"
    printf '        <address>tcp://127.0.0.1:%s</address>\n' "$(cat "$work/$1/sync-port")"
    printf '        <autoAcceptFolders>false</autoAcceptFolders>\n    </device>\n'
}

for device in a b; do
    cat >"$work/$device/config/config.xml" <<EOF
<configuration version="36">
    <folder id="$folder_id" label="$folder_id" path="$work/$device/folder" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <device id="$(cat "$work/a/id")"></device>
        <device id="$(cat "$work/b/id")"></device>
        <minDiskFree unit="%">0</minDiskFree>
        <markerName>.stfolder</markerName>
        <!-- Written out: a setting missing from this file counts as 0, which keeps no conflict copy. -->
        <maxConflicts>10</maxConflicts>
    </folder>
$(device_entry a)
$(device_entry b)
    <gui enabled="true" tls="false">
        <address>127.0.0.1:$(cat "$work/$device/gui-port")</address>
        <apikey>$(cat "$work/$device/api-key")</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:$(cat "$work/$device/sync-port")</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <crashReportingEnabled>false</crashReportingEnabled>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
    </options>
</configuration>
EOF
    STNODEFAULTFOLDER=1 STNOUPGRADE=1 timeout 150 syncthing serve --home="$work/$device/config" --no-browser \
        --no-restart --no-upgrade --logfile="$work/$device/log" >/dev/null 2>&1 &
    pids+=($!)
done
for device in a b; do
    wait_for 30 rest "$device" GET /rest/system/ping >/dev/null 2>&1 || fail "device $device did not start"
done

# kbx on one device, with that device's own cache for its index.
kbx_on() { # device args...
    local device=$1
    shift
    XDG_CACHE_HOME="$work/$device/cache" "$kbx" "$@"
}

containers() { # device: the encrypted files of its folder, by name
    (cd "$work/$1/folder" && find . -maxdepth 1 -name '*.kbxf' -printf '%f\n' | sort)
}

same_containers() {
    [ -n "$(containers a)" ] && [ "$(containers a)" = "$(containers b)" ]
}

# A adds two files; B receives them and lists them under their names.
mkdir -p "$work/plain"
printf 'first version\n' >"$work/plain/memo.txt"
head -c 200000 /dev/urandom >"$work/plain/photo.jpg"
memo=$(echo "$password" | kbx_on a add "$work/a/folder" "$work/plain/memo.txt") || fail "kbx add on a"
memo=$(basename "$memo")
echo "$password" | kbx_on a add "$work/a/folder" "$work/plain/photo.jpg" >/dev/null || fail "kbx add on a"
rest a POST "/rest/db/scan?folder=$folder_id" >/dev/null || true
wait_for 60 same_containers || fail "b did not receive a's files"
listing=$(echo "$password" | kbx_on b ls "$work/b/folder") || fail "kbx ls on b"
for name in memo.txt photo.jpg; do
    grep -q "$name" <<<"$listing" || fail "kbx ls on b does not list $name: $listing"
done

# Both add a file at the same moment: each device lists both, since what kbx and the window
# know of a folder's names is kept on each machine and read again from the files.
printf 'from a\n' >"$work/plain/a.txt"
printf 'from b\n' >"$work/plain/b.txt"
echo "$password" | kbx_on a add "$work/a/folder" "$work/plain/a.txt" >/dev/null || fail "kbx add a.txt on a"
echo "$password" | kbx_on b add "$work/b/folder" "$work/plain/b.txt" >/dev/null || fail "kbx add b.txt on b"
rest a POST "/rest/db/scan?folder=$folder_id" >/dev/null || true
rest b POST "/rest/db/scan?folder=$folder_id" >/dev/null || true
both_have_four() {
    same_containers && [ "$(containers a | wc -l)" -eq 4 ]
}
wait_for 60 both_have_four || fail "the files added at the same time did not reach both devices"
for device in a b; do
    listing=$(echo "$password" | kbx_on "$device" ls "$work/$device/folder") || fail "kbx ls on $device"
    for name in memo.txt photo.jpg a.txt b.txt; do
        grep -q "$name" <<<"$listing" || fail "kbx ls on $device does not list $name: $listing"
    done
done

# Both devices edit memo.txt while they cannot reach each other: b pauses its connection to a.
connected() { # device other: whether the device is connected to the other one now
    rest "$1" GET /rest/system/connections | tr -d ' \n' |
        grep -q "\"$(cat "$work/$2/id")\":{[^}]*\"connected\":true"
}
sequence_of() { # device: the number of the last change its side of the folder recorded
    rest "$1" GET "/rest/db/status?folder=$folder_id" | tr -d ' \n' | sed -n 's/.*"sequence":\([0-9]*\).*/\1/p'
}
sequence_above() { # device number
    [ "$(sequence_of "$1")" -gt "$2" ]
}
edit_on() { # device text: writes memo.txt anew there and waits until the device has taken the change in
    local before
    before=$(sequence_of "$1")
    printf 'first version\n%s\n' "$2" >"$work/plain/memo.txt"
    echo "$password" | kbx_on "$1" add --force "$work/$1/folder" "$work/plain/memo.txt" >/dev/null || fail "edit on $1"
    rest "$1" POST "/rest/db/scan?folder=$folder_id" >/dev/null || fail "scanning $1"
    wait_for 20 sequence_above "$1" "$before" || fail "$1 did not take in its own edit"
}
rest b PATCH "/rest/config/devices/$(cat "$work/a/id")" '{"paused": true}' >/dev/null || fail "pausing a on b"
apart() { ! connected b a; }
wait_for 20 apart || fail "b is still connected to a"
edit_on a "edited on a"
sleep 1 # the later edit wins; the other is kept as the conflict copy
edit_on b "edited on b"
rest b PATCH "/rest/config/devices/$(cat "$work/a/id")" '{"paused": false}' >/dev/null || fail "resuming a on b"

has_conflict_copies() {
    same_containers && containers a | grep -q 'sync-conflict'
}
wait_for 60 has_conflict_copies || fail "no conflict copy on both devices: a: $(containers a | tr '\n' ' ') b: $(containers b | tr '\n' ' ')"

# Both edits are on both devices, each in an encrypted file the folder's password opens.
for device in a b; do
    edits=""
    while read -r container; do
        out="$work/$device/out-$container"
        mkdir -p "$out"
        echo "$password" | kbx_on "$device" decrypt "$work/$device/folder/$container" "$out" >/dev/null ||
            fail "kbx decrypt $container on $device"
        if [ -f "$out/memo.txt" ]; then
            edits+="$(tail -n 1 "$out/memo.txt");"
        fi
    done < <(containers "$device")
    for edit in "edited on a" "edited on b"; do
        grep -q "$edit" <<<"$edits" || fail "$device lacks the edit '$edit' (has: $edits)"
    done
done

# kbx shows the losing side as the conflict copy it is, and restores both sides.
for device in a b; do
    listing=$(echo "$password" | kbx_on "$device" ls "$work/$device/folder") || fail "kbx ls on $device"
    grep -q 'memo.txt (conflict .*conflict' <<<"$listing" || fail "kbx ls on $device shows no conflict copy: $listing"
    restored="$work/$device/restored"
    echo "$password" | kbx_on "$device" extract "$work/$device/folder" "$restored" >/dev/null ||
        fail "kbx extract on $device"
    both=$(cat "$restored"/memo.txt*)
    for edit in "edited on a" "edited on b"; do
        grep -q "$edit" <<<"$both" || fail "extract on $device lacks the edit '$edit'"
    done
done

echo "two devices: both edits kept and readable on both"
