#!/usr/bin/env bash
# scripts/run-demo as a newcomer runs it, on an X display of its own (Xvfb
# with the window manager openbox), on the programs just built: it makes a new
# demo store and ends with the till's login on the screen and no other window;
# the cashier CAJERO logs in with real keys (xdotool), reaches the capture
# screen with no message box and sells three lines in cash, the receipt going
# to S_POS1.pdf in the till's output folder (the demo folder's Archivos); SIGTERM ends the till (exit code 1).
# Then the unattended start of the back office on the same store
# (QUORVI_DEMO_DESATENDIDO=1 scripts/run-demo backroom). Screenshots and the
# scripts' output go to the folder given.
#   comprobar_run_demo.sh SOURCE_FOLDER OUTPUT_FOLDER
set -euo pipefail
RAIZ=$1
SALIDA=$2
. "$RAIZ/tests/till/ventanas/ventanas_comun.sh"
PDF=${QUORVI_DEMO_CARPETA:?}/Archivos/S_POS1.pdf
pdf_hecho() { [ -s "$PDF" ]; }

"$RAIZ/scripts/run-demo" >"$SALIDA/run-demo.log" 2>&1 &
programa_pid=$!
inicio="QUORVI CAJA POS (Punto de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
captura="QUORVI CAJA POS (Voviri de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
pago="Resumen final — QUORVI Caja Voviri de Venta"
esperar solas "$inicio" || fallar "El inicio de sesión de la caja no quedó solo en la pantalla: $(ventanas)"
esperar activa "$inicio" || fallar "El inicio de sesión no tomó el teclado."
import -window root "$SALIDA/inicio.png"

xdotool type --delay 20 CAJERO
xdotool key Return
xdotool type --delay 20 demo-cajero
xdotool key Return
esperar solas "$captura" || fallar "CAJERO no llegó a la pantalla de captura sin avisos: $(ventanas)"
esperar activa "$captura" || fallar "La pantalla de captura no tomó el teclado."
import -window root "$SALIDA/captura.png"

# The README's sale: no customer, three barcodes, code 12, the cash.
rm -f "$PDF"
xdotool key Return
for barras in 7709900000013 7709900000082 7709900000303; do
  xdotool type --delay 20 "$barras"
  xdotool key Return
done
xdotool key Return
esperar activa "$pago" || fallar "Enter en la línea vacía no abrió el pago: $(ventanas)"
xdotool type --delay 20 30000
xdotool key Return
esperar pdf_hecho || fallar "La venta no dejó su recibo en $PDF."
import -window root "$SALIDA/pago.png"
solas "$captura" "$pago" || fallar "La venta mostró otras ventanas: $(ventanas)"
pdftotext -layout "$PDF" - | grep -q "TOTAL: *25,450" || fallar "El recibo no tiene el total 25,450: $(pdftotext -layout "$PDF" -)"
xdotool key Return
esperar solas "$captura" || fallar "Enter no dejó la captura lista para la siguiente venta: $(ventanas)"

# run-demo became the till (exec): SIGTERM ends it with exit code 1.
kill -TERM "$programa_pid"
fin=0
wait "$programa_pid" || fin=$?
programa_pid=
[ "$fin" = 1 ] || fallar "La caja no terminó limpiamente con SIGTERM (código $fin)."

QUORVI_DEMO_DESATENDIDO=1 "$RAIZ/scripts/run-demo" backroom >"$SALIDA/run-demo-backroom.log" 2>&1 ||
  { cat "$SALIDA/run-demo-backroom.log" >&2; exit 1; }
echo "run-demo: inicio de sesión en pantalla, CAJERO vende sin avisos, el administrador arranca."
