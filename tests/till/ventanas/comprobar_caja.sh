#!/usr/bin/env bash
# The till as a cashier uses it, on real windows (Xvfb with openbox) and
# real message boxes, driven with real keys (xdotool), on a new demo store:
# a refused customer's box, Alt+H with its question and then a scan, a sale
# through the tender in cash, Esc's close question cancelled, then the
# shift closed with the cash audit by denomination and its voucher. After
# each box: it was the top-most window and held the keyboard, answering it gave
# the capture back, and no other box (the close question) came after it.
# Screenshots of each step and of a failure go to the output folder.
#   comprobar_caja.sh SOURCE_FOLDER OUTPUT_FOLDER
set -euo pipefail
RAIZ=$1
SALIDA=$2
. "$RAIZ/tests/till/ventanas/ventanas_comun.sh"
# Each document printed without a printer is a PDF of its own in the till's
# output folder: the sale POS1 in S_POS1.pdf, the audit's voucher in
# Arqueo_01_<yyyymmdd>_<shift>.pdf.
SALIDA_CAJA=${QUORVI_DEMO_CARPETA:?}/Archivos
PDF=$SALIDA_CAJA/S_POS1.pdf
pdf_hecho() { [ -s "$PDF" ]; }
pdf_arqueo() { compgen -G "$SALIDA_CAJA/Arqueo_01_*.pdf" | head -n 1 || true; }

"$RAIZ/scripts/run-demo" >"$SALIDA/run-demo.log" 2>&1 &
programa_pid=$!
inicio="QUORVI CAJA POS (Punto de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
captura="QUORVI CAJA POS (Voviri de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
pago="Resumen final — QUORVI Caja Voviri de Venta"
esperar solas "$inicio" || fallar "El inicio de sesión de la caja no quedó solo en la pantalla."
esperar activa "$inicio" || fallar "El inicio de sesión no tomó el teclado."
teclear CAJERO
tecla Return
teclear demo-cajero
tecla Return
esperar solas "$captura" || fallar "CAJERO no llegó a la pantalla de captura sin avisos."
esperar activa "$captura" || fallar "La pantalla de captura no tomó el teclado."
foto captura

# A customer the store does not have, whom the cashier may not create.
teclear 123456789
tecla Return
esperar caja_encima "$captura" || fallar "El aviso del cliente no quedó encima de la captura con el teclado."
foto cliente-rechazado
tecla Return
de_vuelta "$captura" || fallar "Tras el aviso del cliente no se volvió a la captura (¿la pregunta de cierre?)."
foto tras-cliente

# One line, then Alt+H: its question, answered Sí, clears the capture.
tecla Return
teclear 7709900000013
tecla Return
sleep 1
tecla alt+h
esperar caja_encima "$captura" || fallar "Alt+H no mostró su pregunta encima de la captura."
foto alt-h
tecla Return
de_vuelta "$captura" || fallar "Tras la pregunta de Alt+H no se volvió a la captura."
foto tras-alt-h

# The README's sale right after: no "h" before the first barcode, each line
# found (a barcode not found would show its box), the tender on top.
rm -f "$PDF"
tecla Return
for barras in 7709900000013 7709900000082 7709900000303; do
  teclear "$barras"
  tecla Return
  sleep 0.5
  solas "$captura" || fallar "La lectura de $barras mostró un aviso."
done
tecla Return
esperar caja_encima "$captura" || fallar "El pago no quedó encima de la captura con el teclado."
activa "$pago" || fallar "Enter en la línea vacía no abrió el pago."
teclear 30000
tecla Return
esperar pdf_hecho || fallar "La venta no dejó su recibo en $PDF."
foto pago
pdftotext -layout "$PDF" - | grep -q "TOTAL: *25,450" || fallar "El recibo no tiene el total 25,450: $(pdftotext -layout "$PDF" -)"
tecla Return
de_vuelta "$captura" || fallar "Enter no dejó la captura lista para la siguiente venta."

# Esc: the close question on top; Cancelar gives the capture back, once.
tecla Escape
esperar caja_encima "$captura" || fallar "La pregunta de cierre no quedó encima de la captura con el teclado."
foto pregunta-cierre
tecla Escape
de_vuelta "$captura" || fallar "Cancelar la pregunta de cierre no devolvió la captura (la pregunta volvió)."

# Esc again, Cerrar: the cash audit by denomination, on top. No notes or
# coins counted; the cash counted typed in its cell, the other means left at
# zero; then the administrator authorises the closing, the audit's voucher
# is printed and the till ends.
tecla Escape
esperar caja_encima "$captura" || fallar "La pregunta de cierre no volvió a quedar encima."
tecla alt+c
arqueo="  Arqueo de caja — QUORVI Caja Voviri de Venta"
esperar activa "$arqueo" || fallar "Cerrar no abrió el arqueo de caja."
caja_encima "$captura" || fallar "El arqueo no quedó encima de la captura."
for _ in $(seq 11); do tecla Return; done
teclear 25450
foto arqueo-efectivo
for _ in $(seq 5); do tecla Return; done
cierre="  Cierre de Turno — QUORVI Caja Voviri de Venta"
esperar activa "$cierre" || fallar "El arqueo no pasó al cierre de turno."
caja_encima "$captura" || fallar "El cierre de turno no quedó encima de la captura."
teclear ADMINISTRADOR
tecla Return
teclear demo-admin
tecla Return
terminado || fallar "La caja no terminó tras el cierre de turno."
fin=0
wait "$programa_pid" || fin=$?
programa_pid=
[ "$fin" = 0 ] || fallar "La caja no terminó limpiamente tras el cierre de turno (código $fin)."
[ -s "$PDF" ] || fallar "El comprobante del arqueo se escribió sobre el recibo de la venta."
ARQUEO=$(pdf_arqueo)
[ -n "$ARQUEO" ] && [ -s "$ARQUEO" ] || fallar "El cierre de turno no imprimió el comprobante del arqueo en $SALIDA_CAJA."
comprobante=$(pdftotext -layout "$ARQUEO" -)
grep -q "ARQUEO DE CAJA" <<<"$comprobante" || fallar "El documento impreso no es el arqueo: $comprobante"
grep -Eq "^Efectivo +25,450 +25,450" <<<"$comprobante" || fallar "El arqueo no lleva el efectivo contado 25,450: $comprobante"
echo "caja en ventanas reales: cada aviso encima y con el teclado, contestado vuelve a la captura, sin pregunta de cierre; el turno se cierra con su arqueo."
