#!/usr/bin/env bash
# The run command (scripts/run.sh) on a first run and on later runs: which
# script the console is given, what happens to the console's settings, and
# where the designer starts. The build and the programs are stand-ins that
# note how they were started, in a copy of the command's tree with a private
# home and configuration folder.
#
# usage: RunCommandTest.sh <repository root>
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tree="$work/tree"
app="$tree/build/app"
mkdir -p "$tree/scripts" "$app/Scripts" "$work/home"
cp "$root/scripts/run.sh" "$tree/scripts/run.sh"
printf '#!/bin/sh\nexit 0\n' > "$tree/scripts/build.sh"
sample="$app/Scripts/Sample.qvs"
: > "$sample"

# The console notes its working folder, arguments and display platform; it
# ends only once the designer (when one is started) has noted its own start,
# so that the run command's closing of the designer never comes first.
cat > "$app/linedeck" <<EOF
#!/bin/sh
printf '%s|%s|%s\n' "\$(pwd)" "\$*" "\${QT_QPA_PLATFORM:-}" >> "$work/console.calls"
if [ -n "\${EXPECT_DESIGNER:-}" ]; then
  for i in \$(seq 100); do [ -f "$work/designer.calls" ] && break; sleep 0.05; done
fi
exit 0
EOF
cat > "$app/flowsmith" <<EOF
#!/bin/sh
trap 'echo closed >> "$work/designer.closed"; exit 0' TERM
printf '%s|%s\n' "\$(pwd)" "\$*" >> "$work/designer.calls"
while :; do sleep 0.05; done
EOF
chmod +x "$app/linedeck" "$app/flowsmith"

failures=0
check() {  # check <what> <expected> <actual>
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"
    echo "  expected: $2"
    echo "  actual:   $3"
    failures=$((failures + 1))
  fi
}

# run <display> [VAR=value ...]: one run of the command, with a clean record.
run() {
  local display="$1"
  shift
  rm -f "$work/console.calls" "$work/designer.calls" "$work/designer.closed"
  env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" "$@" \
    bash "$tree/scripts/run.sh" > "$work/run.out" 2>&1 || {
    echo "FAIL: the run command failed"
    cat "$work/run.out"
    failures=$((failures + 1))
  }
}

console_call() { cat "$work/console.calls" 2>/dev/null; }
designer_call() { cat "$work/designer.calls" 2>/dev/null; }

# --- first run, settings under XDG_CONFIG_HOME --------------------------------
config="$work/config"
settings="$config/VexaIVRS/VexaIVRS.ini"
run ":99" XDG_CONFIG_HOME="$config" EXPECT_DESIGNER=1
check "first run: the console gets the sample" "$tree|$sample|" "$(console_call)"
check "first run: the designer starts in the Scripts folder on the sample" \
  "$app/Scripts|$sample" "$(designer_call)"
check "first run: the designer is closed when the console ends" "closed" \
  "$(cat "$work/designer.closed" 2>/dev/null)"
check "first run: the settings give the default line the sample" \
  "KEY_RINGS=2|KEY_PORTCOUNT=1|KEY_PORTNAME1=SIP Line 1|KEY_SCRIPT1=$sample" \
  "$(grep -E '^KEY_(RINGS|PORTCOUNT|PORTNAME1|SCRIPT1)=' "$settings" | paste -sd'|')"

# --- a later run: the user's own two ports are kept as they are ---------------
cat > "$settings" <<INI
[General]
KEY_PORTCOUNT=2
KEY_PORTNAME1=SIP Line 1
KEY_SCRIPT1=/home/me/ivr/Main.qvs
KEY_PORTNAME2=SIP Line 2
KEY_SCRIPT2=/home/me/ivr/Orders.qvs
KEY_RINGS=3
INI
cp "$settings" "$work/settings.before"
run ":99" XDG_CONFIG_HOME="$config" EXPECT_DESIGNER=1
check "later run: the console gets no script" "$tree||" "$(console_call)"
check "later run: the designer starts in the Scripts folder" "$app/Scripts|$sample" \
  "$(designer_call)"
check "later run: the settings are left as they were" "same" \
  "$(cmp -s "$settings" "$work/settings.before" && echo same || echo changed)"

# --- without XDG_CONFIG_HOME the settings live in ~/.config -------------------
home_settings="$work/home/.config/VexaIVRS/VexaIVRS.ini"
run "" QT_QPA_PLATFORM=offscreen
check "first run in ~/.config: the console gets the sample, offscreen" \
  "$tree|$sample|offscreen" "$(console_call)"
check "first run in ~/.config: the settings are written" "yes" \
  "$([ -f "$home_settings" ] && echo yes || echo no)"
check "no display: no designer" "" "$(designer_call)"
run "" QT_QPA_PLATFORM=offscreen
check "later run in ~/.config: the console gets no script" "$tree||offscreen" "$(console_call)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all run command checks passed"
