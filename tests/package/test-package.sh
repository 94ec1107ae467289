#!/usr/bin/env bash
# Checks the Debian package that TARVELION_PACKAGE names (scripts/test.sh makes it and sets the
# variable): it is unpacked into a temporary root, its file list and control data are compared
# with what a package must hold, its programs run from there, its metadata is validated and
# lintian looks at it. Without TARVELION_PACKAGE the test is skipped.
set -uo pipefail

deb="${TARVELION_PACKAGE:-}"
if [ -z "$deb" ]; then
    echo "TARVELION_PACKAGE не задан: пакет проверяется после scripts/test.sh"
    exit 77
fi
if [ ! -f "$deb" ]; then
    echo "Нет пакета $deb"
    exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tarvelion-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg-deb -x "$deb" "$root" || exit 1
# The unpacked programs find their files beside themselves, as an installed one does; a creation
# script named in the environment would hide that.
unset TARVELION_SCHEMA
export QT_QPA_PLATFORM=offscreen

failures=0
fail() {
    echo "ОШИБКА: $*"
    failures=$((failures + 1))
}

version="$(dpkg-deb -f "$deb" Version)"
architecture="$(dpkg-deb -f "$deb" Architecture)"
[ "$(basename "$deb")" = "tarvelion_${version}_${architecture}.deb" ] \
    || fail "имя файла пакета $(basename "$deb") не tarvelion_${version}_${architecture}.deb"
[ "$(dpkg-deb -f "$deb" Package)" = tarvelion ] || fail "пакет называется не tarvelion"

# Every file of the package, and nothing else.
expected="$(cat <<'LIST'
./usr/bin/tarvelion
./usr/bin/tarvelion-db
./usr/share/applications/tarvelion.desktop
./usr/share/doc/tarvelion/changelog.gz
./usr/share/doc/tarvelion/copyright
./usr/share/icons/hicolor/scalable/apps/tarvelion.svg
./usr/share/man/man1/tarvelion-db.1.gz
./usr/share/man/man1/tarvelion.1.gz
./usr/share/metainfo/org.tarvelion.Tarvelion.metainfo.xml
./usr/share/tarvelion/client_card.fr3
./usr/share/tarvelion/schema.sql
LIST
)"
actual="$(cd "$root" && find . ! -type d | LC_ALL=C sort)"
if [ "$actual" != "$expected" ]; then
    fail "список файлов пакета не тот:"
    diff <(echo "$expected") <(echo "$actual")
fi

# Stripped programs of a release build.
for program in tarvelion tarvelion-db; do
    sections="$(readelf -S --wide "$root/usr/bin/$program")"
    if grep -qE '\.symtab|\.debug_' <<<"$sections"; then
        fail "$program не очищен от символов и отладочных данных"
    fi
done

# The libraries the programs link, and what they load at run time.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libc6 libqt6widgets6 libqt6sql6 libfbclient2 libzip4 libsodium23 \
    libqt6sql6-ibase firebird3.0-server-core qt6-translations-l10n libqt6svg6 \
    adwaita-icon-theme fonts-liberation fonts-wine fonts-dejavu-core; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "в Depends нет $package: $depends"
done

# The programs tell the package's version.
out="$("$root/usr/bin/tarvelion" --version)"
[ "$out" = "tarvelion $version" ] || fail "tarvelion --version: «$out», ожидалось «tarvelion $version»"
out="$("$root/usr/bin/tarvelion-db" --version)"
[ "$out" = "tarvelion-db $version" ] \
    || fail "tarvelion-db --version: «$out», ожидалось «tarvelion-db $version»"

# A database made by the unpacked tool from its own creation script, in the default place of a
# new user, whose data folder does not exist yet.
mkdir "$work/data"
cd "$work/data"
"$root/usr/bin/tarvelion-db" create "$work/home/AppData/Roaming/Tarvelio/database.fdb" \
    || fail "tarvelion-db create не создал базу данных в новой папке"
[ -s "$work/home/AppData/Roaming/Tarvelio/database.fdb" ] \
    || fail "нет файла базы данных после create"
mv "$work/home/AppData/Roaming/Tarvelio/database.fdb" "$work/data/database.fdb"

# The script is the one in share/tarvelion: a broken one there makes create fail.
schema="$root/usr/share/tarvelion/schema.sql"
cp "$schema" "$work/schema.sql"
echo "CREATE TABLE BROKEN (" >"$schema"
if "$root/usr/bin/tarvelion-db" create "$work/data/broken.fdb" >/dev/null 2>&1; then
    fail "create не взял сценарий из usr/share/tarvelion"
fi
cp "$work/schema.sql" "$schema"

# The pass card template comes from share/tarvelion when the working folder has none.
"$root/usr/bin/tarvelion-db" demo "$work/data/database.fdb" --clients 2 >/dev/null \
    || fail "tarvelion-db demo не заполнил базу"
out="$("$root/usr/bin/tarvelion-db" cards "$work/data/database.fdb" 1 --pdf "$work/data/card.pdf")"
[ "$out" = "cards=1 pages=1" ] && [ -s "$work/data/card.pdf" ] \
    || fail "tarvelion-db cards без шаблона в рабочей папке: «$out»"

# The desktop entry, the metadata and the manual pages.
desktop-file-validate "$root/usr/share/applications/tarvelion.desktop" \
    || fail "desktop-file-validate отверг tarvelion.desktop"
grep -qx 'Exec=tarvelion' "$root/usr/share/applications/tarvelion.desktop" \
    || fail "tarvelion.desktop запускает не tarvelion из PATH"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tarvelion.Tarvelion.metainfo.xml" \
    || fail "appstreamcli validate отверг метаданные"
for page in tarvelion tarvelion-db; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
        "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man $page: $warnings"
done

# lintian finds no error; its warnings are shown.
lintian --fail-on error --display-info "$deb" || fail "lintian нашел ошибки"

if [ "$failures" -ne 0 ]; then
    echo "Ошибок: $failures"
    exit 1
fi
echo "Пакет $(basename "$deb") в порядке"
