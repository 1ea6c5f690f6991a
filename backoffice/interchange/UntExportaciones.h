#pragma once
// TFrmExportaciones: the base screen of the back office's exports, an MDI
// child without border. Its tabs: "Formatos" (the group "Fecha, tiempo y
// numeros" with "Cantidad de decimales:", and the derived screen's own
// options beside it) and "Datos a transferir" (the read-only grid
// ViewExportacion over QryTransferencias, "No hay información disponible"
// when empty).
//
// A derived screen gives its caption, its query (AbrirConsulta), its
// columns (SetColumnas) and its default file. The rows are read in the
// screen's own transaction: read-only unless the derived screen asks for
// another mode before its first query (the accounting exports run writing
// procedures in one they never commit); nothing another screen left
// uncommitted is read.
//
// The grid sorts by a click on a column's title (again: the other way),
// filters by the values of a column from the titles' menu (in the texts
// the grid shows) and, where the screen allows it, shows or hides columns
// from the same menu. "Aceptar" (cxButton1Click) hands the grid to the
// export dialog (TFrmExportarGrilla) with the ';' text chosen and the
// default file in the install's files folder: the file gets the grid's
// shown columns in their order and its rows as sorted and filtered, each
// cell's stored value written by the value hook under the tab's formats.
// "Cancelar" and Esc close the screen.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/interchange/Exportacion.h"
#include "common/ClientDataSet.h"

#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TGrupoFormatos;

namespace Ui {
class TFrmExportaciones;
}

namespace datos {
class TDBLista;
}

// "No existen información que se pueda exportar."
extern const QString kSinInformacionExportar;

class TFrmExportaciones : public QWidget {
    Q_OBJECT
public:
    explicit TFrmExportaciones(QWidget* padre = nullptr);
    ~TFrmExportaciones() override;

    // ---- What a derived screen sets ----
    // The rows to export, filled by AbrirConsulta.
    datos::TClientDataSet QryTransferencias;
    // The file the export dialog proposes, in LeerRutasPos().Archivos unless
    // it has a folder of its own.
    QString ArchivoOmision = QStringLiteral("SMExport.TXT");
    // The columns' titles offer filters / the column chooser.
    bool PermitirFiltros = true;
    bool PermitirElegirColumnas = false;

    // The mode of the screen's transaction (read-only unless set before the
    // first query).
    void SetModoTransaccion(fb::Transaction::Modo modo) { modo_ = modo; }
    // The screen's own transaction on the store database, made on first use.
    TTransaccionPantalla& Transaccion();

    // Reads the rows of sql (its parameters by name) into ds, replacing what
    // it held (its fields made again from the query's columns). Raises
    // fb::Error.
    void AbrirConsulta(const QString& sql, const QVariantMap& parametros = {}, datos::TClientDataSet* ds = nullptr);
    // The columns of vista (ViewExportacion by default) over ds
    // (QryTransferencias): the hidden ones are there to be shown, the never
    // shown ones left out; coded columns show their texts.
    void SetColumnas(const std::vector<TColumnaExportacion>& columnas, const std::vector<TTextosColumna>& textos = {},
                     datos::TDBLista* vista = nullptr);
    // Every shown column of the exported view as wide as its content.
    void AjustarColumnas();
    // Sorts the rows by campo (the title's arrow on its column).
    void Ordenar(const QString& campo, bool descendente = false);
    // Keeps the rows whose campo holds one of the stored values (trimmed);
    // an empty list drops that column's filter.
    void Filtrar(const QString& campo, const QStringList& valores);
    void QuitarFiltros();
    bool Filtrado() const { return !filtros_.isEmpty(); }
    // The menu of a column's title: "Filtrar por <title>" with "(Todos)" and
    // the texts the column shows, "Quitar filtros", and the column chooser
    // where allowed. The caller owns it.
    QMenu* CrearMenuTitulos(int columna);

    // A second grid view over QryTransferencias, named nombre, for a screen
    // whose grid is not ViewExportacion (SetColumnas places it).
    datos::TDBLista* NuevaVista(const QString& nombre);
    // The view the grid shows and the export writes (ViewExportacion unless
    // the derived screen chose another of GrdTransferencias).
    datos::TDBLista* VistaExportada() const { return vista_; }
    void SetVistaExportada(datos::TDBLista* vista);
    datos::TDBLista* ViewExportacion() const;
    QWidget* GrdTransferencias() const;
    // Where a derived screen puts its own options, beside the formats.
    QVBoxLayout* LytOpciones() const;
    TGrupoFormatos* GbFormat() const;
    QTabWidget* PCTransferencias() const;
    QPushButton* BtBtnAceptar() const;
    QPushButton* BtBtnCancelar() const;
    const TFormatosExportacion& Formatos() const { return formatos_; }
    // A date order of the screen's own, in force until the user picks one
    // (the box keeps showing its item).
    void SetOrdenFechaPropio(int orden);
    // Shows a parameter dialog (mostrar gives its result); unless it was
    // accepted the screen closes once the menu has placed it. An error is
    // shown and closes it too.
    void AbrirParametros(const std::function<int()>& mostrar);

    // ---- Handlers ----
    void FormCreate();
    void CbFormatoFechaClick();
    void EdtSepFechaPropertiesChange();
    void EdtSepHoraPropertiesChange();
    void EdtDecimalPropertiesChange();
    void EdtMilesPropertiesChange();
    void EdtMonedaPropertiesChange();
    void cbDigAnosClick();
    void cbCerosFechaClick();
    void spinCantidadChange();
    // "Aceptar": the export dialog, or the message of an empty set.
    void cxButton1Click();
    void BtBtnCancelarClick();
    // The text a cell of the exported view is written with.
    QString SMEcxCustomGridTableViewDataEngineGetValue(const QModelIndex& celda) const;

signals:
    void Cerrada();

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void ActualizarFormatos();
    void PreparaVista(datos::TDBLista* vista);
    void TituloClick(datos::TDBLista* vista, int columna);
    void MenuTitulos(datos::TDBLista* vista, const QPoint& punto);
    // The separator boxes: equal ones set back to "," and ".".
    void RevisarSeparadores();

    std::unique_ptr<Ui::TFrmExportaciones> ui_;
    std::unique_ptr<TTransaccionPantalla> transaccion_;
    fb::Transaction::Modo modo_ = fb::Transaction::Modo::SoloLectura;
    TFormatosExportacion formatos_;
    datos::TDBLista* vista_;
    QHash<QString, QStringList> filtros_;
    QString orden_;
    bool ordenDescendente_ = false;
    int ordenPropio_ = -1;
};
