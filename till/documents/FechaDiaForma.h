#pragma once
// The date chooser and the list order of the till screens that open a day's
// file (the reprint of a date, the PDF filing, the return screens): the date
// box keeps its own Enter (the focus to the next control) and Esc (the
// screen closes), the spin button beside it moves the date one day back (-1)
// or on (1), a date after today is refused with its message, and the day's
// list is shown by number, highest first.
#include <QDate>

#include <functional>

namespace datos {
class TQvFecha;
class TDBLista;
class TClientDataSet;
}  // namespace datos
class QSpinBox;
class QWidget;

// The spin button alone: a step other than 0 moves the date that many days
// and the button goes back to 0.
void EnlazarBotonDia(QSpinBox& spin, std::function<void(int dias)> mover);
void EnlazarFechaDia(datos::TQvFecha& fecha, QSpinBox& spin, QWidget& siguiente, std::function<void()> cerrar,
                     std::function<void(int dias)> mover);
// fecha, or today with the refusal shown when fecha is after today.
QDate FechaDiaValida(const QDate& fecha);
// The list's rows by NUMERO_FACTURA descending, the grid's arrow on it.
void OrdenarPorNumero(datos::TClientDataSet& ds, datos::TDBLista& grilla);
