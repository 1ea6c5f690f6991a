/*
 * Gives the till screens that work on one day's documents their date handling and list order.
 * EnlazarFechaDia sets the date box's keys and passes the spin button on to EnlazarBotonDia. The
 * handlers hold references to the caller's widgets, so siguiente must live as long as fecha can
 * receive keys.
 */
#include "till/documents/FechaDiaForma.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "till/documents/DocumentosDia.h"

#include <QSignalBlocker>
#include <QSpinBox>

void EnlazarBotonDia(QSpinBox& spin, std::function<void(int dias)> mover) {
    QObject::connect(&spin, &QSpinBox::valueChanged, &spin, [&spin, mover](int paso) {
        if (paso == 0)
            return;
        {
            // The button is put back to 0 with its signals held, so the reset does not re-enter
            // this handler. The block ends before mover runs, and the next click counts from 0
            // again: one click up gives paso 1.
            const QSignalBlocker sinAviso(&spin);
            spin.setValue(0);
        }
        mover(paso);
    });
}

void EnlazarFechaDia(datos::TQvFecha& fecha, QSpinBox& spin, QWidget& siguiente, std::function<void()> cerrar,
                     std::function<void(int dias)> mover) {
    fecha.OnKeyDown = [&siguiente, cerrar](datos::TQvFecha&, int& tecla, Qt::KeyboardModifiers) {
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            tecla = 0;
            siguiente.setFocus();
        } else if (tecla == Qt::Key_Escape) {
            tecla = 0;
            cerrar();
        }
    };
    EnlazarBotonDia(spin, std::move(mover));
}

QDate FechaDiaValida(const QDate& fecha) {
    QString mensaje;
    const QDate valida = ValidarFechaElegida(fecha, plataforma::Hoy(), mensaje);
    if (!mensaje.isEmpty())
        MensajeDlg(mensaje, {}, mtError, mbOK);
    return valida;
}

void OrdenarPorNumero(datos::TClientDataSet& ds, datos::TDBLista& grilla) {
    if (!ds.Active())
        return;
    bool definido = false;
    for (const datos::TIndexDef& i : ds.IndexDefs())
        definido = definido || i.Name == QLatin1String("NUMERO");
    // Reopening the list finds the index already defined and does not add it twice.
    if (!definido)
        ds.AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO_FACTURA"), datos::ixDescending);
    ds.SetIndexName(QStringLiteral("NUMERO"));
    ds.First();
    grilla.MarcarOrden(QStringLiteral("NUMERO_FACTURA"), true);
}
