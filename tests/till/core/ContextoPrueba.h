#pragma once
// The till's records of a test and the context over them: what the save and
// the routines it calls work on, held by the test instead of the program's
// globals (which the windows' own tests keep using).
#include "common/RutasRegistro.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ContextoCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include <QChar>

namespace prueba {

struct RegistrosCaja {
    TAlmacen Almacen;
    TDatosVenta Venta;
    TCaja Caja;
    TCajero Cajero;
    TTurno Turno;
    TRedondeo Redondeo;
    TRegRutas Rutas;
    QChar TipoNumeracion = u'C';

    // The records of a started till as the capture screen has them for a
    // sale: the install settings its data module read at start, till 1 and
    // store 1 of the station file (networked), the store controlling its
    // stock, cashier 2 on shift 1, numbering tipo; everything else empty.
    void Preparar(QChar tipo) {
        *this = RegistrosCaja{};
        Rutas = RegRutas;
        TipoNumeracion = tipo;
        CargarCaja(1, Caja);
        CargarAlmacen(1, QStringLiteral("C"), Caja, Almacen);
        Cajero.Codigo = 2;
        Turno.Codigo = 1;
        Venta.ControlExistencia = QStringLiteral("S");
    }

    // The context over these records and the data module dm.
    TContextoCaja Contexto(TDMPrincipal& dm) {
        return TContextoCaja{dm, Almacen, Venta, Caja, Cajero, Turno, Redondeo, Rutas, TipoNumeracion};
    }
};

}  // namespace prueba
