/*
 * Sends text to the customer display and configures the serial ports of the display and the scale.
 * Both send functions follow one path: AbrirPuerto, which configures the port on first use, then
 * Escribir, then CerrarPuerto. PuertoLibre records whether the port is held between those calls. A
 * serial failure becomes a message, a false result and a cleared enabled flag, so later sends with
 * that flag stop at their first check.
 */
#include "till/capture/VisorBascula.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/PuertoSerie.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include <QScopeGuard>

quint8 PuertoLibre = 1;
double FactorBascula = 1;
QString SeparadorBascula;

namespace {

// The mark a port carries once configured in this run.
const char* const kConfigurado = "Tag";

QSerialPort& PuertoDe(bool display) { return display ? DMPrincipal->CmPrtDisplay : DMPrincipal->PuertoBascula; }

// A short write and a wait that runs out both raise, so the senders have one failure path. The
// time allowed depends on the number of bytes.
void Escribir(QSerialPort& puerto, const QByteArray& datos) {
    if (puerto.write(datos) != datos.size() || !puerto.waitForBytesWritten(TDMPrincipal::EsperaEscritura(datos.size())))
        throw plataforma::ErrorPuertoSerie(puerto.errorString());
}

// The failure path of both writes: the display stays off for the run.
void FalloDisplay(bool& habilitado) {
    // Cleared through the caller's own variable and before the box is shown, so a send made while
    // the box is open already finds the display off.
    habilitado = false;
    MensajeOpciones(QStringLiteral("Problemas para enviar texto al display."), QStringLiteral("Quorvi Punto de Venta"),
                    mtError, mbOK);
}

QString Alinear(const QString& texto, QChar alineacion, int ancho) {
    switch (alineacion.unicode()) {
    case u'C': return CentrarTexto(texto, qint16(ancho));
    case u'D': return texto.rightJustified(ancho, u' ');
    case u'I': return texto.leftJustified(ancho, u' ');
    default: return QString();
    }
}

}  // namespace

void ConfigurarPuerto(bool display, QString& comando, const QString& parametros) {
    QSerialPort& puerto = PuertoDe(display);
    const QString columna = display ? QStringLiteral("Parametros_Visor") : QStringLiteral("Parametros_Bascula");
    // An open port is closed first, so the new settings take effect at the next opening.
    if (puerto.isOpen())
        puerto.close();
    QString texto = parametros;
    // A string passed in wins; the CAJA row is read only without one. With no row the text stays
    // empty and the reader falls back on the device's default.
    if (texto.isEmpty()) {
        TParTransaccion par(DMPrincipal->IBTranEstacion);
        fb::Query& q = DMPrincipal->IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral(" Select ") + columna + QStringLiteral(" From Caja Where Codigo = :Caja"));
        q.ParamByName(QStringLiteral("Caja")).SetInteger(RegRutas.Caja.toInt());
        q.ExecQuery();
        if (!q.Eof())
            texto = q.FieldAt(0).AsString();
    }
    const plataforma::ParametrosSerie p =
        plataforma::LeerParametrosSerie(texto, display ? plataforma::kParametrosVisor : plataforma::kParametrosBascula);
    SeparadorBascula = p.separadorDecimal;
    FactorBascula = p.factor;
    comando = p.comando;
    plataforma::ConfigurarPuertoSerie(puerto, p);
    // Marked last: if reading or applying the parameters raises, the port stays unmarked and the
    // next AbrirPuerto configures it again.
    puerto.setProperty(kConfigurado, 1);
}

bool PuertoConfigurado(bool display) { return PuertoDe(display).property(kConfigurado).toInt() == 1; }

bool AbrirPuerto(const QString&) {
    QSerialPort& puerto = DMPrincipal->CmPrtDisplay;
    if (PuertoLibre != 1) {
        CerrarPuerto(true);
        return true;
    }
    if (!PuertoConfigurado(true)) {
        // From the till's own row, whatever the caller passed.
        QString comando;
        ConfigurarPuerto(true, comando, QString());
    }
    bool abierto = true;
    if (!puerto.isOpen())
        abierto = puerto.open(QIODevice::ReadWrite);
    // Set to 0 even when the opening failed. The senders therefore call CerrarPuerto on both
    // paths, which puts it back to 1.
    PuertoLibre = 0;
    return abierto;
}

void CerrarPuerto(bool display) {
    QSerialPort& puerto = display ? DMPrincipal->CmPrtDisplay : DMPrincipal->CmPrtBascula;
    if (puerto.isOpen())
        puerto.close();
    // Readings left from one weighing would otherwise still be there for the next.
    if (!display)
        DMPrincipal->LecturasBascula.clear();
    PuertoLibre = 1;
}

bool EnviarDisplay(bool& habilitado, const QString& texto1, QChar, const QString& texto2, QChar,
                   const QString& parametros, qint16, bool unaLinea) {
    if (!habilitado || (texto1.isEmpty() && texto2.isEmpty()))
        return false;
    bool enviado = false;
    try {
        if (!AbrirPuerto(parametros))
            throw plataforma::ErrorPuertoSerie(DMPrincipal->CmPrtDisplay.errorString());
        QSerialPort& puerto = DMPrincipal->CmPrtDisplay;
        Escribir(puerto, QByteArray(1, '\x0C'));
        if (unaLinea) {
            Escribir(puerto, QByteArrayLiteral("\x1BQD") + texto1.toLatin1() + '\r');
        } else {
            // Both lines are sent even when one is empty, because the clear above has already
            // wiped the display.
            Escribir(puerto, QByteArrayLiteral("\x1BQA") + texto1.toLatin1() + '\r');
            Escribir(puerto, QByteArrayLiteral("\x1BQB") + texto2.toLatin1() + '\r');
        }
        enviado = true;
    } catch (const plataforma::Error&) {
        FalloDisplay(habilitado);
    }
    // Reached after success and after a caught failure alike, so the port is not left held.
    CerrarPuerto(true);
    return enviado;
}

bool EnviarDisplayAlineado(bool& habilitado, const QString& texto1, QChar alineacion1, const QString& texto2,
                           QChar alineacion2, const QString& parametros, qint16 ancho) {
    if (!habilitado || (texto1.isEmpty() && texto2.isEmpty()))
        return false;
    // With a width of 40, two texts get 20 each and a single one gets 40. An odd width such as 41
    // also gives 20 each.
    const int parte = texto2.isEmpty() ? ancho : ancho / 2;
    // The cut is needed because justifying pads a short text but does not shorten a long one,
    // which would push the second text out of place.
    const QString linea = Alinear(texto1, alineacion1, parte).left(parte) +
                          (texto2.isEmpty() ? QString() : Alinear(texto2, alineacion2, parte).left(parte));
    bool enviado = false;
    try {
        if (!AbrirPuerto(parametros))
            throw plataforma::ErrorPuertoSerie(DMPrincipal->CmPrtDisplay.errorString());
        Escribir(DMPrincipal->CmPrtDisplay, linea.toLatin1());
        enviado = true;
    } catch (const plataforma::Error&) {
        FalloDisplay(habilitado);
    }
    CerrarPuerto(true);
    return enviado;
}

QString CentrarTexto(const QString& texto, qint16 ancho) {
    if (ancho <= 0)
        return QString();
    if (texto.size() >= ancho)
        return texto.left(ancho);
    // Both halves round up. "HOLA" in 20 gives 10 - 3 + 1 = 8 blanks before and 8 after; a text of
    // 5 gives 10 - 4 + 1 = 7 before and 8 after.
    const auto techo = [](qsizetype x) { return (x + 1) / 2; };
    const qsizetype delante = techo(ancho) - techo(texto.size() + 2) + 1;
    return (QString(delante, u' ') + texto).leftJustified(ancho, u' ');
}

QString TextoTotalVisor(double monto) {
    return monto == 0 ? QStringLiteral("0") : FormatFloat(QStringLiteral("$0,.00"), monto);
}
