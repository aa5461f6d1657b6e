#!/bin/bash
# Runs ftp_links.frk with Frelk (the first argument) against an FTP server on loopback whose
# root is the folder "served" of the isolated sandbox, with symbolic links in it: to a folder,
# to the served root (by a relative and by an absolute name), to a file, to itself, to a folder
# outside, and one inside a tree; then shows what is left, served and outside.
set -u
here=$(dirname "$0")
mkdir -p served/deep/a/b served/empty served/sub "$SANDBOX/outside/deep"
printf 'keep\n' >served/keep.txt
printf 'c\n' >served/deep/a/b/c.txt
printf 'o\n' >"$SANDBOX/outside/o.txt"
printf 'd\n' >"$SANDBOX/outside/deep/d.txt"
mkdir -p served/tree/inner
printf 't\n' >served/tree/inner/t.txt
ln -s .. served/sub/up
ln -s "$PWD/served" served/rootlink
ln -s deep served/dirlink
ln -s keep.txt served/filelink
ln -s loop served/loop
ln -s "$SANDBOX/outside" served/outlink
ln -s ../../deep served/tree/inner/back
/usr/bin/python3 "$here/../network/ftp_server.py" served >ftp.out 2>ftp.err &
server=$!
for _ in $(seq 600); do
    grep -q READY ftp.out && break
    sleep 0.1
done
sed -n 's/^READY //p' ftp.out >ftp.port
FRELK_REGISTRY=$SANDBOX/registry "$1" -q @"$here/ftp_links.frk"
echo "Frelk exit $?"
kill "$server"
wait "$server" 2>/dev/null
bash "$here/show-tree.sh" served "$SANDBOX/outside" | sed "s|$SANDBOX|\$SANDBOX|g"
