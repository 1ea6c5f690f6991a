/*
 * Takes one row of the day's document list at a time and works out whether that electronic
 * document still has to be sent, sends it, and stores the codes it gets back. Preparar starts the
 * load, PrepararTimbre looks for an existing approval, and CompletarReferencia copies the related
 * invoice into the header. ReenviarDocumento and then GuardarTimbre follow for a document left
 * with Enviar set. The steps share Tag, Enviar and the related-invoice fields, and each reads the
 * current row of base_.CdsFacturas again, so the list cursor must not move between them.
 */
#include "till/einvoice/DocumentosSinEnviar.h"

#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "till/core/ConjuntosVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "till/einvoice/LectoresTimbreFE.h"

#include <QFileInfo>

using datos::TClientDataSet;
using datos::TField;

// The day comes first, so 05/03 is 5 March. Text that is no real date, such as 31/02 of some year,
// gives an invalid QDate, which makes BuscarFacturaRelacionada ask the cashier.
QDate FechaRazonNota(const QString& texto) { return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy")); }

TReenvioDocumentos::TReenvioDocumentos(TBaseFecha& base, TCapturaVenta& captura, const TContextoCaja& contexto)
    : Documento(captura, contexto),
      base_(base),
      captura_(captura) {
    // Both callbacks capture this, so this object must still exist whenever base_ loads a
    // document.
    base_.PrepararReenvio = [this](TCapturaVenta& c) { return PrepararTimbre(c); };
    base_.CompletarReenvio = [this](TCapturaVenta& c) { CompletarReferencia(c); };
    fb::Transaction tr(contexto.Datos.IBDtbEstacion);
    tr.StartTransaction();
    // Read once here and reused by each Origen call, so a flag that changes later is not noticed
    // by this object.
    Contingencia = qint16(ContingenciaProveedor(FechaAPeriodo(plataforma::Hoy()), tr));
    FechaRelacionada = plataforma::Ahora();
    // The fields must be defined before CreateDataSet builds the set; Origen later refills it for
    // each document.
    DefinirCdsAdditionalData(datosCaja_);
    datosCaja_.CreateDataSet();
}

// Reads whichever row the list cursor is on, so the same call gives another document's value once
// the cursor moves.
QString TReenvioDocumentos::Fila(const char* campo) const {
    return base_.CdsFacturas.FieldByName(QString::fromLatin1(campo)).AsString();
}

// The period of the document's own date, not of today; the log readers receive it together with
// the number.
qint32 TReenvioDocumentos::Dia() const {
    return FechaAPeriodo(base_.CdsFacturas.FieldByName(QStringLiteral("FECHA")).AsDate());
}

void TReenvioDocumentos::Preparar(const QDate& fecha) {
    // Tag and Enviar are set before the load because PrepararTimbre branches on Tag and, apart
    // from a stop, only ever raises Enviar. A value left from the previous row would decide this
    // one.
    Tag = TagDocumento(Fila("NUMERO_FACTURA"));
    Enviar = false;
    base_.Tag = Tag;
    base_.FechaCaja = fecha;
    base_.CargarDocumento(captura_);
}

// With Tag at 0 GuardarTimbre updates no row, but ReenviarDocumento would still take the invoice
// path, so callers have to look at Enviar before sending.
void TReenvioDocumentos::Detener() {
    Tag = 0;
    Enviar = false;
    CierrePedido = true;
}

// Looks first for a code already in the list row, then for an approval in the station log, and
// marks the document for sending when neither exists. The one case that returns false is a note to
// be sent whose related invoice cannot be found.
bool TReenvioDocumentos::PrepararTimbre(TCapturaVenta& c) {
    // Every document starts without a related invoice: an invoice resent
    // after a note carried the note's.
    FacturaRelacionada.clear();
    CufeRelacionado.clear();
    FechaTimbradoRelacionada.clear();
    // A placeholder: CompletarReferencia ignores this date while FacturaRelacionada is empty.
    FechaRelacionada = plataforma::Ahora();
    TClientDataSet& m = c.CdsMaestro;
    auto campo = [&m](const char* n) -> TField& { return m.FieldByName(QString::fromLatin1(n)); };
    const QString numero = Fila("NUMERO_FACTURA");
    const qint32 dia = Dia();
    const QString prefijo = Fila("PREFIJO_FE");
    const qint16 clase = qint16(base_.CdsFacturas.FieldByName(QStringLiteral("CLASE_FE")).AsInteger());
    const qint16 modulo = qint16(base_.CdsFacturas.FieldByName(QStringLiteral("MODULO_FE")).AsInteger());
    const qint16 pruebas = DatosVenta.ModoPruebas;
    plataforma::DocumentoXml& xml = Documento.XMLSend;
    // The readers look in today's station control log, where a late
    // approval was written.
    fb::Transaction estacion(DMPrincipal->IBDtbEstacion);
    estacion.StartTransaction();
    if (Tag == 1) {
        // The row already carries its CUFE, so the header gets the stored codes, Enviar stays
        // false and the day file is not written.
        if (!Fila("CUFE_ORIGEN").isEmpty()) {
            campo("VALOR_CUFE").SetAsString(Fila("CUFE_ORIGEN"));
            campo("VALOR_QR").SetAsString(Fila("QR_ORIGEN"));
            campo("CODIGO_QR").SetAsString(Fila("QR_ORIGEN"));
            return true;
        }
        const QString cufe = LeerCufe(numero, dia, xml, estacion);
        const QString qr = TextoQrFactura(numero, dia, xml, prefijo, clase, pruebas, modulo, base_.Emisor, estacion);
        campo("VALOR_CUFE").SetAsString(cufe);
        campo("VALOR_QR").SetAsString(qr);
        campo("CODIGO_QR").SetAsString(qr);
        // No CUFE in the log means no approval was recorded, so the invoice has to go out. A CUFE
        // found there is written to the day file instead, and the invoice is not sent a second
        // time.
        if (cufe.isEmpty())
            Enviar = true;
        else
            RegistrarAprobacion(false, cufe, qr);
        return true;
    }
    // A Tag other than 1 or 2 has nothing to look up: the load goes on and Enviar stays false.
    if (Tag != 2)
        return true;
    // A note's own code is in CUDE, but its QR text comes from QR_ORIGEN, the same column invoices
    // use.
    if (!Fila("CUDE").isEmpty()) {
        campo("CUDE").SetAsString(Fila("CUDE"));
        campo("VALOR_QR").SetAsString(Fila("QR_ORIGEN"));
        campo("CODIGO_QR").SetAsString(Fila("QR_ORIGEN"));
        return true;
    }
    // The log knows a note by its e-document name, not by NUMERO_FACTURA. The name stays empty
    // when the day file has no control row for the note.
    QString documento;
    {
        fb::Query q(base_.IBDatabase, base_.IBTransaction,
                    QStringLiteral("SELECT FCD_DOCUMENTO FROM FEL_CONTROL_DOCS WHERE NUMERO_FACTURA = :FACTURA AND "
                                   "TIPO_FACTURA = :TIPO"));
        q.ParamByName(QStringLiteral("FACTURA")).SetString(numero);
        q.ParamByName(QStringLiteral("TIPO"))
            .SetInteger(base_.CdsFacturas.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger());
        q.ExecQuery();
        if (!q.Eof())
            documento = q.FieldAt(0).AsString();
    }
    const QString cude = LeerCude(documento, dia, xml, estacion);
    const QString qr = TextoQrNota(documento, dia, xml, prefijo, clase, pruebas, modulo, base_.Emisor, estacion);
    campo("CUDE").SetAsString(cude);
    campo("VALOR_QR").SetAsString(qr);
    campo("CODIGO_QR").SetAsString(qr);
    // Tested before the related invoice is searched, so a note that is already approved never
    // brings up the date question.
    if (!cude.isEmpty()) {
        RegistrarAprobacion(true, cude, qr);
        return true;
    }
    // Enviar is raised only after this succeeds; otherwise a note could go out without the
    // reference to its invoice.
    if (!BuscarFacturaRelacionada()) {
        Detener();
        return false;
    }
    Enviar = true;
    return true;
}

// Finds the date of the note's invoice, opens that day's file and reads the invoice's codes. The
// related fields are assigned only once the row is found, so a return of false leaves them as
// PrepararTimbre cleared them.
bool TReenvioDocumentos::BuscarFacturaRelacionada() {
    const QString factura = Fila("DOC_RELACION");
    QDate fecha = FechaRazonNota(Fila("REASON_DN"));
    if (!fecha.isValid()) {
        // The dialog fills fecha by reference. An unset dialog and a refused one end the same way,
        // with the message and no search.
        if (!PedirFechaFactura || !PedirFechaFactura(factura, fecha)) {
            MensajeDlg(kMensajeCufeRequerido, {}, mtInformation, mbOK);
            return false;
        }
    }
    const QString archivo = NombreArchivoDia(base_.Caja, fecha);
    const QString ruta = plataforma::Ruta({base_.CarpetaBases, archivo});
    // Checked before connecting, so a missing day file gets a message naming the file and the
    // date.
    if (!QFileInfo::exists(ruta)) {
        MensajeDlg(MensajeArchivoFaltante(fecha, archivo), {}, mtInformation, mbOK);
        return false;
    }
    // The screen's own file when the invoice is of the chosen day, else a
    // third connection to its day's file. In test mode the screen's file is
    // the test file, so the dated file is always opened.
    const bool propio = !base_.ModoPruebas && base_.UltimaApertura().Archivo == archivo;
    // The declaration order matters: locals are destroyed in reverse, so the query goes first,
    // then the transaction, then the connection they both depend on. db and tr point at these
    // locals or at the screen's own objects.
    fb::Database tercera;
    std::optional<fb::Transaction> trTercera;
    fb::Database* db = &base_.IBDatabase;
    fb::Transaction* tr = &base_.IBTransaction;
    if (!propio) {
        tercera.Open(basedatos::ConexionAdministrador(base_.Servidor, ruta));
        trTercera.emplace(tercera, fb::Transaction::Modo::SoloLectura);
        trTercera->StartTransaction();
        db = &tercera;
        tr = &*trTercera;
    }
    fb::Query q(*db, *tr,
                QStringLiteral("SELECT FECHA, CUFE_ORIGEN, FECHA_TIMBRADO FROM MOVIMIENTOM WHERE NUMERO_FACTURA = "
                               ":FACTURA AND TIPO_FACTURA = :TIPO"));
    // The type is taken from the note's list row, so the invoice is found only when stored under
    // the same TIPO_FACTURA.
    q.ParamByName(QStringLiteral("FACTURA")).SetString(factura);
    q.ParamByName(QStringLiteral("TIPO"))
        .SetInteger(base_.CdsFacturas.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger());
    q.ExecQuery();
    if (q.Eof()) {
        MensajeDlg(kMensajeFacturaNoEncontrada, {}, mtWarning, mbOK);
        return false;
    }
    FacturaRelacionada = factura;
    FechaRelacionada = q.FieldAt(0).AsDateTime();
    CufeRelacionado = q.FieldAt(1).AsString();
    FechaTimbradoRelacionada = q.FieldAt(2).AsString();
    return true;
}

// Writes an approval found in the log to the document's row, then copies the store's response to
// its control row, and commits both together. An invoice stores CUFE and QR text, a note its CUDE
// alone.
void TReenvioDocumentos::RegistrarAprobacion(bool nota, const QString& codigo, const QString& qr) {
    const QString numero = Fila("NUMERO_FACTURA");
    const qint32 tipo = base_.CdsFacturas.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    fb::Database& db = base_.IBDatabase;
    fb::Transaction& tr = base_.IBTransaction;
    {
        fb::Query u(db, tr,
                    nota ? QStringLiteral("UPDATE MOVIMIENTOM SET CUDE = :CODIGO WHERE NUMERO_FACTURA = :FACTURA AND "
                                          "TIPO_FACTURA = :TIPO")
                         : QStringLiteral("UPDATE MOVIMIENTOM SET CUFE_ORIGEN = :CODIGO, QR_ORIGEN = :QR WHERE "
                                          "NUMERO_FACTURA = :FACTURA AND TIPO_FACTURA = :TIPO"));
        u.ParamByName(QStringLiteral("CODIGO")).SetString(codigo);
        // The note's statement has no :QR parameter, so it is bound for invoices only.
        if (!nota)
            u.ParamByName(QStringLiteral("QR")).SetString(qr);
        u.ParamByName(QStringLiteral("FACTURA")).SetString(numero);
        u.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        u.ExecQuery();
    }
    // The store's word on the document's control row.
    QVariant respuesta;
    qint32 aprobado = 0;
    {
        // The store is read in a separate read-only transaction that ends with this block, before
        // the control row is updated.
        fb::Transaction tienda(DMPrincipal->IBDtbAdmin, fb::Transaction::Modo::SoloLectura);
        tienda.StartTransaction();
        fb::Query q(DMPrincipal->IBDtbAdmin, tienda,
                    QStringLiteral("SELECT FIRST 1 FCD_RESPUESTA, FCD_APROBADO FROM FEL_CONTROL_DOCS WHERE "
                                   "NUMERO_FACTURA = :FACTURA AND TIPO_FACTURA = :TIPO"));
        q.ParamByName(QStringLiteral("FACTURA")).SetString(numero);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.ExecQuery();
        if (!q.Eof()) {
            respuesta = q.FieldAt(0).AsVariant();
            aprobado = q.FieldAt(1).AsInteger();
        }
    }
    fb::Query c(db, tr,
                QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_RESPUESTA = :RESPUESTA, FCD_APROBADO = :APROBADO WHERE "
                               "NUMERO_FACTURA = :FACTURA AND TIPO_FACTURA = :TIPO"));
    // Without a store row respuesta is still an invalid QVariant, so an empty byte array is bound
    // in its place and FCD_APROBADO is written as 0.
    c.ParamByName(QStringLiteral("RESPUESTA")) = respuesta.isValid() ? respuesta : QVariant(QByteArray());
    c.ParamByName(QStringLiteral("APROBADO")).SetInteger(aprobado);
    c.ParamByName(QStringLiteral("FACTURA")).SetString(numero);
    c.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
    c.ExecQuery();
    // Makes both updates permanent at once while the transaction stays active for the screen's
    // further work on the day file.
    tr.CommitRetaining();
}

void TReenvioDocumentos::CompletarReferencia(TCapturaVenta& c) {
    TClientDataSet& m = c.CdsMaestro;
    // Number and stamp date are joined by one space: "A7" with an empty date gives "A7", and with
    // both empty the outer trim leaves an empty reference.
    m.FieldByName(QStringLiteral("DOCUMENTO_REFERENCIA"))
        .SetAsString((FacturaRelacionada.trimmed() + u' ' + FechaTimbradoRelacionada).trimmed());
    // An invoice keeps its own CUFE; a note carries its invoice's.
    if (Tag == 2)
        m.FieldByName(QStringLiteral("VALOR_CUFE")).SetAsString(CufeRelacionado);
    // The rebuild reads the related invoice from here.
    m.FieldByName(QStringLiteral("DOC_ORIGEN")).SetAsString(FacturaRelacionada);
    m.FieldByName(QStringLiteral("CUFE_ORIGEN")).SetAsString(CufeRelacionado);
    // Tests the number and not the date, since FechaRelacionada holds the current time even when
    // there is no related invoice.
    if (FacturaRelacionada.isEmpty())
        m.FieldByName(QStringLiteral("FECHA_ORIGEN")).Clear();
    else
        m.FieldByName(QStringLiteral("FECHA_ORIGEN")).SetAsDate(FechaRelacionada.date());
}

// The result points to datosCaja_, which the next call empties and refills, so use it before
// calling again and while this object exists.
TOrigenReenvio TReenvioDocumentos::Origen() {
    TOrigenReenvio o;
    o.TipoDocumento = Fila("PREFIJO_FE");
    o.Modulo = qint16(base_.CdsFacturas.FieldByName(QStringLiteral("MODULO_FE")).AsInteger());
    o.Clase = qint16(base_.CdsFacturas.FieldByName(QStringLiteral("CLASE_FE")).AsInteger());
    o.Contingencia = Contingencia;
    // The POS data of the document's own till and cashier, not of the ones
    // resending it.
    datosCaja_.EmptyDataSet();
    // Values go in by position and must follow the field order of DefinirCdsAdditionalData. A till
    // name of 70 characters keeps its first 60; the cashier is trimmed before being cut to 61, so
    // leading blanks take up no room.
    datosCaja_.AppendRecord({QString(), QString(), Fila("NOMBRE_CAJA").left(60), QString(),
                             base_.CdsFacturas.FieldByName(QStringLiteral("CAJERO")).AsString().trimmed().left(61)});
    o.DatosCaja = &datosCaja_;
    return o;
}

// Every Tag but 2 goes to the invoice path, 0 included.
bool TReenvioDocumentos::ReenviarDocumento() { return Tag == 2 ? ReenviarNota() : ReenviarFactura(); }

bool TReenvioDocumentos::ReenviarFactura() {
    fb::Transaction tienda(DMPrincipal->IBDtbAdmin, fb::Transaction::Modo::SoloLectura);
    return Documento.Reenviar(false, Origen(), base_.IBTransaction, tienda);
}

bool TReenvioDocumentos::ReenviarNota() {
    TOrigenReenvio o = Origen();
    // NombreDocumentoNota works in this transaction, so one is started if none is active; an
    // active one is left as it is.
    if (!base_.IBTransaction.InTransaction())
        base_.IBTransaction.StartTransaction();
    // Kept in the member because GuardarTimbre looks up the note's codes under this name. For a
    // note, ReenviarNota must therefore run before GuardarTimbre.
    NombreNota =
        NombreDocumentoNota(Fila("NUMERO_FACTURA"), o.TipoDocumento, o.Modulo, base_.ModoPruebas, base_.IBTransaction);
    o.NombreNota = NombreNota;
    fb::Transaction tienda(DMPrincipal->IBDtbAdmin, fb::Transaction::Modo::SoloLectura);
    return Documento.Reenviar(true, o, base_.IBTransaction, tienda);
}

// Reads the new codes through the day file's transaction, unlike PrepararTimbre, which uses the
// station's. They go to the capture header first and from there to the day-file row. Tag and the
// list row must still be those of the document just sent.
void TReenvioDocumentos::GuardarTimbre(bool dobleClic) {
    TClientDataSet& m = captura_.CdsMaestro;
    fb::Transaction& tr = base_.IBTransaction;
    plataforma::DocumentoXml& xml = Documento.XMLSend;
    const QString numero = Fila("NUMERO_FACTURA");
    const qint32 tipo = base_.CdsFacturas.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    const qint32 dia = Dia();
    const QString prefijo = Fila("PREFIJO_FE");
    const qint16 clase = qint16(base_.CdsFacturas.FieldByName(QStringLiteral("CLASE_FE")).AsInteger());
    const qint16 modulo = qint16(base_.CdsFacturas.FieldByName(QStringLiteral("MODULO_FE")).AsInteger());
    auto campo = [&m](const char* n) -> TField& { return m.FieldByName(QString::fromLatin1(n)); };
    if (Tag == 1) {
        m.Edit();
        campo("VALOR_CUFE").SetAsString(LeerCufe(numero, dia, xml, tr));
        const QString qr =
            TextoQrFactura(numero, dia, xml, prefijo, clase, DatosVenta.ModoPruebas, modulo, base_.Emisor, tr);
        campo("VALOR_QR").SetAsString(qr);
        campo("CODIGO_QR").SetAsString(qr);
        campo("FECHA_TIMBRADO").SetAsString(LeerFechaTimbrado(numero, dia, xml, tr));
        m.Post();
        fb::Query u(base_.IBDatabase, tr,
                    QStringLiteral("UPDATE MOVIMIENTOM SET CUFE_ORIGEN = :CUFE, QR_ORIGEN = :QR, FECHA_TIMBRADO = "
                                   ":FECHA WHERE NUMERO_FACTURA = :FACTURA AND TIPO_FACTURA = :TIPO"));
        // Taken back from the posted header, so the row and the header hold the same text.
        u.ParamByName(QStringLiteral("CUFE")).SetString(campo("VALOR_CUFE").AsString());
        u.ParamByName(QStringLiteral("QR")).SetString(qr);
        u.ParamByName(QStringLiteral("FECHA")).SetString(campo("FECHA_TIMBRADO").AsString());
        u.ParamByName(QStringLiteral("FACTURA")).SetString(numero);
        u.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        u.ExecQuery();
    } else if (Tag == 2) {
        const QString& nombre = NombreNota;
        m.Edit();
        // Definition "02" gives type 1 and "94" gives type 2; with another value TIPO_NOTA keeps
        // what it had.
        if (Documento.EstandarDefinicion == QLatin1String("02"))
            campo("TIPO_NOTA").SetAsInteger(1);
        else if (Documento.EstandarDefinicion == QLatin1String("94"))
            campo("TIPO_NOTA").SetAsInteger(2);
        campo("CUDE").SetAsString(LeerCude(nombre, dia, xml, tr));
        // The header has a separate field for the note's stamp date, but the update below stores
        // it in the row's FECHA_TIMBRADO.
        campo("FECHA_TIMBRADO_NT").SetAsString(LeerFechaTimbrado(nombre, dia, xml, tr));
        if (dobleClic) {
            const QString qr =
                TextoQrNota(nombre, dia, xml, prefijo, clase, DatosVenta.ModoPruebas, modulo, base_.Emisor, tr);
            campo("VALOR_QR").SetAsString(qr);
            campo("CODIGO_QR").SetAsString(qr);
        }
        m.Post();
        // The QR column joins the statement only with dobleClic, and the binding further down must
        // keep the same condition so that parameters and text agree.
        fb::Query u(base_.IBDatabase, tr,
                    QStringLiteral("UPDATE MOVIMIENTOM SET CUDE = :CUDE, FECHA_TIMBRADO = :FECHA, DOCUMENTO_REFERENCIA "
                                   "= :REFERENCIA, CUFE_ORIGEN = :CUFE") +
                        (dobleClic ? QStringLiteral(", QR_ORIGEN = :QR") : QString()) +
                        QStringLiteral(" WHERE NUMERO_FACTURA = :FACTURA AND TIPO_FACTURA = :TIPO"));
        u.ParamByName(QStringLiteral("CUDE")).SetString(campo("CUDE").AsString());
        u.ParamByName(QStringLiteral("FECHA")).SetString(campo("FECHA_TIMBRADO_NT").AsString());
        u.ParamByName(QStringLiteral("REFERENCIA")).SetString(campo("DOCUMENTO_REFERENCIA").AsString());
        // For a note VALOR_CUFE holds the related invoice's code, put there by
        // CompletarReferencia, not a code of the note itself.
        u.ParamByName(QStringLiteral("CUFE")).SetString(campo("VALOR_CUFE").AsString());
        if (dobleClic)
            u.ParamByName(QStringLiteral("QR")).SetString(campo("VALOR_QR").AsString());
        u.ParamByName(QStringLiteral("FACTURA")).SetString(numero);
        u.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        u.ExecQuery();
    }
    // Reached for every Tag, so pending work in the day file's transaction is committed even when
    // neither branch ran.
    tr.CommitRetaining();
}
