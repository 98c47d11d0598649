#!/usr/bin/env bash
# Writes the side-by-side report's rows as CSV: N rows (default 20000), groups of 50 by GRP,
# the same bytes for the same N. Usage: make_rows.sh [N] > rows.csv
set -euo pipefail
LC_ALL=C awk -v n="${1:-20000}" 'BEGIN {
  print "GRP,CODE,NAME,AMOUNT"
  for (i = 0; i < n; i++)
    printf "%d,P%07d,商品%07d,%d\n", int(i / 50) + 1, i + 1, i + 1, (i * 37) % 1000 + 1
}'
