#pragma once
// The program's printer as the tests see it (there is no printer on the
// build machines): a few named printers, settings held in memory, a printer
// that cannot print several copies, and jobs whose pages are kept as
// recorded pictures. Installed for a scope with ImpresoraInstalada.
#include "printing/Impresora.h"

#include <QPainter>
#include <QPicture>

#include <functional>
#include <memory>
#include <vector>

namespace prueba {

class ImpresoraFalsa : public impresion::TImpresora {
public:
    struct Datos {
        QString nombre;
        impresion::TAjustesImpresora ajustes{2794, 2159, false, false, false};  // letter
        impresion::TMedidasImpresora medidas{600, 600, QSize(5100, 6600), QPoint(100, 100), QSize(4900, 6400)};
        bool variasCopias = true;
    };

    // Two printers, the first the default: "Impresora de prueba" (letter,
    // 600 dpi) and "Sin copias" (cannot print several copies).
    ImpresoraFalsa();
    explicit ImpresoraFalsa(std::vector<Datos> impresoras, int predeterminada = 0);

    QStringList Impresoras() const override;
    int IndicePredeterminada() const override { return predeterminada_; }
    int Indice() const override { return actual_; }
    void SeleccionarIndice(int indice) override;
    bool LeerAjustes(impresion::TAjustesImpresora& ajustes) const override;
    bool AsignarAjustes(const impresion::TAjustesImpresora& ajustes) override;
    impresion::TMedidasImpresora Medidas() const override;
    int Copias() const override;
    void SetCopias(int copias) override { copias_ = copias; }
    // Counts the call in ajustesMostrados and answers through alMostrarAjustes
    // (none: cancelled).
    bool MostrarAjustes(QWidget* propietario, impresion::TRangoPaginas* rango = nullptr) override;
    QString Titulo() const override { return titulo_; }
    void SetTitulo(const QString& titulo) override { titulo_ = titulo; }
    QPainter& IniciarTrabajo() override;
    QPainter* Lienzo() override { return lienzo_.isActive() ? &lienzo_ : nullptr; }
    void NuevaPagina() override;
    void TerminarTrabajo() override;
    void AbortarTrabajo() override;
    bool Imprimiendo() const override { return lienzo_.isActive(); }

    // What the tests look at: the settings handed back, the pages of the
    // jobs ended (aborted jobs leave none) and their titles.
    std::vector<impresion::TAjustesImpresora> asignados;
    std::vector<QPicture> paginas;
    QStringList trabajos;
    int ajustesMostrados = 0;
    std::function<bool(impresion::TRangoPaginas*)> alMostrarAjustes;

    // Set, each job ended is also written as a PDF printer writes it:
    // carpetaPdf/trabajo_<n>.pdf, one sheet of the printable size per page
    // (QPdfWriter at the printer's resolution), listed in archivosPdf.
    QString carpetaPdf;
    QStringList archivosPdf;

private:
    void EscribirPdf(const std::vector<QPicture>& trabajo);

    std::vector<Datos> impresoras_;
    int predeterminada_ = -1;
    int actual_ = -1;
    int copias_ = 1;
    QString titulo_;
    QPainter lienzo_;
    QPicture pagina_;
    std::vector<QPicture> enCurso_;
};

// Installs a printer for a scope and puts the one before back.
class ImpresoraInstalada {
public:
    explicit ImpresoraInstalada(std::unique_ptr<impresion::TImpresora> impresora);
    ~ImpresoraInstalada();
    ImpresoraInstalada(const ImpresoraInstalada&) = delete;
    ImpresoraInstalada& operator=(const ImpresoraInstalada&) = delete;

private:
    std::unique_ptr<impresion::TImpresora> anterior_;
};

}  // namespace prueba
