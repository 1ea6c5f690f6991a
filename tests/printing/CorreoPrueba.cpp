/*
 * Opens a private copy of the shared store for a mail test and rewrites its mail settings. The
 * variable set on opening belongs to the whole process, so each open needs its close before
 * another test runs. Settings can be written again while the store is open.
 */
#include "tests/printing/CorreoPrueba.h"

#include "printing/UntSendMail.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

namespace prueba {

void AbrirTiendaCorreo(fb::Database& db, const QString& carpeta) {
    qputenv("QUORVI_CA_FILE", CertificadoPrueba().toUtf8());
    db.Open(ConexionLocal(CopiarBase(Base::Tienda, carpeta + QStringLiteral("/QVADPS01.PJQ"))));
}

void CerrarTiendaCorreo(fb::Database& db) {
    db.Close();
    qunsetenv("QUORVI_CA_FILE");
}

void ConfigurarCorreo(fb::Database& db, const AjustesCorreo& a) {
    fb::Transaction tr(db);
    tr.StartTransaction();
    fb::Query q(db, tr, QStringLiteral("DELETE FROM MAIL_PARAMETROS"));
    q.ExecQuery();
    q.SetSQL(QStringLiteral(
        "INSERT INTO MAIL_PARAMETROS (HOST, PUERTO, USUARIO, DIRECCION, ES_SSL, METODO, AUTOR, TLS, MODO) "
        "VALUES (:HOST, :PUERTO, :USUARIO, :DIRECCION, :ES_SSL, 3, :AUTOR, :TLS, :MODO)"));
    q.ParamByName(QStringLiteral("HOST")).SetString(a.host);
    q.ParamByName(QStringLiteral("PUERTO")).SetInteger(a.puerto);
    q.ParamByName(QStringLiteral("USUARIO")).SetString(a.usuario);
    q.ParamByName(QStringLiteral("DIRECCION")).SetString(a.direccion);
    q.ParamByName(QStringLiteral("ES_SSL")).SetString(a.esSsl);
    q.ParamByName(QStringLiteral("AUTOR")).SetInteger(a.autor);
    q.ParamByName(QStringLiteral("TLS")).SetInteger(a.tls);
    q.ParamByName(QStringLiteral("MODO")).SetString(a.modo);
    q.ExecQuery();
    // Comes after the INSERT, which leaves CLAVE out, and in the same transaction: when the
    // password is refused by an exception, the Commit below is skipped.
    GuardarClaveCorreo(tr, a.clave);
    tr.Commit();
}

}  // namespace prueba
