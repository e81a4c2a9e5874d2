# DXVK, the second Direct3D 11 the Windows programs are tested with: its d3d11.dll and dxgi.dll
# (Debian's dxvk-wine64, DXVK 2.6) run on the same Vulkan device (Mesa's lavapipe) as Wine's own
# Direct3D, in a prefix of their own, so that every other run keeps Wine's Direct3D.
#
# The package goes into the Wine runtime's root (or, with a recent system Wine, onto the machine)
# on top of it: a root made before DXVK was added gains it without being made again, and the
# root's own stamp stays as it is, so scripts that do not know DXVK still take the root as ready.

source "$(dirname "${BASH_SOURCE[0]}")/wine-runtime.sh"

ONDAVIX_DXVK_PACKAGE=dxvk-wine64
ONDAVIX_DXVK_DLLS=(d3d11 dxgi)

# Where the package puts its 64-bit DLLs (PE files despite the .dll.so names).
dxvk_dll_dir() {
  if system_wine_is_recent; then echo /usr/lib/dxvk/wine64; else echo "$ONDAVIX_WINE_ROOT/usr/lib/dxvk/wine64"; fi
}

dxvk_ready() {
  local dir dll
  dir=$(dxvk_dll_dir)
  for dll in "${ONDAVIX_DXVK_DLLS[@]}"; do
    [ -s "$dir/$dll.dll.so" ] || return 1
  done
}

# Installs the package into the runtime's root with the root's own apt (as root; tools/setup holds
# its lock). About 2 MB.
install_dxvk() {
  if system_wine_is_recent; then
    apt-get install -y -q --no-install-recommends "$ONDAVIX_DXVK_PACKAGE" || return 1
  else
    local root=$ONDAVIX_WINE_ROOT
    wine_runtime_exec_in_root sh -c "(apt-get install -y -q --no-install-recommends $ONDAVIX_DXVK_PACKAGE ||
      (apt-get update -q && apt-get install -y -q --no-install-recommends $ONDAVIX_DXVK_PACKAGE)) && apt-get clean" \
      >"$root.dxvk.log" 2>&1 ||
      { tail -n 20 "$root.dxvk.log"; echo "dxvk: installing $ONDAVIX_DXVK_PACKAGE into the root failed"; return 1; }
  fi
  dxvk_ready || { echo "dxvk: $ONDAVIX_DXVK_PACKAGE is installed but its DLLs are not in $(dxvk_dll_dir)"; return 1; }
}

# Makes (once) and brings up to date a Wine prefix whose d3d11.dll and dxgi.dll are DXVK's, and
# exports WINEPREFIX for it, with DXVK's state cache off (it would leave a file beside each program)
# and its log at warnings. As DXVK's own instructions say: the DLLs copied into system32 in place
# of Wine's, with native overrides for them. Copies, not links, so the prefix does not depend on
# where the package lies. The registry also switches off XRandR in Wine's X11 driver: Xvfb reports
# its one mode with a refresh rate of 0 Hz, which DXVK 2.6's DXGI divides by when a swap chain is
# made (the program ends at once with an integer division by zero); without XRandR, Wine reports
# the screen as one fixed mode at 60 Hz.
ensure_dxvk_prefix_at() {
  local prefix=$1 dir dll changed=0
  ensure_wine_prefix_at "$prefix" || return 1
  dir=$(dxvk_dll_dir)
  dxvk_ready || { echo "dxvk: no DXVK DLLs in $dir (run tools/setup)" >&2; return 1; }
  for dll in "${ONDAVIX_DXVK_DLLS[@]}"; do
    if ! cmp -s "$dir/$dll.dll.so" "$prefix/drive_c/windows/system32/$dll.dll"; then
      cp "$dir/$dll.dll.so" "$prefix/drive_c/windows/system32/$dll.dll" || return 1
      changed=1
    fi
  done
  if ! grep -q '^"d3d11"="native"' "$prefix/user.reg" || ! grep -q '^"dxgi"="native"' "$prefix/user.reg" ||
    ! grep -q '^"UseXRandR"="N"' "$prefix/user.reg"; then
    local reg="$prefix/drive_c/ondavix-dxvk.reg"
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_CURRENT_USER\Software\Wine\DllOverrides]' '"d3d11"="native"' '"dxgi"="native"' '' \
      '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"UseXRandR"="N"' >"$reg"
    "$wine_runtime_repo/tools/wine-run" regedit /S 'C:\ondavix-dxvk.reg' >/dev/null 2>&1 &&
      "$wine_runtime_repo/tools/wine-run" --tool wineserver -w ||
      { echo "dxvk: the registry of $prefix could not be set" >&2; return 1; }
    rm -f "$reg"
    changed=1
  fi
  grep -q '^"UseXRandR"="N"' "$prefix/user.reg" ||
    { echo "dxvk: the registry of $prefix did not take the settings" >&2; return 1; }
  export DXVK_STATE_CACHE=0 DXVK_LOG_LEVEL=${DXVK_LOG_LEVEL:-warn}
  [ $changed -eq 0 ] || echo "== wine: DXVK $(dxvk_version) set up in $prefix" >&2
}

dxvk_version() {
  if system_wine_is_recent; then
    dpkg-query -W -f='${Version}' "$ONDAVIX_DXVK_PACKAGE" 2>/dev/null
  else
    wine_runtime_exec_in_root dpkg-query -W -f='${Version}' "$ONDAVIX_DXVK_PACKAGE" 2>/dev/null
  fi
}
