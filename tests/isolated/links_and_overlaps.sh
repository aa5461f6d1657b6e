#!/bin/bash
# Runs links_and_overlaps.frk with Frelk (the first argument) in the current directory of the
# isolated sandbox: a tree that names links to a folder, a file, the root, a folder outside,
# itself and the current directory, to files not made yet, and folders nested in each other; then
# shows what is left, here and outside.
set -u
here=$(dirname "$0")
mkdir -p target/inner data/2024 data/backup up/in "$SANDBOX/outside/deep"
printf 'a\n' >target/a.txt
printf 'i\n' >target/inner/i.txt
printf 'report\n' >data/report.txt
printf 'jan\n' >data/2024/jan.txt
mkdir -p data/2024/q1
printf 'feb\n' >data/2024/q1/feb.txt
printf 'note\n' >data/backup/old-backup-note.txt
printf 'x\n' >up/in/x.txt
printf 'top\n' >up/top.txt
printf 'o\n' >"$SANDBOX/outside/o.txt"
printf 'd\n' >"$SANDBOX/outside/deep/d.txt"
ln -s target lnk
ln -s "$PWD/target" abslnk
ln -s "$SANDBOX/outside" outlnk
ln -s target/a.txt filelnk
ln -s / rootlnk
ln -s loop loop
ln -s . dotlnk
ln -s data datalnk
ln -s "$SANDBOX/outside" data/2024/out
mkdir -p mirror
ln -s ../target mirror/2024
mkdir -p copied
ln -s ../target copied/2024
ln -s gone-export.txt dangle-export
ln -s gone-copy.txt dangle-copy
ln -s gone-merge.txt dangle-merge
ln -s nodir/gone.txt dangle-nodir
FRELK_REGISTRY=$SANDBOX/registry "$1" -q @"$here/links_and_overlaps.frk"
echo "Frelk exit $?"
bash "$here/show-tree.sh" . "$SANDBOX/outside" | grep -v '^\./sentinel' | sed "s|$SANDBOX|\$SANDBOX|g"
