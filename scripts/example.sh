#!/usr/bin/env bash
# Builds the converters and runs Pelvaro on the bundled example font metrics,
# in a fresh directory, then shows what it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target pelvaro tarnisk molvent brisvaj fenwopt >/dev/null
work=$(mktemp -d)
cp examples/times.afm "$work/"
(cd "$work" && "$OLDPWD/build/programs/pelvaro" times.afm </dev/null)
echo
for f in "$work"/times.stx "$work"/times.sub "$work"/times.rls; do
  echo "== $(basename "$f") ($(wc -c <"$f") bytes)"
  od -An -c "$f" | head -20
done
rm -rf "$work"
