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
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${args[@]}" >"$dir.configure.log" 2>&1 ||
    { mkdir -p build; cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j 2 2>&1 | tail -n 30
  return "${PIPESTATUS[0]}"
}

# --- used by tools/demo -----------------------------------------------------------------------

# The Wine program loader for a build width. 64-bit programs go to wine64 directly: the wine
# front script prefers the 32-bit loader, which a machine without 32-bit support cannot start.
wine_loader() {
  local width=$1
  if [ "$width" = win64 ]; then
    if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; return 0; fi
    command -v wine64 || command -v wine || { echo "wine is not installed" >&2; return 1; }
    return 0
  fi
  if ! wine --version >/dev/null 2>&1; then
    echo "this machine cannot start 32-bit Wine (no 32-bit program support)" >&2; return 1
  fi
  command -v wine
}

# Configures build/<width> (or $ONDAVIX_BUILD_DIR) when needed and builds the given targets only.
build_targets() {
  local width=$1; shift
  local dir=${ONDAVIX_BUILD_DIR:-build/$width}
  if [ ! -f "$dir/build.ninja" ]; then
    mkdir -p "$(dirname "$dir")"
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-$width.cmake" >"$dir.configure.log" 2>&1 ||
      { cat "$dir.configure.log"; return 1; }
  fi
  cmake --build "$dir" -j 2 --target "$@" 2>&1 | tail -n 20
  return "${PIPESTATUS[0]}"
}

# Everything the demo loads: the program, the view library and the three BASS libraries.
build_demo() {
  local width=$1
  local dist="$here/dist/$width"
  local missing=0
  for file in Quellmoor.exe Ondavix.dll bass.dll bassmix.dll basswasapi.dll; do
    [ -f "$dist/$file" ] || missing=1
  done
  # Always let ninja decide: it rebuilds only what changed.
  echo "== build: demo ($width)" >&2
  build_targets "$width" Quellmoor Ondavix bass bassmix basswasapi >&2 || return 1
  [ $missing -eq 0 ] || for file in Quellmoor.exe Ondavix.dll bass.dll bassmix.dll basswasapi.dll; do
    [ -f "$dist/$file" ] || { echo "missing after the build: $dist/$file" >&2; return 1; }
  done
}

# An Xvfb of our own on the first free display from :110 on, so that nothing else on a shared
# virtual display ends up in a screenshot. Sets DISPLAY and ONDAVIX_PRIVATE_XVFB.
ONDAVIX_PRIVATE_XVFB=""
start_private_display() {
  local n
  for n in $(seq 110 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    ONDAVIX_PRIVATE_XVFB=$!
    local _
    for _ in $(seq 50); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=":$n"; return 0; fi
      sleep 0.1
    done
    kill "$ONDAVIX_PRIVATE_XVFB" 2>/dev/null
    ONDAVIX_PRIVATE_XVFB=""
  done
  echo "no virtual display could be started" >&2
  return 1
}

stop_private_display() {
  if [ -n "$ONDAVIX_PRIVATE_XVFB" ]; then
    kill "$ONDAVIX_PRIVATE_XVFB" 2>/dev/null
    wait "$ONDAVIX_PRIVATE_XVFB" 2>/dev/null
    ONDAVIX_PRIVATE_XVFB=""
  fi
}

# Like ensure_wine_prefix, for a prefix of the caller's choice and with the 64-bit loader.
ensure_wine_prefix_at() {
  export WINEPREFIX=$1
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== wine: creating the prefix $WINEPREFIX" >&2
    mkdir -p "$WINEPREFIX"
    "$(wine_loader win64)" wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
}

# True when this machine can start 32-bit Windows programs (some virtual machines refuse 32-bit
# x86 code, which leaves wine32 unable to start).
can_run_win32() {
  /usr/lib/wine/wine --version >/dev/null 2>&1
}
