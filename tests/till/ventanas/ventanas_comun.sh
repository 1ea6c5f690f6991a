# What the real-window checks share (sourced): an X display of their own
# (Xvfb with the window manager openbox), the demo store made by
# scripts/run-demo on the programs just built, and the looks at the screen:
# the windows of the program, the active one and the top-most one.
# SALIDA (the test's output folder) and RAIZ (the source folder) are set
# by the caller.
for programa in Xvfb openbox xdotool xprop xwininfo import; do
  command -v "$programa" >/dev/null || { echo "falta $programa (scripts/install-deps)" >&2; exit 1; }
done
rm -rf "$SALIDA"
mkdir -p "$SALIDA" "${TMPDIR:-/tmp}"

xvfb=
wm=
programa_pid=
terminar() {
  for p in $programa_pid $wm $xvfb; do kill "$p" 2>/dev/null || true; done
}
trap terminar EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$SALIDA/pantalla" 2>/dev/null &
xvfb=$!
for _ in $(seq 600); do [ -s "$SALIDA/pantalla" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$SALIDA/pantalla")
openbox >>"$SALIDA/openbox.log" 2>&1 &
wm=$!
# A window mapped before the window manager took the screen is never managed
# nor given the keyboard (seen on a loaded machine): the program starts only
# once openbox has named itself on the root window (two minutes at most). An
# openbox that ended before that (also seen on a loaded machine; what it
# said is in openbox.log) is started again.
hasta=$((SECONDS + 120))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  if [ "$SECONDS" -ge "$hasta" ]; then
    echo "openbox no tomó la pantalla" >&2
    cat "$SALIDA/openbox.log" >&2
    exit 1
  fi
  if ! kill -0 "$wm" 2>/dev/null; then
    openbox >>"$SALIDA/openbox.log" 2>&1 &
    wm=$!
  fi
  sleep 0.1
done
# Real boxes on the screen, not answered by script.
unset QT_QPA_PLATFORM QUORVI_MENSAJES QUORVI_RESPUESTAS
export QUORVI_RELOJ=$(date +%F)T10:00:00
CLASE=CashDesk
paso=0

# A screenshot of the step; every window of the program shown then lies
# wholly on the 1024x768 screen.
foto() {
  paso=$((paso + 1))
  import -window root "$SALIDA/$(printf %02d $paso)-$1.png" 2>/dev/null || true
  local fuera
  fuera=$(fuera_de_pantalla) || true
  [ -z "$fuera" ] || fallar "Ventana que no cabe en la pantalla de 1024x768 ($1): $fuera"
}
# The program's visible windows that do not lie wholly on the screen, as
# "name (x,y widthxheight)", one a line.
fuera_de_pantalla() {
  local w x y ancho alto
  for w in $(xdotool search --onlyvisible --class "$CLASE" 2>/dev/null); do
    read -r x y ancho alto < <(xwininfo -id "$w" 2>/dev/null | awk '
      /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
      /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}')
    [ -n "$alto" ] || continue
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + ancho)) -gt 1024 ] || [ $((y + alto)) -gt 768 ]; then
      echo "$(xdotool getwindowname "$w") ($x,$y ${ancho}x$alto)"
    fi
  done
}
fallar() {
  echo "FALLO: $1" >&2
  echo "ventanas: $(ventanas | tr '\n' '|')" >&2
  import -window root "$SALIDA/fallo.png" 2>/dev/null || true
  for registro in "$SALIDA"/*.log; do
    [ -f "$registro" ] && { echo "--- $registro:" >&2; tail -40 "$registro" >&2; }
  done
  exit 1
}
# The names of the program's visible windows, sorted.
ventanas() {
  local w
  for w in $(xdotool search --onlyvisible --class "$CLASE" 2>/dev/null); do
    xdotool getwindowname "$w"
  done | sort
}
# The window manager's client windows, bottom to top.
pila() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# The name of the top-most visible window of the program.
nombre_superior() {
  local w ultimo=
  for w in $(pila); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && ultimo=$w
  done
  [ -n "$ultimo" ] && xdotool getwindowname "$ultimo"
}
nombre_activa() { xdotool getactivewindow getwindowname 2>/dev/null; }
esperar() { # until the command succeeds (a minute at most), while the program runs
  for _ in $(seq 600); do
    "$@" && return 0
    kill -0 "$programa_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Until the program has ended by itself (four minutes at most); false if
# not. run-demo ends after the loopback server it started, whose stop waits
# up to a minute for the attachments to go and another for the engine's own
# shutdown (scripts/fbroot).
terminado() {
  for _ in $(seq 2400); do
    kill -0 "$programa_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
solas() { [ "$(ventanas)" = "$(printf '%s\n' "$@" | sort)" ]; }
activa() { nombre_activa | grep -qxF "$1"; }
# A box (a window not among those named) is on the screen, top-most and
# holding the keyboard.
caja_encima() {
  local activa superior
  activa=$(nombre_activa) || return 1
  superior=$(nombre_superior) || return 1
  [ "$activa" = "$superior" ] || return 1
  local nombre
  for nombre in "$@"; do [ "$activa" = "$nombre" ] && return 1; done
  return 0
}
# After a box: the program shows only these windows, the first one holding
# the keyboard, and still does after two seconds (no box came back).
de_vuelta() {
  esperar solas "$@" && esperar activa "$1" || return 1
  sleep 2
  solas "$@" && activa "$1"
}
teclear() { xdotool type --delay 30 "$1"; }
tecla() { xdotool key --delay 80 "$@"; }
