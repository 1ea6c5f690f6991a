#!/usr/bin/env bash
# scripts/run-demo as a newcomer runs it, on an X display of its own (Xvfb),
# on the programs just built: it makes a new demo store and ends with the
# till's login on the screen and no other window; the cashier CAJERO logs in
# with real keys (xdotool) and reaches the capture screen with no message box;
# SIGTERM ends the till (exit code 1). Then the unattended start of the back
# office on the same store (QUORVI_DEMO_DESATENDIDO=1 scripts/run-demo
# backroom). Screenshots and the scripts' output go to the folder given.
#   comprobar_run_demo.sh SOURCE_FOLDER OUTPUT_FOLDER
set -euo pipefail
RAIZ=$1
SALIDA=$2
rm -rf "$SALIDA"
mkdir -p "$SALIDA" "${TMPDIR:-/tmp}"
for programa in Xvfb xdotool import; do
  command -v "$programa" >/dev/null || { echo "falta $programa (scripts/install-deps)" >&2; exit 1; }
done

xvfb=
demo=
terminar() {
  [ -z "$demo" ] || kill "$demo" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}
trap terminar EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$SALIDA/pantalla" 2>/dev/null &
xvfb=$!
for _ in $(seq 600); do [ -s "$SALIDA/pantalla" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$SALIDA/pantalla")
unset QT_QPA_PLATFORM QUORVI_MENSAJES QUORVI_RESPUESTAS
# The programs' clock at ten today: a run across midnight keeps its day's
# file and its shift.
export QUORVI_RELOJ=$(date +%F)T10:00:00

fallar() {
  echo "$1" >&2
  import -window root "$SALIDA/fallo.png" 2>/dev/null || true
  echo "--- run-demo:" >&2
  cat "$SALIDA/run-demo.log" >&2
  exit 1
}
# The names of the till's windows on the screen.
ventanas() {
  local w
  for w in $(xdotool search --onlyvisible --class CashDesk 2>/dev/null); do
    xdotool getwindowname "$w"
  done | sort
}
esperar_ventanas() {  # the exact list expected, one name a line
  for _ in $(seq 600); do
    [ "$(ventanas)" = "$1" ] && return 0
    kill -0 "$demo" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

"$RAIZ/scripts/run-demo" >"$SALIDA/run-demo.log" 2>&1 &
demo=$!
inicio="QUORVI CAJA POS (Punto de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
esperar_ventanas "$inicio" || fallar "El inicio de sesión de la caja no quedó solo en la pantalla: $(ventanas)"
import -window root "$SALIDA/inicio.png"

ventana=$(xdotool search --onlyvisible --name "QUORVI CAJA POS \(Punto de Venta\)" | head -1)
xdotool windowfocus --sync "$ventana"
xdotool type --delay 20 CAJERO
xdotool key Return
xdotool type --delay 20 demo-cajero
xdotool key Return
captura="QUORVI CAJA POS (Voviri de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
esperar_ventanas "$captura" || fallar "CAJERO no llegó a la pantalla de captura sin avisos: $(ventanas)"
import -window root "$SALIDA/captura.png"

# run-demo became the till (exec): SIGTERM ends it with exit code 1.
kill -TERM "$demo"
fin=0
wait "$demo" || fin=$?
demo=
[ "$fin" = 1 ] || fallar "La caja no terminó limpiamente con SIGTERM (código $fin)."

QUORVI_DEMO_DESATENDIDO=1 "$RAIZ/scripts/run-demo" backroom >"$SALIDA/run-demo-backroom.log" 2>&1 ||
  { cat "$SALIDA/run-demo-backroom.log" >&2; exit 1; }
echo "run-demo: inicio de sesión en pantalla, CAJERO en la captura sin avisos, el administrador arranca."
