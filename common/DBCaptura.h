#pragma once
// TDBCaptura: the data-entry grid for capturing rows from the keyboard (the
// sale-capture grid, part payments, cash audit, withdrawals, e-invoice
// additional data). A QTableView over a TModeloDataSet that changes three
// things of a plain grid: Enter and the navigation keys go from editable
// cell to editable cell and from row to row, adding a row at the end; every
// cell change passes a cell-exit step the form can refuse (OnCellExit with
// Accept) and a cell-enter step it can follow (OnCellEnter); the cell being
// edited has its own colour and font.
//
// Capture mode: Options hold dgAlwaysShowEditor, a model is set and its data
// set is open. Outside it the grid behaves as a plain table view, except
// that the vertical scroll bar and the mouse wheel do nothing.
//
// A cell is (column index in the model's column list, record number of the
// row). Key codes are Qt's; the forms turn them into the suite's bindings.
#include "common/ModeloDataSet.h"

class QToolButton;

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPoint>
#include <QTableView>

#include <functional>

class QHeaderView;

namespace datos {

enum TDBGridOption : quint16 {
    dgEditing = 1 << 0,
    dgAlwaysShowEditor = 1 << 1,
    dgTitles = 1 << 2,
    dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4,
    dgColLines = 1 << 5,
    dgRowLines = 1 << 6,
    dgAlwaysShowSelection = 1 << 7,
};
using TDBGridOptions = quint16;

class TDBCaptura : public QTableView {
    Q_OBJECT
public:
    explicit TDBCaptura(QWidget* padre = nullptr);
    ~TDBCaptura() override;

    // The grid follows the model given (it does not own it), or a model of
    // its own over the data set given.
    void SetModelo(TModeloDataSet* modelo);
    void SetDataSet(TDataSet* ds);
    TModeloDataSet* Modelo() const { return modelo_; }
    TDataSet* DataSet() const;

    TDBGridOptions Options() const { return opciones_; }
    void SetOptions(TDBGridOptions opciones);
    bool ModoCaptura() const;

    bool AppendRecord() const { return agregar_; }
    void SetAppendRecord(bool v) { agregar_ = v; }
    bool SeleccionarTexto() const { return seleccionarTexto_; }
    void SetSeleccionarTexto(bool v) { seleccionarTexto_ = v; }
    QColor CellFocusColor() const { return colorFoco_; }
    void SetCellFocusColor(const QColor& c);
    QFont CellFocusFont() const { return fuenteFoco_; }
    void SetCellFocusFont(const QFont& f);
    // What an empty grid reads (nothing unless set).
    const QString& TextoVacio() const { return textoVacio_; }
    void SetTextoVacio(const QString& texto) {
        textoVacio_ = texto;
        viewport()->update();
    }

    // The selected column (model column index) and its field.
    int SelectedIndex() const { return columna_; }
    void SetSelectedIndex(int columna);
    TField* SelectedField() const;
    QLineEdit* InplaceEditor() const { return editor_; }
    bool EditorVisible() const;
    int VisibleRowCount() const;

    // Marks the editor modified, runs the cell-exit step and, when it
    // accepts, moves that many editable columns (0 stays) and runs the
    // cell-enter step.
    void AvanzarCelda(int columnas);
    bool SalirCelda();
    // The cell's text differs from what it held when the cell was entered
    // (set when the cell is left, before the cell-exit step).
    bool Cambiado() const { return cambiado_; }
    void EntrarCelda();
    void MoverColumnas(int columnas);
    void MoverFilas(int filas);
    // Writes what the editor holds into the selected field (when it was typed into).
    void ActualizarDesdeEditor();
    void MostrarEditor();
    void OcultarEditor();

    // Events. OnKeyDown may set the key to 0 to swallow it; OnKeyPress may
    // change the character or set it to the null character.
    std::function<void(TDBCaptura&, QPoint, bool&)> OnCellExit;
    std::function<void(TDBCaptura&, QPoint)> OnCellEnter;
    std::function<void(TDBCaptura&)> OnReSize;
    std::function<void(TDBCaptura&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;
    std::function<void(TDBCaptura&, int&, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TDBCaptura&, QChar&)> OnKeyPress;
    std::function<void(TDBCaptura&, int&, Qt::KeyboardModifiers)> OnKeyUp;
    std::function<void(TDBCaptura&)> OnEditButtonClick;
    std::function<void(TDBCaptura&)> OnEnter;
    std::function<void(TDBCaptura&)> OnExit;
    // An error raised while the grid handled a key, a click or a focus
    // change; without a handler it is shown through MensajeDlg.
    std::function<void(TDBCaptura&, const QString&)> OnError;
    // When set, each step of the grid (a cell's exit, the move and the next
    // cell's entry, as AvanzarCelda or a navigation key runs them) runs
    // inside it: the form can show once, at the step's end, what the step
    // changes several times. It must run the step it is given.
    std::function<void(const std::function<void()>&)> EnvolverPaso;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void wheelEvent(QWheelEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& actual, const QModelIndex& anterior) override;

private:
    class Cabecera;
    // The steps of a key: key-down, then its character; true when swallowed.
    bool TeclaAbajo(int tecla, Qt::KeyboardModifiers mods);
    bool Caracter(QChar& c);
    void TeclaArriba(int tecla, Qt::KeyboardModifiers mods);
    bool ProcesarTecla(QKeyEvent* evento, QWidget* destino);
    void Entrar();
    void Salir();
    bool Editable(int columna) const;
    int PrimeraEditable() const;
    QPoint Celda() const;
    QString TextoCampo() const;
    void Sincronizar();
    void PosicionarEditor();
    void CargarEditor();
    void TerminarEspera(bool aceptada);
    Qt::Alignment AlineacionEditor() const;
    void EsconderEditor();
    void AplicarColumnas();
    // Whether the key press is the one the editor's filter passed on (and
    // forgets it).
    bool TeclaDelEditor(const QKeyEvent* e);
    void AccionBarra(int accion);
    void BarraSoltada();
    void BotonEditor();
    template <typename F>
    void Proteger(F&& f);
    // MoverColumnas's move itself.
    void Mover(int columnas);
    // Runs pasos through EnvolverPaso when it is set.
    template <typename F>
    void Paso(F&& pasos);

    TModeloDataSet* modelo_ = nullptr;
    TModeloDataSet* propio_ = nullptr;
    QLineEdit* editor_ = nullptr;
    Cabecera* cabecera_ = nullptr;
    TDBGridOptions opciones_ = dgEditing | dgTitles | dgColumnResize | dgColLines | dgRowLines;
    bool agregar_ = true;
    bool seleccionarTexto_ = false;
    QColor colorFoco_ = QColor(255, 255, 225);
    QString textoVacio_;
    QFont fuenteFoco_;
    bool fuenteCambiada_ = true;  // the editor has not had fuenteFoco_ since it changed
    int columna_ = 0;
    int columnaGuardada_ = -1;
    QString valorEntrada_;
    QString valorSalida_;
    QString textoCargado_;  // the field's text as the editor last took or wrote it
    bool cambiado_ = false;
    bool modificado_ = false;
    bool permitirAgregar_ = true;
    bool editorModificado_ = false;
    bool escribiendo_ = false;
    bool moviendo_ = false;  // inside MoverColumnas
    bool sincronizando_ = false;
    bool dentro_ = false;
    bool editorPedido_ = false;
    // Inside a cell's exit the editor only takes note of what it must show
    // (cargaPendiente_): an accepted exit hides it before it is seen, and a
    // refused one loads it once at the end (filling a line changes the
    // edited field more than once, and each loading lays its text out).
    int cargaEnEspera_ = 0;
    bool cargaPendiente_ = false;
    // The key press the editor's filter has run through the grid's key steps
    // and passed on: a function key must not run them again when it reaches
    // the grid's own handler (its function would run twice).
    const QKeyEvent* teclaDelEditor_ = nullptr;
    quint64 horaTeclaDelEditor_ = 0;
    int objetivoBarra_ = -1;
    QToolButton* boton_ = nullptr;
};

}  // namespace datos
