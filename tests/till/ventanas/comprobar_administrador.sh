#!/usr/bin/env bash
# The back office and the till at once, as a shop runs them, on real windows
# (Xvfb with openbox) and real message boxes: scripts/run-demo servidor on a
# new demo store opens both programs through the loopback server. The
# administrator logs in, opens the customers' directory and asks to delete a
# customer: the question is the top-most window with the keyboard, and No
# gives the directory back with no other box after it. The cashier logs in
# to the capture while the back office runs; then the back office ends from
# its login (no close question), the till's shift is suspended and the till
# ends, and the demo's server with them.
#   comprobar_administrador.sh SOURCE_FOLDER OUTPUT_FOLDER
set -euo pipefail
RAIZ=$1
SALIDA=$2
. "$RAIZ/tests/till/ventanas/ventanas_comun.sh"
rm -rf "${QUORVI_DEMO_CARPETA:?}"

"$RAIZ/scripts/run-demo" servidor >"$SALIDA/run-demo.log" 2>&1 &
programa_pid=$!
inicio_caja="QUORVI CAJA POS (Punto de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
captura="QUORVI CAJA POS (Voviri de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
administrador="QUORVI ADMINISTRADOR POS (Punto de Venta) - Versión 6.14.1.0 — QUORVI Rerurizuvirez Ozidur ez Arera"
# The process of one of the two programs run-demo started.
proceso() { pgrep -P "$programa_pid" -x "$1"; }

CLASE=CashDesk
esperar solas "$inicio_caja" || fallar "La caja no llegó a su inicio de sesión sobre el servidor."
CLASE=Backroom
esperar solas "$administrador" || fallar "El administrador no llegó a su inicio de sesión junto a la caja."
proceso CashDesk >/dev/null && proceso Backroom >/dev/null || fallar "La caja y el administrador no corren a la vez."
grep -q "^Servidor: 127.0.0.1/" "$SALIDA/run-demo.log" || fallar "La demo no abrió los programas sobre el servidor local."
foto los-dos-inicios

CLASE=Backroom
ventana=$(xdotool search --onlyvisible --class Backroom | head -1)
xdotool windowactivate --sync "$ventana"
esperar activa "$administrador" || fallar "El administrador no tomó el teclado."
teclear ADMINISTRADOR
tecla Return
teclear demo-admin
tecla Return
sleep 3
de_vuelta "$administrador" || fallar "ADMINISTRADOR no entró sin avisos."
foto administrador

# Clientes, then "Directorio de clientes" and Enter: the catalog screen.
xdotool mousemove --window "$ventana" 98 104 click 1
sleep 1
xdotool mousemove --window "$ventana" 118 149 click 1
tecla Return
sleep 3
solas "$administrador" || fallar "El directorio de clientes abrió con un aviso."
foto directorio-clientes

# Delete: its question on top, with the keyboard; No gives the directory back.
tecla Delete
esperar caja_encima "$administrador" || fallar "La pregunta de borrado no quedó encima del administrador con el teclado."
activa "Confirmación — QUORVI Rerurizuvirez Ozidur ez Arera" || fallar "El aviso encima no es la pregunta de borrado."
foto pregunta-borrado
tecla Escape
de_vuelta "$administrador" || fallar "Contestar No a la pregunta de borrado no devolvió el directorio (¿otro aviso?)."
foto tras-pregunta

# Esc closes the directory and Alt+F4 goes back to the login; the cashier
# logs in; Alt+F4 at the back office's login ends it, with no question, and
# the till goes on.
tecla Escape
sleep 1
tecla alt+F4
sleep 1
de_vuelta "$administrador" || fallar "Cerrar la sesión del administrador mostró un aviso."
# The cashier logs in while the back office runs (the capture stays on top of
# every window, so the back office went first).
CLASE=CashDesk
xdotool windowactivate --sync "$(xdotool search --onlyvisible --class CashDesk | head -1)"
esperar activa "$inicio_caja" || fallar "El inicio de sesión de la caja no tomó el teclado."
teclear CAJERO
tecla Return
teclear demo-cajero
tecla Return
esperar solas "$captura" || fallar "CAJERO no llegó a la captura con el administrador abierto."
foto captura-junto-al-administrador

CLASE=Backroom
xdotool windowactivate --sync "$ventana"
esperar activa "$administrador" || fallar "El inicio de sesión del administrador no volvió a tomar el teclado."
tecla alt+F4
for _ in $(seq 100); do proceso Backroom >/dev/null || break; sleep 0.1; done
! proceso Backroom >/dev/null || fallar "El administrador no terminó desde su inicio de sesión."
[ -z "$(ventanas)" ] || fallar "El administrador dejó ventanas: $(ventanas)"
proceso CashDesk >/dev/null || fallar "La caja terminó con el administrador."

# The till: Esc, Suspender; the shift is suspended and the till ends, and
# run-demo with it, stopping the server.
CLASE=CashDesk
xdotool windowactivate --sync "$(xdotool search --onlyvisible --class CashDesk | head -1)"
esperar activa "$captura" || fallar "La captura no volvió a tomar el teclado."
foto captura-sin-administrador
tecla Escape
esperar caja_encima "$captura" || fallar "La pregunta de cierre no quedó encima de la captura con el teclado."
foto pregunta-suspender
tecla alt+s
terminado || fallar "La caja no terminó tras suspender el turno."
fin=0
wait "$programa_pid" || fin=$?
programa_pid=
[ "$fin" = 0 ] || fallar "La demo sobre el servidor no terminó limpiamente (código $fin)."
echo "administrador y caja a la vez sobre el servidor local: la pregunta encima y con el teclado, contestada vuelve al directorio; los dos terminan limpiamente."
