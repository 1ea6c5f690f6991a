#pragma once
// TFrmFiltroConsulta, "  Buscar Documentos": the quote filter of function
// code 10. A range of dates (today - 60 to today by the till's clock) or
// one quote number; "Aceptar" counts the sale customer's quotes it matches
// and, with any, shows the capture screen's quote screen
// (TFrmPsEstCotizaciones) with the filter; without, says so. It closes
// itself in every case. Created by each code 10, owned by the capture screen.
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmFiltroConsulta;
}
class TCapturaVenta;
class TPantallaCaptura;

class TFrmFiltroConsulta : public QDialog {
    Q_OBJECT
public:
    TFrmFiltroConsulta(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* padre);
    ~TFrmFiltroConsulta() override;

    Ui::TFrmFiltroConsulta& Controles() { return *ui_; }
    // The kind of document searched: 1 quotes (the only one).
    int TipoDocumento = 1;

    void Aceptar();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void FiltroCambiado(int indice);

    std::unique_ptr<Ui::TFrmFiltroConsulta> ui_;
    TCapturaVenta& captura_;
    TPantallaCaptura& pantalla_;
};
