#pragma once
// TFrmPsInfoRetirosCaja: the partial cash withdrawals of one till of one
// store in a period (report launcher, option 355), grouped by store, till
// and shift, each payment means of a withdrawal on a line of its own with
// its own value (RETIRO_PARCIALD.VALOR), so a withdrawal split over two
// payment means counts once in "TOTAL RETIRADO:". The concept prints on one
// line (its line breaks taken out).
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"
#include "printing/InformeBandas.h"

#include <QDate>
#include <QString>

struct TParametrosRetiros {
    qint32 almacen = 0;
    qint32 caja = 0;
    QDate desde, hasta;
    bool imprimirTitulos = true;
};

// The concept with every CR LF pair taken out (and any other line break
// made a blank).
QString ConceptoEnUnaLinea(const QString& concepto);

class TFrmPsInfoRetirosCaja {
public:
    // Reads the withdrawals in tr (started and committed here when not
    // active): FECHA_HORA from desde's midnight to the midnight after hasta,
    // both included. Raises fb::Error.
    TFrmPsInfoRetirosCaja(fb::Transaction& tr, const TParametrosRetiros& parametros);

    // ALMACEN, CAJA, TURNO (names), FECHA_HORA, USUARIO, USUARIO_RETIRO
    // (login names), VALOR, CONCEPTO, MODALIDAD_PAGO (its description).
    datos::TClientDataSet CdsRetiros;
    QString NombreInforme;
    Moneda Total() const { return total_; }
    impresion::TInformeBandas& QckRpInforme() { return informe_; }

private:
    void Leer(fb::Transaction& tr);
    void Construir(const QString& empresa, const QString& nit);

    TParametrosRetiros parametros_;
    impresion::TInformeBandas informe_;
    Moneda total_;
    QString grupoAnterior_;
};
