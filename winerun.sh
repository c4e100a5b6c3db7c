#!/usr/bin/env bash
# Runs one 64-bit Windows program under Wine in the project's prefix, with the
# Chinese locale (ANSI code page 936) that Penwell's users have.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$ROOT/.cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8
exec /usr/lib/wine/wine64 "$@"
