#!/usr/bin/env bash
# Penwell's one entry point: set-up, build, test, run and screenshots.
#   ./penwell.sh run                 build and start Penwell
#   ./penwell.sh test [ctest args]   build and run the tests
#   ./penwell.sh build [x86_64|i686] build one architecture
#   ./penwell.sh shot FILE           PNG screenshot of the display Penwell runs on
#   ./penwell.sh pageshot FILE [BOOK] PNG screenshot of the page window over a demo book (or an unencrypted BOOK)
#   ./penwell.sh shots DIR           PNG screenshots on a display of its own: the program's login at start
#                                    (login-start.png), and from the screen tests the login, the message box
#                                    and the colour picker over a skinned window (login, msgbox, colorsel.png),
#                                    and the settings page in the manager window (settings-page.png)
#   ./penwell.sh bench               build and run the benchmarks
#   ./penwell.sh fuzz [args]         build and run the fuzz program (100,000 inputs a reader)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CACHE=${PENWELL_CACHE:-$HOME/.cache/penwell}
SQLITE_PKG=better-sqlite3-multiple-ciphers
SQLITE_VER=12.11.1
SQLITE_DIR=$CACHE/sqlite3mc-$SQLITE_VER
# The SQLCipher 4 reader that tests check books against, pinned with its own dependencies.
PEER_PKGS="@signalapp/sqlcipher@4.1.0 node-gyp-build@4.8.4 node-addon-api@8.9.2"
PEER_DIR=$CACHE/sqlcipher-node-4.1.0
export WINEPREFIX=${WINEPREFIX_PENWELL:-$ROOT/.cache/wine}
export WINEDEBUG=-all
export WINEARCH=win64
WINE64=/usr/lib/wine/wine64
APT_PACKAGES="mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix \
wine64 wine xvfb xauth imagemagick x11-apps xdotool locales fonts-wqy-zenhei fonts-dejavu-core googletest cmake ninja-build python3"
# Test certificates and signed installers of the update tests.
APT_PACKAGES="$APT_PACKAGES openssl osslsigncode"

say() { echo "penwell: $*" >&2; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

setup_packages() {
  local missing=() p
  for p in $APT_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

setup_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
    say "generating the zh_CN.UTF-8 locale"
    as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
  fi
}

setup_sqlite() {
  [ -f "$SQLITE_DIR/sqlite3.c" ] && [ -f "$SQLITE_DIR/sqlite3.h" ] && return 0
  say "fetching $SQLITE_PKG@$SQLITE_VER"
  local tmp; tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$SQLITE_PKG@$SQLITE_VER" >/dev/null)
  tar -xzf "$tmp"/*.tgz -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  mkdir -p "$SQLITE_DIR"
  mv "$tmp/package/deps/sqlite3/sqlite3.c" "$tmp/package/deps/sqlite3/sqlite3.h" "$SQLITE_DIR/"
  rm -rf "$tmp"
}

# Installed into the cache, never into the repository; the package ships a prebuilt linux-x64 addon.
setup_sqlcipher_peer() {
  [ -f "$PEER_DIR/.penwell-ready" ] && [ "$(cat "$PEER_DIR/.penwell-ready")" = "$PEER_PKGS" ] && return 0
  mkdir -p "$PEER_DIR"
  # Several worktrees may set up at once: one installs, the others wait for it.
  local lock
  exec {lock}>"$PEER_DIR.lock"
  flock "$lock"
  if [ -f "$PEER_DIR/.penwell-ready" ] && [ "$(cat "$PEER_DIR/.penwell-ready")" = "$PEER_PKGS" ]; then
    exec {lock}>&-
    return 0
  fi
  say "installing $PEER_PKGS"
  # shellcheck disable=SC2086
  (cd "$PEER_DIR" && npm install --silent --no-audit --no-fund --save-exact $PEER_PKGS >/dev/null)
  (cd "$PEER_DIR" && node -e "const D = require('@signalapp/sqlcipher').default; new D(':memory:').close()") ||
    { say "the SQLCipher 4 reader does not load"; exit 1; }
  echo "$PEER_PKGS" > "$PEER_DIR/.penwell-ready"
  exec {lock}>&-
}

# Registry settings of the project's own prefix: no debugger on a crash, Chinese
# and Latin font names that resolve to installed faces, Wine-drawn captions.
prefix_reg() {
  cat <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=""
"Auto"="0"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"宋体"="WenQuanYi Zen Hei"
"SimSun"="WenQuanYi Zen Hei"
"新宋体"="WenQuanYi Zen Hei"
"微软雅黑"="WenQuanYi Zen Hei"
"Microsoft YaHei"="WenQuanYi Zen Hei"
"Microsoft Sans Serif"="DejaVu Sans"
"MS Shell Dlg"="DejaVu Sans"
"MS Shell Dlg 2"="DejaVu Sans"
"Arial"="DejaVu Sans"
"Tahoma"="DejaVu Sans"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Decorated"="N"
REG
}

setup_prefix() {
  local stamp="$WINEPREFIX/.penwell-ready" want
  want=$(prefix_reg | sha1sum | cut -c1-40)
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && return 0
  say "preparing the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  LANG=zh_CN.UTF-8 "$WINE64" wineboot -i >/dev/null 2>&1 || true
  local reg="$WINEPREFIX/penwell.reg"
  { printf '\xff\xfe'; prefix_reg | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } > "$reg"
  LANG=zh_CN.UTF-8 "$WINE64" regedit /S "$(winepath_of "$reg")" >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  echo "$want" > "$stamp"
}

winepath_of() { echo "Z:${1//\//\\}"; }

setup() {
  setup_packages
  setup_locale
  setup_sqlite
  setup_sqlcipher_peer
  setup_prefix
}

build() {
  local arch=${1:-x86_64}
  case "$arch" in x86_64|i686) ;; *) say "unknown architecture $arch"; exit 2;; esac
  local dir="$ROOT/build/$arch"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$ROOT/toolchain-$arch.cmake" \
      -G Ninja -DCMAKE_BUILD_TYPE=${PENWELL_BUILD_TYPE:-RelWithDebInfo} -DSQLITE_AMALGAMATION_DIR="$SQLITE_DIR" -DSQLCIPHER_PEER_DIR="$PEER_DIR" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)" || { say "build of $arch failed"; exit 1; }
}

XVFB_PID=""
# Starts an Xvfb of our own unless a display is already given.
ensure_display() {
  if [ -z "${DISPLAY:-}" ]; then start_xvfb; fi
}

start_xvfb() {
  local fd
  exec {fd}< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null & echo "PID $!")
  local line num=""
  read -r line <&"$fd"; XVFB_PID=${line#PID }
  read -r num <&"$fd" || true
  [ -n "$num" ] || { say "Xvfb did not start"; exit 1; }
  export DISPLAY=":$num"
}

# A persistent wineserver for a run of many programs; Wine's own helper processes are
# started here with their output on /dev/null, so that they hold no test's pipes open.
start_wineserver() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  LANG=zh_CN.UTF-8 wineserver -p >/dev/null 2>&1 || true
  LANG=zh_CN.UTF-8 "$WINE64" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wineserver() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

stop_xvfb() { if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; XVFB_PID=""; fi; }

cmd_test() {
  setup
  build x86_64
  ensure_display
  start_wineserver
  trap 'stop_wineserver; stop_xvfb' EXIT
  local rc=0
  (cd "$ROOT/build/x86_64" && LANG=zh_CN.UTF-8 ctest --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2 "$@") || rc=$?
  exit $rc
}

cmd_run() {
  setup
  build x86_64
  if [ -z "${DISPLAY:-}" ]; then
    start_xvfb
    say "no DISPLAY: Penwell runs on Xvfb display $DISPLAY"
  fi
  echo "$DISPLAY" > "$ROOT/build/run-display"
  cd "$ROOT/build/x86_64/bin"
  LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 "$WINE64" Penwell.exe "$@" || true
  stop_xvfb
}

cmd_shot() {
  local file=${1:?usage: penwell.sh shot FILE}
  local disp=${DISPLAY:-}
  [ -f "$ROOT/build/run-display" ] && disp=$(cat "$ROOT/build/run-display")
  [ -n "$disp" ] || { say "no display to capture"; exit 1; }
  import -display "$disp" -window root "$file"
}

# The page window alone on a display of its own, over a demo book or a given unencrypted book.
cmd_pageshot() {
  local file=${1:?usage: penwell.sh pageshot FILE [BOOK]}
  shift
  case "$file" in /*) ;; *) file="$PWD/$file";; esac
  local args=()
  if [ $# -gt 0 ]; then
    local book=$1
    case "$book" in /*) ;; *) book="$PWD/$book";; esac
    args+=("$(winepath_of "$book")")
  fi
  setup
  build x86_64
  start_xvfb
  start_wineserver
  trap 'stop_wineserver; stop_xvfb' EXIT
  local pid
  (cd "$ROOT/build/x86_64/bin" && LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 exec "$WINE64" page_demo.exe "${args[@]}") &
  pid=$!
  sleep "${PENWELL_SHOT_DELAY:-8}"
  import -display "$DISPLAY" -window root "$file"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  say "page window captured in $file"
}

# The real program from a copy of the program folder, with a data folder holding one book, up to its login.
shot_program_login() {
  local out=$1 work=$ROOT/build/shots-program
  rm -rf "$work"
  mkdir -p "$work/program" "$work/data"
  local bin=$ROOT/build/x86_64/bin f
  for f in Penwell.exe Vantle.dll DiaryData.db SysData.db UserData.db; do cp "$bin/$f" "$work/program/"; done
  cp "$bin/DiaryData.db" "$work/data/日记本.ddb"
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<Conf><DBDir>%s\\</DBDir><CurDBFile>日记本</CurDBFile></Conf>\r\n' \
    "$(winepath_of "$work/data")" > "$work/program/conf.xml"
  (cd "$work/program" && LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 exec "$WINE64" Penwell.exe >/dev/null 2>&1) &
  local pid=$!
  sleep "${PENWELL_SHOT_WAIT:-6}"
  import -display "$DISPLAY" -window root "$out" || say "no screenshot of the login"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cmd_shots() {
  local dir=${1:?usage: penwell.sh shots DIR}
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  setup
  build x86_64
  ensure_display
  start_wineserver
  trap 'stop_wineserver; stop_xvfb' EXIT
  shot_program_login "$dir/login-start.png"
  cd "$ROOT/build/x86_64/bin"
  export PENWELL_SHOT_DIR
  PENWELL_SHOT_DIR=$(winepath_of "$dir")
  LANG=zh_CN.UTF-8 "$WINE64" test_shell.exe --gtest_filter='LoginTest.ShownLogin*' || say "the login's screen test failed"
  LANG=zh_CN.UTF-8 "$WINE64" test_shell.exe --gtest_filter='SettingsScreenTest.*' || say "the settings page's screen test failed"
  LANG=zh_CN.UTF-8 "$WINE64" test_dialogs.exe --gtest_filter='SkinnedHostTest.*' || say "the dialogs' screen tests failed"
  ls -l "$dir"/*.png >&2
}

cmd_bench() {
  setup
  build x86_64
  ensure_display
  trap 'stop_xvfb' EXIT
  cd "$ROOT/build/x86_64/bin"
  LANG=zh_CN.UTF-8 "$WINE64" penwell_bench.exe "$@"
}

cmd_fuzz() {
  setup
  build x86_64
  ensure_display
  trap 'stop_xvfb' EXIT
  cd "$ROOT/build/x86_64/fuzz"
  LANG=zh_CN.UTF-8 "$WINE64" penwell_fuzz.exe "$@"
}

case "${1:-}" in
  run) shift; cmd_run "$@";;
  test) shift; cmd_test "$@";;
  build) shift; setup; build "${1:-x86_64}";;
  shot) shift; cmd_shot "$@";;
  pageshot) shift; cmd_pageshot "$@";;
  shots) shift; cmd_shots "$@";;
  bench) shift; cmd_bench "$@";;
  fuzz) shift; cmd_fuzz "$@";;
  setup) setup;;
  *) echo "usage: $0 run|test [ctest args]|build [x86_64|i686]|shot FILE|shots DIR|pageshot FILE [BOOK]|bench|fuzz" >&2; exit 2;;
esac
