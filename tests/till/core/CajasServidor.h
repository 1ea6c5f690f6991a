#pragma once
// Tills of their own installs (each a process of its own) sharing one store
// database through the loopback server, as the race tests start them.
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Registro.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace prueba {

// The till key of the install whose registry is active: the store through
// the test server, the till's code, the administrator account's password.
inline void ApuntarAlServidor(const QString& codigoCaja, const QString& baseDatosServidor, const QString& clave) {
    plataforma::Registro r;
    ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, false));
    r.EscribirCadena(QStringLiteral("Servidor"), qEnvironmentVariable("QUORVI_TEST_SERVIDOR"));
    r.EscribirCadena(QStringLiteral("Caja"), Encriptar(codigoCaja));
    r.EscribirCadena(QStringLiteral("BaseDatosServidor"), baseDatosServidor);
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, clave);
}

// Two tills (codes 01 and 02) copied into carpeta/a and carpeta/b, both on
// the first one's store database; the server's QUORVIADMON gets the
// password clave. The first install holds the store, with a CAJA row for
// till 2.
inline void DosCajasEnServidor(const QString& carpeta, const QString& clave, Instalacion& a, Instalacion& b) {
    a = CopiarInstalacion(carpeta + QStringLiteral("/a"));
    ApuntarAlServidor(QStringLiteral("01"), a.administrador, clave);
    b = CopiarInstalacion(carpeta + QStringLiteral("/b"));
    ApuntarAlServidor(QStringLiteral("02"), a.administrador, clave);
    fb::Database db;
    db.Create(ConexionServidor(carpeta + QStringLiteral("/cuentas.fdb")));
    db.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD '") + clave + u'\'');
    db.Drop();
    fb::Database tienda;
    tienda.Open(ConexionServidor(a.BaseTienda()));
    tienda.ExecuteImmediate(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (2, 'CAJA 2')"));
}

}  // namespace prueba
