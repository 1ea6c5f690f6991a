/*
 * Reads the install's paths and server from the registry into one TRutasPos, storing a default
 * database folder when none is there. A key that cannot be opened leaves the record empty.
 * Programa is read first because the Archivos folder and that default are built from it.
 */
#include "backoffice/RutasPosProvisional.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "platform/Registro.h"
#include "platform/Rutas.h"

TRutasPos LeerRutasPos() {
    TRutasPos r;
    plataforma::Registro registro;
    if (!registro.AbrirClave(kClaveRegistroAdministrador, false))
        return r;
    r.Programa = plataforma::RutaLocal(registro.LeerCadena(QStringLiteral("Programa")));
    r.Archivos = plataforma::Ruta({r.Programa, u"Archivos"});
    const QString tipo = registro.LeerCadena(QStringLiteral("Tipo"));
    r.Tipo = tipo.isEmpty() ? QChar() : tipo.front();
    r.Almacen = DesEncriptar(registro.LeerCadena(QStringLiteral("Almacen")));
    r.Servidor = registro.EscribirCadenaSiFalta(QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    // Type S works against this machine, whatever server is stored.
    if (r.Servidor.isEmpty() || r.Tipo == u'S')
        r.Servidor = QStringLiteral("127.0.0.1");
    QString base = registro.LeerCadena(QStringLiteral("Base de datos"));
    if (base.isEmpty())
        registro.EscribirCadena(QStringLiteral("Base de datos"), base = plataforma::Ruta({r.Programa, u"BaseDeDatos"}));
    // Only the address takes ServidorLocal(); r.Servidor keeps 127.0.0.1.
    const QString servidor = r.Servidor == u"127.0.0.1" ? plataforma::ServidorLocal() : r.Servidor;
    r.ServidorBaseDatos = plataforma::ArmarDireccion(servidor, base);
    return r;
}
