#!/usr/bin/env bash
# One idempotent set-up step for a fresh Debian 12 machine: system packages,
# then the front end's npm packages. Quick when everything is already present.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every package the set-up installs. The packages of the outside commands and
# Python modules stand here as scripts/outside-commands.txt names them; a test
# of `make test` (tests/setup/check-outside-commands.py) fails when a command
# the tree runs is not in that list, or when a package the list names is not
# installed from here.
APT_PACKAGES=(
  # building: compilers, the generator, the fuzz build's runtime
  build-essential make cmake ninja-build pkg-config gcc g++ clang libclang-rt-14-dev
  # libraries the program is built on
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev
  libsimdjson-dev libpng-dev libjpeg62-turbo-dev libturbojpeg0-dev libgif-dev
  libbrotli-dev brotli
  libgtest-dev libgmock-dev libbenchmark-dev
  # the real program under a virtual display, a window manager, real pointer
  # and key events, the clipboard and window properties of the end-to-end cases
  xvfb xauth x11-apps x11-utils webkit2gtk-driver openbox xdotool xclip
  fonts-wqy-microhei
  # pages in a browser
  chromium
  # outside readers of the exported files, and the images and palettes the
  # tests write: Pillow, for Debian's /usr/bin/python3
  python3 python3-pil imagemagick gifsicle unzip
  # palettes another program ships, read by the palette file tests
  gimp-data
  # the tools the scripts themselves run
  apt dpkg bash coreutils diffutils grep mawk sed procps time
)
# The machine's own Node.js is used when present; Debian's otherwise.
NODE_PACKAGES=(nodejs npm)

# --packages: every package the set-up may install, one a line; installs nothing.
if [ "${1:-}" = --packages ]; then
  printf '%s\n' "${APT_PACKAGES[@]}" "${NODE_PACKAGES[@]}"
  exit 0
fi

# One question to dpkg for all of them: a package it does not know is missing too.
declare -A installed=()
while read -r p status; do
  [ "$status" = "install ok installed" ] && installed[$p]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${APT_PACKAGES[@]}" 2>/dev/null)
declare -A missing_set=()
for p in "${APT_PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing_set[$p]=1
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null || ! command -v npx >/dev/null; then
  for p in "${NODE_PACKAGES[@]}"; do missing_set[$p]=1; done
fi
missing=("${!missing_set[@]}")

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

# The front end's build and test tools (vite 8, vitest 4, playwright-core)
# run on Node.js 20.19 or newer. Debian 12's own nodejs is 18: say so here,
# rather than let npm install with a warning and the build fail later.
NODE_MINIMUM=(20 19)
node_version=$(node --version)
IFS=. read -r node_major node_minor _ <<<"${node_version#v}"
if ! [[ "$node_major" =~ ^[0-9]+$ && "$node_minor" =~ ^[0-9]+$ ]] ||
   ((node_major < NODE_MINIMUM[0] || (node_major == NODE_MINIMUM[0] && node_minor < NODE_MINIMUM[1]))); then
  echo "setup: Node.js $node_version is too old: the front end needs ${NODE_MINIMUM[0]}.${NODE_MINIMUM[1]} or newer" \
    "(Debian 12's nodejs package is 18; install a newer Node.js, for example NodeSource's, and run this again)" >&2
  exit 1
fi

# npm: install only when the lock file changed since the last install.
stamp=frontend/node_modules/.setup-stamp
if [ ! -f "$stamp" ] || [ frontend/package-lock.json -nt "$stamp" ] || [ frontend/package.json -nt "$stamp" ]; then
  (cd frontend && npm ci --no-audit --no-fund --loglevel=error)
  touch "$stamp"
fi
