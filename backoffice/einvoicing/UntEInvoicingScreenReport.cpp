#include "backoffice/einvoicing/UntEInvoicingScreenReport.h"

#include "backoffice/einvoicing/AcusesRecibo.h"
#include "backoffice/einvoicing/UntEInvoicingExportXML.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "printing/UntExportarGrilla.h"

#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

#include "ui_UntEInvoicingScreenReport.h"

using namespace fel;

namespace {

const char* const kRegla = "regla";
// When an entry is enabled: the list has rows, the list has rows and the
// current one is approved, either list has rows.
const QString kReglaLista = QStringLiteral("lista");
const QString kReglaAprobado = QStringLiteral("aprobado");
const QString kReglaAlguna = QStringLiteral("alguna");

QAction* Entrada(QMenu* menu, const QString& texto, const QString& regla, std::function<void()> accion) {
    QAction* a = menu->addAction(texto);
    a->setProperty(kRegla, regla);
    QObject::connect(a, &QAction::triggered, menu, std::move(accion));
    return a;
}

QMenu* Submenu(QMenu* menu, const QString& texto, const QString& regla) {
    QMenu* m = menu->addMenu(texto);
    m->menuAction()->setProperty(kRegla, regla);
    return m;
}

}  // namespace

TFrmEInvoicingScreenReport::TFrmEInvoicingScreenReport()
    : TFrmConsultaBase(QStringLiteral("Consulta de documentos electrónicos")),
      ui_(std::make_unique<Ui::TFrmEInvoicingScreenReport>()) {
    setObjectName(QStringLiteral("TFrmEInvoicingScreenReport"));
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    PnlContenido()->layout()->addWidget(ui_->PnlDocumentos);
    datos::EstiloEtiquetaTitulo(this, ui_->LblTitulo);
    if (auto* l = PnlFechas()->findChild<QLabel*>(QStringLiteral("LblDesde")))
        l->setText(QStringLiteral("Fecha inicial:"));
    if (auto* l = PnlFechas()->findChild<QLabel*>(QStringLiteral("LblHasta")))
        l->setText(QStringLiteral("Fecha final:"));
    CxBtnConsultar()->setText(QStringLiteral("Consultar..."));
    // One date never passes the other: the other follows it.
    SetComprobacionFechas(false);
    connect(CxFechaInicio(), &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d > CxFechaFinal()->date())
            CxFechaFinal()->setDate(d);
    });
    connect(CxFechaFinal(), &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d < CxFechaInicio()->date())
            CxFechaInicio()->setDate(d);
    });

    ConfigurarLista(ui_->GrdFacturas, modeloFacturas_, facturas_, false);
    ConfigurarLista(ui_->GrdNotas, modeloNotas_, notas_, true);

    // The lists' popups, the acknowledgement button (invoices only) and the
    // export button with the current page's entries.
    pumFacturas_ = MenuExportacion(this, false, true);
    pumNotas_ = MenuExportacion(this, true, true);
    pumExportarFacturas_ = MenuExportacion(this, false, false);
    pumExportarNotas_ = MenuExportacion(this, true, false);
    pumAcuse_ = new QMenu(this);
    Entrada(pumAcuse_, QStringLiteral("Del documento seleccionado"), kReglaLista,
            [this] { AcuseDocumentoClick(false); });
    Entrada(pumAcuse_, QStringLiteral("De todos los documentos"), kReglaLista, [this] { AcusesPendientesClick(); });
    connect(pumAcuse_, &QMenu::aboutToShow, this, [this] { Habilitar(pumAcuse_, false); });
    ui_->BtnAcuse->setMenu(pumAcuse_);
    auto pagina = [this](int i) {
        const bool notas = i == kPaginaNotas;
        ui_->BtnAcuse->setVisible(!notas);
        pumExportar_ = notas ? pumExportarNotas_ : pumExportarFacturas_;
        ui_->BtnExportar->setMenu(pumExportar_);
    };
    connect(ui_->PgcDocumentos, &QTabWidget::currentChanged, this, pagina);
    ui_->PgcDocumentos->setCurrentIndex(kPaginaFacturas);
    pagina(kPaginaFacturas);
    Contar();

    try {
        tienda_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        comun_ = std::make_unique<fb::Transaction>(DMGlobal().IBDtbXX(), fb::Transaction::Modo::SoloLectura);
        comun_->StartTransaction();
    } catch (const plataforma::Error& e) {
        Rechazar(e.Mensaje());
        return;
    }
    ui_->GrdFacturas->setFocus();
}

TFrmEInvoicingScreenReport::~TFrmEInvoicingScreenReport() {
    ui_->GrdFacturas->setModel(nullptr);
    ui_->GrdNotas->setModel(nullptr);
    modeloFacturas_.SetDataSet(nullptr);
    modeloNotas_.SetDataSet(nullptr);
}

QTabWidget* TFrmEInvoicingScreenReport::PgcDocumentos() const { return ui_->PgcDocumentos; }
TGrillaConsulta* TFrmEInvoicingScreenReport::GrdFacturas() const { return ui_->GrdFacturas; }
TGrillaConsulta* TFrmEInvoicingScreenReport::GrdNotas() const { return ui_->GrdNotas; }
QLabel* TFrmEInvoicingScreenReport::LblTitulo() const { return ui_->LblTitulo; }
QLabel* TFrmEInvoicingScreenReport::LblTotalFacturas() const { return ui_->LblTotalFacturas; }
QLabel* TFrmEInvoicingScreenReport::LblTotalNotas() const { return ui_->LblTotalNotas; }
QToolButton* TFrmEInvoicingScreenReport::BtnAcuse() const { return ui_->BtnAcuse; }
QToolButton* TFrmEInvoicingScreenReport::BtnExportar() const { return ui_->BtnExportar; }

TGrillaConsulta* TFrmEInvoicingScreenReport::GrillaActiva() const {
    return ui_->PgcDocumentos->currentIndex() == kPaginaNotas ? ui_->GrdNotas : ui_->GrdFacturas;
}

QString TFrmEInvoicingScreenReport::TituloImpresion() const {
    return QStringLiteral("Consulta de documentos electrónicos");
}

void TFrmEInvoicingScreenReport::ConfigurarLista(TGrillaConsulta* grilla, TModeloConsulta& modelo,
                                                 datos::TClientDataSet& ds, bool notas) {
    TColumnaConsulta acuse = ColumnaConsulta("HAS_ACKNREC", "Acuse de recibo");
    acuse.Casilla = true;
    std::vector<TColumnaConsulta> columnas{
        ColumnaConsulta("FCD_DOCUMENTO", "Documento"), ColumnaConsulta("FECHA_EMISION", "Fecha emisión"),
        ColumnaConsulta("IDENTIDAD", "Id. del cliente"), ColumnaConsulta("NOM_CLIENTE", "Nombre del cliente")};
    if (!notas)
        columnas.push_back(ColumnaConsulta("VENDEDOR", "Vendedor"));
    for (const TColumnaConsulta& c :
         {ColumnaConsulta("FCD_CLASE", "Periodo"), ColumnaConsulta("STATUS", "Estado"),
          ColumnaConsulta("FECHA_RECEPCION", "Fecha de recepción"), ColumnaConsulta("CUFE", "CUFE"), acuse,
          ColumnaConsulta("AKNREC_DATA1", "Datos del acuse de recibo"), ColumnaConsulta("URL_DIAN", "url DIAN")})
        columnas.push_back(c);
    if (notas) {
        TColumnaConsulta factura = ColumnaConsulta("FACTURA", "Factura", false);
        factura.Personalizable = false;
        columnas.push_back(factura);
    }
    modelo.SetColumnas(columnas);
    // The state's colour on the whole row.
    modelo.EstiloCelda = [&ds](int fila, const QString&, int rol) -> QVariant {
        if (rol != Qt::ForegroundRole || !ds.Active())
            return {};
        const int estado = ds.ValorVisible(fila, ds.IndiceCampo(QStringLiteral("STATUS"))).toInt();
        return estado == kAprobado    ? QColor(84, 150, 127)
               : estado == kNoEnviado ? QColor(86, 87, 87)
                                      : QColor(229, 0, 126);
    };
    modelo.SetDataSet(&ds);
    grilla->SetModelo(&modelo);
    // The acknowledgement's summary shows on its lines.
    grilla->setUniformRowHeights(false);
    grilla->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grilla, &QWidget::customContextMenuRequested, this, [this, grilla, notas](const QPoint& p) {
        (notas ? pumNotas_ : pumFacturas_)->popup(grilla->viewport()->mapToGlobal(p));
    });
    // The address opens with one click.
    connect(grilla, &QAbstractItemView::clicked, this, [&modelo](const QModelIndex& i) {
        if (modelo.headerData(i.column(), Qt::Horizontal, RolCampo).toString() != u"URL_DIAN")
            return;
        const QString url = i.data().toString().trimmed();
        if (!url.isEmpty())
            QDesktopServices::openUrl(QUrl(url));
    });
    // Escape closes the screen from the list too.
    grilla->installEventFilter(this);
}

QMenu* TFrmEInvoicingScreenReport::MenuExportacion(QWidget* padre, bool notas, bool acuses) {
    auto* m = new QMenu(padre);
    if (acuses) {
        QMenu* a = Submenu(m, QStringLiteral("Obtener acuse de recibo"), kReglaLista);
        Entrada(a, QStringLiteral("Del documento seleccionado"), kReglaLista,
                [this, notas] { AcuseDocumentoClick(notas); });
        Entrada(a, QStringLiteral("De todos los documentos"), kReglaLista, [this] { AcusesPendientesClick(); });
    }
    QMenu* envio = Submenu(m, QStringLiteral("Datos del envío"), kReglaLista);
    Entrada(envio, QStringLiteral("En formato XML"), kReglaLista,
            [this, notas] { ExportarClick(TExportacion::EnvioXml, notas); });
    Entrada(envio, notas ? QStringLiteral("En formato TXT") : QStringLiteral("En formato texto"), kReglaLista,
            [this, notas] { ExportarClick(TExportacion::EnvioTexto, notas); });
    Entrada(m, QStringLiteral("Respuesta al envío"), kReglaLista,
            [this, notas] { ExportarClick(TExportacion::Respuesta, notas); });
    if (!notas)
        Entrada(m, QStringLiteral("Acuse de recibo"), kReglaLista,
                [this] { ExportarClick(TExportacion::Acuse, false); });
    Entrada(m, QStringLiteral("Archivo XML del documento"), kReglaAprobado,
            [this, notas] { ExportarClick(TExportacion::Archivo, notas); });
    m->addSeparator();
    // The list's own entry exports that list; the button's, the current page's.
    if (acuses)
        Entrada(m, QStringLiteral("Datos de la consulta"), kReglaLista, [this, notas] { DatosConsultaClick(notas); });
    else
        Entrada(m, QStringLiteral("Datos de la consulta"), kReglaAlguna,
                [this] { DatosConsultaClick(ui_->PgcDocumentos->currentIndex() == kPaginaNotas); });
    Entrada(m, QStringLiteral("Generar archivos XML en bloque..."), kReglaAlguna, [this] { GenerarBloqueClick(); });
    connect(m, &QMenu::aboutToShow, this, [this, m, notas] { Habilitar(m, notas); });
    return m;
}

void TFrmEInvoicingScreenReport::Habilitar(QMenu* menu, bool notas) {
    const bool lista = Lista(notas).Active() && !Lista(notas).IsEmpty();
    const bool alguna = (facturas_.Active() && !facturas_.IsEmpty()) || (notas_.Active() && !notas_.IsEmpty());
    const bool aprobado = lista && Valor(notas, "STATUS").toInt() == kAprobado;
    for (QAction* a : menu->actions()) {
        const QString regla = a->property(kRegla).toString();
        a->setEnabled(regla == kReglaAlguna ? alguna : regla == kReglaAprobado ? aprobado : lista);
        if (a->menu())
            Habilitar(a->menu(), notas);
    }
}

void TFrmEInvoicingScreenReport::Contar() {
    ui_->LblTotalFacturas->setText(QStringLiteral("Total documentos mostrados: ") +
                                   QString::number(facturas_.RecordCount()) + QStringLiteral("   "));
    ui_->LblTotalNotas->setText(QStringLiteral("Total documentos mostrados: ") + QString::number(notas_.RecordCount()) +
                                QStringLiteral("   "));
}

void TFrmEInvoicingScreenReport::EjecutarConsultas(fb::Transaction& tr) {
    const qint32 desde = FechaAPeriodo(CxFechaInicio()->date());
    const qint32 hasta = FechaAPeriodo(CxFechaFinal()->date());
    LeerDocumentosElectronicos(tr, desde, hasta, false, facturas_);
    LeerDocumentosElectronicos(tr, desde, hasta, true, notas_);
}

void TFrmEInvoicingScreenReport::DespuesDeConsultar() {
    for (TGrillaConsulta* g : {ui_->GrdFacturas, ui_->GrdNotas}) {
        g->AjustarColumnas();
        if (g->model()->rowCount() > 0)
            g->setCurrentIndex(g->model()->index(0, 0));
    }
    Contar();
    GrillaActiva()->setFocus();
}

int TFrmEInvoicingScreenReport::FilaActual(bool notas) const {
    const TGrillaConsulta* g = Grilla(notas);
    const auto& modelo = notas ? modeloNotas_ : modeloFacturas_;
    QModelIndex i = g->currentIndex();
    if (!i.isValid() && modelo.rowCount() > 0)
        i = modelo.index(0, 0);
    return modelo.FilaDatos(i);
}

QVariant TFrmEInvoicingScreenReport::Valor(bool notas, const char* campo) const {
    const int fila = FilaActual(notas);
    auto& ds = const_cast<TFrmEInvoicingScreenReport*>(this)->Lista(notas);
    if (fila < 0 || !ds.Active())
        return {};
    return ds.ValorVisible(fila, ds.IndiceCampo(QLatin1String(campo)));
}

QString TFrmEInvoicingScreenReport::DocumentoActual(bool notas) const {
    return Valor(notas, "FCD_DOCUMENTO").toString();
}

fb::Transaction& TFrmEInvoicingScreenReport::Comun() {
    if (!comun_->InTransaction())
        comun_->StartTransaction();
    return *comun_;
}

void TFrmEInvoicingScreenReport::Reconsultar(bool notas, const QString& documento) {
    cxBtnConsultarClick();
    datos::TClientDataSet& ds = Lista(notas);
    TModeloConsulta& modelo = notas ? modeloNotas_ : modeloFacturas_;
    for (int r = 0; r < modelo.rowCount(); ++r) {
        const QModelIndex i = modelo.index(r, 0);
        const int fila = modelo.FilaDatos(i);
        if (fila >= 0 &&
            ds.ValorVisible(fila, ds.IndiceCampo(QStringLiteral("FCD_DOCUMENTO"))).toString() == documento) {
            Grilla(notas)->setCurrentIndex(i);
            break;
        }
    }
}

void TFrmEInvoicingScreenReport::AcuseDocumentoClick(bool notas) {
    if (!tienda_ || FilaActual(notas) < 0)
        return;
    const QString documento = DocumentoActual(notas);
    const qint32 dia = Valor(notas, "FCD_FECHA").toInt();
    const int tipo = Valor(notas, "FCD_TIPO_DOC").toInt();
    bool guardado = false;
    bool fallo = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        guardado = DescargarAcuseDocumento(documento, dia, tipo, Comun(), tienda_->Transaccion());
        if (guardado)
            tienda_->Confirmar();
    } catch (const plataforma::Error&) {
        fallo = true;
        tienda_->Deshacer();
    }
    QApplication::restoreOverrideCursor();
    if (fallo)
        MensajeDlg(kNoConexionProveedor, {}, mtWarning, mbOK);
    else if (!guardado)
        MensajeDlg(SinAcusesDocumento(documento), {}, mtInformation, mbOK);
    else
        Reconsultar(notas, documento);
}

void TFrmEInvoicingScreenReport::AcusesPendientesClick() {
    if (!tienda_)
        return;
    const bool notas = ui_->PgcDocumentos->currentIndex() == kPaginaNotas;
    const QString documento = DocumentoActual(notas);
    int guardados = 0;
    bool fallo = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QProgressBar* barra = PrbConsulta();
    ProgresoPasos(0);
    barra->show();
    try {
        guardados = DescargarAcusesPendientes(FechaAPeriodo(plataforma::Hoy()), Comun(), tienda_->Transaccion(),
                                              [this](int hechos, int total) {
                                                  if (hechos == 1)
                                                      ProgresoPasos(total);
                                                  Progreso(hechos);
                                              });
        if (guardados > 0)
            tienda_->Confirmar();
    } catch (const plataforma::Error&) {
        fallo = true;
        tienda_->Deshacer();
    }
    barra->hide();
    QApplication::restoreOverrideCursor();
    if (fallo)
        MensajeDlg(kNoConexionProveedor, {}, mtWarning, mbOK);
    else if (guardados == 0)
        MensajeDlg(kSinAcusesPendientes, {}, mtInformation, mbOK);
    else
        Reconsultar(notas, documento);
}

QString TFrmEInvoicingScreenReport::ElegirArchivo(const QString& propuesto, bool texto) {
    QFileDialog dialogo(this, QStringLiteral("Seleccione la ubicación y el nombre del archivo a exportar"));
    dialogo.setObjectName(QStringLiteral("SdExportar"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    // The question before replacing a file goes through the suite's message box.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilter(texto ? QStringLiteral("Archivos TXT (*.txt)") : QStringLiteral("Archivos XML (*.xml)"));
    dialogo.setDefaultSuffix(texto ? QStringLiteral("txt") : QStringLiteral("xml"));
    dialogo.setDirectory(plataforma::RutaLocal(QStringLiteral("c:\\")));
    dialogo.selectFile(propuesto);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    const QString ruta = dialogo.selectedFiles().first();
    if (QFileInfo::exists(ruta) &&
        MensajeDlg(QStringLiteral("El archivo %1 ya existe.\r¿Desea reemplazarlo?").arg(QFileInfo(ruta).fileName()), {},
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return {};
    return ruta;
}

void TFrmEInvoicingScreenReport::ExportarClick(TExportacion que, bool notas) {
    if (FilaActual(notas) < 0)
        return;
    const QString documento = DocumentoActual(notas);
    const qint32 dia = Valor(notas, "FCD_FECHA").toInt();
    try {
        fb::Transaction& tr = Datos().Transaccion();
        const TColumnaControl columna = que == TExportacion::Respuesta || que == TExportacion::Archivo
                                            ? TColumnaControl::Respuesta
                                        : que == TExportacion::Acuse ? TColumnaControl::Acuse
                                                                     : TColumnaControl::Envio;
        const QByteArray texto = LeerColumnaControl(tr, documento, dia, columna);
        QByteArray archivo;
        // Nothing is saved of an answer without the stamped file.
        if (que == TExportacion::Archivo && !ArchivoDeRespuesta(texto, archivo))
            return;
        const QString prefijo = que == TExportacion::Respuesta ? QStringLiteral("Respuesta_")
                                : que == TExportacion::Acuse   ? QStringLiteral("Acuse_Recibo_")
                                : que == TExportacion::Archivo ? QStringLiteral("Archivo_")
                                                               : QStringLiteral("Envio_");
        const QString ruta = ElegirArchivo(NombreArchivoDocumento(prefijo, documento), que == TExportacion::EnvioTexto);
        if (ruta.isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            if (que == TExportacion::Archivo)
                EscribirArchivo(ruta, archivo);
            else if (que == TExportacion::EnvioTexto)
                GuardarResumenEnvio(texto, ruta);
            else
                GuardarXmlControl(texto, ruta);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmEInvoicingScreenReport::DatosConsultaClick(bool notas) {
    if (Lista(notas).Active() && !Lista(notas).IsEmpty())
        ExportarGrilla(Grilla(notas));
}

void TFrmEInvoicingScreenReport::GenerarBloqueClick() {
    if (!tienda_)
        return;
    TFrmEInvoicingExportXML dialogo(tienda_->Transaccion(), this);
    dialogo.exec();
}

void TFrmEInvoicingScreenReport::closeEvent(QCloseEvent* evento) {
    if (!cerrada_) {
        cerrada_ = true;
        // What was not committed goes back, on both databases.
        if (comun_ && comun_->InTransaction())
            comun_->Rollback();
        comun_.reset();
        tienda_.reset();
    }
    TFrmConsultaBase::closeEvent(evento);
}
