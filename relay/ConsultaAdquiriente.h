#pragma once
// Buyer lookup (-adquiriente): login against the production base address,
// ConsultaAdquirente with the identity, and the answer file <id>.rta that the
// back office and the tills read.
#include <QString>

class TFormaProceso;

class TConsultaAdquiriente {
public:
    TConsultaAdquiriente(TFormaProceso& pForma, const QString& pRuta, const QString& pUsuario, const QString& pClave,
                         const QString& pTipo, const QString& pIdentidad);

    // The bearer token, or an empty text when the provider refuses the login.
    // Raises ErrorAutenticacion when the provider cannot be reached or fails.
    QString getToken();

    // Runs the lookup and writes the answer file. A provider that cannot be
    // reached or fails gets the failure's own text as the answer's
    // ErrorMessage, and then raises ErrorSinAviso (at the login) or ErrorRelay
    // (at the lookup, for the error box); ErrorRelay too when the file cannot
    // be written.
    void Ejecutar();

private:
    void EscribirRespuesta(const QByteArray& contenido);

    TFormaProceso& FForma;
    QString FRuta;
    QString FUsuario;
    QString FClave;
    QString FTipo;
    QString FIdentidad;
};

// The refusal answer the callers read: ReceiverEmail and ReceiverName null.
QByteArray RespuestaRechazo(const QString& mensaje);
