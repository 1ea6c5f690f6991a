// The e-documents report (6203), the pending e-documents (6202) and the bulk
// XML export offscreen through the menu, on copies of the shared install with
// the send log of DocumentosFel.h; the acknowledgements asked from the
// loopback fake of the provider's SOAP service over HTTPS.
#include "backoffice/einvoicing/AcusesRecibo.h"
#include "backoffice/einvoicing/DocumentosElectronicos.h"
#include "backoffice/einvoicing/UntEInvoicingExportXML.h"
#include "backoffice/einvoicing/UntEInvoicingScreenReport.h"
#include "backoffice/einvoicing/UntEInvoicingSend.h"
#include "backoffice/reports/GrillaConsulta.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/einvoicing/DocumentosFel.h"
#include "tests/relay/ProveedorFalso.h"
#include "tests/support/EntornoQt.h"
#include "till/einvoice/ServicioFE.h"
#include "ui_UntEInvoicingExportXML.h"
#include "ui_UntEInvoicingSend.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Checks what the user sees and gets from the send log: the report's lists, colours and menus, the
// acknowledgements fetched from the provider, the exports to files and the pending list. SetUp
// seeds the seven control rows of DocumentosFel.h through two connections of its own, and the
// tests open the screens on that data. Tests that ask the provider call Falso first, which starts
// the fake and stores its address. Handlers for modal dialogs are set before the menu entry is
// triggered, since the trigger does not return until the dialog closes.
QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace fel;
using prueba::Esperar;
using prueba_fel::Acuse;
using prueba_fel::RespuestaAcuses;

void ClicInforme(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    Esperar();
}

// The entry of a menu (or of its submenus) by its text; null when none.
QAction* Entrada(QMenu* menu, const QString& texto) {
    // Searches depth first and returns the first exact match, so an entry ahead of a submenu wins
    // over one of the same text inside it.
    for (QAction* a : menu->actions()) {
        if (a->text() == texto)
            return a;
        if (a->menu())
            if (QAction* s = Entrada(a->menu(), texto))
                return s;
    }
    return nullptr;
}

// The menu as it shows (its entries enabled by their rules).
void Preparar(QMenu* menu) {
    // The menus are never popped up here, so the signal on which their entries are enabled or
    // disabled is emitted by hand. Only the first level of submenus gets it.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->menu())
            emit a->menu()->aboutToShow();
}

// The next save dialog takes the file.
void Guardar(const QString& archivo) {
    // Call it before the action that opens the dialog. The path is captured by value because the
    // handler runs after this function has returned.
    prueba::EnModalDe<QFileDialog>([archivo](QFileDialog* d) {
        d->selectFile(archivo);
        // accept is protected in QFileDialog but public in QDialog; the call through the base is
        // virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(d)->accept();
    });
}

// Keeps its own connections to the store and common databases open beside those of the screens, so
// what it reads back is what the screens have committed.
class InformeFel : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        tienda_.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        comun_.Open(prueba::ConexionLocal(inst_.administrador + QStringLiteral("/BaseDeDatos/QUORVIXX.ZVQ")));
        prueba_fel::Sembrar(tienda_, comun_);
        ASSERT_TRUE(prueba_fel::AjustarServicio());
    }
    void TearDown() override {
        // marco_ goes first, while the fake and the databases are still there, and the base class
        // cleans up last. The variable unset below belongs to the whole process and would
        // otherwise carry over into later tests.
        marco_.reset();
        falso_.reset();
        tienda_.Close();
        comun_.Close();
        qunsetenv("QUORVI_CA_FILE");
        PruebaBackroom::TearDown();
    }
    // Starts a fake that answers the acknowledgement action with the given answers in turn, one
    // per request, so their order must match the test's requests. The address is stored afterwards
    // because the fake supplies it.
    void Falso(const std::vector<prueba::RespuestaSoap>& respuestas) {
        falso_ = std::make_unique<prueba::ProveedorFalso>(
            carpeta_ + QStringLiteral("/falso"),
            QMap<QString, std::vector<prueba::RespuestaSoap>>{
                {kEspacioNombresFE + QStringLiteral("DescargaAcuse"), respuestas}});
        prueba_fel::Direccion(tienda_, falso_->Base(QStringLiteral("cofidi4_ws_co.asmx")));
    }
    // The report opened from the menu and queried for the documents' day.
    TFrmEInvoicingScreenReport* Informe() {
        auto* f = AbrirPantalla<TFrmEInvoicingScreenReport>(6203);
        if (!f)
            return nullptr;
        // Moving one date past the other drags the other along. With the end set first and the
        // start set to the same day, the range is exactly kDia to kDia.
        f->CxFechaFinal()->setDate(prueba_fel::kDia);
        f->CxFechaInicio()->setDate(prueba_fel::kDia);
        ClicInforme(f->CxBtnConsultar());
        return f;
    }
    // The row of the document made current in its list.
    static void Elegir(TFrmEInvoicingScreenReport* f, bool notas, const QString& documento) {
        TModeloConsulta& m = notas ? f->ModeloNotas() : f->ModeloFacturas();
        datos::TClientDataSet& ds = notas ? f->Notas() : f->Facturas();
        for (int r = 0; r < m.rowCount(); ++r) {
            // The row shown in the list is not taken for the row in the dataset: FilaDatos
            // translates it before the document is read.
            const int fila = m.FilaDatos(m.index(r, 0));
            if (ds.ValorVisible(fila, ds.IndiceCampo(QStringLiteral("FCD_DOCUMENTO"))).toString() == documento) {
                (notas ? f->GrdNotas() : f->GrdFacturas())->setCurrentIndex(m.index(r, 0));
                return;
            }
        }
        // Marks the test as failed but does not stop it, so the steps after it run on whatever row
        // was current.
        ADD_FAILURE() << "sin " << documento.toStdString();
    }
    // A cell of the document's row as the list shows it.
    static QVariant Celda(TFrmEInvoicingScreenReport* f, const QString& documento, const char* campo,
                          int rol = Qt::DisplayRole) {
        // Looks in the invoice list only, and finds the row by the document shown in its first
        // column.
        TModeloConsulta& m = f->ModeloFacturas();
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.index(r, 0).data().toString() == documento)
                return m.index(r, m.ColumnaDeCampo(QLatin1String(campo))).data(rol);
        // An unknown document gives an invalid value, which reads as an empty text or as 0.
        return {};
    }
    // Counts through the test's own connection, so uncommitted work of the report is not included.
    // The length check leaves out rows whose acknowledgement is empty rather than null. After
    // seeding the count is 1, for FE  127.
    int AcusesGuardados() {
        return prueba::Valor(tienda_, QStringLiteral("SELECT COUNT(*) FROM FEL_CONTROL_DOCS WHERE FCD_ACUSE_RECIBO "
                                                     "IS NOT NULL AND CHAR_LENGTH(FCD_ACUSE_RECIBO) > 0"))
            .toInt();
    }

    fb::Database tienda_, comun_;
    std::unique_ptr<prueba::ProveedorFalso> falso_;
};

// Opens the report without Informe, because the dates and the empty lists it starts with are
// checked before anything is queried.
TEST_F(InformeFel, ListasColoresYMenus) {
    auto* f = AbrirPantalla<TFrmEInvoicingScreenReport>(6203);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->LblTitulo()->text(), QStringLiteral(" Consulta de documentos electrónicos"));
    EXPECT_EQ(f->CxFechaInicio()->date(), QDate::currentDate());
    EXPECT_EQ(f->CxBtnConsultar()->text(), QStringLiteral("Consultar..."));
    EXPECT_EQ(f->Facturas().RecordCount(), 0);
    // One date never passes the other.
    f->CxFechaFinal()->setDate(prueba_fel::kDia);
    EXPECT_EQ(f->CxFechaInicio()->date(), prueba_fel::kDia);
    ClicInforme(f->CxBtnConsultar());
    // The seeded rows are split by document type: FE  123 to FE  127 (types 1 and 2) are invoices,
    // DEV1 10 and NAE1 3 (type 4) are notes.
    EXPECT_EQ(f->ModeloFacturas().rowCount(), 5);
    EXPECT_EQ(f->ModeloNotas().rowCount(), 2);
    EXPECT_EQ(f->LblTotalFacturas()->text(), QStringLiteral("Total documentos mostrados: 5   "));
    // Its stored answer is 60 blanks, so a filled column alone must not count as an answer.
    EXPECT_EQ(Celda(f, QStringLiteral("FE  125"), "STATUS").toString(), QStringLiteral("No enviado"));
    // The state's colour on the whole row.
    EXPECT_EQ(Celda(f, QStringLiteral("FE  125"), "CUFE", Qt::ForegroundRole).value<QColor>(), QColor(86, 87, 87));
    EXPECT_EQ(Celda(f, QStringLiteral("FE  126"), "FCD_DOCUMENTO", Qt::ForegroundRole).value<QColor>(),
              QColor(229, 0, 126));
    EXPECT_EQ(Celda(f, QStringLiteral("FE  123"), "URL_DIAN", Qt::ForegroundRole).value<QColor>(),
              QColor(84, 150, 127));
    // This row has a stored acknowledgement, but with a blank summary, so it must not be ticked as
    // received.
    EXPECT_EQ(Celda(f, QStringLiteral("FE  127"), "HAS_ACKNREC", Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(Celda(f, QStringLiteral("FE  123"), "CUFE").toString(), QStringLiteral("cufe-123"));
    prueba::Capturar(f->window(), "InformeFel-Facturas.png");

    // The stamped file only of an approved row; no acknowledgement export for notes.
    Elegir(f, false, QStringLiteral("FE  125"));
    Preparar(f->PumFacturas());
    // The rule is worked out for the current row when the menu is about to show, hence Preparar
    // after each Elegir: FE  125 is not approved, FE  123 below is.
    EXPECT_FALSE(Entrada(f->PumFacturas(), QStringLiteral("Archivo XML del documento"))->isEnabled());
    EXPECT_TRUE(Entrada(f->PumFacturas(), QStringLiteral("Acuse de recibo"))->isEnabled());
    Elegir(f, false, QStringLiteral("FE  123"));
    Preparar(f->PumFacturas());
    EXPECT_TRUE(Entrada(f->PumFacturas(), QStringLiteral("Archivo XML del documento"))->isEnabled());
    EXPECT_EQ(Entrada(f->PumNotas(), QStringLiteral("Acuse de recibo")), nullptr);
    EXPECT_NE(Entrada(f->PumNotas(), QStringLiteral("En formato TXT")), nullptr);
    EXPECT_NE(Entrada(f->PumNotas(), QStringLiteral("Del documento seleccionado")), nullptr);
    f->PgcDocumentos()->setCurrentIndex(TFrmEInvoicingScreenReport::kPaginaNotas);
    Esperar();
    EXPECT_FALSE(f->BtnAcuse()->isVisibleTo(f));
    EXPECT_EQ(f->BtnExportar()->menu(), f->PumExportar());
    // The button keeps the same menu on both pages; with the notes in front it must not offer the
    // acknowledgement.
    EXPECT_EQ(Entrada(f->PumExportar(), QStringLiteral("Acuse de recibo")), nullptr);
    prueba::Capturar(f->window(), "InformeFel-Notas.png");
    f->PgcDocumentos()->setCurrentIndex(TFrmEInvoicingScreenReport::kPaginaFacturas);
    Esperar();
    EXPECT_TRUE(f->BtnAcuse()->isVisibleTo(f));

    // An empty range leaves every entry off.
    f->CxFechaInicio()->setDate(prueba_fel::kDia.addDays(1));
    // The start is now 11 January and the seeded documents are dated the 10th, so the query finds
    // no rows.
    ClicInforme(f->CxBtnConsultar());
    Preparar(f->PumExportar());
    EXPECT_FALSE(Entrada(f->PumExportar(), QStringLiteral("Generar archivos XML en bloque..."))->isEnabled());
    EXPECT_FALSE(Entrada(f->PumExportar(), QStringLiteral("Datos de la consulta"))->isEnabled());
}

// Three requests meet three answers in order: two acknowledgements for the whole list, an error
// page for one document, and a stall.
TEST_F(InformeFel, AcusesDelProveedor) {
    prueba::RespuestaSoap espera = prueba::ResultadoSoap("acceso denegado");
    // Four seconds against the one second that AjustarServicio allows for an answer, so the
    // request times out.
    espera.http.espera = 4;
    Falso({prueba::ResultadoSoap(
               RespuestaAcuses(
                   {Acuse(QStringLiteral("FE123"), QStringLiteral("030"), QStringLiteral("2026-01-11T08:00:00")),
                    Acuse(QStringLiteral("FE124"), QStringLiteral("032"), QStringLiteral("2026-01-11T09:00:00"))})
                   .toUtf8()),
           prueba::ResultadoSoap("<html><body>Servicio no disponible"), espera});
    auto* f = Informe();
    ASSERT_NE(f, nullptr);
    Entrada(f->PumAcuse(), QStringLiteral("De todos los documentos"))->trigger();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The provider names the documents FE123 and FE124, without the blanks of the stored numbers,
    // and they must still reach the right rows.
    for (const char* d : {"FE  123", "FE  124"}) {
        EXPECT_EQ(Celda(f, QString::fromLatin1(d), "HAS_ACKNREC").toString(), QStringLiteral("Recibido")) << d;
        EXPECT_EQ(Celda(f, QString::fromLatin1(d), "HAS_ACKNREC", Qt::CheckStateRole).toInt(), int(Qt::Checked)) << d;
        // The codes sent are 030 and 032, so the common start "Estado: 03" fits both rows.
        const QString resumen = Celda(f, QString::fromLatin1(d), "AKNREC_DATA1").toString();
        EXPECT_TRUE(resumen.startsWith(QStringLiteral("Estado: 03")) && resumen.contains(QStringLiteral("\nFecha: ")))
            << resumen.toStdString();
    }
    EXPECT_EQ(AcusesGuardados(), 3);  // with FE  127's
    // One request covers the whole list, not one per document.
    ASSERT_EQ(falso_->Peticiones().size(), 1u);
    // The password is stored enciphered but has to reach the provider as plain text.
    EXPECT_EQ(falso_->Peticiones()[0].parametros.value(QStringLiteral("Pwd")), prueba_fel::kClave);
    prueba::Capturar(f->window(), "InformeFel-Acuses.png");

    // An error page for one document: nothing stored, the user told.
    Elegir(f, false, QStringLiteral("FE  126"));
    mensajes_.clear();
    Entrada(f->PumFacturas(), QStringLiteral("Del documento seleccionado"))->trigger();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + SinAcusesDocumento(QStringLiteral("FE  126"))});
    // A stalled provider: the warning, nothing committed.
    mensajes_.clear();
    Entrada(f->PumAcuse(), QStringLiteral("De todos los documentos"))->trigger();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kNoConexionProveedor});
    // Still 3 after the error page and the stall, so neither stored anything as an
    // acknowledgement.
    EXPECT_EQ(AcusesGuardados(), 3);
    EXPECT_FALSE(f->PrbConsulta()->isVisible());
}

// FE  123 is used throughout because it is the one seeded row that carries the XML sent by the
// till; the text and XML exports of the send need it.
TEST_F(InformeFel, ExportacionesDeUnDocumento) {
    auto* f = Informe();
    ASSERT_NE(f, nullptr);
    Elegir(f, false, QStringLiteral("FE  123"));
    const QString archivo = carpeta_ + QStringLiteral("/Archivo_FE  123.xml");
    Guardar(archivo);
    f->ExportarClick(TFrmEInvoicingScreenReport::TExportacion::Archivo, false);
    Esperar();
    // The file travels as Base64 inside the provider's approval and must come out byte for byte,
    // with its CRLF line ends.
    EXPECT_EQ(prueba::LeerBytes(archivo), prueba_fel::kArchivoTimbrado);

    const QString resumen = carpeta_ + QStringLiteral("/Envio_FE  123.txt");
    Guardar(resumen);
    Entrada(f->PumFacturas(), QStringLiteral("En formato texto"))->trigger();
    Esperar();
    EXPECT_EQ(prueba::LeerBytes(resumen), prueba::LeerBytes(QStringLiteral(ESPERADO_DIR "/resumen_envio.txt")));
    // Replacing it is asked first; No keeps it.
    prueba::EscribirBytes(resumen, "anterior");
    // The answer and the save dialog's handler are both ready before the trigger. With No, the
    // file must keep the text written just above.
    Responder(QList<int>{mrNo});
    Guardar(resumen);
    Entrada(f->PumFacturas(), QStringLiteral("En formato texto"))->trigger();
    Esperar();
    EXPECT_EQ(prueba::LeerBytes(resumen), QByteArray("anterior"));
    EXPECT_TRUE(mensajes_.last().startsWith(QStringLiteral("Confirmación | El archivo Envio_FE  123.txt ya existe.")));

    const QString envio = carpeta_ + QStringLiteral("/Envio_FE  123.xml");
    Guardar(envio);
    Entrada(f->PumFacturas(), QStringLiteral("En formato XML"))->trigger();
    Esperar();
    EXPECT_TRUE(prueba::LeerBytes(envio).contains("<E01 FolioInterno=\"FE123\""));

    // "Datos de la consulta": the list through the grid export.
    const QString lista = carpeta_ + QStringLiteral("/facturas.txt");
    // Filled in by the handler and read after the trigger returns, to show that the export was
    // given the invoice grid.
    QPointer<QAbstractItemView> exportada;
    prueba::EnModalDe<TFrmExportarGrilla>([&exportada, lista](TFrmExportarGrilla* d) {
        exportada = d->Grilla();
        d->SetFormato(FormatoExportacion::TextoSeparado);
        d->SetArchivo(lista);
        d->BtnAceptarClick();
        // Closes the dialog once the export has run, so that the trigger can return.
        d->reject();
    });
    Entrada(f->PumFacturas(), QStringLiteral("Datos de la consulta"))->trigger();
    Esperar();
    EXPECT_EQ(exportada.data(), f->GrdFacturas());
    const QByteArray filas = prueba::LeerBytes(lista);
    // One line end for each of the five invoices listed.
    EXPECT_EQ(filas.count("\r\n"), 5);
    EXPECT_TRUE(filas.contains("FE  125;")) << filas.toStdString();
}

// Walks the bulk export dialog through its refusals in order, first without a type and then
// without a folder, before a run that succeeds. The dialog stays open after each warning, so the
// handler can go on filling it in.
TEST_F(InformeFel, ExportacionEnBloque) {
    auto* f = Informe();
    ASSERT_NE(f, nullptr);
    const QString carpeta = carpeta_ + QStringLiteral("/bloque");
    QDir().mkpath(carpeta);
    bool visto = false;
    prueba::EnModalDe<TFrmEInvoicingExportXML>([&](TFrmEInvoicingExportXML* d) {
        visto = true;
        auto& u = d->Controles();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Generar archivos XML de documentos"));
        EXPECT_FALSE(u.EdtNumeroDesde->isEnabled());
        EXPECT_EQ(u.EdtNumeroDesde->text(), QStringLiteral("1"));
        prueba::Capturar(d, "InformeFel-Bloque.png");
        ClicInforme(u.cxLblOk);
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kDebeSeleccionarTipo});
        // The type is the prefix with its two blanks, as it stands in "FE  123".
        EXPECT_TRUE(d->ElegirTipo(QStringLiteral("FE  ")));
        ClicInforme(u.cxLblOk);
        EXPECT_EQ(mensajes_.last(), QStringLiteral("Advertencia | ") + kDebeSeleccionarRuta);
        u.EdtRuta->setText(carpeta);
        u.RbRangoNumeros->setChecked(true);
        EXPECT_TRUE(u.EdtNumeroDesde->isEnabled());
        u.EdtNumeroDesde->setText(QStringLiteral("120"));
        u.EdtNumeroHasta->setText(QStringLiteral("124"));
        ClicInforme(u.cxLblOk);
    });
    Entrada(f->PumFacturas(), QStringLiteral("Generar archivos XML en bloque..."))->trigger();
    Esperar();
    // Without this, a dialog that never opened would skip the handler's checks and go unnoticed.
    EXPECT_TRUE(visto);
    EXPECT_EQ(mensajes_.last(), QStringLiteral("Información | ") + kGeneracionFinalizada);
    // The range 120 to 124 holds FE  123 and FE  124, both approved. FE  127 is approved too but
    // above the range, so its absence shows that the upper limit is kept.
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Archivo_FE  123.xml"), QStringLiteral("Archivo_FE  124.xml")}));
}

// Opens the pending list twice: with the provider in force, and after switching it off in the
// store.
TEST_F(InformeFel, PendientesDeEnvio) {
    auto* f = AbrirPantalla<TFrmEInvoicingSend>(6202);
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    EXPECT_EQ(u.LblTitulo->text(), QStringLiteral(" Envío de documentos electrónicos"));
    EXPECT_TRUE(mensajes_.isEmpty());
    // The seven seeded rows give one unsent document, one for the batch and none in contingency.
    EXPECT_EQ(f->Lista(TFrmEInvoicingSend::kPaginaSinEnviar).RecordCount(), 1);
    EXPECT_EQ(f->Lista(TFrmEInvoicingSend::kPaginaLote).RecordCount(), 1);
    EXPECT_EQ(f->Lista(TFrmEInvoicingSend::kPaginaContingencia).RecordCount(), 0);
    EXPECT_EQ(u.PgcPendientes->tabText(0), QStringLiteral("Documentos sin enviar"));
    TGrillaConsulta* g = f->Grilla(TFrmEInvoicingSend::kPaginaSinEnviar);
    const QModelIndex casilla = g->model()->index(0, 0);
    EXPECT_EQ(casilla.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(g->model()->index(0, 4).data().toString().startsWith(QStringLiteral("0 día ")));
    // Ticked by the user, then all cleared; the button swaps for its partner.
    EXPECT_TRUE(g->model()->setData(casilla, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(f->Lista(TFrmEInvoicingSend::kPaginaSinEnviar).FieldByName(QStringLiteral("O_SEND")).AsInteger(), 1);
    ClicInforme(f->BtnMarcar(TFrmEInvoicingSend::kPaginaSinEnviar));
    EXPECT_FALSE(f->BtnMarcar(TFrmEInvoicingSend::kPaginaSinEnviar)->isVisibleTo(f));
    EXPECT_TRUE(f->BtnDesmarcar(TFrmEInvoicingSend::kPaginaSinEnviar)->isVisibleTo(f));
    // The second entry of the page's menu clears the ticks.
    f->Popup(TFrmEInvoicingSend::kPaginaSinEnviar)->actions().at(1)->trigger();
    EXPECT_EQ(g->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    prueba::Capturar(f->window(), "PendientesFel.png");

    // "  Enviar  " only tells where documents are sent from, and closes.
    QPointer<TFrmEInvoicingSend> pantalla(f);
    Responder(QList<int>{mrYes, mrOk});
    ClicInforme(u.cxLblOk);
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Confirmación | ") + kConfirmarEnvio,
                                      QStringLiteral("Información | ") + kEnvioDesdeCaja}));
    // The screen has destroyed itself, so f is not used again until it is assigned anew below.
    EXPECT_TRUE(pantalla.isNull());

    // Without a provider in force today: the warning, empty lists, no "  Enviar  ".
    prueba::Ejecutar(inst_.BaseTienda(), QStringLiteral("UPDATE FEL_PARAMETROS SET FPA_ESTADO = 0"));
    mensajes_.clear();
    f = AbrirPantalla<TFrmEInvoicingSend>(6202);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kSinProveedorActivo});
    EXPECT_FALSE(f->Controles().cxLblOk->isVisibleTo(f));
    EXPECT_EQ(f->Lista(TFrmEInvoicingSend::kPaginaSinEnviar).RecordCount(), 0);
}

}  // namespace
