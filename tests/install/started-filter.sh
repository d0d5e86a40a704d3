#!/bin/sh
# Starts the filter program $2 on an empty scenario with the shared folder $1, waits until it has
# loaded its rules (or failed to), stops it and prints its log.
echo "[]" >"$1/flows.json"
TOLVA_GROUP_DIR="$1" TOLVA_LINK_DIR="$1" "$2" --scenario "$1/flows.json" 2>"$1/filter.log" &
filter=$!
for _ in $(seq 600); do
  grep -q "rules\$\|rule load failed" "$1/filter.log" && break
  sleep 0.1
done
kill -TERM "$filter"
wait "$filter"
cat "$1/filter.log"
