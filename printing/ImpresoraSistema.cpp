/*
 * Puts Qt's printing classes behind the program's printer. One QPrinter lives as long as the
 * object and carries the chosen printer, its paper and its copies, while the QPainter exists only
 * during a job. IniciarTrabajo opens that painter, NuevaPagina moves it on, and TerminarTrabajo or
 * AbortarTrabajo gives it up. Settings, measures and new jobs first require a valid current
 * printer.
 */
#include "printing/ImpresoraSistema.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

using impresion::ErrorImpresion;

TImpresoraSistema::TImpresoraSistema() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // -1 matches no name in the list, so the choice falls to the default printer.
    SeleccionarIndice(-1);
}

// Abandons a job left open; otherwise destroying the painter would end it normally and let it
// print.
TImpresoraSistema::~TImpresoraSistema() { AbortarTrabajo(); }

QStringList TImpresoraSistema::Impresoras() const { return QPrinterInfo::availablePrinterNames(); }

int TImpresoraSistema::IndicePredeterminada() const {
    const QString nombre = QPrinterInfo::defaultPrinterName();
    return nombre.isEmpty() ? -1 : int(Impresoras().indexOf(nombre));
}

int TImpresoraSistema::Indice() const {
    // Any other output format, such as PDF, counts as having no printer.
    if (printer_->outputFormat() != QPrinter::NativeFormat)
        return -1;
    return int(Impresoras().indexOf(printer_->printerName()));
}

// Tries the indexed printer, then the system's default, then the first listed. With three
// printers, both -1 and 7 lead to the default. When no name is found, everything stays as it was.
void TImpresoraSistema::SeleccionarIndice(int indice) {
    const QStringList nombres = Impresoras();
    QString nombre = nombres.value(indice);
    if (nombre.isEmpty())
        nombre = QPrinterInfo::defaultPrinterName();
    if (nombre.isEmpty() && !nombres.isEmpty())
        nombre = nombres.front();
    if (nombre.isEmpty())
        return;
    // Indice() answers -1 for any format but the native one, so that is restored along with the
    // name.
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(nombre);
    // These marks describe sizes set on the previous printer.
    largoFijado_ = anchoFijado_ = false;
}

bool TImpresoraSistema::HayActual() const { return Indice() >= 0 && printer_->isValid(); }

bool TImpresoraSistema::LeerAjustes(impresion::TAjustesImpresora& ajustes) const {
    if (!HayActual())
        return false;
    const QPageLayout pagina = printer_->pageLayout();
    const QSizeF mm = pagina.pageSize().size(QPageSize::Millimeter);
    // Rounded, not cut: 296.99 millimetres read as 2970 tenths.
    ajustes.largoPapel = int(std::lround(mm.height() * 10));
    ajustes.anchoPapel = int(std::lround(mm.width() * 10));
    ajustes.largoFijado = largoFijado_;
    ajustes.anchoFijado = anchoFijado_;
    ajustes.horizontal = pagina.orientation() == QPageLayout::Landscape;
    return true;
}

bool TImpresoraSistema::AsignarAjustes(const impresion::TAjustesImpresora& ajustes) {
    if (!HayActual())
        return false;
    impresion::TAjustesImpresora actuales;
    LeerAjustes(actuales);
    // A length not marked as set keeps its present value: largo 2970 marked and ancho unmarked on
    // paper 2159 wide gives 215.9 by 297 millimetres.
    const double ancho = (ajustes.anchoFijado ? ajustes.anchoPapel : actuales.anchoPapel) / 10.0;
    const double largo = (ajustes.largoFijado ? ajustes.largoPapel : actuales.largoPapel) / 10.0;
    // A zero or negative length leaves the size alone; the orientation is still applied.
    if (ancho > 0 && largo > 0)
        printer_->setPageSize(QPageSize(QSizeF(ancho, largo), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer_->setPageOrientation(ajustes.horizontal ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Once set, a mark stays until a printer is selected again.
    largoFijado_ = largoFijado_ || ajustes.largoFijado;
    anchoFijado_ = anchoFijado_ || ajustes.anchoFijado;
    return true;
}

impresion::TMedidasImpresora TImpresoraSistema::Medidas() const {
    if (!HayActual())
        return {};
    const QRect hoja = printer_->paperRect(QPrinter::DevicePixel).toRect();
    const QRect area = printer_->pageRect(QPrinter::DevicePixel).toRect();
    impresion::TMedidasImpresora m;
    m.puntosPorPulgadaX = printer_->logicalDpiX();
    m.puntosPorPulgadaY = printer_->logicalDpiY();
    m.papel = hoja.size();
    // The offset is the difference of both corners, whatever origin the two rectangles use.
    m.desplazamiento = area.topLeft() - hoja.topLeft();
    m.pagina = area.size();
    return m;
}

// Answering 1 without support for copies is what lets AdmiteCopias find out by reading back.
int TImpresoraSistema::Copias() const { return printer_->supportsMultipleCopies() ? printer_->copyCount() : 1; }

void TImpresoraSistema::SetCopias(int copias) { printer_->setCopyCount(std::max(copias, 1)); }

bool TImpresoraSistema::MostrarAjustes(QWidget* propietario, impresion::TRangoPaginas* rango) {
    // No dialog during a job, since it would alter the printer under an active painter.
    if (!HayActual() || Imprimiendo())
        return false;
    QPrintDialog dialogo(printer_.get(), propietario);
    QAbstractPrintDialog::PrintDialogOptions opciones = QAbstractPrintDialog::PrintShowPageSize;
    if (rango) {
        opciones |= QAbstractPrintDialog::PrintPageRange;
        dialogo.setMinMax(rango->minima, rango->maxima);
        printer_->setFromTo(rango->desde, rango->hasta);
        // A desde of 0 asks for all pages, and the same 0 and 0 come back when the user chooses
        // all. Cancelling leaves rango untouched.
        printer_->setPrintRange(rango->desde > 0 ? QPrinter::PageRange : QPrinter::AllPages);
    }
    dialogo.setOptions(opciones);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    if (rango) {
        const bool paginas = printer_->printRange() == QPrinter::PageRange;
        rango->desde = paginas ? printer_->fromPage() : 0;
        rango->hasta = paginas ? printer_->toPage() : 0;
    }
    return true;
}

QPainter& TImpresoraSistema::IniciarTrabajo() {
    if (!HayActual())
        throw ErrorImpresion(QStringLiteral("No hay impresoras conectadas"));
    // A job still running is abandoned, not finished, before the new one begins.
    AbortarTrabajo();
    printer_->setDocName(titulo_);
    auto lienzo = std::make_unique<QPainter>();
    // The painter becomes a member only once it has begun, so a refused job leaves Imprimiendo()
    // false.
    if (!lienzo->begin(printer_.get()))
        throw ErrorImpresion(QStringLiteral("La impresora %1 no aceptó el trabajo.").arg(printer_->printerName()));
    lienzo_ = std::move(lienzo);
    return *lienzo_;
}

QPainter* TImpresoraSistema::Lienzo() { return Imprimiendo() ? lienzo_.get() : nullptr; }

void TImpresoraSistema::NuevaPagina() {
    if (!Imprimiendo())
        throw ErrorImpresion(QStringLiteral("No hay un trabajo de impresión en curso."));
    // The same painter carries on over the new page. A refusal raises but leaves the job open, for
    // the caller to abort.
    if (!printer_->newPage())
        throw ErrorImpresion(
            QStringLiteral("La impresora %1 no aceptó una página nueva.").arg(printer_->printerName()));
}

void TImpresoraSistema::TerminarTrabajo() {
    if (lienzo_ && lienzo_->isActive())
        lienzo_->end();
    lienzo_.reset();
}

void TImpresoraSistema::AbortarTrabajo() {
    if (!lienzo_)
        return;
    if (lienzo_->isActive()) {
        // abort() must come before end(), which would otherwise complete the document.
        printer_->abort();
        lienzo_->end();
    }
    lienzo_.reset();
}

bool TImpresoraSistema::Imprimiendo() const { return lienzo_ && lienzo_->isActive(); }
