#!/usr/bin/env bash
# scripts/run's set-up as a new user meets it, with a stand-in for the module program that
# writes down what the module would find at its start: the module folder, the Noah store and
# its selection, the simulated instruments' ports and the arguments.
# Arguments: korva-sim, noah-tool, scripts/run.
set -euo pipefail
sim=$1 tool=$2 run=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
mkdir -p "$build/sim" "$build/platform/noah" "$build/Pictures"
ln -s "$sim" "$build/sim/korva-sim"
ln -s "$tool" "$build/platform/noah/noah-tool"
cat >"$build/ZAMAudiometerPrj" <<'EOF'
#!/usr/bin/env bash
tool=$(dirname "$0")/platform/noah/noah-tool
{ [ -d "$ZAM_HOME" ] && echo "folder made"
  if [ "$(readlink "$ZAM_HOME/Pictures")" = "$(dirname "$0")/Pictures" ]; then echo "pictures linked"
  elif [ -d "$ZAM_HOME/Pictures" ]; then echo "own pictures"; else echo "no pictures"; fi
  ls "$VOSTCOM_DEVICE_DIR" | tr '\n' ' '; echo
  "$tool" clients
  "$tool" selection | head -2 | tr '\n' ' '; echo
  echo "arguments: $*"
} >"$REPORT"
EOF
chmod +x "$build/ZAMAudiometerPrj"

failed=0
# Runs scripts/run on a module folder and compares the stand-in's report with `want`.
check() {
  local name=$1 home=$2 want=$3 status=0
  env -u NOAH_DB -u WAYLAND_DISPLAY -u ZAM_SIM_MODEL -u ZAM_SIM_SCRIPT \
    DISPLAY=:99 ZAM_RUN_BUILD="$build" ZAM_HOME="$home" REPORT="$work/$name.report" \
    "$run" --first "two words" </dev/null || status=$?
  local got
  got=$(cat "$work/$name.report" 2>/dev/null || true)
  if [ "$status" -ne 0 ] || [ "$got" != "$want" ]; then
    echo "FAILED: $name (status $status)"
    echo "--- want"; echo "$want"; echo "--- got"; echo "$got"
    failed=1
  else
    echo "ok: $name"
  fi
}

# A folder two levels below one that does not exist yet: it is made, holds the demo store with
# its client and session selected, and the instruments stand at a first start's ports.
check new-folder "$work/new/home" "folder made
pictures linked
COM2 COM3 
1001	Demo	Client	1958-04-23
client	1001 session	1 
arguments: --first two words"

# A folder with its own settings, store and pictures: the settings' ports (the analyzer moved on
# from the audiometer's), the store and the pictures as they were.
home=$work/kept
mkdir -p "$home/Pictures"
printf '[Com Ports]\r\nAudiometer Port=5\r\nAnalyzer Port=5\r\n' >"$home/KorvaNoahLinkREG_Std.ini"
"$tool" --db "$home/noah.sqlite" create-client 2002 Kept Client 1970-01-02 >/dev/null 2>&1
check kept-folder "$home" "folder made
own pictures
COM5 COM6 
2002	Kept	Client	1970-01-02
client	none session	none 
arguments: --first two words"
exit "$failed"
