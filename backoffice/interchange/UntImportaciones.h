#pragma once
// TFrmImportaciones: the base screen of the back office's file imports, an
// MDI child without border. Its tabs: "Formatos" (the group "Fecha, tiempo
// y numeros" and the derived screen's own options beside it), "Datos a
// transferir" (the read-only grid ViewImportacion over CdsImportacion) and
// "Lista de errores" (ReListaErrores, printed from its menu or Ctrl+P).
//
// An import runs in two steps on the same screen: "Importar" asks for the
// file and reads it into CdsImportacion (LlenarImportacion, the derived
// screen's defaults, checks and unique index), the rows that fail going to
// the error list by line number; the button then reads "Guardar" (also when
// the file was not chosen) and writes the rows through the derived screen's
// GrabarFila in the screen's own transaction, committed once at the end,
// and closes the screen (a screen that stores its run whole or not at all,
// GrabacionTodoONada, stops at the first row that fails, rolls the run back
// and stays open with the error shown). "Cancelar" (Esc) closes it without
// writing: the transaction rolls back. One reading per screen.
//
// The formats of the tab go to the readers as an argument: nothing outside
// the import changes with them.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/interchange/DisenosImportacion.h"
#include "backoffice/interchange/Importacion.h"
#include "common/ClientDataSet.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <span>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;

namespace Ui {
class TFrmImportaciones;
}

namespace datos {
class TDBLista;
}

class TFrmImportaciones : public QWidget {
    Q_OBJECT
public:
    enum class Estado { Creada, Leida };

    explicit TFrmImportaciones(QWidget* padre = nullptr);
    ~TFrmImportaciones() override;

    // ---- What a derived screen sets ----
    // Its fields and unique index: defined in the derived constructor, then
    // CrearConjunto(); OnNewRecord and BeforePost are its hooks.
    datos::TClientDataSet CdsImportacion;
    void CrearConjunto();
    // The file the dialog proposes, in LeerRutasPos().Archivos unless it
    // has a folder of its own.
    QString ArchivoOmision = QStringLiteral("SMImport.SMI");
    // Where a derived screen puts its own options, beside the formats.
    QVBoxLayout* LytOpciones() const;
    // The kinds the file dialog offers (every kind when empty).
    QList<TOrigenImportacion> OrigenesOfrecidos;

    // The line being read (1 when the reading starts, one more after every
    // row handled, empty rows included); derived checks number their own
    // lines with it.
    int NumeroLinea = 0;

    // ---- Handlers ----
    void FormCreate();
    // The screen closes (after "Guardar", "Cancelar" or its window's close);
    // a derived screen's own runs after the base's.
    virtual void FormClose();
    void CbFormatoFechaClick();
    void EdtSepFechaPropertiesChange();
    void EdtSepHoraPropertiesChange();
    void EdtDecimalPropertiesChange();
    void EdtMilesPropertiesChange();
    void EdtMonedaPropertiesChange();
    void cbDigAnosClick();
    void cbCerosFechaClick();
    void BtBtnAceptarClick();
    void BtBtnCancelarClick();
    void MnuImprimirClick();

    // The wizard's steps: the reading starts, a row failed, the reading ended.
    virtual void SMIWizardDlgBeforeExecute();
    void SMIWizardDlgErrorEvent(const QString& mensaje);
    virtual void SMIWizardDlgAfterExecute();
    // A line of the error list ("Linea No <NumeroLinea>: <texto>", bulleted).
    void AgregarLineaError(const QString& texto);

    // ---- State and parts ----
    Estado EstadoPantalla() const { return estado_; }
    const TFormatosImportacion& Formatos() const { return formatos_; }
    // The screen's own transaction on the store database, made on first use.
    TTransaccionPantalla& Transaccion();
    bool TieneTransaccion() const { return bool(transaccion_); }
    // The error list as plain text, one line per paragraph.
    QString TextoErrores() const;

    Ui::TFrmImportaciones& Controles() { return *ui_; }
    QPushButton* BtBtnAceptar() const;
    QPushButton* BtBtnCancelar() const;
    QTabWidget* PCTransferencias() const;
    datos::TDBLista* ViewImportacion() const;
    QTextEdit* ReListaErrores() const;
    QMenu* PumImpresion() const { return pumImpresion_; }
    QAction* MnuImprimir() const { return mnuImprimir_; }

signals:
    void Cerrada();

protected:
    // Asks for the file and its kind (the import wizard's first page); false
    // when the user cancels.
    virtual bool ElegirOrigen(QString& ruta, TOrigenImportacion& origen);
    // Writes the current row of CdsImportacion in tr (the writing step's
    // insert or update); raises to report the row as failed. The base
    // writes nothing.
    virtual void GrabarFila(TTransaccionPantalla& tr);
    // The current row's key for the warning of a row that failed: the first
    // field's text unless overridden.
    virtual QString ClaveFila();
    // The writing's steps, in this order: IniciarGrabacion before the first
    // row and TerminarGrabacion after the last one, both in tr inside the
    // writing (raising stops it: the error is shown and nothing committed);
    // ImportacionGuardada after the commit, before the screen closes. The
    // base does nothing in any of them.
    virtual void IniciarGrabacion(TTransaccionPantalla& tr);
    virtual void TerminarGrabacion(TTransaccionPantalla& tr);
    virtual void ImportacionGuardada();
    // Where the file's rows go: CdsImportacion unless the derived screen
    // reads the file into a table of its own.
    virtual datos::TClientDataSet& ConjuntoLectura();
    // Whether the writing keeps a run only whole: off in the base.
    bool GrabacionTodoONada = false;

    // The update boxes of a derived screen: one check box per entry, named
    // "Edt" + its column, filled down filas rows per column of grupo's grid.
    QList<QCheckBox*> CrearCasillasActualizacion(QGroupBox* grupo, std::span<const TCasillaActualizacion> casillas,
                                                 int filas);
    // The columns of the ticked boxes, in the boxes' order.
    static QStringList ColumnasMarcadas(const QList<QCheckBox*>& casillas);

    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void LeerArchivo();
    void Escribir();
    void EscribirTitulo(const QString& titulo);
    void ActualizarFormatos();
    void RefrescarGrilla();

    std::unique_ptr<Ui::TFrmImportaciones> ui_;
    std::unique_ptr<TTransaccionPantalla> transaccion_;
    TFormatosImportacion formatos_;
    Estado estado_ = Estado::Creada;
    QMenu* pumImpresion_;
    QAction* mnuImprimir_;
    bool sinBorde_ = false;
    bool cerrada_ = false;
};

// The base of the import screens whose rows are a TImportacionRegistros
// (Importacion.h) and whose "Formatos" tab offers ChkUpdate with its update
// boxes GrpUpdate: the derived screen sets up its options panel and hands
// it over with IniciarImportacion; the checks read the options as they are
// when the reading starts, the writing the boxes as they are at "Guardar".
class TFrmImportacionConActualizacion : public TFrmImportaciones {
    Q_OBJECT
public:
    explicit TFrmImportacionConActualizacion(QWidget* padre = nullptr);
    ~TFrmImportacionConActualizacion() override;

    void ChkUpdateClick();
    void SMIWizardDlgBeforeExecute() override;
    void SMIWizardDlgAfterExecute() override;

    QCheckBox* ChkUpdate() const { return chkUpdate_; }
    const QList<QCheckBox*>& CasillasActualizacion() const { return casillas_; }
    TImportacionRegistros& Importacion() { return *importacion_; }

protected:
    // The rows' logic, the options panel (put beside the formats), its
    // ChkUpdate and GrpUpdate (filled with the logic's boxes, filas rows per
    // column); the data set is made.
    void IniciarImportacion(std::unique_ptr<TImportacionRegistros> importacion, QWidget* panel, QCheckBox* chkUpdate,
                            QGroupBox* grpUpdate, int filas);
    // The options of the tab; a screen with a key choice adds it.
    virtual TOpcionesImportacion Opciones() const;
    void GrabarFila(TTransaccionPantalla& tr) override;
    // The writing statements from the boxes as they are at "Guardar".
    void IniciarGrabacion(TTransaccionPantalla& tr) override;

private:
    std::unique_ptr<TImportacionRegistros> importacion_;
    QCheckBox* chkUpdate_ = nullptr;
    QGroupBox* grpUpdate_ = nullptr;
    QList<QCheckBox*> casillas_;
};

// ---- What every import screen shares: the error list, the file and the reading ----

// A heading of an error list: a centred paragraph of its own in the heading
// style below.
void EscribirTituloErrores(QTextEdit* lista, const QString& titulo);
// An empty paragraph of normal text at the list's end.
void AgregarBlancoErrores(QTextEdit* lista);
// "Linea No <numeroLinea>: <texto>" as a bulleted line at the list's end.
void AgregarLineaErrores(QTextEdit* lista, int numeroLinea, const QString& texto);
// The import wizard's first page: the file (archivo proposed, in
// LeerRutasPos().Archivos unless it names a folder) and its kind, among the
// kinds ofrecidos (every kind when empty); false when the user cancels.
bool ElegirArchivoImportacion(QWidget* padre, const QString& archivo, QString& ruta, TOrigenImportacion& origen,
                              const QList<TOrigenImportacion>& ofrecidos = {});
// Reads the file into cds (LlenarImportacion) under the window "Importando..."
// with the wait cursor, each refused row handed to error; the reader's
// message when the file cannot be read (nothing read then), else empty.
QString LeerArchivoConProgreso(QWidget* padre, datos::TClientDataSet& cds, const QString& ruta,
                               TOrigenImportacion origen, const TFormatosImportacion& formatos, int& numeroLinea,
                               const std::function<void(const QString&)>& error);

// The heading style of the error list: bold, red 148 green 11 blue 88, five
// points above the normal text (black, 10 points).
inline constexpr int kPuntosListaErrores = 10;
