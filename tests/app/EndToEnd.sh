#!/usr/bin/env bash
# The real program on a virtual X display, driven as a user drives it: a symbol picture put on
# the X clipboard is imported with Ctrl+V and the text box is copied out with Ctrl+A, Ctrl+C;
# a BMP file is opened by typing its path into the real dialog; Ctrl+Q ends the program and
# takes its temporary directory with it.
#
# Usage: EndToEnd.sh VELMIRA SYMBOL_PICTURE_TOOL
#   VELMIRA_SCREENSHOT=FILE  also saves the two windows with the decoded Japanese text as FILE
#                            (needs ImageMagick's import and convert, and xwininfo)
#   VELMIRA_E2E_WM=COMMAND   runs a window manager on the display first, for a screenshot
#                            with window frames
# Exits 77, which the test runner counts as skipped, when Xvfb is not installed.
set -euo pipefail

# Absolute, since the program is started from a directory of its own.
velmira=$(realpath -- "$1")
make_symbol=$(realpath -- "$2")
if [[ -n ${VELMIRA_SCREENSHOT:-} ]]; then
    VELMIRA_SCREENSHOT=$(realpath -m -- "$VELMIRA_SCREENSHOT")
fi
here=$(cd "$(dirname "$0")" && pwd)
# In a sanitizer build, what the desktop libraries keep to the end is not ours to report.
export LSAN_OPTIONS="suppressions=$here/LeakSuppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed (Debian package xvfb)"
    exit 77
fi
for tool in xdotool xclip; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (Debian package $tool)"
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/velmira-e2e-XXXXXX")
background=()
cleanup() {
    local pid
    for pid in "${background[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${background[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [[ -s $work/velmira.log ]]; then
        echo "--- velmira's output:"
        cat "$work/velmira.log"
    fi
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# The window whose name matches the regular expression $1, once it is mapped. A search fails
# outright when a window goes away as it is looked at (a dialog closing); it is repeated.
find_window() {
    local deadline=$((SECONDS + 20)) found
    while ((SECONDS < deadline)); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [[ -n $found ]]; then
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# --- a display of our own, on a number that Xvfb picks free
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
background+=($!)
wait_for 15 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
if [[ -n ${VELMIRA_E2E_WM:-} ]]; then
    $VELMIRA_E2E_WM >"$work/wm.log" 2>&1 &
    background+=($!)
    # A window manager that follows the EWMH names itself on the root window.
    wait_for 15 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
        fail "the window manager did not start: $(cat "$work/wm.log")"
fi

# --- the symbols, made by libqrencode
japanese="ようこそＶｅｌｍｉｒａへ。QRコードの文字列を読み取りました"
opened="https://example.org/velmira?file=opened"
"$make_symbol" "$japanese" "$work/japanese.png"
mkdir -p "$work/pictures"
"$make_symbol" "$opened" "$work/pictures/opened.bmp"

# --- the program, in a directory of its own and with a temporary directory we can watch
# and the settings a new user starts with.
mkdir -p "$work/cwd" "$work/tmp" "$work/runtime" "$work/config"
chmod 700 "$work/runtime"
(
    cd "$work/cwd"
    TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
        QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME='' exec "$velmira"
) >"$work/velmira.log" 2>&1 &
velmira_pid=$!
background+=("$velmira_pid")

main=$(find_window '^Velmira$') || true
[[ -n $main ]] || fail "the main window did not appear"
ls -d "$work"/tmp/velmira-* >/dev/null 2>&1 || fail "no temporary directory of the program's own"

press() {
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --clearmodifiers "$@"
}

# The text box's contents, as a user copies them out.
copied_text() {
    press ctrl+a ctrl+c
    sleep 0.2
    timeout 5 xclip -o -selection clipboard 2>/dev/null
}

text_is() {
    [[ $(copied_text) == "$1" ]]
}

# --- Ctrl+V imports the bitmap on the X clipboard
if [[ -n ${VELMIRA_SCREENSHOT:-} ]]; then
    xdotool windowmove --sync "$main" 40 40 2>/dev/null || true  # room round the frames
fi
xclip -quiet -selection clipboard -t image/png -i "$work/japanese.png" >/dev/null 2>&1 &
background+=($!)
sleep 0.5
press ctrl+v
wait_for 20 text_is "$japanese" ||
    fail "Ctrl+V did not show the symbol's text; the text box holds: $(copied_text)"
image=$(find_window '^QRｺｰﾄﾞｲﾒｰｼﾞ$') || true
[[ -n $image ]] || fail "the symbol image window did not appear"
echo "ok: Ctrl+V decoded the clipboard's symbol: $japanese"

if [[ -n ${VELMIRA_SCREENSHOT:-} ]]; then
    press ctrl+Home  # no selection left from the copying
    xdotool mousemove 2000 2000
    sleep 0.5
    # Each window with the frame that the window manager says it drew round it: left, top,
    # right, bottom. xwininfo, since xdotool counts a reparenting window manager's frame twice.
    frame() {
        local info x y w h extents left=0 right=0 top=0 bottom=0
        info=$(xwininfo -id "$1")
        x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
        y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
        w=$(awk '/Width:/ {print $2}' <<<"$info")
        h=$(awk '/Height:/ {print $2}' <<<"$info")
        extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' || true)
        if [[ $extents == *,*,*,* ]]; then
            IFS=', ' read -r left right top bottom <<<"$extents"
        fi
        echo "$((x - left)) $((y - top)) $((x + w + right)) $((y + h + bottom))"
    }
    read -r left top right bottom < <(frame "$main")
    read -r l t r b < <(frame "$image")
    margin=${VELMIRA_SCREENSHOT_MARGIN:-0}
    x0=$(((l < left ? l : left) - margin))
    y0=$(((t < top ? t : top) - margin))
    x1=$(((r > right ? r : right) + margin))
    y1=$(((b > bottom ? b : bottom) + margin))
    # The two windows on a light grey, not on the bare root window.
    import -window root -crop "$((right - left))x$((bottom - top))+${left}+${top}" +repage \
        "$work/main-shot.png"
    import -window root -crop "$((r - l))x$((b - t))+${l}+${t}" +repage "$work/image-shot.png"
    convert -size "$((x1 - x0))x$((y1 - y0))" xc:'#e4e4e4' \
        "$work/main-shot.png" -geometry "+$((left - x0))+$((top - y0))" -composite \
        "$work/image-shot.png" -geometry "+$((l - x0))+$((t - y0))" -composite \
        "$VELMIRA_SCREENSHOT"
    echo "ok: screenshot saved as $VELMIRA_SCREENSHOT"
fi

# --- Ctrl+O and a path typed into the real dialog
press ctrl+o
dialog=$(find_window 'ＱＲコード画像ファイルを開く') || true
[[ -n $dialog ]] || fail "the open-file dialog did not appear"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
xdotool type --delay 20 "$work/pictures/opened.bmp"
sleep 0.3
xdotool key Return
# The file name completer may take the first Return for itself.
if ! wait_for 3 bash -c "! xdotool search --onlyvisible --name 'ＱＲコード画像ファイルを開く' >/dev/null 2>&1"; then
    xdotool key Return
fi
find_window '^opened\.bmp - KRV Velmira$' >/dev/null || fail "the caption does not name the opened file"
clipboard_has_picture() {
    timeout 5 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q '^image/'
}
wait_for 20 text_is "$opened" || fail "the opened file's text is not shown: $(copied_text)"
# Read as it is: the user's clipboard keeps the text copied out of the box before.
! clipboard_has_picture || fail "the opened picture took the clipboard"
echo "ok: the file opened through the dialog decoded: $opened"

# --- Ctrl+Q ends the program and removes its temporary directory
[[ -z $(ls -A "$work/cwd") ]] || fail "files in the current directory: $(ls -A "$work/cwd")"
press ctrl+q
wait_for 20 bash -c "! kill -0 $velmira_pid 2>/dev/null" || fail "Ctrl+Q did not end the program"
status=0
wait "$velmira_pid" || status=$?
((status == 0)) || fail "the program ended with status $status"
leftover=$(ls -A "$work/tmp")
[[ -z $leftover ]] || fail "the temporary directory is still there: $leftover"
echo "ok: Ctrl+Q ended the program and removed its temporary directory"
