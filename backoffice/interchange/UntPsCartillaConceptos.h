#pragma once
// The concepts a cashier may take cash out of the till for
// (CONCEPTOS_RETIRO): TFrmPsCartillaConceptos ("Cartilla de conceptos para
// retiro de efectivo", printed the same) and its detail
// TFrmPsDetalleCartillaConceptos: the description and the local and NIIF
// debit and credit accounts the detailed accounting export books the
// withdrawals with (any characters, may stay empty). The till's partial
// withdrawal offers the concepts by code. A new row takes the highest code
// plus one, checked again before it is posted (the table has no key of its
// own); "Borrar" on an empty catalog warns. "Cancelar" rolls back this
// screen's work only.
#include "backoffice/catalogs/UntPsCartilla.h"

namespace Ui {
class TFrmPsDetalleCartillaConceptos;
}

inline const QString kConceptosSinRegistros = QStringLiteral("No existen registros para eliminar");

class TFrmPsCartillaConceptos : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaConceptos(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    QString MensajeSinRegistros() const override { return kConceptosSinRegistros; }
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaConceptos : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaConceptos(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaConceptos() override;
    Ui::TFrmPsDetalleCartillaConceptos& Controles() { return *ui_; }

protected:
    QWidget* PrimerCampo() override;
    bool CancelarDeshace() const override { return true; }

private:
    std::unique_ptr<Ui::TFrmPsDetalleCartillaConceptos> ui_;
};
