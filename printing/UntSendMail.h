#pragma once
// The sending of mail with the settings of the one-row table MAIL_PARAMETROS:
// through the outside mail library (EnviarCorreoAutomatico) or the programs'
// own SMTP client (EnviarCorreoManual). The callers choose by MODO ("M"
// manual, anything else automatic), or let EnviarCorreo choose. No window:
// the automatic sender's two notices go through MensajeDlg, nothing else
// speaks.
//
// MAIL_PARAMETROS.CLAVE holds the mail password enciphered (Encriptar);
// GuardarClaveCorreo writes it and the senders decipher it only to send.
#include "common/FncQuorvi.h"
#include "platform/DllEmail/CorreoSmtp.h"
#include "platform/Firebird.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The row of MAIL_PARAMETROS as stored (a null number reads as 0).
struct ParametrosCorreo {
    bool existe = false;  // the table has a row
    QString host;
    int puerto = 0;
    QString usuario;
    QString clave;  // enciphered
    QString direccion;
    QString esSsl;   // "S": TLS from the start unless TLS says otherwise
    int metodo = 0;  // not used: TLS is always 1.2 or later
    int autor = 0;   // 0 no login, 1 and 2 login with USUARIO and CLAVE
    int tls = 0;     // 0 none, 1 implicit, 2 required, 3 explicit
    QString modo;    // "M": manual sending
};

// The first row of MAIL_PARAMETROS, read in tr (started and rolled back
// here when it is not active). Raises fb::Error.
ParametrosCorreo LeerParametrosCorreo(fb::Transaction& tr);

// How the manual sender protects its connection: TLS 1 gives TLS from the
// start, 2 and 3 STARTTLS (required); any other value TLS from the start
// when ES_SSL is "S", plain SMTP otherwise.
correo::Seguridad SeguridadCorreo(const QString& esSsl, int tls);

// Stores the mail password enciphered in MAIL_PARAMETROS.CLAVE (an empty one
// as empty), inserting the row when the table has none; the caller commits.
// Raises plataforma::Error when the password cannot be enciphered (the
// cipher library is missing, the password passes 161 characters or holds
// characters outside Latin-1) and fb::Error.
void GuardarClaveCorreo(fb::Transaction& tr, const QString& clave);

// Stores the settings screen's row: every row of MAIL_PARAMETROS updated
// with HOST, PUERTO, USUARIO, DIRECCION, ES_SSL, METODO, AUTOR, TLS and MODO
// of p (the lists' -1 when none was chosen), or, when there is none, one row
// inserted with them and an empty password. The password goes through
// GuardarClaveCorreo when clave holds one; otherwise the stored one stays.
// The caller commits, or rolls back on an error: an error may come after
// the other values were written. Raises what GuardarClaveCorreo raises and
// fb::Error.
void GuardarParametrosCorreo(fb::Transaction& tr, const ParametrosCorreo& p, const std::optional<QString>& clave);

class TFrmSendMail {
public:
    // Through the outside mail library: the first recipient, the first body
    // line and the attachment, from DIRECCION to that recipient through HOST
    // and PUERTO with USUARIO and CLAVE. Shows "No ha digitado la dirección
    // para el envio del correo de prueba." for an empty first recipient and
    // the notice to save the settings when HOST and CLAVE are both empty,
    // and returns false then. True when the library took the mail; false
    // when it is missing, lacks its export, or the settings cannot be read.
    // Whether the library then delivered it, it does not tell.
    bool EnviarCorreoAutomatico(fb::Transaction& tr, const QStringList& destinatarios, const QString& adjunto,
                                const QString& asunto, const QStringList& cuerpo);
    // Through SMTP: every recipient, every body line (CR LF between them) and
    // the attachment when adjunto is not empty, over one connection as
    // SeguridadCorreo says, logging in when AUTOR asks for it (never over a
    // plain connection). True when the server took the mail; false on any
    // failure, without a message (UltimoError says why).
    bool EnviarCorreoManual(fb::Transaction& tr, const QStringList& destinatarios, const QString& adjunto,
                            const QString& asunto, const QStringList& cuerpo);
    // The manual sender when MODO is "M", otherwise the automatic one.
    bool EnviarCorreo(fb::Transaction& tr, const QStringList& destinatarios, const QString& adjunto,
                      const QString& asunto, const QStringList& cuerpo);

    // Why the last send failed (never the password); empty after a success.
    const QString& UltimoError() const { return ultimoError_; }

    // The outside mail library's file name (tests point it elsewhere).
    void SetBibliotecaEmail(const QByteArray& nombre) { biblioteca_ = nombre; }

private:
    QByteArray biblioteca_ = fncquorvi_detalle::kBibliotecaEmail;
    QString ultimoError_;
};
