#pragma once
// What the till's logic works on, handed to it instead of read from the
// program's globals: the data module with its connections, the store, the
// sale being captured, this till, the cashier, the shift, the install
// folders and the numbering kind. The references point at the program's
// records (the program builds one context with ContextoDelPrograma and the
// windows pass it on); a test builds its own records and a context over them.
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

class TDMPrincipal;
struct TAlmacen;
struct TDatosVenta;
struct TCaja;
struct TCajero;
struct TRedondeo;
struct TRegRutas;

// The shift the login chose; the capture screen, the suspension and the
// shift closing read it.
struct TTurno {
    qint32 Codigo = 0;
    QString Nombre;
    QDateTime HoraFinal;     // the shift's end, a time of day
    bool Reanudado = false;  // the login opened a new row or reopened a closed one
};

struct TContextoCaja {
    TDMPrincipal& Datos;
    TAlmacen& Almacen;
    TDatosVenta& Venta;
    TCaja& Caja;
    TCajero& Cajero;
    TTurno& Turno;
    TRedondeo& Redondeo;
    TRegRutas& Rutas;
    // 'C': invoice numbers from the till's CAJA row, 'A': from ALMACEN.
    QChar& TipoNumeracion;
};

// The context over the program's own records (DMPrincipal, DatosAlmacen,
// DatosVenta, DatosCaja, DatosCajero, DatosTurno, DatosRedondeo, RegRutas,
// TipoNumeracion). Only the program and its windows call it; DMPrincipal
// must exist.
TContextoCaja ContextoDelPrograma();
