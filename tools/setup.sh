#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine: installs what is missing, builds, and
# either starts Mivra (`run`) or runs every test (`test`).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n
          qt6-l10n-tools libgl-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation poppler-utils
          clang libclang-rt-dev desktop-file-utils appstream shared-mime-info lintian dpkg-dev file
          clang-format git libpugixml-dev libzip-dev nettle-dev)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installerar: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Every tracked C++ file as .clang-format lays it out; a drift fails the run.
check_format() {
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
}

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
}

case "${1:-}" in
    run)
        install_missing
        build dev
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
            echo "Mivra är byggt (build/dev/bin/mivra) men kan inte startas: datorn har ingen bildskärm (varken DISPLAY eller WAYLAND_DISPLAY är satt)."
            exit 0
        fi
        exec build/dev/bin/mivra
        ;;
    test)
        install_missing
        check_format
        build dev
        ctest --preset dev
        build dev-asan
        ctest --preset dev-asan
        build fuzz
        ctest --preset fuzz
        ;;
    *)
        echo "Användning: tools/setup.sh run|test" >&2
        exit 2
        ;;
esac
