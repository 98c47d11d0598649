#!/usr/bin/env bash
# The house rules a build does not catch, checked before building:
#  1. No engine folder includes a Qt header, except engine/output/qt (the windows and the
#     page outputs over Qt). Every offending line is listed.
#  2. The C++ files a change touches are formatted with the repository's .clang-format
#     (clang-format --dry-run -Werror).
#
#   scripts/check-house.sh            format-check the files of the last commit
#   scripts/check-house.sh BASE       format-check the files changed since BASE's merge
#                                     base with HEAD (git diff BASE...HEAD), e.g. origin/main
#
# Without BASE the files of the last commit are checked: CI runs on a fresh clone with one
# branch, where the last commit is the change under test and no other base is known. A
# commit whose parent is not in the clone (a shallow clone of depth 1) counts every file it
# holds as changed. Files deleted by the change are skipped. Outside a git checkout (a tree
# copied with git archive) there is no change to look at, and the format check is skipped
# with a notice.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

qt_includes=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q|qt)' engine \
  --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
  | grep -v '^engine/output/qt/' || true)
if [ -n "$qt_includes" ]; then
  echo "check-house: Qt headers included in the engine outside engine/output/qt:" >&2
  echo "$qt_includes" >&2
  status=1
fi

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-house: not a git checkout, formatting not checked" >&2
  exit $status
fi
if [ $# -gt 0 ]; then
  changed=$(git diff --name-only --diff-filter=d "$1...HEAD")
elif git rev-parse --verify --quiet HEAD~1 >/dev/null; then
  changed=$(git diff --name-only --diff-filter=d HEAD~1 HEAD)
else
  changed=$(git diff-tree --root --no-commit-id --name-only -r --diff-filter=d HEAD)
fi
files=()
while IFS= read -r f; do
  case "$f" in
    *.h | *.hpp | *.cpp | *.cc) [ -f "$f" ] && files+=("$f") ;;
  esac
done <<<"$changed"
if [ ${#files[@]} -gt 0 ]; then
  command -v clang-format >/dev/null || { echo "check-house: clang-format is missing" >&2; exit 1; }
  unformatted=()
  for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
  done
  if [ ${#unformatted[@]} -gt 0 ]; then
    echo "check-house: not formatted as .clang-format asks (clang-format -i FILE):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    status=1
  fi
fi
exit $status
