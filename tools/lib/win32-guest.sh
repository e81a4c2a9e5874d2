# The emulated machine that runs the 32-bit Windows programs. These machines refuse 32-bit x86 code
# (their kernel has 32-bit emulation switched off), so a 32-bit Wine cannot start on them; a guest
# under qemu-system-x86_64 (TCG, no KVM) runs its own kernel, which allows it.
#
# The guest's image is a Debian 13 root with Wine 10 for 64 and 32 bits (wine32:i386), Mesa for both
# architectures and Xvfb, made once with debootstrap from Debian's packages and kept at
# $ONDAVIX_WIN32_GUEST (outside any work tree):
#   root.img     ext4 image of the root (mke2fs -d, no loop mount), with a ready Wine prefix at
#                /opt/ondavix/prefix made inside the guest (about 140 s under TCG: once, here)
#   vmlinuz, initrd.img   the root's kernel, booted directly by qemu
#   recipe       "recipe N" once everything above is complete
# A running guest never writes its image (the disk is a qemu snapshot): every boot starts from the
# same prefix, and several guests may run at once.
#
# Needs wine-runtime.sh (debian_mirror, exec_in_namespace) sourced first.

ONDAVIX_WIN32_GUEST=${ONDAVIX_WIN32_GUEST:-/var/cache/ondavix/win32-guest}
# Raise when the package list, the image's init or the prefix recipe changes: an older image is
# then made again.
ONDAVIX_WIN32_GUEST_RECIPE=2
ONDAVIX_WIN32_GUEST_SUITE=trixie
ONDAVIX_WIN32_GUEST_PACKAGES=(
  linux-image-amd64 mount util-linux kmod procps
  wine wine64 wine32:i386 xvfb xauth x11-utils fonts-liberation
  xdotool # the input tests' real click through the guest's X server
)
# Wanted by Wine's 32-bit and 64-bit halves alike (X, GL, Vulkan on Mesa, TLS, D-Bus).
ONDAVIX_WIN32_GUEST_BOTH_ARCHS=(
  libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1 libxrandr2 libxrender1 libxxf86vm1
  libgl1 libegl1 libglx-mesa0 libgl1-mesa-dri libgnutls30t64 libdbus-1-3 libvulkan1
  mesa-vulkan-drivers libfreetype6
)
ONDAVIX_WIN32_GUEST_IMAGE_SIZE=8G

win32_guest_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

win32_guest_ready() {
  local dir=$ONDAVIX_WIN32_GUEST
  [ "$(cat "$dir/recipe" 2>/dev/null)" = "recipe $ONDAVIX_WIN32_GUEST_RECIPE" ] &&
    [ -s "$dir/root.img" ] && [ -s "$dir/vmlinuz" ] && [ -s "$dir/initrd.img" ]
}

# Makes the image in a fresh folder next to the final one and moves it into place only when the
# prefix has been made: an interrupted build never looks ready. Runs as root; about 15 minutes.
build_win32_guest() {
  local dir=$ONDAVIX_WIN32_GUEST new="$ONDAVIX_WIN32_GUEST.new" started
  started=$(date +%s)
  echo "win32 guest: making the image at $dir (once; about 15 to 20 minutes)"
  local root="$new/root" log="$new/build.log"
  # A root whose packages went in completely is kept by a build that failed later on.
  if [ "$(cat "$new/packages.done" 2>/dev/null)" = "recipe $ONDAVIX_WIN32_GUEST_RECIPE" ] && [ -d "$root/usr" ]; then
    echo "win32 guest: reusing the root of an earlier, unfinished build"
  else
    make_win32_guest_root "$new" || return 1
  fi
  echo "win32 guest: root ready after $(($(date +%s) - started)) s"

  install -m 755 "$win32_guest_lib/win32-guest-init" "$root/sbin/ondavix-guest-init" || return 1
  local kernel initrd
  kernel=$(ls "$root"/boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)
  initrd=$(ls "$root"/boot/initrd.img-* 2>/dev/null | sort -V | tail -n 1)
  [ -n "$kernel" ] && [ -n "$initrd" ] || { echo "win32 guest: no kernel or initrd in $root/boot"; return 1; }
  cp "$kernel" "$new/vmlinuz" && cp "$initrd" "$new/initrd.img" || return 1

  nice -n 19 mke2fs -q -F -t ext4 -L ondavix-guest -d "$root" "$new/root.img" \
    "$ONDAVIX_WIN32_GUEST_IMAGE_SIZE" >"$new/mke2fs.log" 2>&1 ||
    { cat "$new/mke2fs.log"; echo "win32 guest: mke2fs failed"; return 1; }
  echo "win32 guest: image made after $(($(date +%s) - started)) s"

  # The prefix is made by the guest itself, in the image (the only boot that writes it).
  local prefix_started
  prefix_started=$(date +%s)
  echo "win32 guest: making the Wine prefix inside the guest (about 2 to 5 minutes)"
  win32_guest_boot "$new" "$new/prepare" prepare "" ||
    { echo "win32 guest: the guest did not start"; return 1; }
  win32_guest_wait_exit "$new/prepare" 900 ||
    { tail -n 30 "$new/prepare/console.log"; echo "win32 guest: making the prefix did not finish"; return 1; }
  grep -a 'ondavix-guest: prefix ready' "$new/prepare/console.log" ||
    { tail -n 30 "$new/prepare/console.log"; echo "win32 guest: the prefix was not made"; return 1; }
  echo "win32 guest: prefix boot took $(($(date +%s) - prefix_started)) s"

  echo "recipe $ONDAVIX_WIN32_GUEST_RECIPE" >"$new/recipe"
  rm -rf "$root" "$new/packages.done"
  rm -rf "$dir" && mv "$new" "$dir" ||
    { echo "win32 guest: cannot move the image to $dir"; return 1; }
  echo "win32 guest: ready after $(($(date +%s) - started)) s"
}

# Boots a guest of the image in IMAGE_DIR in the background. STATE_DIR becomes its control folder
# (shared as /run/ondavix-ctl: the guest's main script, the queue, console.log, qemu.pid). MODE is
# prepare (writes the image) or serve (the image stays as it is). SHARES: host folders, colon-
# separated, shared at their own paths.
win32_guest_boot() {
  local image=$1 state=$2 mode=$3 shares=$4
  mkdir -p "$state/queue" || return 1
  rm -f "$state/ready" "$state/stop" "$state/qemu.pid"
  install -m 644 "$win32_guest_lib/win32-guest-main" "$state/guest-main" || return 1
  local args=() list="ctl:/run/ondavix-ctl" n=0 dir
  local snapshot=on
  [ "$mode" = prepare ] && snapshot=off
  local dirs
  IFS=: read -ra dirs <<<"$shares"
  for dir in "${dirs[@]}"; do
    [ -n "$dir" ] || continue
    [ -d "$dir" ] || { echo "win32 guest: no folder $dir to share" >&2; return 1; }
    case "$dir" in *[[:space:],:]*) echo "win32 guest: cannot share a path with spaces or commas: $dir" >&2; return 1 ;; esac
    args+=(-virtfs "local,path=$dir,mount_tag=share$n,security_model=none,id=share$n")
    list+=",share$n:$dir"
    n=$((n + 1))
  done
  # Without SMAP: with it every Wine process oopses the guest kernel. Without AVX2: with it 32-bit
  # llvmpipe crawls. ONDAVIX_WIN32_GUEST_AVX2=1 keeps AVX2 (TCG emulates it, not AVX-512), for the
  # programs that must run the AVX2 code paths.
  local cpu=max,-smap,-avx2
  [ "${ONDAVIX_WIN32_GUEST_AVX2:-0}" = 1 ] && cpu=max,-smap
  nice -n 19 qemu-system-x86_64 -name ondavix-win32-guest \
    -machine pc -accel tcg,thread=multi,tb-size=1024 \
    -cpu "$cpu" -smp 2 -m "${ONDAVIX_WIN32_GUEST_MEMORY:-4096}" \
    -display none -vga none -monitor none -no-reboot -nic none \
    -serial "file:$state/console.log" \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "console=ttyS0 root=/dev/vda rw init=/sbin/ondavix-guest-init panic=-1 quiet ondavix.mode=$mode ondavix.shares=$list" \
    -drive "file=$image/root.img,format=raw,if=virtio,cache=unsafe,snapshot=$snapshot" \
    -virtfs "local,path=$state,mount_tag=ctl,security_model=none,id=ctl" "${args[@]}" \
    -pidfile "$state/qemu.pid" -daemonize >"$state/qemu.log" 2>&1 ||
    { cat "$state/qemu.log" >&2; echo "win32 guest: qemu did not start" >&2; return 1; }
}

win32_guest_pid() { cat "$1/qemu.pid" 2>/dev/null; }

# True while the guest of STATE_DIR runs (its qemu, not a process that reuses the number).
win32_guest_running() {
  local pid
  pid=$(win32_guest_pid "$1") && [ -n "$pid" ] &&
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "ondavix-win32-guest"
}

# Waits up to SECONDS for the guest of STATE_DIR to power itself off.
win32_guest_wait_exit() {
  local state=$1 seconds=$2 waited=0
  while win32_guest_running "$state"; do
    [ $waited -ge $((seconds * 2)) ] && return 1
    sleep 0.5
    waited=$((waited + 1))
  done
}

# Waits up to SECONDS for the serving guest to report that it takes commands.
win32_guest_wait_ready() {
  local state=$1 seconds=$2 waited=0
  until [ -e "$state/ready" ]; do
    win32_guest_running "$state" || return 1
    [ $waited -ge $((seconds * 5)) ] && return 1
    sleep 0.2
    waited=$((waited + 1))
  done
}

# Asks the guest to power off; ends its qemu when it does not within 60 s.
win32_guest_stop() {
  local state=$1 pid
  win32_guest_running "$state" || return 0
  touch "$state/stop"
  if ! win32_guest_wait_exit "$state" 60; then
    pid=$(win32_guest_pid "$state")
    echo "win32 guest: did not power off; ending qemu $pid" >&2
    kill "$pid" 2>/dev/null
    win32_guest_wait_exit "$state" 10 || kill -9 "$pid" 2>/dev/null
  fi
  rm -f "$state/ready" "$state/qemu.pid"
}

# debootstrap and the packages into NEW/root (about 15 minutes, most of it downloading).
make_win32_guest_root() {
  local new=$1 started mirror
  local root="$new/root" log="$new/build.log"
  started=$(date +%s)
  mirror=$(debian_mirror)
  rm -rf "$new"
  mkdir -p "$new" || { echo "win32 guest: cannot create $new"; return 1; }
  echo "win32 guest: debootstrap $ONDAVIX_WIN32_GUEST_SUITE from $mirror"
  nice -n 19 debootstrap --variant=minbase --include=kmod,procps,ca-certificates \
    "$ONDAVIX_WIN32_GUEST_SUITE" "$root" "$mirror" >"$new/debootstrap.log" 2>&1 ||
    { tail -n 20 "$new/debootstrap.log"; echo "win32 guest: debootstrap failed"; return 1; }
  echo "win32 guest: debootstrap done after $(($(date +%s) - started)) s"

  local pkgs=("${ONDAVIX_WIN32_GUEST_PACKAGES[@]}") p
  for p in "${ONDAVIX_WIN32_GUEST_BOTH_ARCHS[@]}"; do pkgs+=("$p:amd64" "$p:i386"); done
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  # A few i386 post-install steps (glib schemas, gio modules, pixbuf loaders) are i386 programs
  # that cannot run on this host; Wine does not use their caches. dpkg --audit must be clean.
  ONDAVIX_ROOT="$root" PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
    exec_in_namespace -- nice -n 19 sh -c '
      dpkg --add-architecture i386 && apt-get update -q || exit 1
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
      echo "apt-get install: exit $?"
      apt-get clean
      test -z "$(dpkg --audit)" || { dpkg --audit; exit 1; }' sh "${pkgs[@]}" >"$log" 2>&1 ||
    { tail -n 30 "$log"; echo "win32 guest: installing the packages failed (see $log)"; return 1; }
  rm -f "$root/etc/resolv.conf"
  echo "win32 guest: packages done after $(($(date +%s) - started)) s ($(grep 'apt-get install: exit' "$log"))"
  [ -x "$root/usr/lib/wine/wine" ] && [ -f "$root/usr/lib/i386-linux-gnu/wine/i386-windows/ntdll.dll" ] ||
    { echo "win32 guest: the root has no 32-bit Wine"; return 1; }
  echo "recipe $ONDAVIX_WIN32_GUEST_RECIPE" >"$new/packages.done"
}
