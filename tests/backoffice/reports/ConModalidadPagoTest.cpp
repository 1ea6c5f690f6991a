// The sales summary by payment mode (option 231) offscreen through the menu
// on copies of the shared install with the sales of VentasModalidad.h: the
// query-screen base (date panel, messages, Escape, saved layouts, preview
// and printing), the predefined views, the analyses with their charts, and
// the chart-properties dialog.
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/UntConfiguracion.h"
#include "backoffice/reports/FrmPropiedades.h"
#include "backoffice/reports/FrmPsConModalidadPago.h"
#include "common/QVChComboBox.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/reports/VentasModalidad.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Drives the screen as a user would: a test opens option 231, sets dates and stores, presses the
// query button, then picks views by double-clicking numbered nodes and reads the grid models,
// footers and charts. The expected figures all come from one set of sales: three invoices of store
// 1 worth 4,000 and one of store 3 worth 1,000. Messages the screen raises collect in mensajes_,
// which most tests expect to be empty at the end. A QPointer stands in wherever a test must see
// that a window was really destroyed and not just hidden.
QUORVI_ENTORNO(new prueba::EntornoQt);

class ConModalidadPago : public prueba::PruebaBackroom {
protected:
    // The base class goes first because it sets up inst_, whose store database then receives the
    // sales.
    void SetUp() override {
        PruebaBackroom::SetUp();
        prueba::CargarVentasModalidad(inst_.BaseTienda());
        RegistrarPantallasBackroom();
    }
    // The result can be null, so the tests assert it before use.
    TFrmPsConModalidadPago* Abrir() { return AbrirPantalla<TFrmPsConModalidadPago>(231); }
    // The dates of the fixture's sales, the stores marked, and "Consultar".
    void Consultar(TFrmPsConModalidadPago* f, const QList<int>& marcados = {0, 1}) {
        // The screen opens on today's date, which would leave the June 2024 sales out of the
        // range.
        f->CxFechaInicio()->setDate(QDate(2024, 6, 10));
        f->CxFechaFinal()->setDate(QDate(2024, 6, 11));
        // Sets every item, not just the wanted ones, so marks left from opening are cleared. The
        // numbers are positions in the list: {0, 1} marks stores "1" and "3".
        for (int i = 0; i < int(f->CbAlmacen()->Items().size()); ++i)
            f->CbAlmacen()->MarcarItem(i, marcados.contains(i));
        QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
        prueba::Esperar();
    }
    // The texts of a column's data rows as the grid shows them (groups opened).
    static QStringList Textos(TModeloConsulta& m, const QString& campo) {
        QStringList s;
        const int c = m.ColumnaDeCampo(campo);
        // A lambda cannot call itself by name, so it receives itself as yo. The walk is depth
        // first, which returns the rows in the order shown, group by group.
        const auto recorrer = [&](const QModelIndex& padre, auto&& yo) -> void {
            for (int f = 0; f < m.rowCount(padre); ++f) {
                const QModelIndex i = m.index(f, c, padre);
                // Group and other special rows add no text, but the walk still goes down into
                // them.
                if (m.TipoFila(i) == TTipoFilaConsulta::Dato)
                    s << i.data().toString();
                // Children are looked up under column 0, the column Qt models hang them from, even
                // though the text is read from column c.
                yo(m.index(f, 0, padre), yo);
            }
        };
        recorrer({}, recorrer);
        return s;
    }
    static QString Pie(TModeloConsulta& m, const char* campo) { return m.TextoPie(QLatin1String(campo)); }
};

TEST_F(ConModalidadPago, LaOpcionAbreSuPantallaConLasFechasDeHoy) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Resumen de movimiento");
    EXPECT_EQ(f->CxFechaInicio()->date(), QDate::currentDate());
    EXPECT_EQ(f->CxFechaFinal()->date(), QDate::currentDate());
    EXPECT_EQ(f->CbAlmacen()->Items(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // Marked items come back as positions, not store codes: "0" is the first item, store "1".
    EXPECT_EQ(f->CbAlmacen()->ItemsMarcados(), QStringList{QStringLiteral("0")});
    // The store keeps no entity data: the entity and operator tabs stay hidden.
    EXPECT_FALSE(f->PgcAnalisis()->isTabVisible(TFrmPsConModalidadPago::TipoEntidad));
    EXPECT_TRUE(f->PgcAnalisis()->isTabVisible(TFrmPsConModalidadPago::Caja));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConModalidadPago, SinAlmacenesAvisaYSeCierra) {
    TFrmPsPrincipal* p = Principal();
    ASSERT_NE(p, nullptr);
    // Negating the codes leaves no store with a code above zero while keeping the rows. It runs
    // once the main window is open, so only the option meets the missing stores.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CODIGO = -CODIGO WHERE CODIGO > 0"));
    OpcionSeleccionada = 231;
    // Opened directly, since the screen closes itself and the test needs to follow the widget
    // until it is gone.
    QPointer<QWidget> w = p->AbrirOpcion(231);
    prueba::Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No posee almacenes. Por favor revise la cartilla")});
    EXPECT_TRUE(w.isNull());
}

TEST_F(ConModalidadPago, ConsultarPliegaElPanelYMuestraLasFacturas) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    f->show();
    prueba::Esperar();
    EXPECT_TRUE(f->PanelVisible());
    Consultar(f);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(f->PanelVisible());
    EXPECT_EQ(f->VistaActual(), 10);
    // The query ends on the invoice view, so the grid stack must show the global table.
    EXPECT_EQ(f->CxGridConsulta()->currentWidget(), f->TvConGlobal());
    EXPECT_EQ(
        Textos(f->ModeloGlobal(), QStringLiteral("NUMERO_FACTURA")),
        (QStringList{QStringLiteral("F1-1"), QStringLiteral("F1-2"), QStringLiteral("F1-3"), QStringLiteral("F3-1")}));
    // 4,000 from store 1 plus 1,000 from store 3.
    EXPECT_EQ(Pie(f->ModeloGlobal(), "TOTAL_NETO"), u"5,000.00");
    datos::TClientDataSet& g = f->Consulta().QryConGlobal;
    // Locate moves the dataset to F1-2, the record the next line reads. DisplayText is the text
    // meant for the user, which may differ from the stored value.
    ASSERT_TRUE(g.Locate(QStringLiteral("NUMERO_FACTURA"), {QStringLiteral("F1-2")}));
    EXPECT_EQ(g.FieldByName(QStringLiteral("TIPO_FACTURA")).DisplayText(), u"Factura Electrónica de Venta");
    // The hot zone shows the panel again.
    QTest::mouseClick(f->BtnPanel(), Qt::LeftButton);
    EXPECT_TRUE(f->PanelVisible());
}

TEST_F(ConModalidadPago, FechaInicialMayorNoConsulta) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    // One day apart is enough to be refused.
    f->CxFechaInicio()->setDate(QDate(2024, 6, 12));
    f->CxFechaFinal()->setDate(QDate(2024, 6, 11));
    QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
    prueba::Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral(
                             "Información | La fecha inicial es mayor que la fecha final. Por favor verifique.")});
    EXPECT_FALSE(f->Consultado());
    EXPECT_TRUE(f->PanelVisible());
    // The date check comes before any query is opened: the detail dataset stays closed, and the
    // panel stays in view so the dates can be corrected.
    EXPECT_FALSE(f->Consulta().QryConDetalle.Active());
}

TEST_F(ConModalidadPago, VistasPredefinidas) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    Consultar(f);
    // "Efectivo": the cash lines of both stores only.
    f->dxTvConsultasDblClick(f->Nodo(2));
    EXPECT_EQ(f->CxGridConsulta()->currentWidget(), f->TvConDetalle());
    // One cash line per store, so this view draws on both marked stores.
    EXPECT_EQ(Textos(f->ModeloDetalle(), QStringLiteral("MODALIDAD")),
              (QStringList{QStringLiteral("Efectivo"), QStringLiteral("Efectivo")}));
    EXPECT_EQ(Textos(f->ModeloDetalle(), QStringLiteral("FACTURA")),
              (QStringList{QStringLiteral("F1-1"), QStringLiteral("F3-1")}));
    EXPECT_EQ(Pie(f->ModeloDetalle(), "FACTURA"), u"Totales: 2");
    // The operator column is hidden for cash and shown again for debit cards below, so each view
    // must set the column's visibility and not rely on what the last one left.
    EXPECT_TRUE(f->TvConDetalle()->isColumnHidden(f->ModeloDetalle().ColumnaDeCampo(QStringLiteral("OPERADOR"))));
    // "Tarjeta débito": the card type column reads the entity's card.
    f->dxTvConsultasDblClick(f->Nodo(3));
    EXPECT_EQ(Textos(f->ModeloDetalle(), QStringLiteral("Nombre_tipo_tarjeta")),
              QStringList{QStringLiteral("Maestro")});
    EXPECT_FALSE(f->TvConDetalle()->isColumnHidden(f->ModeloDetalle().ColumnaDeCampo(QStringLiteral("OPERADOR"))));
    // "Por modalidad": one group per mode with its footer.
    f->dxTvConsultasDblClick(f->Nodo(9));
    // Five groups for six payment lines: the cash group holds one line from each store.
    EXPECT_EQ(f->ModeloDetalle().Grupos(), 5);
    EXPECT_EQ(f->ModeloDetalle().TextoDeGrupo(2), u"MODALIDAD PAGO : Efectivo");
    // "Por Cliente": the invoices without customer under "CLIENTES MOSTRADOR".
    f->dxTvConsultasDblClick(f->Nodo(14));
    ASSERT_EQ(f->CxGridConsulta()->currentWidget(), f->TvConGlobal());
    ASSERT_GE(f->ModeloGlobal().Grupos(), 1);
    EXPECT_EQ(f->ModeloGlobal().TextoDeGrupo(0), u"CLIENTES MOSTRADOR");
    EXPECT_EQ(f->ModeloGlobal().FilasDeGrupo(0), 2);
    // The analysis tabs follow the view: the customer view offers its own tab and hides the one
    // for payment modes.
    EXPECT_TRUE(f->PgcAnalisis()->isTabVisible(TFrmPsConModalidadPago::Cliente));
    EXPECT_FALSE(f->PgcAnalisis()->isTabVisible(TFrmPsConModalidadPago::Modalidad));
    // "Resumen": the invoice summary of the first marked store.
    f->dxTvConsultasDblClick(f->Nodo(8));
    EXPECT_EQ(f->CxGridConsulta()->currentWidget(), f->TvConResumen());
    // Both stores are marked, yet the count is 3 and not 4: F3-1 belongs to the second store.
    EXPECT_EQ(Pie(f->ModeloResumen(), "SNUMERO_FACTURA"), u"Facturas: 3");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConModalidadPago, AnalisisYGraficas) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    f->show();
    Consultar(f);
    f->dxTvConsultasDblClick(f->Nodo(1));
    // Payment modes: five modes of store 1, shares adding up to 100.
    TModeloConsulta& modalidad = f->ModeloAnalisis(TFrmPsConModalidadPago::Modalidad);
    EXPECT_EQ(Pie(modalidad, "cPorcentaje"), u"100.00");
    // One bar for each payment mode used in store 1.
    EXPECT_EQ(f->Grafica(TFrmPsConModalidadPago::Modalidad)->NumeroBarras(), 5);
    // Credit cards take 1,600 of store 1's 4,000, which is 40 %.
    EXPECT_EQ(f->EtiquetaResumen(QStringLiteral("LblPorTCredito"))->text(), u"40.00 %");
    EXPECT_EQ(f->EtiquetaResumen(QStringLiteral("LblValorTotal"))->text(), u"4,000.00");
    EXPECT_EQ(f->EtiquetaResumen(QStringLiteral("LblPorTotal"))->text(), u"100.00 %");
    // Two stores marked: the tills' shares of store 1 still add up to 100.
    TModeloConsulta& cajas = f->ModeloAnalisis(TFrmPsConModalidadPago::Caja);
    EXPECT_EQ(Pie(cajas, "cPorcentaje"), u"100.00");
    // The analysis totals cover store 1 only, 4,000 and not the 5,000 of the invoice view. Shares
    // taken against both stores would add up to 80.
    EXPECT_EQ(Pie(cajas, "NETO"), u"4,000.00");
    EXPECT_EQ(Pie(f->ModeloAnalisis(TFrmPsConModalidadPago::Turno), "cPorcentaje"), u"100.00");
    EXPECT_EQ(Pie(f->ModeloAnalisis(TFrmPsConModalidadPago::Cliente), "cPorcentaje"), u"100.00");
    EXPECT_EQ(f->Grafica(TFrmPsConModalidadPago::Caja)->Puntos().size(), 2u);
    f->resize(1280, 800);
    prueba::Esperar();
    prueba::Capturar(f, "modalidad_general.png");
    f->dxTvConsultasDblClick(f->Nodo(9));
    prueba::Esperar();
    prueba::Capturar(f, "modalidad_por_modalidad.png");
    f->dxTvConsultasDblClick(f->Nodo(11));
    // The query folded the panel away, so it is opened again for this last picture.
    f->MostrarPanel(true);
    prueba::Esperar();
    prueba::Capturar(f, "modalidad_por_caja.png");
}

TEST_F(ConModalidadPago, PropiedadesDeLaGrafica) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    f->show();
    Consultar(f);
    TGraficaConsulta* g = f->Grafica(TFrmPsConModalidadPago::Modalidad);
    // The dialog deletes itself when closed, which the QPointer reveals; a plain pointer would
    // dangle after the close below.
    QPointer<TFrmPropiedades> d = new TFrmPropiedades(f);
    d->AsignarGrafica(g, g->DataSet());
    EXPECT_EQ(d->CbGrafica()->currentText(), u"Barras");
    EXPECT_EQ(d->LblCampos()->text(), u"Nombres: DESCRIPCION - Valores: VALOR");
    d->show();
    prueba::Esperar();
    prueba::Capturar(d, "propiedades.png");
    // Retyped to "Linea", closed and opened again: the value field stays.
    d->CbGrafica()->setCurrentIndex(3);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand; the chart changes in answer to it.
    emit d->CbGrafica()->activated(3);
    EXPECT_EQ(g->Tipo(), TTipoGrafica::Linea);
    d->close();
    prueba::Esperar();
    EXPECT_TRUE(d.isNull());
    // A second dialog on the same chart must find the new type and fields there: the settings live
    // in the chart and outlast the dialog.
    d = new TFrmPropiedades(f);
    d->AsignarGrafica(g, g->DataSet());
    EXPECT_EQ(d->CbGrafica()->currentText(), u"Linea");
    EXPECT_EQ(d->CampoValores(), u"VALOR");
    EXPECT_EQ(g->CampoValores(), u"VALOR");
    // Back to bars, then from the largest to the smallest.
    d->CbGrafica()->setCurrentIndex(2);
    emit d->CbGrafica()->activated(2);
    QStringList antes;
    // The order before sorting is noted so that the descending option is seen to change it: cash
    // leads here, credit cards afterwards.
    for (const TPuntoGrafica& p : g->Puntos())
        antes << p.etiqueta;
    EXPECT_EQ(antes.first(), u"Efectivo");
    QTest::mouseClick(d->RbDescendente(), Qt::LeftButton);
    std::vector<double> valores;
    for (const TPuntoGrafica& p : g->Puntos())
        valores.push_back(p.valor);
    // The five values add up to store 1's 4,000.
    EXPECT_EQ(valores, (std::vector<double>{1600, 800, 800, 400, 400}));
    EXPECT_EQ(g->Puntos().front().etiqueta, u"Tarjeta Crédito");
    // The average line comes with "Mostrar Promedio" and goes without it.
    EXPECT_EQ(g->NumeroSeries(), 1);
    QTest::mouseClick(d->ChkPromedio(), Qt::LeftButton);
    // The average is drawn as a second series beside the data.
    EXPECT_EQ(g->NumeroSeries(), 2);
    // (1600 + 800 + 800 + 400 + 400) / 5 = 800.
    EXPECT_DOUBLE_EQ(g->Promedio(), 800);
    EXPECT_TRUE(d->CbEtiquetaPromedio()->isVisibleTo(d));
    QTest::mouseClick(d->ChkPromedio(), Qt::LeftButton);
    EXPECT_EQ(g->NumeroSeries(), 1);
    EXPECT_FALSE(d->CbEtiquetaPromedio()->isVisibleTo(d));
    // The pie takes no average.
    d->CbGrafica()->setCurrentIndex(0);
    // Index 0 is the pie; 2 and 3, used above, are bars and line.
    emit d->CbGrafica()->activated(0);
    EXPECT_FALSE(d->ChkPromedio()->isEnabled());
    // Zoom and "Limpiar".
    QTest::mouseClick(d->BtnZoomMas(), Qt::LeftButton);
    // One press multiplies the initial factor 1 by 1.2, and clearing returns it to 1.
    EXPECT_DOUBLE_EQ(g->FactorZoom(), 1.2);
    QTest::mouseClick(d->BtnLimpiar(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(g->FactorZoom(), 1);
    d->close();
    // The tab's chart button opens the dialog on its own chart.
    QString campos;
    // The handler is set before the click because the modal dialog would hold the test there. It
    // notes the chart's fields and accepts; any other window is closed so that the test cannot
    // hang on it.
    prueba::EnModal([&campos](QWidget* w) {
        if (auto* p = qobject_cast<TFrmPropiedades*>(w)) {
            campos = p->LblCampos()->text();
            p->BtnAceptar()->click();
        } else {
            w->close();
        }
    });
    f->SpeedButton7Click(TFrmPsConModalidadPago::Caja);
    // The tills' chart plots NETO where the payment modes plot VALOR, so the button must have
    // opened the dialog on the chart of its own tab.
    EXPECT_EQ(campos, u"Nombres: DESCRIPCION - Valores: NETO");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConModalidadPago, VistaPreliminarEImprimir) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    Consultar(f);
    f->dxTvConsultasDblClick(f->Nodo(9));
    f->MnuVistaPreliminar()->trigger();
    prueba::Esperar();
    ASSERT_NE(f->UltimaVistaPreliminar(), nullptr);
    // A reference into the preview, so it is read in full before that window is closed.
    const impresion::TDocumentoPaginas& doc = f->UltimaVistaPreliminar()->Informe();
    ASSERT_GE(doc.NumeroPaginas(), 1);
    QStringList textos;
    // Pages are numbered from 1.
    for (const impresion::TTextoPagina& t : doc.Pagina(1).textos)
        textos << t.texto;
    const QString empresa = DMGlobal().DatosVersion().Empresa.trimmed();
    // Guards the three fixed positions read next: company, tax number and title.
    ASSERT_GE(textos.size(), 3);
    EXPECT_EQ(textos[0], empresa);
    EXPECT_TRUE(textos[1].startsWith(u"Nit: ")) << textos[1].toStdString();
    EXPECT_EQ(textos[2], u"Consulta Resumen");
    EXPECT_TRUE(textos.contains(QStringLiteral("MODALIDAD PAGO : Efectivo"))) << textos.join(u'|').toStdString();
    f->UltimaVistaPreliminar()->close();

    auto impresora = std::make_unique<prueba::ImpresoraFalsa>();
    // The reference is taken before the pointer is moved away, so the test can still set up the
    // fake printer and read its files.
    prueba::ImpresoraFalsa& falsa = *impresora;
    falsa.carpetaPdf = carpeta_;
    // Returning true accepts the print settings, so printing goes ahead without a dialog to
    // answer.
    falsa.alMostrarAjustes = [](impresion::TRangoPaginas*) { return true; };
    prueba::ImpresoraInstalada instalada(std::move(impresora));
    f->MnuImprimir()->trigger();
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QString pagina = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    // The footer counts 6 payment lines, not invoices: five in store 1 and one in store 3.
    for (const QString& esperado :
         {empresa, QStringLiteral("Nit:"), QStringLiteral("Consulta Resumen"),
          QStringLiteral("MODALIDAD PAGO : Tarjeta Crédito"), QStringLiteral("F1-2"), QStringLiteral("Totales: 6")})
        EXPECT_TRUE(pagina.contains(esperado)) << esperado.toStdString() << "\n" << pagina.toStdString();

    // The whole right panel: the grid, then each analysis with its chart.
    f->MnuVistaConGrafica()->trigger();
    prueba::Esperar();
    ASSERT_NE(f->UltimaVistaPreliminar(), nullptr);
    // The grid and its analyses cannot share a single page, so at least two are expected.
    EXPECT_GE(f->UltimaVistaPreliminar()->Informe().NumeroPaginas(), 2);
    f->UltimaVistaPreliminar()->close();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConModalidadPago, ExportarLaGrillaAgrupada) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    Consultar(f);
    f->dxTvConsultasDblClick(f->Nodo(9));
    // "Exportar" hands the grid shown to the export dialog.
    QPointer<QAbstractItemView> exportada;
    // The dialog is only asked which grid it received and then closed; the file itself is written
    // by the direct call further down.
    prueba::EnModal([&exportada](QWidget* w) {
        if (auto* dlg = qobject_cast<TFrmExportarGrilla*>(w))
            exportada = dlg->Grilla();
        w->close();
    });
    f->MnuExportar()->trigger();
    prueba::Esperar();
    EXPECT_EQ(exportada.data(), f->TvConDetalle());
    // Group by group, each with its footer, the view's footer last.
    const QString archivo = carpeta_ + QStringLiteral("/detalle.txt");
    ExportarModelo(OrigenDeGrilla(f->TvConDetalle()), FormatoExportacion::Texto, archivo);
    QFile leido(archivo);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    // The text export is read as Latin-1 with CRLF line ends; blank lines are dropped, so a
    // group's rows directly follow its title.
    QStringList lineas = QString::fromLatin1(leido.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Runs of padding spaces shrink to one, which keeps the comparisons free of column widths.
    for (QString& l : lineas)
        l = l.split(u' ', Qt::SkipEmptyParts).join(u' ');
    const int efectivo = int(lineas.indexOf(QStringLiteral("MODALIDAD PAGO : Efectivo")));
    // indexOf gives -1 when the title is missing. Requiring more than 0 also demands a line above
    // the first group looked up.
    ASSERT_GT(efectivo, 0) << lineas.join(u'\n').toStdString();
    EXPECT_TRUE(lineas.value(efectivo + 1).startsWith(u"F1-1 ")) << lineas.value(efectivo + 1).toStdString();
    EXPECT_TRUE(lineas.value(efectivo + 2).startsWith(u"F3-1 ")) << lineas.value(efectivo + 2).toStdString();
    // Cash adds up to 800 in F1-1 plus 1,000 in F3-1. The group's count carries decimals, "2.00",
    // unlike the view's final "6".
    EXPECT_EQ(lineas.value(efectivo + 3), u"Totales: 2.00 1,800.00");
    EXPECT_EQ(lineas.last(), u"Totales: 6 5,000.00");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConModalidadPago, ElDisenoGuardadoVuelveAlAbrir) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    // These are model column numbers, which moving a header section does not change, so they still
    // serve for the second screen.
    const int fecha = f->ModeloDetalle().ColumnaDeCampo(QStringLiteral("FECHA"));
    const int valor = f->ModeloDetalle().ColumnaDeCampo(QStringLiteral("VALOR"));
    EXPECT_FALSE(f->TvConDetalle()->isColumnHidden(fecha));
    f->TvConDetalle()->setColumnHidden(fecha, true);
    // moveSection works with positions on screen, so the column number is first turned into its
    // visual index; VALOR ends up leftmost.
    f->TvConDetalle()->header()->moveSection(f->TvConDetalle()->header()->visualIndex(valor), 0);
    QStringList nombres{QStringLiteral("tvConDetalle")};
    // The layout is stored for this user, option 231 and the one named view, while the form is
    // still open to be read.
    TFrmConfiguracion::Defectos(UsuarioSystema.Codigo, 231, f, nombres, QStringLiteral("S"));
    QPointer<TFrmPsConModalidadPago> cerrada = f;
    // Escape goes to the grid and not to the form, so the key must also close the screen while a
    // child holds it.
    QTest::keyClick(f->TvConDetalle(), Qt::Key_Escape);
    prueba::Esperar();
    EXPECT_TRUE(cerrada.isNull());

    TFrmPsConModalidadPago* otra = Abrir();
    ASSERT_NE(otra, nullptr);
    // A new instance has to start with the column hidden and VALOR first, though nothing was set
    // on it.
    EXPECT_TRUE(otra->TvConDetalle()->isColumnHidden(fecha));
    EXPECT_EQ(otra->TvConDetalle()->header()->visualIndex(valor), 0);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConModalidadPago, EscapeCierraLaPantalla) {
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    QPointer<TFrmPsConModalidadPago> w = f;
    // Here the form itself gets the key, before any query has run.
    QTest::keyClick(f, Qt::Key_Escape);
    prueba::Esperar();
    EXPECT_TRUE(w.isNull());
}

TEST_F(ConModalidadPago, UnProcedimientoQueFallaMuestraElMensajeDelMotor) {
    // The exception must exist before the procedure that raises it can be compiled.
    Ejecutar(QStringLiteral("CREATE EXCEPTION EXC_PRUEBA_MODALIDAD 'Falla de prueba del resumen'"));
    // ALTER PROCEDURE replaces the whole definition, so every parameter and output column is
    // declared again. The body raises before SUSPEND and therefore returns no row.
    Ejecutar(QStringLiteral(
        "ALTER PROCEDURE MODALIDAD_PAGO_ENTRE_FECHAS (EFECHA_INICIAL DATE, EFECHA_FINAL DATE, ECOD_ALMACEN INTEGER) "
        "RETURNS (COD_ALMACEN INTEGER, SALMACEN VARCHAR(100), EFECTIVO NUMERIC(15,2), CHEQUE NUMERIC(15,2), "
        "TDEBITO NUMERIC(15,2), TCREDITO NUMERIC(15,2), CREDITO NUMERIC(15,2), BONOS NUMERIC(15,2), "
        "SFECHA_INICIAL DATE, SFECHA_FINAL DATE, TOTAL NUMERIC(15,2), POR_EFECTIVO NUMERIC(15,2), "
        "POR_TDEBITO NUMERIC(15,2), POR_TCREDITO NUMERIC(15,2), POR_CREDITO NUMERIC(15,2), "
        "POR_BONOS NUMERIC(15,2), POR_CHEQUE NUMERIC(15,2)) AS BEGIN EXCEPTION EXC_PRUEBA_MODALIDAD; SUSPEND; END"));
    TFrmPsConModalidadPago* f = Abrir();
    ASSERT_NE(f, nullptr);
    QPointer<TFrmPsConModalidadPago> w = f;
    Consultar(f);
    // One failure gives a single message, although the query fills several datasets.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(u"Error | ")) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].contains(u"Falla de prueba del resumen")) << mensajes_[0].toStdString();
    // The failed query leaves the screen open, with the panel in view and not marked as consulted,
    // so the user can try again.
    EXPECT_FALSE(w.isNull());
    EXPECT_TRUE(f->PanelVisible());
    EXPECT_FALSE(f->Consultado());
}

}  // namespace
