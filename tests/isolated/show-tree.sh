#!/bin/bash
# Prints every entry under the folders given, sorted: a file with its contents, a symbolic link
# with where it leads, a directory by its name; so that a comparison shows a file that was
# removed, changed or added, byte for byte.
for folder in "$@"; do
    find "$folder" -mindepth 1 | LC_ALL=C sort | while IFS= read -r entry; do
        if [ -L "$entry" ]; then
            echo "$entry -> $(readlink "$entry")"
        elif [ -d "$entry" ]; then
            echo "$entry/"
        else
            echo "$entry: $(od -An -c "$entry" | tr -s ' ' | sed 's/^ //')"
        fi
    done
done
