#pragma once
// TFrmPsEstDevolucionParcial, "Devolución Parcial": how much of each invoice
// line is returned now, over the caller's CdsDevolucion (DefinirCdsDevolucion,
// CargaDevolucion.h). Only A DEVOLVER is editable; Enter goes to the next
// cell, every edit is posted at once and passes AjustarADevolver (the SALDO
// cap, the zero floor, kits whole); an emptied value is refused and set to 0;
// Up, Down and Tab are refused while a typed value is not yet confirmed;
// empty, the grid reads "No hay información disponible".
// Created per use and shown modally: "Aceptar" Accepted, "Cancelar" Rejected.
// TFrmPsEstNotaParcial is the same dialog for adjustment notes.
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstDevolucionParcial;
}
namespace datos {
class TClientDataSet;
class TDBCaptura;
class TModeloDataSet;
}  // namespace datos

class TFrmPsEstDevolucionParcial : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstDevolucionParcial(datos::TClientDataSet& cdsDevolucion, QWidget* propietario = nullptr);
    ~TFrmPsEstDevolucionParcial() override;

    datos::TDBCaptura* Grid() const;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void SalirCelda(datos::TDBCaptura& grid, bool& aceptar);
    void TeclaAbajo(datos::TDBCaptura& grid, int& tecla);

    std::unique_ptr<Ui::TFrmPsEstDevolucionParcial> ui_;
    std::unique_ptr<datos::TModeloDataSet> modelo_;
    datos::TClientDataSet& cds_;
};

class TFrmPsEstNotaParcial : public TFrmPsEstDevolucionParcial {
    Q_OBJECT
public:
    using TFrmPsEstDevolucionParcial::TFrmPsEstDevolucionParcial;
};
