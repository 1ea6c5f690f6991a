// The printer and destination dialogs (offscreen) over the fake printer:
// the copies probe, the page edits, the destinations, the current printer
// against the default one, the set-up dialog and the output choice of the
// stored-layout documents. With QUORVI_CAPTURA set (under xvfb-run) both
// dialogs are saved there as <QUORVI_CAPTURA>_documento.png and _reporte.png.
#include "printing/UntSeleccionarImpresora.h"

#include "printing/ImpresionDocumentos.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using impresion::TRangoPaginas;

// Three printers: "Impresora de prueba" (the default), "Sin copias" (one
// copy only) and "Tercera".
class Dialogo : public ::testing::Test {
protected:
    // Builds the fake with the default printer first, so printer index 0 is the one that counts as
    // default in the tests below.
    void SetUp() override {
        prueba::ImpresoraFalsa::Datos tercera{QStringLiteral("Tercera")};
        auto falsa = std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{
            {QStringLiteral("Impresora de prueba")},
            {QStringLiteral("Sin copias"), {2794, 2159, false, false, false}, {}, false},
            tercera});
        // The raw pointer is taken before the move, since instalada_ owns the fake from the next
        // line on and the tests still need to steer and inspect it.
        impresora_ = falsa.get();
        instalada_ = std::make_unique<prueba::ImpresoraInstalada>(std::move(falsa));
    }
    // An empty chooser replaces whatever a test installed, so no output dialog carries over into
    // the next test.
    void TearDown() override { impresion::InstalarElegirSalida({}); }

    void Capturar(QWidget& w, const char* sufijo) {
        if (const QString captura = qEnvironmentVariable("QUORVI_CAPTURA"); !captura.isEmpty()) {
            // Raising the window and letting events run for 200 ms gives it time to be painted
            // before it is grabbed.
            w.raise();
            QTest::qWait(200);
            w.grab().save(captura + QLatin1String(sufijo));
        }
    }

    prueba::ImpresoraFalsa* impresora_ = nullptr;
    std::unique_ptr<prueba::ImpresoraInstalada> instalada_;
};

// In document mode the list opens with the screen (row 0) and the file (row 1), so a printer's row
// is its index plus 2. Choosing a row updates Destino at once: 2 for the screen, 1 for the file, 0
// for a printer.
TEST_F(Dialogo, DocumentoListaDestinosYProbarCopias) {
    TFrmSeleccionarImpresora d;
    ASSERT_EQ(d.Tag, 1);
    // Gives the copies a known value before the dialog probes the printers, so that the check
    // further down can tell whether the probe restored it.
    impresora_->SetCopias(1);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Selección de impresora"));
    QStringList lista;
    for (int i = 0; i < d.cbPrinters()->count(); ++i)
        lista << d.cbPrinters()->itemText(i);
    EXPECT_EQ(lista,
              (QStringList{QStringLiteral("Pantalla"), QStringLiteral("Archivo"), QStringLiteral("Impresora de prueba"),
                           QStringLiteral("Sin copias"), QStringLiteral("Tercera")}));
    EXPECT_TRUE(d.GroupBox1()->isVisible());
    EXPECT_FALSE(d.ChkBxFormasContinuas()->isVisible());
    EXPECT_FALSE(d.BitBtn3()->isVisible());
    // The screen: no pages, no set-up.
    EXPECT_EQ(d.Destino, 2);
    EXPECT_FALSE(d.GrpBxPaginas()->isEnabled());
    EXPECT_FALSE(d.SpdBtnPropiedades()->isVisible());

    // Row 3 is printer 3 - 2 = 1, "Sin copias". Choosing it is what triggers the probe: the copies
    // controls go off, while the pages and the set-up button, off for the screen, come on.
    d.cbPrinters()->setCurrentIndex(3);
    EXPECT_EQ(d.StatusLbl()->text(), QStringLiteral("La impresora no soporta múltiples copias"));
    EXPECT_FALSE(d.CopiesSe()->isEnabled());
    EXPECT_FALSE(d.LblCopias()->isEnabled());
    EXPECT_TRUE(d.GrpBxPaginas()->isEnabled());
    EXPECT_TRUE(d.SpdBtnPropiedades()->isVisible());
    EXPECT_EQ(d.Destino, 0);
    // The probe puts the current printer and its copies back.
    EXPECT_EQ(impresora_->Indice(), 0);
    EXPECT_EQ(impresora_->Copias(), 1);

    // Going back to a printer with copies must undo both the message and the disabled spin box.
    d.cbPrinters()->setCurrentIndex(2);
    EXPECT_TRUE(d.StatusLbl()->text().isEmpty());
    EXPECT_TRUE(d.CopiesSe()->isEnabled());
    d.cbPrinters()->setCurrentIndex(1);
    EXPECT_EQ(d.Destino, 1);
    d.cbPrinters()->setCurrentIndex(4);
    Capturar(d, "_documento.png");
}

TEST_F(Dialogo, PantallaDejaLaImpresoraActual) {
    // Starts from printer 2 rather than the default 0, so a dialog that reset the current printer
    // would be noticed.
    impresora_->SeleccionarIndice(2);
    TFrmSeleccionarImpresora d;
    d.show();
    d.cbPrinters()->setCurrentIndex(0);
    d.BtnAceptar()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Destino, 2);
    EXPECT_EQ(impresora_->Indice(), 2);
}

TEST_F(Dialogo, AceptarUnaImpresoraLaHaceActualNoPredeterminada) {
    TFrmSeleccionarImpresora d;
    d.show();
    d.cbPrinters()->setCurrentIndex(4);
    d.CopiesSe()->setValue(3);
    d.BtnAceptar()->click();
    EXPECT_EQ(d.Destino, 0);
    // Indice keeps the list row, 4, while the printer object gets its own index, 4 - 2 = 2. The
    // two must not be mixed up.
    EXPECT_EQ(d.Indice, 4);
    EXPECT_EQ(d.Copias, 3);
    EXPECT_EQ(impresora_->Indice(), 2);
    EXPECT_EQ(impresora_->Copias(), 3);
    EXPECT_EQ(impresora_->IndicePredeterminada(), 0);

    // "&Default" picks the default printer in the list.
    TFrmSeleccionarImpresora otro;
    // Indice set before show() decides the row that is selected when the dialog appears.
    otro.Indice = 4;
    otro.show();
    EXPECT_EQ(otro.cbPrinters()->currentIndex(), 4);
    // The current printer is still 2 from the first dialog, so landing on row 2 (printer 0) shows
    // that the default was picked and not the current one.
    otro.BitBtn3Click();
    EXPECT_EQ(otro.cbPrinters()->currentIndex(), 2);
}

// In report mode the list has printers only, so here the row equals the printer index: Indice 1 is
// "Sin copias". The 12 given to AsignarReporte becomes the last page offered, and a Copias of 0 is
// shown as 1.
TEST_F(Dialogo, ReporteCopiasPaginasYTeclas) {
    TfrmSelectPrinter d;
    d.AsignarReporte(nullptr, 12);
    d.Indice = 1;
    d.Copias = 0;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Seleccion de impresora"));
    EXPECT_EQ(d.BtnAceptar()->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(d.LblHasta()->text(), QStringLiteral("&hasta"));
    EXPECT_FALSE(d.GroupBox1()->isVisible());
    EXPECT_EQ(d.cbPrinters()->count(), 3);
    EXPECT_EQ(d.CopiesSe()->value(), 1);
    EXPECT_EQ(d.StatusLbl()->text(), QStringLiteral("La impresora no soporta múltiples copias"));
    EXPECT_FALSE(d.CopiesSe()->isEnabled());
    EXPECT_EQ(d.FromEdt()->text(), QStringLiteral("1"));
    EXPECT_EQ(d.ToEdt()->text(), QStringLiteral("12"));
    EXPECT_FALSE(d.FromEdt()->isEnabled());
    d.RangeRb()->click();
    EXPECT_TRUE(d.FromEdt()->isEnabled());
    EXPECT_TRUE(d.ToEdt()->isEnabled());

    struct Caso {
        const char* desde;
        const char* hasta;
        const char* desdeFinal;
        const char* hastaFinal;
    };
    // The start edit is left first, then the end edit. An empty start becomes 1, a start of 40 is
    // cut to the 12 pages, and an end that is empty or below the start takes the start: 5 to 3
    // gives 5 to 5. The pair 9 and 10 must stay as it is, which a comparison as text would not
    // allow, since "10" sorts before "9".
    for (const Caso& c : {Caso{"9", "10", "9", "10"}, Caso{"5", "3", "5", "5"}, Caso{"", "4", "1", "4"},
                          Caso{"40", "", "12", "12"}, Caso{"2", "", "2", "2"}}) {
        d.FromEdt()->setText(QLatin1String(c.desde));
        d.ToEdt()->setText(QLatin1String(c.hasta));
        d.FromEdtExit();
        d.ToEdtExit();
        EXPECT_EQ(d.FromEdt()->text(), QLatin1String(c.desdeFinal)) << c.desde << " " << c.hasta;
        EXPECT_EQ(d.ToEdt()->text(), QLatin1String(c.hastaFinal)) << c.desde << " " << c.hasta;
    }
    // A letter typed empties the edit.
    d.FromEdt()->clear();
    QTest::keyClicks(d.FromEdt(), QStringLiteral("3"));
    EXPECT_EQ(d.FromEdt()->text(), QStringLiteral("3"));
    QTest::keyClicks(d.FromEdt(), QStringLiteral("x"));
    EXPECT_TRUE(d.FromEdt()->text().isEmpty());
    // The 7 is accepted first; the letter after it then clears the whole edit, not just itself.
    QTest::keyClicks(d.ToEdt(), QStringLiteral("7a"));
    EXPECT_TRUE(d.ToEdt()->text().isEmpty());

    d.cbPrinters()->setCurrentIndex(2);
    EXPECT_TRUE(d.StatusLbl()->text().isEmpty());
    d.FromEdt()->setText(QStringLiteral("3"));
    d.ToEdt()->setText(QStringLiteral("6"));
    d.CopiesSe()->setValue(2);
    Capturar(d, "_reporte.png");
    d.BitBtn1Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Indice, 2);
    EXPECT_EQ(d.DesdePagina, 3);
    EXPECT_EQ(d.HastaPagina, 6);
    EXPECT_EQ(d.Copias, 2);
    EXPECT_FALSE(d.PaginaActual());
    // Report mode leaves the program's printer alone.
    EXPECT_EQ(impresora_->Indice(), 0);

    // Enter moves on; Escape cancels.
    TfrmSelectPrinter e;
    e.AsignarReporte(nullptr, 2);
    e.show();
    e.AllPagesRb()->setFocus();
    // A plain QDialog clicks its default button on Return, so the window still being visible shows
    // that the key is handled differently here.
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_TRUE(e.isVisible());
    QTest::keyClick(&e, Qt::Key_Escape);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.result(), QDialog::Rejected);
}

// With a single page there is nothing to choose, so only "all pages" stays enabled. Accepting then
// reports the range 0 to 0, although the end edit shows 1.
TEST_F(Dialogo, ReporteDeUnaPagina) {
    TfrmSelectPrinter d;
    d.AsignarReporte(nullptr, 1);
    d.show();
    EXPECT_FALSE(d.ActualRb()->isEnabled());
    EXPECT_FALSE(d.RangeRb()->isEnabled());
    EXPECT_TRUE(d.AllPagesRb()->isChecked());
    EXPECT_EQ(d.ToEdt()->text(), QStringLiteral("1"));
    d.BitBtn1Click();
    EXPECT_EQ(d.DesdePagina, 0);
    EXPECT_EQ(d.HastaPagina, 0);
}

TEST_F(Dialogo, AjustesDeLaImpresora) {
    // Report mode: the set-up of the report's printer gives its copies and pages.
    TfrmSelectPrinter r;
    r.AsignarReporte(impresora_, 9);
    r.show();
    // Stands in for the user in the set-up dialog: it receives the report's range, with the 9
    // pages as its maximum, and returns true as if accepted. Pages 2 and 4, printer 2 and 5 copies
    // must then show up in the dialog's controls.
    impresora_->alMostrarAjustes = [this](TRangoPaginas* rango) {
        EXPECT_NE(rango, nullptr);
        // EXPECT_NE records a failure and carries on, so the pointer is tested again before it is
        // used.
        if (rango) {
            EXPECT_EQ(rango->maxima, 9);
            *rango = {1, 9, 2, 4};
        }
        impresora_->SeleccionarIndice(2);
        impresora_->SetCopias(5);
        return true;
    };
    r.SpdBtnPropiedades()->click();
    EXPECT_EQ(impresora_->ajustesMostrados, 1);
    EXPECT_EQ(r.cbPrinters()->currentIndex(), 2);
    EXPECT_EQ(r.CopiesSe()->value(), 5);
    EXPECT_TRUE(r.RangeRb()->isChecked());
    EXPECT_EQ(r.FromEdt()->text(), QStringLiteral("2"));
    EXPECT_EQ(r.ToEdt()->text(), QStringLiteral("4"));

    // Document mode: the plain set-up of the printer chosen in the list;
    // cancelled, the current printer stays as it was.
    impresora_->SeleccionarIndice(0);
    TFrmSeleccionarImpresora d;
    d.UsarAjustesImpresora();
    d.show();
    d.cbPrinters()->setCurrentIndex(3);
    // -1 is no printer index, so it would reveal a callback that never ran.
    int mostrada = -1;
    // Row 3 is printer 1, which has to be the current one while its set-up is shown. Returning
    // false cancels, and the dialog must go back to printer 0. No range is passed in this mode.
    impresora_->alMostrarAjustes = [&](TRangoPaginas* rango) {
        EXPECT_EQ(rango, nullptr);
        mostrada = impresora_->Indice();
        return false;
    };
    d.SpdBtnPropiedades()->click();
    EXPECT_EQ(mostrada, 1);
    EXPECT_EQ(impresora_->Indice(), 0);
}

TEST_F(Dialogo, ElegirSalidaDeUnDocumento) {
    InstalarSeleccionarImpresora();
    impresion::TSalidaImpresion salida;
    // ElegirSalidaImpresion blocks in the modal dialog's event loop, so the timer is queued
    // beforehand and fires inside that loop, where it finds the dialog and works its controls.
    // Without the click on a closing button the call would not return.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TFrmSeleccionarImpresora*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->ChkBxFormasContinuas()->isVisible());
        EXPECT_TRUE(d->ChkBxFormasContinuas()->isChecked());
        EXPECT_FALSE(d->ChkBxHorizontal()->isChecked());
        EXPECT_EQ(d->cbPrinters()->currentIndex(), 0);
        EXPECT_FALSE(d->GrpBxPaginas()->isEnabled());
        d->cbPrinters()->setCurrentIndex(4);
        d->ChkBxHorizontal()->setChecked(true);
        d->BtnAceptar()->click();
    });
    // The choices made in the timer come back in salida: row 4 is a printer, so destino is 0 and
    // printer 2 becomes the current one.
    ASSERT_TRUE(impresion::ElegirSalidaImpresion(salida));
    EXPECT_TRUE(salida.formaContinua);
    EXPECT_TRUE(salida.horizontal);
    EXPECT_EQ(salida.destino, 0);
    EXPECT_EQ(impresora_->Indice(), 2);

    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TFrmSeleccionarImpresora*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->BtnCancelar()->click();
    });
    // Cancelling is reported by the return value alone, so a caller has to test it before using
    // salida.
    EXPECT_FALSE(impresion::ElegirSalidaImpresion(salida));
}

}  // namespace
