#pragma once
// The mail settings of the mail tests: the one row of MAIL_PARAMETROS of a
// store copy, its password stored as the settings screen stores it.
#include "platform/Firebird.h"

#include <QString>

namespace prueba {

struct AjustesCorreo {
    QString host = QStringLiteral("localhost");
    int puerto = 25;
    QString usuario;
    QString clave;
    QString direccion = QStringLiteral("Tienda Centro <ventas@tienda.example>");
    QString esSsl = QStringLiteral("S");
    int tls = 2;
    int autor = 0;
    QString modo = QStringLiteral("M");
};

// Opens db on a copy of the shared store (QVADPS01.PJQ in carpeta) with the
// test certificate as the mail client's CA (QUORVI_CA_FILE); Cerrar undoes both.
void AbrirTiendaCorreo(fb::Database& db, const QString& carpeta);
void CerrarTiendaCorreo(fb::Database& db);

// Replaces the row of MAIL_PARAMETROS and commits.
void ConfigurarCorreo(fb::Database& db, const AjustesCorreo& a);

}  // namespace prueba
