#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system on its defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
app=build/app
if [ -x "$app/linedeck" ]; then
  [ -x "$app/flowsmith" ] && "$app/flowsmith" &
  exec "$app/linedeck" "$app/Scripts/Sample.qvs"
fi
echo "Built into $app. The console (linedeck) and the designer (flowsmith) are not built yet;"
echo "what is there so far:"
ls -1 "$app" 2>/dev/null || true
echo "Libraries and their tests are in build/ (run: bash scripts/test.sh)."
