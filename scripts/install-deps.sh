#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Veltra.
# Idempotent: when everything is present it only checks and stays quiet.
set -euo pipefail

root_dir="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  xvfb xauth xdg-utils desktop-file-utils
  chromium fonts-dejavu-core
  googletest libgtest-dev libgmock-dev
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libargon2-dev libssl-dev
  clang-format
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  echo "install-deps: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lock changed since the last install.
stamp="$root_dir/ui/node_modules/.veltra-lock-stamp"
if [[ ! -f "$stamp" ]] || ! cmp -s "$root_dir/ui/package-lock.json" "$stamp"; then
  echo "install-deps: npm ci in ui/"
  (cd "$root_dir/ui" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$root_dir/ui/package-lock.json" "$stamp"
fi
