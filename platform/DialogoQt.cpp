/*
 * Shows the program's messages as modal boxes and places windows above the one the user is working
 * in. Once the responder is installed, a message becomes a box with its own buttons, and the call
 * waits until the user answers. The answer is found by matching the pressed button to the result
 * code at the same index.
 */
#include "platform/DialogoQt.h"

#include "platform/Mensajes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <vector>

namespace plataforma {

namespace {

// Result codes of the message box: 1 OK, 2 Cancel, 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No, 8 All, 9 No to all, 10 Yes to all.
QMessageBox::ButtonRole Rol(int resultado) {
    // The role decides where the platform places the button; the returned answer does not depend
    // on it.
    switch (resultado) {
    case 1:
    case 4:
    case 5:
    case 8: return QMessageBox::AcceptRole;
    case 2:
    case 3: return QMessageBox::RejectRole;
    case 6:
    case 10: return QMessageBox::YesRole;
    case 7:
    case 9: return QMessageBox::NoRole;
    default: return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon Icono(int tipo) {
    switch (tipo) {
    case 0: return QMessageBox::Warning;
    case 1: return QMessageBox::Critical;
    case 2: return QMessageBox::Information;
    case 3: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

int MostrarEnPantalla(const Mensaje& m) {
    // On the heap: the window it belongs to may go while it is open.
    QPointer<QMessageBox> propia = new QMessageBox(Icono(m.tipo), m.titulo, {}, QMessageBox::NoButton);
    QMessageBox& caja = *propia;
    ColocarSobreVentanaActiva(caja);
    // Plain text keeps a message holding < or & from being taken for markup.
    caja.setTextFormat(Qt::PlainText);
    QString texto = m.texto;
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    caja.setText(texto);

    std::vector<QPushButton*> botones;
    // botones, m.botones and m.resultados share their index; the shorter of the two lists sets how
    // many buttons appear.
    for (qsizetype i = 0; i < m.botones.size() && i < m.resultados.size(); ++i)
        botones.push_back(caja.addButton(m.botones[i], Rol(m.resultados[i])));
    if (m.porDefecto >= 0 && m.porDefecto < qsizetype(botones.size()))
        caja.setDefaultButton(botones[m.porDefecto]);
    // The first code present wins: with results 6, 7, 2 Escape presses Cancel, with 6, 7 it
    // presses No.
    for (int escape : {2, 7, 1}) {
        const qsizetype i = m.resultados.indexOf(escape);
        if (i >= 0 && i < qsizetype(botones.size())) {
            caja.setEscapeButton(botones[i]);
            break;
        }
    }

    // Events keep running inside this call, and the parent window may be destroyed with the box.
    // From here on only propia may be used, which is null in that case; caja may refer to a
    // deleted object.
    caja.exec();
    if (propia) {
        QAbstractButton* pulsado = propia->clickedButton();
        delete propia.data();
        for (size_t i = 0; i < botones.size(); ++i)
            if (botones[i] == pulsado)
                return m.resultados[qsizetype(i)];
    }
    // Reached when the box went away or no known button was pressed: the default's code is the
    // answer, the first code when the default is out of range, and 0 when there are none.
    const qsizetype porDefecto = m.porDefecto >= 0 && m.porDefecto < m.resultados.size() ? m.porDefecto : 0;
    return m.resultados.isEmpty() ? 0 : m.resultados[porDefecto];
}

}  // namespace

QWidget* VentanaActiva() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* activa = QApplication::activeWindow())
        return activa;
    // Between two windows (a dialog just closed, the next not yet active):
    // the last one shown that stays on top is the one the user sees.
    const QWidgetList ventanas = QApplication::topLevelWidgets();
    for (auto it = ventanas.crbegin(); it != ventanas.crend(); ++it)
        if ((*it)->isVisible() && (*it)->isWindow() && (*it)->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return *it;
    return nullptr;
}

void ColocarSobreVentanaActiva(QWidget& dialogo) {
    if (dialogo.parentWidget())
        return;
    QWidget* ventana = VentanaActiva();
    if (!ventana || ventana == &dialogo)
        return;
    Qt::WindowFlags banderas = dialogo.windowFlags();
    // Without a window flag, setParent would embed the dialog inside the other window as a child
    // widget.
    if (!(banderas & Qt::Window))
        banderas |= Qt::Dialog;
    if (ventana->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        banderas |= Qt::WindowStaysOnTopHint;
    // setParent replaces all the flags, so the dialog's own were read first and are passed back
    // with the additions.
    dialogo.setParent(ventana->window(), banderas);
}

void InstalarDialogoQt() { InstalarRespondedor(&MostrarEnPantalla); }

}  // namespace plataforma
