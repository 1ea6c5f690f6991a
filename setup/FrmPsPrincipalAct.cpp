/*
 * Drives actualizacion::Actualizador from a window or from a command-line argument. Choosing a
 * program opens its databases, after which the labels, the change grid and the buttons follow what
 * the updater reads back. Clicks and EjecutarConArgumento go through the same handlers; the latter
 * also turns their results into an exit code. The updater reports through two callbacks that fill
 * the memos and, with an argument, the standard streams too. A selection has to succeed before an
 * update makes sense, so the update button stays disabled until then.
 */
#include "setup/FrmPsPrincipalAct.h"

#include "common/FncQuorvi.h"
#include "database/CambiosNumerados.h"
#include "platform/Senales.h"
#include "setup/Actualizador.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// One line per message; the boxes' "\r" line breaks become "\n" there.
void Escribir(std::FILE* salida, QString texto) {
    // The pair goes first so that it gives one line break: "a\r\nb" becomes "a\nb", while
    // replacing the lone "\r" first would give "a\n\nb".
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    std::fprintf(salida, "%s\n", texto.toUtf8().constData());
    // Redirected output is buffered, so without the flush a process reading it would not see each
    // line as it happens.
    std::fflush(salida);
}

// The hourglass while a run holds the window.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, one restore for each set. A copy would restore once
    // too often.
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

}  // namespace

TFrmPsPrincipalAct::TFrmPsPrincipalAct(const QString& argumento, const QString& carpetaPrograma, QWidget* parent)
    : QWidget(parent),
      argumento_(argumento) {
    setWindowTitle(QStringLiteral("Actualizador Quorvi Voviri de Venta - Para versión 6.14.1.0"));

    LstProgramas = new QListWidget(this);
    LstProgramas->setMaximumWidth(180);
    LblVersion = new QLabel(this);
    LblFecha = new QLabel(this);
    LblCambio = new QLabel(this);
    ChkBaseEnUso = new QCheckBox(QStringLiteral("Actualizar base en uso"), this);
    // Hidden until LstProgramasClick selects a till.
    ChkBaseEnUso->setVisible(false);

    GrdCambios = new QTableWidget(0, 3, this);
    GrdCambios->setHorizontalHeaderLabels(
        {QStringLiteral("CAMBIO"), QStringLiteral("ESTADO"), QStringLiteral("VERSION")});
    GrdCambios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdCambios->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdCambios->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdCambios->verticalHeader()->setVisible(false);
    // Without this policy the table does not emit customContextMenuRequested, and GrdCambiosMenu
    // would not run.
    GrdCambios->setContextMenuPolicy(Qt::CustomContextMenu);
    MemProceso = new QPlainTextEdit(this);
    MemProceso->setReadOnly(true);
    MemErrores = new QPlainTextEdit(this);
    MemErrores->setReadOnly(true);
    PgcCambios = new QTabWidget(this);
    PgcCambios->addTab(GrdCambios, QStringLiteral("Cambios"));
    PgcCambios->addTab(MemProceso, QStringLiteral("Proceso"));
    PgcCambios->addTab(MemErrores, QStringLiteral("Errores"));

    PopCambios = new QMenu(this);
    MniEjecutarCambio = PopCambios->addAction(QStringLiteral("Ejecutar Cambio"));
    MniEjecutarCambio->setEnabled(false);

    BtnActualizar = new QPushButton(QStringLiteral("Actualizar"), this);
    BtnActualizar->setEnabled(false);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);

    auto* datos = new QVBoxLayout;
    datos->addWidget(LblVersion);
    datos->addWidget(LblFecha);
    datos->addWidget(LblCambio);
    datos->addWidget(ChkBaseEnUso);
    datos->addWidget(PgcCambios, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnActualizar);
    botones->addWidget(BtnCancelar);
    datos->addLayout(botones);
    auto* principal = new QHBoxLayout(this);
    principal->addWidget(LstProgramas);
    principal->addLayout(datos, 1);

    const bool conArgumento = !argumento_.isEmpty();
    if (conArgumento) {
        // Started by the installer: no border and no height, so nothing shows.
        setWindowFlag(Qt::FramelessWindowHint);
        setFixedHeight(0);
    } else {
        resize(720, 480);
    }

    // As a member, the updater is destroyed before the base class deletes the child widgets, so
    // the memos its callbacks write to outlive it.
    actualizador_ = std::make_unique<actualizacion::Actualizador>(carpetaPrograma);
    // Both callbacks are set before Iniciar, so that anything it reports already reaches the memos
    // and streams.
    actualizador_->AlProceso([this, conArgumento](const QString& linea) {
        MemProceso->appendPlainText(linea);
        if (conArgumento)
            Escribir(stdout, linea);
    });
    // The memo gets the line alone; standard error also gets the cause, as in "X. Causa: Y".
    // Passing both texts to one arg call keeps a "%2" inside linea from being taken for a
    // placeholder.
    actualizador_->AlErrores([this, conArgumento](const QString& linea, const QString& causa) {
        MemErrores->appendPlainText(linea);
        if (conArgumento)
            Escribir(stderr, causa.isEmpty() ? linea : QStringLiteral("%1. Causa: %2").arg(linea, causa));
    });
    // A failure does not stop the window from being built; the result is kept for
    // EjecutarConArgumento, which then returns 1.
    iniciado_ = actualizador_->Iniciar(argumento_);
    LstProgramas->addItems(actualizador_->Programas());

    connect(LstProgramas, &QListWidget::currentRowChanged, this, [this](int fila) { LstProgramasClick(fila); });
    // clicked answers the user's click and not setChecked, so resetting the box in code does not
    // reopen a database.
    connect(ChkBaseEnUso, &QCheckBox::clicked, this, &TFrmPsPrincipalAct::ChkBaseEnUsoClick);
    connect(BtnActualizar, &QPushButton::clicked, this, [this] { BtnActualizarClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmPsPrincipalAct::BtnCancelarClick);
    connect(GrdCambios, &QWidget::customContextMenuRequested, this, &TFrmPsPrincipalAct::GrdCambiosMenu);
    connect(GrdCambios, &QTableWidget::currentCellChanged, this, [this] { ActualizarMenu(); });
    connect(MniEjecutarCambio, &QAction::triggered, this, [this] { MniEjecutarCambioClick(); });
}

// Defined here because unique_ptr needs the complete Actualizador type to delete it, and the
// header only declares it.
TFrmPsPrincipalAct::~TFrmPsPrincipalAct() = default;

void TFrmPsPrincipalAct::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    FormActivate();
}

// Called on each show. The close is queued with a zero timer, so it happens once the show event
// has been handled.
void TFrmPsPrincipalAct::FormActivate() {
    // Without the update database there is nothing to offer.
    if (!actualizador_->HayBaseActualizacion())
        QTimer::singleShot(0, this, &QWidget::close);
}

int TFrmPsPrincipalAct::EjecutarConArgumento() {
    if (!iniciado_)
        return 1;
    // "C" looks at row 1, which must not be the back office; any other argument looks at row 0,
    // which must be it. With only the back office listed, "C" gives index 1 against size 1, so the
    // module is reported as not installed.
    const bool caja = argumento_ == QLatin1String("C");
    const int indice = caja ? 1 : 0;
    const QStringList& programas = actualizador_->Programas();
    const bool hay = indice < programas.size() && (caja ? programas[indice] != actualizacion::kAdministrador
                                                        : programas[indice] == actualizacion::kAdministrador);
    if (!hay) {
        const QString texto = caja ? QStringLiteral("No esta instalado el modulo cajero. ")
                                   : QStringLiteral("No esta instalado el modulo administrador. ");
        MemErrores->appendPlainText(texto);
        Escribir(stderr, texto);
        MensajeDlg(texto, {}, mtError, mbOK);
        return 1;
    }
    {
        // The selection runs here, not through the list's signal, to know
        // whether it opened the databases.
        const QSignalBlocker bloqueo(LstProgramas);
        LstProgramas->setCurrentRow(indice);
    }
    // The update is not attempted when the selection failed, since BtnActualizarClick does not
    // check the button's state itself.
    const bool bien = LstProgramasClick(indice) && BtnActualizarClick();
    close();
    // A request to end gives 1 even if the update itself returned true, so the caller does not
    // take an interrupted run for a complete one.
    return bien && !plataforma::TerminacionPedida() ? 0 : 1;
}

// Everything shown for the previous program is cleared first, so a failed selection leaves empty
// labels and a disabled button. The list sends -1 when no row is current, which ends here with
// false.
bool TFrmPsPrincipalAct::LstProgramasClick(int indice) {
    BtnActualizar->setEnabled(false);
    GrdCambios->setRowCount(0);
    LblVersion->clear();
    LblFecha->clear();
    LblCambio->clear();
    if (indice < 0 || indice >= actualizador_->Programas().size())
        return false;
    const QString programa = actualizador_->Programas()[indice];
    const bool caja = programa != actualizacion::kAdministrador;
    ChkBaseEnUso->setVisible(caja);
    {
        const QSignalBlocker bloqueo(ChkBaseEnUso);
        // A tick left from the previous program must not carry over to the new selection.
        ChkBaseEnUso->setChecked(false);
    }
    if (!actualizador_->Seleccionar(programa))
        return false;
    BtnActualizar->setEnabled(true);
    MostrarVersion();
    MostrarCambios();
    return true;
}

// Switches the selected till's database. The button stays disabled and the grid empty unless the
// updater accepts the change.
void TFrmPsPrincipalAct::ChkBaseEnUsoClick(bool marcado) {
    BtnActualizar->setEnabled(false);
    GrdCambios->setRowCount(0);
    if (!actualizador_->UsarBaseEnUso(marcado))
        return;
    BtnActualizar->setEnabled(true);
    MostrarVersion();
    MostrarCambios();
}

bool TFrmPsPrincipalAct::BtnActualizarClick() {
    bool bien = false;
    {
        // The inner block ends the hourglass before the window may close.
        const CursorEspera espera;
        MemProceso->clear();
        // The reread below depends on the connection and not on this result, so after a failed run
        // the grid shows which changes failed.
        bien = actualizador_->Actualizar();
        // Asked to end, the program reads nothing more.
        if (actualizador_->Conectado() && !fb::Cancelado()) {
            MostrarCambios();
            MostrarVersion();
        }
    }
    if (!argumento_.isEmpty())
        close();
    return bien;
}

void TFrmPsPrincipalAct::BtnCancelarClick() { close(); }

// Runs one failed change again. The state is checked here as well as in ActualizarMenu, because
// the handler is public and can be called without the menu; no current row or another state
// returns false.
bool TFrmPsPrincipalAct::MniEjecutarCambioClick() {
    const int fila = GrdCambios->currentRow();
    const QTableWidgetItem* celda = fila >= 0 ? GrdCambios->item(fila, 0) : nullptr;
    const QTableWidgetItem* estado = fila >= 0 ? GrdCambios->item(fila, 1) : nullptr;
    if (!celda || !estado || estado->text() != basedatos::kFallo)
        return false;
    MemProceso->clear();
    // The number comes from the cell's user data, not from its text, which is formatted for
    // display.
    const bool bien = actualizador_->EjecutarCambio(celda->data(Qt::UserRole).toDouble());
    if (actualizador_->Conectado() && !fb::Cancelado()) {
        MostrarCambios();
        MostrarVersion();
    }
    return bien;
}

void TFrmPsPrincipalAct::MostrarVersion() {
    try {
        const basedatos::VersionDestino v = actualizador_->LeerVersion();
        LblVersion->setText(basedatos::TextoVersion(v.version));
        // An invalid date leaves the label empty.
        LblFecha->setText(v.fecha.isValid() ? v.fecha.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        LblCambio->setText(QStringLiteral("Cambio %1").arg(basedatos::TextoCambio(v.cambio)));
    } catch (const plataforma::Error& e) {
        if (!fb::Cancelado())
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsPrincipalAct::MostrarCambios() {
    // Emptied before reading, so that if LeerCambios throws, no old rows remain and ActualizarMenu
    // finds nothing to enable.
    GrdCambios->setRowCount(0);
    try {
        const auto filas = actualizador_->LeerCambios();
        // The rows must exist before setItem, which needs a valid position. The table then owns
        // the items. With 3 changes the rows are 0 to 2, and row 2 ends up current.
        GrdCambios->setRowCount(int(filas.size()));
        for (int i = 0; i < int(filas.size()); ++i) {
            auto* cambio = new QTableWidgetItem(basedatos::TextoCambio(filas[i].cambio));
            // Keeps the unformatted number that MniEjecutarCambioClick passes to EjecutarCambio.
            cambio->setData(Qt::UserRole, filas[i].cambio);
            GrdCambios->setItem(i, 0, cambio);
            GrdCambios->setItem(i, 1, new QTableWidgetItem(filas[i].estado));
            GrdCambios->setItem(i, 2, new QTableWidgetItem(basedatos::TextoVersion(filas[i].version)));
        }
        // Opened at its last row, the most recent change.
        if (!filas.empty())
            GrdCambios->setCurrentCell(int(filas.size()) - 1, 0);
    } catch (const plataforma::Error& e) {
        if (!fb::Cancelado())
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    ActualizarMenu();
}

void TFrmPsPrincipalAct::ActualizarMenu() {
    const int fila = GrdCambios->currentRow();
    // The item can be null while the grid is being refilled, as the row exists before its cells;
    // the action is then disabled.
    const QTableWidgetItem* estado = fila >= 0 ? GrdCambios->item(fila, 1) : nullptr;
    MniEjecutarCambio->setEnabled(estado && estado->text() == basedatos::kFallo);
}

void TFrmPsPrincipalAct::GrdCambiosMenu(const QPoint& posicion) {
    ActualizarMenu();
    // The position is relative to the viewport, not to the whole table, so mapping it from the
    // table would shift the menu by the header's height.
    PopCambios->popup(GrdCambios->viewport()->mapToGlobal(posicion));
}
