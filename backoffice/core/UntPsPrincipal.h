#pragma once
// TFrmPsPrincipal (global FrmPsPrincipal): the back office's main menu
// window, made by a good login as a maximised, borderless MDI child of the
// frame, one per login. Its creation moves GEN_FORMATOS at change 69 and
// makes the print data module (owned by the window, bound to the store, with
// the user's code); as it first shows it makes the daily copy of the store
// database (backoffice/core/CopiaDiaria.h) under its progress panel. It shows the user's
// options (MENUUSR) as a tree, one module at a time under four buttons, and
// opens the screen of the option chosen (AbrirOpcion). Showing it hides the
// frame's login; closing it frees the print module and gives the login its
// placeholders back.
#include "backoffice/core/MenuPrincipal.h"

#include <QWidget>

#include <memory>

class QAbstractButton;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class TDMImpresion;
class TFrmPsInicio;

namespace Ui {
class TFrmPsPrincipal;
}

class TFrmPsPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsPrincipal(TFrmPsInicio* marco);
    ~TFrmPsPrincipal() override;

    // The menu tree: the frame's close ends the program when it is hidden
    // and logs out otherwise.
    bool ArbolVisible() const;
    void OcultarArbol();

    // Filters the tree to the user's options of a module (200, 1200, 2200,
    // 5200; the imports call it to show their changes), reading MENUUSR
    // again; the tree opens every level and takes the focus.
    void FiltrarMenuModulo(int modulo);
    // The dispatcher: the repairs, then the screen of the option (see
    // TablaOpciones and backoffice/core/DespachoPantallas.h). Returns the
    // screen made, null when the option opens nothing (a group, the older
    // numbering, no product for an option that needs them) or when a modal
    // screen has closed already.
    QWidget* AbrirOpcion(int opcion);
    // The user's choice on the tree: OpcionSeleccionada, then AbrirOpcion.
    void MenuModuloDblClick();
    bool HayProductos();

    // ---- For the frame and the tests ----------------------------------------
    QTreeView* MenuModulo() const;
    // The option of the selected node, 0 when none.
    int OpcionActual() const;
    // The options on the tree, depth first.
    QList<int> OpcionesArbol() const;
    // The parent shown for an option's node (0: at the top; -1: not shown).
    int PadreEnArbol(int opcion) const;
    QToolButton* BtnConsultas() const;
    QToolButton* BtnProductos() const;
    QToolButton* BtnClientes() const;
    QToolButton* BtnHerramientas() const;
    QWidget* PnlProgreso() const;
    TDMImpresion* ModuloImpresion() const { return impresion_; }
    // The daily copy's archive of this login ("" when none was looked for).
    const QString& ArchivoCopia() const { return archivoCopia_; }

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormCreate();
    void CopiaSeguridad(const QString& rutaBackup);
    void FormShow();
    void FormActivate();
    // The user's rows read again; false (the error shown) when they cannot be.
    bool CargarMenu();
    void BtnModuloClick(QToolButton* boton, int modulo);
    void MostrarArbol(const QList<TOpcionMenu>& filas);
    void SeleccionarOpcion(int opcion);
    void LiberarImpresion();

    std::unique_ptr<Ui::TFrmPsPrincipal> ui_;
    TFrmPsInicio* marco_;
    QStandardItemModel* modelo_;
    TMenuUsuario menu_;
    TDMImpresion* impresion_ = nullptr;
    QString rutaBackup_;
    QString archivoCopia_;
    bool mostrada_ = false;
};

extern TFrmPsPrincipal* FrmPsPrincipal;
