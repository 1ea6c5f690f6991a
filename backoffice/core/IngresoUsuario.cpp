#include "backoffice/core/IngresoUsuario.h"

#include "common/FncQuorvi.h"
#include "common/IntentosIngreso.h"
#include "platform/FirebirdScript.h"

#include <QFile>

#include <vector>

TUsuarioSystema UsuarioSystema;

namespace {

// The widest name the look-up binds; USUARIO.USUARIO is far narrower, so a
// longer text matches no user.
constexpr int kAnchoBusqueda = 255;

struct Permiso {
    int opcion;
    int padre;
    int usuario;
};

std::vector<Permiso> LeerPermisos(fb::Transaction& tr, const QString& tabla) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT NUMERO_OPCION, OPCION_PADRE, USUARIO FROM %1").arg(tabla));
    q.ExecQuery();
    std::vector<Permiso> r;
    for (; !q.Eof(); q.Next())
        r.push_back({q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger(), q.FieldAt(2).AsInteger()});
    return r;
}

void EscribirPermisos(fb::Transaction& tr, const QString& tabla, const std::vector<Permiso>& permisos) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE OR INSERT INTO %1 (NUMERO_OPCION, OPCION_PADRE, USUARIO) "
                               "VALUES (:OPCION, :PADRE, :USUARIO) MATCHING (NUMERO_OPCION, OPCION_PADRE, USUARIO)")
                    .arg(tabla));
    for (const Permiso& p : permisos) {
        q.ParamByName(QStringLiteral("OPCION")).SetInteger(p.opcion);
        q.ParamByName(QStringLiteral("PADRE")).SetInteger(p.padre);
        q.ParamByName(QStringLiteral("USUARIO")).SetInteger(p.usuario);
        q.ExecQuery();
    }
}

}  // namespace

TIngresoUsuario::Resultado TIngresoUsuario::ComprobarNombre(fb::Transaction& tr, const QString& nombre) {
    encontrado_ = false;
    claveGuardada_.clear();
    if (nombre.size() <= kAnchoBusqueda) {
        // The engine compares texts with their trailing blanks ignored: the
        // exact match is made here.
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("SELECT CODIGO, USUARIO, NOMBRES, APELLIDOS, CARGO, CLAVE FROM USUARIO "
                                   "WHERE USUARIO = CAST(:USUARIO AS VARCHAR(%1))")
                        .arg(kAnchoBusqueda));
        q.ParamByName(QStringLiteral("USUARIO")).SetString(nombre);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            if (q.FieldByName(QStringLiteral("USUARIO")).AsString() != nombre)
                continue;
            UsuarioSystema.Codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInteger();
            UsuarioSystema.Usuario = nombre;
            UsuarioSystema.Nombre = q.FieldByName(QStringLiteral("NOMBRES")).AsString() + u' ' +
                                    q.FieldByName(QStringLiteral("APELLIDOS")).AsString();
            UsuarioSystema.Cargo = q.FieldByName(QStringLiteral("CARGO")).AsString();
            claveGuardada_ = q.FieldByName(QStringLiteral("CLAVE")).AsString();
            encontrado_ = true;
            break;
        }
    }
    if (encontrado_) {
        nombresFallidos_ = 0;
        return Resultado::Aceptado;
    }
    UsuarioSystema.Codigo = 0;
    return ++nombresFallidos_ >= kIntentosIngreso ? Resultado::Agotado : Resultado::Rechazado;
}

TIngresoUsuario::Resultado TIngresoUsuario::ComprobarClave(fb::Transaction* tienda, const QString& tecleada,
                                                           const QDateTime& ahora) {
    // The user counted in the store; 0 without one (or without the store).
    const qint32 usuario = encontrado_ && tienda ? UsuarioSystema.Codigo : 0;
    // A locked user is refused before the password is looked at, here as at
    // every till, also after a restart.
    minutosBloqueo_ = usuario != 0 ? MinutosBloqueoIngreso(*tienda, usuario, ahora) : 0;
    if (minutosBloqueo_ > 0)
        return Resultado::Bloqueado;
    // A password that deciphers to the empty text (or none at all, when the
    // cipher library is missing) never opens the program.
    const QString guardada = encontrado_ ? DesEncriptar(claveGuardada_.trimmed()).trimmed() : QString();
    if (!tecleada.isEmpty() && !guardada.isEmpty() && tecleada == guardada) {
        if (usuario != 0)
            RegistrarIngresoCorrecto(*tienda, usuario);
        nombresFallidos_ = 0;
        clavesFallidas_ = 0;
        return Resultado::Aceptado;
    }
    if (usuario != 0)
        RegistrarIngresoFallido(*tienda, usuario, ahora);
    return ++clavesFallidas_ >= kIntentosIngreso ? Resultado::Agotado : Resultado::Rechazado;
}

QString ScpMenu() {
    QFile f(QStringLiteral(":/backoffice/ScpMenu.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("No se encuentra el menú del programa (ScpMenu)."));
    return QString::fromUtf8(f.readAll());
}

bool SembrarMenu(fb::Transaction& tr) {
    if (!tr.InTransaction())
        tr.StartTransaction();
    try {
        fb::Query existe(tr.DB(), tr,
                         QStringLiteral("SELECT COUNT(*) EXISTE FROM MENUPRINCIPAL WHERE NUMERO_OPCION = 1200"));
        existe.ExecQuery();
        if (existe.FieldByName(QStringLiteral("EXISTE")).AsInteger() != 0)
            return false;
        existe.Close();
        // MENUPRINCIPAL_AD0 deletes the rights of each deleted option: they
        // are kept here and written back before the commit, so neither a
        // failure nor a crash can lose them.
        const std::vector<Permiso> menuUsr = LeerPermisos(tr, QStringLiteral("MENUUSR"));
        const std::vector<Permiso> accesos = LeerPermisos(tr, QStringLiteral("ACCESOS"));
        for (const fb::Sentencia& s : fb::DividirScript(ScpMenu()))
            tr.DB().ExecuteImmediate(tr, s.texto);
        EscribirPermisos(tr, QStringLiteral("MENUUSR"), menuUsr);
        EscribirPermisos(tr, QStringLiteral("ACCESOS"), accesos);
        tr.CommitRetaining();
        return true;
    } catch (...) {
        if (tr.InTransaction())
            tr.RollbackRetaining();
        throw;
    }
}
