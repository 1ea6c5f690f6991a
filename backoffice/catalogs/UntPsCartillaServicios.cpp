/*
 * Builds the services list and the tabbed form that edits one of its rows. The list supplies its
 * columns, the display text of a null rate, the sales check that can block a deletion, and the
 * detail form itself. The detail's constructor creates the widgets, binds them to fields of the
 * table and only then adds the entry rules: required fields, entry order, digit filters and
 * numeric checks. The refusal texts it shows are constants from the header.
 */
#include "backoffice/catalogs/UntPsCartillaServicios.h"

#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleCartillaServicios.h"

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaServicios::TFrmPsCartillaServicios(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Servicio, QStringLiteral("Servicios"), QStringLiteral("Cartilla de servicios"),
                     padre) {
    // Called from this constructor and not the base one, because a virtual call made while the
    // base is being built would not reach this class's overrides.
    Iniciar();
}

std::vector<datos::TColumna> TFrmPsCartillaServicios::Columnas() {
    return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 80),
            Columna(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 360)};
}

void TFrmPsCartillaServicios::PrepararTabla() {
    // A null rate reads "Excluido" when shown but is empty when edited, so the word never reaches
    // the editor as if it were a value. A stored 0 is not null and goes through TextoDe, which
    // keeps it apart from "Excluido".
    Tabla().FieldByName(QStringLiteral("TARIFA_IVA")).OnGetText = [](datos::TField& f, QString& texto, bool mostrar) {
        if (mostrar && f.IsNull())
            texto = QStringLiteral("Excluido");
        else
            texto = f.IsNull() ? QString() : f.TextoDe(f.Value());
    };
}

bool TFrmPsCartillaServicios::PuedeBorrar() {
    // The class and SUBCODIGO conditions keep lines of other concepts with the same code from
    // blocking the deletion. COUNT returns a row even with no sales, so the result is then 0.
    const QVariant ventas =
        fb::Valor(Tabla().Transaccion(),
                  QStringLiteral("SELECT COUNT(*) REGISTROS FROM RESUMEND "
                                 "WHERE CODIGO_CONCEPTO = :CODIGO AND SUBCODIGO = 0 AND CLASE_CONCEPTO = 2"),
                  {{QStringLiteral("CODIGO"), Tabla().FieldByName(QStringLiteral("CODIGO")).Value()}});
    if (ventas.toInt() > 0) {
        MensajeDlg(kServicioConMovimiento, {}, mtError, mbOK);
        return false;
    }
    return true;
}

TFrmPsDetalleCartilla* TFrmPsCartillaServicios::CrearDetalle() { return new TFrmPsDetalleCartillaServicios(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaServicios::TFrmPsDetalleCartillaServicios(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaServicios>()) {
    // Creates the widgets; the pointers in ui_ are not usable before this, so it must stay ahead
    // of every binding and rule below.
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.EdtCodigo, "CODIGO"},
        {u.EdtNombre, "NOMBRE"},
        {u.EdtCodigoBarras, "CODIGO_BARRAS"},
        {u.EdtPrecio, "PRECIO_UNITARIO"},
        {u.EdtTarifa, "TARIFA_IVA"},
        {u.EdtCuentaVenta, "CUENTA_VENTA"},
        {u.EdtCuentaDescuento, "CUENTA_DESCUENTO"},
        {u.EdtCuentaIva, "CUENTA_IVA"},
        {u.EdtCuentaVentaNiif, "CUENTA_VENTA_NIIF"},
        {u.EdtCuentaDescuentoNiif, "CUENTA_DESCUENTO_NIIF"},
        {u.EdtCuentaIvaNiif, "CUENTA_IVA_NIIF"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));
    Enlace().Casilla(u.ChkCambiarPrecio, QStringLiteral("CAMBIAR_PRECIO"));
    // The stored values and the shown texts pair by position, "S" with "Si" and "N" with "No", so
    // both lists must change together.
    u.CmbIvaIncluido->Properties().SetItems({QStringLiteral("S"), QStringLiteral("N")});
    u.CmbIvaIncluido->Properties().SetItemsLista({QStringLiteral("Si"), QStringLiteral("No")});
    u.CmbIvaIncluido->SetDataBinding(&t, QStringLiteral("IVA_INCLUIDO"));

    LlenarRetenciones(t, u.CmbRetefuente, u.CmbReteiva, u.CmbReteica);

    // The e-invoicing standards.
    u.CmbProductType->Properties().SetItems(
        {QStringLiteral("999"), QStringLiteral("001"), QStringLiteral("010"), QStringLiteral("020")});
    u.CmbProductType->Properties().SetItemsLista({QStringLiteral("Estándar de Adopción del Contribuyente"),
                                                  QStringLiteral("UNSPSC"), QStringLiteral("GTIN"),
                                                  QStringLiteral("Partidas Arancelarias")});
    u.CmbProductType->SetDataBinding(&t, QStringLiteral("PRODUCT_TYPE"));
    TDMGlobal& modulo = DMGlobal();
    const std::tuple<datos::TcxMaDBComboBox*, datos::TClientDataSet&, const char*> listas[] = {
        {u.CmbCodeUnit, modulo.QryUQuantity(), "CODE_UNIT"},
        {u.CmbCodeUnspsc, modulo.QryUnspsc(), "CODE_UNSPSC"},
        {u.CmbCodeGtin, modulo.QryGtin(), "CODE_GTIN"},
        {u.CmbCodeTariffHeading, modulo.QryTHeading(), "CODE_TARIFF_HEADING"},
    };
    // The key column is taken by position, so the first field of each of these lists must stay the
    // code that the service row stores.
    for (const auto& [combo, lista, campo] : listas)
        LlenarCombo(combo, lista, lista.Fields(0).FieldName(), QStringLiteral("CODE_DESC"), t, QLatin1String(campo));

    // The entry rules.
    Requeridos({u.EdtCodigo, u.EdtNombre});
    // Each of these inputs comes after the name and the code in the entry order.
    for (QWidget* w : std::initializer_list<QWidget*>{u.EdtCodigoBarras, u.EdtPrecio, u.EdtTarifa, u.CmbIvaIncluido,
                                                      u.ChkCambiarPrecio})
        CadenaEntrada(w, {u.EdtNombre, u.EdtCodigo});
    ProtegerPestanas(u.PagDetalle, {u.EdtNombre});
    for (QLineEdit* e : {u.EdtPrecio, u.EdtTarifa, u.EdtCuentaVenta, u.EdtCuentaDescuento, u.EdtCuentaIva,
                         u.EdtCuentaVentaNiif, u.EdtCuentaDescuentoNiif, u.EdtCuentaIvaNiif})
        SoloDigitos(e);
    // An empty rate is stored null and shown "Excluido".
    TReglaNumerica tarifa = ReglaPorcentaje(kTarifaSuperior, kTarifaNegativa, TReglaNumerica().vacio);
    tarifa.vacioNulo = true;
    ValidarNumerico(u.EdtTarifa, tarifa);
    // A price (NUMERIC(15,6)) pasted below 0 or past its column is refused.
    ValidarNumerico(u.EdtPrecio, ReglaImporte(6));
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only forward-declares that class.
TFrmPsDetalleCartillaServicios::~TFrmPsDetalleCartillaServicios() = default;

QWidget* TFrmPsDetalleCartillaServicios::PrimerCampo() { return ui_->EdtNombre; }
