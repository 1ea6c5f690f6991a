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
    bool Tecla(QKeyEvent* evento);
    void Resaltar(impresion::TObjetoEditor* objeto);
    void LeerLista();
    void LimpiarForma();
    void PrepararMenu();
    void AutoDesplazar(QPoint enArea);
    void Marcas() const;
    impresion::TObjetoEditor* ObjetoDe(const QWidget& w) const;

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
};
