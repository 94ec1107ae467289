# Debian packages of the project; sourced by run.sh and test.sh.
# ensure_packages PKG...: installs the ones that are missing (through sudo when not root).

RUNTIME_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase qt6-svg-dev qt6-charts-dev qt6-translations-l10n
    libqt6opengl6-dev libgl-dev qt6-multimedia-dev
    firebird3.0-server-core libfbclient2 firebird3.0-utils firebird-dev
    libzip-dev libzint-dev libxlsxwriter-dev libsodium-dev
    adwaita-icon-theme
    fonts-liberation fonts-wine
)
# firebird3.0-server: the private server that the tests of several desks run against.
# lintian, appstream, desktop-file-utils: the checks of the Debian package.
# clang-format (version 14 on Debian 12): the check of the code's layout (check-format.sh).
TEST_PACKAGES=(xvfb xauth libzbar-dev poppler-utils firebird3.0-server
    lintian appstream desktop-file-utils clang-format)

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Установка пакетов: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
