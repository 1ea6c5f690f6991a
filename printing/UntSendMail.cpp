/*
 * Reads and writes the stored mail settings and sends a message with them, through the outside
 * library or over SMTP. Both senders start from LeerParametrosCorreo, which returns a copy of the
 * row with the password still enciphered, and Descifrar opens it shortly before the send.
 * EnviarCorreo reads the row to pick a sender, which then reads it again. The senders share
 * ultimoError_: each clears it on entry and sets it before returning false. The writing functions
 * work in the caller's transaction and leave the commit to it.
 */
#include "printing/UntSendMail.h"

#include <exception>

namespace {

// The transaction of a read that found it inactive: started here and rolled
// back on every way out.
class TransaccionLectura {
public:
    // propia_ remembers who began the transaction: one already active is the caller's and stays
    // open with its pending writes, one started here is ended by the destructor.
    explicit TransaccionLectura(fb::Transaction& tr) : tr_(tr), propia_(!tr.InTransaction()) {
        if (propia_)
            tr_.StartTransaction();
    }
    ~TransaccionLectura() {
        // Tested again because the transaction may have ended in the meantime. An exception must
        // not leave a destructor, so a failing rollback is swallowed.
        if (propia_ && tr_.InTransaction()) {
            try {
                tr_.Rollback();
            } catch (const std::exception&) {
                // Nothing was written in it.
            }
        }
    }
    TransaccionLectura(const TransaccionLectura&) = delete;
    TransaccionLectura& operator=(const TransaccionLectura&) = delete;

private:
    fb::Transaction& tr_;
    bool propia_;
};

// The enciphered text of the password deciphered; false when a stored text
// does not decipher (not ours, another installation's key, no library).
bool Descifrar(const QString& cifrada, QString& clave) {
    // An empty result from DesEncriptar is the sign of failure, so an empty stored text is told
    // apart first: it means no password and counts as success.
    clave = cifrada.isEmpty() ? QString() : DesEncriptar(cifrada);
    return cifrada.isEmpty() || !clave.isEmpty();
}

const QString kNoDescifra = QStringLiteral("la clave del correo guardada no se pudo descifrar; vuelva a guardarla");

}  // namespace

ParametrosCorreo LeerParametrosCorreo(fb::Transaction& tr) {
    // Declared before the query and so destroyed after it: the query is gone when the rollback
    // runs.
    const TransaccionLectura lectura(tr);
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT * FROM MAIL_PARAMETROS"));
    q.ExecQuery();
    ParametrosCorreo p;
    // An empty table is no error: the defaults go back with existe false. EnviarCorreo then sees
    // an empty MODO and takes the automatic sender, which, given a recipient, asks for the
    // settings to be saved.
    if (q.Eof())
        return p;
    p.existe = true;
    p.host = q.FieldByName(QStringLiteral("HOST")).AsString();
    p.puerto = q.FieldByName(QStringLiteral("PUERTO")).AsInteger();
    p.usuario = q.FieldByName(QStringLiteral("USUARIO")).AsString();
    p.clave = q.FieldByName(QStringLiteral("CLAVE")).AsString();
    p.direccion = q.FieldByName(QStringLiteral("DIRECCION")).AsString();
    p.esSsl = q.FieldByName(QStringLiteral("ES_SSL")).AsString();
    p.metodo = q.FieldByName(QStringLiteral("METODO")).AsInteger();
    p.autor = q.FieldByName(QStringLiteral("AUTOR")).AsInteger();
    p.tls = q.FieldByName(QStringLiteral("TLS")).AsInteger();
    p.modo = q.FieldByName(QStringLiteral("MODO")).AsString();
    return p;
}

// TLS decides first. ES_SSL "S" with TLS 2 gives StartTls, " S " with TLS 0 gives Implicita, and a
// lower-case "s" with TLS 0 gives Ninguna.
correo::Seguridad SeguridadCorreo(const QString& esSsl, int tls) {
    switch (tls) {
    case 1: return correo::Seguridad::Implicita;
    case 2:
    case 3: return correo::Seguridad::StartTls;
    default: return esSsl.trimmed() == u"S" ? correo::Seguridad::Implicita : correo::Seguridad::Ninguna;
    }
}

void GuardarClaveCorreo(fb::Transaction& tr, const QString& clave) {
    // Enciphered before the query because it can raise: nothing has been written then.
    const QString cifrada = CifrarClave(clave, QStringLiteral("del correo"));
    fb::Query q(tr.DB(), tr, QStringLiteral("UPDATE MAIL_PARAMETROS SET CLAVE = :CLAVE"));
    q.ParamByName(QStringLiteral("CLAVE")).SetString(cifrada);
    q.ExecQuery();
    // The UPDATE has no WHERE, so zero rows affected means an empty table. SetSQL replaces the
    // statement, and CLAVE is bound again for the INSERT.
    if (q.RowsAffected() == 0) {
        q.SetSQL(QStringLiteral("INSERT INTO MAIL_PARAMETROS (CLAVE) VALUES (:CLAVE)"));
        q.ParamByName(QStringLiteral("CLAVE")).SetString(cifrada);
        q.ExecQuery();
    }
}

// p.clave and p.existe are ignored: the password comes in the optional argument, where no value
// keeps the stored one and an empty text replaces it with an empty one.
void GuardarParametrosCorreo(fb::Transaction& tr, const ParametrosCorreo& p, const std::optional<QString>& clave) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE MAIL_PARAMETROS SET HOST = :HOST, PUERTO = :PUERTO, USUARIO = :USUARIO, "
                               "DIRECCION = :DIRECCION, ES_SSL = :ES_SSL, METODO = :METODO, AUTOR = :AUTOR, "
                               "TLS = :TLS, MODO = :MODO"));
    // The UPDATE and the INSERT name the same nine parameters, so one lambda binds either; a new
    // column has to go into both statements and in here.
    const auto vincular = [&p](fb::Query& s) {
        s.ParamByName(QStringLiteral("HOST")).SetString(p.host);
        s.ParamByName(QStringLiteral("PUERTO")).SetInteger(p.puerto);
        s.ParamByName(QStringLiteral("USUARIO")).SetString(p.usuario);
        s.ParamByName(QStringLiteral("DIRECCION")).SetString(p.direccion);
        s.ParamByName(QStringLiteral("ES_SSL")).SetString(p.esSsl);
        s.ParamByName(QStringLiteral("METODO")).SetInteger(p.metodo);
        s.ParamByName(QStringLiteral("AUTOR")).SetInteger(p.autor);
        s.ParamByName(QStringLiteral("TLS")).SetInteger(p.tls);
        s.ParamByName(QStringLiteral("MODO")).SetString(p.modo);
    };
    vincular(q);
    q.ExecQuery();
    if (q.RowsAffected() == 0) {
        q.SetSQL(
            QStringLiteral("INSERT INTO MAIL_PARAMETROS (HOST, PUERTO, USUARIO, CLAVE, DIRECCION, ES_SSL, METODO, "
                           "AUTOR, TLS, MODO) VALUES (:HOST, :PUERTO, :USUARIO, '', :DIRECCION, :ES_SSL, "
                           ":METODO, :AUTOR, :TLS, :MODO)"));
        vincular(q);
        q.ExecQuery();
    }
    // Runs once a row is certain to exist, so the UPDATE in GuardarClaveCorreo finds it and no
    // second row is inserted.
    if (clave)
        GuardarClaveCorreo(tr, *clave);
}

bool TFrmSendMail::EnviarCorreoAutomatico(fb::Transaction& tr, const QStringList& destinatarios, const QString& adjunto,
                                          const QString& asunto, const QStringList& cuerpo) {
    ultimoError_.clear();
    try {
        const ParametrosCorreo p = LeerParametrosCorreo(tr);
        // value(0) gives an empty text for an empty list, so no recipients and an empty first one
        // end in the same notice.
        const QString destinatario = destinatarios.value(0);
        if (destinatario.isEmpty()) {
            MensajeDlg(QStringLiteral("No ha digitado la dirección para el envio del correo de prueba."), QString(),
                       mtInformation, mbOK);
            ultimoError_ = QStringLiteral("sin destinatario");
            return false;
        }
        // Both must be empty to stop here; with just one of them missing the send goes on.
        if (p.host.isEmpty() && p.clave.isEmpty()) {
            MensajeDlg(QStringLiteral("Debe guardar la información del correo antes de realizar la prueba.\r"
                                      "Presione el boton Aceptar para guardar y vuelva a ingresar para hacer la "
                                      "prueba."),
                       QString(), mtInformation, mbOK);
            ultimoError_ = QStringLiteral("sin servidor de correo");
            return false;
        }
        QString clave;
        if (!Descifrar(p.clave, clave)) {
            ultimoError_ = kNoDescifra;
            return false;
        }
        // The library's short texts hold 255 characters; the call cuts them.
        if (!fncquorvi_detalle::LlamarEmail(biblioteca_.constData(), p.direccion, destinatario, asunto, p.host, clave,
                                            p.usuario, p.puerto, cuerpo.value(0), adjunto)) {
            ultimoError_ =
                QStringLiteral("no se encontró la biblioteca de correo %1").arg(QString::fromLocal8Bit(biblioteca_));
            return false;
        }
        return true;
    } catch (const plataforma::Error& e) {
        ultimoError_ = e.Mensaje();
        return false;
    }
}

bool TFrmSendMail::EnviarCorreoManual(fb::Transaction& tr, const QStringList& destinatarios, const QString& adjunto,
                                      const QString& asunto, const QStringList& cuerpo) {
    ultimoError_.clear();
    try {
        const ParametrosCorreo p = LeerParametrosCorreo(tr);
        correo::Correo c;
        c.remitente = p.direccion;
        // Blank entries are skipped, the others pass as typed: "ana", " " and "" leave just "ana".
        for (const QString& destinatario : destinatarios)
            if (!destinatario.trimmed().isEmpty())
                c.destinatarios << destinatario;
        c.asunto = asunto;
        c.cuerpo = cuerpo.join(QLatin1String("\r\n"));
        c.adjunto = adjunto;
        c.host = p.host;
        c.puerto = p.puerto;
        c.seguridad = SeguridadCorreo(p.esSsl, p.tls);
        // Without a login the password is not deciphered at all, so a stored text that cannot be
        // deciphered does not stop such a send.
        if (p.autor != 0 && !p.usuario.isEmpty()) {
            if (!Descifrar(p.clave, c.clave)) {
                ultimoError_ = kNoDescifra;
                return false;
            }
            c.usuario = p.usuario;
        }
        // Enviar returns the reason of a failure, and an empty text means the mail was taken. The
        // password in c is overwritten after the call, which still needs it.
        ultimoError_ = correo::Enviar(c);
        std::fill(c.clave.begin(), c.clave.end(), u'\0');
        return ultimoError_.isEmpty();
    } catch (const plataforma::Error& e) {
        ultimoError_ = e.Mensaje();
        return false;
    }
}

bool TFrmSendMail::EnviarCorreo(fb::Transaction& tr, const QStringList& destinatarios, const QString& adjunto,
                                const QString& asunto, const QStringList& cuerpo) {
    QString modo;
    try {
        modo = LeerParametrosCorreo(tr).modo.trimmed();
    } catch (const plataforma::Error& e) {
        ultimoError_ = e.Mensaje();
        return false;
    }
    // The mode was trimmed, so "M" padded with blanks still selects the manual sender; a
    // lower-case "m" or an empty mode goes to the automatic one.
    return modo == u"M" ? EnviarCorreoManual(tr, destinatarios, adjunto, asunto, cuerpo)
                        : EnviarCorreoAutomatico(tr, destinatarios, adjunto, asunto, cuerpo);
}
