/*
 * Brings one open database up to date with the numbered changes held in dbupdate.aqw. Preparar
 * must come first: it finds the install paths, opens the update database and tells whether the
 * target is behind. Ejecutar then reads the pending changes through that connection and applies
 * them one by one to the target, going on after a failed change but no longer moving VERSION. The
 * connection lives in actualizacion_ until the destructor closes it, while the target belongs to
 * the caller.
 */
#include "setup/ActualizacionInicio.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "database/BasesDatos.h"
#include "database/CambiosNumerados.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Reloj.h"
#include "setup/Actualizador.h"

#include <QFileInfo>

namespace actualizacion {

using namespace basedatos;

namespace {

// Kinds 'A' and 'S' both end up with the store list.
Lista ListaDe(QChar tipo) { return tipo == u'C' ? Lista::Caja : Lista::Tienda; }

}  // namespace

TRutas LeerRutas(QChar tipo) {
    TRutas r;
    if (tipo == u'A') {
        const TRutasPos pos = LeerRutasPos();
        r.Programa = pos.Programa;
        r.BaseDatos = pos.BaseDatos;
        // A null QChar would become a text of one NUL character, which isEmpty() does not
        // recognise, so it is turned into an empty text.
        r.Tipo = pos.Tipo.isNull() ? QString() : QString(pos.Tipo);
        r.Servidor = pos.ServidorConexion;
        return r;
    }
    // Kinds 'C' and 'S' both come here. BaseDatos stays empty for them.
    const TRegRutas caja = LeerRegRutas(plataforma::Hoy());
    r.Programa = caja.Programa;
    r.Tipo = caja.Tipo.isNull() ? QString() : QString(caja.Tipo);
    r.BaseDatosServidor = caja.BaseDatosServidor;
    r.ConServidor = caja.AdminEnServidor;
    r.Servidor = caja.ServidorAdmin;
    return r;
}

TRutas RutasCajaDelAdministrador() {
    const TRutas admin = LeerRutas(u'A');
    TRutas r;
    r.Programa = admin.Programa;
    r.Tipo = admin.Tipo;
    r.Servidor = admin.Servidor;
    r.ConServidor = !admin.Servidor.isEmpty();
    // With a server, Preparar looks for the changes under BaseDatosServidor, so the back office's
    // own program folder is given here and opened through its server.
    r.BaseDatosServidor = admin.Programa;
    return r;
}

ActualizacionInicio::ActualizacionInicio(fb::Database& destino, QChar tipo) : destino_(destino), tipo_(tipo) {}

ActualizacionInicio::ActualizacionInicio(fb::Database& destino, QChar tipo, const TRutas& rutas)
    : destino_(destino),
      tipo_(tipo),
      rutas_(rutas) {}

ActualizacionInicio::~ActualizacionInicio() {
    if (actualizacion_ && actualizacion_->Connected()) {
        // An exception leaving a destructor would end the program, so a failing Close is
        // swallowed.
        try {
            actualizacion_->Close();
        } catch (const fb::Error&) {
            // A connection the server dropped has nothing left to close.
        }
    }
}

bool ActualizacionInicio::Preparar() {
    // Paths given to the constructor win over the registry; this is how the result of
    // RutasCajaDelAdministrador can take effect for kind 'C'.
    const TRutas rutas = rutas_ ? *rutas_ : LeerRutas(tipo_);
    if (rutas.Programa.isEmpty()) {
        MensajeDlg(tipo_ == u'A' ? QStringLiteral("No esta instalado el modulo administrador. ")
                                 : QStringLiteral("No esta instalado el modulo cajero. "),
                   {}, mtError, mbOK);
        return false;
    }
    const QString local = rutas.Programa + QStringLiteral("/dbupdate.aqw");
    // The local copy is required even when a till goes on to read the server's copy.
    if (!QFileInfo::exists(local)) {
        MensajeDlg(QStringLiteral("No existe la base de datos de actualización (dbupdate.aqw). No se puede hacer los "
                                  "cambios. "),
                   {}, mtError, mbOK);
        return false;
    }
    // A till with a server reads the changes from the server's copy.
    QString servidor;
    QString ruta = local;
    // Kind 'A' keeps the local path and changes only the server it is opened through. A till with
    // a server changes both, and one without keeps an empty server name, which means embedded.
    if (tipo_ == u'A') {
        servidor = rutas.Servidor;
    } else if (rutas.ConServidor) {
        servidor = rutas.Servidor;
        ruta = rutas.BaseDatosServidor + QStringLiteral("/dbupdate.aqw");
    }
    actualizacion_ = std::make_unique<fb::Database>();
    const fb::Conexion conexion = ConexionMotor(servidor, ruta);
    try {
        actualizacion_->Open(conexion);
    } catch (const fb::Error& e) {
        throw ErrorDeApertura(e, QStringLiteral("la base de datos de actualización"), conexion.ruta, servidor);
    }

    fb::Transaction trDestino(destino_, fb::Transaction::Modo::SoloLectura);
    fb::Transaction tr(*actualizacion_, fb::Transaction::Modo::SoloLectura);
    // Each database needs its own read transaction. When both stand at the same change the answer
    // is false, and the caller has nothing to run.
    return CambioActual(destino_, trDestino) < UltimoCambio(*actualizacion_, tr, ListaDe(tipo_));
}

void ActualizacionInicio::Ejecutar(const Progreso& progreso) {
    const auto avisar = [&](int porcentaje, const QString& texto) {
        if (progreso)
            progreso(porcentaje, texto);
    };
    avisar(0, QStringLiteral("Actualizando base de datos..."));
    std::vector<Cambio> pendientes;
    {
        // Both read transactions end with this block, before the first change is applied; the list
        // in pendientes is all that is needed from here on.
        fb::Transaction trDestino(destino_, fb::Transaction::Modo::SoloLectura);
        fb::Transaction tr(*actualizacion_, fb::Transaction::Modo::SoloLectura);
        pendientes = CambiosPendientes(*actualizacion_, tr, ListaDe(tipo_), CambioActual(destino_, trDestino));
    }
    // Four pending changes move the progress by 25 each; with three, the truncated values start at
    // 33 and 66. Skipped changes add nothing, so the closing call with 100 is what completes the
    // bar.
    const double paso = pendientes.empty() ? 100.0 : 100.0 / double(pendientes.size());
    double avance = 0;
    QString enMano = pendientes.empty() ? QString() : pendientes.front().version.Texto();
    // VERSION follows the changes only while every one of them applied, so a
    // failed change is tried again at the next start (CAMBIOS keeps "Fallo"
    // meanwhile) and the later ones that applied are skipped then.
    bool seguidos = true;
    for (const Cambio& c : pendientes) {
        bool hecho = false;
        {
            fb::Transaction tr(destino_);
            hecho = CambioHechoEn(destino_, tr, enMano, c.numero);
            // Here VERSION is moved by this loop for a change that was already done. Once an
            // earlier change has failed, the transaction ends without a commit and the change is
            // merely skipped. For a change that does run, seguidos is handed to AplicarCambio
            // instead.
            if (hecho && seguidos) {
                AvanzarVersion(destino_, tr, c);
                tr.Commit();
            }
        }
        if (hecho)
            continue;
        enMano = c.version.Texto();
        const QString numero = TextoCambio(c.numero);
        QString texto;
        try {
            (void)AplicarCambio(destino_, c, seguidos);
            texto = QStringLiteral("Ejecutando cambio %1 (%2)").arg(numero, enMano);
        } catch (const fb::Error&) {
            // Asked to end: the change rolled back and runs again next time.
            if (fb::Cancelado())
                throw;
            seguidos = false;
            // The failure is recorded in a transaction of its own, because the one of the failed
            // change is gone. An error while recording it is not caught here and ends the run.
            fb::Transaction tr(destino_);
            RegistrarCambio(destino_, tr, enMano, c.numero, kFallo);
            tr.Commit();
            texto = QStringLiteral("Falló cambio %1 (%2)").arg(numero, enMano);
        }
        avance += paso;
        avisar(int(avance), texto);
    }

    // Done after the changes, even when one of them failed, and for till databases only. A failure
    // here is not reported to the user.
    if (tipo_ == u'C' && basedatos::FaltaDivisionTerritorial(destino_)) {
        try {
            basedatos::CrearDivisionTerritorial(destino_);
        } catch (const fb::Error&) {
            // Rolled back; the next start tries again while DEPARTAMENTO has
            // no rows.
            if (fb::Cancelado())
                throw;
        }
    }
    avisar(100, QStringLiteral("Proceso terminado"));
}

}  // namespace actualizacion
