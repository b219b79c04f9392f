#!/usr/bin/env bash
# Installs every Debian and npm package the build, the program and the tests need.
# Idempotent: prints nothing and changes nothing when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

PAQUETS_DEBIAN=(
  # build
  cmake make g++ pkg-config ccache
  libboost-dev nlohmann-json3-dev zlib1g-dev libssl-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libstb-dev  # core: the zlib decoder of stb_image, for reading XLSX files in both builds
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # core.wasm
  clang-14 libclang-rt-14-dev lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
  # page bundling and page tests
  nodejs
  # program: links opened outside, browser
  xdg-utils chromium
  # the page's buttons use emoji pictograms
  fonts-noto-color-emoji
  # the diagrams' font (Liberation Sans), bundled into the page and embedded in every exported diagram
  fonts-liberation2
  # tests: a French locale (decimal comma) to prove the journals do not follow it
  locales
  # window tests: a virtual display, a window manager, window tools and screen dumps
  xvfb openbox xdotool wmctrl x11-apps x11-utils
  # tests: independent readers of the PDF and zip files the host writes
  poppler-utils qpdf unzip
  # tests: an independent reader of the DXF drawings the page writes
  python3-ezdxf
  # tests: an office suite that recalculates the note's workbook and lays out the Word documents
  libreoffice-calc-nogui libreoffice-writer-nogui
  # benchmarks
  wrk
)

manquants=()
for p in "${PAQUETS_DEBIAN[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    manquants+=("$p")
  fi
done
if ((${#manquants[@]})); then
  echo "Installation des paquets Debian : ${manquants[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}" >/dev/null
fi

# The French locale the tests run the program under.
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  echo "Génération de la locale fr_FR.UTF-8"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
fi

if ! command -v npm >/dev/null 2>&1; then
  echo "npm est introuvable : installez Node.js 20 avec npm." >&2
  exit 1
fi

# npm packages, reinstalled only when package-lock.json changed since the last install.
empreinte=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f node_modules/.empreinte ] || [ "$(cat node_modules/.empreinte)" != "$empreinte" ]; then
  echo "Installation des paquets npm"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  echo "$empreinte" > node_modules/.empreinte
fi
