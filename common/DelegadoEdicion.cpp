/*
 * Consumes Up, Down, Tab and Backtab key presses after a message; returning true keeps them from
 * the base filter, which would commit and close the editor on a tab.
 */
#include "common/DelegadoEdicion.h"

#include "common/FncQuorvi.h"

#include <QKeyEvent>

bool TDelegadoEdicionPago::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Up || tecla == Qt::Key_Down || tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) {
            MensajeDlg(kMensajeSalirEdicion, QString(), mtInformation, mbOK);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(objeto, evento);
}
