#pragma once
// The back office's own controls and the widget side of the catalog
// routines (the plain ones are in backoffice/core/RutinasCartilla.h; TQvLabel is
// common/QvLabel.h, shared with the till and the installer).
//   - TQvComboBox: Items keep the entries' values; ItemsLista, at the same
//     positions, the texts drawn. With OnDrawItem set each entry is drawn by
//     it alone; otherwise the background and ItemsLista[index] at the left
//     edge plus 2 pixels (an index past its end draws an empty text).
//   - AbrirDetalleCartilla: a catalog's detail form docked into its list.
//   - EjecutarMetodo: a form's slot called by name.
//   - MenuColumnas: the column chooser of a grid's titles.
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/core/TablaBD.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "common/cxMaDBComboBox.h"

#include <QComboBox>
#include <QStringList>
#include <QStyle>

#include <functional>

class QAbstractItemView;
class QMenu;
class QPainter;
class QTableView;

class TQvComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TQvComboBox(QWidget* padre = nullptr);

    // Assigning copies the list.
    const QStringList& ItemsLista() const { return itemsLista_; }
    void SetItemsLista(const QStringList& lista);
    // The values, as QComboBox's items.
    QStringList Items() const;
    void SetItems(const QStringList& valores);

    std::function<void(TQvComboBox&, int indice, const QRect& rect, QStyle::State estado)> OnDrawItem;
    // Draws one entry as the drop-down list does.
    void DibujarItem(QPainter& pintor, int indice, const QRect& rect, QStyle::State estado);

protected:
    // The closed control shows the chosen entry's ItemsLista text, as the
    // list draws it (its value while ItemsLista is empty).
    void paintEvent(QPaintEvent* evento) override;

private:
    QStringList itemsLista_;
};

// Makes a detail form with crear, hidden, puts it into the list form padre
// (into padre's layout when it has one), disables the list's grid, keeps the
// mode in its "Tag" property and shows it. The routine keeps no reference to
// it: the detail gives the grid back and frees itself when it closes. The
// caller then starts the edit with IniciarEdicion(table, modo).
QWidget* AbrirDetalleCartilla(const std::function<QWidget*()>& crear, QWidget* padre, QWidget* grilla, int modo);

// The mode kept in a form's "Tag" property (0 when it has none).
int TagDe(const QObject* forma);
void FijarTag(QObject* forma, int valor);

// Fills a data-aware combo from a look-up list (the codes of column codigo
// as values, the texts of column texto as shown) and binds it to campo of
// tabla.
void LlenarCombo(datos::TcxMaDBComboBox* combo, datos::TDataSet& lista, const QString& codigo, const QString& texto,
                 datos::TDataSet& tabla, const QString& campo);

// Fills a data-aware combo with a fixed list (valores stored, textos shown
// at the same positions) and binds it to campo of tabla.
void LlenarLista(datos::TcxMaDBComboBox* combo, const QStringList& valores, const QStringList& textos,
                 datos::TDataSet& tabla, const QString& campo);

// The twelve document classes of customers and suppliers, in the till's
// order (till/lists/LstClientes.h): the letter stored, the name shown.
void LlenarClasesDocumento(datos::TcxMaDBComboBox* combo, datos::TDataSet& tabla, const QString& campo);

// A print-layout look-up: the layouts of FORMATOS (the print data module),
// CODIGO stored and NOMBRE shown, bound to campo of tabla. An unreadable
// FORMATOS shows its error and leaves the list empty.
void LlenarFormatos(datos::TcxMaDBComboBox* combo, datos::TDataSet& tabla, const QString& campo);
// FormClose of a form with such a look-up: FORMATOS of the print data module closed.
void CerrarFormatos();
// The combo's list drops down only while the combo has the focus: the click
// that gives it the focus opens nothing.
void DesplegarSoloConFoco(QComboBox* combo);

// The screen's cities (CIUDAD) for its city lists: sorted by name and
// opened when they are not. Raises fb::Error.
TTablaBD& CiudadesPorNombre(TTransaccionPantalla& datos);

// The withholding combos of a catalog (its RETEFUENTE, RETEIVA and RETEICA)
// with the taxes of IMPUESTOS, read in tabla's transaction. Raises fb::Error.
void LlenarRetenciones(TTablaBD& tabla, datos::TcxMaDBComboBox* retefuente, datos::TcxMaDBComboBox* reteiva,
                       datos::TcxMaDBComboBox* reteica);

// Calls the slot or invokable method metodo() of the form, with no argument,
// when its class has one; otherwise does nothing.
void EjecutarMetodo(QObject* forma, const QString& metodo);

// The column chooser of a grid's titles: one checkable entry per column of
// its model (its title), checked while the column is shown; choosing one
// shows or hides it. AgregarMenuColumnas adds the entries to menu;
// MenuColumnas shows them at punto of the titles.
void AgregarMenuColumnas(QMenu& menu, QTableView& grilla);
void MenuColumnas(QTableView& grilla, const QPoint& punto);

// A screen's MDI window (its parent) made borderless and maximised, the
// first time the screen shows in one; the screens of the imports and
// exports call it from their showEvent.
void MostrarSinBorde(QWidget* pantalla);
