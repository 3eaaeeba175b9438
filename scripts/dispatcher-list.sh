#!/usr/bin/env bash
# Writes Kamailio's dispatcher list (docs/deploy/kamailio-dispatcher.cfg)
# from the Lines.ini files of one or more call servers: one destination per
# line, "<set> sip:<SipAddress>:<SipPort>", with the line's name as a comment.
#
#   scripts/dispatcher-list.sh [--set N] [--host ADDRESS] Lines.ini... > dispatcher.list
#
# --set N        the dispatcher set of the destinations (1 by default)
# --host ADDRESS the address the proxy reaches the lines of the files that
#                follow at, instead of their SipAddress (for a server whose
#                lines listen on 0.0.0.0, or on another machine's address
#                than the one its Lines.ini names); --host "" goes back to
#                the files' own addresses.
#
# Groups other than [Line1], [Line2], ... and lines without a Name are left
# out, as the call server leaves them out.
set -euo pipefail

usage() {
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

set_id=1
host=""
files=0
while [ $# -gt 0 ]; do
  case "$1" in
    --set)
      [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] || usage
      set_id="$2"
      shift 2
      ;;
    --host)
      [ $# -ge 2 ] || usage
      host="$2"
      shift 2
      ;;
    -h | --help) usage ;;
    -*) usage ;;
    *)
      if [ ! -r "$1" ]; then
        echo "dispatcher-list: cannot read $1" >&2
        exit 1
      fi
      awk -v set="$set_id" -v host="$host" -v file="$1" '
        function trim(s) { sub(/^[ \t\r]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
        function unquote(s) {
          s = trim(s)
          if (s ~ /^".*"$/) s = substr(s, 2, length(s) - 2)
          return s
        }
        function flush() {
          if (group ~ /^Line[0-9]+$/ && name != "") {
            address = host != "" ? host : sipAddress
            if (address ~ /:/ && address !~ /^\[/) address = "[" address "]"
            printf "# %s (%s)\n%s sip:%s:%s\n", name, file, set, address, sipPort
          }
          group = ""; name = ""; sipAddress = "127.0.0.1"; sipPort = "5060"
        }
        BEGIN { group = ""; name = ""; sipAddress = "127.0.0.1"; sipPort = "5060" }
        /^[ \t]*[;#]/ { next }
        /^[ \t]*\[[^]]+\]/ {
          flush()
          group = $0
          sub(/^[ \t]*\[/, "", group); sub(/\].*$/, "", group)
          group = trim(group)
          next
        }
        /=/ {
          key = trim(substr($0, 1, index($0, "=") - 1))
          value = unquote(substr($0, index($0, "=") + 1))
          if (key == "Name") name = value
          else if (key == "SipAddress" && value != "") sipAddress = value
          else if (key == "SipPort" && value != "") sipPort = value
        }
        END { flush() }
      ' "$1"
      files=$((files + 1))
      shift
      ;;
  esac
done
[ "$files" -gt 0 ] || usage
