/*
 * Asks for a folder and a period and writes a movement database file there from the store's
 * database. One class serves two screens: the kind of base given to the protected constructor
 * decides the file's name and contents, whether both dates are required and how errors are worded.
 * Each date is checked against the store's initial period when its editing ends. The work runs
 * inside the click handler, so the progress callback repaints its controls by itself.
 */
#include "backoffice/interchange/UntPsCreaBaseMovimiento.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/interchange/BaseTransferencia.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "backoffice/inventory/Reafectacion.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Reloj.h"
#include "ui_UntPsCreaBaseMovimiento.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QSignalBlocker>

namespace {

// The value an empty date box holds (shown blank).
const QDate kSinFecha(1900, 1, 1);

}  // namespace

TFrmPsCreaBaseMovimiento::TFrmPsCreaBaseMovimiento(QWidget* padre)
    : TFrmPsCreaBaseMovimiento(TBaseMovimiento::Detallada,
                               QStringLiteral("Creación de base de datos con movimiento detallado de ventas "), padre) {
}

// Common to both screens; base_ is fixed here and read again when the file is created.
TFrmPsCreaBaseMovimiento::TFrmPsCreaBaseMovimiento(TBaseMovimiento base, const QString& titulo, QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsCreaBaseMovimiento>()),
      base_(base) {
    auto& u = *ui_;
    u.setupUi(this);
    setWindowTitle(titulo);
    u.EdtRuta->setText(LeerRutasPos().Programa + QStringLiteral("/Archivos"));
    u.LbMensaje->hide();
    for (QDateEdit* caja : {u.cxDateEdit1, u.cxDateEdit2}) {
        // Qt shows the special text when the value equals the minimum, so the minimum must remain
        // kSinFecha for an empty box to look blank.
        caja->setMinimumDate(kSinFecha);
        caja->setSpecialValueText(QStringLiteral(" "));
        caja->setDate(kSinFecha);
        connect(caja, &QDateEdit::editingFinished, this, [this, caja] { FechaCambiada(caja); });
    }
    connect(u.BtnRuta, &QToolButton::clicked, this, &TFrmPsCreaBaseMovimiento::BtnRutaClick);
    connect(u.BtnAceptar, &QPushButton::clicked, this, &TFrmPsCreaBaseMovimiento::BtnAceptarClick);
    connect(u.BtnCancelar, &QPushButton::clicked, this, &TFrmPsCreaBaseMovimiento::BtnCancelarClick);
}

// Defined here because the unique_ptr can delete the Ui class only where its full definition is
// known.
TFrmPsCreaBaseMovimiento::~TFrmPsCreaBaseMovimiento() = default;

QDate TFrmPsCreaBaseMovimiento::Fecha(const QDateEdit* caja) {
    return caja->date() == kSinFecha ? QDate() : caja->date();
}

void TFrmPsCreaBaseMovimiento::PonerFecha(QDateEdit* caja, const QDate& fecha) {
    // An invalid date empties the box. setDate does not emit editingFinished, so it is emitted by
    // hand to put the date through the same check as a typed one.
    caja->setDate(fecha.isValid() ? fecha : kSinFecha);
    emit caja->editingFinished();
}

void TFrmPsCreaBaseMovimiento::FechaCambiada(QDateEdit* caja) {
    const QDate fecha = Fecha(caja);
    const QDate inicial = DMGlobal().DatosVersion().PeriodoInicial;
    // An empty box is accepted, and so is any date when the store has no valid initial period. The
    // initial day itself is valid; the day before it is replaced by it.
    if (!fecha.isValid() || !inicial.isValid() || fecha >= inicial)
        return;
    {
        // The box is corrected before the message opens: if the dialog takes the focus and
        // editingFinished comes again, it finds an accepted date and does not warn twice. The
        // message still receives the refused date.
        const QSignalBlocker bloqueo(caja);
        caja->setDate(inicial);
    }
    MensajeDlg(MensajeFechaSinInformacion(fecha), {}, mtWarning, mbOK);
}

void TFrmPsCreaBaseMovimiento::BtnRutaClick() {
    const QString carpeta = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Ruta para almacenar la base de datos"), ui_->EdtRuta->text());
    if (!carpeta.isEmpty())
        ui_->EdtRuta->setText(carpeta);
}

void TFrmPsCreaBaseMovimiento::BtnAceptarClick() {
    auto& u = *ui_;
    const bool cartillas = base_ == TBaseMovimiento::Cartillas;
    const QDate inicial = Fecha(u.cxDateEdit1);
    const QDate final = Fecha(u.cxDateEdit2);
    // Only the catalogs base insists on both dates; the detailed one passes an empty date on as an
    // invalid QDate. With both missing, the focus goes to the first box.
    if (cartillas && (!inicial.isValid() || !final.isValid())) {
        (inicial.isValid() ? u.cxDateEdit2 : u.cxDateEdit1)->setFocus();
        MensajeDlg(QStringLiteral("No ha seleccionado una fecha. Por favor verifique."), {}, mtInformation, mbOK);
        return;
    }
    TCursorEspera cursor;
    u.LbMensaje->show();
    u.BtnAceptar->setEnabled(false);
    // repaint draws at once; an ordinary update would wait for the event loop, which does not run
    // during the creation.
    auto mostrar = [&u](const QString& etiqueta, int valor) {
        u.LbMensaje->setText(etiqueta);
        u.PrgProceso->setValue(valor);
        u.LbMensaje->repaint();
        u.PrgProceso->repaint();
    };
    try {
        const QString nombre = NombreBaseMovimiento(base_, LeerRutasPos().Almacen, plataforma::Hoy(), final);
        const QString ruta = u.EdtRuta->text().trimmed() + u'/' + nombre;
        // A previous file of the same name has to go first; when it cannot be deleted, nothing is
        // created.
        if (!BorrarArchivoLibre(ruta)) {
            MensajeDlg(QStringLiteral("No se puede borrar la base ") + nombre +
                           QStringLiteral(". Verifique que no se en encuentre en uso"),
                       {}, mtInformation, mbOK);
        } else {
            mostrar(QStringLiteral("Creando la base de datos"), 10);
            CrearBaseMovimiento(base_, DMGlobal().IBDtbGlobal(), ruta, inicial, final,
                                [&mostrar](const QString& etiqueta, int escritas, int total) {
                                    // The first 10 points belong to the opening step and the other
                                    // 90 follow the rows: 50 of 200 gives 10 + 4500 / 200 = 32 in
                                    // whole numbers. A total of 0 stays at 10 and avoids the
                                    // division.
                                    mostrar(etiqueta, 10 + (total > 0 ? 90 * escritas / total : 0));
                                });
            mostrar(QStringLiteral("Base de datos creada correctamente."), 100);
            MensajeDlg(QStringLiteral("La base de datos se creo correctamente!"), {}, mtInformation, mbOK);
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(cartillas ? QStringLiteral("Error al generar archivo. Descripción del error:(") + e.Mensaje() + u')'
                             : e.Mensaje(),
                   {}, mtError, mbOK);
    }
    // Reached after success, a refused deletion or a reported error, so another attempt is
    // possible; the label and the bar keep their last state.
    u.BtnAceptar->setEnabled(true);
}

void TFrmPsCreaBaseMovimiento::BtnCancelarClick() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

// Choosing the Cartillas kind is the only difference besides the title; it makes both dates
// compulsory in BtnAceptarClick.
TFrmPsCreaBaseMovimientoCartillas::TFrmPsCreaBaseMovimientoCartillas(QWidget* padre)
    : TFrmPsCreaBaseMovimiento(TBaseMovimiento::Cartillas,
                               QStringLiteral("Creación de base de datos con movimiento inventaro ventas - cartillas"),
                               padre) {}
