#pragma once
// TFrmConsultaDocumentos: what the document query screens (sales
// transactions, quotations, deliveries) add to the query base. They take the
// inventory screens' frame (TFrmConsultaInventario: the content placed in
// the right panel, the window maximised, its grid fitted when activated and
// after each query), not their store decimals or cost locks, and:
//   - one read-only grid, with the screen's print title and saved view;
//   - any two dates are queried (a start after the end yields no rows);
//   - a date before the store's initial period (PARAMETROS_GENERALES.
//     PERIODO_INICIAL) is replaced by it with the warning "En la fecha
//     seleccionada <d> no existe información." + "Se tomará la fecha
//     Inicial de labor de la empresa", when the date is chosen or typed.
#include "backoffice/reports/FrmConsultaInventario.h"

class TFrmConsultaDocumentos : public TFrmConsultaInventario {
    Q_OBJECT
public:
    // The date the screen takes for days before it (invalid: none).
    const QDate& FechaInicial() const { return fechaInicial_; }
    // The guard on one of the two dates: the warning and the initial date
    // when it is before it.
    void ComprobarFecha(QDateEdit* fecha);

protected:
    TFrmConsultaDocumentos(const QString& titulo, const QString& tituloImpresion, const QString& vista);

    // The content and its grid; reads the initial period (false when the
    // store cannot be read: the screen closes with the engine's message).
    bool Colocar(QWidget* contenido, TGrillaConsulta* grilla);

    QString TituloImpresion() const override { return tituloImpresion_; }
    QStringList VistasGuardadas() const override { return {vista_}; }

private:
    QString tituloImpresion_;
    QString vista_;
    QDate fechaInicial_;
};
