#pragma once
// TFrmPsCapturaDocumentos: the inventory entry (option 1266, "Entradas") and
// exit (option 1267, "Salidas") capture screen, and the modification of a
// stored entry (CrearModificacion, from the document maintenance). The
// header (type, consecutive, date, concept) fixes the document; the grid
// ViewCaptura captures its lines; Enter on an empty name cell finishes it:
// stored, priced and printed. The document itself is TCapturaDocumentos
// (backoffice/inventory/CapturaDocumentos.h); the screen works in a
// transaction of its own, which it commits only as the document is stored.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "common/ModeloDataSet.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;

namespace datos {
class TDBCaptura;
}
namespace Ui {
class TFrmPsCapturaDocumentos;
}

class TFrmPsCapturaDocumentos : public QWidget {
    Q_OBJECT
public:
    // A new document in the direction of OpcionSeleccionada (1267 an exit,
    // any other an entry). A store that cannot be read shows its error and
    // leaves the screen closed to input.
    TFrmPsCapturaDocumentos();
    ~TFrmPsCapturaDocumentos() override;

    // The screen on a stored entry, shown in padre's frame (the main
    // window's MDI area when padre is null and the frame exists): its lines
    // loaded, type, consecutive and date fixed. Null when it cannot be read
    // (the error shown).
    static TFrmPsCapturaDocumentos* CrearModificacion(QWidget* padre, Moneda valor, const QDate& fecha,
                                                      const QString& concepto, const QString& documento,
                                                      bool modificar = true);

    TCapturaDocumentos& Documento() { return doc_; }
    TTransaccionPantalla& Datos() { return datos_; }

    QComboBox* CmbTipo() const;
    QLineEdit* EdtConsecutivo() const;
    QDateEdit* EdtFecha() const;
    QLineEdit* EdtConcepto() const;
    QLabel* LblNombreTipo() const;
    QLabel* LblClase() const;
    datos::TDBCaptura* ViewCaptura() const;
    QLabel* LblTotalArticulos() const;
    QMenu* PopMnuEntradas() const { return popup_; }
    QAction* MnuEnviarLibreria() const { return mnuEnviar_; }
    QAction* MnuLlamarLibreria() const { return mnuLlamar_; }
    QAction* MnuPrecioVenta() const { return mnuPrecio_; }
    QAction* MnuVerificarProveedor() const { return mnuVerificar_; }
    QAction* MnuOrdenarNombre() const { return ordenNombre_; }
    QAction* MnuOrdenarReferencia() const { return ordenReferencia_; }
    QAction* MnuOrdenarCodigoBarras() const { return ordenBarras_; }
    // The sort item that matches the search column, checked.
    void MarcarOrden(const QString& campo);
    // Whether the cost and price columns are shown to this user.
    bool CostosVisibles() const { return costos_; }

    // The header's steps (what its keys and focus changes run;
    // TEncabezadoCaptura holds them).
    TEncabezadoCaptura& Encabezado() { return *encabezado_; }
    void TipoElegido(int indice);
    bool SalirConsecutivo() { return encabezado_->SalirConsecutivo(); }
    [[nodiscard]] bool ValidarContraFechaInicial(const QDate& fecha) {
        return encabezado_->ValidarContraFechaInicial(fecha);
    }
    bool SalirFecha() { return encabezado_->SalirFecha(); }
    void EntrarLineas();
    // DocumentoRegistrado on the header's number: true when taken (shown).
    bool DocumentoRegistrado() { return encabezado_->DocumentoRegistrado(); }

    // The line steps.
    void BuscarProducto(const QString& campo, const QString& texto = {});
    void MostrarLista();
    void EliminarLinea();
    void TerminarDocumento();
    void SalirCaptura();

public slots:
    // The picker's choice into the current line.
    void CopiarDatos();

signals:
    void Cerrado();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    TFrmPsCapturaDocumentos(bool entrada, bool modificacion);
    void Iniciar();
    void Columnas();
    void Cerrar();
    void TeclaGrilla(datos::TDBCaptura& g, int& tecla, Qt::KeyboardModifiers mods);
    void SalidaCelda(datos::TDBCaptura& g, bool& aceptar);
    void MostrarTotales();
    void Pendiente(const QString& clase, const QString& titulo);
    QString CampoActual() const;

    std::unique_ptr<Ui::TFrmPsCapturaDocumentos> ui_;
    TTransaccionPantalla datos_;
    TCapturaDocumentos doc_;
    datos::TModeloDataSet modelo_;
    std::unique_ptr<TEncabezadoCaptura> encabezado_;
    TAlmacenInventario almacen_;
    bool modificacion_;
    bool costos_ = true;
    bool mostrado_ = false;
    QString busqueda_;
    QMenu* popup_ = nullptr;
    QAction* mnuEnviar_ = nullptr;
    QAction* mnuLlamar_ = nullptr;
    QAction* mnuPrecio_ = nullptr;
    QAction* mnuVerificar_ = nullptr;
    QAction* ordenNombre_ = nullptr;
    QAction* ordenReferencia_ = nullptr;
    QAction* ordenBarras_ = nullptr;
};

// The entry and exit capture screen made last (null when none is open).
extern QPointer<TFrmPsCapturaDocumentos> FrmPsCapturaDocumentos;
