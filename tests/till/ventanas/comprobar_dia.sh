#!/usr/bin/env bash
# A cashier's day on the demo store, on real windows (Xvfb with openbox) and
# real message boxes, driven with real keys (xdotool): three sales (cash,
# credit card, cash and card), one put on hold and brought back, one return
# with its voucher, Alt+H and then a scan, and the shift closed with the cash
# audit by denomination and its voucher. After each window or box: it is the
# top-most window with the keyboard, answering it gives the capture back, and
# no close question (nor any other box) follows. At the end no window is
# left, the till ended by itself and each printed document is a PDF of its
# own in the till's output folder. Screenshots of every step (and of a
# failure) go to the output folder, copies of the documents to its
# documentos/.
#   comprobar_dia.sh SOURCE_FOLDER OUTPUT_FOLDER
set -euo pipefail
RAIZ=$1
SALIDA=$2
. "$RAIZ/tests/till/ventanas/ventanas_comun.sh"
DEMO=${QUORVI_DEMO_CARPETA:?}
# A new folder: an earlier run ended in the middle of a sale leaves its copy
# there, which the till would bring back.
rm -rf "$DEMO"
DOCUMENTOS=$SALIDA/documentos
mkdir -p "$DOCUMENTOS"

# The printed documents: each print without a printer is a PDF of its own in
# the till's output folder, named by its class and number (S_POS1.pdf, a
# return D_<number>.pdf, the audit Arqueo_<till>_<date>_<shift>.pdf). The
# one place that knows it is documento.
SALIDA_CAJA=$DEMO/Archivos
impresos=()
# The PDFs of the till's output folder not yet taken, matching the pattern.
nuevos_pdf() {
  local f visto
  for f in "$SALIDA_CAJA"/$1; do
    [ -s "$f" ] || continue
    for visto in "${impresos[@]}"; do [ "$visto" = "$f" ] && continue 2; done
    echo "$f"
  done
}
# documento NAME PATTERN TEXT: waits for the one new PDF whose file name
# matches PATTERN (a glob), checks it holds TEXT (an extended regular
# expression on its text), and keeps a copy as DOCUMENTOS/NAME.pdf.
documento() {
  local _ nuevos
  for _ in $(seq 300); do
    nuevos=$(nuevos_pdf "$2")
    [ -n "$nuevos" ] && break
    sleep 0.1
  done
  [ -n "$nuevos" ] || fallar "No se imprimió $1 ($SALIDA_CAJA/$2): $(ls "$SALIDA_CAJA" 2>&1 | tr '\n' ' ')"
  [ "$(wc -l <<<"$nuevos")" = 1 ] || fallar "$1 dejó más de un PDF: $nuevos"
  sleep 0.5
  local texto
  texto=$(pdftotext -layout "$nuevos" -)
  grep -Eq "$3" <<<"$texto" || fallar "$1 ($nuevos) no lleva /$3/: $texto"
  impresos+=("$nuevos")
  cp "$nuevos" "$DOCUMENTOS/$1.pdf"
}

# The demo store, its till checked offscreen; then the cashier may make
# returns, as the administrator allows in the users' catalog.
QUORVI_DEMO_DESATENDIDO=1 "$RAIZ/scripts/run-demo" >"$SALIDA/run-demo-nueva.log" 2>&1 ||
  fallar "La tienda demo no quedó lista."
printf "UPDATE USUARIO SET ANULACION = 'S', TOPE_DEVOLUCION = -1 WHERE CODIGO = 2;\nCOMMIT;\n" |
  isql-fb -q -user SYSDBA "$DEMO/BaseDeDatos/QVADPS01.PJQ" >"$SALIDA/permiso.log" 2>&1 ||
  fallar "No se pudo dar al cajero el permiso de devolver."

"$RAIZ/scripts/run-demo" caja >"$SALIDA/run-demo.log" 2>&1 &
programa_pid=$!
inicio="QUORVI CAJA POS (Punto de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
captura="QUORVI CAJA POS (Voviri de Venta) - Versión 6.14.1.0 — QUORVI Caja Voviri de Venta"
pago="Resumen final — QUORVI Caja Voviri de Venta"
espera="Facturas en espera — QUORVI Caja Voviri de Venta"
productos="Lista de productos — QUORVI Caja Voviri de Venta"
reembolso="Devolución de factura — QUORVI Caja Voviri de Venta"
esperar solas "$inicio" || fallar "El inicio de sesión de la caja no quedó solo en la pantalla."
esperar activa "$inicio" || fallar "El inicio de sesión no tomó el teclado."
teclear CAJERO
tecla Return
teclear demo-cajero
tecla Return
esperar solas "$captura" || fallar "CAJERO no llegó a la pantalla de captura sin avisos."
esperar activa "$captura" || fallar "La pantalla de captura no tomó el teclado."
foto captura
# After a document the customer box has the keyboard: Enter goes to the
# lines; the box's exit runs once the focus has settled, so the first scan
# waits for it.
a_las_lineas() {
  tecla Return
  sleep 1
}
a_las_lineas

# Scans the barcodes, each found without a box.
escanear() {
  local barras
  for barras in "$@"; do
    teclear "$barras"
    tecla Return
    sleep 0.5
    solas "$captura" || fallar "La lectura de $barras mostró un aviso."
  done
}
# Enter on the empty line: the tender, on top of the capture, with the keyboard.
abrir_pago() {
  tecla Return
  esperar caja_encima "$captura" || fallar "El pago no quedó encima de la captura con el teclado ($1)."
  activa "$pago" || fallar "Enter en la línea vacía no abrió el pago ($1)."
}
# The tender's fields from cash on: the amounts, an empty one left at zero.
pagar() {
  local monto
  for monto in "$@"; do
    [ -n "$monto" ] && teclear "$monto"
    tecla Return
    sleep 0.3
  done
}
# Enter after the saved sale: the capture again, ready, with no box after it.
siguiente() {
  tecla Return
  de_vuelta "$captura" || fallar "Enter no dejó la captura lista para la siguiente venta ($1)."
}

# Sale 1, cash: 4,500 paid with 5,000.
escanear 7709900000013
abrir_pago "efectivo"
pagar 5000
documento venta-efectivo S_POS1.pdf "TOTAL: +4,500"
foto venta-efectivo
grep -Eq "CAMBIO: +500" <<<"$(pdftotext -layout "$DOCUMENTOS/venta-efectivo.pdf" -)" ||
  fallar "La venta en efectivo no da el cambio de 500."
siguiente "efectivo"

# Sale 2, credit card: 15,750 (cash and debit card left at zero).
a_las_lineas
escanear 7709900000082
abrir_pago "tarjeta"
pagar "" "" 15750
documento venta-tarjeta S_POS2.pdf "TOTAL: +15,750"
foto venta-tarjeta
siguiente "tarjeta"

# Sale 3, split: 9,700, 5,000 in cash and 4,700 by credit card.
a_las_lineas
escanear 7709900000013 7709900000303
abrir_pago "efectivo y tarjeta"
pagar 5000 "" 4700
documento venta-mixta S_POS3.pdf "TOTAL: +9,700"
foto venta-mixta
siguiente "efectivo y tarjeta"

# A sale put on hold (F7, name 1), then brought back (F8, Enter) and paid
# in cash: each list on top with the keyboard, no box after it (F8 ran
# twice and refused the sale it had just brought back).
a_las_lineas
escanear 7709900000082
tecla F7
esperar caja_encima "$captura" || fallar "F7 no abrió las facturas en espera encima de la captura."
activa "$espera" || fallar "F7 no abrió las facturas en espera."
foto poner-en-espera
teclear 1
tecla Return
de_vuelta "$captura" || fallar "Poner la venta en espera no devolvió la captura."
foto en-espera
a_las_lineas
tecla F8
esperar caja_encima "$captura" || fallar "F8 no abrió las facturas en espera encima de la captura."
activa "$espera" || fallar "F8 no abrió las facturas en espera."
foto traer-de-espera
tecla Return
de_vuelta "$captura" || fallar "Traer la venta en espera no devolvió la captura sin avisos."
foto traida-de-espera
abrir_pago "la venta en espera"
pagar 20000
documento venta-espera S_POS4.pdf "TOTAL: +15,750"
siguiente "la venta en espera"

# A return: F2 and the product list, the line refunded in cash, the refund
# screen on top; its voucher printed.
a_las_lineas
tecla F2
esperar caja_encima "$captura" || fallar "F2 no abrió la lista de productos encima de la captura."
activa "$productos" || fallar "F2 no abrió la lista de productos."
foto devolucion-productos
teclear 7709900000013
tecla Return
de_vuelta "$captura" || fallar "La lista de productos no devolvió la captura."
tecla Return
esperar caja_encima "$captura" || fallar "El reembolso no quedó encima de la captura con el teclado."
activa "$reembolso" || fallar "Enter en la devolución no abrió el reembolso."
foto reembolso
# Cash 4,500, the other five means left, then Aceptar.
pagar 4500 "" "" "" "" "" ""
documento devolucion "D_*.pdf" "VALOR DEVOLUCI.N: +4,500"
grep -Eq "DEVOLUCI.N No\." <<<"$(pdftotext -layout "$DOCUMENTOS/devolucion.pdf" -)" ||
  fallar "El comprobante de la devolución no es una devolución."
de_vuelta "$captura" || fallar "La devolución no dejó la captura lista."
foto tras-devolucion
a_las_lineas

# One line, Alt+H and its question (Sí) clear the capture; the next scan
# reads its barcode alone, and the sale goes through.
escanear 7709900000082
tecla alt+h
esperar caja_encima "$captura" || fallar "Alt+H no mostró su pregunta encima de la captura."
foto alt-h
tecla Return
de_vuelta "$captura" || fallar "Tras la pregunta de Alt+H no se volvió a la captura."
a_las_lineas
escanear 7709900000013
abrir_pago "tras Alt+H"
pagar 4500
documento venta-tras-alt-h "S_POS*.pdf" "TOTAL: +4,500"
pdftotext -layout "$DOCUMENTOS/venta-tras-alt-h.pdf" - | grep -q "CAFE" &&
  fallar "La venta tras Alt+H lleva la línea borrada."
siguiente "tras Alt+H"

# Esc, Cerrar: the cash audit by denomination on top; the cash counted and
# the card counted typed in their cells (cash 4,500 + 5,000 + 15,750 - 4,500
# + 4,500; card 15,750 + 4,700); the administrator authorises the closing,
# the audit's voucher is printed and the till ends.
tecla Escape
esperar caja_encima "$captura" || fallar "La pregunta de cierre no quedó encima de la captura con el teclado."
foto pregunta-cierre
tecla alt+c
arqueo="  Arqueo de caja — QUORVI Caja Voviri de Venta"
esperar activa "$arqueo" || fallar "Cerrar no abrió el arqueo de caja."
caja_encima "$captura" || fallar "El arqueo no quedó encima de la captura."
for _ in $(seq 11); do tecla Return; done
teclear 25250
tecla Return
tecla Return
teclear 20450
foto arqueo
for _ in $(seq 3); do tecla Return; done
cierre="  Cierre de Turno — QUORVI Caja Voviri de Venta"
esperar activa "$cierre" || fallar "El arqueo no pasó al cierre de turno (¿diferencias?)."
caja_encima "$captura" || fallar "El cierre de turno no quedó encima de la captura."
foto cierre
teclear ADMINISTRADOR
tecla Return
teclear demo-admin
tecla Return
terminado || fallar "La caja no terminó tras el cierre de turno."
fin=0
wait "$programa_pid" || fin=$?
programa_pid=
[ "$fin" = 0 ] || fallar "La caja no terminó limpiamente tras el cierre de turno (código $fin)."
[ -z "$(ventanas)" ] || fallar "La caja dejó ventanas: $(ventanas)"
documento arqueo "Arqueo_01_*.pdf" "ARQUEO DE CAJA"
comprobante=$(pdftotext -layout "$DOCUMENTOS/arqueo.pdf" -)
grep -Eq "^Efectivo +25,250 +25,250" <<<"$comprobante" || fallar "El arqueo no lleva el efectivo contado 25,250: $comprobante"
grep -Eq "Cr.dito +20,450 +20,450" <<<"$comprobante" || fallar "El arqueo no lleva la tarjeta contada 20,450: $comprobante"

# One file per printed document in the till's output folder, each under its
# own name, and nothing else there.
[ "${#impresos[@]}" = 7 ] || fallar "Se esperaban 7 documentos impresos: ${impresos[*]}"
en_carpeta=$(find "$SALIDA_CAJA" -maxdepth 1 -type f | sort)
[ "$en_carpeta" = "$(printf '%s\n' "${impresos[@]}" | sort)" ] ||
  fallar "La carpeta de salida no tiene solo los documentos impresos: $en_carpeta"
distintos=$(for d in "${impresos[@]}"; do md5sum <"$d"; done | sort -u | wc -l)
[ "$distintos" = "${#impresos[@]}" ] || fallar "Hay documentos impresos repetidos."
echo "el día de una cajera en ventanas reales: tres ventas, una en espera y traída, una devolución, Alt+H y una lectura, el cierre con su arqueo; cada aviso encima y con el teclado, sin pregunta de cierre; ${#impresos[@]} documentos impresos."
