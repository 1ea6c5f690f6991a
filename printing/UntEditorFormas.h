#pragma once
// The layout designer ("Definicion de formatos para los documentos"): a
// child window of the back office's main window in which layouts are drawn
// with the mouse on a white page, moved and sized with mouse or keyboard,
// aligned, deleted, saved, copied, deleted as a whole and printed as a test
// or as a measuring template. What it does to the page is in
// printing/DisenadorFormatos.h; this screen holds the widgets and handlers.
//
// Bind DMImpresion to the store database (and give it the user code) before
// showing the screen. The back office's menu opens it maximising its main
// window first and puts the main window back to normal on Cerrado().
#include "printing/DisenadorFormatos.h"
#include "printing/UntControlesEditor.h"

#include "common/ClientDataSet.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QRubberBand;
class QScrollBar;
class QToolButton;

namespace Ui {
class TFrmEditorFormas;
}

// The page: draws the selection marks (6 by 6 black squares outside each
// corner of each selected object) over its white face.
class TLienzoPagina : public QFrame {
    Q_OBJECT
public:
    explicit TLienzoPagina(QWidget* padre = nullptr);
    const impresion::TSeleccion* Seleccion = nullptr;

protected:
    void paintEvent(QPaintEvent* evento) override;
};

class TFrmEditorFormas : public QWidget {
    Q_OBJECT
public:
    explicit TFrmEditorFormas(QWidget* padre = nullptr);
    ~TFrmEditorFormas() override;

    impresion::TPaginaFormato& Pagina() { return pagina_; }
    const impresion::TSeleccion& Seleccion() const { return seleccion_; }
    // The layout shown by the list; -1 for a page not saved yet.
    int CodigoActual() const { return codigo_; }
    // 0 none, or the CLASE of the tool in use (1, 2, 4, 6).
    int Herramienta() const { return herramienta_; }
    TLienzoPagina* PnlEditor() const;
    QWidget* Control(const impresion::TObjetoEditor* objeto) const;
    TDBLookupComboEditor* DbLucEFormatos() const;
    QScrollBar* BarraHorizontal() const;
    QScrollBar* BarraVertical() const;
    QMenu* Menu() const { return menu_; }

    // ---- What the toolbar and the menu do -------------------------------------

    // Loads the first layout, or starts a new page when there is none, and
    // reads the variable list (done when the screen first shows).
    void Iniciar();
    // "La forma ha sido modificada. ¿Desea grabar los cambios?": true to go on.
    bool PreguntarGrabar();
    void ElegirFormato(int codigo);
    void NuevoFormato();
    void CopiarFormato();
    bool GrabarFormato();
    void EliminarFormato();
    void ImprimirFormato();
    void ImprimirPlantilla();
    void SeleccionarHerramienta(int clase);
    void EliminarSeleccion();
    void Alinear(impresion::TSeleccion::Borde borde);
    void MarcarTodo();
    void DesmarcarTodo();
    // Sets the scroll bars and places the page.
    void AjustarBarras();

    // The print dialog; true when accepted. By default the system's dialog
    // over the installed system printer (accepted without one).
    std::function<bool()> DialogoImpresion;
    const QStringList& Variables() const { return variables_; }

    // ---- The property inspector and the column list ----------------------------

    // The floating panels: the inspector (object list, property grid with
    // name, value and kind columns) and the column list of a detail grid.
    QFrame* PnlPropiedades() const;
    QComboBox* CbxPropiedades() const;
    TImpStringgrid* ISGPropiedades() const;
    QLabel* CerrarPropiedadesX() const;
    QFrame* PnlColumnas() const;
    QListWidget* LstBxColumnas() const;
    QLabel* CerrarColumnasX() const;
    QMenu* MenuColumnas() const { return menuColumnas_; }
    impresion::ModoInspector Modo() const { return modo_; }
    const impresion::TFilasPropiedades& Filas() const { return filas_; }
    // The grid whose columns the column list shows; null when it is closed.
    impresion::TObjetoGrid* GridColumnas() const { return gridColumnas_; }

    // Opens (or switches) the inspector: layout mode at the point (in the
    // page area's coordinates), object mode beside the current object,
    // column mode at the point over the column list's grid.
    void AbrirPropiedades(impresion::ModoInspector modo, QPoint punto = {});
    void CerrarPropiedades();
    // Fills the object list and the rows of the mode.
    void LlenarPropiedades();
    // Applies the value of a row (false when nothing was applied).
    bool AplicarFila(int fila);
    // A click on a row's name: opens or closes its section.
    void ClicNombre(int fila);
    // A double click on a pick-list value: the next entry, applied.
    void DobleClicValor(int fila);
    // The "..." of a colour, font or picture row.
    void ElipsisFila(int fila);

    void AbrirColumnas(impresion::TObjetoGrid* grid);
    void CerrarColumnas();
    void CrearColumnaLista();
    void BorrarColumnaLista();
    // An entry dragged onto another: the column moves to the target's place.
    void MoverColumnaLista(int desde, int hasta);
    void MarcarColumnas(bool marcar);

    // The colour, font and open-picture dialogs: true (or a file name) when
    // accepted. By default the system's.
    std::function<bool(QColor&)> DialogoColor;
    std::function<bool(impresion::Fuente&)> DialogoFuente;
    std::function<QString()> DialogoImagen;

signals:
    // The screen closed: the main window goes back to its normal size.
    void Cerrado();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ControlCreado(TEnlaceEditor& enlace);
    void Presion(QWidget& w, Qt::MouseButton boton, Qt::KeyboardModifiers mods, QPoint punto);
    void Movimiento(QWidget& w, Qt::MouseButtons botones, QPoint punto);
    void Liberacion(QWidget& w, Qt::MouseButton boton);
    void Foco(QWidget& w);
    bool Tecla(QKeyEvent* evento, QWidget* receptor);
    void Resaltar(impresion::TObjetoEditor* objeto);
    void LeerLista();
    void LimpiarForma();
    void PrepararMenu();
    void AutoDesplazar(QPoint enArea);
    void Marcas() const;
    impresion::TObjetoEditor* ObjetoDe(const QWidget& w) const;
    // The panels.
    void PrepararPaneles();
    void DisponerPropiedades();
    QPoint JuntoA(const QFrame* panel, const impresion::TObjetoEditor& objeto) const;
    void ColocarPanel(QFrame* panel, QPoint punto);
    void MantenerEnArea(QFrame* panel);
    void PanelesAbiertos();
    void MenusAutomaticos(bool abrir);
    void LlenarGridPropiedades(int filaActual);
    void PrepararEditor(int fila);
    void RefrescarValores();
    void ElegirEnLista(int indice);
    impresion::TDestinoPropiedad Destino();
    bool ArrastrarPanel(QObject* barra, QEvent* evento);
    void LlenarColumnas();

    std::unique_ptr<Ui::TFrmEditorFormas> ui_;
    impresion::TPaginaFormato pagina_;
    std::unique_ptr<TEditoresPagina> editores_;
    impresion::TSeleccion seleccion_;
    datos::TClientDataSet cdsFormatos_;
    QStringList variables_;
    int codigo_ = -1;
    int herramienta_ = 0;
    bool iniciado_ = false;
    // The mouse: the handle of a resize, a drag pending or running, a band.
    int borde_ = 0;
    bool arrastrePendiente_ = false;
    bool arrastrando_ = false;
    bool bandaActiva_ = false;
    QPoint inicio_;
    QPoint ultimo_;
    QPointer<QWidget> agarre_;  // the widget the left button was pressed on
    QRubberBand* banda_ = nullptr;
    impresion::TObjetoEditor* resaltado_ = nullptr;
    impresion::TObjetoEditor* objetoMenu_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* accPropiedades_ = nullptr;
    QAction* accColumnas_ = nullptr;
    QAction* accEliminar_ = nullptr;
    QAction* accAlineacion_ = nullptr;
    // The panels: the inspector's mode and rows, the column list's grid, a
    // caption bar being dragged, and an entry of the column list being
    // dragged.
    impresion::ModoInspector modo_ = impresion::ModoInspector::Cerrado;
    impresion::TFilasPropiedades filas_;
    impresion::TObjetoGrid* gridColumnas_ = nullptr;
    QMenu* menuColumnas_ = nullptr;
    bool menusAutomaticos_ = true;
    bool llenandoPropiedades_ = false;
    QPoint puntoMenu_;
    QObject* barraArrastre_ = nullptr;
    bool arrastrandoPanel_ = false;
    QPoint inicioPanel_;
    int entradaArrastre_ = -1;
};
