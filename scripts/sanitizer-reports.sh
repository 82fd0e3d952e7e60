#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints every report the sanitizer build's tests left in BUILD_DIR/sanitizer-reports and fails
# when there is one: a report in a program started by a test does not always fail that test.
set -euo pipefail
dir="${1:?carpeta de la compilación con sanitizadores}/sanitizer-reports"
shopt -s nullglob
reports=("$dir"/report.*)
if ((${#reports[@]} == 0)); then
    echo "Sanitizadores: ningún informe."
    exit 0
fi
for r in "${reports[@]}"; do
    echo "=== $r"
    cat "$r"
done
echo "Sanitizadores: ${#reports[@]} informe(s) en $dir." >&2
exit 1
