# Shared by the session scripts (gnome-session, sway-session): waiting, stopping, and running a
# session's programs from a root of scripts/desktop-root in a mount namespace of their own.
# The sourcing script sets `me`, `start_timeout_s` and `stop_timeout_s`.

die() {
    echo "$me: $*" >&2
    exit 1
}

now() {
    local t=$EPOCHREALTIME
    echo "${t/,/.}"
}

before() {
    awk -v now="$(now)" -v deadline="$1" 'BEGIN { exit !(now < deadline) }'
}

deadline_in() {
    awk -v now="$(now)" -v s="$1" 'BEGIN { printf "%.3f", now + s }'
}

# True when PID is alive and still runs NAME; a zombie counts as gone.
is_running() {
    local pid=$1 name=$2 comm state
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    comm=$(cat "/proc/$pid/comm" 2>/dev/null) || return 1
    [[ $comm == "$name"* ]] || return 1
    state=$(awk '/^State:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
    [[ -n $state && $state != Z && $state != X ]]
}

read_pid() {
    [[ -f $1 ]] && tr -d '[:space:]' <"$1" || true
}

# The root the session in DIR runs in; nothing for this machine's own programs.
session_root() {
    [[ -f $1/root ]] && cat "$1/root" || true
}

# Replaces the calling (background) shell with a program of the session in DIR: this machine's, or
# the root's inside the session's namespace, with only the session's variables (and any NAME=VALUE
# given before the program). With DIR/uid the program runs as that user; HOME is $SESSION_HOME,
# else DIR/home.
exec_in_session() {
    local dir=$1 root user=()
    shift
    root=$(session_root "$dir")
    if [[ -z $root ]]; then
        exec env "$@"
    fi
    if [[ -f $dir/uid ]]; then
        local uid
        uid=$(<"$dir/uid")
        user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
    fi
    exec nsenter --target "$(read_pid "$dir/namespace.pid")" --mount -- \
        chroot "$root" "${user[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        HOME="${SESSION_HOME:-$dir/home}" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
        DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" "$@"
}

# A mount namespace (for a root that has COMPOSITOR) that holds the root's view: its own /proc, this machine's /sys, /dev and /tmp
# (X11 sockets and lock files are shared, so display numbers never clash), and DIR at its own path.
start_namespace() {
    local dir=$1 root=$2 pid
    [[ -x $root/usr/bin/$3 ]] || die "$root has no $3 (scripts/desktop-root builds the roots)"
    command -v unshare >/dev/null && command -v nsenter >/dev/null || die "unshare and nsenter are needed"
    echo "$root" >"$dir/root"
    mkdir -p "$dir/home"
    unshare --mount --propagation private -- sleep infinity >/dev/null 2>&1 &
    pid=$!
    echo "$pid" >"$dir/namespace.pid"
    wait_for "the root's namespace" is_running "$pid" sleep
    nsenter --target "$pid" --mount -- bash -c '
        set -e
        root=$1 dir=$2
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mount --bind /tmp "$root/tmp"
        mkdir -p "$root$dir"
        mount --bind "$dir" "$root$dir"' _ "$root" "$dir" >>"$dir/namespace.log" 2>&1 ||
        die "could not set up the root's namespace (see $dir/namespace.log)"
}

terminate() {
    local pid=$1 name=$2 deadline
    is_running "$pid" "$name" || return 0
    kill -TERM "$pid" 2>/dev/null || true
    deadline=$(deadline_in "$stop_timeout_s")
    while is_running "$pid" "$name" && before "$deadline"; do
        sleep 0.05
    done
    if is_running "$pid" "$name"; then
        echo "$me: $name ($pid) ignored SIGTERM, killing it" >&2
        kill -KILL "$pid" 2>/dev/null || true
    fi
}

# Waits until COMMAND succeeds, or fails the start with WHAT.
wait_for() {
    local what=$1 deadline
    shift
    deadline=$(deadline_in "$start_timeout_s")
    until "$@" >/dev/null 2>&1; do
        before "$deadline" || die "timed out waiting for $what"
        sleep 0.05
    done
}

