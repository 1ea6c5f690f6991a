#pragma once
// What the inventory capture screens share (the entry and exit capture
// TFrmPsCapturaDocumentos, the count and cost adjustments
// TFrmPsCapturaDocumentosAjusteFisico and TFrmPsCapturaDocumentosAjusteCosto):
//   - TFrmPsCapturaInventario: the base of those screens: their own
//     transaction, the header, the line grid's keys and popup, the picker,
//     the shared steps of finishing and leaving;
//   - TEncabezadoCaptura: the document's header on the screen's own
//     controls (type list, consecutive, date, concept) with its rules: the
//     type's name and consecutive, the zero-padded consecutive, the initial
//     and future date guards, the check that the number is free, the keys
//     of the header;
//   - TItemsOrden: the "Ordenar por ..." radio items of their popup menus;
//   - TCursorEspera: the busy cursor for a scope.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/NumeracionInventario.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/CursorEspera.h"

#include <QApplication>
#include <QDate>
#include <QObject>
#include <QStandardItemModel>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;

namespace datos {
class TDBCaptura;
class TDataSet;
}  // namespace datos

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

// A column of the line grids; the name column (NOMBRE, 340 pixels) has the
// button that opens the picker.
datos::TColumna ColumnaCaptura(const char* campo, const QString& titulo, int ancho, bool soloLectura,
                               bool visible = true);
datos::TColumna ColumnaNombreCaptura();

// Leaving the name cell of a line with a product: an emptied name is
// refused ("El campo nombre no puede estar vacio") and comes back.
void SalidaNombreCaptura(datos::TDataSet& lineas, bool conProducto);

// The popup's "Ordenar por Nombre", "Ordenar por Referencia" and "Ordenar
// por Código de Barras": each clicks the picker's own sort item (which sets
// CampoBusqueda); Marcar checks the one of a search column.
struct TItemsOrden {
    QAction* Nombre = nullptr;
    QAction* Referencia = nullptr;
    QAction* CodigoBarras = nullptr;
    void Marcar(const QString& campo) const;
};
TItemsOrden AgregarItemsOrden(QMenu& menu);

class TFrmPsCapturaInventario : public QWidget {
    Q_OBJECT
public:
    TTransaccionPantalla& Datos() { return datos_; }
    TEncabezadoCaptura& Encabezado() { return *encabezado_; }
    // Whether the cost and price columns are shown to this user.
    bool CostosVisibles() const { return costos_; }
    QAction* MnuOrdenarNombre() const { return orden_.Nombre; }
    QAction* MnuOrdenarReferencia() const { return orden_.Referencia; }
    QAction* MnuOrdenarCodigoBarras() const { return orden_.CodigoBarras; }
    // The sort item that matches the search column, checked.
    void MarcarOrden(const QString& campo) { orden_.Marcar(campo); }

    // The header's steps (TEncabezadoCaptura holds them).
    bool SalirConsecutivo() { return encabezado_->SalirConsecutivo(); }
    [[nodiscard]] bool ValidarContraFechaInicial(const QDate& fecha) {
        return encabezado_->ValidarContraFechaInicial(fecha);
    }
    bool SalirFecha() { return encabezado_->SalirFecha(); }
    // The number checked: true when taken (shown).
    bool DocumentoRegistrado() { return encabezado_->DocumentoRegistrado(); }

    // The picker for this screen; sorted by campo and positioned on texto.
    void MostrarLista();
    void BuscarProducto(const QString& campo, const QString& texto = {});
    // Asks whether to leave; on Yes the screen closes, its transaction
    // rolled back.
    void SalirCaptura();
    // The screen closes, with its MDI window when it has one, storing nothing.
    void Cerrar();

signals:
    void Cerrado();

protected:
    // The screen's transaction on the store (raises fb::Error when the
    // store cannot be opened).
    TFrmPsCapturaInventario();
    // After the screen's setupUi: its header controls on the document's
    // header, checked with verificar, and its line grid over Modelo(), with
    // the shared keys, cell exit and popup (the screen's items first, then
    // the sort items).
    void Enlazar(TEncabezadoInventario& doc, const TEncabezadoCaptura::TControles& controles,
                 TEncabezadoCaptura::TVerificacion verificar);
    void EnlazarGrilla(datos::TDBCaptura* grilla, QMenu* popup);
    datos::TModeloDataSet& Modelo() { return modelo_; }

    // What the shared steps ask of the screen.
    virtual bool LineaConProducto() const = 0;
    virtual void EliminarLinea() = 0;
    virtual void TerminarDocumento() = 0;
    virtual void SalidaCelda(datos::TDBCaptura& g, bool& aceptar) = 0;
    // The focused line or the totals changed.
    virtual void MostrarLinea() {}
    // The buttons of the "press Enter" information.
    virtual quint16 BotonesSalirEdicion() const { return mbOK; }
    // The keys the shared ones leave; by default Up and Down do nothing in
    // the quantity and price columns while either is zero.
    virtual void TeclaPropia(const QString& campo, int& tecla, Qt::KeyboardModifiers mods);

    // The field of the grid's selected column.
    QString CampoActual() const;
    // The picker's choice begins: the name cell's editor lets its search
    // text go (it takes the chosen name). False when there is nothing to
    // copy into (no picker, or the lines not open).
    bool SoltarNombreBuscado();
    // Finishing: the shortage list shown modally (over the busy cursor); the
    // question of a number found taken (true for Yes); an error (a held row
    // said as such); the document printed, its errors shown.
    void MostrarFaltantes(const QList<TArticuloSinExistencia>& faltantes);
    bool PreguntarConsecutivoEnUso();
    void MostrarError(const plataforma::Error& e);
    void Imprimir(const QString& numero, const QDate& fecha);
    void closeEvent(QCloseEvent* evento) override;

    TTransaccionPantalla datos_;
    std::unique_ptr<TEncabezadoCaptura> encabezado_;
    TAlmacenInventario almacen_;
    bool costos_ = true;
    QString busqueda_;

private:
    void TeclaGrilla(datos::TDBCaptura& g, int& tecla, Qt::KeyboardModifiers mods);

    datos::TModeloDataSet modelo_;
    datos::TDBCaptura* grilla_ = nullptr;
    TItemsOrden orden_;
};
