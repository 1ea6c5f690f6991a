#pragma once
// What the inventory capture screens share (the entry and exit capture
// TFrmPsCapturaDocumentos, the count and cost adjustments
// TFrmPsCapturaDocumentosAjusteFisico and TFrmPsCapturaDocumentosAjusteCosto):
//   - TEncabezadoCaptura: the document's header on the screen's own
//     controls (type list, consecutive, date, concept) with its rules: the
//     type's name and consecutive, the zero-padded consecutive, the initial
//     and future date guards, the check that the number is free, the keys
//     of the header;
//   - TeclaGrillaCaptura: the keys of the line grid the screens share;
//   - TCursorEspera: the busy cursor for a scope.
#include "backoffice/inventory/NumeracionInventario.h"
#include "common/FncQuorvi.h"

#include <QApplication>
#include <QDate>
#include <QObject>
#include <QStandardItemModel>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace datos {
class TDBCaptura;
}

struct TCursorEspera {
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
    TCursorEspera(const TCursorEspera&) = delete;
    TCursorEspera& operator=(const TCursorEspera&) = delete;
};

inline bool EsEnter(int tecla) { return tecla == Qt::Key_Return || tecla == Qt::Key_Enter; }

class TEncabezadoCaptura : public QObject {
    Q_OBJECT
public:
    struct TControles {
        QComboBox* CmbTipo = nullptr;
        QLineEdit* EdtConsecutivo = nullptr;
        QDateEdit* EdtFecha = nullptr;
        QLineEdit* EdtConcepto = nullptr;
        QLabel* LblNombreTipo = nullptr;
        QLabel* LblClase = nullptr;
    };
    // How a screen checks that the number is free (DocumentoRegistrado,
    // DocumentoExiste): taken, with the message shown.
    using TVerificacion = std::function<TNumeroRegistrado(fb::Transaction&, int, const QString&)>;

    // The header of doc on the controls given; reads and checks in tr.
    TEncabezadoCaptura(TEncabezadoInventario& doc, const TControles& controles, fb::Transaction& tr,
                       TVerificacion verificar, QObject* padre = nullptr);

    // The store's rules: the initial period (an invalid date for none),
    // whether it controls stock (no date after today), and whether the
    // header shows a stored document being modified (its fields are fixed
    // by the screen).
    void Configurar(const QDate& fechaInicial, bool controlExistencia, bool modificacion = false);
    // The types of the class into the list (in modify mode the one type named).
    void CargarTipos(const QString& clase);
    int Tipos() const { return tipos_.rowCount(); }

    // The steps of the header, as its keys and focus changes run them.
    void TipoElegido(int indice);
    bool SalirConsecutivo();
    [[nodiscard]] bool ValidarContraFechaInicial(const QDate& fecha);
    bool SalirFecha();
    // The number checked (shown when taken): true when taken.
    bool DocumentoRegistrado();
    // Enter in the concept's checks; when they pass, the header is fixed
    // (consecutive zero-padded, date and concept into the document) and the
    // controls stop checking. False leaves the focus where it must be fixed.
    bool Fijar();
    bool Fijo() const { return fijo_; }
    // The screen closes: focus changes check nothing more.
    void SetCerrando(bool v) { cerrando_ = v; }

signals:
    // Escape in a field of the header.
    void Salir();
    // Enter in the concept.
    void EntrarLineas();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool FechaPosterior();

    TEncabezadoInventario& doc_;
    TControles c_;
    fb::Transaction& tr_;
    TVerificacion verificar_;
    QStandardItemModel tipos_;
    QDate fechaInicial_;
    bool controlExistencia_ = false;
    bool modificacion_ = false;
    bool fijo_ = false;
    bool cerrando_ = false;
};

// What the shared grid keys do on a screen.
struct TAccionesGrilla {
    std::function<bool()> ConProducto;   // the focused line has a product
    std::function<int()> Filas;          // lines, the one being added included
    std::function<void()> Eliminar;      // Ctrl+D confirmed
    std::function<void()> Salir;         // Escape
    std::function<void()> Buscar;        // the picker at the typed text
    std::function<void()> Terminar;      // Enter on an empty name of a later line
    std::function<void()> MostrarLista;  // the picker
    // The buttons of the "press Enter" information (the entry's OK, the
    // adjustments' single Yes).
    quint16 BotonesSalirEdicion = mbOK;
};

// The keys the line grids share: Up or Down while a cell's editor holds a
// change (the information to press Enter), Ctrl+D, Escape, and in the name
// column Enter, Left and the arrows that open the picker on a line without
// product. busqueda keeps what is typed into the name of such a line.
// Returns true when the key was taken (tecla is then 0).
bool TeclaGrillaCaptura(datos::TDBCaptura& g, int& tecla, Qt::KeyboardModifiers mods, bool columnaNombre,
                        QString& busqueda, const TAccionesGrilla& acciones);
