#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line at the head of every source file of the project that lacks it (C++,
# CMake, shell, Python), after a "#!" line. Run from the repository's root, with no argument
# for every tracked file or with the files and folders to cover; files already marked are left
# as they are, so it can be run again after a merge. --check lists the files without it and
# fails when there is any.
set -euo pipefail
readonly LINE="SPDX-License-Identifier: GPL-3.0-or-later"
check=false
if [ "${1:-}" = "--check" ]; then
    check=true
    shift
fi
missing=0
while IFS= read -r -d '' file; do
    case "$file" in
    third_party/*) continue ;;
    *.cpp | *.h) comment="// $LINE" ;;
    *CMakeLists.txt | *.cmake | *.cmake.in | *.sh | *.py | Makefile | .ci/run) comment="# $LINE" ;;
    *) continue ;;
    esac
    head -n 3 "$file" | grep -q "$LINE" && continue
    if $check; then
        echo "$file"
        missing=1
        continue
    fi
    if head -n 1 "$file" | grep -q '^#!'; then
        sed -i "1a $comment" "$file"
    else
        sed -i "1i $comment" "$file"
    fi
done < <(git ls-files -z -- "$@")
exit $missing
