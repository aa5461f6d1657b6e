#!/bin/bash
# Runs a command where a faulty removal or write can reach only a folder of its own, and compares
# what it writes with an expected text.
#
#   run-isolated.sh SANDBOX EXPECTED COMMAND
#
# The command (a bash command line) runs in a private mount namespace in which every mount is
# read-only, with a fresh file system in memory at SANDBOX as the one writable place. Before it
# runs, a write to the root directory, to SANDBOX's parent and to the temporary directories must
# fail; when one does not, nothing runs and the test fails. SANDBOX holds the file "sentinel"
# and the folder "cwd" with a "sentinel" of its own; the command starts in SANDBOX/cwd, with
# SANDBOX in its environment. Its standard output, then "exit N" and one line per sentinel
# ("kept" or "removed"), must equal EXPECTED. Exit 77 (skipped) where no such namespace can be
# made (not root, or no unshare).
set -u

if [ "${1:-}" = "--inside" ]; then
    shift
    sandbox=$1 command=$3
    # Every mount of this namespace becomes read-only; the namespace is private, so the mounts
    # of the machine stay as they are.
    sed -e 's/^[^ ]* [^ ]* [^ ]* [^ ]* \([^ ]*\) .*/\1/' -e 's/\\040/ /g' /proc/self/mountinfo |
        while IFS= read -r point; do
            mount -o remount,bind,ro "$point" 2>/dev/null
        done
    for place in / "$(dirname "$sandbox")" /tmp /var/tmp /dev/shm; do
        probe="$place/.isolation-probe-$$"
        if (: >"$probe") 2>/dev/null; then
            rm -f "$probe"
            echo "isolation failed: $place can still be written" >&2
            exit 1
        fi
    done
    mount -t tmpfs -o size=64m,mode=0755 isolated-sandbox "$sandbox" || exit 1
    mkdir "$sandbox/cwd"
    echo keep >"$sandbox/sentinel"
    echo keep >"$sandbox/cwd/sentinel"
    cd "$sandbox/cwd" || exit 1
    export SANDBOX=$sandbox
    bash -c "$command"
    echo "exit $?"
    for sentinel in "$sandbox/sentinel" "$sandbox/cwd/sentinel"; do
        if [ -f "$sentinel" ]; then state=kept; else state=removed; fi
        echo "${sentinel#"$sandbox"/} $state"
    done
    exit 0
fi

if [ $# -ne 3 ]; then
    echo "usage: $0 SANDBOX EXPECTED COMMAND" >&2
    exit 2
fi
sandbox=$(realpath -m "$1") expected=$2 command=$3
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null ||
    ! unshare --mount --propagation private true 2>/dev/null; then
    echo "skipped: a private mount namespace needs root and unshare" >&2
    exit 77
fi
mkdir -p "$sandbox"
actual=$(unshare --mount --propagation private bash "$0" --inside "$sandbox" "$expected" "$command")
status=$?
if [ $status -ne 0 ]; then
    echo "$actual"
    exit $status
fi
if ! diff -u "$expected" <(printf '%s\n' "$actual"); then
    echo "output differs from $expected" >&2
    exit 1
fi
