#!/usr/bin/env bash
# One idempotent set-up step for a fresh Debian 12 machine: system packages,
# then the front end's npm packages. Quick when everything is already present.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config ninja-build
  clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev
  libsimdjson-dev libpng-dev libjpeg62-turbo-dev libturbojpeg0-dev libgif-dev
  libbrotli-dev brotli
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils x11-apps webkit2gtk-driver
  fonts-wqy-microhei
  chromium
  python3
  # palettes another program ships, read by the palette file tests
  gimp-data
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The machine's own Node.js is used when present; Debian's otherwise.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm: install only when the lock file changed since the last install.
stamp=frontend/node_modules/.setup-stamp
if [ ! -f "$stamp" ] || [ frontend/package-lock.json -nt "$stamp" ] || [ frontend/package.json -nt "$stamp" ]; then
  (cd frontend && npm ci --no-audit --no-fund --loglevel=error)
  touch "$stamp"
fi
