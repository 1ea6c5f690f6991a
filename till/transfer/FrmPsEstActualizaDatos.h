#pragma once
// TFrmPsEstActualizaDatos, "Actualización de datos": the catalog refresh the
// sale-capture screen offers in its options (ActualizacionCatalogos.h). The
// capture screen creates it once and shows it modally; afterwards it reopens
// its lookup lists. The dialog ends accepted when the refresh succeeded.
#include "platform/Firebird.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstActualizaDatos;
}

// What the capture screen says when the update raised an error.
inline const QString kMensajeTransferenciaFallida = QStringLiteral(
    "No fue posible realizar el proceso de transferencia. Por favor suspenda la caja y vuelva a ingresar.");

class TFrmPsEstActualizaDatos : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstActualizaDatos(fb::Database& almacen, fb::Database& estacion, qint32 codigoAlmacen, qint32 codigoCaja,
                            QWidget* propietario = nullptr);
    ~TFrmPsEstActualizaDatos() override;

    // The chosen value: 1 "Todo", 2 "Solo productos", 3 "Solo clientes".
    qint16 Opcion() const;
    void FijarOpcion(qint16 opcion);

    // "Actualizar": runs the refresh of the chosen value, tells the user how
    // it ended and closes the dialog. True when it succeeded.
    bool BtnActualizarClick();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstActualizaDatos> ui_;
    fb::Database& almacen_;
    fb::Database& estacion_;
    qint32 codigoAlmacen_;
    qint32 codigoCaja_;
};
