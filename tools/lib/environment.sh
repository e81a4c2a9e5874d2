# Shared by tools/test and tools/demo: set-up checks, the virtual display, the Wine prefix and the
# three build configurations.

source "$here/tools/lib/wine-runtime.sh"
source "$here/tools/lib/dxvk.sh"
source "$here/tools/lib/fpc.sh"

# Everything a build, a test or the fuzzer uses; anything missing runs tools/setup, and a setup that
# still leaves something missing stops the run (a missing tool is never a silent skip).
ensure_setup() {
  missing_setup() {
    local tool missing=()
    for tool in cmake ninja g++ clang x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix \
      x86_64-w64-mingw32-objdump debootstrap Xvfb xauth xdpyinfo xwininfo xdotool import convert sox \
      llvm-dlltool llvm-nm llvm-readobj zip unzip mcs mono; do
      command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    [ -d /usr/src/googletest ] || missing+=(googletest)
    fpc_windows_ready || missing+=("Free Pascal for Windows")
    wine_runtime_ready || missing+=("Wine runtime")
    wine_runtime_ready && ! dxvk_ready && missing+=(DXVK)
    echo "${missing[*]}"
  }
  local missing
  missing=$(missing_setup)
  [ -z "$missing" ] && return 0
  echo "== setup: missing: $missing; running tools/setup"
  "$here/tools/setup" || { echo "setup failed"; return 1; }
  missing=$(missing_setup)
  [ -z "$missing" ] || { echo "setup: still missing after tools/setup: $missing"; return 1; }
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
    WINEPREFIX="$here/build/wineprefix" "$here/tools/wine-run" --tool wineserver -k >/dev/null 2>&1
    kill "$ONDAVIX_OWN_XVFB" 2>/dev/null
    wait "$ONDAVIX_OWN_XVFB" 2>/dev/null
    ONDAVIX_OWN_XVFB=""
  fi
}

# A PulseAudio server in the Wine runtime with a null sink ("ondavix_null") and no hardware: Wine's
# audio devices go through it, and the sink's monitor is a record device that hears what is played
# into the sink. Started once; a call that finds it running leaves it alone. Sets
# ONDAVIX_OWN_SOUND when it started the server.
ONDAVIX_OWN_SOUND=""
start_sound_server() {
  local state
  state=$("$here/tools/wine-run" --tool sh -c '
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR" || exit 1
    if pactl info >/dev/null 2>&1; then echo running; exit 0; fi
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load="module-null-sink sink_name=ondavix_null" \
      --load=module-native-protocol-unix --log-target="file:$XDG_RUNTIME_DIR/pulseaudio.log" >/dev/null 2>&1
    for _ in $(seq 50); do
      if pactl info >/dev/null 2>&1; then echo started; exit 0; fi
      sleep 0.1
    done
    exit 1')
  case "$state" in
    started) ONDAVIX_OWN_SOUND=1 ;;
    running) ;;
    *) echo "sound server: PulseAudio did not start"; return 1 ;;
  esac
}

stop_sound_server() {
  [ -n "$ONDAVIX_OWN_SOUND" ] || return 0
  "$here/tools/wine-run" --tool sh -c 'pulseaudio -k' >/dev/null 2>&1
  ONDAVIX_OWN_SOUND=""
}

ensure_wine_prefix() {
  ensure_wine_prefix_at "$here/build/wineprefix"
}

# Creates a Wine prefix once, checked: a prefix that did not come up stops the caller here instead
# of failing the first test that needs it.
ensure_wine_prefix_at() {
  export WINEPREFIX=$1
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  echo "== wine: creating the prefix $WINEPREFIX" >&2
  mkdir -p "$WINEPREFIX"
  local log="$WINEPREFIX.create.log"
  if ! "$here/tools/wine-run" --tool wineboot -i >"$log" 2>&1 ||
    ! "$here/tools/wine-run" --tool wineserver -w >>"$log" 2>&1 ||
    [ ! -f "$WINEPREFIX/system.reg" ]; then
    cat "$log" >&2
    echo "wine: the prefix $WINEPREFIX could not be created" >&2
    rm -rf "$WINEPREFIX"
    return 1
  fi
}

build_config() {
  local config=$1 dir="build/$1" source="$here" args=()
  mkdir -p build
  case "$config" in
    tsan) args=(-DONDAVIX_TSAN=ON) ;;
    fuzz) source="$here/tests/fuzz"; args=(-DCMAKE_CXX_COMPILER=clang++) ;;
    win64) args=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-win64.cmake") ;;
    win32) args=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-win32.cmake") ;;
  esac
  echo "== build: $config"
  cmake -S "$source" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${args[@]}" >"$dir.configure.log" 2>&1 ||
    { mkdir -p build; cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j 2 2>&1 | tail -n 30
  return "${PIPESTATUS[0]}"
}

# --- used by tools/demo -----------------------------------------------------------------------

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

# True when 32-bit Windows programs can run: these machines refuse 32-bit x86 code, so they run in
# the emulated machine of tools/win32-run, whose image tools/setup makes.
can_run_win32() {
  source "$here/tools/lib/win32-guest.sh"
  win32_guest_ready && command -v qemu-system-x86_64 >/dev/null 2>&1
}
