/*
 * Keeps the one printer the program prints through and builds the copies test and the paper
 * setting on its virtual calls. A printerless object holds the place at first and whenever null is
 * installed, so Impresora() has something to return at all times.
 */
#include "printing/Impresora.h"

#include "common/FncQuorvi.h"

#include <QCoreApplication>

namespace impresion {

namespace {

// The printer of a program that has not installed the system's: none.
class TSinImpresora : public TImpresora {
public:
    QStringList Impresoras() const override { return {}; }
    int IndicePredeterminada() const override { return -1; }
    int Indice() const override { return -1; }
    void SeleccionarIndice(int) override {}
    bool LeerAjustes(TAjustesImpresora&) const override { return false; }
    bool AsignarAjustes(const TAjustesImpresora&) override { return false; }
    TMedidasImpresora Medidas() const override { return {}; }
    int Copias() const override { return 1; }
    void SetCopias(int) override {}
    QString Titulo() const override { return titulo_; }
    void SetTitulo(const QString& titulo) override { titulo_ = titulo; }
    // Starting a job or a page raises, while ending or aborting is silent, so clean-up code can
    // run without a job.
    QPainter& IniciarTrabajo() override { throw ErrorImpresion(QStringLiteral("No hay impresoras conectadas")); }
    QPainter* Lienzo() override { return nullptr; }
    void NuevaPagina() override { throw ErrorImpresion(QStringLiteral("No hay un trabajo de impresión en curso.")); }
    void TerminarTrabajo() override {}
    void AbortarTrabajo() override {}
    bool Imprimiendo() const override { return false; }

private:
    QString titulo_;
};

// Built on first use, so the order in which static objects start does not matter.
std::unique_ptr<TImpresora>& Instalada() {
    static std::unique_ptr<TImpresora> impresora = std::make_unique<TSinImpresora>();
    return impresora;
}

}  // namespace

TImpresora& Impresora() { return *Instalada(); }

std::unique_ptr<TImpresora> InstalarImpresora(std::unique_ptr<TImpresora> impresora) {
    if (!impresora)
        impresora = std::make_unique<TSinImpresora>();
    // After the swap the parameter owns the old printer. References taken earlier from Impresora()
    // point to that one and last only as long as the caller keeps it.
    std::swap(Instalada(), impresora);
    return impresora;
}

bool TImpresora::AdmiteCopias(int indice, int copias) {
    const int actual = Indice();
    const int antes = Copias();
    SeleccionarIndice(indice);
    SetCopias(copias);
    // Asked for 2, a printer limited to one copy reads back 1, and 1 >= 2 is false.
    const bool admite = Copias() >= copias;
    // The printer is put back before its copies, which apply to the current one.
    SeleccionarIndice(actual);
    SetCopias(antes);
    return admite;
}

bool AsignarTamanoPapel(int largo) {
    TImpresora& impresora = Impresora();
    TAjustesImpresora ajustes;
    if (!impresora.LeerAjustes(ajustes)) {
        MensajeDlg(QStringLiteral("No hay impresoras conectadas"), QCoreApplication::applicationName(), mtCustom, mbOK);
        return false;
    }
    // Orientation stays as it was read. A largo of 2970 with the fixed 2100 gives 297 by 210
    // millimetres.
    ajustes.largoPapel = largo;
    ajustes.anchoPapel = 2100;
    ajustes.largoFijado = true;
    ajustes.anchoFijado = true;
    return impresora.AsignarAjustes(ajustes);
}

}  // namespace impresion
