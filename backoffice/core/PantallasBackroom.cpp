// The back office's screens the dispatcher can make. Each screen's own issue
// adds its line here, e.g.
//     RegistrarPantalla(QStringLiteral("TFrmPsCartillaProductos"), [] { return new TFrmPsCartillaProductos; });
#include "backoffice/catalogs/UntCreaFormatoVariables.h"
#include "backoffice/catalogs/UntPsCartillaAlmacenes.h"
#include "backoffice/catalogs/UntPsCartillaCajas.h"
#include "backoffice/catalogs/UntPsCartillaClasificacion.h"
#include "backoffice/catalogs/UntPsCartillaClientes.h"
#include "backoffice/catalogs/UntPsCartillaDirectorio.h"
#include "backoffice/catalogs/UntPsCartillaDocumentos.h"
#include "backoffice/catalogs/UntPsCartillaEntidades.h"
#include "backoffice/catalogs/UntPsCartillaProductos.h"
#include "backoffice/catalogs/UntPsCartillaPromociones.h"
#include "backoffice/catalogs/UntPsCartillaProveedores.h"
#include "backoffice/catalogs/UntPsCartillaServicios.h"
#include "backoffice/catalogs/UntPsCartillaUnidades.h"
#include "backoffice/catalogs/UntPsCartillaUsuarios.h"
#include "backoffice/catalogs/UntPsConfiguraTeclas.h"
#include "backoffice/catalogs/UntPsConfiguracionPantalla.h"
#include "backoffice/catalogs/UntPsEstructuraClasificacion.h"
#include "backoffice/catalogs/UntPsReglasDescuento.h"
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/UntPsInicio.h"
#include "backoffice/einvoicing/UntEInvoicingConfig.h"
#include "backoffice/einvoicing/UntEInvoicingContactData.h"
#include "backoffice/einvoicing/UntEInvoicingScreenReport.h"
#include "backoffice/einvoicing/UntEInvoicingSend.h"
#include "backoffice/einvoicing/UntPsEInvoicingCatalog.h"
#include "backoffice/interchange/UntPsCartillaConceptos.h"
#include "backoffice/interchange/UntPsCartillaImpuestos.h"
#include "backoffice/interchange/UntPsClasificacionTopeUVT.h"
#include "backoffice/interchange/UntPsCreaBaseMovimiento.h"
#include "backoffice/interchange/UntPsCreaBaseTransferencia.h"
#include "backoffice/interchange/UntPsExportacionListas.h"
#include "backoffice/interchange/UntPsExportacionMovDetContabilidad.h"
#include "backoffice/interchange/UntPsExportacionMovimientos.h"
#include "backoffice/interchange/UntPsFechaValorUVT.h"
#include "backoffice/interchange/UntPsImportacionClasificacion.h"
#include "backoffice/interchange/UntPsImportacionClientes.h"
#include "backoffice/interchange/UntPsImportacionEntradaTraslado.h"
#include "backoffice/interchange/UntPsImportacionProductos.h"
#include "backoffice/interchange/UntPsImportacionServicios.h"
#include "backoffice/interchange/UntPsImportacionUsuarios.h"
#include "backoffice/interchange/UntPsSinCajaAdmin.h"
#include "backoffice/interchange/UntPsSinCajaAdminArchivos.h"
#include "backoffice/inventory/UntMailParametros.h"
#include "backoffice/inventory/UntPsAuditoriaInventario.h"
#include "backoffice/inventory/UntPsBorrarAnular.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "backoffice/inventory/UntPsCapturaDocumentosAjusteCosto.h"
#include "backoffice/inventory/UntPsCapturaDocumentosAjusteFisico.h"
#include "backoffice/inventory/UntPsCapturaDocumentosSalidaTraslado.h"
#include "backoffice/inventory/UntPsCodigoBarrasCompuesto.h"
#include "backoffice/inventory/UntPsImportacionInventario.h"
#include "backoffice/inventory/UntPsReafectacion.h"
#include "backoffice/inventory/UntPsReimprimir.h"
#include "backoffice/inventory/UntPsTiquetesProductos.h"
#include "backoffice/prices/UntPsMantenimientoPrecios.h"
#include "backoffice/reports/FrmPsClienteCartera.h"
#include "backoffice/reports/FrmPsConCuaderno.h"
#include "backoffice/reports/FrmPsConModalidadPago.h"
#include "backoffice/reports/FrmPsConPreciosExistencias.h"
#include "backoffice/reports/FrmPsConTotalVentasNueva.h"
#include "backoffice/reports/FrmPsConVentasConceptos.h"
#include "backoffice/reports/FrmPsConVentasPorClasificacion.h"
#include "backoffice/reports/FrmPsConsultaControlEntregas.h"
#include "backoffice/reports/FrmPsConsultaCotizaciones.h"
#include "backoffice/reports/FrmPsConsultaEstadoCartera.h"
#include "backoffice/reports/FrmPsConsultaExistenciasCantidadComprometida.h"
#include "backoffice/reports/FrmPsControlCheques.h"
#include "backoffice/reports/FrmPsEntradaAbonoCuaderno.h"
#include "backoffice/reports/FrmPsInConsultaGlobal.h"
#include "backoffice/reports/FrmPsInConsultaMovimiento.h"
#include "backoffice/reports/FrmPsInConsultaTopes.h"
#include "backoffice/reports/FrmPsManFacturasEspera.h"
#include "backoffice/reports/FrmPsResumenNegocio.h"
#include "backoffice/reports/FrmPsRevisarAjustarCartera.h"
#include "backoffice/reports/FrmPsVeConsultaTransacciones.h"
#include "backoffice/reports/UntPsListaConceptos.h"
#include "backoffice/reports/UntPsReportes.h"
#include "backoffice/shifts/UntPsCartillaTurnos.h"
#include "backoffice/shifts/UntPsEntradaArqueoCaja.h"
#include "backoffice/shifts/UntPsProgramacionTurnos.h"
#include "printing/UntEditorFormas.h"

// Registers a factory under the class name of every screen the menu can open, and makes no screen
// itself: each lambda runs when the dispatcher asks for its form and then returns a new object.
// The names are the same texts that the Clase column of TablaOpciones holds in
// backoffice/core/MenuPrincipal.cpp, so a new screen needs a line here and a row there. Whether a
// form is modal, needs products or wants the frame maximised is told by that row and not here.
// Repeated calls do nothing, as a static flag remembers the first.
void RegistrarPantallasBackroom() {
    static bool registradas = false;
    if (registradas)
        return;
    // Set before the first registration, so that a call made while the list is being filled would
    // return at once as well.
    registradas = true;
    // The menu maximised the main window for the layout designer; it goes
    // back to its normal size when the designer closes.
    RegistrarPantalla(QStringLiteral("TFrmEditorFormas"), [] {
        // Kept in a variable, unlike in the other factories, because the signal has to be
        // connected before the form is handed over.
        auto* f = new TFrmEditorFormas;
        // The form is the sender, so Qt drops the connection when the form is destroyed. The inner
        // lambda captures nothing and so holds no pointer to a form that may be gone.
        QObject::connect(f, &TFrmEditorFormas::Cerrado, [] {
            // The global is read when the designer closes, not when the screen is registered or
            // made, so the frame may be created after this function has run; a null frame is
            // skipped. This is the counterpart of option 5241, the one row of TablaOpciones with
            // MaximizarMarco set.
            if (FrmPsInicio)
                FrmPsInicio->showNormal();
        });
        // No parent is given here, so the form's lifetime is up to whoever called the factory.
        return f;
    });
    // The compiler checks the class after new but not the text before it. When a form class is
    // renamed, the text here and the one in TablaOpciones have to be changed together, or option
    // 1232 would name a screen that is not registered.
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaServicios"), [] { return new TFrmPsCartillaServicios; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaUnidades"), [] { return new TFrmPsCartillaUnidades; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaClasificacion"), [] { return new TFrmPsCartillaClasificacion; });
    RegistrarPantalla(QStringLiteral("TFrmPsEstructuraClasificacion"),
                      [] { return new TFrmPsEstructuraClasificacion; });
    // The order of the registrations follows neither the option numbers nor the modules, and
    // nothing in this function depends on it. This screen is option 4234, the next one 5240.
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaTurnos"), [] { return new TFrmPsCartillaTurnos; });
    RegistrarPantalla(QStringLiteral("TFrmPsProgramacionTurnos"), [] { return new TFrmPsProgramacionTurnos; });
    RegistrarPantalla(QStringLiteral("TFrmPsEntradaArqueoCaja"), [] { return new TFrmPsEntradaArqueoCaja; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaUsuarios"), [] { return new TFrmPsCartillaUsuarios; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaAlmacenes"), [] { return new TFrmPsCartillaAlmacenes; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaClientes"), [] { return new TFrmPsCartillaClientes; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaProveedores"), [] { return new TFrmPsCartillaProveedores; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaEntidades"), [] { return new TFrmPsCartillaEntidades; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaProductos"), [] { return new TFrmPsCartillaProductos; });
    RegistrarPantalla(QStringLiteral("TFrmPsConfiguraTeclas"), [] { return new TFrmPsConfiguraTeclas; });
    RegistrarPantalla(QStringLiteral("TFrmPsReglasDescuento"), [] { return new TFrmPsReglasDescuento; });
    // This name has no Ps after TFrm, like those of the layout designer, the mail parameters and
    // most of the e-invoicing forms. The text has to follow the class exactly, not the commoner
    // pattern.
    RegistrarPantalla(QStringLiteral("TFrmCreaFormatoVariables"), [] { return new TFrmCreaFormatoVariables; });
    RegistrarPantalla(QStringLiteral("TFrmPsEntradaConfiguracionPantalla"),
                      [] { return new TFrmPsEntradaConfiguracionPantalla; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaCajas"), [] { return new TFrmPsCartillaCajas; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaDocumentos"), [] { return new TFrmPsCartillaDocumentos; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaDirectorio"), [] { return new TFrmPsCartillaDirectorio; });
    // Articles (1241) and services (1242) have a class each, so these two forms need not look at
    // OpcionSeleccionada to know which prices they are for.
    RegistrarPantalla(QStringLiteral("TFrmPsMantenimientoPrecioArticulos"),
                      [] { return new TFrmPsMantenimientoPrecioArticulos; });
    RegistrarPantalla(QStringLiteral("TFrmPsMantenimientoPrecioServicios"),
                      [] { return new TFrmPsMantenimientoPrecioServicios; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaPromociones"), [] { return new TFrmPsCartillaPromociones; });
    // One registration serves options 1266 and 1267. The factory takes no argument, so the form
    // learns which of them was chosen from OpcionSeleccionada, which must hold the new number
    // before the factory runs.
    RegistrarPantalla(QStringLiteral("TFrmPsCapturaDocumentos"), [] { return new TFrmPsCapturaDocumentos; });
    // The physical adjustment (1268), the transfer output (1271) and the cost adjustment (1269)
    // have classes of their own, one option each. Their rows, like those of 1266 and 1267, are
    // refused while the store has no products.
    RegistrarPantalla(QStringLiteral("TFrmPsCapturaDocumentosAjusteFisico"),
                      [] { return new TFrmPsCapturaDocumentosAjusteFisico; });
    RegistrarPantalla(QStringLiteral("TFrmPsCapturaDocumentosSalidaTraslado"),
                      [] { return new TFrmPsCapturaDocumentosSalidaTraslado; });
    RegistrarPantalla(QStringLiteral("TFrmPsCapturaDocumentosAjusteCosto"),
                      [] { return new TFrmPsCapturaDocumentosAjusteCosto; });
    // Option 1245 is shown as a modal dialog, yet its factory is like the others: the Modal flag
    // of its row decides that, so changing it needs no change here.
    RegistrarPantalla(QStringLiteral("TFrmPsReafectacion"), [] { return new TFrmPsReafectacion; });
    // Options 1257 to 1260, the entries and the three physical adjustment imports, are given to
    // part 10 in the table, with the inventory documents, and not to part 12 like the other
    // imports.
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionEntradas"), [] { return new TFrmPsImportacionEntradas; });
    // Unlike the entries import above, this one (1272) belongs to part 12 and is refused without
    // products.
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionEntradaTraslado"),
                      [] { return new TFrmPsImportacionEntradaTraslado; });
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionAjusteFisico"),
                      [] { return new TFrmPsImportacionAjusteFisico; });
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionAjusteFisicoAutomatica"),
                      [] { return new TFrmPsImportacionAjusteFisicoAutomatica; });
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionAjusteFisicoXCodBarras"),
                      [] { return new TFrmPsImportacionAjusteFisicoXCodBarras; });
    RegistrarPantalla(QStringLiteral("TFrmPsCodigoBarrasCompuesto"), [] { return new TFrmPsCodigoBarrasCompuesto; });
    RegistrarPantalla(QStringLiteral("TFrmPsTiquetesProductos"), [] { return new TFrmPsTiquetesProductos; });
    // Ten rows of TablaOpciones share this class: 351 to 356, 1249 and 1251 to 1253. As with the
    // document capture, the form reads OpcionSeleccionada as it is created, so a new report option
    // needs a row in the table but no further line here. Of the ten only 1252 asks for products.
    RegistrarPantalla(QStringLiteral("TFrmPsReportes"), [] { return new TFrmPsReportes; });
    RegistrarPantalla(QStringLiteral("TFrmPsConModalidadPago"), [] { return new TFrmPsConModalidadPago; });
    RegistrarPantalla(QStringLiteral("TFrmPsConTotalVentasNueva"), [] { return new TFrmPsConTotalVentasNueva; });
    RegistrarPantalla(QStringLiteral("TFrmPsConVentasConceptos"), [] { return new TFrmPsConVentasConceptos; });
    RegistrarPantalla(QStringLiteral("TFrmPsConVentasPorClasificacion"),
                      [] { return new TFrmPsConVentasPorClasificacion; });
    RegistrarPantalla(QStringLiteral("TFrmPsListaConceptos"), [] { return new TFrmPsListaConceptos; });
    // The five e-invoicing screens are options 6201 to 6205, the only rows of part 13. Their
    // module 6200 has no button of its own and shows under 5200.
    RegistrarPantalla(QStringLiteral("TFrmEInvoicingConfig"), [] { return new TFrmEInvoicingConfig; });
    RegistrarPantalla(QStringLiteral("TFrmEInvoicingSend"), [] { return new TFrmEInvoicingSend; });
    RegistrarPantalla(QStringLiteral("TFrmEInvoicingScreenReport"), [] { return new TFrmEInvoicingScreenReport; });
    RegistrarPantalla(QStringLiteral("TFrmEInvoicingContactData"), [] { return new TFrmEInvoicingContactData; });
    RegistrarPantalla(QStringLiteral("TFrmPsEInvoicingCatalog"), [] { return new TFrmPsEInvoicingCatalog; });
    RegistrarPantalla(QStringLiteral("TFrmPsInConsultaGlobal"), [] { return new TFrmPsInConsultaGlobal; });
    // Option 1239 is refused without products, while its neighbours 1237 and 1238 open even with
    // an empty product table.
    RegistrarPantalla(QStringLiteral("TFrmPsInConsultaTopes"), [] { return new TFrmPsInConsultaTopes; });
    RegistrarPantalla(QStringLiteral("TFrmPsInConsultaMovimiento"), [] { return new TFrmPsInConsultaMovimiento; });
    RegistrarPantalla(QStringLiteral("TFrmPsConPreciosExistencias"), [] { return new TFrmPsConPreciosExistencias; });
    RegistrarPantalla(QStringLiteral("TFrmPsConsultaExistenciasCantidadComprometida"),
                      [] { return new TFrmPsConsultaExistenciasCantidadComprometida; });
    RegistrarPantalla(QStringLiteral("TFrmPsResumenNegocio"), [] { return new TFrmPsResumenNegocio; });
    RegistrarPantalla(QStringLiteral("TFrmPsControlCheques"), [] { return new TFrmPsControlCheques; });
    // The taxes (5243) and the concepts below (4238) are catalogs by name, but the table gives
    // them to part 12 and not to part 9, where most of the Cartilla screens are.
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaImpuestos"), [] { return new TFrmPsCartillaImpuestos; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaConceptos"), [] { return new TFrmPsCartillaConceptos; });
    // This screen (1273) and the next (1274) sit in the products module and both require products.
    RegistrarPantalla(QStringLiteral("TFrmPsClasificacionTopeUVT"), [] { return new TFrmPsClasificacionTopeUVT; });
    RegistrarPantalla(QStringLiteral("TFrmPsFechaValorUVT"), [] { return new TFrmPsFechaValorUVT; });
    // Option 5246 is, with 1245, one of the two rows shown as a modal dialog.
    RegistrarPantalla(QStringLiteral("TFrmMailParametros"), [] { return new TFrmMailParametros; });
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionProductos"), [] { return new TFrmPsExportacionProductos; });
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionServicios"), [] { return new TFrmPsExportacionServicios; });
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionClasificacion"),
                      [] { return new TFrmPsExportacionClasificacion; });
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionClientes"), [] { return new TFrmPsExportacionClientes; });
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionUsuarios"), [] { return new TFrmPsExportacionUsuarios; });
    // The four accounting exports, options 5231 to 5234, are separate classes whose names differ
    // only in the middle: Mov, MovInv, MovCli and MovDet. A mix-up between text and class would
    // still compile and open the wrong export, so compare the two when editing.
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionMovContabilidad"),
                      [] { return new TFrmPsExportacionMovContabilidad; });
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionMovInvContabilidad"),
                      [] { return new TFrmPsExportacionMovInvContabilidad; });
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionMovCliContabilidad"),
                      [] { return new TFrmPsExportacionMovCliContabilidad; });
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionMovDetContabilidad"),
                      [] { return new TFrmPsExportacionMovDetContabilidad; });
    // The movement exports of inventory (1264) and sales (1265) stand under the products module,
    // apart from the accounting exports of 5231 to 5234.
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionMovInventario"),
                      [] { return new TFrmPsExportacionMovInventario; });
    RegistrarPantalla(QStringLiteral("TFrmPsExportacionMovVentas"), [] { return new TFrmPsExportacionMovVentas; });
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionClasificacion"),
                      [] { return new TFrmPsImportacionClasificacion; });
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionProductos"), [] { return new TFrmPsImportacionProductos; });
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionServicios"), [] { return new TFrmPsImportacionServicios; });
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionClientes"), [] { return new TFrmPsImportacionClientes; });
    RegistrarPantalla(QStringLiteral("TFrmPsImportacionUsuarios"), [] { return new TFrmPsImportacionUsuarios; });
    // The customer form is option 2234 and the one ending in Prov is 3233. Both show under the
    // customers button, because ModulosDeBoton joins 3200 to 2200.
    RegistrarPantalla(QStringLiteral("TFrmPsConCuaderno"), [] { return new TFrmPsConCuaderno; });
    RegistrarPantalla(QStringLiteral("TFrmPsConCuadernoProv"), [] { return new TFrmPsConCuadernoProv; });
    RegistrarPantalla(QStringLiteral("TFrmPsEntradaAbonoCuaderno"), [] { return new TFrmPsEntradaAbonoCuaderno; });
    // Only the final P tells this name from the one before it: 2233 opens the form without it,
    // 3232 the form with it.
    RegistrarPantalla(QStringLiteral("TFrmPsEntradaAbonoCuadernoP"), [] { return new TFrmPsEntradaAbonoCuadernoP; });
    RegistrarPantalla(QStringLiteral("TFrmPsClienteCartera"), [] { return new TFrmPsClienteCartera; });
    RegistrarPantalla(QStringLiteral("TFrmPsConsultaEstadoCartera"), [] { return new TFrmPsConsultaEstadoCartera; });
    // Option 7201, the one row numbered in module 7200, which shows under the button for 5200.
    RegistrarPantalla(QStringLiteral("TFrmPsRevisarAjustarCartera"), [] { return new TFrmPsRevisarAjustarCartera; });
    RegistrarPantalla(QStringLiteral("TFrmPsBorrarAnular"), [] { return new TFrmPsBorrarAnular; });
    RegistrarPantalla(QStringLiteral("TFrmPsReimprimir"), [] { return new TFrmPsReimprimir; });
    RegistrarPantalla(QStringLiteral("TFrmPsAuditoriaDocInventario"), [] { return new TFrmPsAuditoriaDocInventario; });
    RegistrarPantalla(QStringLiteral("TFrmPsAuditoriaExistencias"), [] { return new TFrmPsAuditoriaExistencias; });
    RegistrarPantalla(QStringLiteral("TFrmPsVeConsultaTransacciones"),
                      [] { return new TFrmPsVeConsultaTransacciones; });
    RegistrarPantalla(QStringLiteral("TFrmPsConsultaCotizaciones"), [] { return new TFrmPsConsultaCotizaciones; });
    RegistrarPantalla(QStringLiteral("TFrmPsConsultaControlEntregas"),
                      [] { return new TFrmPsConsultaControlEntregas; });
    RegistrarPantalla(QStringLiteral("TFrmPsManFacturasEspera"), [] { return new TFrmPsManFacturasEspera; });
    RegistrarPantalla(QStringLiteral("TFrmPsSinCajaAdmin"), [] { return new TFrmPsSinCajaAdmin; });
    RegistrarPantalla(QStringLiteral("TFrmPsSinCajaAdminArchivos"), [] { return new TFrmPsSinCajaAdminArchivos; });
    // Options 5249 to 5251 each have a class of their own. The last two names share their
    // beginning, so 5250 must keep the short one and 5251 the one ending in Cartillas.
    RegistrarPantalla(QStringLiteral("TFrmPsCreaBaseTransferencia"), [] { return new TFrmPsCreaBaseTransferencia; });
    RegistrarPantalla(QStringLiteral("TFrmPsCreaBaseMovimiento"), [] { return new TFrmPsCreaBaseMovimiento; });
    RegistrarPantalla(QStringLiteral("TFrmPsCreaBaseMovimientoCartillas"),
                      [] { return new TFrmPsCreaBaseMovimientoCartillas; });
}
