/*
 * Repairs the electronic-document data of a till database opened by date: it refills lookup tables
 * from the store database, marks saved documents as electronic, queues them as pending in
 * FEL_CONTROL_DOCS, fills in missing gift amounts, assigns clients and stores connection data.
 * Abrir comes first. The writing routines share one transaction, which Iniciar starts if needed;
 * they end it with a retaining commit, or with a retaining rollback when a database error is
 * caught. CalcularDatosFE leaves its results in members that ReconocerDocumentos and
 * RegistrarControlDocumento read next, so those calls must keep their order and finish one
 * document before the next. AsignarCliente likewise depends on the current row of the list that
 * CargarDocumentosSinCliente loads.
 */
#include "till/einvoice/UtilitariosFE.h"

#include "common/FncQuorvi.h"
#include "common/UtilidadesBaseDatos.h"
#include "platform/Error.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/transfer/TransferirTabla.h"

#include <vector>

using datos::ftFloat;
using datos::ftSmallint;
using datos::ftString;

namespace {

void Mensaje(const QString& texto) { MensajeDlg(texto, kTituloUtilitariosFE, mtInformation, mbOK); }

// One saved document or control row, held in memory. It is filled by brace lists, so the order of
// the fields must match the values given in LeerDocumentos and ReconocerDocumentos.
struct TDocumento {
    QString numero;
    qint16 tipo = 0;
    qint32 caja = 0;
    // The sign is what counts: CalcularDatosFE takes a positive net as an invoice and a negative
    // one as a return note.
    double neto = 0;
    QDate fecha;
};

// Reads the whole result before returning, so that the caller can update the same table without a
// cursor still running over it. The query must return the five columns named below.
std::vector<TDocumento> LeerDocumentos(fb::Database& db, fb::Transaction& tr, const QString& sql) {
    std::vector<TDocumento> r;
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    for (; !q.Eof(); q.Next())
        r.push_back({q.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(),
                     qint16(q.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger()),
                     q.FieldByName(QStringLiteral("CAJA")).AsInteger(),
                     q.FieldByName(QStringLiteral("TOTAL_NETO")).AsDouble(),
                     q.FieldByName(QStringLiteral("FECHA")).AsDate()});
    return r;
}

}  // namespace

// An empty name means an unknown number; ActualizarCartilla then stops before it builds a DELETE
// with no table.
QString TablaCartilla(int utilidad) {
    switch (utilidad) {
    case 1: return QStringLiteral("CLIENTE");
    case 2: return QStringLiteral("PRODUCTO");
    case 3: return QStringLiteral("SERVICIO");
    default: return {};
    }
}

QString MensajeCartillaActualizada(int utilidad) {
    static const char* const nombres[] = {"Clientes", "Productos", "Servicios"};
    // Guards the array index below: 1 to 3 map to positions 0 to 2, so 2 gives "Productos".
    if (utilidad < 1 || utilidad > 3)
        return {};
    return QStringLiteral("Se han actualizado con éxito los datos de la cartilla de %1.")
        .arg(QLatin1String(nombres[utilidad - 1]));
}

TUtilitariosFE::TUtilitariosFE() {
    // Without the main data module there is no store database to copy from, and ActualizarCartilla
    // refuses to run.
    if (DMPrincipal)
        Tienda = &DMPrincipal->IBDtbAdmin;
    // These three fields carry the names of the columns selected in CargarDocumentosSinCliente,
    // which loads its rows into them; a column added there needs its field here.
    CdsDocumentosSc.AddField(QStringLiteral("NUMERO_FACTURA"), ftString, 40);
    CdsDocumentosSc.AddField(QStringLiteral("TIPO_FACTURA"), ftSmallint);
    CdsDocumentosSc.AddField(QStringLiteral("TOTAL_NETO"), ftFloat);
}

void TUtilitariosFE::Abrir(const QDate& fecha) { Base.AbrirBaseFecha(fecha); }

void TUtilitariosFE::CerrarConexion() {
    Base.Cerrar();
    Base.IBDatabase.Close();
}

// Can be called before any work: a transaction left open by an earlier retaining commit or
// rollback is used again instead of being started twice.
void TUtilitariosFE::Iniciar() {
    if (!IBTransaction().InTransaction())
        IBTransaction().StartTransaction();
}

// Replaces one lookup table of the till with the store's rows. False means nothing was changed,
// either because the number or the store database is missing or because the copy was rolled back.
bool TUtilitariosFE::ActualizarCartilla(int utilidad) {
    const QString tabla = TablaCartilla(utilidad);
    if (tabla.isEmpty() || !Tienda)
        return false;
    Iniciar();
    fb::Transaction& tr = IBTransaction();
    try {
        // Emptied and refilled in one transaction: a failed copy leaves the
        // previous rows (the file had none left before).
        fb::Ejecutar(IBDatabase(), tr, QStringLiteral("DELETE FROM ") + tabla);
        // The till's transaction is handed over so that the copy joins the DELETE above; in a
        // transaction of its own, the rollback below could not undo both together.
        TransferirTabla(*Tienda, IBDatabase(), tabla, 1, {}, QStringLiteral("I"), &tr);
        tr.CommitRetaining();
    } catch (const ErrorTransferencia& e) {
        // A transfer error already brings its full text, so it is shown without the prefix that
        // the general handler adds.
        tr.RollbackRetaining();
        Mensaje(e.Mensaje());
        return false;
    } catch (const plataforma::Error& e) {
        tr.RollbackRetaining();
        Mensaje(QStringLiteral("Error transfiriendo datos a la caja:") + e.Mensaje());
        return false;
    }
    Mensaje(MensajeCartillaActualizada(utilidad));
    // Products and services have lists to refresh, clients (1) do not; the callback is optional.
    if (utilidad >= 2 && RefrescarListas)
        RefrescarListas(utilidad);
    return true;
}

// Works out how a document is marked electronic and named in the control log. The sign of neto
// picks the kind: 50000 gives kind 1 and the invoice number itself as control name, while -50000
// gives kind 4, module 2 and a name built by NombreDocumentoNota. The results stay in the four
// members until the next call.
void TUtilitariosFE::CalcularDatosFE(qint32 caja, qint16 tipoFactura, double neto, const QString& numero) {
    // Cleared first because several branches below leave some of them unset; otherwise the prefix
    // or module of the previous document would be written to this one.
    PrefijoFE.clear();
    ModuloFE = 0;
    TipoDocumentoControl = 0;
    DocumentoControl.clear();
    fb::Database& db = IBDatabase();
    fb::Transaction& tr = IBTransaction();
    fb::Query q(db, tr,
                QStringLiteral("SELECT PRUEBAS_FE, PRUEBAS_FEE, PREFIJO_FACTURA, CONSECUTIVO_FACTURA FROM CAJA "
                               "WHERE CODIGO = :CAJA"));
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
    q.ExecQuery();
    // A till code without a CAJA row reads as empty texts, which means no test mode and no
    // numbering of its own.
    auto campo = [&q](const char* n) { return q.Eof() ? QString() : q.FieldByName(QString::fromLatin1(n)).AsString(); };
    // Either flag is enough to count as test mode. The result matters for notes alone, where it
    // goes into the document name.
    const bool pruebas = campo("PRUEBAS_FE").trimmed() == u"S" || campo("PRUEBAS_FEE").trimmed() == u"S";
    const QString prefijoCaja = campo("PREFIJO_FACTURA"), consecutivoCaja = campo("CONSECUTIVO_FACTURA");
    q.Close();
    if (neto > 0) {
        TipoDocumentoControl = 1;
        // Other invoice types keep an empty prefix and module 0, but still get kind 1 and their
        // number as control name.
        if (tipoFactura == 1 || tipoFactura == 2) {
            fb::Query a(db, tr,
                        QStringLiteral("SELECT FIRST 1 PREFIJO_FACTURA, CONSECUTIVO_FACTURA, PREFIJO_FACTURAD FROM "
                                       "ALMACEN ORDER BY CODIGO"));
            a.ExecQuery();
            auto almacen = [&a](const char* n) {
                return a.Eof() ? QString() : a.FieldByName(QString::fromLatin1(n)).AsString();
            };
            // Type 2 takes the store's PREFIJO_FACTURAD with module 1. Type 1 prefers the till's
            // own numbering (module 2) and falls back to the store's (module 1). With till
            // CONSECUTIVO_FACTURA "15" and prefix " FE ", type 1 gives "FE" and 2; with that
            // consecutive blank and the store's filled, it gives the store prefix and 1. If both
            // are blank, the prefix stays empty and the module 0.
            if (tipoFactura == 2) {
                PrefijoFE = almacen("PREFIJO_FACTURAD").trimmed();
                ModuloFE = 1;
            } else if (!consecutivoCaja.trimmed().isEmpty()) {
                PrefijoFE = prefijoCaja.trimmed();
                ModuloFE = 2;
            } else if (!almacen("CONSECUTIVO_FACTURA").trimmed().isEmpty()) {
                PrefijoFE = almacen("PREFIJO_FACTURA").trimmed();
                ModuloFE = 1;
            }
        }
    } else if (neto < 0) {
        TipoDocumentoControl = 4;
        // The prefix must be known before the name is built, since NombreDocumentoNota receives it
        // below.
        PrefijoFE = TipoNotaCaja(caja, kNotaDevolucion);
        ModuloFE = 2;
    }
    if (TipoDocumentoControl == 1)
        DocumentoControl = numero;
    else if (TipoDocumentoControl == 4)
        DocumentoControl = NombreDocumentoNota(numero, PrefijoFE, ModuloFE, pruebas, tr);
}

// Counts control rows by invoice number and type, not by control name and day. COUNT gives a row
// even when nothing matches, so the result is read without an end test.
int TUtilitariosFE::ControlesDocumento(const QString& numero, qint16 tipoFactura) {
    fb::Query q(IBDatabase(), IBTransaction(),
                QStringLiteral("SELECT COUNT(*) AS N FROM FEL_CONTROL_DOCS WHERE NUMERO_FACTURA = :N AND "
                               "TIPO_FACTURA = :T"));
    q.ParamByName(QStringLiteral("N")).SetString(numero);
    q.ParamByName(QStringLiteral("T")).SetInteger(tipoFactura);
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("N")).AsInteger();
}

// Leaves the document's control row pending, with FCD_CLASE 2 and FCD_APROBADO 0. With existentes
// 0 it identifies the row by DocumentoControl and day, so CalcularDatosFE must have run for this
// same document; with another value it updates by invoice number and type and needs none of those
// members.
void TUtilitariosFE::RegistrarControlDocumento(qint32 caja, qint16 tipoFactura, const QDate& fecha,
                                               const QString& numero, int existentes) {
    fb::Database& db = IBDatabase();
    fb::Transaction& tr = IBTransaction();
    fb::Query q(db, tr);
    if (existentes == 0) {
        // A row of that name and day already there is marked pending: a
        // second insert would fail on the key.
        q.SetSQL(
            QStringLiteral("SELECT COUNT(*) AS N FROM FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO = :D AND "
                           "FCD_FECHA = :F"));
        q.ParamByName(QStringLiteral("D")).SetString(DocumentoControl);
        q.ParamByName(QStringLiteral("F")).SetInteger(FechaAPeriodo(fecha));
        q.ExecQuery();
        const bool existe = q.FieldByName(QStringLiteral("N")).AsInteger() > 0;
        q.Close();
        if (existe) {
            q.SetSQL(
                QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_CLASE = 2, FCD_APROBADO = 0 WHERE "
                               "FCD_DOCUMENTO = :D AND FCD_FECHA = :F"));
        } else {
            q.SetSQL(QStringLiteral(
                "INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_APROBADO, FCD_TIPO_DOC, CAJA, "
                "FECHA_DOCUMENTO, NUMERO_FACTURA, TIPO_FACTURA) VALUES (:D, :F, 2, 0, :K, :C, :FD, :N, :T)"));
            // These five parameters exist in the INSERT alone; the name and day, common to both
            // statements, are set after the branch.
            q.ParamByName(QStringLiteral("K")).SetInteger(TipoDocumentoControl);
            q.ParamByName(QStringLiteral("C")).SetInteger(caja);
            q.ParamByName(QStringLiteral("FD")).SetDate(fecha);
            q.ParamByName(QStringLiteral("N")).SetString(numero);
            q.ParamByName(QStringLiteral("T")).SetInteger(tipoFactura);
        }
        // Set again although the count used the same values, because SetSQL has since replaced the
        // statement.
        q.ParamByName(QStringLiteral("D")).SetString(DocumentoControl);
        q.ParamByName(QStringLiteral("F")).SetInteger(FechaAPeriodo(fecha));
    } else {
        q.SetSQL(
            QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_CLASE = 2, FCD_APROBADO = 0 WHERE NUMERO_FACTURA = "
                           ":N AND TIPO_FACTURA = :T"));
        q.ParamByName(QStringLiteral("N")).SetString(numero);
        q.ParamByName(QStringLiteral("T")).SetInteger(tipoFactura);
    }
    q.ExecQuery();
}

// Three passes in one transaction: documents with no electronic mark, documents with no control
// row, and control rows still at class 0. Rows added by the first pass are visible to the second,
// which therefore skips those documents.
bool TUtilitariosFE::ReconocerDocumentos() {
    Iniciar();
    fb::Database& db = IBDatabase();
    fb::Transaction& tr = IBTransaction();
    // Ends in an open WHERE clause with a trailing space, so the first pass can append its
    // conditions directly. COALESCE with TRIM treats null and blank OPERATION_TYPE alike and
    // leaves both out.
    const QString columnas = QStringLiteral(
        "SELECT NUMERO_FACTURA, TIPO_FACTURA, CAJA, TOTAL_NETO, FECHA FROM MOVIMIENTOM WHERE "
        "COALESCE(TRIM(OPERATION_TYPE), '') <> '' ");
    QString numero;
    try {
        // Never marked electronic.
        for (const TDocumento& d : LeerDocumentos(
                 db, tr, columnas + QStringLiteral("AND COALESCE(TRIM(PREFIJO_FE), '') = '' AND MODULO_FE IS NULL"))) {
            // Noted before the work starts, so that the error message can name the document being
            // handled.
            numero = d.numero;
            CalcularDatosFE(d.caja, d.tipo, d.neto, d.numero);
            fb::Query u(db, tr,
                        QStringLiteral("UPDATE MOVIMIENTOM SET PREFIJO_FE = :P, MODULO_FE = :M WHERE NUMERO_FACTURA = "
                                       ":N AND TIPO_FACTURA = :T"));
            u.ParamByName(QStringLiteral("P")).SetString(PrefijoFE);
            // Module 0 is written too. MODULO_FE then stops being null, and a later run does not
            // pick the document up again in this pass.
            u.ParamByName(QStringLiteral("M")).SetInteger(ModuloFE);
            u.ParamByName(QStringLiteral("N")).SetString(d.numero);
            u.ParamByName(QStringLiteral("T")).SetInteger(d.tipo);
            u.ExecQuery();
            RegistrarControlDocumento(d.caja, d.tipo, d.fecha, d.numero, ControlesDocumento(d.numero, d.tipo));
        }
        // Without a control row.
        for (const TDocumento& d : LeerDocumentos(db, tr, columnas)) {
            numero = d.numero;
            // A document with a control row keeps it as it is here; this pass adds rows for those
            // that have none.
            if (ControlesDocumento(d.numero, d.tipo) > 0)
                continue;
            CalcularDatosFE(d.caja, d.tipo, d.neto, d.numero);
            RegistrarControlDocumento(d.caja, d.tipo, d.fecha, d.numero, 0);
        }
        // Control rows never sent.
        fb::Query c(db, tr,
                    QStringLiteral("SELECT NUMERO_FACTURA, TIPO_FACTURA, CAJA, FECHA_DOCUMENTO FROM FEL_CONTROL_DOCS "
                                   "WHERE FCD_APROBADO = 0 AND FCD_CLASE = 0"));
        c.ExecQuery();
        std::vector<TDocumento> nunca;
        for (; !c.Eof(); c.Next())
            nunca.push_back({c.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(),
                             qint16(c.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger()),
                             c.FieldByName(QStringLiteral("CAJA")).AsInteger(), 0,
                             c.FieldByName(QStringLiteral("FECHA_DOCUMENTO")).AsDate()});
        // The rows were gathered first because the loop below changes FCD_CLASE, one of the
        // columns this query filters on.
        c.Close();
        for (const TDocumento& d : nunca) {
            numero = d.numero;
            // The 1 stands for "a row exists" and selects the update by number and type, so
            // CalcularDatosFE is not needed and the net of 0 stored above is not used.
            RegistrarControlDocumento(d.caja, d.tipo, d.fecha, d.numero, 1);
        }
        tr.CommitRetaining();
    } catch (const plataforma::Error&) {
        // The whole run goes: the file stays as it was.
        tr.RollbackRetaining();
        Mensaje(QStringLiteral("Se presentó un error al reconocer el documento: ") + numero +
                QStringLiteral(" como electrónico. No fue posible hacer el ajuste."));
        return false;
    }
    Mensaje(
        QStringLiteral("Se reconocieron los documentos como electrónicos. Ya se puede hacer el reenvió de los "
                       "documentos."));
    return true;
}

// Fills empty gift amounts and unit codes, then clears gift totals that no line supports. The
// steps are committed together; on a database error they are all undone and false is returned
// without a message.
bool TUtilitariosFE::RevisarObsequios() {
    Iniciar();
    fb::Database& db = IBDatabase();
    fb::Transaction& tr = IBTransaction();
    try {
        fb::Ejecutar(db, tr,
                     QStringLiteral("UPDATE MOVIMIENTOM SET TOTAL_BRUTO_OFE = 0 WHERE TOTAL_BRUTO_OFE IS NULL"));
        // Touches lines where all four amounts are null; a line with even one value filled keeps
        // its nulls, which the sums of the last step tolerate through COALESCE.
        fb::Ejecutar(
            db, tr,
            QStringLiteral("UPDATE MOVIMIENTOD SET VALOR_UNITARIO_OFE = 0, VALOR_TOTAL_OFE = 0, VALOR_BASE_OFE = "
                           "0, VALOR_TOTAL_CAPTURA_OFE = 0 WHERE VALOR_UNITARIO_OFE IS NULL AND VALOR_TOTAL_OFE "
                           "IS NULL AND VALOR_BASE_OFE IS NULL AND VALOR_TOTAL_CAPTURA_OFE IS NULL"));
        // The table name cannot be a query parameter, so it is put into the text; it comes from
        // this fixed pair.
        for (const char* t : {"PRODUCTO", "SERVICIO"})
            fb::Ejecutar(db, tr,
                         QStringLiteral("UPDATE %1 SET CODE_UNIT = '94' WHERE COALESCE(TRIM(CODE_UNIT), '') = ''")
                             .arg(QLatin1String(t)));
        // A document whose lines carry no gift value has no gift total.
        fb::Ejecutar(
            db, tr,
            QStringLiteral("UPDATE MOVIMIENTOM M SET M.TOTAL_BRUTO_OFE = 0 WHERE M.OPERATION_TYPE = '10' AND "
                           "M.TOTAL_BRUTO_OFE > 0 AND NOT EXISTS (SELECT 1 FROM MOVIMIENTOD D WHERE "
                           "D.NUMERO_FACTURA = M.NUMERO_FACTURA AND D.TIPO_FACTURA = M.TIPO_FACTURA GROUP BY "
                           "D.NUMERO_FACTURA HAVING COALESCE(SUM(D.VALOR_UNITARIO_OFE), 0) <> 0 OR "
                           "COALESCE(SUM(D.VALOR_TOTAL_OFE), 0) <> 0 OR COALESCE(SUM(D.VALOR_BASE_OFE), 0) <> 0 "
                           "OR COALESCE(SUM(D.VALOR_TOTAL_CAPTURA_OFE), 0) <> 0)"));
        tr.CommitRetaining();
    } catch (const plataforma::Error&) {
        tr.RollbackRetaining();
        return false;
    }
    Mensaje(QStringLiteral("Se han revisado y corregido posibles inconvenientes con los documentos electrónicos."));
    return true;
}

// Lists type '10' documents with a null or blank client. The data set is closed first so that it
// can be created afresh, and it ends on its first row, the one AsignarCliente will use unless the
// position moves.
void TUtilitariosFE::CargarDocumentosSinCliente() {
    CdsDocumentosSc.Close();
    Iniciar();
    fb::Query q(IBDatabase(), IBTransaction(),
                QStringLiteral("SELECT NUMERO_FACTURA, TIPO_FACTURA, TOTAL_NETO FROM MOVIMIENTOM WHERE OPERATION_TYPE "
                               "= '10' AND COALESCE(TRIM(CLIENTE), '') = ''"));
    q.ExecQuery();
    CdsDocumentosSc.CreateDataSet();
    CdsDocumentosSc.CargarConsulta(q);
    CdsDocumentosSc.First();
}

// Assigns an existing client to the current row of CdsDocumentosSc. The list itself is not
// reloaded, so the document stays in it until CargarDocumentosSinCliente runs again.
bool TUtilitariosFE::AsignarCliente(const QString& identificacion) {
    const QString id = identificacion.trimmed();
    fb::Database& db = IBDatabase();
    fb::Transaction& tr = IBTransaction();
    try {
        Iniciar();
        fb::Query c(db, tr, QStringLiteral("SELECT COUNT(*) AS N FROM CLIENTE WHERE IDENTIFICACION = :ID"));
        c.ParamByName(QStringLiteral("ID")).SetString(id);
        c.ExecQuery();
        // Checked before the update so that no document ends up pointing to a client missing from
        // the till's table.
        if (c.FieldByName(QStringLiteral("N")).AsInteger() == 0) {
            Mensaje(
                QStringLiteral("La identidad del cliente no existe en la base de datos de la caja. Por favor revisé."));
            return false;
        }
        c.Close();
        fb::Query u(db, tr,
                    QStringLiteral("UPDATE MOVIMIENTOM SET CLIENTE = :ID WHERE NUMERO_FACTURA = :N AND TIPO_FACTURA "
                                   "= :T"));
        u.ParamByName(QStringLiteral("ID")).SetString(id);
        // Number and type are used together because they identify a document throughout these
        // tables; the number alone could match another type.
        u.ParamByName(QStringLiteral("N"))
            .SetString(CdsDocumentosSc.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
        u.ParamByName(QStringLiteral("T"))
            .SetInteger(CdsDocumentosSc.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger());
        u.ExecQuery();
        tr.CommitRetaining();
    } catch (const plataforma::Error&) {
        // Iniciar runs inside the try, so the error may come from the start itself, when there is
        // nothing to roll back.
        if (tr.InTransaction())
            tr.RollbackRetaining();
        Mensaje(QStringLiteral("Se presento un error al intentar agregar al cliente."));
        return true;
    }
    Mensaje(QStringLiteral("Se agrego el cliente a al documento electrónico."));
    return true;
}

// Saves company, user and password as one unit: an error in any of the three writes undoes the
// others, so old and new values are not mixed. Surrounding blanks are removed before saving.
bool TUtilitariosFE::GrabarDatosConexion(const QString& empresa, const QString& usuario, const QString& clave) {
    fb::Transaction& tr = IBTransaction();
    try {
        Iniciar();
        // Written through the one parameter writer: missing rows are
        // created and the password goes in enciphered.
        GrabarParametroConexion(1, 1, empresa.trimmed(), tr);
        GrabarParametroConexion(1, 2, usuario.trimmed(), tr);
        GrabarParametroConexion(1, kParametroClave, clave.trimmed(), tr);
        tr.CommitRetaining();
    } catch (const plataforma::Error&) {
        if (tr.InTransaction())
            tr.RollbackRetaining();
        Mensaje(
            QStringLiteral("Se presento un error al intentar cambiar los datos de conexión para facturación "
                           "electónica."));
        return false;
    }
    Mensaje(QStringLiteral("Se han cambiado los datos de conexión para FE"));
    return true;
}
