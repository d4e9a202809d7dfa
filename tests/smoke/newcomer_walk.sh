#!/usr/bin/env bash
# The newcomer's walk: two copies of the built program folder, each started as
# a user starts it (the real `veldmoran`, its shipped defaults, sounds on), on a
# virtual display, driven by real keyboard and mouse input. Dora creates her
# account with Create New and hosts as DM; Ann creates hers, connects, is
# invited into Dora's chat room; each says a line. Dora opens a message window
# to Ann and keeps it open while Ann's copy exits and starts again, Ann logs in,
# connects again and is invited back into the room: Dora's line in that window
# reaches her, her answer comes back into it, and Dora's copy shows no second
# window for Ann. Ann and then Dora choose File -> Exit -> Yes. Checked: every copy ended with status 0 and
# no sanitizer report, each made today's backup and left no lock, Error.OUT has
# nothing new, and each copy's daily log holds the other's lines.
#
# Usage: newcomer_walk.sh <built program folder>
# Runs in a network namespace of its own (the program's port 3470 is fixed) on a
# display number of its own, so walks side by side do not meet. Windows are
# found by caption and waited for, and each step waits for what it brings about;
# nothing waits a guessed time. On failure the work folder (screenshot, program
# output, the copies) is kept and named.
set -euo pipefail
shopt -s inherit_errexit # a failure inside a $(...) ends the walk too

here="$(cd "$(dirname "$0")" && pwd)"
program="$(cd "${1:?usage: newcomer_walk.sh <built program folder>}" && pwd)"
if [[ -z "${VELD_WALK_NAMESPACE:-}" ]]; then
    exec unshare --map-root-user --net env VELD_WALK_NAMESPACE=1 bash "$0" "$@"
fi
ip link set lo up

for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "newcomer walk: $tool is missing (scripts/install-deps)"; exit 1; }
done

begin=$SECONDS
work="$(mktemp -d "${TMPDIR:-/tmp}/veld-walk.XXXXXX")"
started=()
step="setting up"
xvfb_pid=""
pid_a=""
pid_b=""

stop_all() {
    local p
    for p in "${started[@]}"; do
        kill "$p" 2>/dev/null || true
    done
    for p in "${started[@]}"; do
        wait "$p" 2>/dev/null || true
    done
}

# Says what failed and keeps the work folder. On standard error: it may be
# called inside a $(...), whose output is the caller's value.
fail() {
    {
        echo "newcomer walk FAILED at: $step ($((SECONDS - begin)) s in): $*"
        echo "display ${DISPLAY:-none}, its server $(kill -0 "${xvfb_pid:-0}" 2>/dev/null && echo runs || echo is gone)"
        if [[ -n "${DISPLAY:-}" ]]; then
            local w
            echo "windows shown:"
            for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
                echo "  pid $(xdotool getwindowpid "$w" 2>/dev/null || echo ?): $(xdotool getwindowname "$w" 2>/dev/null)"
            done
            if command -v import >/dev/null; then
                import -window root "$work/failure.png" 2>/dev/null && echo "screenshot: $work/failure.png"
            fi
        fi
        local f
        for f in "$work"/*.out; do
            [[ -s "$f" ]] && { echo "--- $f"; grep -v XDG_RUNTIME_DIR "$f" | tail -n 40; }
        done
        echo "kept: $work"
    } >&2
    touch "$work/.failed"
    stop_all
    exit 1
}
# The work folder goes unless a failure (also one inside a $(...)) keeps it.
trap 'stop_all; [[ -e "$work/.failed" ]] || rm -rf "$work"' EXIT

# Names the step that follows and says when it starts. With VELD_WALK_SHOTS
# naming a folder, the screen as the step starts is kept there, to look at.
shots=0
next_step() {
    step="$1"
    echo "[$((SECONDS - begin)) s] $step"
    if [[ -n "${VELD_WALK_SHOTS:-}" && -n "${DISPLAY:-}" ]]; then
        shots=$((shots + 1))
        import -window root "$VELD_WALK_SHOTS/$(printf %02d "$shots") ${step//\//-}.png" 2>/dev/null || true
    fi
}

# Polls the condition (a command) until it holds, for at most $2 seconds.
wait_for() {
    local condition="$1" seconds="$2" i
    for ((i = 0; i < seconds * 20; i++)); do
        eval "$condition" && return 0
        sleep 0.05
    done
    return 1
}

# ---- the display and its window manager ------------------------------------
# A display number of its own, drawn from this walk's process id: walks side by
# side take different numbers (Xvfb's own pick and the files it names after the
# number race between servers starting together); a number in use makes Xvfb
# stop, and the next one is tried. The server listens only on the abstract
# socket, which belongs to this network namespace, and it does not reset when
# its last client leaves (a client connecting then would be refused).
start_display() {
    local attempt number
    for attempt in 1 2 3 4 5; do
        number=$((100 + ($$ * 7 + attempt * 4099 + RANDOM) % 30000))
        Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp -nolisten unix -noreset \
            >"$work/xvfb-$attempt.out" 2>&1 &
        xvfb_pid=$!
        started+=("$xvfb_pid")
        export DISPLAY=":$number"
        wait_for 'xprop -root >/dev/null 2>&1 || ! kill -0 $xvfb_pid 2>/dev/null' 30
        xprop -root >/dev/null 2>&1 && return 0
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    done
    fail "Xvfb did not start"
}
start_display
openbox --sm-disable >"$work/openbox.out" 2>&1 &
started+=("$!")
wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' 30 ||
    fail "openbox did not start"

# ---- the two copies ------------------------------------------------------------
# Each copy is the built folder copied, with a home of its own (a fresh user);
# they share one temporary folder, as two copies on one machine do.
export QT_QPA_PLATFORM=xcb
# A sanitized build's leak check ignores what system libraries keep for the
# whole run, as the test programs' does.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../support/lsan.supp:print_suppressions=0}"
mkdir -m 700 -p "$work/tmp" "$work/run"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
declare -A errors_before
for copy in A B; do
    cp -a "$program" "$work/$copy"
    mkdir -p "$work/home$copy"
    # What the folder held before the walk (a developer may have tried the program there).
    errors_before[$copy]=0
    [[ -f "$work/$copy/Error.OUT" ]] && errors_before[$copy]=$(wc -c <"$work/$copy/Error.OUT")
done
[[ -x "$work/A/veldmoran" ]] || fail "no veldmoran in $program"

# Starts the copy as a child of this shell (so that its status can be waited
# for); its process id is left in $started_pid.
start_copy() { # copy letter
    (cd "$work/$1" && HOME="$work/home$1" exec ./veldmoran >"$work/$1.out" 2>&1) &
    started_pid=$!
    started+=("$started_pid")
}

# The window of that process with exactly that caption, once it is shown. A
# search ends early when a window it looks at goes meanwhile (an X error): it
# is asked again until the time is up.
window() { # pid caption-regex
    local id="" until=$((SECONDS + 60))
    while [[ -z "$id" ]] && ((SECONDS < until)); do
        id=$(timeout $((until - SECONDS + 1)) xdotool search --sync --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null |
            head -n 1) || true
    done
    [[ -n "$id" ]] || fail "no window \"$2\""
    echo "$id"
}

# Makes the window the active one (it then has the keyboard), and waits until it is.
focus() {
    local w="$1" i
    for ((i = 0; i < 100; i++)); do
        xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
        [[ "$(xdotool getactivewindow 2>/dev/null)" == "$w" ]] && return 0
        sleep 0.05
    done
    fail "could not bring \"$(xdotool getwindowname "$w")\" to the front"
}

# What Dora's copy (the host, port 3470) has received from Ann's connection.
bytes_from_ann() {
    ss -Htin state established "sport = :3470" | grep -o 'bytes_received:[0-9]*' | cut -d: -f2 |
        head -n 1 | grep . || echo 0
}

# Answers a box (or closes a viewer) with the keys and waits until it is gone.
answer() { # window keys...
    local w="$1"
    shift
    focus "$w"
    xdotool key "$@"
    wait_for '! xwininfo -id "$w" 2>/dev/null | grep -q IsViewable' 30 ||
        fail "\"$(xdotool getwindowname "$w")\" stays after $*"
}

type_text() { xdotool type --delay 15 "$1"; }

# A click at a point of the window, counted from its top left corner.
click_at() { # window x y
    xdotool mousemove --window "$1" "$2" "$3"
    xdotool click 1
}

window_height() { xwininfo -id "$1" | awk '/Height:/ { print $2 }'; }
window_width() { xwininfo -id "$1" | awk '/Width:/ { print $2 }'; }

# Login window: the name (a remembered one is selected, so typing replaces
# it), Tab, the password, then the keys that press a button.
login_window() { # pid name password keys...
    local w
    w=$(window "$1" '^Veldmoran - Player Login$')
    focus "$w"
    type_text "$2"
    xdotool key Tab
    type_text "$3"
    shift 3
    xdotool key "$@"
}
# Create New: Tab past "Change Password" and Ok.
create_account() { login_window "$1" "$2" "$3" Tab Tab Tab space; }
# An existing account: Enter is Ok.
log_in() { login_window "$1" "$2" "$3" Return; }

# The main window, once the version notes a first start shows beside it are
# closed with Escape.
main_window() { # pid
    local m v
    m=$(window "$1" '^Veldmoran v[0-9]')
    v=$(window "$1" '^Log Viewer$')
    answer "$v" Escape
    echo "$m"
}

# Connect in the connect dialog opens the connection window and the sheet.
wait_for_session_windows() { # pid
    window "$1" '^Connection Status$' >/dev/null
    window "$1" '^Character Sheet$' >/dev/null
}

# NetWork -> Connect... in the main window: the connect dialog.
open_connect_dialog() { # pid main-window
    focus "$2"
    xdotool key alt+n Return
    window "$1" '^TCPIP Conection$'
}

# File -> Exit -> Yes, with the mouse on the menu bar; waits for the process to
# end and leaves its exit status in $exit_status.
exit_copy() { # pid main-window
    local q
    focus "$2"
    click_at "$2" 20 10
    xdotool key Up Return # Exit is the menu's last item
    q=$(window "$1" '^Preparing to Exit Veldmoran$')
    focus "$q"
    xdotool key alt+y
    wait_for "! kill -0 $1 2>/dev/null" 60 || fail "the copy did not end"
    exit_status=0
    wait "$1" || exit_status=$?
}

# The chat room's input box sits at the bottom left, above the window's edge.
say_in_room() { # room-window text
    focus "$1"
    click_at "$1" 200 "$(($(window_height "$1") - 42))"
    type_text "$2"
    xdotool key alt+s
}

# A message window's input box sits at the bottom, right of the "To" side.
say_in_message_window() { # window text
    focus "$1"
    click_at "$1" "$(($(window_width "$1") - 300))" "$(($(window_height "$1") - 25))" # the input line, left of Send
    type_text "$2"
    xdotool key alt+s
}

# The shown message windows of that process.
message_windows() { # pid
    xdotool search --all --onlyvisible --pid "$1" --name ' - MsgW$' 2>/dev/null | wc -l
}

next_step "Dora creates her account"
start_copy A
pid_a=$started_pid
create_account "$pid_a" Dora "dm secret"
main_a=$(main_window "$pid_a")

next_step "Dora hosts as DM"
tcpip=$(open_connect_dialog "$pid_a" "$main_a")
focus "$tcpip"
# From the address: My IP, Ping, Address Name, then the Host/Client choice.
xdotool key Tab Tab Tab Tab space alt+n
wait_for_session_windows "$pid_a"
wait_for 'ss -Htln "sport = :3470" | grep -q .' 30 || fail "Dora's copy does not listen"

next_step "Ann creates her account"
start_copy B
pid_b=$started_pid
create_account "$pid_b" Ann "ann secret"
# Dora's copy runs on the same machine: the phantom player question, answered No.
phantom=$(window "$pid_b" '^Phantom Player Check$')
answer "$phantom" alt+n
main_b=$(main_window "$pid_b")

next_step "Ann connects as a player"
tcpip=$(open_connect_dialog "$pid_b" "$main_b")
focus "$tcpip"
# From the address: My IP, Ping, Address Name, Client, Address Book, then the DM box.
xdotool key Tab Tab Tab Tab Tab Tab space alt+n
wait_for_session_windows "$pid_b"
# Ann is in once Dora's copy received more from her than her hello: Ann's copy
# sends her characters only after Dora's copy has taken her in and numbered her.
wait_for '(($(bytes_from_ann) > 300))' 30 || fail "Ann's copy was not taken in"

next_step "Dora opens a chat room and invites Ann"
focus "$main_a"
xdotool key alt+n Up Return # Create Chat Room... is the menu's last item
room_a=$(window "$pid_a" '^Chat Room$')
focus "$room_a"
width=$(window_width "$room_a")
click_at "$room_a" "$((width - 40))" 152 # the "Invite" tab
click_at "$room_a" "$((width - 190))" 181 # Ann, the list's first line
xdotool key alt+i
invitation=$(window "$pid_b" '^Chat Invitation Received$')
answer "$invitation" alt+y
room_b=$(window "$pid_b" '^Chat Room$')

next_step "a line each way"
say_in_room "$room_b" "Hello from Ann"
say_in_room "$room_a" "Welcome, Ann"
today=$(date +%Y-%m-%d)
log_a="$work/A/Logs/${today}_Veldmoran.VM2"
log_b="$work/B/Logs/${today}_Veldmoran.VM2"
wait_for 'grep -qs "Hello from Ann" "$log_a" && grep -qs "Welcome, Ann" "$log_b"' 30 ||
    fail "the lines did not arrive"

next_step "Dora opens a message window to Ann"
focus "$main_a"
xdotool key alt+n Up Up Return # Message Window..., above Create Chat Room...
msg_a=$(window "$pid_a" ' - MsgW$')

next_step "Ann's copy exits and starts again"
exit_copy "$pid_b" "$main_b"
rc_b_first=$exit_status
start_copy B
pid_b=$started_pid
log_in "$pid_b" Ann "ann secret"
phantom=$(window "$pid_b" '^Phantom Player Check$')
answer "$phantom" alt+n
main_b=$(window "$pid_b" '^Veldmoran v[0-9]')

next_step "Ann connects again"
tcpip=$(window "$pid_b" '^TCPIP Conection$') # a start without a session opens it
focus "$tcpip"
xdotool key alt+n # her choices stand as she left them
wait_for_session_windows "$pid_b"
wait_for '(($(bytes_from_ann) > 300))' 30 || fail "Ann's copy was not taken in again"
# Dora's room invites newcomers by itself: Ann goes back in.
invitation=$(window "$pid_b" '^Chat Invitation Received$')
answer "$invitation" alt+y
window "$pid_b" '^Chat Room$' >/dev/null

next_step "Dora writes in the window she kept open"
# Her character came with what Dora's copy received: the kept window has
# picked it again (a window without its partner would not send the line).
say_in_message_window "$msg_a" "Still there, Ann?"
msg_b=$(window "$pid_b" ' - MsgW$')
wait_for 'grep -qs "Still there, Ann?" "$log_b"' 30 || fail "Dora's line did not reach Ann"

next_step "Ann answers in her window"
say_in_message_window "$msg_b" "Back again"
wait_for 'grep -qs "Back again" "$log_a"' 30 || fail "Ann's answer did not reach Dora"
(($(message_windows "$pid_a") == 1)) || fail "Dora's copy shows $(message_windows "$pid_a") message windows"

next_step "Ann exits"
exit_copy "$pid_b" "$main_b"
rc_b=$exit_status
next_step "Dora exits"
exit_copy "$pid_a" "$main_a"
rc_a=$exit_status
echo "walk took $((SECONDS - begin)) s"

# ---- what the walk left ------------------------------------------------------------
next_step "checking what the copies left"
problems=()
stamp=$(date +%Y%m%d)
[[ "$rc_b_first" == 0 ]] || problems+=("Ann's copy ended with status $rc_b_first before it started again")
for entry in "A Dora $rc_a" "B Ann $rc_b"; do
    read -r copy name rc <<<"$entry"
    [[ "$rc" == 0 ]] || problems+=("$name's copy ended with status $rc")
    grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$work/$copy.out" &&
        problems+=("$name's copy reported a sanitizer error")
    [[ -f "$work/$copy/Players/Backups/${name}_${stamp}.Zip" ]] ||
        problems+=("$name's copy made no backup today")
    compgen -G "$work/$copy/Players/*.lock" >/dev/null && problems+=("$name's copy left a lock")
    if [[ -f "$work/$copy/Error.OUT" ]]; then
        new=$(tail -c +"$((errors_before[$copy] + 1))" "$work/$copy/Error.OUT")
        [[ -z "$new" ]] || problems+=("$name's Error.OUT: $new")
    fi
done
((${#problems[@]} == 0)) || fail "$(printf '\n  %s' "${problems[@]}")"
echo "newcomer walk passed"
