#pragma once
// The two screens every catalog of the back office is kept through:
//   - TFrmPsCartilla, the list form (an MDI child): the catalog's table in a
//     read-only grid with incremental search ("No hay información
//     disponible" when empty), Esc closes it, and the popup PumDetalle:
//     "Crear" (Insert), "Modificar" (Enter), "Borrar" (Delete), "Detalle"
//     (Ctrl+D, a read-only detail docked beside the grid that follows its
//     cursor), "Ver como (Excel, txt, html, xml)", "Imprimir", and the
//     catalog's own items after a separator;
//   - TFrmPsDetalleCartilla, the detail form docked into the list in mode 1
//     create, 2 modify or 3 detail (its Tag; 0 once it has closed), with the
//     catalog's editors above "Aceptar" and "Cancelar".
// Each list form owns its transaction and its table instances
// (TTransaccionPantalla): its detail works in the same transaction and on
// the same table instance as its grid, "Aceptar" commits only that screen's
// work, "Cancelar" rolls back only that screen's work (where the catalog
// says so, else it only cancels the row), and closing the list closes only
// its own tables, whatever other screens show.
//
// A catalog supplies only its departures, by overriding the virtual
// functions below. Adding one:
//   1. class TFrmPsCartillaX : public TFrmPsCartilla, whose constructor passes
//      the table, caption and print title to the base and ends with Iniciar();
//      override Columnas() and CrearDetalle(), and as needed Prerrequisitos(),
//      AgregarOpciones(), PuedeBorrar(), BorrarDependientes();
//   2. class TFrmPsDetalleCartillaX : public TFrmPsDetalleCartilla with its own
//      .ui (setupUi on Contenido()), binding its editors with Enlace() and its
//      rules with Requeridos(), CadenaEntrada(), ProtegerPestanas(),
//      SoloDigitos(); override PrimerCampo(), AplicarModo(), ValidarAceptar(),
//      GrabarLaterales(), CancelarDeshace() as needed;
//   3. one RegistrarPantalla line in PantallasBackroom.cpp.
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "common/EnlaceEditores.h"
#include "common/ModeloDataSet.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TFrmPsDetalleCartilla;

namespace Ui {
class TFrmPsCartilla;
class TFrmPsDetalleCartilla;
}  // namespace Ui

// A catalog's "S"/"N" flag and the words its pickers show for it.
inline const QStringList kSiNo = {QStringLiteral("S"), QStringLiteral("N")};
inline const QStringList kSiNoTexto = {QStringLiteral("Si"), QStringLiteral("No")};

// The list forms' grid: read-only rows, one selected whole, the text of an
// empty grid painted in its middle.
class TGrillaCartilla : public QTableView {
    Q_OBJECT
public:
    explicit TGrillaCartilla(QWidget* padre = nullptr);
    QString TextoVacio = QStringLiteral("No hay información disponible");
    // The search by typing of a catalog that knows its order: the row the
    // text typed so far leads to (-1: none); unset, the view's own search.
    std::function<int(const QString&)> BuscarFila;
    void keyboardSearch(const QString& texto) override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QString busqueda_;
    QElapsedTimer tiempoBusqueda_;
};

class TFrmPsCartilla : public QWidget {
    Q_OBJECT
public:
    ~TFrmPsCartilla() override;

    TTransaccionPantalla& Datos() { return *datos_; }
    TTablaBD& Tabla() { return *tabla_; }
    TGrillaCartilla* Grilla() const;
    datos::TModeloDataSet& Modelo() { return modelo_; }
    QMenu* PumDetalle() const { return pumDetalle_; }
    QAction* MnuInsertar() const { return mnuInsertar_; }
    QAction* MnuModificar() const { return mnuModificar_; }
    QAction* MnuBorrar() const { return mnuBorrar_; }
    QAction* MnuDetalle() const { return mnuDetalle_; }
    QAction* MnuExportar() const { return mnuExportar_; }
    QAction* MnuImprimir() const { return mnuImprimir_; }
    const QString& TituloImpresion() const { return tituloImpresion_; }
    // The read-only detail of "Detalle" while it is ticked.
    TFrmPsDetalleCartilla* DetalleAcoplado() const { return detalle_; }
    // The prerequisites failed: the form is closing itself.
    bool Rechazada() const { return rechazada_; }

    // The popup's items.
    void MnuInsertarClick();
    void MnuModificarClick();
    void MnuBorrarClick();
    void MnuDetalleClick();
    void MnuExportarClick();
    void MnuImprimirClick();
    // Enables the items as the grid and "Detalle" stand (also when the popup
    // opens, so the shortcuts follow the same rules).
    void PumDetallePopup();
    // Closes the form (with its MDI window).
    void Cerrar();

protected:
    TFrmPsCartilla(TTablaGlobal tabla, const QString& titulo, const QString& tituloImpresion, QWidget* padre = nullptr);
    // A catalog over a table the data module does not define: tabla with
    // the columns its writes go by (TTransaccionPantalla::Tabla), in the
    // screen's transaction like the others.
    TFrmPsCartilla(const QString& tabla, const QStringList& clave, const QString& titulo,
                   const QString& tituloImpresion, QWidget* padre = nullptr);
    // FormCreate: the derived constructor's last call. Tests the
    // prerequisites (on a missing one the information message and the form
    // closes itself), opens the table and sets the grid's columns.
    void Iniciar();

    // The message of a missing prerequisite ("Debe definir primero ..."); empty
    // when none is missing.
    virtual QString Prerrequisitos() { return {}; }
    virtual std::vector<datos::TColumna> Columnas() = 0;
    // A grid column of a field, its caption and its width in pixels.
    static datos::TColumna Columna(const QString& campo, const QString& titulo, int ancho = 64);
    // Before the table opens: labels, formats, order, the look-up tables.
    virtual void PrepararTabla() {}
    // The catalog's own popup items, after a separator.
    virtual void AgregarOpciones(QMenu& /*menu*/) {}
    // Whether the row under the grid's cursor may be offered for "Borrar".
    virtual bool BorrarHabilitado() { return true; }
    // A catalog that answers "Borrar" on an empty list with a warning: its
    // text (the item then stays enabled on an empty list); empty: "Borrar"
    // needs rows.
    virtual QString MensajeSinRegistros() const { return {}; }
    // The question of "Borrar"; true to go on ("Esta seguro que desea
    // borrar el registro", Yes/No, unless the catalog asks its own).
    virtual bool ConfirmarBorrado();
    // The movement guard of "Borrar": shows its own message and gives false
    // to refuse.
    virtual bool PuedeBorrar() { return true; }
    // Rows that have no meaning without the current one, deleted before it
    // in the screen's transaction.
    virtual void BorrarDependientes() {}
    virtual TFrmPsDetalleCartilla* CrearDetalle() = 0;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    TFrmPsCartilla(const QString& titulo, const QString& tituloImpresion, QWidget* padre);
    QAction* Opcion(const QString& texto, const QKeySequence& atajo, void (TFrmPsCartilla::*accion)());
    void AbrirDetalle(int modo);
    // The table's cursor to the grid's current row (while browsing).
    void SincronizarCursor();

    std::unique_ptr<Ui::TFrmPsCartilla> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    TTablaBD* tabla_ = nullptr;
    datos::TModeloDataSet modelo_;
    QString tituloImpresion_;
    QMenu* pumDetalle_ = nullptr;
    QAction *mnuInsertar_ = nullptr, *mnuModificar_ = nullptr, *mnuBorrar_ = nullptr, *mnuDetalle_ = nullptr,
            *mnuExportar_ = nullptr, *mnuImprimir_ = nullptr;
    QPointer<TFrmPsDetalleCartilla> detalle_;
    bool rechazada_ = false;
};

// Rule 5: what a numeric editor accepts, checked as it is left. A refused
// text shows its message and leaves the fallback in the editor and the field.
struct TReglaNumerica {
    QString vacio = QStringLiteral("El campo solo acepta valores numericos");  // empty or not a number
    QString respaldo = QStringLiteral("0");
    bool vacioNulo = false;  // an empty text is accepted and stored null
    std::optional<double> maximo;
    QString mensajeMayor, respaldoMayor;
    std::optional<double> minimo;
    QString mensajeMenor, respaldoMenor;
};
// Rule 5 on a typed text (trimmed): false when it is refused, with the
// message to show (it may be empty) and the text that stays instead.
bool EvaluarReglaNumerica(const QString& texto, const TReglaNumerica& regla, QString& mensaje, QString& queda);
// A price (NUMERIC(15,2)): 0 up to kPrecioMaximo, below or above it refused
// with kPrecioNegativo or kPrecioMayor and 0 left.
TReglaNumerica ReglaPrecio();
// An amount of a NUMERIC(15,decimales) column: 0 up to its largest value,
// below or above it refused with kValorNegativo or MensajeValorMayor and 0
// left.
TReglaNumerica ReglaImporte(int decimales);

class TFrmPsDetalleCartilla : public QWidget {
    Q_OBJECT
public:
    ~TFrmPsDetalleCartilla() override;

    int Tag() const;
    TFrmPsCartilla& Lista() { return lista_; }
    TTablaBD& Tabla() { return lista_.Tabla(); }
    datos::TEnlaceEditores& Enlace() { return enlace_; }
    QWidget* Contenido() const;
    QPushButton* CxBtnAceptar() const;
    QPushButton* CxBtnCancelar() const;
    QWidget* PnlBotones() const;

    // Validates, writes the side tables, posts the row, commits the screen's
    // transaction and closes; a refusal leaves the form open in its mode.
    void cxBtnAceptarClick();
    // Cancels the row (and rolls the screen's work back when the catalog
    // says so) and closes.
    void cxBtnCancelarClick();
    // Enables "Aceptar" when every required editor holds a text and the
    // catalog's own condition holds.
    void ComprobarRequeridos();

protected:
    explicit TFrmPsDetalleCartilla(TFrmPsCartilla& lista);

    // FormShow by mode: the list combos show their texts; 1 "Aceptar"
    // disabled; 1 and 2 AplicarModo() and the focus to PrimerCampo(); 3
    // everything disabled, the buttons hidden and the focus back to the grid.
    virtual QWidget* PrimerCampo() { return nullptr; }
    // The locks of mode 2 (and what mode 3 shows before it is disabled).
    virtual void AplicarModo() {}
    // "Aceptar"'s checks that need the database or the user; false keeps the
    // form open.
    virtual bool ValidarAceptar() { return true; }
    // Side tables written before the row is posted.
    virtual void GrabarLaterales() {}
    // Whether "Cancelar" rolls back the screen's work.
    virtual bool CancelarDeshace() const { return false; }
    // The catalog's own condition for "Aceptar" besides the required
    // editors (a value that must not be zero).
    virtual bool AceptarPermitido() { return true; }

    // Rule 1: "Aceptar" enabled only while these hold a non-blank text.
    void Requeridos(const std::vector<QWidget*>& editores);
    // Rule 2: entering editor while one of anteriores (looked at in this
    // order) is empty moves the focus to the first empty one.
    void CadenaEntrada(QWidget* editor, const std::vector<QWidget*>& anteriores);
    // Rule 3: leaving the first sheet while one of these is empty goes back.
    void ProtegerPestanas(QTabWidget* pestanas, const std::vector<QWidget*>& requeridos);
    // Only the digits and Backspace (code, account, integer editors).
    void SoloDigitos(QLineEdit* editor);
    // Rule 5 on editor, each time it is left.
    void ValidarNumerico(QLineEdit* editor, const TReglaNumerica& regla);
    // Applies regla to the editor's text now; false when it was refused.
    bool AplicarRegla(QLineEdit* editor, const TReglaNumerica& regla);
    // A percentage: 0 to 100; empty gives vacio and 0, above 100 mensajeMayor
    // and 100, below 0 mensajeNegativo and 0.
    static TReglaNumerica ReglaPorcentaje(
        const QString& mensajeMayor, const QString& mensajeNegativo,
        const QString& vacio = QStringLiteral("En campo solo permite valores numericos"));
    // Rule 4: the key typed belongs to a stored row: the pending row is
    // cancelled, the table moves to that row and puts it into edit, and the
    // form goes on in mode 2. False when no such row exists.
    bool IrAClaveExistente(const QString& campo, const QVariant& valor);
    // Rule 4 in mode 2: the key of the row in edit was changed to another
    // stored row's key: the edit is cancelled and that row goes into edit.
    // False when the key is unchanged or no such row exists.
    bool IrAOtraClave(const QString& campo, const QVariant& valor);
    // Whether an editor (line edit or combo) holds a non-blank text.
    static bool Lleno(const QWidget* editor);

    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormShow();
    void CerrarDetalle();
    // The pending row cancelled and the row of that key put into edit; false
    // (nothing changed) when no stored row has it.
    bool IrAFilaDeClave(const QString& campo, const QVariant& valor);

    std::unique_ptr<Ui::TFrmPsDetalleCartilla> ui_;
    TFrmPsCartilla& lista_;
    datos::TEnlaceEditores enlace_;
    std::vector<QWidget*> requeridos_;
    std::vector<std::pair<QWidget*, std::vector<QWidget*>>> cadenas_;
    std::vector<QWidget*> soloDigitos_;
    bool mostrado_ = false;
    bool cerrando_ = false;
};
