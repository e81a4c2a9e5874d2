# Free Pascal for Windows programs, from Debian's own packages. Debian's x86_64 compiler writes
# 64-bit Windows programs once it has a Windows run-time library, and a compiler for i386 built from
# the same sources writes 32-bit ones; Debian ships neither, so both are made once from the packaged
# sources into $ONDAVIX_FPC_CACHE:
#
#   bin/fpc-win64 ARGS...   the packaged ppcx64 with the win64 units (-Twin64)
#   bin/fpc-win32 ARGS...   bin/ppcross386 (runs here, writes i386 code) with the win32 units
#
# The units of each target: the run-time library (System, SysUtils, Classes, Windows, Messages,
# DynLibs, Math, ...) and the packages in ONDAVIX_FPC_UNIT_PACKAGES (StrUtils, Variants,
# Generics.Collections, fpcunit and what these need).
#
# Both compilers write Windows programs with their internal assembler and linker: no binutils of
# the targets are needed.

ONDAVIX_FPC_VERSION=3.2.2
ONDAVIX_FPC_CACHE=${ONDAVIX_FPC_CACHE:-/var/cache/ondavix/fpc-$ONDAVIX_FPC_VERSION}
# Raise when the recipe below changes: an older cache is then made again.
ONDAVIX_FPC_RECIPE=1
# Packages of the sources' packages/ folder built for both targets, each after those it needs.
ONDAVIX_FPC_UNIT_PACKAGES=(rtl-objpas rtl-generics hash paszlib fcl-base fcl-xml libtar fcl-fpcunit)
ONDAVIX_FPC_PACKAGES=(
  "fp-compiler-$ONDAVIX_FPC_VERSION" "fp-units-rtl-$ONDAVIX_FPC_VERSION"
  "fp-utils-$ONDAVIX_FPC_VERSION" # fpcmake: the sources come with Makefile.fpc only
  "fp-units-base-$ONDAVIX_FPC_VERSION" # fpmkunit, which builds the packages
  "fpc-source-$ONDAVIX_FPC_VERSION" make
)

fpc_windows_stamp() { echo "$ONDAVIX_FPC_CACHE/.ondavix-fpc"; }

fpc_windows_stamp_text() {
  printf 'recipe %s\nfpc %s\npackages %s\n' "$ONDAVIX_FPC_RECIPE" \
    "$(dpkg-query -W -f='${Version}' "fp-compiler-$ONDAVIX_FPC_VERSION" 2>/dev/null)" \
    "${ONDAVIX_FPC_UNIT_PACKAGES[*]}"
}

fpc_windows_ready() {
  [ "$(cat "$(fpc_windows_stamp)" 2>/dev/null)" = "$(fpc_windows_stamp_text)" ] &&
    [ -x "$ONDAVIX_FPC_CACHE/bin/fpc-win64" ] && [ -x "$ONDAVIX_FPC_CACHE/bin/fpc-win32" ]
}

# Installs the packages that are missing and makes the cache unless a complete one is there.
ensure_fpc_windows() {
  if fpc_windows_ready; then
    echo "fpc: Windows targets present at $ONDAVIX_FPC_CACHE"
    return 0
  fi
  local p missing=() started
  for p in "${ONDAVIX_FPC_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    [ "$(id -u)" -eq 0 ] || { echo "fpc: missing ${missing[*]} (install them as root)"; return 1; }
    started=$(date +%s)
    echo "fpc: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" ||
      { apt-get update -q && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"; } || return 1
    echo "fpc: packages installed in $(($(date +%s) - started)) s"
  fi
  # One build at a time: work trees that find the cache missing together would each remove the
  # other's half-made one. The one that waited finds the cache ready.
  mkdir -p "$(dirname "$ONDAVIX_FPC_CACHE")" || return 1
  (
    flock 8 || exit 1
    if fpc_windows_ready; then
      echo "fpc: Windows targets made meanwhile at $ONDAVIX_FPC_CACHE"
    else
      build_fpc_windows
    fi
  ) 8>"$ONDAVIX_FPC_CACHE.lock"
}

# Runs one build phase (a command or a function) quietly into LOG, saying how long it took or how
# it failed.
fpc_windows_phase() {
  local name=$1 log=$2 started=$(date +%s)
  shift 2
  # At low priority: the build shares the machine with test runs.
  if ! (renice -n 15 -p "$BASHPID" >/dev/null; "$@") >"$log" 2>&1; then
    tail -n 20 "$log"
    echo "fpc: $name failed (log: $log)"
    return 1
  fi
  echo "fpc: $name: $(($(date +%s) - started)) s"
}

# Makes the cache in a folder beside it and moves it into place when complete, so that an
# interrupted run leaves nothing that looks ready; that folder is thrown away by the next run.
build_fpc_windows() {
  local cache=$ONDAVIX_FPC_CACHE work=$ONDAVIX_FPC_CACHE.building
  local sources=/usr/share/fpcsrc/$ONDAVIX_FPC_VERSION
  local messages=/usr/lib/x86_64-linux-gnu/fpc/$ONDAVIX_FPC_VERSION/msg/errore.msg
  local started=$(date +%s) host_compiler cpu
  host_compiler=$(command -v "ppcx64-$ONDAVIX_FPC_VERSION" || command -v ppcx64) ||
    { echo "fpc: no ppcx64 (fp-compiler-$ONDAVIX_FPC_VERSION)"; return 1; }
  [ -d "$sources/rtl" ] && [ -d "$sources/compiler" ] ||
    { echo "fpc: no sources at $sources (fpc-source-$ONDAVIX_FPC_VERSION)"; return 1; }
  echo "fpc: making the win64 and win32 targets at $cache (once; two to six minutes)"
  rm -rf "$work" "$cache"
  mkdir -p "$work/src" "$work/bin" "$work/logs" || return 1
  fpc_windows_phase "sources copied" "$work/logs/copy.log" \
    cp -r "$sources/rtl" "$sources/compiler" "$work/src/" || return 1
  # The packaged sources hold Pascal files and Makefile.fpc only. Two other inputs of the build:
  # each processor's makefile.cpu, which lists the include files the system unit depends on, and
  # the compiler's English messages, which the compiler package installs beside itself.
  for cpu in x86_64 i386; do
    [ -f "$work/src/rtl/$cpu/makefile.cpu" ] ||
      printf 'CPUINCNAMES=$(notdir $(wildcard $(PROCINC)/*.inc))\n' >"$work/src/rtl/$cpu/makefile.cpu"
  done
  mkdir -p "$work/src/compiler/msg"
  [ -f "$work/src/compiler/msg/errore.msg" ] || cp "$messages" "$work/src/compiler/msg/" ||
    { echo "fpc: no $messages (fp-compiler-$ONDAVIX_FPC_VERSION)"; return 1; }

  fpc_windows_phase "Makefiles" "$work/logs/fpcmake.log" sh -c \
    'cd "$1/rtl" && fpcmake -q -r -Tlinux,win64,win32 && cd "$1/compiler" && fpcmake -q -r -Tlinux' \
    fpcmake "$work/src" || return 1
  fpc_windows_phase "win64 run-time library" "$work/logs/rtl-win64.log" \
    make -j1 -C "$work/src/rtl/win64" FPC="$host_compiler" OS_TARGET=win64 CPU_TARGET=x86_64 all ||
    return 1
  fpc_windows_phase "i386 compiler" "$work/logs/ppcross386.log" \
    make -j1 -C "$work/src/compiler" FPC="$host_compiler" PPC_TARGET=i386 compiler || return 1
  cp "$work/src/compiler/ppc386" "$work/bin/ppcross386" || return 1
  fpc_windows_phase "win32 run-time library" "$work/logs/rtl-win32.log" \
    make -j1 -C "$work/src/rtl/win32" FPC="$work/bin/ppcross386" OS_TARGET=win32 CPU_TARGET=i386 all ||
    return 1

  local target
  for target in x86_64-win64 i386-win32; do
    mkdir -p "$work/units/$target" &&
      cp -r "$work/src/rtl/units/$target" "$work/units/$target/rtl" || return 1
    # What fpmake looks for to take an installed package made by a Makefile as a dependency.
    printf '[package]\nname=rtl\nversion=%s\n' "$ONDAVIX_FPC_VERSION" >"$work/units/$target/rtl/Package.fpc"
  done
  fpc_windows_phase "packages (${ONDAVIX_FPC_UNIT_PACKAGES[*]})" "$work/logs/packages.log" \
    fpc_windows_unit_packages "$sources/packages" "$work" "$host_compiler" || return 1
  fpc_windows_wrapper "$work/bin/fpc-win64" "$host_compiler" win64 x86_64-win64
  fpc_windows_wrapper "$work/bin/fpc-win32" '$root/bin/ppcross386' win32 i386-win32
  rm -rf "$work/src"
  fpc_windows_stamp_text >"$work/.ondavix-fpc"
  mv "$work" "$cache" || return 1
  echo "fpc: ready in $(($(date +%s) - started)) s ($(du -sh "$cache" | cut -f1) at $cache)"
}

# Builds and installs each package with its own fpmake (a program for this machine, made with the
# machine's own units) into the cache WORK, for both targets.
fpc_windows_unit_packages() {
  local sources=$1 work=$2 host_compiler=$3 package target os cpu compiler
  mkdir -p "$work/src/packages"
  for package in "${ONDAVIX_FPC_UNIT_PACKAGES[@]}"; do
    echo "== $package"
    cp -r "$sources/$package" "$work/src/packages/" || return 1
    # EventLog's message resource is not among the packaged sources: fcl-base installs without it
    # (a program that uses EventLog does not link).
    [ "$package" = fcl-base ] && sed -i '/fclel\.res/d' "$work/src/packages/$package/fpmake.pp"
    (cd "$work/src/packages/$package" && "$host_compiler" -vew fpmake.pp) || return 1
    for target in x86_64-win64 i386-win32; do
      cpu=${target%-*} os=${target#*-} compiler=$host_compiler
      [ "$cpu" = i386 ] && compiler=$work/bin/ppcross386
      (cd "$work/src/packages/$package" && ./fpmake install -n "--os=$os" "--cpu=$cpu" \
        "--compiler=$compiler" "--globalunitdir=$work" "--baseinstalldir=$work" \
        "--unitinstalldir=$work/units/$target/$package" -T 1) || return 1
    done
  done
}

# A compiler command for one Windows target that finds its units wherever the cache lies. -n: the
# machine's /etc/fpc.cfg names the Linux units and Linux linker options.
fpc_windows_wrapper() {
  local file=$1 compiler=$2 os=$3 target=$4
  cat >"$file" <<EOF
#!/bin/sh
# Free Pascal for $os programs (made by tools/lib/fpc.sh).
root=\$(cd "\$(dirname "\$0")/.." && pwd)
exec "$compiler" -n -T$os "-Fu\$root/units/$target/*" "\$@"
EOF
  chmod +x "$file"
}
