/*
 * Builds the detailed accounting entries of a date range for the local accounts, the NIIF accounts
 * or both. TFuenteAsientoBD reads the data; TAsientoDetallado renumbers the rows, splits card
 * payments, collects documents and third parties, adds the withdrawals and evens out debits and
 * credits. Construir runs those steps and leaves its result in filas_, documentos_ and terceros_,
 * which FilasDocumento and LlenarFilas read afterwards. CrearCampos has to prepare a dataset
 * before LlenarFilas fills it. A row with an exception text, or a withdrawal concept without
 * accounts, ends the build with messages and no rows.
 */
#include "backoffice/interchange/AsientoDetallado.h"

#include "backoffice/interchange/AsientosContables.h"

#include <algorithm>

// Closing advice shared by the messages of ProcesarCorrida and AgregarRetiros, which join it to
// the problem with a carriage return.
const QString kVerifiqueCuentasContables = QStringLiteral(
    "Por favor verifique que las cuentas estan asociadas antes de generar el archivo de contabilización.");

namespace {

QString Cortar(const QString& texto, int ancho) { return texto.left(ancho); }

// The widths of CdsTranferencias, CdsDocumento and CdsTercero.
void Ajustar(TFilaContable& f) {
    // These widths equal the sizes of the string fields in CrearCampos, so a change in one place
    // needs the same change in the other. Shorter texts pass unchanged.
    f.NumeroFactura = Cortar(f.NumeroFactura, 40);
    f.Nit = Cortar(f.Nit, 20);
    f.Cuenta = Cortar(f.Cuenta, 16);
    f.Beneficiario = Cortar(f.Beneficiario, 60);
    f.Detalle = Cortar(f.Detalle, 80);
    f.Naturaleza = Cortar(f.Naturaleza, 1);
    f.CentroCosto = Cortar(f.CentroCosto, 20);
    f.ClaseConta = Cortar(f.ClaseConta, 1);
    f.Tipo = Cortar(f.Tipo, 4);
    f.Numero = Cortar(f.Numero, 8);
    f.CuentaBancaria = Cortar(f.CuentaBancaria, 30);
}

// Cut to the same widths as the rows, because Balancear matches a document to its rows by an equal
// NumeroFactura.
void Ajustar(TDocumentoContable& d) {
    d.NumeroFactura = Cortar(d.NumeroFactura, 40);
    d.Tipo = Cortar(d.Tipo, 4);
    d.Numero = Cortar(d.Numero, 8);
}

void Ajustar(TTerceroContable& t) {
    t.Nit = Cortar(t.Nit, 20);
    t.Nombres = Cortar(t.Nombres, 30);
    t.Apellidos = Cortar(t.Apellidos, 30);
    t.Clase = Cortar(t.Clase, 1);
    t.Verificacion = Cortar(t.Verificacion, 1);
    t.Descripcion = Cortar(t.Descripcion, 60);
}

// Keeps the ASCII digits in their order, so "FV01-000123" gives "01000123". QChar::isDigit would
// also let through the digits of other scripts.
QString SoloCifras(const QString& texto) {
    QString cifras;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            cifras += c;
    return cifras;
}

// Amounts arrive as double but are added and compared as Moneda, so that tests such as debitos ==
// creditos do not trip over binary fractions.
Moneda Diezmilesimas(double valor) { return Moneda::DesdeDouble(valor); }

QString Texto(fb::Query& q, const char* campo) { return q.FieldByName(QLatin1String(campo)).AsString(); }

Moneda Importe(fb::Query& q, const char* campo) { return q.FieldByName(QLatin1String(campo)).AsMoneda(); }

}  // namespace

// Describes the export's columns by field name, title and visibility. The list is built on the
// first call and lives until the program ends, so callers may keep the reference. The field names
// must match those made by CrearCampos.
const std::vector<TColumnaExportacion>& ColumnasAsientoDetallado() {
    using V = TVisibilidadColumna;
    static const std::vector<TColumnaExportacion> c = ColumnasExportacion({
        {"NUMERO_FACTURA", "DOCUMENTO"},
        {"FECHA"},
        {"NIT"},
        {"CUENTA"},
        {"VALOR"},
        {"BENEFICIARIO"},
        {"DETALLE"},
        {"NATURALEZA"},
        {"CENTRO_COSTO", "CENTRO COSTO"},
        {"CLASE_CONTA", "CLASE CONTABILIDAD"},
        {"CONSECUTIVO"},
        {"TIPO"},
        {"NUMERO"},
        {"CUENTA_BANCARIA", "CUENTA BANCARIA", V::Oculta},
        {"CLASE_DOCU", "CLASE_DOCU", V::NuncaVisible},
        {"VEXCEPTION", "VEXCEPTION", V::NuncaVisible},
    });
    return c;
}

// Gives exactly four characters: "FV" becomes "FV" plus two spaces, and "FACTU" becomes "FACT".
// Types of fixed width keep the number at the same position in the joined document.
QString TipoCuatro(const QString& tipo) { return tipo.left(4).leftJustified(4, u' '); }

// Turns the number given by the procedure into the accounting one, choosing the rule by ClaseDocu
// and, for class 1, by TipoFactura. It depends on nothing but its arguments, so DividirTarjeta can
// call it again for the same row and get the same document.
TDocumentoContable NumeroContable(const TFilaProcedimiento& fila, const TParametrosDetallado& p) {
    const QString& fuente = fila.NumeroFactura;
    TDocumentoContable d;
    // Shared by both kinds of invoice: the digits of the source number go through
    // NumeroDocumentoFactura with the configured digit count, and the type is put in front.
    const auto factura = [&](const QString& tipo) {
        d.Tipo = tipo;
        d.Numero = NumeroDocumentoFactura(SoloCifras(fuente), p.Digitos);
        d.NumeroFactura = d.Tipo + d.Numero;
    };
    switch (fila.ClaseDocu) {
    case 1:
        if (fila.TipoFactura == 1) {
            factura(TipoCuatro(p.TipoFactura));
            return d;
        }
        if (fila.TipoFactura == 2) {
            factura(p.TipoFacturaVenta);
            return d;
        }
        break;
    case 2: {
        // "DEV-" + the till's two characters + "-" + the consecutive.
        const QString caja = fuente.mid(4, 2);
        const qsizetype segundo = fuente.indexOf(u'-', fuente.indexOf(u'-') + 1);
        d.Numero = segundo >= 0 ? fuente.mid(segundo + 1) : QString();
        d.NumeroFactura = p.TipoDevolucion + caja + d.Numero;
        d.Tipo = d.NumeroFactura.left(4);
        return d;
    }
    case 3:
        // With TipoRecibo "RC", a source ending in "00001234" gives "RC", two spaces and
        // "00001234". A source shorter than eight characters is taken whole.
        d.Tipo = TipoCuatro(p.TipoRecibo);
        d.Numero = fuente.right(8);
        d.NumeroFactura = d.Tipo + d.Numero;
        return d;
    default: break;
    }
    // Reached by the other classes and by class 1 with a TipoFactura that is neither 1 nor 2. The
    // source number stays as it is: "ABCD-00012345" gives type "ABCD" and number "00012345".
    d.NumeroFactura = fuente;
    d.Tipo = fuente.left(4);
    d.Numero = fuente.right(8);
    return d;
}

// ---- The database's source -----------------------------------------------------------

std::vector<TFilaProcedimiento> TFuenteAsientoBD::Asiento(const TParametrosDetallado& p, bool niif) {
    // A procedure's name cannot be a query parameter, so it is put into the text, from these two
    // fixed names; the values go in as parameters. Both procedures must return the same columns,
    // since one loop reads them.
    const QString procedimiento =
        niif ? QStringLiteral("GENERA_ASIENTO_DETALLADO_NIIF") : QStringLiteral("GENERA_ASIENTO_DETALLADO");
    // The order matters further on: rows are numbered as they come, and Balancear judges a
    // document by the description of its first and last rows.
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT NUMERO_FACTURA, FECHA, NIT, CUENTA, REDONDEAR(VALOR, -2) AS VALOR, "
                               "BENEFICIARIO, DETALLE, NATURALEZA, CENTRO_COSTO, CLASE_CONTA, CLASE_DOCU, VEXCEPTION, "
                               "TIPO_FACTURA FROM %1(CAST(:FECHAI AS DATE), CAST(:FECHAF AS DATE), 0, :NIT, "
                               ":DESCRIPCION, :CENTRO) ORDER BY NUMERO_FACTURA, NATURALEZA, CUENTA, DETALLE")
                    .arg(procedimiento));
    q.ParamByName(QStringLiteral("FECHAI")) = p.Inicial;
    q.ParamByName(QStringLiteral("FECHAF")) = p.Final;
    q.ParamByName(QStringLiteral("NIT")) = p.NitOcasional;
    q.ParamByName(QStringLiteral("DESCRIPCION")) = p.DescripcionOcasional;
    q.ParamByName(QStringLiteral("CENTRO")) = p.Centro;
    q.ExecQuery();
    std::vector<TFilaProcedimiento> filas;
    for (; !q.Eof(); q.Next()) {
        TFilaProcedimiento f;
        f.NumeroFactura = Texto(q, "NUMERO_FACTURA");
        f.Fecha = q.FieldByName(QStringLiteral("FECHA")).AsDateTime();
        f.Nit = Texto(q, "NIT");
        f.Cuenta = Texto(q, "CUENTA");
        f.Valor = q.FieldByName(QStringLiteral("VALOR")).AsDouble();
        f.Beneficiario = Texto(q, "BENEFICIARIO");
        f.Detalle = Texto(q, "DETALLE");
        f.Naturaleza = Texto(q, "NATURALEZA");
        f.CentroCosto = Texto(q, "CENTRO_COSTO");
        f.ClaseConta = Texto(q, "CLASE_CONTA");
        f.ClaseDocu = q.FieldByName(QStringLiteral("CLASE_DOCU")).AsInteger();
        f.Excepcion = Texto(q, "VEXCEPTION");
        f.TipoFactura = q.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
        filas.push_back(f);
    }
    return filas;
}

// Finds the commission records of one card payment by invoice, exact date and time, and payment
// mode. The invoice is the procedure's own number, not the one made by NumeroContable. An empty
// result means that the payment is not split.
std::vector<TComisionTarjeta> TFuenteAsientoBD::Comisiones(const QString& factura, const QDateTime& fecha,
                                                           int modalidad) {
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT COT_ENTIDAD, COT_VALOR_PAGADO, COT_COMISION, COT_RETEFUENTE, COT_RETEIVA, "
                               "COT_RETEICA, COT_VALOR_FINAL FROM COMISION_TARJETA WHERE COT_NUMERO_FACTURA = "
                               "CAST(:FACTURA AS VARCHAR(40)) AND COT_FECHA = :FECHA AND COT_MODALIDAD_PAGO = "
                               ":MODALIDAD"));
    q.ParamByName(QStringLiteral("FACTURA")) = factura;
    q.ParamByName(QStringLiteral("FECHA")) = fecha;
    q.ParamByName(QStringLiteral("MODALIDAD")) = modalidad;
    q.ExecQuery();
    std::vector<TComisionTarjeta> comisiones;
    for (; !q.Eof(); q.Next()) {
        TComisionTarjeta c;
        c.Entidad = q.FieldByName(QStringLiteral("COT_ENTIDAD")).AsInteger();
        c.Pagado = Importe(q, "COT_VALOR_PAGADO");
        c.Comision = Importe(q, "COT_COMISION");
        c.Retefuente = Importe(q, "COT_RETEFUENTE");
        c.Reteiva = Importe(q, "COT_RETEIVA");
        c.Reteica = Importe(q, "COT_RETEICA");
        c.Final = Importe(q, "COT_VALOR_FINAL");
        comisiones.push_back(c);
    }
    return comisiones;
}

// Reads the accounts of a card entity, the local and NIIF ones together, so one call serves either
// run. CUENTA_CONTABLE has no NIIF twin and is used in both. An unknown code returns a
// default-made entity instead of raising.
TEntidadTarjeta TFuenteAsientoBD::Entidad(int codigo) {
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT DESCRIPCION, NIT_BANCO, CUENTA_BANCARIA, CUENTA_CONTABLE, CUENTA_COMISION, "
                               "CUENTA_RETEFUENTE, CUENTA_RETEIVA, CUENTA_RETEICA, CUENTA_COMISION_NIIF, "
                               "CUENTA_RETEFUENTE_NIIF, CUENTA_RETEIVA_NIIF, CUENTA_RETEICA_NIIF FROM ENTIDAD WHERE "
                               "CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")) = codigo;
    q.ExecQuery();
    TEntidadTarjeta e;
    if (q.Eof())
        return e;
    e.Descripcion = Texto(q, "DESCRIPCION");
    e.NitBanco = Texto(q, "NIT_BANCO");
    e.CuentaBancaria = Texto(q, "CUENTA_BANCARIA");
    e.CuentaContable = Texto(q, "CUENTA_CONTABLE");
    e.CuentaComision = Texto(q, "CUENTA_COMISION");
    e.CuentaRetefuente = Texto(q, "CUENTA_RETEFUENTE");
    e.CuentaReteiva = Texto(q, "CUENTA_RETEIVA");
    e.CuentaReteica = Texto(q, "CUENTA_RETEICA");
    e.CuentaComisionNiif = Texto(q, "CUENTA_COMISION_NIIF");
    e.CuentaRetefuenteNiif = Texto(q, "CUENTA_RETEFUENTE_NIIF");
    e.CuentaReteivaNiif = Texto(q, "CUENTA_RETEIVA_NIIF");
    e.CuentaReteicaNiif = Texto(q, "CUENTA_RETEICA_NIIF");
    return e;
}

// An unknown identification returns default-made data, so the third party is still registered,
// with just its NIT filled in.
TDatosTercero TFuenteAsientoBD::Cliente(const QString& identificacion) {
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT NOMBRES, APELLIDOS, CLASE, VERIFICACION FROM CLIENTE WHERE IDENTIFICACION = "
                               "CAST(:ID AS VARCHAR(20))"));
    q.ParamByName(QStringLiteral("ID")) = identificacion;
    q.ExecQuery();
    TDatosTercero t;
    if (!q.Eof()) {
        t.Nombres = Texto(q, "NOMBRES");
        t.Apellidos = Texto(q, "APELLIDOS");
        t.Clase = Texto(q, "CLASE");
        t.Verificacion = Texto(q, "VERIFICACION");
    }
    return t;
}

// Reads one row even if several stores share the identification, and fills the description where
// Cliente fills the names.
TDatosTercero TFuenteAsientoBD::Almacen(const QString& identificacion) {
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT FIRST 1 DESCRIPCION, VERIFICACION FROM ALMACEN WHERE IDENTIFICACION = "
                               "CAST(:ID AS VARCHAR(20))"));
    q.ParamByName(QStringLiteral("ID")) = identificacion;
    q.ExecQuery();
    TDatosTercero t;
    if (!q.Eof()) {
        t.Descripcion = Texto(q, "DESCRIPCION");
        t.Verificacion = Texto(q, "VERIFICACION");
    }
    return t;
}

// The join and the test above zero leave out withdrawals without a concept, since the accounts
// come from the concept. Local and NIIF accounts are both read, and AgregarRetiros picks the pair.
std::vector<TRetiroConcepto> TFuenteAsientoBD::Retiros(const QDate& inicial, const QDate& final) {
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT R.FECHA_HORA, R.VALOR, R.NIT, R.BENEFICIARIO, C.CRE_DESCRIPCION, C.CRE_CUENTAD, "
                               "C.CRE_CUENTAC, C.CRE_CUENTAD_NIIF, C.CRE_CUENTAC_NIIF FROM RETIRO_PARCIALD R JOIN "
                               "CONCEPTOS_RETIRO C ON C.CRE_CODIGO = R.CONCEPTO_RETIRO WHERE R.CONCEPTO_RETIRO > 0 AND "
                               "R.FECHA_HORA >= :DESDE AND R.FECHA_HORA <= :HASTA ORDER BY R.FECHA_HORA, R.ALMACEN, "
                               "R.CAJA, R.TURNO, R.MODALIDAD_PAGO"));
    q.ParamByName(QStringLiteral("DESDE")) = QDateTime(inicial, QTime(0, 0));
    q.ParamByName(QStringLiteral("HASTA")) = QDateTime(final.addDays(1), QTime(0, 0));
    q.ExecQuery();
    std::vector<TRetiroConcepto> retiros;
    for (; !q.Eof(); q.Next()) {
        TRetiroConcepto r;
        r.FechaHora = q.FieldByName(QStringLiteral("FECHA_HORA")).AsDateTime();
        r.Valor = q.FieldByName(QStringLiteral("VALOR")).AsDouble();
        r.Nit = Texto(q, "NIT");
        r.Beneficiario = Texto(q, "BENEFICIARIO");
        r.Concepto = Texto(q, "CRE_DESCRIPCION");
        r.CuentaDebito = Texto(q, "CRE_CUENTAD");
        r.CuentaCredito = Texto(q, "CRE_CUENTAC");
        r.CuentaDebitoNiif = Texto(q, "CRE_CUENTAD_NIIF");
        r.CuentaCreditoNiif = Texto(q, "CRE_CUENTAC_NIIF");
        retiros.push_back(r);
    }
    return retiros;
}

// ---- The build -----------------------------------------------------------------------------

TAsientoDetallado::TAsientoDetallado(const QString& nitAlmacen) : nitAlmacen_(nitAlmacen) {}

// Starts from empty lists, so one object can build again and again. The order is local run, NIIF
// run, withdrawals, balancing; each stage is skipped once an earlier one has failed. Problems in
// the accounting data come back in the result's Mensajes with Fallo set, while database errors are
// raised.
TResultadoDetallado TAsientoDetallado::Construir(const TParametrosDetallado& p, TFuenteAsiento& fuente) {
    filas_.clear();
    documentos_.clear();
    terceros_.clear();
    TResultadoDetallado r;
    try {
        // Each flag is the denial of the opposite choice, so a value that is neither Local nor
        // Niif turns both on.
        const bool local = p.Contabilizar != TContabilizar::Niif;
        const bool niif = p.Contabilizar != TContabilizar::Local;
        if (local && !ProcesarCorrida(fuente.Asiento(p, false), false, p, fuente, r.Mensajes))
            r.Fallo = true;
        if (!r.Fallo && niif && !ProcesarCorrida(fuente.Asiento(p, true), true, p, fuente, r.Mensajes))
            r.Fallo = true;
        // Withdrawals need a document type and a number besides the option; with either one empty
        // they are left out without a message.
        if (!r.Fallo && p.Retiros && !p.TipoRetiro.isEmpty() && !p.NumeroRetiro.isEmpty() &&
            !AgregarRetiros(fuente.Retiros(p.Inicial, p.Final), p, r.Mensajes))
            r.Fallo = true;
        if (r.Fallo) {
            // Needed for a failure in the withdrawals, where the rows of the earlier runs are
            // already in the list.
            filas_.clear();
            return r;
        }
        Balancear();
        // Adds the occasional third party even if no row used it; if one did, RegistrarTercero
        // finds it and adds nothing.
        RegistrarTercero(p.NitOcasional, p, fuente);
    } catch (...) {
        // An error halfway must not leave a partial result behind for LlenarFilas or
        // FilasDocumento to read.
        filas_.clear();
        documentos_.clear();
        terceros_.clear();
        throw;
    }
    return r;
}

// The one way into filas_: it gives the row its consecutive and cuts its texts, so stored rows fit
// the dataset's fields. The row comes by value, which lets callers reuse theirs as a template.
void TAsientoDetallado::Agregar(TFilaContable fila) {
    fila.Consecutivo = ++contador_;
    Ajustar(fila);
    filas_.push_back(std::move(fila));
}

// Keeps one entry for each pair of type and number, in order of arrival. The copy is cut before
// the search, because the stored entries are cut too and a longer text would not match them.
void TAsientoDetallado::RegistrarDocumento(const TDocumentoContable& d) {
    TDocumentoContable nuevo = d;
    Ajustar(nuevo);
    const bool registrado = std::any_of(documentos_.begin(), documentos_.end(), [&](const TDocumentoContable& x) {
        return x.Tipo == nuevo.Tipo && x.Numero == nuevo.Numero;
    });
    if (!registrado)
        documentos_.push_back(nuevo);
}

// Adds a NIT once, comparing without outer spaces, and ignores an empty one. The store is tested
// first, then the occasional third party, and the rest are looked up as clients. The occasional
// one takes its name from the parameters with no query, with class "C"; the store gets class "N"
// and a description in place of names.
void TAsientoDetallado::RegistrarTercero(const QString& nit, const TParametrosDetallado& p, TFuenteAsiento& fuente) {
    const QString id = nit.trimmed();
    if (id.isEmpty() || std::any_of(terceros_.begin(), terceros_.end(),
                                    [&](const TTerceroContable& t) { return t.Nit.trimmed() == id; }))
        return;
    TTerceroContable t;
    t.Nit = nit;
    if (id != nitAlmacen_.trimmed()) {
        if (id != p.NitOcasional.trimmed()) {
            const TDatosTercero c = fuente.Cliente(nit);
            t.Nombres = c.Nombres;
            t.Apellidos = c.Apellidos;
            t.Clase = c.Clase;
            t.Verificacion = c.Verificacion;
        } else {
            t.Nombres = p.DescripcionOcasional;
            t.Clase = QStringLiteral("C");
        }
    } else {
        const TDatosTercero a = fuente.Almacen(nit);
        t.Clase = QStringLiteral("N");
        t.Verificacion = a.Verificacion;
        t.Descripcion = a.Descripcion;
    }
    Ajustar(t);
    terceros_.push_back(t);
}

// Joins the procedure's row to its accounting document. Consecutivo is left alone because Agregar
// assigns it.
TFilaContable TAsientoDetallado::Copia(const TFilaProcedimiento& f, const TDocumentoContable& d,
                                       const TParametrosDetallado& p) const {
    TFilaContable c;
    c.NumeroFactura = d.NumeroFactura;
    c.Tipo = d.Tipo;
    c.Numero = d.Numero;
    c.CuentaBancaria = p.CuentaBancaria;
    c.Fecha = f.Fecha;
    c.Nit = f.Nit;
    c.Cuenta = f.Cuenta;
    c.Valor = f.Valor;
    c.Beneficiario = f.Beneficiario;
    c.Detalle = f.Detalle;
    c.Naturaleza = f.Naturaleza;
    c.CentroCosto = f.CentroCosto;
    c.ClaseConta = f.ClaseConta;
    return c;
}

// Handles the rows of one run, local or NIIF. Ordinary rows are added along with their document
// and third party, and card rows go to DividirTarjeta. Returns false if some row carried an
// exception text, with each of those texts in mensajes.
bool TAsientoDetallado::ProcesarCorrida(const std::vector<TFilaProcedimiento>& filas, bool niif,
                                        const TParametrosDetallado& p, TFuenteAsiento& fuente, QStringList& mensajes) {
    // Consecutives start again at 1 in each run; the withdrawals carry on from the last run's
    // count.
    contador_ = 0;
    bool fallo = false;
    for (const TFilaProcedimiento& f : filas) {
        if (!f.Excepcion.isEmpty()) {
            // Every such row tells its own problem; the rows go.
            mensajes << f.Excepcion + u'\r' + kVerifiqueCuentasContables;
            filas_.clear();
            // The loop goes on after a failure just to collect further texts: three bad rows give
            // three messages, and the good rows among them are skipped.
            fallo = true;
            continue;
        }
        if (fallo)
            continue;
        const TDocumentoContable d = NumeroContable(f, p);
        const TFilaContable base = Copia(f, d, p);
        // A card payment is recognised by its description, with accent and capital as written.
        // Credit is tested first and looks up mode 3; debit looks up mode 2.
        const bool credito = f.Detalle.contains(QStringLiteral("Crédito"));
        if (credito || f.Detalle.contains(QStringLiteral("Débito"))) {
            DividirTarjeta(f, base, credito ? 3 : 2, niif, p, fuente);
            continue;
        }
        Agregar(base);
        RegistrarDocumento(d);
        RegistrarTercero(f.Nit, p, fuente);
    }
    return !fallo;
}

// Replaces one card row with the rows of its commission records: the final amount, the commission
// and the withholdings, each on its own account. Without records the row goes in as it came. The
// new rows copy the base, so they keep its document, date, detail and cost centre, and change the
// nature, NIT, beneficiary, bank account, account and value.
void TAsientoDetallado::DividirTarjeta(const TFilaProcedimiento& f, const TFilaContable& base, int modalidad, bool niif,
                                       const TParametrosDetallado& p, TFuenteAsiento& fuente) {
    const std::vector<TComisionTarjeta> comisiones = fuente.Comisiones(f.NumeroFactura, f.Fecha, modalidad);
    if (comisiones.empty()) {
        Agregar(base);
        return;
    }
    Moneda pagado;
    for (const TComisionTarjeta& c : comisiones)
        pagado += c.Pagado;
    // What the commission records do not cover stays on the row's own account.
    const Moneda resto = Diezmilesimas(f.Valor) - pagado;
    if (resto != Moneda()) {
        TFilaContable r = base;
        r.Valor = resto.ADouble();
        Agregar(r);
        RegistrarDocumento(NumeroContable(f, p));
        RegistrarTercero(f.Nit, p, fuente);
    }
    for (const TComisionTarjeta& c : comisiones) {
        const TEntidadTarjeta e = fuente.Entidad(c.Entidad);
        const auto agregar = [&](const QString& cuenta, Moneda valor) {
            TFilaContable r = base;
            r.Naturaleza = QStringLiteral("D");
            r.Nit = e.NitBanco;
            r.Beneficiario = e.Descripcion.left(60);
            r.CuentaBancaria = e.CuentaBancaria;
            r.Cuenta = cuenta;
            r.Valor = valor.ADouble();
            Agregar(r);
        };
        // The final amount and the commission are written even at zero, while the three
        // withholdings need an amount above zero.
        agregar(e.CuentaContable, c.Final);
        agregar(niif ? e.CuentaComisionNiif : e.CuentaComision, c.Comision);
        if (c.Retefuente > Moneda())
            agregar(niif ? e.CuentaRetefuenteNiif : e.CuentaRetefuente, c.Retefuente);
        if (c.Reteiva > Moneda())
            agregar(niif ? e.CuentaReteivaNiif : e.CuentaReteiva, c.Reteiva);
        if (c.Reteica > Moneda())
            agregar(niif ? e.CuentaReteicaNiif : e.CuentaReteica, c.Reteica);
    }
}

// Adds a debit and a credit for each withdrawal and for each kind of accounting asked for.
// Accounts are checked just for the kinds in use, so a missing NIIF account does not stop a local
// build. The first concept lacking an account adds its message and returns false; Construir then
// drops the rows.
bool TAsientoDetallado::AgregarRetiros(const std::vector<TRetiroConcepto>& retiros, const TParametrosDetallado& p,
                                       QStringList& mensajes) {
    const bool local = p.Contabilizar != TContabilizar::Niif;
    const bool niif = p.Contabilizar != TContabilizar::Local;
    const QString tipo = TipoCuatro(p.TipoRetiro);
    // Puts Digitos zeros in front and keeps the last eight characters: 6 and "123" give
    // "00000123", while 2 and "45" give "0045". A negative Digitos counts as zero. The withdrawals
    // of one build share this number.
    const QString numero = (QString(std::max(0, p.Digitos), u'0') + p.NumeroRetiro).right(8);
    for (const TRetiroConcepto& r : retiros) {
        const bool faltaLocal = r.CuentaDebito.trimmed().isEmpty() || r.CuentaCredito.trimmed().isEmpty();
        const bool faltaNiif = r.CuentaDebitoNiif.trimmed().isEmpty() || r.CuentaCreditoNiif.trimmed().isEmpty();
        if ((local && faltaLocal) || (niif && faltaNiif)) {
            const QString cuales = local && niif ? QStringLiteral("locales/NIIF")
                                   : local       ? QStringLiteral("locales")
                                                 : QStringLiteral("NIIF");
            mensajes << QStringLiteral("El concepto ") + r.Concepto +
                            QStringLiteral(" No tiene cuentas contables %1 asociadas").arg(cuales) + u'\r' +
                            kVerifiqueCuentasContables;
            return false;
        }
        // Both rows carry the same value, so each pair balances by itself. The class tells the
        // kinds apart: "F" for the local accounts and "N" for NIIF.
        const auto par = [&](const QString& debito, const QString& credito, const QString& clase) {
            for (const auto& [cuenta, naturaleza] :
                 {std::pair{debito, QStringLiteral("D")}, std::pair{credito, QStringLiteral("C")}}) {
                TFilaContable f;
                f.NumeroFactura = tipo + numero;
                f.Tipo = tipo;
                f.Numero = numero;
                f.Fecha = r.FechaHora;
                f.Nit = r.Nit;
                f.Beneficiario = r.Beneficiario;
                f.Cuenta = cuenta;
                f.Valor = r.Valor;
                f.Naturaleza = naturaleza;
                f.Detalle = QStringLiteral("Retiro de dinero ") + r.Concepto;
                f.CentroCosto = p.Centro;
                f.ClaseConta = clase;
                Agregar(f);
            }
        };
        if (local)
            par(r.CuentaDebito, r.CuentaCredito, QStringLiteral("F"));
        if (niif)
            par(r.CuentaDebitoNiif, r.CuentaCreditoNiif, QStringLiteral("N"));
    }
    return true;
}

// Evens out the registered documents whose debits and credits differ by changing the value of one
// existing row; no rows are added or removed. It runs after the withdrawals are in. Documents
// without rows, and those already level, are passed over.
void TAsientoDetallado::Balancear() {
    for (const TDocumentoContable& d : documentos_) {
        std::vector<size_t> propias;
        for (size_t i = 0; i < filas_.size(); ++i)
            if (filas_[i].NumeroFactura == d.NumeroFactura)
                propias.push_back(i);
        if (propias.empty())
            continue;
        // The first row's description decides whether the document is left as it came, before its
        // amounts are added up.
        const QString& primero = filas_[propias.front()].Detalle;
        if (primero.contains(QStringLiteral("CONTABLIZACION")) || primero.contains(QStringLiteral("Retiro")))
            continue;
        Moneda debitos, creditos;
        // A nature other than "D" counts as a credit.
        for (size_t i : propias)
            (filas_[i].Naturaleza == u"D" ? debitos : creditos) += Diezmilesimas(filas_[i].Valor);
        if (debitos == creditos)
            continue;
        // The first row of the document whose description begins with one of the texts.
        const auto buscar = [&](std::initializer_list<QString> inicios) -> TFilaContable* {
            // Rows are the outer loop, so the earliest row that fits one of the texts is taken.
            // With no match the result is null and mover changes nothing. The pointer stays good
            // because no row is added meanwhile.
            for (TFilaContable& f : filas_)
                if (f.NumeroFactura.startsWith(d.NumeroFactura))
                    for (const QString& inicio : inicios)
                        if (f.Detalle.startsWith(inicio))
                            return &f;
            return nullptr;
        };
        const auto mover = [](TFilaContable* f, Moneda diferencia) {
            if (f)
                f->Valor = (Diezmilesimas(f->Valor) + diferencia).ADouble();
        };
        // With debits of 1,000.00 and credits of 1,000.02 the difference is 0.02, and a "VENTA
        // FACTURA" row of 840.35 drops to 840.33. With the two sums exchanged it is -0.02, and the
        // "DESCUENTO" row drops by 0.02.
        const Moneda diferencia = creditos - debitos;  // above zero: the credits exceed
        if (filas_[propias.back()].Detalle.contains(QStringLiteral("DEV-"))) {
            // A return: its refund row (cash, else the voucher) takes the whole difference.
            mover(buscar({QStringLiteral("VENTA Efectivo"), QStringLiteral("VENTA Bono")}), -diferencia);
        } else if (diferencia > Moneda()) {
            mover(buscar({QStringLiteral("VENTA FACTURA")}), -diferencia);
        } else {
            mover(buscar({QStringLiteral("DESCUENTO")}), diferencia);
        }
    }
}

// Gives one document's rows grouped by class, "F" before "N"; the stable sort keeps the built
// order within a class. The pointers lead into filas_, so they are good until the next Construir.
// The number must equal the stored one, padding spaces included.
std::vector<const TFilaContable*> TAsientoDetallado::FilasDocumento(const QString& numeroFactura) const {
    std::vector<const TFilaContable*> filas;
    for (const TFilaContable& f : filas_)
        if (f.NumeroFactura == numeroFactura)
            filas.push_back(&f);
    std::stable_sort(filas.begin(), filas.end(),
                     [](const TFilaContable* a, const TFilaContable* b) { return a->ClaseConta < b->ClaseConta; });
    return filas;
}

// Closes the dataset and drops its old fields first, so it can be called on one already in use.
// LlenarFilas gives its values by position, so a field moved or added here has to be moved or
// added there.
void TAsientoDetallado::CrearCampos(datos::TClientDataSet& ds) {
    using namespace datos;
    ds.Close();
    ds.ClearFields();
    ds.AddField(QStringLiteral("NUMERO_FACTURA"), ftString, 40);
    ds.AddField(QStringLiteral("FECHA"), ftDateTime).SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    ds.AddField(QStringLiteral("NIT"), ftString, 20);
    ds.AddField(QStringLiteral("CUENTA"), ftString, 16);
    ds.AddField(QStringLiteral("VALOR"), ftFloat).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    ds.AddField(QStringLiteral("BENEFICIARIO"), ftString, 60);
    ds.AddField(QStringLiteral("DETALLE"), ftString, 80);
    ds.AddField(QStringLiteral("NATURALEZA"), ftString, 1);
    ds.AddField(QStringLiteral("CENTRO_COSTO"), ftString, 20);
    ds.AddField(QStringLiteral("CLASE_CONTA"), ftString, 1);
    ds.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
    ds.AddField(QStringLiteral("CLASE_DOCU"), ftSmallint);
    ds.AddField(QStringLiteral("VEXCEPTION"), ftString, 256);
    ds.AddField(QStringLiteral("TIPO"), ftString, 4);
    ds.AddField(QStringLiteral("NUMERO"), ftString, 8);
    ds.AddField(QStringLiteral("CUENTA_BANCARIA"), ftString, 30);
    ds.CreateDataSet();
}

// Replaces the dataset's records with the built rows and ends on the first one. The values follow
// the field order of CrearCampos; the two nulls stand at CLASE_DOCU and VEXCEPTION, which the
// built rows do not carry.
void TAsientoDetallado::LlenarFilas(datos::TClientDataSet& ds) const {
    ds.DisableControls();
    try {
        ds.EmptyDataSet();
        for (const TFilaContable& f : filas_)
            ds.AppendRecord({f.NumeroFactura, f.Fecha, f.Nit, f.Cuenta, f.Valor, f.Beneficiario, f.Detalle,
                             f.Naturaleza, f.CentroCosto, f.ClaseConta, f.Consecutivo, QVariant(), QVariant(), f.Tipo,
                             f.Numero, f.CuentaBancaria});
        ds.First();
    } catch (...) {
        // DisableControls needs its matching call on this path too, or the grids tied to the
        // dataset would stay frozen after an error.
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}
