#pragma once
// The registry keys of an install, under HKEY_LOCAL_MACHINE: the back
// office's and the till's, as the installer writes them and the programs read
// them (values "Programa", "Tipo", "Almacen", "Caja", "Servidor", ...).
#include <QString>

inline const QString kClaveRegistroAdministrador =
    QStringLiteral("\\Software\\Quorvi\\Software Voviri De Venta Administrador");
inline const QString kClaveRegistroCajas = QStringLiteral("\\Software\\Quorvi\\Software Voviri De Venta Cajas");
