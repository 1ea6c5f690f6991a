/*
 * Holds the rules and the database work of a partial cash withdrawal, free of widgets.
 * PrepararDesdeVenta takes the till, shift and cashier from the sale, and Crear uses them to load
 * the cash available and the concepts. LimitarValor and Total serve the grid while amounts are
 * typed, and GrabarRetiro stores the result and fills the outputs for the voucher. The dataset
 * CdsRetiroParcial is the state these steps share, so Crear must run before the others. Some
 * helpers stand outside the class because they are written for an income as well.
 */
#include "till/shift/RetiroParcial.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ClientesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"

using namespace datos;

QString ConfirmacionRetiro(const Moneda& total) {
    return QStringLiteral("¿Confirma el retiro parcial de $") + FormatearImporte(total) + QStringLiteral(" pesos?");
}

QString ConceptoRetiroDigitado() {
    return QStringLiteral("Retiro Parcial de efectivo ") + FechaACadena(plataforma::Hoy());
}

// The length is measured on the trimmed text, but the text is returned as typed. "Pago luz" has 8
// characters and so gives way to the default with today's date.
QString TextoConceptoRetiro(const QString& concepto) {
    const QString texto = concepto.trimmed();
    if (!texto.isEmpty() && texto.size() >= 9)
        return concepto;
    return QStringLiteral("Retiro parcial de dinero ") + FechaACadena(plataforma::Hoy());
}

// The three fields go together: all filled or all empty is correct. A concept with a Nit but no
// beneficiary gives FaltanNitBeneficiario, and a Nit without a concept gives FaltaConcepto. Blanks
// count as empty.
TRevisionConcepto RevisarConceptoRetiro(const QString& concepto, const QString& nit, const QString& beneficiario) {
    if (!concepto.trimmed().isEmpty())
        return nit.trimmed().isEmpty() || beneficiario.trimmed().isEmpty() ? TRevisionConcepto::FaltanNitBeneficiario
                                                                           : TRevisionConcepto::Correcta;
    return !nit.trimmed().isEmpty() || !beneficiario.trimmed().isEmpty() ? TRevisionConcepto::FaltaConcepto
                                                                         : TRevisionConcepto::Correcta;
}

void DefinirCdsValoresCaja(TClientDataSet& ds, const QString& nombre) {
    ds.Name = nombre;
    ds.AddField(QStringLiteral("MODALIDAD_PAGO"), ftInteger);
    ds.AddField(QStringLiteral("NOMBRE"), ftString, 40);
    ds.AddField(QStringLiteral("CAJA"), ftFloat).SetDisplayFormat(kMascaraImporte);
    TField& valor = ds.AddField(QStringLiteral("VALOR"), ftFloat);
    valor.SetDisplayFormat(kMascaraImporte);
    valor.SetEditFormat(QStringLiteral("#.##"));
    ds.AddAggregate(QStringLiteral("TOTAL_VALOR"), QStringLiteral("SUM(VALOR)"));
    // LlenarValoresCaja relies on this order to find the highest code on the last row.
    ds.SetIndexFieldNames(QStringLiteral("MODALIDAD_PAGO"));
}

// The list modalidades must not be empty, since it becomes the IN list of the query and SQL does
// not accept an empty one. Codes without a row in MODALIDAD_PAGO simply produce no line.
qint32 LlenarValoresCaja(TClientDataSet& ds, const QList<qint32>& modalidades, qint32 almacen, qint32 turno,
                         qint32 caja, qint32 cajero, const QDate& fecha, const Moneda& efectivoExtra) {
    ds.Close();
    ds.CreateDataSet();
    QStringList codigos;
    for (qint32 m : modalidades)
        codigos << QString::number(m);
    TDMPrincipal& dm = *DMPrincipal;
    TParTransaccion par(dm.IBTranEstacion);
    fb::Query q(dm.IBDtbEstacion, dm.IBTranEstacion,
                QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MODALIDAD_PAGO WHERE CODIGO IN (%1) ORDER BY CODIGO")
                    .arg(codigos.join(QStringLiteral(", "))));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const qint32 modalidad = q.FieldAt(0).AsInteger();
        Moneda enCaja = TotalArqueoModalidad(almacen, turno, caja, cajero, modalidad, fecha);
        // Only means 1 takes the extra cash: with 300 counted for the shift and 50 in
        // efectivoExtra, its CAJA is 350.
        if (modalidad == 1)
            enCaja += efectivoExtra;
        ds.Append();
        ds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(modalidad);
        ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(q.FieldAt(1).AsString());
        ds.FieldByName(QStringLiteral("CAJA")).SetAsCurrency(enCaja);
        ds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(0);
        ds.Post();
    }
    ds.Last();
    const qint32 ultima = ds.IsEmpty() ? 0 : ds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger();
    ds.First();
    return ultima;
}

// Header and rows must be given the same momento, as it is part of what ties them together.
void AsignarClaveValoresCaja(fb::Query& q, qint32 almacen, qint32 caja, qint32 turno, const QDateTime& momento) {
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
    q.ParamByName(QStringLiteral("TURNO")).SetInteger(turno);
    q.ParamByName(QStringLiteral("FECHA_HORA")).SetDateTime(momento);
}

TRetiroParcial::TRetiroParcial() { DefinirCdsValoresCaja(CdsRetiroParcial, QStringLiteral("CdsRetiroParcial")); }

// Call it before Crear, whose queries filter by these values. The cashier is the one on the sale
// header, who need not be the user logged in.
void TRetiroParcial::PrepararDesdeVenta(const TDataSet& maestro) {
    Almacen = CadenaAEntero(RegRutas.Almacen);
    TipoInstalacion = RegRutas.Tipo;
    Caja = maestro.FieldByName(QStringLiteral("CAJA")).AsInteger();
    Turno = maestro.FieldByName(QStringLiteral("TURNO")).AsInteger();
    Cajero = maestro.FieldByName(QStringLiteral("USUARIO")).AsInteger();
    FechaVenta = maestro.FieldByName(QStringLiteral("FECHA")).AsDate();
}

Moneda TRetiroParcial::EfectivoRecibos() const {
    TDMPrincipal& dm = *DMPrincipal;
    // The store transaction is read on its own: whatever was open is ended.
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    dm.IBTranAdmin.StartTransaction();
    Moneda total;
    try {
        fb::Query q(dm.IBDtbAdmin, dm.IBTranAdmin,
                    QStringLiteral("SELECT SUM(CAP_VRP_EFECTIVO) FROM CARTERAP WHERE CAP_NUMERO_RECIBO STARTING WITH "
                                   "'RC' AND CAP_FECHA = :FECHA AND CAP_CAJA = :CAJA AND CAP_TURNO = :TURNO AND "
                                   "CAP_USUARIO = :USUARIO"));
        q.ParamByName(QStringLiteral("FECHA")).SetDate(plataforma::Hoy());
        q.ParamByName(QStringLiteral("CAJA")).SetInteger(Caja);
        q.ParamByName(QStringLiteral("TURNO")).SetInteger(Turno);
        q.ParamByName(QStringLiteral("USUARIO")).SetInteger(Cajero);
        q.ExecQuery();
        // A SUM over no receipts still returns one row, holding null; the total then stays at
        // zero.
        if (!q.Eof() && !q.FieldAt(0).IsNull())
            total = q.FieldAt(0).AsMoneda();
    } catch (...) {
        // The transaction was started here, so it is ended before the error goes on to the caller.
        dm.IBTranAdmin.Rollback();
        throw;
    }
    dm.IBTranAdmin.Commit();
    return total;
}

// Receipts are read only for installation type C and passed on as extra cash for means 1, the one
// means loaded here. Conceptos is emptied first, so a second call does not list the concepts
// twice.
void TRetiroParcial::Crear() {
    const Moneda recibos = TipoInstalacion == u'C' ? EfectivoRecibos() : Moneda();
    UltimaModalidadRetiro = LlenarValoresCaja(CdsRetiroParcial, {1}, Almacen, Turno, Caja, Cajero, FechaVenta, recibos);
    TDMPrincipal& dm = *DMPrincipal;
    TParTransaccion par(dm.IBTranEstacion);
    Conceptos.clear();
    fb::Query q(dm.IBDtbEstacion, dm.IBTranEstacion,
                QStringLiteral("SELECT CRE_DESCRIPCION FROM CONCEPTOS_RETIRO ORDER BY CRE_CODIGO"));
    q.ExecQuery();
    for (; !q.Eof(); q.Next())
        Conceptos << q.FieldAt(0).AsString();
}

// Looks at the current row only, and an amount equal to CAJA is accepted. With CAJA 500 and VALOR
// 800, the row is put in edit, VALOR becomes 500, the row is posted and false is returned. Without
// rows there is nothing to limit and the result is true.
bool TRetiroParcial::LimitarValor() {
    TClientDataSet& ds = CdsRetiroParcial;
    if (!ds.Active() || ds.IsEmpty())
        return true;
    const Moneda caja = ds.FieldByName(QStringLiteral("CAJA")).AsCurrency();
    if (ds.FieldByName(QStringLiteral("VALOR")).AsCurrency() <= caja)
        return true;
    if (ds.State() != dsEdit && ds.State() != dsInsert)
        ds.Edit();
    ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(caja);
    ds.Post();
    return false;
}

// Reads the dataset's own aggregate, a floating-point sum, and turns it back into Moneda. Callers
// post a pending edit before asking.
Moneda TRetiroParcial::Total() const {
    return Moneda::DesdeDouble(CdsRetiroParcial.AggregateByName(QStringLiteral("TOTAL_VALOR")).AsFloat());
}

// Posts the grid, fixes the text, instant and total once, then writes the header and its rows. An
// exception on the way skips both the confirmation and the outputs, which keep their earlier
// values.
void TRetiroParcial::GrabarRetiro(const QString& concepto, const QString& nombreConcepto, const QString& nit,
                                  const QString& beneficiario) {
    TClientDataSet& ds = CdsRetiroParcial;
    if (ds.State() == dsEdit || ds.State() == dsInsert)
        ds.Post();
    const QString texto = TextoConceptoRetiro(concepto);
    // Read once, because header and rows share it as key; a second reading could differ.
    const QDateTime momento = plataforma::Ahora();
    const Moneda total = Total();
    TDMPrincipal& dm = *DMPrincipal;
    fb::Database& db = dm.IBDtbEstacion;
    fb::Transaction& tr = dm.IBTranEstacion;
    // The header and its rows are one unit of work under a savepoint: a
    // failure on any row takes the header back with it, and other pending
    // work of the station transaction stays as it was.
    TParTransaccion par(tr);
    QString elegido, nitElegido, beneficiarioElegido;
    {
        TPuntoGuardado punto(db, tr, "GRABAR_RETIRO");
        fb::Query m(db, tr,
                    QStringLiteral("INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, "
                                   "USUARIO_RETIRO, VALOR, CONCEPTO) VALUES (:ALMACEN, :CAJA, :TURNO, :FECHA_HORA, "
                                   ":USUARIO, :USUARIO_RETIRO, :VALOR, :CONCEPTO)"));
        AsignarClaveValoresCaja(m, Almacen, Caja, Turno, momento);
        m.ParamByName(QStringLiteral("USUARIO")).SetInteger(Cajero);
        m.ParamByName(QStringLiteral("USUARIO_RETIRO")).SetInteger(UsuarioRetiro);
        m.ParamByName(QStringLiteral("VALOR")).SetMoneda(total);
        m.ParamByName(QStringLiteral("CONCEPTO")).SetString(texto);
        m.ExecQuery();
        m.Close();

        // Stays 0 when no concept was chosen or its description is not found in CONCEPTOS_RETIRO.
        qint32 codigo = 0;
        if (!nombreConcepto.trimmed().isEmpty()) {
            // The outputs take the Nit and beneficiary only together with a concept, and the name
            // trimmed; the lookup below uses the name as it came.
            elegido = nombreConcepto.trimmed();
            nitElegido = nit;
            beneficiarioElegido = beneficiario;
            fb::Query c(db, tr,
                        QStringLiteral("SELECT CRE_CODIGO FROM CONCEPTOS_RETIRO WHERE CRE_DESCRIPCION = :DESCRIPCION"));
            c.ParamByName(QStringLiteral("DESCRIPCION")).SetString(nombreConcepto);
            c.ExecQuery();
            if (!c.Eof())
                codigo = c.FieldAt(0).AsInteger();
        }
        fb::Query d(db, tr,
                    QStringLiteral("INSERT INTO RETIRO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, "
                                   "VALOR, CONCEPTO_RETIRO, NIT, BENEFICIARIO) VALUES (:ALMACEN, :CAJA, :TURNO, "
                                   ":FECHA_HORA, :MODALIDAD_PAGO, :VALOR, :CONCEPTO_RETIRO, :NIT, :BENEFICIARIO)"));
        // One prepared insert serves the rows in turn, closed after each run. Means with nothing
        // to withdraw are skipped, so they leave no row.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const Moneda valor = ds.FieldByName(QStringLiteral("VALOR")).AsCurrency();
            if (valor <= Moneda())
                continue;
            AsignarClaveValoresCaja(d, Almacen, Caja, Turno, momento);
            d.ParamByName(QStringLiteral("MODALIDAD_PAGO"))
                .SetInteger(ds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger());
            d.ParamByName(QStringLiteral("VALOR")).SetMoneda(valor);
            d.ParamByName(QStringLiteral("CONCEPTO_RETIRO")).SetInteger(codigo);
            d.ParamByName(QStringLiteral("NIT")).SetString(nit);
            d.ParamByName(QStringLiteral("BENEFICIARIO")).SetString(beneficiario);
            d.ExecQuery();
            d.Close();
        }
        // The savepoint is released only after the last row is in, and the work is confirmed after
        // that.
        punto.Liberar();
    }
    par.Confirmar();
    // Assigned after the confirmation, so the voucher's data describe a withdrawal that was
    // stored.
    NombreConcepto = elegido;
    Nit = nitElegido;
    Beneficiario = beneficiarioElegido;
    TextoConcepto = texto;
    TotalRetirado = total;
    Momento = momento;
    // What the capture screen's voucher prints.
    DatosVenta.TextoRetiro = texto;
    DatosVenta.AdministradorRetiro = NombreAdministrador;
}
