#!/usr/bin/env bash
# A private Firebird server for the tests of several desks: it listens on the loopback address
# only, on a free port, with its own configuration, security database and lock folder in a
# temporary folder; nothing of the system's Firebird installation is changed or used besides its
# programs and libraries.
#   scripts/test-server.sh start STATE   start it; STATE gets FOLDER, PORT, PID and PASSWORD_FILE
#   scripts/test-server.sh stop STATE    stop the server named in STATE and remove its folder
set -euo pipefail

server=/usr/sbin/firebird
libdir=""
for candidate in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
    if [ -d "$candidate/plugins" ]; then
        libdir="$candidate"
        break
    fi
done

fail() {
    echo "Тестовый сервер Firebird не запущен: $*" >&2
    exit 1
}

# Whether something answers on 127.0.0.1:$1.
answers() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
    local state="$1"
    [ -x "$server" ] || fail "нет программы $server (пакет firebird3.0-server)"
    [ -n "$libdir" ] || fail "нет папки библиотек Firebird 3.0 (пакет firebird3.0-server-core)"
    command -v isql-fb >/dev/null || fail "нет программы isql-fb (пакет firebird3.0-utils)"
    if [ -f "$state" ]; then
        stop "$state" || true
    fi

    local folder
    folder="$(mktemp -d "${TMPDIR:-/tmp}/tarvelion-fbserver.XXXXXX")"
    chmod 700 "$folder"
    ln -s "$libdir/plugins" "$folder/plugins"
    ln -s "$libdir/intl" "$folder/intl"
    ln -s "$libdir/firebird.msg" "$folder/firebird.msg"
    mkdir -m 700 "$folder/lock" "$folder/data"

    local password
    password="$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)"
    (umask 077 && printf '%s\n' "$password" > "$folder/sysdba.password")

    local attempt port pid=""
    for attempt in 1 2 3 4 5; do
        port=$((20000 + RANDOM % 40000))
        answers "$port" && continue
        cat > "$folder/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $folder/security3.fdb
ServerMode = Super
UdfAccess = None
ExternalFileAccess = None
EOF
        # The security database is a new database whose SYSDBA gets the password through an
        # embedded connection; the server then checks every login against it.
        if [ ! -f "$folder/security3.fdb" ]; then
            echo "CREATE DATABASE '$folder/security3.fdb' USER 'SYSDBA';" \
                | FIREBIRD="$folder" FIREBIRD_LOCK="$folder/lock" isql-fb -q >"$folder/setup.log" 2>&1 \
                || fail "не создана база пользователей: $(cat "$folder/setup.log")"
            echo "CREATE OR ALTER USER SYSDBA PASSWORD '$password' USING PLUGIN Srp; COMMIT;" \
                | FIREBIRD="$folder" FIREBIRD_LOCK="$folder/lock" \
                    isql-fb -q -user SYSDBA "$folder/security3.fdb" >>"$folder/setup.log" 2>&1 \
                || fail "не задан пароль SYSDBA: $(cat "$folder/setup.log")"
        fi
        # Without -p the server takes its port and its loopback address from firebird.conf
        # (-p would listen on every address).
        FIREBIRD="$folder" FIREBIRD_LOCK="$folder/lock" setsid "$server" \
            >"$folder/server.log" 2>&1 </dev/null &
        pid=$!
        local waited
        for waited in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            answers "$port" && break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null && answers "$port"; then
            break
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=""
    done
    if [ -z "$pid" ]; then
        local log
        log="$(cat "$folder/server.log" 2>/dev/null || true)"
        rm -rf "$folder"
        fail "сервер не ответил на 127.0.0.1 ни на одном из пяти портов. $log"
    fi
    cat > "$state" <<EOF
FOLDER=$folder
PORT=$port
PID=$pid
PASSWORD_FILE=$folder/sysdba.password
EOF
    echo "Тестовый сервер Firebird: 127.0.0.1/$port (процесс $pid, папка $folder)"
}

stop() {
    local state="$1"
    [ -f "$state" ] || return 0
    local folder pid
    folder="$(sed -n 's/^FOLDER=//p' "$state")"
    pid="$(sed -n 's/^PID=//p' "$state")"
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        local waited
        for waited in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    fi
    case "$folder" in
        */tarvelion-fbserver.*) rm -rf "$folder" ;;
    esac
    rm -f "$state"
    echo "Тестовый сервер Firebird остановлен"
}

case "${1:-}" in
    start) [ $# -eq 2 ] || fail "ожидается: start STATE"; start "$2" ;;
    stop) [ $# -eq 2 ] || fail "ожидается: stop STATE"; stop "$2" ;;
    *) echo "Использование: $0 start|stop STATE" >&2; exit 2 ;;
esac
