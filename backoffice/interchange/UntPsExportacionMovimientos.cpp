/*
 * Opens five export screens, each of which asks for its parameters while it is constructed and
 * shows the rows of the resulting query. The constructors share one path: title and options,
 * FormCreate, then AbrirParametros with a function that runs the dialog. The dialog gets a
 * callback that turns the accepted parameters into a query and passes it to Llenar, and its
 * Resultado goes back to the base. Two of the screens add a grid view of their own.
 */
#include "backoffice/interchange/UntPsExportacionMovimientos.h"

#include "backoffice/core/UntPsInicio.h"
#include "backoffice/interchange/UntPsParamTrasferencia.h"
#include "common/DBLista.h"

namespace {

// The rows of a query in the screen's grid, sorted when asked, the widths fitted.
void Llenar(TFrmExportaciones& f, const TConsultaExportacion& consulta,
            const std::vector<TColumnaExportacion>& columnas, datos::TDBLista* vista = nullptr,
            const QString& orden = {}) {
    // The query is opened first, so the columns find its fields; the sort and the width fitting
    // then work on the loaded rows. A null vista leaves the choice of view to SetColumnas, and an
    // empty orden keeps the order of the query.
    f.AbrirConsulta(consulta.Sql, consulta.Parametros);
    f.SetColumnas(columnas, {}, vista);
    if (!orden.isEmpty())
        f.Ordenar(orden);
    f.AjustarColumnas();
}

}  // namespace

TFrmPsExportacionMovContabilidad::TFrmPsExportacionMovContabilidad(QWidget* padre) : TFrmExportaciones(padre) {
    setWindowTitle(QStringLiteral("Expotación de asiento contable de ventas a contabilidad"));
    // The mode is set before the dialog opens, since the dialog receives this same transaction.
    SetModoTransaccion(fb::Transaction::Modo::LecturaConfirmada);
    FormCreate();
    AbrirParametros([this] {
        TFrmPsParamTrasferenciaPosJq d(
            Transaccion(),
            [this](const TParametrosAsiento& p) { Llenar(*this, ConsultaAsiento(p), ColumnasAsiento(false)); },
            FrmPsInicio);
        d.exec();
        return d.Resultado();
    });
}

TFrmPsExportacionMovInvContabilidad::TFrmPsExportacionMovInvContabilidad(QWidget* padre) : TFrmExportaciones(padre) {
    setWindowTitle(QStringLiteral("Exportación Inventario Contabilidad"));
    SetModoTransaccion(fb::Transaction::Modo::LecturaConfirmada);
    FormCreate();
    SetOrdenFechaPropio(TFormatosImportacion::AMD);
    AbrirParametros([this] {
        TFrmPsParamTrasferenciaInvContaPosJq d(
            Transaccion(),
            [this](const TParametrosAsiento& p) { Llenar(*this, ConsultaAsiento(p), ColumnasAsiento(true)); },
            FrmPsInicio);
        d.exec();
        return d.Resultado();
    });
}

TFrmPsExportacionMovCliContabilidad::TFrmPsExportacionMovCliContabilidad(QWidget* padre)
    : TFrmExportaciones(padre),
      vstMovClientes_(NuevaVista(QStringLiteral("VstMovClientes"))) {
    setWindowTitle(QStringLiteral("Exportación Pago Clientes a Contabilidad"));
    FormCreate();
    // The columns are set before the dialog opens, so the view has its layout without any rows;
    // Llenar sets them again once the query is open.
    SetColumnas(ColumnasAsientoCartera(), {}, vstMovClientes_);
    SetVistaExportada(vstMovClientes_);
    AbrirParametros([this] {
        TFrmPsParamTrasferenciaCliContaPosJq d(
            [this](const TParametrosCartera& p) {
                Llenar(*this, ConsultaAsientoCartera(p.Inicial, p.Final, p.Centro), ColumnasAsientoCartera(),
                       vstMovClientes_);
            },
            FrmPsInicio);
        d.exec();
        return d.Resultado();
    });
}

TFrmPsExportacionMovInventario::TFrmPsExportacionMovInventario(QWidget* padre) : TFrmExportaciones(padre) {
    setWindowTitle(QStringLiteral("Exportación de movimiento de inventario"));
    ArchivoOmision = QStringLiteral("ExportaMoviInventario.txt");
    FormCreate();
    AbrirParametros([this] {
        TFrmPsParamTrasferenciaInvPosJq d(
            Transaccion(),
            [this](const TParametrosInventario& p) {
                Llenar(*this, ConsultaMovimientoInventario(p.Inicial, p.Final, p.Bodega, p.Centro),
                       ColumnasMovimientoInventario(), nullptr, QStringLiteral("TIPO_DOC"));
            },
            FrmPsInicio);
        d.exec();
        return d.Resultado();
    });
}

TFrmPsExportacionMovVentas::TFrmPsExportacionMovVentas(QWidget* padre)
    : TFrmExportaciones(padre),
      viewExportacion1_(NuevaVista(QStringLiteral("ViewExportacion1"))) {
    setWindowTitle(QStringLiteral("Exportación de movimiento de ventas"));
    ArchivoOmision = QStringLiteral("ExportacionMovimientoVentas.txt");
    FormCreate();
    SetColumnas(ColumnasVentasArticulos(), {}, viewExportacion1_);
    // The article view is prepared above, but the line view is the one exported until the dialog's
    // choice is known.
    SetVistaExportada(ViewExportacion());
    AbrirParametros([this] {
        TFrmPsParamTrasferenciaVentas d(
            Transaccion(),
            [this](const TParametrosVentas& p) {
                // Agrupar chooses both the query and the exported view: off gives the line layout,
                // on the article layout. The exported view is set before Llenar in either case, so
                // it matches the rows about to be loaded.
                if (!p.Agrupar) {
                    SetVistaExportada(ViewExportacion());
                    Llenar(*this, ConsultaVentasLineas(p), ColumnasVentasLineas(), nullptr,
                           QStringLiteral("TF_DTO_TRAN_ADICIONAL"));
                    // The invoice's document number, per row.
                    datos::TClientDataSet& ds = QryTransferencias;
                    // With controls disabled the grid does not follow the cursor through every
                    // row.
                    ds.DisableControls();
                    // The field written is not the one the rows are sorted by; writing the sort
                    // field could move a row while the loop advances.
                    for (ds.First(); !ds.Eof(); ds.Next()) {
                        ds.Edit();
                        ds.FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))
                            .SetAsString(NumeroDocumentoFactura(
                                ds.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString().trimmed(), p.Digitos));
                        ds.Post();
                    }
                    // Back to the top before the grid listens again, so it shows the first row as
                    // current.
                    ds.First();
                    ds.EnableControls();
                } else {
                    SetVistaExportada(viewExportacion1_);
                    Llenar(*this, ConsultaVentasArticulos(p), ColumnasVentasArticulos(), viewExportacion1_);
                }
            },
            FrmPsInicio);
        d.exec();
        return d.Resultado();
    });
}
