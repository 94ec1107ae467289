#!/usr/bin/env bash
# Checks every C++ file of the project (src, tests, tools, bench) against .clang-format and
# names each file that differs. Exit code 1 when one does. The files come from git, so build
# folders are never read. CLANG_FORMAT chooses another clang-format than version 14.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
clang_format="${CLANG_FORMAT:-clang-format-14}"
if ! command -v "$clang_format" > /dev/null; then
    echo "Не найден $clang_format: установите пакет clang-format." >&2
    exit 2
fi
if ! git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    echo "Проверка оформления идёт по файлам git: $root не рабочая копия git." >&2
    exit 2
fi

mapfile -t files < <(git ls-files -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
    'bench/*.cpp' 'bench/*.h')
bad=()
for file in "${files[@]}"; do
    if ! "$clang_format" --dry-run --Werror "$file" > /dev/null 2>&1; then
        bad+=("$file")
    fi
done

if [ ${#bad[@]} -gt 0 ]; then
    echo "Оформление расходится с .clang-format (${#bad[@]} из ${#files[@]}):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    echo "Исправить: $clang_format -i <файл>" >&2
    exit 1
fi
echo "Оформление всех ${#files[@]} файлов C++ совпадает с .clang-format."
