#!/bin/bash
# Proves that the engine still behaves exactly as a given commit: builds
# varnex-type of that commit and of the current working tree, and compares
# their `--trace` output byte for byte, for every keyboard type that both
# builds know (jola, acip, and ewts and tcrc where both have them; jola and
# acip also with --tibetan-digits where both have it), on
#   - the prose streams of bench/typing_streams.h,
#   - seeded random keys: printable US-keyboard characters and newline, evenly
#     drawn, and a second mix weighted towards ACIP's letters and signs with
#     held keys (runs of one key) that fill the syllable context,
#   - where both builds read {BS} as a Backspace press: keys of the second mix
#     with Backspace presses between them (undo-LAYOUT).
#
#   scripts/compare-traces.sh COMMIT
#   VARNEX_TRACE_KEYS   random keys per layout and mix (default 100000)
#   VARNEX_TRACE_SEED   first seed (default 1)
#   VARNEX_TRACE_WITHOUT  characters left out of the random keys, to show
#                       that only keys containing them differ after a change
#                       of what they type (say '[]\')
#
# The base build is kept in build/trace-base/HASH, so later runs against the
# same commit only rebuild the current tree. Exits 1 on the first difference,
# after printing where it is.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ $# -eq 1 ] || { echo "usage: scripts/compare-traces.sh COMMIT" >&2; exit 2; }
keys=${VARNEX_TRACE_KEYS:-100000}
seed=${VARNEX_TRACE_SEED:-1}
commit=$(git rev-parse --verify "$1^{commit}")
jobs=$(nproc)

base=build/trace-base/$commit
if [ ! -x "$base/build/tools/varnex-type" ]; then
  echo "building varnex-type of ${commit:0:12} in $base"
  rm -rf "$base"
  mkdir -p "$base/src"
  git archive "$commit" | tar -x -C "$base/src"
  cmake -S "$base/src" -B "$base/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARNEX_BUILD_TESTS=OFF >"$base/configure.log"
  cmake --build "$base/build" --target varnex-type -j "$jobs" >"$base/build.log"
fi
echo "building varnex-type of the working tree"
cmake --preset native >/dev/null
cmake --build --preset native --target varnex-type >/dev/null

old=$base/build/tools/varnex-type
new=build/native/tools/varnex-type
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inputs: the prose streams as the benchmarks type them, and the random keys.
python3 - "$work" "$keys" "$seed" "${VARNEX_TRACE_WITHOUT:-}" <<'EOF'
import random, re, sys
from pathlib import Path

work, keys, seed, without = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
header = Path("bench/typing_streams.h").read_text()
for name, file in (("kJolaProse", "prose-jola"), ("kAcipProse", "prose-acip"),
                   ("kEwtsProse", "prose-ewts"), ("kTcrcProse", "prose-tcrc")):
    found = re.search(name + r"\[\] =\n(.*?);\n", header, re.S)
    if not found:
        continue
    body = found.group(1)
    text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', body))
    # The TCRC stream's tabs (Shift+Space) have no key in varnex-type: a space.
    (work / file).write_text(text.encode().decode("unicode_escape").replace("\t", " "))

printable = [chr(c) for c in range(0x20, 0x7F) if chr(c) not in without] + ["\n"]
# ACIP's token letters, the signs with rules of their own and a few others.
weighted = [c for c in "kgcjtdnpbmwzyrlshaiueovSTDNIHM'\"-\\+/ " if c not in without] * 3 + printable

def uniform(rng):
    return "".join(rng.choice(printable) for _ in range(keys))

def held(rng):
    out = []
    while len(out) < keys:
        c = rng.choice(weighted)
        # Mostly single keys; sometimes a held key, long enough to fill the
        # 97-unit context.
        out.extend(c * (rng.randint(2, 130) if rng.random() < 0.01 else 1))
    return "".join(out[:keys])

def undo(rng):
    # Keys with Backspace presses between them, mostly one, sometimes a run
    # that goes back past the syllable's start.
    out = []
    while len(out) < keys:
        if rng.random() < 0.12:
            out.extend(["{BS}"] * (rng.randint(2, 12) if rng.random() < 0.1 else 1))
        else:
            out.append(rng.choice(weighted))
    return "".join(out[:keys])

def write(name, text):
    # Plain, and in the key notation, where a brace key is a doubled brace
    # and only {BS} is a name.
    (work / name).write_text(text)
    notation = "".join("{BS}" if part == "{BS}" else part.replace("{", "{{").replace("}", "}}")
                       for part in re.split(r"(\{BS\})", text))
    (work / (name + ".notation")).write_text(notation)

for prose in list(work.glob("prose-*")):
    write(prose.name, prose.read_text())
for layout_seed, layout in enumerate(("jola", "acip", "ewts", "tcrc")):
    rng = random.Random(seed * 10 + layout_seed)
    write(f"uniform-{layout}", uniform(rng))
    write(f"held-{layout}", held(rng))
    write(f"undo-{layout}", undo(rng))
EOF

# A build that reads the key notation ({{ for a brace) gets its form.
input_of() {  # build name
  if "$1" --help 2>&1 | grep -q '{{'; then echo "$work/$2.notation"; else echo "$work/$2"; fi
}

compare() {  # layout input [option]
  "$old" --trace --layout "$1" ${3:-} <"$(input_of "$old" "$2")" >"$work/old.trace"
  "$new" --trace --layout "$1" ${3:-} <"$(input_of "$new" "$2")" >"$work/new.trace"
  local lines
  lines=$(wc -l <"$work/old.trace")
  if ! cmp -s "$work/old.trace" "$work/new.trace"; then
    echo "DIFFERENT: $2, --layout $1 ${3:-}($lines keys); first differing lines:"
    diff "$work/old.trace" "$work/new.trace" | head -10 | cut -c1-160
    exit 1
  fi
  # How often the context was full shows that the held keys reached its end.
  full=$(awk -F'\t' 'split($4, units, " ") == 97 { ++full } END { print full + 0 }' "$work/new.trace")
  printf 'identical  %-12s --layout %-4s %-16s %7d keys, %5d with a full context\n' "$2" "$1" \
    "${3:-}" "$lines" "$full"
  total=$((total + lines))
}

total=0
echo "base ${commit:0:12} ($(git log -1 --format=%s "$commit" | cut -c1-60))"
echo "against the working tree of $(git rev-parse --short HEAD)$([ -z "$(git status --porcelain)" ] || echo ' with changes')"
layouts=(jola acip)
for layout in ewts tcrc; do
  if "$old" --layout $layout x >/dev/null 2>&1 && "$new" --layout $layout x >/dev/null 2>&1; then
    layouts+=($layout)
  fi
done
for layout in "${layouts[@]}"; do
  for prose in "$work"/prose-*; do
    case $prose in *.notation) continue ;; esac
    compare "$layout" "$(basename "$prose")"
  done
  compare "$layout" "uniform-$layout"
  compare "$layout" "held-$layout"
done
if "$old" --tibetan-digits x >/dev/null 2>&1 && "$new" --tibetan-digits x >/dev/null 2>&1; then
  for layout in jola acip; do
    compare "$layout" "uniform-$layout" --tibetan-digits
    compare "$layout" "held-$layout" --tibetan-digits
  done
fi
# Backspace that undoes the last key, where both builds read {BS} as one.
if "$old" --help 2>&1 | grep -q '{BS}' && "$new" --help 2>&1 | grep -q '{BS}'; then
  for layout in "${layouts[@]}"; do compare "$layout" "undo-$layout"; done
  if "$old" --tibetan-digits x >/dev/null 2>&1; then
    for layout in jola acip; do compare "$layout" "undo-$layout" --tibetan-digits; done
  fi
fi
echo "all traces identical: $total keys"
