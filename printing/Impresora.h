#pragma once
// The program's printer: the printers the system offers, the current one,
// its paper settings and measures, and print jobs on it. Everything the
// suite prints or asks of printers goes through Impresora(); the system's
// printers (Qt's QPrinterInfo and QPrinter) stand behind it once the program
// installs TImpresoraSistema (printing/ImpresoraSistema.h, at start), and
// tests install a fake. Until then the program has no printer at all.
#include "printing/FilasFormato.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QWidget;

namespace impresion {

// The pages a set-up dialog offers and the ones chosen (0 and 0: all).
struct TRangoPaginas {
    int minima = 1;
    int maxima = 1;
    int desde = 0;
    int hasta = 0;
};

// The paper settings of the current printer as its driver keeps them:
// lengths in tenths of a millimetre and whether the settings carry them.
struct TAjustesImpresora {
    int largoPapel = 0;
    int anchoPapel = 0;
    bool largoFijado = false;
    bool anchoFijado = false;
    bool horizontal = false;
    bool operator==(const TAjustesImpresora&) const = default;
};

// What the current printer measures, in its own dots.
struct TMedidasImpresora {
    int puntosPorPulgadaX = 0;  // horizontal resolution
    int puntosPorPulgadaY = 0;  // vertical resolution
    QSize papel;                // the whole sheet
    QPoint desplazamiento;      // from the sheet's corner to the printable area's
    QSize pagina;               // the printable area
    bool operator==(const TMedidasImpresora&) const = default;
};

class TImpresora {
public:
    virtual ~TImpresora() = default;

    // ---- The printers ---------------------------------------------------------

    // The printers by name, as the system lists them.
    virtual QStringList Impresoras() const = 0;
    // The index of the system's default printer; -1 when there is none.
    virtual int IndicePredeterminada() const = 0;
    // The index of the current printer; -1 when there is none.
    virtual int Indice() const = 0;
    // Makes that printer the current one (-1: the default printer).
    virtual void SeleccionarIndice(int indice) = 0;
    QString Nombre() const { return Impresoras().value(Indice()); }
    bool HayImpresoras() const { return !Impresoras().isEmpty(); }

    // ---- The current printer ---------------------------------------------------

    // False (and nothing read) when its settings cannot be obtained: there
    // is no printer.
    virtual bool LeerAjustes(TAjustesImpresora& ajustes) const = 0;
    // Hands the settings back to the printer; false when there is none.
    virtual bool AsignarAjustes(const TAjustesImpresora& ajustes) = 0;
    // All zero without a printer.
    virtual TMedidasImpresora Medidas() const = 0;
    // Copies per job; a printer that cannot print several copies answers 1
    // whatever was asked.
    virtual int Copias() const = 0;
    virtual void SetCopias(int copias) = 0;
    // Whether printer indice prints copias copies, asked of the printer
    // itself: it is made current, asked for them and read back; the current
    // printer and its copies are then put back.
    bool AdmiteCopias(int indice, int copias = 2);
    // Makes the system's default printer the current one (the system's
    // default stays as it is).
    void SeleccionarPredeterminada() { SeleccionarIndice(IndicePredeterminada()); }
    // The system's set-up dialog of the current printer (printer, paper,
    // orientation, copies), modal over propietario (a widget: only the
    // system's printer of the forms library shows one); with rango, the
    // pages to print too (in and out). True when accepted; false when
    // cancelled or there is no dialog.
    virtual bool MostrarAjustes(QWidget* propietario, TRangoPaginas* rango = nullptr) {
        (void)propietario;
        (void)rango;
        return false;
    }

    // ---- Print jobs -----------------------------------------------------------------

    virtual QString Titulo() const = 0;
    virtual void SetTitulo(const QString& titulo) = 0;
    // Starts a job on the current printer and returns the painter of its
    // first page (in the printer's dots), which stays the printer's. Raises
    // ErrorImpresion when there is no printer or it refuses the job.
    virtual QPainter& IniciarTrabajo() = 0;
    // The painter of the running job; null when no job runs.
    virtual QPainter* Lienzo() = 0;
    // Raises ErrorImpresion when no job runs.
    virtual void NuevaPagina() = 0;
    virtual void TerminarTrabajo() = 0;
    // Abandons the running job; nothing happens when none runs.
    virtual void AbortarTrabajo() = 0;
    virtual bool Imprimiendo() const = 0;
};

// The program's printer.
TImpresora& Impresora();
// Installs the program's printer and returns the one it replaces.
std::unique_ptr<TImpresora> InstalarImpresora(std::unique_ptr<TImpresora> impresora);

// Sets the current printer's paper to largo tenths of a millimetre long and
// 210 millimetres wide (2100), both marked as set, and hands the settings
// back. Without printer settings it shows "No hay impresoras conectadas" and
// changes nothing; false then.
bool AsignarTamanoPapel(int largo);

}  // namespace impresion
