# Shared by tools/test and tools/demo: set-up checks, the virtual display, the Wine prefix and the
# three build configurations.

ensure_setup() {
  local missing=0
  for tool in cmake ninja x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix wine Xvfb xauth; do
    command -v "$tool" >/dev/null 2>&1 || missing=1
  done
  [ -d /usr/src/googletest ] || missing=1
  [ -e /usr/lib/wine/wine ] || [ -e /usr/lib/i386-linux-gnu/wine/i386-windows/kernel32.dll ] || missing=1
  dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 || missing=1
  /usr/lib/wine/wine --version >/dev/null 2>&1 || missing=1
  if [ $missing -eq 1 ]; then
    echo "== setup: something is missing, running tools/setup"
    tools/setup || { echo "setup failed"; return 1; }
  fi
}

# Xvfb on :99 unless a display is reachable already; GL for Mesa's llvmpipe comes with it.
ONDAVIX_OWN_XVFB=""
start_virtual_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  export DISPLAY=:99
  if [ -e /tmp/.X11-unix/X99 ] && pgrep -f "Xvfb :99" >/dev/null; then return 0; fi
  rm -f /tmp/.X99-lock /tmp/.X11-unix/X99
  Xvfb :99 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  ONDAVIX_OWN_XVFB=$!
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X99 ] && return 0; sleep 0.1; done
  echo "Xvfb did not start"; return 1
}

stop_virtual_display() {
  if [ -n "$ONDAVIX_OWN_XVFB" ]; then
    WINEPREFIX="$here/build/wineprefix" wineserver -k >/dev/null 2>&1
    kill "$ONDAVIX_OWN_XVFB" 2>/dev/null
    wait "$ONDAVIX_OWN_XVFB" 2>/dev/null
    ONDAVIX_OWN_XVFB=""
  fi
}

ensure_wine_prefix() {
  export WINEPREFIX="$here/build/wineprefix"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== wine: creating the prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
}

build_config() {
  local config=$1 dir="build/$1" args=()
  mkdir -p build
  case "$config" in
    win64) args=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-win64.cmake") ;;
    win32) args=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-win32.cmake") ;;
  esac
  echo "== build: $config"
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" >"$dir.configure.log" 2>&1 ||
    { mkdir -p build; cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j 2 2>&1 | tail -n 30
  return "${PIPESTATUS[0]}"
}
