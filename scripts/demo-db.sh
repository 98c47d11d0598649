#!/usr/bin/env bash
# Creates the demo database the application servers read when no server computer is
# named: $VELMO_DATABASE, else velmo/velmo.db in the user's data folder. An existing
# database there is replaced. Prints the path.
set -euo pipefail
cd "$(dirname "$0")/.."
db="${VELMO_DATABASE:-${XDG_DATA_HOME:-$HOME/.local/share}/velmo/velmo.db}"
mkdir -p "$(dirname "$db")"
tmp="$db.new.$$"
trap 'rm -f "$tmp"' EXIT
cat servers/sql/schema.sql servers/sql/demo_data.sql | sqlite3 -bail "$tmp"
mv -f "$tmp" "$db"
trap - EXIT
echo "$db"
