# Sourced by every script: where things are, and how progress and failure are told.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export TALMORA_CACHE=${TALMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/talmora}
# Links to the cached results of the recipes, under names that do not change with a recipe.
deps=$root/build/deps

say() { printf '==> %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2 && exit 1; }

is_preset() { [[ ${1:-} =~ ^(win32|win64|linux-asan|linux-tsan|linux-release|linux-fuzz)$ ]]; }

# quietly WHAT COMMAND...: shows the command's output only when it fails.
quietly() {
    local what=$1 log status=0
    log=$(mktemp)
    "${@:2}" >"$log" 2>&1 || status=$?
    ((status == 0)) || tail -n 60 "$log" >&2
    ((status == 0)) || die "$what failed; its whole log is $log"
    rm "$log"
}
