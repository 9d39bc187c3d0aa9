#!/usr/bin/env bash
# Installs the Debian packages the kit needs to build, run and test.
# Idempotent: does nothing when everything is there already.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev zlib1g-dev libpugixml-dev nlohmann-json3-dev
  clang libclang-rt-14-dev
  python3-pil python3-debian imagemagick netpbm libtifiles-dev tiled
  xvfb xdotool x11-apps x11-utils openbox
  dpkg-dev file lintian desktop-file-utils
  emscripten chromium chromium-driver python3-selenium
)
# Node.js and npm: a machine that already has both commands keeps them (a
# Node.js from elsewhere carries its own npm, which Debian's npm package
# conflicts with); otherwise Debian's.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo apt-get update
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
    exit 0
  fi
  echo "These packages are missing and this is not root. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
