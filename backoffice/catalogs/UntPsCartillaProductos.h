#pragma once
// The products and kits catalog (PRODUCTO): TFrmPsCartillaProductos
// ("Productos", sorted by name, printed "Cartilla de productos"), its
// six-sheet detail TFrmPsDetalleCartillaProductos and the kit-input picker
// TFrmPsLstProductosKit ("Lista de insumos para el KIT").
//
// The list repairs the nulls of six PRODUCTO columns as it is made, needs
// classifications and units, shows the reference, rate, VAT flag, type,
// billing flag and barcode only when the user asks for them (the column
// chooser on the grid's titles) and commits the screen's work as it closes.
// A product with inventory movements cannot be deleted; one without takes
// its stock balances with it.
//
// The detail keeps the package unit (CANTIDADXUNIDAD_EMPAQUE) and the
// inputs of a kit (KIT_PLANTILLA), which are written as soon as they are
// edited, in the screen's transaction; "Cancelar" rolls the screen's work
// back. The photo (FOTO), which the till takes, is never written from here.
// The picker inserts the ticked products as inputs in a transaction of its
// own: all of them or, on an error, none, the picker staying open.
#include "backoffice/catalogs/FacturacionProductos.h"
#include "backoffice/catalogs/Productos.h"
#include "backoffice/catalogs/UntPsCartilla.h"

#include <QDialog>

#include <array>
#include <memory>

namespace Ui {
class TFrmPsDetalleCartillaProductos;
class TFrmPsLstProductosKit;
}  // namespace Ui

namespace datos {
class TDBLista;
}

class TFrmPsCartillaProductos : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaProductos(QWidget* padre = nullptr);
    ~TFrmPsCartillaProductos() override;

    // "Ajustar columnas": every column as wide as its content.
    QAction* MnuAjustarColumnas() const { return mnuAjustar_; }
    void MnuAjustarColumnasClick();
    // The grid's titles offer the column chooser; this shows or hides one.
    void MostrarColumna(const QString& campo, bool visible);
    // The bulk e-invoicing items: an empty standard list gives its message and
    // no form; after OK the product table is read again.
    QAction* MnuFel(facturacion::TCambioFel cambio) const { return mnuFel_[size_t(cambio)]; }
    void MnuFelClick(facturacion::TCambioFel cambio);

protected:
    QString Prerrequisitos() override;
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    void AgregarOpciones(QMenu& menu) override;
    bool PuedeBorrar() override;
    void BorrarDependientes() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void MenuColumnas(const QPoint& punto);

    QAction* mnuAjustar_ = nullptr;
    std::array<QAction*, 5> mnuFel_{};
    QHash<qint64, QString> unidades_;
};

class TFrmPsDetalleCartillaProductos : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaProductos(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaProductos() override;
    Ui::TFrmPsDetalleCartillaProductos& Controles() { return *ui_; }
    TEmpaqueProducto& Empaque() { return empaque_; }
    TInsumosKit& Insumos() { return insumos_; }
    QAction* MnuAgregarInsumos() const { return mnuAgregar_; }

    // The unit editor was left: a stored code and unit turn the screen into
    // modifying that product.
    void UnidadExit();
    // The barcode editor was left: a barcode another product holds is refused.
    void CodigoBarrasExit();
    // The classification tree was left: the rate and accounts it gives.
    void ClasificacionExit();
    // "Maneja unidad de empaque" chosen by the user.
    void UtilizaEmpaqueChange();
    // "Clase impuesto consumo" chosen.
    void ClaseConsumoChange();
    // The sheet changed: the guard, the package row, the characteristics,
    // the kit inputs.
    void PagDetalleChange(int indice);
    // "Agregar Insumos": the picker on the kit (posted and committed first
    // when it is new).
    void MnuAgregarInsumosClick();
    // Delete in the inputs' grid: the input under the cursor after a question.
    void BorrarInsumo();

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool ValidarAceptar() override;
    void GrabarLaterales() override;
    bool CancelarDeshace() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    class Seguimiento;
    void LlenarArbol();
    void MostrarClasificacion();
    // The package editors enabled as UTILIZA_EMPAQUE stands.
    void HabilitarEmpaque();
    bool BloqueoMovimientos();
    void AbrirInsumos();
    void MostrarTotalInsumos();
    void ReglasNumericas();
    // Keys of a kit input's cell editor, before the delegate's; true: used.
    bool TeclaCeldaInsumo(QObject* editor, QEvent* evento);

    std::unique_ptr<Ui::TFrmPsDetalleCartillaProductos> ui_;
    std::unique_ptr<Seguimiento> seguimiento_;
    TEmpaqueProducto empaque_;
    TInsumosKit insumos_;
    datos::TEnlaceEditores enlaceEmpaque_;
    datos::TModeloDataSet modeloInsumos_;
    datos::TClientDataSet unidades_, gtin_;
    QAction* mnuAgregar_ = nullptr;
    bool caracteristicasLeidas_ = false;
    bool mostrandoArbol_ = false;
    QObject* enfocadoPorClic_ = nullptr;  // the list box the last click gave the focus to
};

class TFrmPsLstProductosKit : public QDialog {
    Q_OBJECT
public:
    // The candidates of the kit, read in tr (the list's transaction).
    TFrmPsLstProductosKit(fb::Transaction& tr, const QVariant& codigoKit, const QVariant& subcodigoKit,
                          QWidget* padre = nullptr);
    ~TFrmPsLstProductosKit() override;

    TCandidatosKit& Candidatos() { return candidatos_; }
    datos::TDBLista* Grilla() const;
    // Ticks or unticks the candidate under the cursor.
    void Marcar();
    // Inserts the ticked ones and closes with OK; an error is shown and the
    // picker stays open.
    void BtnAceptarClick();

private:
    std::unique_ptr<Ui::TFrmPsLstProductosKit> ui_;
    TCandidatosKit candidatos_;
    QVariant codigoKit_, subcodigoKit_;
};
