#pragma once
// TFrmConfiguracion ("Configuracion de consultas"): the saved grid views of
// the back office's screens, per user and menu option (the files of
// backoffice/core/VistasGuardadas.h). Defectos is the one entry point: it
// registers the caller's grids in the dialog's properties store and loads
// ("E") or saves ("S") the screen's default layout, or opens the dialog
// ("C") to save, load and delete named layouts.
//
// What a caller names: a QTableView over a TModeloDataSet (directly or
// through a QSortFilterProxyModel), or a query grid (a QTreeView over a
// TModeloConsulta, backoffice/reports/ModeloConsulta.h), stores its options and, for each of its
// columns (named <view><FIELD>), its place, visibility and sort; names not
// found on the form, or of another kind, are ignored. Options our grids do
// not draw themselves (the view's "OptionsView.Footer", "OptionsView.
// GroupByBox", "OptionsView.GroupFooters", "FilterBox.<property>", a
// column's "Hidden", "GroupIndex", "Summary.FooterKind",
// "Summary.GroupFooterKind") are kept as dynamic properties of the view
// (columns' ones in the QVariantMap "propiedadesColumnas", field → path →
// value), so a screen that offers them reads them there. A card view
// (TVistaTarjetas, common/VistaTarjetas.h) stores, for each card row named
// <view><FIELD>, its caption, alignments, place and visibility; a display
// style of its rows (TEstiloCampo) named in the list stores its colours and
// font.
#include "backoffice/core/VistasGuardadas.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace Ui {
class TFrmConfiguracion;
}

class TFrmConfiguracion : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConfiguracion(QWidget* propietario = nullptr);
    ~TFrmConfiguracion() override;

    // Mode (compared upper-cased): "E" loads <UUU><OOOOO>.ini into the
    // registered grids, "S" saves them into it, "C" shows the dialog; any
    // other does nothing more. nombres keeps its content. Raises
    // vistas::ErrorVistas when a default layout cannot be written or read.
    static void Defectos(int usuario, int opcion, QWidget* forma, QStringList& nombres, const QString& modo);

    vistas::TAlmacenPropiedades& PropStore() { return propStore_; }
    QListWidget* LstBxArchivos() const;
    QPushButton* BtnGuardar() const;
    QPushButton* BtnCargar() const;
    QPushButton* BtnEliminar() const;
    QPushButton* BtnCancelar() const;

    // The steps of the buttons.
    void BtnGuardarClick();
    void BtnCargarClick();
    void BtnEliminarClick();
    void BtnCancelarClick();
    // The prompt's "Aceptar" (the name already checked) and "Cancelar".
    void GuardarComo(const QString& nombre);
    void TerminarGuardar();

private:
    void MostrarSinConfiguraciones();
    bool SoloSinConfiguraciones() const;
    QListWidgetItem* ItemActual() const;
    QString Carpeta() const;

    std::unique_ptr<Ui::TFrmConfiguracion> ui_;
    vistas::TAlmacenPropiedades propStore_;
};

extern TFrmConfiguracion* FrmConfiguracion;

// The user and option of the last call of Defectos.
int UsuarioConfiguracion();
int OpcionConfiguracion();
