#!/usr/bin/env bash
# Installs what is missing, builds the program, creates the database when there is none, starts it.
#   scripts/run.sh          start the program
#   scripts/run.sh --demo   fill a database that this run has just created with sample data
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo=0
for arg in "$@"; do
    case "$arg" in
        --demo) demo=1 ;;
        *) echo "Неизвестный параметр: $arg (допустим --demo)" >&2; exit 2 ;;
    esac
done
source "$root/scripts/deps.sh"
ensure_packages "${RUNTIME_PACKAGES[@]}"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELION_BUILD_TESTS=OFF -DTARVELION_BUILD_BENCH=OFF
cmake --build "$build"

# The program in the desktop's menu: its entry and its icon in the user's folders.
share="${XDG_DATA_HOME:-$HOME/.local/share}"
install -D -m 644 "$build/tarvelion.desktop" "$share/applications/tarvelion.desktop"
install -D -m 644 "$root/src/app/icons/tarvelion.svg" "$share/icons/hicolor/scalable/apps/tarvelion.svg"

profile="${USERPROFILE:-$HOME}"
data_dir="$profile/AppData/Roaming/Tarvelio"
db="$data_dir/database.fdb"
mkdir -p "$data_dir"
if [ ! -e "$db" ]; then
    "$build/tarvelion-db" create "$db"
    if [ "$demo" -eq 1 ]; then
        "$build/tarvelion-db" demo "$db"
    fi
elif [ "$demo" -eq 1 ]; then
    echo "База данных уже есть ($db): примеры не добавлены."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Нет графического дисплея: запустите под xvfb-run, например: xvfb-run -a scripts/run.sh" >&2
    exit 1
fi
cd "$build"
exec ./tarvelion
