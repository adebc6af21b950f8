#!/bin/bash
# Runs a cross-built test program under Wine for ctest. Now and then Wine fails to start a
# program at all: it exits at once having printed nothing, where every test program prints its
# banner first thing. Only that case is started once more (and said on stderr); any run that
# printed something keeps its exit code, so a failing or crashing test still fails.
set -u
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    wine "$@" >"$out" 2>"$err"
    status=$?
    if ((status == 0)) || [[ -s "$out" || -s "$err" ]]; then
        break
    fi
    echo "wine_start: $1 exited with $status before printing anything (attempt $attempt)" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
