#pragma once
// TFrmPsEstUtilitariosFE ("Utilitarios facturación electrónica"): the seven
// e-invoicing repairs a supervisor runs on the station file of a chosen day
// (TUtilitariosFE, UtilitariosFE.h). The capture screen creates it after an
// administrator authorised (mode 'U'), shows it modally and frees it. Each
// "  Aceptar  " opens the day's file, runs the chosen item and closes the
// connection; items 0 and 5 show TFrmPsEstDatosConexion and
// TFrmPsEstDocumentosSinCliente over it.
#include "till/einvoice/UtilitariosFE.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstUtilitariosFE;
}

class TFrmPsEstUtilitariosFE : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstUtilitariosFE(QWidget* padre = nullptr);
    ~TFrmPsEstUtilitariosFE() override;

    TUtilitariosFE& Utilitarios() { return utilitarios_; }

    // The item clicked: chosen, its description shown.
    void ElegirUtilidad(int item);
    // "  Aceptar  ": the chosen item run on the date's file.
    void Aceptar();
    QDate Fecha() const;
    void SetFecha(const QDate& fecha);
    // The spin button: one day back (-1) or on (1), never past today.
    void CambiarFecha(int dias);

    // The description of each item.
    static QString Descripcion(int item);

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Ejecutar(int item);

    std::unique_ptr<Ui::TFrmPsEstUtilitariosFE> ui_;
    TUtilitariosFE utilitarios_;
};
