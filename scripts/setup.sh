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
  xvfb xauth x11-utils x11-apps webkit2gtk-driver openbox
  # real pointer and key events for the end-to-end cases (XTest)
  xdotool
  fonts-wqy-microhei
  chromium
  python3
  # Pillow, with which an end-to-end case draws the sprite sheet it imports
  python3-pil
  # palettes another program ships, read by the palette file tests
  gimp-data
  # Outside readers of the exported files in the end-to-end checks and the
  # GIF benchmark's reference encoder.
  python3-pil imagemagick gifsicle unzip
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

# Another install (a second set-up, unattended upgrades) holds the package
# manager's locks while it runs. apt-get waits for the dpkg lock when asked,
# but not for the package lists' lock, and says nothing while it waits: so the
# set-up waits for every lock itself, and tells why.
LOCK_WAIT_SECONDS=1800
PACKAGE_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# "<pid> (<name>)" of a process holding one of the locks; nothing when none is held.
package_lock_holder() {
  local file dev inode key
  for file in "${PACKAGE_LOCKS[@]}"; do
    [ -e "$file" ] || continue
    read -r dev inode < <(stat -c '%d %i' "$file")
    # /proc/locks names a file as major:minor:inode, the device numbers in hex.
    printf -v key '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$inode"
    local pid
    pid=$(awk -v key="$key" '{ if ($2 == "->") next; if ($6 == key && $5 > 0) { print $5; exit } }' /proc/locks)
    if [ -n "$pid" ]; then
      echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo "gone"))"
      return
    fi
  done
}

wait_for_package_manager() {
  local holder waited=0
  while holder=$(package_lock_holder) && [ -n "$holder" ]; do
    if ((waited >= LOCK_WAIT_SECONDS)); then
      echo "setup: the package manager is still busy after $((LOCK_WAIT_SECONDS / 60)) minutes, process $holder;" \
        "run the set-up again once it has finished" >&2
      exit 1
    fi
    if ((waited % 60 == 0)); then
      echo "setup: another package install is running, process $holder; waiting for it to finish..."
    fi
    sleep 5
    waited=$((waited + 5))
  done
}

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  # The timeout covers an install that starts between the check and apt-get.
  APT_GET=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$LOCK_WAIT_SECONDS")
  echo "setup: installing ${missing[*]}"
  wait_for_package_manager
  "${APT_GET[@]}" update -qq
  wait_for_package_manager
  "${APT_GET[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm: install only when the lock file changed since the last install.
stamp=frontend/node_modules/.setup-stamp
if [ ! -f "$stamp" ] || [ frontend/package-lock.json -nt "$stamp" ] || [ frontend/package.json -nt "$stamp" ]; then
  (cd frontend && npm ci --no-audit --no-fund --loglevel=error)
  touch "$stamp"
fi
