/*
 * Prepares a sale's payment, keeps its amounts while the cashier pays, and readies the document
 * for storing. Abrir comes first: it sets the flags, the detail rows and the foundation that the
 * later steps read. During payment the methods write the header record and the detail rows, so the
 * two sets share the figures. Before the sale is stored, the stock is checked, empty lines are
 * dropped and the payment text is composed from the final amounts. Several methods walk shared
 * datasets and leave their cursors moved.
 */
#include "till/tender/ResumenFinal.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "till/capture/Descuentos.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ClientesCaja.h"
#include "till/lists/ListasBusqueda.h"

#include <QScopeGuard>

#include <cmath>

using namespace datos;

namespace {

TField& Campo(const TDataSet& ds, const QString& nombre) { return ds.FieldByName(nombre); }
QString Modalidad(int n) { return QStringLiteral("MODALIDAD%1").arg(n); }

// An empty entry line: no code and no text.
bool LineaVacia(const TDataSet& l) {
    // Both conditions must hold, so a line with code 0 that carries a text is kept. Cancelar and
    // LimpiarLineas share this test.
    return Campo(l, "CODIGO_CONCEPTO").AsInteger() == 0 && Campo(l, "TEXTO").AsString().isEmpty();
}

}  // namespace

QString NombreModalidadDistribucion(int medio) {
    switch (medio) {
    case 2: return QStringLiteral("Tarjeta Débito");
    case 3: return QStringLiteral("Tarjeta de Crédito");
    case 4: return QStringLiteral("Cheque");
    case 5: return QStringLiteral("Bonos");
    default: return {};
    }
}

QString MensajeDistribucion(int medio) {
    return QStringLiteral("El valor de la modalidad de pago ") + NombreModalidadDistribucion(medio) +
           QStringLiteral(" no concuerda con la distribución realizada. Por favor verifique.");
}

// The change is shared in proportion to what each means paid. With 30000 by debit card out of
// 50000 paid and 10000 of change, the card's share is 30000 × 10000 / 50000 = 6000.
double ParteVueltas(const TDataSet& maestro, int medio) {
    return Dividir(Campo(maestro, Modalidad(medio)).AsFloat() * Campo(maestro, "TOTAL_VUELTAS").AsFloat(),
                   Campo(maestro, "TotalCancelado").AsFloat());
}

QString MensajeTopeVueltas(double parte, double tope) {
    return QStringLiteral("Entre con clave del administrador para autorizar valores de vueltas (") +
           FormatearImporte(parte) + QStringLiteral(")") + QStringLiteral("superior a tope permitido (") +
           FormatearImporte(tope) + QStringLiteral(")");
}

QString FormaMedioPago(const TDataSet& maestro, TDataSet& credito) {
    // Credit takes precedence: a sale paid partly in cash and partly on credit yields just the
    // credit text.
    if (Campo(maestro, "MODALIDAD6").AsFloat() != 0) {
        if (credito.IsEmpty())
            return QStringLiteral("Crédito");
        // The term comes from the record the set's own order puts first, and the caller's cursor
        // is left there. A header dated 1 March with a first due date of 31 March gives "Crédito:
        // 30 días".
        credito.First();
        const QDate vence = Campo(credito, "FECHA_VENCE").AsDate();
        const QDate fecha = Campo(maestro, "FECHA").AsDate();
        return QStringLiteral("Crédito: %1 días").arg(fecha.daysTo(vence));
    }
    QString texto = QStringLiteral("Contado: ");
    // Means 1 and 7 share a word, so a sale using both repeats it. Each word carries its own
    // trailing blank: cash plus cheque gives "Contado: Efectivo Cheque " with the blank kept.
    const std::pair<int, const char*> medios[] = {{1, "Efectivo "}, {2, "Tarjeta débito "}, {3, "Tarjeta crédito "},
                                                  {4, "Cheque "},   {5, "Bonos "},          {7, "Efectivo "},
                                                  {8, "Vales "}};
    for (const auto& [n, palabra] : medios)
        if (Campo(maestro, Modalidad(n)).AsFloat() != 0)
            texto += QString::fromUtf8(palabra);
    return texto;
}

// ---- Opening --------------------------------------------------------------------------

void TResumenFinal::Abrir() {
    TClientDataSet& m = c_.CdsMaestro;
    VentaGrabada = false;
    CreditoConfirmado = false;
    EntidadAlmacen = ExisteEntidadAlmacen();
    CapturaDetalles = DatosModalidadPago || EntidadAlmacen;
    if (CapturaDetalles)
        c_.CdsModalidadPago.EmptyDataSet();
    CreditoPermitido =
        !Campo(m, "CLIENTE").AsString().isEmpty() && Campo(m, "TIPO_CLIENTE").AsString() == QLatin1String("F");
    UltimaModalidad = CreditoPermitido ? 6 : 5;
    NumeroModalidades = CreditoPermitido ? 8 : 6;
    ListaModalidades = CreditoPermitido ? kListaModalidadesCredito : kListaModalidades;
    // Reset first, so that a sale without credit does not keep the balances of the customer
    // before.
    SaldosCliente = {};
    if (CreditoPermitido)
        SaldosCliente = SaldoCliente(Almacen, Campo(m, "CLIENTE").AsString(), plataforma::Hoy());
    if (CapturaDetalles) {
        for (int n = 1; n <= NumeroModalidades; ++n) {
            TClientDataSet& p = c_.CdsModalidadPago;
            p.Append();
            Campo(p, "MODALIDAD_PAGO").SetAsInteger(n);
            Campo(p, "ITEM").SetAsInteger(1);
            if (n == 7)
                Campo(p, "VALOR").SetAsFloat(Campo(m, "VR_TOTAL_SEPARACION").AsFloat());
            p.Post();
        }
    }
    // This has to precede the assignments below: it sets TOTAL_DONACION, VALOR_CREDITO, MODALIDAD6
    // and MODALIDAD7 to 0 and would wipe the suggested donation and the layaway amounts. It does
    // not touch the detail rows just appended.
    LimpiarPagos(false);
    Fundacion = {};
    CargarFundacion(Fundacion, Campo(m, "TOTAL_NETO").AsFloat());
    m.Edit();
    if (Fundacion.Donacion > 0) {
        Campo(m, "TOTAL_DONACION").SetAsCurrency(Moneda::DesdeDouble(Fundacion.Donacion));
        Campo(m, "FUNDACION").SetAsInteger(Fundacion.Codigo);
    }
    // Laid-away lines fix the credit amount from the start: their sum goes to both MODALIDAD6 and
    // VALOR_CREDITO, falling due today.
    const double separado = c_.CdsDetalle.AggregateByName(QStringLiteral("TOTAL_SEPARADO")).AsFloat();
    CreditoSeparado = separado > 0;
    if (CreditoSeparado) {
        Campo(m, "MODALIDAD6").SetAsFloat(separado);
        Campo(m, "VALOR_CREDITO").SetAsFloat(separado);
        Campo(m, "FECHA_VENCE").SetAsDate(plataforma::Hoy());
    }
    Campo(m, "MODALIDAD7").SetAsFloat(Campo(m, "VR_TOTAL_SEPARACION").AsFloat());
    PostearSiEdita(m);
}

void TResumenFinal::LimpiarPagos(bool abonos) {
    TClientDataSet& m = c_.CdsMaestro;
    // The pole display shows nothing of the fields going to 0 one by one.
    auto visor = std::exchange(c_.OnTotalVisor, nullptr);
    // The guard puts the handler back on an exception too. It holds visor by reference, so it must
    // stay declared after visor to run before visor is destroyed.
    auto restaurar = qScopeGuard([this, &visor] { c_.OnTotalVisor = std::move(visor); });
    m.Edit();
    for (int n = 1; n <= 9; ++n)
        Campo(m, Modalidad(n)).SetAsFloat(0);
    // TOTAL_VUELTAS follows: the header calculates it.
    for (const char* n : {"TOTAL_DONACION", "VALOR_CREDITO"})
        Campo(m, n).SetAsFloat(0);
    if (abonos) {
        Campo(m, "NUM_ABONOS").SetAsInteger(0);
        Campo(m, "TOTAL_ABONOS").SetAsFloat(0);
        for (int n = 1; n <= 9; ++n)
            Campo(m, QStringLiteral("ABONO%1").arg(n)).SetAsFloat(0);
    }
    PostearSiEdita(m);
}

// ---- Payment details -----------------------------------------------------------------

void TResumenFinal::ActualizarDetalleModalidad(const QString& campo, int medio) {
    if (!DatosModalidadPago)
        return;
    TClientDataSet& p = c_.CdsModalidadPago;
    // The search takes medio together with ITEM 1, so repeated calls rewrite one row instead of
    // adding more, and rows of the means with other ITEM values stay as they are.
    if (p.Locate(QStringLiteral("MODALIDAD_PAGO;ITEM"), {medio, 1})) {
        p.Edit();
    } else {
        p.Append();
        Campo(p, "MODALIDAD_PAGO").SetAsInteger(medio);
        Campo(p, "ITEM").SetAsInteger(1);
    }
    Campo(p, "VALOR").SetAsFloat(Campo(c_.CdsMaestro, campo).AsFloat());
    p.Post();
}

// Delete leaves the cursor on the following record, so the loop advances only when it keeps a row;
// doing both would skip one. The walk covers the whole set because rows of a means need not be
// adjacent.
void TResumenFinal::ReiniciarDetallesModalidad(int medio) {
    TClientDataSet& p = c_.CdsModalidadPago;
    p.CheckBrowseMode();
    p.First();
    while (!p.Eof()) {
        if (Campo(p, "MODALIDAD_PAGO").AsInteger() == medio)
            p.Delete();
        else
            p.Next();
    }
    p.Append();
    Campo(p, "MODALIDAD_PAGO").SetAsInteger(medio);
    Campo(p, "ITEM").SetAsInteger(1);
    p.Post();
}

bool TResumenFinal::AplicaDistribucion(int medio) const {
    // With the setting off and an entity present, means 5 is split but 2 to 4 are not. Means 1 and
    // those above 5 are not split in either case.
    return (medio == 5 && EntidadAlmacen) || (medio >= 2 && medio <= 5 && DatosModalidadPago);
}

Moneda TResumenFinal::SumaDetalles(int medio) const {
    Moneda suma;
    TClientDataSet& p = c_.CdsModalidadPago;
    // A pending edit is settled first, since moving the cursor with a row half entered would
    // disturb the walk. Although the method is const, it leaves the shared set's cursor at the
    // end.
    p.CheckBrowseMode();
    for (p.First(); !p.Eof(); p.Next())
        if (Campo(p, "MODALIDAD_PAGO").AsInteger() == medio)
            suma += Campo(p, "VALOR").AsCurrency();
    return suma;
}

// ---- Amounts ---------------------------------------------------------------------------

Moneda TResumenFinal::Falta() const { return Campo(c_.CdsMaestro, "FaltaPorCancelar").AsCurrency(); }

// The amount due replaces the field's content and is not added to it, so the field should be empty
// or 0 beforehand. With 50000 to pay and 20000 already in cash, a card field receives 30000. When
// nothing is due, or too much was paid, nothing is written.
bool TResumenFinal::AsignarValorCompleto(const QString& campo) {
    TClientDataSet& m = c_.CdsMaestro;
    const Moneda falta = Falta();
    if (falta <= Moneda())
        return false;
    m.Edit();
    Campo(m, campo).SetAsCurrency(falta);
    m.Post();
    return true;
}

void TResumenFinal::EliminarDonacion() {
    TClientDataSet& m = c_.CdsMaestro;
    m.Edit();
    Campo(m, "TOTAL_DONACION").SetAsFloat(0);
    Campo(m, "FUNDACION").Clear();
    m.Post();
}

// The donation is read from the header as the cashier left it, while the code comes from
// Fundacion, which Abrir loads.
void TResumenFinal::AceptarDonacion() {
    TClientDataSet& m = c_.CdsMaestro;
    m.Edit();
    if (Campo(m, "TOTAL_DONACION").AsFloat() != 0)
        Campo(m, "FUNDACION").SetAsInteger(Fundacion.Codigo);
    else
        Campo(m, "FUNDACION").Clear();
    m.Post();
}

// DonacionAnterior must be filled before this call, when the edit is entered. FUNDACION is left as
// it stands.
void TResumenFinal::RestaurarDonacion() {
    TClientDataSet& m = c_.CdsMaestro;
    m.Edit();
    Campo(m, "TOTAL_DONACION").SetAsCurrency(DonacionAnterior);
    m.Post();
}

void TResumenFinal::Cancelar(const TRecalcularLinea& recalcular) {
    QuitarDescuentoTotal(c_, recalcular);
    // The entry line for the capture that goes on (one is enough).
    TClientDataSet& l = c_.CdsDetalle;
    l.Last();
    // IsEmpty is tested first because LineaVacia reads the current record, and an empty set has
    // none.
    if (l.IsEmpty() || !LineaVacia(l))
        c_.AgregarLineaVacia();
    // The ICA groups stay with the open document: the total makes them
    // afresh each time.
    c_.CdsReteFactura.EmptyDataSet();
}

// ---- Acceptance ---------------------------------------------------------------------------

void TResumenFinal::MarcarModalidades() {
    TClientDataSet& m = c_.CdsMaestro;
    m.Edit();
    Campo(m, "MODALIDAD_PAGO").SetAsInteger(UltimaModalidad);
    Campo(m, "ListaDeCodigos").SetAsString(ListaModalidades);
    m.Post();
}

// Works in three passes: the lines are grouped into faltan, the groups are copied to existencias,
// and each group is then checked. Both sets are emptied first, so a repeated call starts afresh.
int TResumenFinal::VerificarExistencias(const TValidarExistencias& validar) {
    TClientDataSet& l = c_.CdsDetalle;
    TClientDataSet& faltan = c_.CdsNoExistencias;
    TClientDataSet& existencias = c_.CdsExistencias;
    l.CheckBrowseMode();
    faltan.EmptyDataSet();
    existencias.EmptyDataSet();
    for (l.First(); !l.Eof(); l.Next()) {
        const qint32 codigo = Campo(l, "CODIGO_CONCEPTO").AsInteger();
        if (Campo(l, "CLASE").AsInteger() != 1 || codigo <= 0)
            continue;
        // Lines are merged by code alone: quantities 3 and 2 of one code become one row of 5. The
        // subcode, text, number and type stay those of the first line found.
        if (faltan.Locate(QStringLiteral("CODIGO_CONCEPTO"), {codigo})) {
            faltan.Edit();
            Campo(faltan, "CANTIDAD").SetAsFloat(Campo(faltan, "CANTIDAD").AsFloat() + Campo(l, "CANTIDAD").AsFloat());
        } else {
            faltan.Append();
            Campo(faltan, "CODIGO_CONCEPTO").SetAsInteger(codigo);
            Campo(faltan, "SUBCODIGO").SetAsInteger(Campo(l, "SUBCODIGO").AsInteger());
            Campo(faltan, "TEXTO").SetAsString(Campo(l, "TEXTO").AsString().left(80));
            Campo(faltan, "CANTIDAD").SetAsFloat(Campo(l, "CANTIDAD").AsFloat());
            Campo(faltan, "CONSECUTIVO").SetAsInteger(Campo(l, "CONSECUTIVO").AsInteger());
            Campo(faltan, "TIPO").SetAsString(Campo(l, "TIPO").AsString());
        }
        faltan.Post();
    }
    // The copy is needed because rows that pass are deleted from faltan during the check, while a
    // later kit must still find the quantities of its components sold on their own.
    for (faltan.First(); !faltan.Eof(); faltan.Next())
        existencias.AppendRecord({Campo(faltan, "CODIGO_CONCEPTO").Value(), Campo(faltan, "SUBCODIGO").Value(),
                                  Campo(faltan, "CANTIDAD").Value()});
    int cortos = 0;
    faltan.First();
    while (!faltan.Eof()) {
        const QString tipo = Campo(faltan, "TIPO").AsString();
        const qint32 codigo = Campo(faltan, "CODIGO_CONCEPTO").AsInteger();
        const qint32 subcodigo = Campo(faltan, "SUBCODIGO").AsInteger();
        const double cantidad = Campo(faltan, "CANTIDAD").AsFloat();
        bool pasa = true;
        if (tipo == u"N") {
            pasa = validar(codigo, subcodigo, 0, 0, u'N', cantidad);
        } else if (tipo == u"K") {
            for (const TComponenteKit& k : ComponentesKit(codigo, subcodigo)) {
                // The component's own lines take from the same stock.
                const double contada =
                    existencias.Locate(QStringLiteral("CODIGO_CONCEPTO;SUBCODIGO"), {k.codigo, k.subcodigo})
                        ? Campo(existencias, "CANTIDAD").AsFloat()
                        : 0;
                // With 2 units of a component sold loose and 3 kits using 4 each, validar receives
                // 2 as counted, 4 per kit and 3 as quantity. The first short component ends the
                // search, so a kit counts once however many of its components are short.
                if (!validar(k.codigo, k.subcodigo, contada, k.cantidad, u'K', cantidad)) {
                    pasa = false;
                    break;
                }
            }
        } else {
            // Rows of other types are not checked and stay in the list uncounted. The returned
            // count, not an empty list, tells whether stock is short.
            faltan.Next();
            continue;
        }
        if (pasa) {
            // A kit that passes leaves the list like a product does.
            faltan.Delete();
        } else {
            ++cortos;
            faltan.Next();
        }
    }
    l.Last();
    return cortos;
}

// Empty lines go first, so that the renumbering leaves no gaps and the total is taken from the
// lines that remain.
void TResumenFinal::LimpiarLineas() {
    TClientDataSet& l = c_.CdsDetalle;
    l.CheckBrowseMode();
    l.First();
    while (!l.Eof()) {
        if (LineaVacia(l))
            l.Delete();
        else
            l.Next();
    }
    TClientDataSet& m = c_.CdsMaestro;
    m.Edit();
    Campo(m, "TOTAL_CANTIDAD").SetAsFloat(l.AggregateByName(QStringLiteral("TOTAL_CANTIDAD")).AsFloat());
    m.Post();
    int n = 0;
    // The lines keep their order while their numbers change (the set is
    // ordered by CONSECUTIVO and every new number is at most the old one).
    for (l.First(); !l.Eof(); l.Next()) {
        l.Edit();
        Campo(l, "CONSECUTIVO").SetAsInteger(++n);
        l.Post();
    }
    // Keeps the capture's last line number in step with the renumbered lines; it is 0 when no line
    // remains.
    c_.UltimoConsecutivoLinea = n;
}

// Call this once the payments and instalments are final, because the stored text does not follow
// later changes. It leaves CdsCredito on its first record when there is credit with instalments.
void TResumenFinal::ComponerFormaMedioPago() {
    TClientDataSet& m = c_.CdsMaestro;
    const QString texto = FormaMedioPago(m, c_.CdsCredito);
    m.Edit();
    Campo(m, "FORMA_MEDIO_PAGO").SetAsString(texto);
    m.Post();
}
