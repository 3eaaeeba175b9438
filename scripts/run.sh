#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system on its defaults:
# the console running the sample script on the default local SIP line
# (sip:ivr@127.0.0.1:5060), with the designer beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
app="$(pwd)/build/app"
sample="$app/Scripts/Sample.qvs"

# On first use, give the console one port on the default line with the
# sample script, so it starts answering at once instead of opening its
# configuration wizard.
settings="${XDG_CONFIG_HOME:-$HOME/.config}/VexaIVRS/VexaIVRS.ini"
if [ ! -f "$settings" ]; then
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

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the console offscreen (the line still answers calls)."
  export QT_QPA_PLATFORM=offscreen
fi
"$app/flowsmith" "$sample" &
exec "$app/linedeck" "$sample"
