#!/usr/bin/env bash
# The bash completion (data/completion/linefit) as bash-completion runs it: each row is the
# words typed before the cursor and the completions expected, in a directory of files.
#   completion_check.sh COMPLETION_FILE
# Exits 77 (skipped) when bash-completion is missing (scripts/setup --tests installs it).
set -uo pipefail
completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[[ -f /usr/share/bash-completion/bash_completion ]] || {
  echo "skipped: bash-completion is missing"
  exit 77
}
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"
# Outside a real completion, compopt cannot change the options; nothing here checks them.
compopt() { :; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch points.csv plot.png notes.txt
mkdir runs

failed=0
# The words as bash splits the line at COMP_WORDBREAKS ("--format=" is three words).
check() {
  local expected=$1
  shift
  COMP_WORDS=(linefit "$@")
  COMP_CWORD=$(($# ))
  COMP_LINE="linefit $*"
  COMP_LINE=${COMP_LINE// = /=}
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _linefit linefit "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=
  [[ ${#COMPREPLY[@]} -gt 0 ]] && got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [[ "$got" != "$expected" ]]; then
    echo "FAIL: 'linefit $*': got '$got', expected '$expected'"
    failed=1
  else
    echo "ok: 'linefit $*' -> $got"
  fi
}
check "--batch " --ba
check "--format= " --batch --fo
check "captions " --batch --format = c
check "captions json tsv values " --batch --format = ""
check "json " --batch --format j
check "--decimal-comma --decimal-point " --batch --dec
check "--delimiter= " --batch --deli
check "space " --batch --delimiter = s
check "--merge " --mer
check "--partial " --batch --par
check "--residuals " --batch --res
check "--weights= " --batch --wei
check "" --batch --y-errors ""
check "notes.txt plot.png points.csv runs " --batch ""
check "points.csv " --batch po
check "plot.png runs " --batch --plot ""
check "" --batch --columns ""
exit $failed
