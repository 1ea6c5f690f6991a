#pragma once
// TFrmPsInfoArqueoCaja: the cash audit report of one till shift (the report
// launcher's option 351). The shift's data from the shift log, the notes and
// coins the cashier counted (BITACORA_TURNOSD, every denomination of
// DENOMINACION, "0" for one without a row), and per payment means the
// expected amounts against the audited ones (ARQUEO_CAJA) with their
// difference. A line whose audit differs from what the till should hold
// prints its last three amounts in red, and so do the summary's last three
// sums when the totals differ; amounts are compared in cents. It hands the
// launcher one banded report.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"
#include "platform/Moneda.h"
#include "printing/InformeBandas.h"

#include <QDate>
#include <QString>

#include <vector>

// What the launcher gives the report.
struct TParametrosInformeArqueo {
    qint32 almacen = 0;
    QDate fecha;  // the shift's day
    qint32 caja = 0;
    qint32 turno = 0;
    qint32 cajero = 0;
    bool imprimirTitulos = true;  // "Imprimir titulos"
    QString empresa;              // ALMACEN.DESCRIPCION
    QString nit;                  // the store's NitCompleto
};

class TFrmPsInfoArqueoCaja {
public:
    // Reads the shift in tr on the store database (started and committed
    // here when not active) and builds the bands. Raises fb::Error.
    TFrmPsInfoArqueoCaja(fb::Database& tienda, fb::Transaction& tr, const TParametrosInformeArqueo& parametros);

    // One row per payment means: Codigo, Nombre, MontoInicial,
    // IngresoPorVentas, IngresosAdicionales, RetirosParciales,
    // AbonosACreditos, Totales, Arqueo and the calculated Diferencia
    // (Arqueo - Totales).
    datos::TClientDataSet CdsArqueo;

    // The title's texts: the store's name, a line break, "Nit: " and its
    // NIT; "Arqueo de caja (dd-mmm-yyyy)".
    QString Empresa, NombreInforme;

    // The column header's shift data, as printed.
    struct TDatosTurno {
        QString cajero, caja, turno, horaInicial, horaFinal, suspensiones, tiempoTrabajo, tiempoSuspendido, estado;
    };
    TDatosTurno Turno;

    // A denomination of the block: its value, the count declared (0 without
    // a row) and value × count.
    struct TDenominacion {
        Moneda valor;
        Moneda cantidad;
        Moneda monto;
    };
    std::vector<TDenominacion> Billetes, Monedas;
    Moneda TotalBilletes() const;
    Moneda TotalMonedas() const;

    impresion::TInformeBandas& QckRpInforme() { return informe_; }

    // "Activo" for A, "Suspendido" for S, "Cerrado" for anything else.
    static QString TextoEstado(const QString& estado);
    // Whether two amounts differ once taken to cents.
    static bool Difieren(Moneda a, Moneda b);

private:
    void Leer();
    void LeerTurno();
    void LeerDenominaciones();
    void Construir();
    void ConstruirDenominaciones(impresion::TBandaInforme& banda) const;

    fb::Database& db_;
    fb::Transaction& tr_;
    TParametrosInformeArqueo parametros_;
    impresion::TInformeBandas informe_;
};
