#!/usr/bin/env bash
# Starts the local API server (when built) on 127.0.0.1:3000, opens the Veltra window,
# and stops the server again when the window closes.
set -euo pipefail

build_dir="${1:-build}"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
db="$data_home/veltra-server/veltra.db"

server_pid=""
stop_server() {
  if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT INT TERM

if [[ -x "$build_dir/veltra-server" ]]; then
  seed=()
  [[ -f "$db" ]] || seed=(--seed demo)
  "$build_dir/veltra-server" --listen 127.0.0.1:3000 --db "$db" "${seed[@]}" &
  server_pid=$!
  # Give the server a moment to bind so the first requests of the window find it.
  for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/3000) 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || { echo "run: veltra-server did not start" >&2; server_pid=""; break; }
    sleep 0.1
  done
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display found; starting Veltra under a virtual X server (xvfb-run)" >&2
  xvfb-run -a -s "-screen 0 1920x1080x24" "$build_dir/veltra"
else
  "$build_dir/veltra"
fi
