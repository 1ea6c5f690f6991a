/*
 * Simulates a printer in memory by recording each page with a QPainter into a QPicture.
 * IniciarTrabajo opens a page, NuevaPagina closes it into enCurso_ and opens the next, and
 * TerminarTrabajo moves the finished job to paginas. An active lienzo_ is what marks a job as
 * running, so the job methods test it instead of a separate flag. Settings and measures come from
 * the entry that actual_ selects, with -1 meaning no printer.
 */
#include "tests/printing/ImpresoraFalsa.h"

#include "printing/PaginasImpresas.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace prueba {

// The explicit {} gives the second printer a plain TMedidasImpresora{}, not the 600 dpi measures
// that Datos supplies by default.
ImpresoraFalsa::ImpresoraFalsa()
    : ImpresoraFalsa({Datos{QStringLiteral("Impresora de prueba")},
                      Datos{QStringLiteral("Sin copias"), {2794, 2159, false, false, false}, {}, false}}) {}

// The initializers rely on the members' declaration order: impresoras_ is filled before its
// emptiness is tested. A non-empty list needs a valid index in predeterminada.
ImpresoraFalsa::ImpresoraFalsa(std::vector<Datos> impresoras, int predeterminada)
    : impresoras_(std::move(impresoras)),
      predeterminada_(impresoras_.empty() ? -1 : predeterminada),
      actual_(predeterminada_) {}

QStringList ImpresoraFalsa::Impresoras() const {
    QStringList nombres;
    for (const Datos& d : impresoras_)
        nombres << d.nombre;
    return nombres;
}

void ImpresoraFalsa::SeleccionarIndice(int indice) {
    // With two printers, -1 or 2 selects the default; with none, the result stays -1.
    actual_ = indice >= 0 && indice < int(impresoras_.size()) ? indice : predeterminada_;
}

bool ImpresoraFalsa::LeerAjustes(impresion::TAjustesImpresora& ajustes) const {
    if (actual_ < 0)
        return false;
    ajustes = impresoras_[size_t(actual_)].ajustes;
    return true;
}

bool ImpresoraFalsa::AsignarAjustes(const impresion::TAjustesImpresora& ajustes) {
    if (actual_ < 0)
        return false;
    impresoras_[size_t(actual_)].ajustes = ajustes;
    asignados.push_back(ajustes);
    return true;
}

impresion::TMedidasImpresora ImpresoraFalsa::Medidas() const {
    return actual_ < 0 ? impresion::TMedidasImpresora{} : impresoras_[size_t(actual_)].medidas;
}

// copias_ survives a change of printer: after SetCopias(3), a printer without variasCopias reports
// 1, and one with it reports 3.
int ImpresoraFalsa::Copias() const { return actual_ >= 0 && impresoras_[size_t(actual_)].variasCopias ? copias_ : 1; }

bool ImpresoraFalsa::MostrarAjustes(QWidget*, impresion::TRangoPaginas* rango) {
    ++ajustesMostrados;
    return alMostrarAjustes ? alMostrarAjustes(rango) : false;
}

QPainter& ImpresoraFalsa::IniciarTrabajo() {
    if (actual_ < 0)
        throw impresion::ErrorImpresion(QStringLiteral("No hay impresoras conectadas"));
    AbortarTrabajo();
    pagina_ = QPicture();
    lienzo_.begin(&pagina_);
    return lienzo_;
}

void ImpresoraFalsa::NuevaPagina() {
    if (!lienzo_.isActive())
        throw impresion::ErrorImpresion(QStringLiteral("No hay un trabajo de impresión en curso."));
    // Painting must end before pagina_ is copied, so that the recording is complete.
    lienzo_.end();
    enCurso_.push_back(pagina_);
    pagina_ = QPicture();
    lienzo_.begin(&pagina_);
}

void ImpresoraFalsa::TerminarTrabajo() {
    if (!lienzo_.isActive())
        return;
    lienzo_.end();
    // The open page is kept even if blank, so one NuevaPagina call yields two pages.
    enCurso_.push_back(pagina_);
    if (!carpetaPdf.isEmpty())
        EscribirPdf(enCurso_);
    paginas.insert(paginas.end(), enCurso_.begin(), enCurso_.end());
    enCurso_.clear();
    trabajos << titulo_;
}

void ImpresoraFalsa::EscribirPdf(const std::vector<QPicture>& trabajo) {
    const impresion::TMedidasImpresora m = Medidas();
    const QString archivo = carpetaPdf + QStringLiteral("/trabajo_%1.pdf").arg(archivosPdf.size() + 1);
    QPdfWriter pdf(archivo);
    pdf.setResolution(m.puntosPorPulgadaY);
    pdf.setTitle(titulo_);
    // Dots divided by dots per inch: 4800 dots at 600 give 8 inches.
    const QSizeF pulgadas(double(m.pagina.width()) / m.puntosPorPulgadaX,
                          double(m.pagina.height()) / m.puntosPorPulgadaY);
    pdf.setPageLayout(QPageLayout(QPageSize(pulgadas, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                  QPageLayout::Portrait, QMarginsF()));
    QPainter lienzo(&pdf);
    for (size_t i = 0; i < trabajo.size(); ++i) {
        // QPdfWriter starts with its first page already open.
        if (i > 0)
            pdf.newPage();
        impresion::ReproducirPagina(lienzo, trabajo[i], QRectF(QPointF(0, 0), QSizeF(m.pagina)), QSizeF(m.pagina));
    }
    archivosPdf << archivo;
}

void ImpresoraFalsa::AbortarTrabajo() {
    if (lienzo_.isActive())
        lienzo_.end();
    enCurso_.clear();
}

ImpresoraInstalada::ImpresoraInstalada(std::unique_ptr<impresion::TImpresora> impresora)
    : anterior_(impresion::InstalarImpresora(std::move(impresora))) {}

// Nested instances must end in reverse order to restore the right printer.
ImpresoraInstalada::~ImpresoraInstalada() { impresion::InstalarImpresora(std::move(anterior_)); }

}  // namespace prueba
