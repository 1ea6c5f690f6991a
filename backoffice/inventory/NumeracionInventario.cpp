/*
 * Builds and advances the numbers of inventory documents and checks whether one is taken. The next
 * consecutive is kept in LISTA_DOCUMENTOS, while the numbers in use are looked up in
 * TRANSACCIONES_INVENTARIO. To finish a document, BloquearNumeracion has to come before the check
 * of the number and the insertion of the lines, with IncrementarConsecutivo in the same
 * transaction; a commit in between would release the row and let another user take the same
 * number.
 */
#include "backoffice/inventory/NumeracionInventario.h"

#include "backoffice/catalogs/Documentos.h"
#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"

#include <QDeadlineTimer>
#include <QThread>

// The type takes exactly four characters, so "ST" becomes "ST" and two spaces. DocumentoRegistrado
// relies on this width when it cuts a number into its first 4 and last 8 characters.
QString NumeroDocumentoInventario(const QString& tipo, const QString& consecutivo) {
    return tipo.left(4).leftJustified(4, u' ') + ConsecutivoDocumento(consecutivo);
}

QString SiguienteConsecutivo(const QString& consecutivo) {
    const qint64 numero = qint64(CadenaANumero(consecutivo)) + 1;
    return ConsecutivoDocumento(QString::number(numero));
}

// A type that is not in the table comes back with Existe false and Automatico false, not as an
// error, so a caller that needs the type has to look at Existe.
TTipoDocumentoInventario LeerTipoDocumento(fb::Transaction& tr, const QString& tipo) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT TIPO, NOMBRE, CONSECUTIVO, TIPO_DOCUMENTO, AUTOMATICO FROM LISTA_DOCUMENTOS "
                               "WHERE TIPO =:TIPO"));
    q.ParamByName(QStringLiteral("TIPO")).SetString(tipo);
    q.ExecQuery();
    const TTipoDocumentoInventario t = TipoDocumentoDeFila(q);
    q.Close();
    return t;
}

// Reads the current row without moving or closing q, so it serves both the single read above and a
// loop over several types.
TTipoDocumentoInventario TipoDocumentoDeFila(const fb::Query& q) {
    TTipoDocumentoInventario t;
    if (!q.Eof()) {
        t.Existe = true;
        t.Tipo = q.FieldByName(QStringLiteral("TIPO")).AsString().trimmed();
        t.Nombre = q.FieldByName(QStringLiteral("NOMBRE")).AsString();
        t.Consecutivo = q.FieldByName(QStringLiteral("CONSECUTIVO")).AsString().trimmed();
        t.Clase = q.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString().trimmed();
        t.Automatico = q.FieldByName(QStringLiteral("AUTOMATICO")).AsString().trimmed() == QLatin1String("S");
    }
    return t;
}

namespace {

// The lines of the store that carry numero; raises fb::Error.
int LineasDelAlmacen(fb::Transaction& tr, int almacen, const QString& numero) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT COUNT(*) NREGISTROS FROM TRANSACCIONES_INVENTARIO TI "
                               "WHERE TI.ALMACEN=:pCodAlmacen AND TI.DOCUMENTO=:pDocumento"));
    q.ParamByName(QStringLiteral("pCodAlmacen")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("pDocumento")).SetString(numero);
    q.ExecQuery();
    const int n = q.Eof() ? 0 : q.FieldByName(QStringLiteral("NREGISTROS")).AsInteger();
    q.Close();
    return n;
}

}  // namespace

// Only the given store's lines decide whether the number is taken, but the suggestion comes from
// the highest number of the type in every store.
TNumeroRegistrado DocumentoRegistrado(fb::Transaction& tr, int almacen, const QString& numero) {
    TNumeroRegistrado r;
    try {
        if (LineasDelAlmacen(tr, almacen, numero) <= 0)
            return r;
        // MAX compares text, which agrees with numeric order because the consecutives are padded
        // with zeros to 8 digits. STARTING is given the four type characters, padding included, so
        // type "EN" does not pick up the numbers of "ENT".
        fb::Query m(tr.DB(), tr,
                    QStringLiteral("SELECT MAX(DOCUMENTO) DOCUMENTO FROM TRANSACCIONES_INVENTARIO "
                                   "WHERE DOCUMENTO STARTING :pDocumento"));
        m.ParamByName(QStringLiteral("pDocumento")).SetString(numero.left(4));
        m.ExecQuery();
        const QString mayor = m.Eof() ? numero : m.FieldByName(QStringLiteral("DOCUMENTO")).AsString();
        m.Close();
        // With "EN  00000041" as the highest number, the suggestion joins "EN  " and "00000042".
        const QString sugerido = mayor.left(4) + SiguienteConsecutivo(mayor.right(8));
        r.Registrado = true;
        r.Mensaje =
            QStringLiteral("El documento '") + numero +
            QStringLiteral("' ya aparece registrado en la base de datos, debe digitar otro consecutivo.") +
            QStringLiteral("\r\n") +
            QStringLiteral("Basado en el ultimo consecutivo registrado se sugiere el siguiente consecutivo: '") +
            sugerido + u'\'';
    } catch (const fb::Error& e) {
        r.Registrado = true;
        r.Mensaje = QStringLiteral("Ha surgido un error:\r") + e.Mensaje();
    }
    return r;
}

TNumeroRegistrado DocumentoExiste(fb::Transaction& tr, int almacen, const QString& numero) {
    TNumeroRegistrado r;
    try {
        if (LineasDelAlmacen(tr, almacen, numero) <= 0)
            return r;
        r.Registrado = true;
        r.Mensaje =
            QStringLiteral("El documento '") + numero + QStringLiteral("' ya existe. Debe digitar otro consecutivo.");
    } catch (const fb::Error& e) {
        r.Registrado = true;
        r.Mensaje = QStringLiteral("Ha surgido un error:\r") + e.Mensaje();
    }
    return r;
}

// One row is enough to answer, hence FIRST(1). The exclusion needs number and date together: while
// a document is being modified, the same number stored on another date still counts as taken.
bool ConsecutivoRegistrado(fb::Transaction& tr, const QString& numero, const QString& excluido,
                           const QDate& fechaExcluida) {
    QString sql = QStringLiteral("SELECT FIRST(1) DOCUMENTO FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO =:DOCUMENTO");
    if (!excluido.isEmpty())
        sql += QStringLiteral(" AND NOT (DOCUMENTO = :EXCLUIDO AND FECHA = :FECHA)");
    fb::Query q(tr.DB(), tr, sql);
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(numero);
    // This condition has to stay the same as the one that extends the SQL, since the two extra
    // parameters exist only in the longer text.
    if (!excluido.isEmpty()) {
        q.ParamByName(QStringLiteral("EXCLUIDO")).SetString(excluido);
        q.ParamByName(QStringLiteral("FECHA")).SetDate(fechaExcluida);
    }
    q.ExecQuery();
    const bool hay = !q.Eof();
    q.Close();
    return hay;
}

// The calling thread stays here while it waits. A type without a row in LISTA_DOCUMENTOS updates
// nothing, so the call returns at once and holds no lock.
void BloquearNumeracion(fb::Transaction& tr, const QString& tipo, int esperaSegundos) {
    fb::Query q(tr.DB(), tr, QStringLiteral("UPDATE LISTA_DOCUMENTOS SET CONSECUTIVO = CONSECUTIVO WHERE TIPO =:TIPO"));
    q.ParamByName(QStringLiteral("TIPO")).SetString(tipo);
    // The screens' transactions never wait on a row; this one row is worth
    // waiting for, since its holder is finishing a document of the type.
    const QDeadlineTimer limite{std::chrono::seconds(esperaSegundos)};
    for (;;) {
        try {
            q.ExecQuery();
            return;
        } catch (const fb::Error& e) {
            // The limit is looked at only after a failed attempt, so even a wait of 0 seconds
            // tries once. An error that is not a lock conflict is raised immediately, as repeating
            // the update would not cure it.
            if (!fb::EsBloqueo(e) || limite.hasExpired())
                throw;
        }
        QThread::msleep(100);
    }
}

// With "00000041" stored and "00000090" typed, an automatic type moves on to "00000042" and any
// other to "00000091". The stored value is read again here, so the result does not depend on what
// the screen loaded earlier.
void IncrementarConsecutivo(fb::Transaction& tr, const QString& tipo, const QString& consecutivoDocumento) {
    const TTipoDocumentoInventario t = LeerTipoDocumento(tr, tipo);
    const QString siguiente = SiguienteConsecutivo(t.Automatico ? t.Consecutivo : consecutivoDocumento);
    fb::Query q(tr.DB(), tr, QStringLiteral("UPDATE LISTA_DOCUMENTOS SET CONSECUTIVO =:CONSECUTIVO WHERE TIPO =:TIPO"));
    q.ParamByName(QStringLiteral("CONSECUTIVO")).SetString(siguiente);
    q.ParamByName(QStringLiteral("TIPO")).SetString(tipo);
    q.ExecQuery();
}

void IncrementarConsecutivoAutomatico(fb::Transaction& tr, const QString& tipo) {
    // The empty consecutive passed on is not used, because an automatic type takes the stored one.
    if (LeerTipoDocumento(tr, tipo).Automatico)
        IncrementarConsecutivo(tr, tipo, {});
}

// Without the store filter of LineasDelAlmacen, a number used only in another store is counted
// here, although DocumentoRegistrado reports it as free.
int LineasConNumero(fb::Transaction& tr, const QString& numero) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT COUNT(*) NREGISTROS FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO =:DOCUMENTO"));
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(numero);
    q.ExecQuery();
    const int n = q.Eof() ? 0 : q.FieldByName(QStringLiteral("NREGISTROS")).AsInteger();
    q.Close();
    return n;
}

QString MensajeConsecutivoEnUso() {
    return QStringLiteral("El consecutivo del documento ya se encuentra registrado en la base de datos.\r\n") +
           QStringLiteral(
               "Presione \"Si\" para actualizar el consecutivo del docuento e intente volver a guardarlo.\r\n") +
           QStringLiteral("Presione \"No\" para cancelar el guardado del documento y/o almacenar en libreria.");
}
