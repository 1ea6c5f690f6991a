/*
 * Takes a picked invoice through the steps that decide how it goes back, then checks how its
 * refund is divided among the payment means. Elegir runs its gates in a fixed order, and the
 * answers build up in the object's fields, the capture's marks and the CdsMaestro row.
 * TRepartoDevolucion later reads DEV_CARTERA and VR_DEV_ABONOS from that row to know what the
 * refunds must add up to. Credit balances and stored CUFEs are read on the store connection, while
 * withholdings and earlier partial returns are read on the connection to the day file.
 */
#include "till/returns/DevolucionFacturas.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Moneda.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/LectoresTimbreFE.h"

#include <cmath>

using namespace datos;

namespace {

// Only the second reason differs between the two screens, so it is the parameter. The order
// matters: the screen passes the position in this list, counted from 1, to the load.
QStringList ListaMotivos(const char* segundo) {
    return {QStringLiteral("Devolución parcial de los bienes y/o no aceptación parcial del servicio"),
            QString::fromUtf8(segundo), QStringLiteral("Rebaja o descuento parcial o total"),
            QStringLiteral("Ajuste de precio"), QStringLiteral("Otros")};
}

}  // namespace

const TDiferenciasDevolucion& TDiferenciasDevolucion::Devolucion() {
    // The values are matched to the struct by position, and most are strings, so two swapped texts
    // would still compile and appear in the wrong message. The object is static because
    // TDevolucionFactura keeps a reference to it.
    static const TDiferenciasDevolucion d{
        QStringLiteral(" Devolución de factura Nota Crédito"),
        ListaMotivos("Anulación de factura electrónica"),
        kEtiquetaDevolucion,
        QStringLiteral("No existen facturas en esta fecha para realizar la devolución."),
        QStringLiteral("el valor del CUFE es requerido para realizar la devolución de la factura."),
        QStringLiteral("No tiene permiso para realizar devolución de factura. Por favor contacte al administrador."),
        QStringLiteral("¿Va a realizar la devolución completa de la factura?"),
        QStringLiteral("La factura que va a devolver esta asociada a un crédito. Los abonos a esté crédito se "
                       "reflejaran como el valor a devolver.\r\n\rLa factura sera devuelta en su totalidad. ¿Desea "
                       "realizar la devolución de la factura?"),
        QStringLiteral("El saldo del crédito de la factura es negativo. No es posible realizar la devolución."),
        TOpcionesBaseFecha::Lista::Devolucion,
        1,
        false};
    return d;
}

const TDiferenciasDevolucion& TDiferenciasDevolucion::NotaAjuste() {
    // Same positional order as in Devolucion. The last three values select the adjustment-note
    // listing, TIPO_NOTA 2 and the partial dialog of the note.
    static const TDiferenciasDevolucion d{
        QStringLiteral(" Nota de Ajuste de tipo crédito al D. E."),
        ListaMotivos("Anulación del documento equivalente electrónico"),
        kEtiquetaNotaAjuste,
        QStringLiteral("No existen documentos equivalentes en esta fecha para realizar una nota de ajuste."),
        QStringLiteral("el valor del CUFE es requerido para realizar la nota de ajuste."),
        QStringLiteral("No tiene permiso para realizar nota de ajuste. Por favor contacte al administrador."),
        QStringLiteral("¿Va a realizar la nota de ajuste completa del documento equivalente?"),
        QStringLiteral("El documento equivalente que va a devolver esta asociada a un crédito. Los abonos a esté "
                       "crédito se reflejaran como el valor a devolver.\rEl documento equivalente sera devuelta en "
                       "su totalidad. ¿Desea realizar la nota de ajuste del documento equivalente?"),
        QStringLiteral("El saldo del crédito del documento equivalente es negativo. No es posible realizar la nota "
                       "de ajuste."),
        TOpcionesBaseFecha::Lista::NotaAjuste,
        2,
        true};
    return d;
}

// Diferencias is held by reference and must outlive this object. The till's settings are copied
// here, so a later change in RegRutas or DatosVenta does not reach an object already built.
TDevolucionFactura::TDevolucionFactura(const TDiferenciasDevolucion& diferencias, TCapturaVenta& captura)
    : Diferencias(diferencias),
      Dia(TOpcionesBaseFecha::Devolucion(diferencias.Listado)),
      captura_(captura) {
    TipoConexion = RegRutas.Tipo;
    DevolverFactura = DatosVenta.DevolverFactura;
    // Without the data module Almacen stays null: ObtenerCufe then goes straight to the dialog and
    // DecidirModo skips the credit reading.
    if (DMPrincipal)
        Almacen = &DMPrincipal->IBDtbAdmin;
}

// Reads the row the list's cursor is on and returns copies, so the result stays usable after the
// list moves or is closed.
TFacturaElegida TDevolucionFactura::FacturaActual() const {
    const TClientDataSet& l = Dia.CdsFacturas;
    TFacturaElegida f;
    f.Numero = l.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    f.Tipo = l.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    f.Fecha = l.FieldByName(QStringLiteral("FECHA")).AsDateTime().date();
    f.CufeOrigen = l.FieldByName(QStringLiteral("CUFE_ORIGEN")).AsString();
    f.FechaTimbrado = l.FieldByName(QStringLiteral("FECHA_TIMBRADO")).AsString();
    return f;
}

// A row in browse state has to be put in edit before a field is set. One already being edited or
// inserted is left in its state, and Post stores it either way.
void TDevolucionFactura::Encabezado(const char* campo, const QVariant& valor) {
    TClientDataSet& m = captura_.CdsMaestro;
    if (m.State() == dsBrowse)
        m.Edit();
    m.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    m.Post();
}

bool TDevolucionFactura::Elegir(const QDate& fecha) {
    if (!Dia.CdsFacturas.Active() || Dia.CdsFacturas.IsEmpty()) {
        MensajeOpciones(Diferencias.SinDocumentos, {}, mtInformation, mbOK);
        return false;
    }
    // Cleared before the first gate, so a credit or partial state left by an earlier pick cannot
    // carry over to this one.
    ModoDevolucion = 1;
    AbonosDevolver = 0;
    TieneDevParcial = false;
    const TFacturaElegida f = FacturaActual();
    if (!ObtenerCufe(f))
        return false;
    // The authorisation is requested only when the cashier's own setting is not "S". With no
    // Autorizar callback set, the pick is refused.
    if (DevolverFactura != QLatin1String("S") && !(Autorizar && Autorizar())) {
        MensajeDlg(Diferencias.SinPermiso, {}, mtInformation, mbOK);
        return false;
    }
    if (!DecidirModo(f, fecha))
        return false;
    // The mode is final only here: a complete return chosen by the cashier may have become 2 in
    // PruebaRetenciones because of earlier partial returns, and then this mark is not set.
    if (ModoDevolucion == 1)
        captura_.MarcaDevolucionCompleta = true;
    return true;
}

bool TDevolucionFactura::ObtenerCufe(const TFacturaElegida& f) {
    CufeDigitado.clear();
    const TClientDataSet& l = Dia.CdsFacturas;
    // No CUFE is asked for when the row has no electronic prefix, when MODULO_FE is 0 or less, or
    // when CUFE_ORIGEN is already filled. CufeDigitado then stays empty and the pick goes on.
    if (l.FieldByName(QStringLiteral("PREFIJO_FE")).AsString().trimmed().isEmpty() ||
        l.FieldByName(QStringLiteral("MODULO_FE")).AsInteger() <= 0 || !f.CufeOrigen.trimmed().isEmpty())
        return true;
    // A stored CUFE is tried first, by number and period, so the cashier types it only when that
    // lookup gives nothing.
    if (Almacen) {
        fb::Transaction tr(*Almacen);
        tr.StartTransaction();
        CufeDigitado = LeerCufe(f.Numero, FechaAPeriodo(f.Fecha), Dia.XMLSend, tr);
        tr.Commit();
    }
    if (!CufeDigitado.isEmpty())
        return true;
    QString tecleado;
    // The dialog fills a local string, so text from a cancelled dialog never reaches CufeDigitado.
    if (!PedirCufe || !PedirCufe(tecleado)) {
        MensajeOpciones(Diferencias.CufeRequerido, {}, mtInformation, mbOK);
        return false;
    }
    CufeDigitado = tecleado;
    return true;
}

// Credits are looked up only on a networked till with a store connection. A positive balance
// settles the mode here, a negative one ends the pick, and no credit or a balance of exactly 0
// goes on to PruebaRetenciones.
bool TDevolucionFactura::DecidirModo(const TFacturaElegida& f, const QDate& fecha) {
    if (TipoConexion == u'C' && Almacen) {
        fb::Transaction tr(*Almacen);
        tr.StartTransaction();
        // The SQL given must contain both :TIPO and :FACTURA. Only the first column of the first
        // row is used, and no row counts as 0.
        auto leer = [&](const QString& sql) {
            fb::Query q(*Almacen, tr, sql);
            q.ParamByName(QStringLiteral("TIPO")) = f.Tipo;
            q.ParamByName(QStringLiteral("FACTURA")).SetString(f.Numero);
            q.ExecQuery();
            return q.Eof() ? Moneda() : Moneda::DesdeDouble(q.FieldAt(0).AsDouble());
        };
        fb::Query creditos(*Almacen, tr,
                           QStringLiteral("SELECT COUNT(*) CANTIDAD FROM CARTERAM CM "
                                          "WHERE CM.CAM_TIPO_FACTURA =:TIPO AND CM.CAM_NUMERO_FACTURA =:FACTURA"));
        creditos.ParamByName(QStringLiteral("TIPO")) = f.Tipo;
        creditos.ParamByName(QStringLiteral("FACTURA")).SetString(f.Numero);
        creditos.ExecQuery();
        if (creditos.FieldAt(0).AsInteger() > 0) {
            const Moneda cuotas = leer(
                QStringLiteral("SELECT VALOR(SUM(CAD_VR_TOTAL_CUOTA)) FROM CARTERAD WHERE CAD_TIPO_FACTURA =:TIPO AND "
                               "CAD_NUMERO_FACTURA =:FACTURA AND CAD_ESTADO = 'P'"));
            const Moneda pagos = leer(
                QStringLiteral("SELECT VALOR(SUM(CAP_VR_TOTAL_PAGADO) - SUM(CAP_VR_PAGADO_MORA)) FROM CARTERAP WHERE "
                               "CAP_TIPO_FACTURA =:TIPO AND CAP_NUMERO_FACTURA =:FACTURA AND CAP_ESTADO = 'P'"));
            // With instalments of 300 and payments of 120, of which 20 are CAP_VR_PAGADO_MORA, the
            // balance is 300 - (120 - 20) = 200, and the credit branch below applies.
            const Moneda saldo = cuotas - pagos;
            if (saldo < Moneda()) {
                // Loading it would give a return of nothing with no credit to
                // close: refused.
                tr.Commit();
                MensajeDlg(Diferencias.SaldoNegativo, {}, mtWarning, mbOK);
                return false;
            }
            if (saldo > Moneda()) {
                // What the customer has paid towards the credit: an initial payment of 50 and
                // instalment payments of 100 give 150 to refund.
                const Moneda abonos =
                    leer(QStringLiteral("SELECT VALOR(CAM_VR_CUOTA_INICIAL) FROM CARTERAM WHERE CAM_TIPO_FACTURA "
                                        "=:TIPO AND CAM_NUMERO_FACTURA =:FACTURA")) +
                    leer(QStringLiteral("SELECT VALOR(SUM(CAP_VR_PAGADO_CUOTA)) FROM CARTERAP WHERE "
                                        "CAP_TIPO_FACTURA =:TIPO AND CAP_NUMERO_FACTURA =:FACTURA"));
                // Committed before the question, so the transaction does not stay open while the
                // cashier decides.
                tr.Commit();
                if (MensajeDlg(Diferencias.PreguntaCredito, {}, mtConfirmation, mbYes | mbNo) != mrYes)
                    return false;
                ModoDevolucion = 1;
                AbonosDevolver = abonos.ADouble();
                Encabezado("TIPO_DEV", 3);
                Encabezado("VR_DEV_ABONOS", AbonosDevolver);
                // With nothing paid, 1 makes the refund step put the whole amount in DEV_CREDITO.
                // Otherwise 2 makes the six means add up to VR_DEV_ABONOS.
                Encabezado("DEV_CARTERA", AbonosDevolver == 0 ? 1 : 2);
                return true;
            }
        }
        tr.Commit();
    }
    PruebaRetenciones(f, fecha);
    return true;
}

void TDevolucionFactura::PruebaRetenciones(const TFacturaElegida& f, const QDate& fecha) {
    fb::Transaction& tr = Dia.IBTransaction;
    // The day's transaction may already be running, so it is started only if needed, and it is
    // left open on return.
    if (!tr.InTransaction())
        tr.StartTransaction();
    auto abrir = [&](fb::Query& q) {
        q.ParamByName(QStringLiteral("FACTURA")).SetString(f.Numero);
        q.ParamByName(QStringLiteral("TIPO")) = f.Tipo;
        q.ExecQuery();
    };
    fb::Query ret(Dia.IBDatabase, tr,
                  QStringLiteral("SELECT TOTAL_RETEICA, TOTAL_RETEIVA, TOTAL_RETEFUENTE, VR_FINANCIACION_TOTAL "
                                 "FROM MOVIMIENTOM WHERE NUMERO_FACTURA =:FACTURA AND TIPO_FACTURA =:TIPO"));
    abrir(ret);
    bool retenciones = false;
    // One amount other than 0 is enough. An invoice without a row counts as having no
    // withholdings.
    for (const char* c : {"TOTAL_RETEICA", "TOTAL_RETEIVA", "TOTAL_RETEFUENTE"})
        retenciones = retenciones || (!ret.Eof() && ret.FieldByName(QString::fromLatin1(c)).AsDouble() != 0);
    if (retenciones) {
        // Withholdings are returned whole: no question, TIPO_DEV as it was.
        ModoDevolucion = 1;
        return;
    }
    ModoDevolucion = MensajeDlg(Diferencias.PreguntaCompleta, {}, mtConfirmation, mbYes | mbNo) == mrYes ? 1 : 2;
    Encabezado("TIPO_DEV", ModoDevolucion);
    Encabezado("VR_DEV_ABONOS", AbonosDevolver);
    if (ModoDevolucion != 1)
        return;
    fb::Query rel(Dia.IBDatabase, tr,
                  QStringLiteral("SELECT DOC_RELACION PARCIAL FROM MOVIMIENTOM WHERE TIPO_FACTURA =:TIPO AND "
                                 "NUMERO_FACTURA =:FACTURA"));
    abrir(rel);
    // TieneDevParcial tells this mode 2 apart from the one the cashier gets by answering No, which
    // returned above without setting it.
    if (!rel.Eof() && rel.FieldByName(QStringLiteral("PARCIAL")).AsString().trimmed() == QLatin1String("DEV-PARCIAL")) {
        // Earlier partial returns: only what is left can go back.
        ModoDevolucion = 2;
        TieneDevParcial = true;
        captura_.MarcaDevolucionParcial = true;
        // This is the day chosen on the screen, not the invoice's FECHA; 5 March 2024 becomes
        // "050324".
        captura_.DiaOrigen = fecha.toString(QStringLiteral("ddMMyy"));
    }
}

// ---- The refund split ----------------------------------------------------------------------

void TRepartoDevolucion::Poner(const char* campo, double valor) {
    TClientDataSet& m = captura_.CdsMaestro;
    if (m.State() == dsBrowse)
        m.Edit();
    m.FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
    m.Post();
}

// Adds the six editable means in Moneda, so that Aceptar can compare the total directly.
// DEV_CREDITO is not part of the sum.
Moneda TRepartoDevolucion::Suma() const {
    Moneda s;
    for (const char* c : kCamposDevolucion)
        s = s + captura_.CdsMaestro.FieldByName(QString::fromLatin1(c)).AsCurrency();
    return s;
}

double TRepartoDevolucion::FaltaPorDevolver() const {
    return captura_.CdsMaestro.FieldByName(QStringLiteral("FaltaPorDevolver")).AsFloat();
}

// The refunds are set to 0 before FaltaPorDevolver is read, so the amount moved to DEV_CREDITO is
// taken with no refund entered.
bool TRepartoDevolucion::Iniciar() {
    captura_.ReembolsoEnPantalla = true;
    for (const char* c : kCamposDevolucion)
        Poner(c, 0);
    Poner("DEV_CREDITO", 0);
    if (captura_.CdsMaestro.FieldByName(QStringLiteral("DEV_CARTERA")).AsInteger() == 1) {
        Poner("DEV_CREDITO", FaltaPorDevolver());
        return false;
    }
    return true;
}

QString TRepartoDevolucion::Completar(const QString& texto) const {
    const QString t = texto.trimmed();
    const double falta = FaltaPorDevolver();
    // Only an untouched edit is filled, so an amount the cashier typed is never replaced.
    if (falta <= 0 || !(t.isEmpty() || t == QLatin1String("0.00")))
        return {};
    return Moneda::DesdeDouble(falta).ATexto(2);
}

bool TRepartoDevolucion::Aceptar() {
    TClientDataSet& m = captura_.CdsMaestro;
    const int cartera = m.FieldByName(QStringLiteral("DEV_CARTERA")).AsInteger();
    const Moneda suma = Suma();
    // Stays 0 unless DEV_CARTERA is 0 or 2, so with 1 a refund in any of the six means is
    // rejected.
    Moneda esperado;
    if (cartera == 0)
        esperado = Moneda::DesdeDouble(
            std::fabs(captura_.CdsDetalle.AggregateByName(QStringLiteral("TOTAL_NETO")).Value().toDouble()));
    else if (cartera == 2)
        esperado = m.FieldByName(QStringLiteral("VR_DEV_ABONOS")).AsCurrency();
    // Too much and too little are rejected alike, and the cashier starts again from six zeros.
    if (suma != esperado) {
        for (const char* c : kCamposDevolucion)
            Poner(c, 0);
        return false;
    }
    if (cartera == 2) {
        // What was not given back in any means stays against the credit.
        const Moneda neto = Moneda::DesdeDouble(std::fabs(m.FieldByName(QStringLiteral("TOTAL_NETO")).AsFloat()));
        // With a net total of 500 and 150 refunded, DEV_CREDITO becomes 350.
        Poner("DEV_CREDITO", (neto - suma).ADouble());
    }
    return true;
}

// After acceptance the split stays in the master row. Otherwise the fields are cleared while the
// live amounts are still on, and the flag goes off last.
void TRepartoDevolucion::Cerrar(bool aceptado) {
    if (!aceptado) {
        for (const char* c : kCamposDevolucion)
            Poner(c, 0);
        Poner("DEV_CREDITO", 0);
    }
    captura_.ReembolsoEnPantalla = false;
}
