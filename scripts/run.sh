#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system: on the first run
# the console running the sample script on the default local SIP line
# (sip:ivr@127.0.0.1:5060), afterwards the console on the user's own
# settings; and, when there is a display, the designer beside it.
#
# The system stops when the console ends: by its Exit button, by closing its
# window, or by Ctrl+C (or a TERM or HUP signal) given to this command. The
# call server ends by itself when the console is gone; the designer that this
# command started is then closed too, asking first about unsaved scripts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
app="$(pwd)/build/app"
sample="$app/Scripts/Sample.qvs"

# On first use, give the console one port on the default line with the
# sample script, so it starts answering at once instead of opening its
# configuration wizard. Only then is the sample given on the console's
# command line: a script given there replaces every port's script and is
# saved, which would overwrite the user's own ports on every later run.
settings="${XDG_CONFIG_HOME:-$HOME/.config}/VexaIVRS/VexaIVRS.ini"
console_script=()
if [ ! -f "$settings" ]; then
  console_script=("$sample")
  mkdir -p "$(dirname "$settings")"
  cat > "$settings" <<INI
[General]
KEY_RATE=0
KEY_VOLUME=100
KEY_VOICE=0
KEY_RINGS=2
KEY_PORTCOUNT=1
KEY_AUTOSTART=False
KEY_PORTNAME1=SIP Line 1
KEY_SCRIPT1=$sample
INI
fi

designer=""
console=""

# Whatever way the console ended, what this command started goes with it
# (the designer closes as its File > Exit does: it asks about unsaved scripts).
# shellcheck disable=SC2317  # (called by the EXIT trap)
stop_started() {
  for pid in $console $designer; do
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

case "${QT_QPA_PLATFORM:-}" in
  offscreen* | minimal* | vnc*) shown="" ;;
  *) shown="${DISPLAY:-}${WAYLAND_DISPLAY:-}" ;;
esac
if [ -n "$shown" ]; then
  # In the Scripts folder, where its Save and Open dialogs then start.
  (cd "$app/Scripts" && exec "$app/flowsmith" "$sample") &
  designer=$!
else
  echo "No display: the console runs offscreen (the line still answers calls) and the"
  echo "designer is not started. Stop the system with Ctrl+C."
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi

# The console runs as a child this command waits for, so that a signal to
# this command reaches the traps above (they stop the console and the
# designer) instead of being held until the console ends.
"$app/linedeck" "${console_script[@]}" &
console=$!
status=0
wait "$console" || status=$?
console=""
exit "$status"
