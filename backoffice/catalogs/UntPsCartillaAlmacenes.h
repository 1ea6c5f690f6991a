#pragma once
// The store screen (ALMACEN, option 4231): TFrmPsCartillaAlmacenes ("Cartilla
// de almacenes") and its eight-tab detail TFrmPsDetalleCartillaAlmacenes,
// which keeps the one store row together with the roundings of
// PARAMETROS_GENERALES and the accounts of each payment means
// (ALMACENXMODALIDAD_PAGO). The store row is made when the database is
// installed: the list has no "Crear" and no "Borrar".
//
// Everything the detail writes stays in the screen's transaction until
// "Aceptar" commits it: the store row, the roundings, the account rows that
// each tab change adds for payment means without one, the edited accounts,
// the stock-control log row, the self-withholding rate in IMPUESTOS and the
// deactivation the consecutive dialog may make. "Cancelar" rolls all of it
// back.
//
// Invoice counters (backoffice/catalogs/Consecutivos.h): the POS and sale counters are
// checked as they are left, the quote and layaway counters too; the four
// "Cambiar" buttons open TFrmPsMantenimientoConsecutivos; and "Aceptar"
// refuses, while a shift is open or suspended, any change of a counter, range
// or prefix of the four groups that held a value when the edit began (the
// exits alone did not cover the contingency counters nor a tab left unvisited).
//
// The panel PnlContabilidadLinea of "Cuentas contables" holds the accounting
// exports' settings: the button that opens the sales entry's parameters
// (TFrmPsParamTrasferenciaPosJq) on this screen's PARAMETROS_GENERALES row,
// and the online posting's: "Grabar documentos en Quorvi NIIF" (EN_LINEA "S"
// or "N"), EN_LINEA_ID, EN_LINEA_KEY (the signing key: never shown, a typed
// key replaces the stored one enciphered, an untouched one stays) and
// EN_LINEA_URL (host, port and path prefix, without scheme).
#include "backoffice/catalogs/UntPsCartilla.h"
#include "common/ClientDataSet.h"

namespace Ui {
class TFrmPsDetalleCartillaAlmacenes;
}

class TFrmPsCartillaAlmacenes : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaAlmacenes(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaAlmacenes : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaAlmacenes(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaAlmacenes() override;
    Ui::TFrmPsDetalleCartillaAlmacenes& Controles() { return *ui_; }
    TTablaBD& Parametros();
    // The grid of "Cuentas contables": MODALIDAD_PAGO, DESCRIPCION,
    // CUENTA_CONTABLE, CUENTA_CONTABLE_NIIF of the store's rows.
    datos::TClientDataSet& CdsCuentas() { return cuentas_; }
    // The stock control was switched on and its warning accepted.
    bool ControlExistenciasAceptado() const { return controlAceptado_; }

    // The tab change: the missing account rows and the grid read again.
    void PgAlmacenesChange();
    // The enabled and visible states that follow CONSECUTIVOXPARTES,
    // CONSECUTIVOXPARTESD and ELIMINAR_REGISTRO.
    void CmbConsecutivoxpartesChange();
    void CmbConsecutivoxpartesdChange();
    void CmbEliminarRegistroChange();
    // CONTROL_EXISTENCIA chosen by the user.
    void CmbControlExistenciaChange();
    // "Cambiar" of a group: clase kClasePos / kClaseVenta, contingencia 0 / 1.
    void BtnCambiarClick(int clase, int contingencia);
    void BtnRutaBackupClick();
    // The sales entry's parameters, while the store is modified.
    void BtnParametrosAsientoClick();
    // The counters as they are left.
    void SalirConsecutivoFactura(int clase);
    void SalirConsecutivoCotizacion();
    void SalirConsecutivoSeparacion();

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool ValidarAceptar() override;
    void GrabarLaterales() override;
    bool CancelarDeshace() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    int Almacen();
    bool Editando();
    void LeerCuentas();
    void ListasBusqueda();
    // Puts the field's value of when the edit began back into the editor.
    void Restaurar(QLineEdit* editor, const QString& mensaje);
    // A quote or layaway counter left: a whole number, refused when used.
    void SalirConsecutivoDocumento(QLineEdit* editor, const QString& campo,
                                   bool (*existe)(fb::Transaction&, const QString&), const QString& mensaje);
    void ElegirActividad();

    std::unique_ptr<Ui::TFrmPsDetalleCartillaAlmacenes> ui_;
    datos::TClientDataSet cuentas_;
    datos::TModeloDataSet modeloCuentas_;
    bool controlAceptado_ = false;
    bool bitacoraEscrita_ = false;
    bool leyendoCuentas_ = false;
    bool ciudadPorClic_ = false;
};
