# The Wine runtime every Windows program of the project runs in: Wine 10 or newer with its Vulkan
# Direct3D renderer (Mesa's lavapipe as the Vulkan device). Older Wine never brings a child
# window's Direct3D picture to the X screen, and a view is a child window.
#
# A machine whose own Wine is 10 or newer uses it as it is. Otherwise the runtime is a Debian 13
# root made once with debootstrap at $ONDAVIX_WINE_ROOT, and each call enters it in a private mount
# namespace with the repository, the build folders and the X socket directory bound at the same
# paths: paths and the display work unchanged inside, and the mounts end with the call.

ONDAVIX_WINE_ROOT=${ONDAVIX_WINE_ROOT:-/var/cache/ondavix/wine-runtime}
# Raise when the package list or the recipe below changes: an older root is then rebuilt.
ONDAVIX_WINE_ROOT_RECIPE=1
ONDAVIX_WINE_ROOT_SUITE=trixie
ONDAVIX_WINE_ROOT_PACKAGES=(
  wine wine64 libvulkan1 mesa-vulkan-drivers libgl1-mesa-dri
  x11-utils xauth xdotool fonts-liberation
)

wine_runtime_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# True when the machine's own Wine is 10 or newer (then no root is needed).
system_wine_is_recent() {
  local version major
  version=$(wine64 --version 2>/dev/null || wine --version 2>/dev/null) || return 1
  major=$(sed -n 's/^wine-\([0-9]*\)\..*/\1/p' <<<"$version")
  [ -n "$major" ] && [ "$major" -ge 10 ]
}

wine_runtime_stamp() { echo "$ONDAVIX_WINE_ROOT/.ondavix-runtime"; }

wine_runtime_ready() {
  system_wine_is_recent && return 0
  [ "$(cat "$(wine_runtime_stamp)" 2>/dev/null)" = "recipe $ONDAVIX_WINE_ROOT_RECIPE" ] &&
    [ -x "$ONDAVIX_WINE_ROOT/usr/lib/wine/wine64" ] # a file of its own: /usr/bin/wine links into the root
}

# The mirror the machine's apt uses, so that the root comes from the same place.
debian_mirror() {
  local uri
  uri=$(grep -rhoE '^(URIs:|deb) +https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list \
    /etc/apt/sources.list.d/ 2>/dev/null | grep -oE 'https?://[^ ]+' | head -n 1)
  echo "${uri:-http://deb.debian.org/debian}"
}

# Makes the root (about 5 minutes and 1.3 GB). Runs as root; a half-made root from an interrupted
# run is thrown away and made again.
build_wine_runtime() {
  local root=$ONDAVIX_WINE_ROOT mirror
  mirror=$(debian_mirror)
  echo "wine runtime: making a Debian 13 root with Wine at $root (once; about 5 minutes)"
  rm -rf "$root"
  mkdir -p "$(dirname "$root")"
  debootstrap --variant=minbase --include=ca-certificates "$ONDAVIX_WINE_ROOT_SUITE" "$root" \
    "$mirror" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log"; echo "wine runtime: debootstrap failed"; return 1; }
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
  wine_runtime_exec_in_root sh -c "apt-get update -q && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends ${ONDAVIX_WINE_ROOT_PACKAGES[*]} && apt-get clean" \
    >"$root.packages.log" 2>&1 ||
    { tail -n 20 "$root.packages.log"; echo "wine runtime: installing Wine in the root failed"; return 1; }
  echo "recipe $ONDAVIX_WINE_ROOT_RECIPE" >"$(wine_runtime_stamp)"
  echo "wine runtime: ready ($(wine_runtime_exec wine --version))"
}

# Runs a command inside the root (or directly with a recent system Wine). The command sees the
# repository, the current folder, the build folder named by ONDAVIX_BUILD_DIR, /tmp/.X11-unix and,
# when set, the folders in ONDAVIX_WINE_BINDS (colon-separated) at their own paths. The
# environment passes through, with a PATH of the root's own.
wine_runtime_exec() {
  if system_wine_is_recent; then "$@"; return; fi
  wine_runtime_exec_in_root "$@"
}

wine_runtime_exec_in_root() {
  local root=$ONDAVIX_WINE_ROOT binds=("$wine_runtime_repo")
  [ -n "${ONDAVIX_BUILD_DIR:-}" ] && binds+=("$(realpath -m "$ONDAVIX_BUILD_DIR")")
  # The current folder (a build folder of CMake's, say), unless it would hide the root's own.
  case "$PWD" in
    /|/tmp|/tmp/.X11-unix|/usr|/usr/*|/etc|/etc/*|/var|/var/cache|/proc*|/dev*|/sys*|/bin*|/lib*|/sbin*) ;;
    "$root"|"$root"/*) ;;
    *) binds+=("$PWD") ;;
  esac
  local extra
  IFS=: read -ra extra <<<"${ONDAVIX_WINE_BINDS:-}"
  binds+=("${extra[@]}")
  [ -d "$root/usr" ] || { echo "wine runtime: no root at $root (run tools/setup)" >&2; return 127; }
  # unshare without --fork execs the shell in place: a signal to this process reaches the program.
  ONDAVIX_ROOT="$root" PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
    exec_in_namespace "${binds[@]}" -- "$@"
}

exec_in_namespace() {
  unshare -m --propagation private /bin/bash -c '
    root=$ONDAVIX_ROOT
    binds=()
    while [ "$1" != -- ]; do binds+=("$1"); shift; done
    shift
    mount -t proc proc "$root/proc" &&
      mount --rbind /dev "$root/dev" &&
      mount --rbind /sys "$root/sys" || exit 125
    [ -f /etc/resolv.conf ] && mount --bind /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
    if [ -d /tmp/.X11-unix ]; then
      mkdir -p "$root/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" || exit 125
    fi
    for dir in "${binds[@]}"; do
      [ -n "$dir" ] && [ -d "$dir" ] || continue
      mkdir -p "$root$dir" && mount --bind "$dir" "$root$dir" || exit 125
    done
    cwd=$PWD
    exec chroot "$root" /bin/sh -c "cd \"\$0\" 2>/dev/null || cd /; exec \"\$@\"" "$cwd" "$@"
  ' ondavix-runtime "$@"
}
