# Sourced by the scripts that run the Windows builds under Wine: a prefix of
# our own in the work folder, thrown away with the build, made on first use;
# no offer to install Mono or Gecko, which nothing here needs. Expects $work
# and a skip function.

command -v wine >/dev/null || skip "wine is not installed"
export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine_boot_started=$(date +%s)
  (unset DISPLAY WAYLAND_DISPLAY; wineboot --init </dev/null >"$work/wineboot.log" 2>&1)
  wineserver --wait
  echo "wineboot: prefix made in $(( $(date +%s) - wine_boot_started )) s"
fi

# Wine maps drive Z: to the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
