/*
 * Launches the reports of the back office from one form that shapes itself to the menu option it
 * was opened for. FormCreate takes the option's layout and places its labels and inputs, while the
 * output page offers screen, file, mail or a printer. BtnAceptarClick picks a builder by option
 * number; the builder gathers the inputs, stops with a message when its check finds nothing to
 * print, builds the report and hands it to Salir, which delivers it. The builders share the form's
 * read-only transaction and, for some options, the rows of QrySeleccion or the checked nodes of
 * the product tree.
 */
#include "backoffice/reports/UntPsReportes.h"

#include "ui_UntPsReportes.h"

#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/PreviewBackroom.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "backoffice/reports/UntPsInfoArqueoCaja.h"
#include "backoffice/reports/UntPsInfoCodigoBarras.h"
#include "backoffice/reports/UntPsInfoConsecutivoFactura.h"
#include "backoffice/reports/UntPsInfoEstadoResultados.h"
#include "backoffice/reports/UntPsInfoFiscalDeVentas.h"
#include "backoffice/reports/UntPsInfoListaConteo.h"
#include "backoffice/reports/UntPsInfoRetirosCaja.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/LecturaTransaccion.h"
#include "platform/Reloj.h"
#include "printing/Impresora.h"
#include "printing/UntPsCorreo.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Positions in the destination list, so they must keep the order in which FormCreate adds the
// entries. Printers follow from 3 on: entry 5 is the printer with index 2.
constexpr int kPantalla = 0;
constexpr int kArchivo = 1;
constexpr int kCorreo = 2;
constexpr int kPrimeraImpresora = 3;

// The text of the menu entry of an option, as the main window's tree shows it.
QString TextoDelMenu(int opcion) {
    // The tree's current entry is trusted only when it belongs to this option. Otherwise the text
    // comes back empty and FormCreate looks it up in the database.
    if (!FrmPsPrincipal || FrmPsPrincipal->OpcionActual() != opcion)
        return {};
    return FrmPsPrincipal->MenuModulo()->currentIndex().data(Qt::DisplayRole).toString();
}

// The reports' default face is an old Windows one; a packaged face of close
// measures stands for it.
void SustituirFuentes() {
    // A static initialised by a lambda runs once per process, which is enough because font
    // substitutions hold for the whole application.
    static const bool hecho = [] {
        QFont::insertSubstitution(reportes::kFuentePredeterminada, QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)hecho;
}

}  // namespace

// Takes the option from the global OpcionSeleccionada, so that must be set before the form is
// created this way.
TFrmPsReportes::TFrmPsReportes(QWidget* padre)
    : TFrmPsReportes(OpcionSeleccionada, TextoDelMenu(OpcionSeleccionada), padre) {}

// datos_ is opened read-only, so whatever is handed this transaction can read but not write.
// FormCreate needs opcion_ and textoMenu_ already set.
TFrmPsReportes::TFrmPsReportes(int opcion, const QString& textoMenu, QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsReportes>()),
      opcion_(opcion),
      textoMenu_(textoMenu),
      datos_(DMGlobal(), fb::Transaction::Modo::SoloLectura) {
    ui_->setupUi(this);
    SustituirFuentes();
    FormCreate();
}

// Defined here, where the generated form class is complete, because the unique_ptr has to delete
// it.
TFrmPsReportes::~TFrmPsReportes() = default;

// The order matters: the dates get their values before the selection list is read from them, and
// the selection's model exists before LeerSeleccion uses it. The visible page is chosen last, once
// the tabs have been shown or hidden.
void TFrmPsReportes::FormCreate() {
    // Escape anywhere on the form closes it, as "Cancelar" does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits the shortcut to this form and its children, so Escape in another window of the main
    // area does not close it.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TFrmPsReportes::BtnCancelarClick);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsReportes::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsReportes::BtnCancelarClick);
    connect(ui_->BtnRutaArchivo, &QToolButton::clicked, this, &TFrmPsReportes::BtnRutaArchivoClick);
    connect(ui_->BtnFuente, &QPushButton::clicked, this, &TFrmPsReportes::BtnFuenteClick);
    connect(ui_->BtnPropiedades, &QPushButton::clicked, this, &TFrmPsReportes::BtnPropiedadesClick);
    connect(ui_->cxCbImpresoras, &QComboBox::currentIndexChanged, this, &TFrmPsReportes::cxCbImpresorasChange);
    // toggled fires both when the button is checked and when it is unchecked, so one handler
    // enables and disables the page range.
    connect(ui_->RbPaginas, &QRadioButton::toggled, this, [this](bool paginas) {
        ui_->cxEdtPaginaInicio->setEnabled(paginas);
        ui_->cxEdtPaginaFinal->setEnabled(paginas);
    });
    // The product tree is read only when its tab is first shown, so options that never open it do
    // not pay for the query.
    connect(ui_->cxPageControl1, &QTabWidget::currentChanged, this, [this](int indice) {
        if (ui_->cxPageControl1->widget(indice) == ui_->cxTabArticuloClasificacion)
            AbrirArticulos();
    });

    // Destinations: screen, file, mail, then each printer. A machine without
    // printers still has the first three.
    ui_->cxCbImpresoras->addItems(
        {QStringLiteral("Pantalla"), QStringLiteral("Archivo"), QStringLiteral("Correo electrónico")});
    ui_->cxCbImpresoras->addItems(impresion::Impresora().Impresoras());
    ui_->cxCbImpresoras->setCurrentIndex(kPantalla);
    QFont fuente(reportes::kFuentePredeterminada);
    fuente.setPointSize(8);
    ui_->ValorFuente->setFont(fuente);

    // The mail form inside its page, without border and its own buttons.
    correo_ = new TFrmPsCorreo(ui_->PnlCorreo);
    // Makes the mail form an embedded child instead of a window of its own. Changing the flags
    // hides a widget, so this has to precede show().
    correo_->setWindowFlags(Qt::Widget);
    auto* marco = new QVBoxLayout(ui_->PnlCorreo);
    marco->setContentsMargins(0, 0, 0, 0);
    marco->addWidget(correo_);
    correo_->EdtRuta()->setEnabled(true);
    correo_->EdtRuta()->clear();
    correo_->BtnRutaArchivo()->setVisible(true);
    correo_->BtnAceptar()->hide();
    correo_->BtnCancelar()->hide();
    correo_->show();
    // Sets the panels once without relying on the combo's signal, which is not emitted when the
    // index is set to the value it already has.
    cxCbImpresorasChange();

    if (textoMenu_.isEmpty()) {
        // Opened from a shortcut: the entry's text as the menu keeps it.
        try {
            textoMenu_ = reportes::TextoOpcion(datos_.Transaccion(), opcion_);
        } catch (const plataforma::Error&) {
            // A failed lookup is not reported: the text only serves as a title, and when it is
            // empty the window keeps the title of its design.
            textoMenu_.clear();
        }
    }
    if (!textoMenu_.isEmpty())
        setWindowTitle(textoMenu_);
    ui_->cxComboCheckUno->TextoSinMarcas = QStringLiteral("Nada Seleccionado");
    PrepararFechas();

    // The option's panel: the labels' codes, then the inputs' ones.
    const reportes::TDisposicionReporte d = reportes::DisposicionOpcion(opcion_);
    QLabel* rotulos[] = {ui_->LbUno, ui_->LbDos, ui_->LbTres, ui_->LbCuatro, ui_->LbCinco, ui_->LbSeis};
    // value() gives an empty text for a missing position, so an option may define fewer than six
    // labels.
    for (int i = 0; i < 6; ++i)
        rotulos[i]->setText(d.rotulos.value(i));
    QComboBox* listas[] = {ui_->cxCbUno, ui_->cxCbDos, ui_->cxCbTres, ui_->cxCbCuatro};
    for (size_t i = 0; i < d.listas.size() && i < 4; ++i) {
        listas[i]->addItems(d.listas[i]);
        // A list without a chosen index starts at its first entry: with two lists and elegidos
        // holding only 2, the first shows its third entry and the second its first.
        listas[i]->setCurrentIndex(d.elegidos.size() > i ? d.elegidos[i] : 0);
    }
    if (!d.marcables.isEmpty()) {
        ui_->cxComboCheckUno->SetItems(d.marcables);
        ui_->cxComboCheckUno->SetItemsLista(d.marcables);
        for (int i : d.marcados)
            ui_->cxComboCheckUno->MarcarItem(i, true);
    }
    ui_->cxCheckBoxUno->setText(d.cajaUno);
    ui_->cxCheckBoxUno->setChecked(d.cajaUnoMarcada);
    ui_->cxCheckBoxDos->setText(d.cajaDos);
    ui_->cxCheckBoxDos->setChecked(d.cajaDosMarcada);
    // The range goes before the value, because a spin box clips the value to the range in force at
    // that moment.
    ui_->splUno->setRange(d.giroMinimo, d.giroMaximo);
    ui_->splUno->setSingleStep(d.giroPaso);
    ui_->splUno->setValue(d.giroValor);
    // Labels and inputs are two separate strings of codes, and the row is the position within
    // each, so a label lines up with the input at the same position.
    ColocarParametros(d.etiquetas, d.parametros, d.articulos, d.seleccion);
    ColocarParametros(d.entradas, d.parametros, d.articulos, d.seleccion);

    if (d.seleccion) {
        // Created only for options with a selection list. A null model is what tells the date
        // handlers of PrepararFechas to do nothing.
        modeloSeleccion_ = new datos::TModeloDataSet(this);
        ui_->cxTvSeleccion->setModel(modeloSeleccion_);
        try {
            LeerSeleccion();
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    ui_->cxPageControl1->setCurrentWidget(d.parametros ? ui_->cxTabParametros : ui_->cxTabSalida);
}

void TFrmPsReportes::PrepararFechas() {
    const qint32 hoy = FechaAPeriodo(plataforma::Hoy());
    for (datos::TQvFecha* f : {ui_->cxFechaUno, ui_->cxFechaInicial, ui_->cxFechaFinal, ui_->cxFecha}) {
        f->SetEstilo(datos::fqvDiaMesAno);
        f->SetMesesQuorvi(false);
        // Set before the OnChange handlers are attached below, so giving the dates their first
        // value does not read the list.
        f->SetFecha(hoy);
    }
    // The selection lists follow their dates.
    auto releer = [this](datos::TQvFecha&) {
        if (!modeloSeleccion_)
            return;
        try {
            LeerSeleccion();
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    };
    ui_->cxFechaUno->OnChange = releer;
    ui_->cxFechaInicial->OnChange = releer;
    // cxFecha gets no handler because LeerSeleccion does not use it.
    ui_->cxFechaFinal->OnChange = releer;
}

// Looks the edit up by its object name at run time, so a renamed control still compiles but yields
// a null date here.
QDate TFrmPsReportes::FechaDe(const char* nombre) const {
    const auto* f = findChild<datos::TQvFecha*>(QLatin1String(nombre));
    return f ? PeriodoAFecha(f->Fecha()) : QDate();
}

// Reads a list of codes separated by semicolons and puts each control on the row of its position.
// An empty element takes up a row: "CA;;F1" puts the store on row 1 and the date on row 3. Case
// and surrounding blanks do not matter, and an unknown code places nothing.
void TFrmPsReportes::ColocarParametros(const QString& codigos, bool parametros, bool articulosClasificacion,
                                       bool seleccion, bool articulos, bool clasificacion) {
    // The "Artículos" and "Clasificación" tabs no option shows are not built.
    (void)articulos;
    (void)clasificacion;
    QTabWidget* t = ui_->cxPageControl1;
    t->setTabVisible(t->indexOf(ui_->cxTabParametros), parametros);
    t->setTabVisible(t->indexOf(ui_->cxTabArticuloClasificacion), articulosClasificacion);
    t->setTabVisible(t->indexOf(ui_->cxTabSeleccion), seleccion);
    const QStringList lista = codigos.split(u';');
    for (int i = 0; i < lista.size(); ++i) {
        const QString codigo = lista[i].trimmed().toUpper();
        const int fila = i + 1;
        QWidget* control = nullptr;
        if (codigo == u"CA") {
            PosicionarControl(ui_->LbAlmacen, fila);
            control = ui_->CbAlmacen;
            try {
                LlenarAlmacenes();
            } catch (const plataforma::Error& e) {
                // The combo is still placed when the stores cannot be read, so the form keeps its
                // layout after the message.
                MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
            }
        } else if (codigo == u"RF") {
            PosicionarControl(ui_->LbRangoFecha, fila);
            PosicionarControl(ui_->cxFechaInicial, fila);
            // The end date has a fixed left edge and takes the height of the start date, so it
            // must be moved after that one. This branch leaves control null because it has placed
            // all its parts itself.
            ui_->cxFechaFinal->move(reportes::kIzquierdaFechaFinal, ui_->cxFechaInicial->y());
            ui_->cxFechaFinal->show();
            // The label between the two dates starts just after the first one, at 25 points of
            // height per row: on row 2 its top is at 50.
            ui_->LbAdeRango->setGeometry(ui_->cxFechaInicial->geometry().right() + 3, 25 * fila, reportes::kAnchoHasta,
                                         ui_->LbAdeRango->height());
            ui_->LbAdeRango->show();
        } else if (codigo == u"FE") {
            PosicionarControl(ui_->LbFecha, fila);
            control = ui_->cxFecha;
        } else if (codigo.size() == 2 && codigo[0] == u'L' && codigo[1] >= u'1' && codigo[1] <= u'6') {
            QLabel* rotulos[] = {ui_->LbUno, ui_->LbDos, ui_->LbTres, ui_->LbCuatro, ui_->LbCinco, ui_->LbSeis};
            // The digit becomes an index from zero: "L3" gives 2, which is LbTres. The range test
            // above keeps the index inside the array.
            control = rotulos[codigo[1].unicode() - u'1'];
        } else if (codigo.size() == 2 && codigo[0] == u'C' && codigo[1] >= u'1' && codigo[1] <= u'4') {
            QComboBox* listas[] = {ui_->cxCbUno, ui_->cxCbDos, ui_->cxCbTres, ui_->cxCbCuatro};
            // Works as for the labels, with four lists: "C4" gives 3. "CA" never gets here, having
            // been matched earlier.
            control = listas[codigo[1].unicode() - u'1'];
        } else if (codigo == u"CC1") {
            control = ui_->cxComboCheckUno;
        } else if (codigo == u"F1") {
            control = ui_->cxFechaUno;
        } else if (codigo == u"RG1" || codigo == u"RG2") {
            PosicionarControl(codigo == u"RG1" ? ui_->LbRadioGrupoUno : ui_->LbRadioGrupoDos, fila);
            control = codigo == u"RG1" ? ui_->cxRadioGrupoUno : ui_->cxRadioGrupoDos;
        } else if (codigo == u"CHK1") {
            control = ui_->cxCheckBoxUno;
        } else if (codigo == u"CHK2") {
            control = ui_->cxCheckBoxDos;
        } else if (codigo == u"SP1") {
            control = ui_->splUno;
        }
        if (control)
            PosicionarControl(control, fila);
    }
}

void TFrmPsReportes::PosicionarControl(QWidget* control, int fila) {
    // Labels and inputs have different columns, and the type of the widget decides which one
    // applies; labels also get one common width.
    const bool etiqueta = qobject_cast<QLabel*>(control) != nullptr;
    control->move(reportes::PosicionControl(etiqueta, fila));
    if (etiqueta)
        control->resize(reportes::kAnchoEtiqueta, control->height());
    control->show();
}

// Fills two parallel lists, codes as the items and names as the list beside them. The report
// builders turn currentText() into a number, so the items must remain the codes.
void TFrmPsReportes::LlenarAlmacenes() {
    QStringList codigos, nombres;
    {
        // The block ends the query and then this read before the combo is filled, so neither stays
        // open while the form waits for the user.
        const fb::LecturaEnTransaccion lectura(datos_.Transaccion());
        fb::Query q(datos_.Base(), datos_.Transaccion(),
                    QStringLiteral("SELECT CODIGO, DESCRIPCION FROM ALMACEN ORDER BY CODIGO"));
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            codigos << q.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed();
            nombres << q.FieldByName(QStringLiteral("DESCRIPCION")).AsString().trimmed();
        }
    }
    ui_->CbAlmacen->SetItems(codigos);
    ui_->CbAlmacen->SetItemsLista(nombres);
    ui_->CbAlmacen->setCurrentIndex(codigos.isEmpty() ? -1 : 0);
}

// Reads the rows to choose from according to the option: the shifts of one day for 351, the tills
// of a date range for 355. It runs again at each date change, and leaves QrySeleccion as it was
// for other options.
void TFrmPsReportes::LeerSeleccion() {
    if (opcion_ == 351) {
        reportes::LeerTurnosDia(datos_.Transaccion(), FechaDe("cxFechaUno"), QrySeleccion);
        modeloSeleccion_->SetDataSet(&QrySeleccion);
        modeloSeleccion_->SetColumnas(
            {datos::ColumnaDe(QStringLiteral("CAJA"), QStringLiteral("Caja"), 150, true),
             datos::ColumnaDe(QStringLiteral("TURNO"), QStringLiteral("Turno"), 150, true),
             datos::ColumnaDe(QStringLiteral("CAJERO"), QStringLiteral("Cajero"), 200, true)});
    } else if (opcion_ == 355) {
        reportes::LeerCajasRango(datos_.Transaccion(), FechaDe("cxFechaInicial"), FechaDe("cxFechaFinal"),
                                 QrySeleccion);
        modeloSeleccion_->SetDataSet(&QrySeleccion);
        modeloSeleccion_->SetColumnas(
            {datos::ColumnaDe(QStringLiteral("DESCRIPCION"), QStringLiteral("Caja"), 300, true)});
        ui_->cxTvSeleccion->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    }
    // Selecting the first row gives the user a starting choice, also after a date change has
    // replaced the rows.
    if (QrySeleccion.Active() && !QrySeleccion.IsEmpty())
        ui_->cxTvSeleccion->selectRow(0);
}

void TFrmPsReportes::AbrirArticulos() {
    // The products are read once per form, so the marks the user has made survive a change of tab.
    if (articulosLeidos_)
        return;
    try {
        reportes::LeerArticulosClasificacion(datos_.Transaccion(), CdsArticuloClasificacion);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // Set only after a successful read, so a failure is tried again the next time the tab is
    // shown.
    articulosLeidos_ = true;
    TQvcxDBTreeList* arbol = ui_->HecxDBTreeList2;
    arbol->KeyField = QStringLiteral("CODIGO");
    arbol->ParentField = QStringLiteral("PADRE");
    arbol->RootValue = QString();
    arbol->SetColumnas({{QStringLiteral("DESCRIPCION"), QStringLiteral("Artículos"), 0}});
    arbol->SetDataSet(&CdsArticuloClasificacion);
    // Builds the nodes from the key and parent fields, which is why these, the columns and the
    // data set are assigned first.
    arbol->Cargar();
    if (QTreeWidgetItem* raiz = arbol->Nodo(QStringLiteral("-1")))
        raiz->setExpanded(true);
}

void TFrmPsReportes::cxCbImpresorasChange() {
    const int i = ui_->cxCbImpresoras->currentIndex();
    ui_->PnlArchivo->setVisible(i == kArchivo);
    ui_->PnlCorreo->setVisible(i == kCorreo);
    ui_->PnlImpresora->setVisible(i >= kPrimeraImpresora);
    // Screen and printer share this box. It sits lower for a printer, whose own panel is visible
    // then, and moves back up for the screen.
    ui_->GrpCaracteristicas->setVisible(i == kPantalla || i >= kPrimeraImpresora);
    ui_->GrpCaracteristicas->move(ui_->GrpCaracteristicas->x(), i >= kPrimeraImpresora ? 150 : 44);
    // Selects the printer at once rather than on accepting, so that "Propiedades" opens the
    // settings of the one shown. Entry 3 passes index 0.
    if (i >= kPrimeraImpresora)
        impresion::Impresora().SeleccionarIndice(i - kPrimeraImpresora);
}

void TFrmPsReportes::BtnRutaArchivoClick() {
    QFileDialog dialogo(this, QStringLiteral("Salvar como"));
    dialogo.setObjectName(QStringLiteral("SaveDialog1"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilters(reportes::TiposArchivo());
    dialogo.selectNameFilter(reportes::TiposArchivo().value(tipoArchivo_));
    const QString actual = ui_->cxEdtRutaArchivo->text();
    // Only a file that exists is preselected; a path typed for a new file leaves the dialog at its
    // default.
    if (!actual.isEmpty() && QFileInfo::exists(actual))
        dialogo.selectFile(actual);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    // indexOf gives -1 for a filter that is not in the list, and max turns that into 0, so
    // tipoArchivo_ remains a usable index for the next opening.
    tipoArchivo_ = std::max(0, int(reportes::TiposArchivo().indexOf(dialogo.selectedNameFilter())));
    ui_->cxEdtRutaArchivo->setText(reportes::RutaConExtension(dialogo.selectedFiles().first(), tipoArchivo_));
}

void TFrmPsReportes::BtnFuenteClick() {
    bool aceptada = false;
    QFont fuente = QFontDialog::getFont(&aceptada, ui_->ValorFuente->font(), this);
    if (!aceptada)
        return;
    // The size is adjusted before the sample label takes the font, so the label shows the adjusted
    // size and Configuracion reads it back from there.
    fuente.setPointSize(reportes::TamanoFuenteReporte(fuente.pointSize()));
    ui_->ValorFuente->setFont(fuente);
}

void TFrmPsReportes::BtnPropiedadesClick() { impresion::Impresora().MostrarAjustes(this); }

// Copies the fields of all destinations whatever the choice, so the receiver has to look at
// destino first and use only the fields that belong to it.
reportes::TSalida TFrmPsReportes::Salida() const {
    reportes::TSalida s;
    const int i = ui_->cxCbImpresoras->currentIndex();
    s.destino = i == kPantalla  ? reportes::Destino::Pantalla
                : i == kArchivo ? reportes::Destino::Archivo
                : i == kCorreo  ? reportes::Destino::Correo
                                : reportes::Destino::Impresora;
    s.ruta = ui_->cxEdtRutaArchivo->text().trimmed();
    s.tipoArchivo = tipoArchivo_;
    s.para = correo_->EdtPara()->text().trimmed();
    s.asunto = correo_->EdtAsunto()->text();
    s.mensaje = correo_->MemMensaje()->toPlainText();
    s.rutaCorreo = correo_->EdtRuta()->text().trimmed();
    // An unknown filter falls back to type 0, as in BtnRutaArchivoClick.
    s.tipoCorreo =
        std::max(0, int(correo_->SvDlgEnviar()->nameFilters().indexOf(correo_->SvDlgEnviar()->selectedNameFilter())));
    // Meaningful only for a printer: the screen gives -3, the file -2 and mail -1.
    s.impresora = i - kPrimeraImpresora;
    s.todo = ui_->RbTodo->isChecked();
    s.desde = ui_->cxEdtPaginaInicio->value();
    s.hasta = ui_->cxEdtPaginaFinal->value();
    s.copias = ui_->cxSpinNumCopias->value();
    return s;
}

reportes::TConfiguracion TFrmPsReportes::Configuracion() const {
    reportes::TConfiguracion c;
    c.horizontal = ui_->RbHorizontal->isChecked();
    c.imprimirTitulos = ui_->cxChkTituloPagina->isChecked();
    const QFont f = ui_->ValorFuente->font();
    // The face, size and weight come from the sample label, which is the only place where the
    // chosen font is kept.
    c.fuente = {f.family(), double(reportes::TamanoFuenteReporte(f.pointSize())), f.bold()};
    c.textoMenu = textoMenu_;
    return c;
}

// The order of the tests decides the outcome: the check of the marked columns for 1253 has to
// precede the branch that prints it, and the test for an empty selection has to precede the
// withdrawals of 355. An option without a registered report does nothing.
void TFrmPsReportes::BtnAceptarClick() {
    const reportes::TReporteOpcion* reporte = reportes::ReporteDeOpcion(opcion_);
    if (!reporte)
        return;
    try {
        if (opcion_ == 351)
            ReporteArqueo();
        else if (opcion_ == 353 || opcion_ == 354)
            ReporteFiscal();
        else if (opcion_ == 356)
            ReporteEstadoResultados();
        else if (opcion_ == 352)
            ReporteConsecutivo();
        else if (opcion_ == 1249 || opcion_ == 1251)
            ReporteBarras();
        else if (opcion_ == 1253 && !reportes::MostrarValido1253(ui_->cxComboCheckUno->ItemsMarcados()))
            MensajeDlg(reportes::kMensajeMostrarInvalido, {}, mtInformation, mbOK);
        else if (opcion_ == 1252 || opcion_ == 1253)
            ReporteConteo();
        else if ((opcion_ == 351 || opcion_ == 355) && (!QrySeleccion.Active() || QrySeleccion.IsEmpty()))
            MensajeDlg(reportes::kMensajeSinInformacion, {}, mtInformation, mbOK);
        else if (opcion_ == 355)
            ReporteRetiros();
    } catch (const plataforma::Error& e) {
        // A builder that fails between setting and restoring the wait cursor leaves it set, so it
        // is restored here. With no override cursor in force the call has no effect.
        QApplication::restoreOverrideCursor();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsReportes::ReporteFiscal() {
    TParametrosInformeFiscal p;
    p.opcion = opcion_;
    p.almacen = ui_->CbAlmacen->currentText().toInt();
    // Option 353 covers a single day, so first and last are the same date; 354 takes both ends of
    // the range.
    p.primera = FechaDe(opcion_ == 353 ? "cxFechaUno" : "cxFechaInicial");
    p.ultima = opcion_ == 353 ? p.primera : FechaDe("cxFechaFinal");
    // The choice is compared by its text, so the entries given in the option's layout must contain
    // exactly "Mostrar".
    p.resumenFinal = ui_->cxCbUno->currentText() == u"Mostrar";
    p.detalleFacturas = ui_->cxCbDos->currentText() == u"Mostrar";
    p.imprimirTitulos = ui_->cxChkTituloPagina->isChecked();
    // Asked before the report is built, so an empty period costs one query and no layout work.
    if (!reportes::HayVentas(datos_.Transaccion(), p.almacen, p.primera, p.ultima)) {
        MensajeDlg(reportes::kMensajeSinInformacion, {}, mtInformation, mbOK);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto informe = std::make_unique<TFrmPsInfoFiscalDeVentas>(datos_.Base(), datos_.Transaccion(), p);
    QApplication::restoreOverrideCursor();
    Salir(informe->QckRpInforme());
}

void TFrmPsReportes::ReporteEstadoResultados() {
    TParametrosEstadoResultados p;
    p.almacen = ui_->CbAlmacen->currentText().toInt();
    p.fecha = FechaDe("cxFechaUno");
    p.imprimirTitulos = ui_->cxChkTituloPagina->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The report owns the bands that Salir receives by reference, so it has to live until Salir
    // returns; here that is the end of the function.
    TFrmPsInfoEstadoResultados informe(datos_.Transaccion(), p);
    QApplication::restoreOverrideCursor();
    Salir(informe.QckRpInforme());
}

// Prints the till count of the shift chosen in the list. The row supplies till, shift and cashier,
// while the store comes from its combo and the day from the date edit.
void TFrmPsReportes::ReporteArqueo() {
    if (!QrySeleccion.Active() || QrySeleccion.IsEmpty()) {
        MensajeDlg(reportes::kMensajeSinInformacion, {}, mtInformation, mbOK);
        return;
    }
    const QModelIndex actual = ui_->cxTvSeleccion->currentIndex();
    // Fields are read from the data set's current record, so that is moved to the row of the grid
    // first. Without a current index the first row is used, which exists because the empty case
    // has already returned.
    QrySeleccion.IrAFila(actual.isValid() ? actual.row() : 0);
    TParametrosInformeArqueo p;
    p.almacen = ui_->CbAlmacen->currentText().toInt();
    p.fecha = FechaDe("cxFechaUno");
    p.caja = QrySeleccion.FieldByName(QStringLiteral("COD_CAJA")).AsInteger();
    p.turno = QrySeleccion.FieldByName(QStringLiteral("COD_TURNO")).AsInteger();
    p.cajero = QrySeleccion.FieldByName(QStringLiteral("COD_USUARIO")).AsInteger();
    // The list was read by date without a store, so a row in it need not belong to the store now
    // chosen; this asks for the full combination.
    if (!reportes::TurnoRegistrado(datos_.Transaccion(), p.almacen, p.fecha, p.turno, p.caja, p.cajero)) {
        MensajeDlg(reportes::kMensajeSinInformacion, {}, mtInformation, mbOK);
        return;
    }
    p.imprimirTitulos = ui_->cxChkTituloPagina->isChecked();
    p.empresa = DMGlobal().DatosVersion().Empresa;
    p.nit = DMGlobal().DatosVersion().Nit;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto informe = std::make_unique<TFrmPsInfoArqueoCaja>(datos_.Base(), datos_.Transaccion(), p);
    QApplication::restoreOverrideCursor();
    Salir(informe->QckRpInforme());
}

void TFrmPsReportes::ReporteConsecutivo() {
    TParametrosConsecutivo p;
    p.desde = FechaDe("cxFechaInicial");
    p.hasta = FechaDe("cxFechaFinal");
    p.elaboracion = FechaDe("cxFecha");
    const QStringList marcados = ui_->cxComboCheckUno->ItemsMarcados();
    // The marked entries come back as their positions in text form: "0" asks for the date check
    // and "1" for the invoice check.
    p.validarFecha = marcados.contains(QStringLiteral("0"));
    p.validarFactura = marcados.contains(QStringLiteral("1"));
    p.imprimirTitulos = ui_->cxChkTituloPagina->isChecked();
    p.encabezadoDosLineas = DMGlobal().EncabezadoEmpresa(true);
    p.encabezadoUnaLinea = DMGlobal().EncabezadoEmpresa(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFrmPsInfoConsecutivoFactura informe(datos_.Transaccion(), p);
    QApplication::restoreOverrideCursor();
    // An empty report is stopped only on screen. To a file, mail or printer it goes out even
    // without rows.
    if (informe.Vacio() && Salida().destino == reportes::Destino::Pantalla) {
        MensajeDlg(reportes::kMensajeSinDatos, {}, mtInformation, mbOK);
        return;
    }
    // The elaboration line stands at the foot of every page.
    Salir(informe.QuickRep1(), true);
}

// Counts on BtnAceptarClick having made sure that QrySeleccion is open and has rows, since the
// till is read from it without a further test.
void TFrmPsReportes::ReporteRetiros() {
    TParametrosRetiros p;
    p.almacen = ui_->CbAlmacen->currentText().toInt();
    p.caja = QrySeleccion.FieldByName(QStringLiteral("CAJA")).AsInteger();
    p.desde = FechaDe("cxFechaInicial");
    p.hasta = FechaDe("cxFechaFinal");
    p.imprimirTitulos = ui_->cxChkTituloPagina->isChecked();
    // The tills were listed by dates alone, so the chosen one may have no withdrawals in this
    // store.
    if (!reportes::HayRetiros(datos_.Transaccion(), p.almacen, p.caja, p.desde, p.hasta)) {
        MensajeDlg(reportes::kMensajeSinInformacion, {}, mtInformation, mbOK);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFrmPsInfoRetirosCaja informe(datos_.Transaccion(), p);
    QApplication::restoreOverrideCursor();
    Salir(informe.QckRpInforme());
}

void TFrmPsReportes::ReporteBarras() {
    // The chosen products: checked nodes without children that are products.
    std::vector<TArticuloBarras> articulos;
    TQvcxDBTreeList* arbol = ui_->HecxDBTreeList2;
    for (QTreeWidgetItem* n : arbol->NodosMarcados(true)) {
        // A missing or non-numeric product code also converts to 0, so a classification without
        // children is skipped even when it is checked.
        if (arbol->Valor(n, QStringLiteral("CODIGO_ARTICULO")).toLongLong() == 0)
            continue;
        const auto texto = [arbol, n](const char* campo) { return arbol->Valor(n, QLatin1String(campo)).toString(); };
        // The values are given by position, so their order has to follow the fields of
        // TArticuloBarras.
        articulos.push_back({texto("CODIGO_BARRAS"), texto("TIPO_CODIGO_BARRAS"), texto("DESCRIPCION"),
                             texto("REFERENCIA"), Moneda::DesdeVariant(arbol->Valor(n, QStringLiteral("TARIFA_IVA"))),
                             Moneda::DesdeVariant(arbol->Valor(n, QStringLiteral("PRECIO_UNITARIO")))});
    }
    const int copias = ui_->splUno->value();
    // Exactly one of the two pointers is filled, by option; the choices further down test only the
    // first and rely on the second being set otherwise.
    std::unique_ptr<TFrmPsInfoCodigoBarras> etiquetas;
    std::unique_ptr<TFrmPsInfoTiquetesCodigoBarras> tiquetes;
    if (opcion_ == 1249)
        etiquetas = std::make_unique<TFrmPsInfoCodigoBarras>(articulos, copias, ui_->cxCheckBoxUno->isChecked());
    else
        tiquetes = std::make_unique<TFrmPsInfoTiquetesCodigoBarras>(articulos, copias);
    // The refused codes are named; the other labels still print.
    const QString rechazados =
        MensajeCodigosRechazados(etiquetas ? etiquetas->ArticulosRechazados : tiquetes->ArticulosRechazados);
    if (!rechazados.isEmpty())
        MensajeDlg(rechazados, {}, mtWarning, mbOK);
    Salir(etiquetas ? etiquetas->QuickRep1() : tiquetes->QckRepTiquetes());
}

void TFrmPsReportes::ReporteConteo() {
    TParametrosListaConteo p;
    const QStringList marcados = ui_->cxComboCheckUno->ItemsMarcados();
    // Marks are known by position, and the meaning of a position changes with the option: mark 2
    // is the location for 1252 but the bar code for 1253.
    const auto marcado = [&marcados](int i) { return marcados.contains(QString::number(i)); };
    p.producto = marcado(0);
    if (opcion_ == 1252) {
        // The combo gives -1 when nothing is selected; clamping to 0..3 makes that the first order
        // and keeps the cast within the four choices.
        p.orden = TOrdenConteo(std::clamp(ui_->cxCbUno->currentIndex(), 0, 3));
        p.conteos = ui_->splUno->value();
        p.referencia = marcado(1);
        p.ubicacion = marcado(2);
        p.codigoBarras = marcado(3);
    } else {
        p.referencia = marcado(1);
        p.codigoBarras = marcado(2);
        p.soloConExistencia = ui_->cxCheckBoxDos->isChecked();
    }
    p.existencias = ui_->cxCheckBoxUno->isChecked();
    p.fechaExistencias = FechaDe("cxFechaUno");
    p.imprimirTitulos = ui_->cxChkTituloPagina->isChecked();
    p.encabezadoDosLineas = DMGlobal().EncabezadoEmpresa(true);
    p.encabezadoUnaLinea = DMGlobal().EncabezadoEmpresa(false);

    // The list's rows live in the report's own transaction, rolled back when
    // the report goes at the end of this function.
    std::unique_ptr<TFrmPsInfoListaConteo> hoja;
    // Both pointers are declared outside the block below so that the report outlives it and is
    // still there for Salir.
    std::unique_ptr<TFrmPsInfoListaConteoTirilla> tirilla;
    {
        // The chosen products: checked nodes without children that are
        // products. The tree stays still while the list is written.
        TQvcxDBTreeList* arbol = ui_->HecxDBTreeList2;
        arbol->setEnabled(false);
        // The guard enables the tree again on every way out of the block, including an error
        // raised while the list is being built.
        const auto habilitar = qScopeGuard([arbol] {
            arbol->setEnabled(true);
            arbol->viewport()->update();
        });
        std::vector<TArticuloConteo> articulos;
        for (QTreeWidgetItem* n : arbol->NodosMarcados(true)) {
            const qint32 codigo = arbol->Valor(n, QStringLiteral("CODIGO_ARTICULO")).toInt();
            if (codigo != 0)
                articulos.push_back({codigo, arbol->Valor(n, QStringLiteral("SUBCODIGO")).toInt()});
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The sheet and the strip are alternatives, so just one is created. Both get DMGlobal()
        // instead of the form's transaction, which is read-only.
        if (opcion_ == 1252)
            hoja = std::make_unique<TFrmPsInfoListaConteo>(DMGlobal(), articulos, p);
        else
            tirilla = std::make_unique<TFrmPsInfoListaConteoTirilla>(DMGlobal(), articulos, p);
        QApplication::restoreOverrideCursor();
    }
    // As with the invoice sequence, only the screen refuses an empty list.
    if ((hoja ? hoja->Vacio() : tirilla->Vacio()) && Salida().destino == reportes::Destino::Pantalla) {
        MensajeDlg(reportes::kMensajeSinDatos, {}, mtInformation, mbOK);
        return;
    }
    // The print date stands at the foot of every page.
    Salir(hoja ? hoja->QuickRep1() : tirilla->QuickRep1(), true);
}

// Last step of each report. The configuration is applied before any page is produced, because
// orientation, titles and font affect the layout. pieEnUltima can only turn the footer on; false
// leaves the report's own setting.
void TFrmPsReportes::Salir(impresion::TInformeBandas& informe, bool pieEnUltima) {
    reportes::ConfigurarInforme(informe, Configuracion());
    if (pieEnUltima)
        informe.PieEnUltimaPagina = true;
    // Each run gets a new document, so pages of an earlier report never mix with these; shared
    // ownership lets the preview hold it as well.
    documento_ = std::make_shared<impresion::TDocumentoPaginas>();
    const reportes::TSalida salida = Salida();
    if (salida.destino == reportes::Destino::Pantalla) {
        // The preview shows recorded pages, so the report has to be recorded in full before the
        // window opens.
        informe.Grabar(*documento_);
        TDatosInforme datos;
        datos.horizontal = informe.Horizontal;
        PreviewInformesBackroom().ShowModal(documento_, datos, this);
        return;
    }
    if (salida.destino == reportes::Destino::Correo)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Tests the same condition as the line that set the cursor, so the two stay paired, and it
    // also runs when sending raises an error.
    auto restaurar = qScopeGuard([&salida] {
        if (salida.destino == reportes::Destino::Correo)
            QApplication::restoreOverrideCursor();
    });
    reportes::EnviarSalida(informe, *documento_, salida, datos_.Transaccion(), envio_);
}

void TFrmPsReportes::BtnCancelarClick() {
    // In the MDI area the window around it closes (and frees both).
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

// The data sets are closed with the form instead of waiting for its destruction, so their rows are
// released even if the object lives on for a while.
void TFrmPsReportes::closeEvent(QCloseEvent* evento) {
    QrySeleccion.Close();
    CdsArticuloClasificacion.Close();
    QWidget::closeEvent(evento);
}
