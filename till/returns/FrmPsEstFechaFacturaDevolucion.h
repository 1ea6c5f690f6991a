#pragma once
// TFrmPsEstFechaFacturaDevolucion, "Fecha de la factura a devolver": the
// date of the invoice a credit note refers to, so that the caller can open
// that day's station file and find the invoice's CUFE. Created per use and
// shown modally; on show the date is today and only the last 1460 days up to
// today can be chosen. "  Aceptar  " closes with Accepted, "  Cancelar  "
// with Rejected; the caller reads Fecha() (a day number, FechaAPeriodo).
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstFechaFacturaDevolucion;
}
namespace datos {
class TQvFecha;
}

class TFrmPsEstFechaFacturaDevolucion : public QDialog {
    Q_OBJECT
public:
    // factura: the invoice number the heading names.
    explicit TFrmPsEstFechaFacturaDevolucion(const QString& factura, QWidget* propietario = nullptr);
    ~TFrmPsEstFechaFacturaDevolucion() override;

    qint32 Fecha() const;
    datos::TQvFecha& QvFecha() const;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstFechaFacturaDevolucion> ui_;
};
