// The capture screen's document print, quote and layaway saves, line
// counter, data update and pole display amount, on a started networked till
// (embedded engine) with the seeded store's layouts; prints go to a fake
// printer that writes each job as a PDF, whose page is compared with a
// golden image.
#include "till/capture/FrmPsEstCaptura.h"
#include "till/capture/VisorBascula.h"
#include "till/documents/CotizacionSeparacion.h"
#include "till/lists/FrmPsEstArticulos.h"
#include "till/lists/ListasBusqueda.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/printing/ImpresionDocumento.h"
#include "till/printing/ImpresionVenta.h"
#include "till/transfer/FrmPsEstActualizaDatos.h"

#include "platform/Error.h"
#include "platform/Reloj.h"
#include "printing/ImpresionDocumentos.h"
#include "printing/PaginasImpresas.h"
#include "printing/UntImpresorFormas.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using datos::TClientDataSet;

// Fixed moment the tests run at. Expected texts are worked out from it: "07/03/2026" on the
// printed invoice and 20260307_103000 in the name of a document without number.
const QDateTime kAhora(QDate(2026, 3, 7), QTime(10, 30));

// Fixture for the capture screen. Station settings are changed by SQL first, then Abrir() makes
// the screen, Venta() or Linea() fill its datasets, and the test prints or saves. Results are read
// from four places: the PDFs listed in impresora_->archivosPdf, the messages in mensajes_, the
// dialogos_ and terminados_ counters, and the database rows.
class Captura : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        // The clock is fixed before the base class starts the till, so the start-up already runs
        // at kAhora.
        plataforma::FijarReloj(kAhora);
        CajaIniciada::SetUp();
        // A fatal assertion in the base SetUp leaves just that function. Without this check the
        // code below would go on with a till that did not start.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        // Shift 1 is the one expected later in the reservation row. It ends at 23:59 of the same
        // day, so both 10:30 and the 15:45 set by one test fall before its end.
        DatosTurno.Codigo = 1;
        DatosTurno.HoraFinal = QDateTime(kAhora.date(), QTime(23, 59));
        // With 'S' a direct print goes to the printer; with 'N' it goes to the preview, which has
        // its own test.
        Estacion(QStringLiteral("UPDATE ALMACEN SET IMPRESION_LINEA = 'S'"));
        // The register's own layout is emptied so that the sale layout is the one in ALMACEN,
        // which the tests set to NULL or to their own code.
        Estacion(QStringLiteral("UPDATE CAJA SET FORMATO_IMPRESION = NULL"));
        InstalarImpresoras({QStringLiteral("Impresora de prueba")});
        // Stands in for the printer dialog: it counts the call, fills in the choice and accepts.
        // It captures this, so TearDown has to uninstall it before the fixture is gone.
        impresion::InstalarElegirSalida([this](impresion::TSalidaImpresion& s) {
            ++dialogos_;
            s = impresion::TSalidaImpresion{true, false, 0};
            return true;
        });
    }
    // Undoes SetUp from the outside in: the screen is destroyed while the printer and the till it
    // uses still exist, and the clock is freed last, after the base class has stopped the till.
    void TearDown() override {
        pantalla_.reset();
        impresion::InstalarElegirSalida({});
        instalada_.reset();
        CajaIniciada::TearDown();
        plataforma::LiberarReloj();
    }
    // Replaces the installed printers with fakes of these names. The former fake is released
    // before the new one is built, so two installations do not overlap.
    void InstalarImpresoras(const QStringList& nombres) {
        instalada_.reset();
        std::vector<prueba::ImpresoraFalsa::Datos> datos;
        for (const QString& n : nombres)
            datos.push_back({.nombre = n});
        auto falsa = std::make_unique<prueba::ImpresoraFalsa>(datos, 0);
        // The raw pointer is taken before ownership moves to instalada_. It is valid just as long
        // as instalada_ holds that fake; after instalada_.reset() it must not be read.
        impresora_ = falsa.get();
        // The jobs are written to the test's own folder, so runs do not mix their PDFs.
        impresora_->carpetaPdf = carpeta_;
        instalada_ = std::make_unique<prueba::ImpresoraInstalada>(std::move(falsa));
    }
    // Opens a new screen; station settings meant for it have to be changed before this call. The
    // reference lasts until pantalla_ is reset or replaced. A second call builds the new screen
    // before the old one is destroyed, so a test that wants them apart resets pantalla_ first.
    TFrmPsEstCaptura& Abrir() {
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // Ending the program is replaced by a counter, so a test can check that it was not asked
        // for and the test process goes on.
        pantalla_->TerminarPrograma = [this] { ++terminados_; };
        pantalla_->show();
        return *pantalla_;
    }
    // A priced line typed into the entry line (VAT included at tarifa), and
    // a new entry line.
    static void Linea(TCapturaVenta& c, int codigo, int subcodigo, const QString& texto, double cantidad, double precio,
                      double tarifa = 19) {
        // The last record is the empty entry line: it is edited, not appended, and
        // AgregarLineaVacia puts a new one after it. A document therefore has one record more than
        // its typed lines: four lines give a RecordCount of 5.
        TClientDataSet& d = c.CdsDetalle;
        d.Last();
        d.Edit();
        const double bruto = cantidad * precio;
        // The price includes VAT, so the base is taken out of the gross: 2 x 500.25 = 1000.50 at
        // 19 % gives 1000.50 / 1.19 = 840.76 of base and 159.74 of VAT.
        const double base = bruto / (1 + tarifa / 100);
        auto poner = [&d](const char* campo, const QVariant& v) {
            d.FieldByName(QString::fromLatin1(campo)).SetValue(v);
        };
        poner("CODIGO_CONCEPTO", codigo);
        poner("SUBCODIGO", subcodigo);
        // A line with code 0 is a comment and gets class 3; lines with a concept code get class 1.
        poner("CLASE", codigo > 0 ? 1 : 3);
        poner("TEXTO", texto);
        poner("CANTIDAD", cantidad);
        poner("VR_UNITARIO", precio);
        poner("VR_BRUTO", bruto);
        poner("VR_BASE", base);
        poner("VR_IVA", bruto - base);
        poner("TF_IVA", tarifa);
        poner("VR_TOTAL", bruto);
        poner("IVA_EXCLUIDO", QStringLiteral("N"));
        // The other taxes, withholdings and the discount are written as zeros instead of being
        // left empty. With them at 0, VR_TOTAL can be the same as VR_BRUTO.
        for (const char* n :
             {"VR_CONSUMO", "VR_DESCUENTO", "VR_RETEICA", "VR_RETEIVA", "VR_RETEFUENTE", "TF_CONSUMO", "TF_DESCUENTO"})
            poner(n, 0.0);
        d.Post();
        c.AgregarLineaVacia();
    }
    // Changes one header field and posts it at once, so the print or save that follows finds it in
    // the record. Call it after Venta or Documento, which total the document.
    static void Encabezado(TCapturaVenta& c, const char* campo, const QVariant& valor) {
        c.CdsMaestro.Edit();
        c.CdsMaestro.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        c.CdsMaestro.Post();
    }
    // Three lines of a POS invoice.
    static void Venta(TCapturaVenta& c) {
        // The three lines come to 1000.50 + 1234.50 + 2400.00 = 4635.00. They are totalled once,
        // after the last line is in.
        Linea(c, 101, 0, QStringLiteral("ARROZ DIANA 500G"), 2, 500.25);
        Linea(c, 102, 0, QStringLiteral("ACEITE GIRASOL 1L"), 1, 1234.5);
        Linea(c, 103, 0, QStringLiteral("PANELA"), 3, 800);
        c.TotalizarDocumento();
    }
    // What line entry does in a quote: each line into the quote's print lines.
    static void LineasCotizacion(TCapturaVenta& c) {
        // Linea writes straight into the dataset and skips what typing would do for the print, so
        // quotes need this step before printing. The code test leaves out comments and the empty
        // entry line. The rows go to the print set in DMPrincipal, which is shared, and the detail
        // cursor is left at the end.
        TClientDataSet& d = c.CdsDetalle;
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger() > 0)
                LlenarImpDetalleCot(*DMPrincipal, d, QStringLiteral("S"));
    }
    // Counts the messages that contain the text, not its occurrences within one. Messages pile up
    // from SetUp on, so tests that care about a single step clear mensajes_ just before it.
    int Veces(const QString& texto) const { return int(mensajes_.filter(texto).size()); }

    // Owns the fake printer that impresora_ points to.
    std::unique_ptr<prueba::ImpresoraInstalada> instalada_;
    prueba::ImpresoraFalsa* impresora_ = nullptr;
    // Gives access to the layout module, through which a test can store a layout of its own.
    prueba::ImpresionCaja impresion_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    int dialogos_ = 0;
    int terminados_ = 0;
};

// ---- Printing ---------------------------------------------------------------------

TEST_F(Captura, LaFacturaPosSeImprimeConSuFormatoComoLaDorada) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Venta(c);
    // As the save asks: the print lines and VAT bases made again from the lines.
    p.RellenarImpresion = true;
    ASSERT_TRUE(p.ImprimirDesdePantalla(u'S', 0, false)) << mensajes_.join(u'\n').toStdString();
    // The print switches the flag off again, so it has to be set before each further print that
    // needs the lines remade.
    EXPECT_FALSE(p.RellenarImpresion);
    // Fatal, because the next line reads element 0 of the list.
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    const QString pdf = impresora_->archivosPdf[0];
    const QString texto = prueba::TextoPaginaPdf(pdf, 1);
    // Texts are checked apart from the image, so a failure names the missing one. 41 is the
    // invoice's number and the date is that of kAhora.
    for (const char* t : {"ARROZ DIANA 500G", "ACEITE GIRASOL 1L", "PANELA", "41", "07/03/2026"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(t))) << t << "\n" << texto.toStdString();
    // The comparison leaves a small margin instead of asking for identical images. ESPERADO_DIR is
    // joined to the file name at compile time, so the build has to define it as a quoted string.
    EXPECT_LT(prueba::DiferenciaConDorada(pdf, 50, QStringLiteral(ESPERADO_DIR "/factura_pos.png")), 0.005);
    // The print sets are left empty for the next document.
    EXPECT_EQ(DMPrincipal->CdsImpDetalle.RecordCount(), 0);
    EXPECT_EQ(mensajes_, QStringList{});
}

TEST_F(Captura, LaGrabacionImprimeElDocumentoGuardado) {
    // The save's print: the print lines made again from the stored lines.
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Venta(c);
    // With the print lines emptied, any article found on the page must have been filled in by the
    // save itself.
    DMPrincipal->CdsImpDetalle.EmptyDataSet();
    // One call stores and prints: the test makes no print request of its own and still finds one
    // job.
    ASSERT_TRUE(p.GrabarDocumento(u'S')) << p.Grabacion().Error().toStdString() << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(p.RellenarImpresion);
    ASSERT_EQ(impresora_->archivosPdf.size(), 1) << mensajes_.join(u'\n').toStdString();
    const QString texto = prueba::TextoPaginaPdf(impresora_->archivosPdf[0], 1);
    for (const char* t : {"ARROZ DIANA 500G", "ACEITE GIRASOL 1L", "PANELA"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(t))) << t << "\n" << texto.toStdString();
}

TEST_F(Captura, SinFormatoDeVentaLaGrabacionNoImprimeNiAvisaError) {
    // Changed before Abrir(), so the screen opens on a store without a sale layout.
    Estacion(QStringLiteral("UPDATE ALMACEN SET FORMATO_IMPRESION = NULL"));
    TFrmPsEstCaptura& p = Abrir();
    Venta(p.Captura());
    // Messages from opening the screen are dropped; what is counted below comes from the save.
    mensajes_.clear();
    ASSERT_TRUE(p.GrabarDocumento(u'S')) << p.Grabacion().Error().toStdString();
    EXPECT_TRUE(impresora_->archivosPdf.isEmpty());
    // Rules out the print error alone; other messages of the save would not fail the test.
    EXPECT_EQ(Veces(kMensajeErrorImpresion), 0) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Captura, SinImpresoraCadaVentaVaASuPdfEnLaCarpetaDeSalida) {
    // Regression: online printing without a printer wrote every sale over Documento.pdf in the current folder.
    instalada_.reset();
    // An installation with no printers at all. The fixture's fake is already destroyed, so
    // impresora_ dangles here and the test looks at the output folder instead of archivosPdf.
    prueba::ImpresoraInstalada ninguna(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}, -1));
    const QString salida = CarpetaSalidaCaja(RegRutas);
    ASSERT_EQ(salida, RegRutas.Programa + QStringLiteral("/Archivos"));
    // Files of an earlier run would spoil the exact listing below. The folder itself goes too, so
    // the PDFs must come out although it did not exist.
    QDir(salida).removeRecursively();
    impresion::InstalarCarpetaSalida(salida);
    // The output folder is a global setting. The guard clears it even when an ASSERT leaves the
    // test early, so later tests do not inherit it.
    auto quitar = qScopeGuard([] { impresion::InstalarCarpetaSalida({}); });
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Venta(c);
    // The same sale is printed twice and just its number changes, so the number alone must keep
    // the two files apart. The refill flag is set in each round because the print before it
    // switched it off.
    for (const char* numero : {"POS1", "POS2"}) {
        Encabezado(c, "NUMERO_FACTURA", QString::fromLatin1(numero));
        p.RellenarImpresion = true;
        ASSERT_TRUE(p.ImprimirDesdePantalla(u'S', 0, false)) << mensajes_.join(u'\n').toStdString();
    }
    // The whole list is compared: a missing file, an extra one or another name fails.
    EXPECT_EQ(QDir(salida).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("S_POS1.pdf"), QStringLiteral("S_POS2.pdf")}));
    // Each file must carry its own number inside; two names holding the same page would not pass.
    for (const char* numero : {"POS1", "POS2"}) {
        const QString texto =
            prueba::TextoPaginaPdf(salida + QStringLiteral("/S_%1.pdf").arg(QLatin1String(numero)), 1);
        EXPECT_TRUE(texto.contains(QLatin1String(numero))) << numero << "\n" << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("ARROZ DIANA 500G"))) << numero;
    }
    // A relative path, so this looks in the current folder of the process.
    EXPECT_FALSE(QFile::exists(QStringLiteral("Documento.pdf")));
}

// The name is the class letter, an underscore and the number without surrounding blanks: 'D' and "
// DEV-01-00000001 " give D_DEV-01-00000001. With an empty number the clock's date and time take
// its place. The test has no fixture, so it fixes and frees the clock itself.
TEST(NombreDocumentoImpreso, LaClaseYElNumeroOLaHoraSinNumero) {
    plataforma::FijarReloj(kAhora);
    struct {
        char clase;
        const char* numero;
        const char* nombre;
    } casos[] = {{'S', "POS1", "S_POS1"},
                 {'D', " DEV-01-00000001 ", "D_DEV-01-00000001"},
                 {'Z', "7", "Z_7"},
                 {'R', "", "R_20260307_103000"}};
    for (const auto& caso : casos)
        EXPECT_EQ(NombreDocumentoImpreso(QChar::fromLatin1(caso.clase), QString::fromLatin1(caso.numero)),
                  QString::fromLatin1(caso.nombre))
            << caso.nombre;
    plataforma::LiberarReloj();
}

TEST_F(Captura, ElDocumentoSeImprimeConSusFechasYLaHoraDeImpresion) {
    // A sale layout with the number, the time of printing, the due date and
    // the dates of the numbering resolution.
    impresion_.Modulo().EnlazarTablas(dm_->IBDtbEstacion, dm_->IBTranEstacion);
    // A small layout under its own code, stored through the module while its tables are linked.
    // They are closed again before the store is pointed at it and the screen opens.
    impresion::Formato f;
    f.codigo = 4300;
    f.nombre = QStringLiteral("FECHAS");
    f.ancho = 320;
    f.alto = 200;
    int arriba = 0;
    // The five fields are placed at 20, 40, 60, 80 and 100, one below the other and inside the
    // height of 200, so their texts do not overlap.
    for (int v : {16, 19, 124, 132, 133})
        f.objetos.push_back(prueba::CampoDePrueba(v, arriba += 20));
    impresion_.Modulo().GrabarFormato(f);
    impresion_.Modulo().CerrarTablas();
    Estacion(QStringLiteral("UPDATE ALMACEN SET FORMATO_IMPRESION = 4300"));
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Venta(c);
    // An invalid QTime with a valid date makes Qt take midnight, so these are plain dates.
    Encabezado(c, "FECHA_VENCIMIENTO", QDateTime(QDate(2026, 4, 6), QTime()));
    Encabezado(c, "FECHA_EXPEDICION_RES", QDateTime(QDate(2025, 1, 2), QTime()));
    Encabezado(c, "FECHA_VENCIMIENTO_RES", QDateTime(QDate(2027, 12, 31), QTime()));
    // The clock moves on after the screen is open and the sale typed. 15:45:00 on the page can
    // then come from the moment of printing alone, not from the 10:30 of the document.
    plataforma::FijarReloj(QDateTime(kAhora.date(), QTime(15, 45)));
    p.RellenarImpresion = true;
    ASSERT_TRUE(p.ImprimirDesdePantalla(u'S', 0, false)) << mensajes_.join(u'\n').toStdString();
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    const QString texto = prueba::TextoPaginaPdf(impresora_->archivosPdf[0], 1);
    // Dates are printed day first: 2025-01-02 must read 02/01/2025, which a month-first format
    // would turn round.
    for (const char* t : {"41", "15:45:00", "06/04/2026", "02/01/2025", "31/12/2027"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(t))) << t << "\n" << texto.toStdString();
}

// One row of the table below: the station's settings, the document to print and what must come of
// it.
struct CasoClase {
    // Becomes the end of the test's name, so it has to be unique and made of letters and digits.
    const char* nombre;
    const char* almacen;  // the station's ALMACEN before the screen opens
    // Letter passed to the print: S sale, Z quote, D return or adjustment note, N debit note, B
    // voucher.
    char clase;
    int tipoFactura, tipoNota;
    // What ImprimirDesdePantalla returns. True does not mean that something was printed: several
    // rows expect true with 0 jobs.
    bool resultado;
    const char* mensaje;  // "" none
    // Number of PDFs the fake printer must have written; a sale with its ticket counts 2.
    int trabajos;
};

class Clases : public Captura, public ::testing::WithParamInterface<CasoClase> {};

TEST_P(Clases, ImprimeLoQueSuFormatoYSuBanderaPermiten) {
    const CasoClase& caso = GetParam();
    // An empty text leaves the seeded settings as they are.
    if (*caso.almacen)
        Estacion(QString::fromLatin1(caso.almacen));
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Venta(c);
    // The types are set after the sale is typed and totalled; the print reads them from the header
    // to choose among layouts.
    Encabezado(c, "TIPO_FACTURA", caso.tipoFactura);
    Encabezado(c, "TIPO_NOTA", caso.tipoNota);
    // Done for all the rows to keep the test in one piece; it is the quote rows that need these
    // lines.
    LineasCotizacion(c);
    mensajes_.clear();
    p.RellenarImpresion = true;
    EXPECT_EQ(p.ImprimirDesdePantalla(QChar::fromLatin1(caso.clase), 0, false), caso.resultado);
    EXPECT_EQ(int(impresora_->archivosPdf.size()), caso.trabajos);
    // A row with a message wants it exactly once; a row without one wants complete silence.
    if (*caso.mensaje) {
        EXPECT_EQ(Veces(QString::fromUtf8(caso.mensaje)), 1) << mensajes_.join(u'\n').toStdString();
    } else {
        EXPECT_EQ(mensajes_, QStringList{});
    }
}

// Rules the rows pin down: a return (D, note type 1) without layout fails with a warning, while an
// adjustment note (type 2) without one is skipped in silence. A debit note prints just with
// invoice type 3. Invoice type 2 uses FORMATO_IMPRESIOND instead of FORMATO_IMPRESION. A quote is
// skipped in silence when the sale layout is missing, even if its own is there. A ticket adds a
// second job, and ticket layout 0 counts as none.
INSTANTIATE_TEST_SUITE_P(
    Impresion, Clases,
    ::testing::Values(
        // The adjustment note's layout decides the return flag.
        CasoClase{"DevolucionSinFormato", "UPDATE ALMACEN SET FORMATO_DEVOLUCION = NULL, FORMATO_NOTA_CREDITO = 1008",
                  'D', 1, 1, false, "Advertencia | No se ha asignado el formato para la devolución", 0},
        CasoClase{"Devolucion", "UPDATE ALMACEN SET FORMATO_NOTA_CREDITO = 1008", 'D', 1, 1, true, "", 1},
        CasoClase{"NotaAjuste", "UPDATE ALMACEN SET FORMATO_NOTA_CREDITO = 1008", 'D', 1, 2, true, "", 1},
        CasoClase{"NotaAjusteSinFormato", "UPDATE ALMACEN SET FORMATO_NOTA_CREDITO = NULL", 'D', 1, 2, true, "", 0},
        CasoClase{"NotaDebitoQueNoEsTipo3", "UPDATE ALMACEN SET FORMATO_NOTA = 1000", 'N', 1, 0, true, "", 0},
        CasoClase{"NotaDebito", "UPDATE ALMACEN SET FORMATO_NOTA = 1000", 'N', 3, 0, true, "", 1},
        CasoClase{"NotaDebitoSinFormato", "UPDATE ALMACEN SET FORMATO_NOTA = NULL", 'N', 3, 0, true,
                  "No es posible imprimir la nota débito.", 0},
        CasoClase{"VentaSinFormato", "UPDATE ALMACEN SET FORMATO_IMPRESION = NULL", 'S', 1, 0, true, "", 0},
        CasoClase{"CotizacionSinFormatoDeVenta", "UPDATE ALMACEN SET FORMATO_IMPRESION = NULL", 'Z', 1, 0, true, "", 0},
        CasoClase{"CotizacionSinFormato", "UPDATE ALMACEN SET FORMATO_COTIZACION = NULL", 'Z', 1, 0, true,
                  "Información | No es posible imprimir la cotización.\rLige un formato en la cartilla de almacenes "
                  "del Administrador POS.",
                  0},
        CasoClase{"Cotizacion", "", 'Z', 1, 0, true, "", 1}, CasoClase{"BonoSinPreparar", "", 'B', 1, 0, true, "", 0},
        CasoClase{"FacturaVentaSinFormato", "UPDATE ALMACEN SET FORMATO_IMPRESIOND = NULL", 'S', 2, 0, true,
                  "No es posible imprimir la factura electrónica de venta.", 0},
        CasoClase{"FacturaVenta", "", 'S', 2, 0, true, "", 1},
        CasoClase{"ConTiquete", "UPDATE ALMACEN SET IMPRIME_TICKET = 'S', FORMATO_TICKET = 1000", 'S', 1, 0, true, "",
                  2},
        CasoClase{"ConTiqueteCero", "UPDATE ALMACEN SET IMPRIME_TICKET = 'S', FORMATO_TICKET = 0", 'S', 1, 0, true, "",
                  1}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A preview that counts its showings.
class VistaContada : public impresion::TVistaPrevia {
public:
    // Keeps a reference to the test's counter, since the preview itself is handed over to the
    // printing code and cannot be asked later.
    explicit VistaContada(int& mostradas) : mostradas_(mostradas) {}
    impresion::TDocumentoPaginas& Documento() override { return documento_; }
    void PageWidthBtnClick() override {}
    // The comma operator adds one and then returns 0. Nothing is shown, so the test does not wait
    // for a user.
    int ShowModal() override { return ++mostradas_, 0; }
    void SaveBtnClick() override {}

private:
    int& mostradas_;
    impresion::TDocumentoPaginas documento_;
};

TEST_F(Captura, SinImpresionEnLineaLaImpresionDirectaVaALaVistaPrevia) {
    Estacion(QStringLiteral("UPDATE ALMACEN SET IMPRESION_LINEA = 'N'"));
    int vistas = 0;
    impresion::InstalarVistaPrevia([&vistas] { return std::make_unique<VistaContada>(vistas); });
    // Declared after vistas and so destroyed before it: the factory, which holds a reference to
    // the counter, is removed while the counter still exists.
    auto quitar = qScopeGuard([] { impresion::InstalarVistaPrevia({}); });
    TFrmPsEstCaptura& p = Abrir();
    Venta(p.Captura());
    p.RellenarImpresion = true;
    // Showing the preview counts as success, although no job reaches the printer.
    EXPECT_TRUE(p.ImprimirDesdePantalla(u'S', 0, false));
    EXPECT_EQ(vistas, 1);
    EXPECT_TRUE(impresora_->archivosPdf.isEmpty());
}

TEST_F(Captura, ElPdfDeLaFacturaPosUsaElEscritorDeDocumentosSiLoHay) {
    // With the writer installed the PDF is made with it, without asking.
    InstalarImpresoras({QStringLiteral("Impresora de prueba"), kImpresoraPdf});
    TFrmPsEstCaptura& p = Abrir();
    Venta(p.Captura());
    EXPECT_TRUE(p.ImprimirDesdePantalla(u'S', 1, true));
    // The document writer is left as the selected printer, which shows that it was chosen by name
    // and not through the dialog.
    EXPECT_EQ(impresion::Impresora().Nombre(), kImpresoraPdf);
    EXPECT_EQ(dialogos_, 0);
    // PDF only: no paper.
    EXPECT_TRUE(impresora_->archivosPdf.isEmpty());
    // Without it, the cashier is asked.
    pantalla_.reset();
    // A new fake comes with an empty list of jobs, so the count of 1 below belongs to this second
    // print alone.
    InstalarImpresoras({QStringLiteral("Impresora de prueba")});
    TFrmPsEstCaptura& q = Abrir();
    Venta(q.Captura());
    // With false as the last argument the document also goes to the printer; the call above, with
    // true, left no job.
    EXPECT_TRUE(q.ImprimirDesdePantalla(u'S', 1, false));
    EXPECT_EQ(dialogos_, 1);
    EXPECT_EQ(impresora_->archivosPdf.size(), 1);
}

// The fixture has no document writer among its printers, so the dialog is asked once; the last
// argument, true, keeps the paper printer without jobs.
TEST_F(Captura, ElPdfDeUnaDevolucionElectronicaPreguntaLaImpresoraSinImprimirPapel) {
    Estacion(QStringLiteral("UPDATE ALMACEN SET FORMATO_NOTA_CREDITO = 1008"));
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Venta(c);
    Encabezado(c, "TIPO_NOTA", 1);
    Encabezado(c, "NUMERO_FACTURA", QStringLiteral("DEV-01-00000123"));
    EXPECT_TRUE(p.ImprimirDesdePantalla(u'D', 1, true));
    EXPECT_EQ(dialogos_, 1);
    EXPECT_TRUE(impresora_->archivosPdf.isEmpty());
    // The return's print sets are left empty.
    EXPECT_EQ(DMPrincipal->CdsImpDetDev.RecordCount(), 0);
}

// The part after the last dash loses its leading zeros and follows the prefix: NAE-12-00010000
// gives NCE10000, with the zeros at the end kept. In test mode the number comes back whole and the
// prefix is not used.
TEST(NumeroRadicacion, PrefijoYNumeroSinCerosOElNumeroEnPruebas) {
    struct {
        const char* numero;
        bool pruebas;
        const char* radicado;
    } casos[] = {{"DEV-01-00000123", false, "NCE123"},
                 {"NAE-12-00010000", false, "NCE10000"},
                 {"DEV-01-00000123", true, "DEV-01-00000123"}};
    for (const auto& caso : casos)
        EXPECT_EQ(NumeroRadicacionNota(QStringLiteral("NCE"), QString::fromLatin1(caso.numero), caso.pruebas),
                  QString::fromLatin1(caso.radicado))
            << caso.numero;
}

TEST_F(Captura, ElPrefijoEsElDeLaDefinicionActivaDelDocumento) {
    // An inactive definition, FDO_ACTIVO 0, must not be found: the answer is an empty prefix, not
    // VIEJ.
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_MODULO, "
                       "FDO_CLASE_FACTURA, FDO_PREFIJO) VALUES ('NC', 1, 0, 1, 1, 0, 'VIEJ')"));
    EXPECT_EQ(PrefijoDocumentoElectronico(dm_->IBTranEstacion, QStringLiteral("NC"), 1), QString());
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_MODULO, "
                       "FDO_CLASE_FACTURA, FDO_PREFIJO) VALUES ('NC', 2, 1, 1, 1, 0, 'NCE ')"));
    // The active row wins over the inactive one, and the blank stored after NCE is trimmed, since
    // the prefix is joined directly to a number.
    EXPECT_EQ(PrefijoDocumentoElectronico(dm_->IBTranEstacion, QStringLiteral("NC"), 1), QStringLiteral("NCE"));
    // No row is defined for 2, so the prefix is empty again.
    EXPECT_EQ(PrefijoDocumentoElectronico(dm_->IBTranEstacion, QStringLiteral("NC"), 2), QString());
}

// ---- Quotes and layaways -------------------------------------------------------------

class Reservados : public Captura {
protected:
    void SetUp() override {
        Captura::SetUp();
        if (HasFatalFailure())
            return;
        // Quotes and layaways start from the same number. The leading zeros help the tests: a save
        // rewrites the counter as "8", so "0007" proves that it was not touched.
        Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_COTIZACION = '0007', CONSECUTIVO_SEPARACION = '0007'"));
    }
    // Text of one counter of store 1, or an empty string if there is no such row. The column name
    // goes straight into the SQL, so pass literals.
    QString Contador(const char* columna) {
        return FilasTienda(QStringLiteral("SELECT %1 FROM ALMACEN WHERE CODIGO = 1").arg(QString::fromLatin1(columna)))
            .value(0);
    }
    // The screen with the lines of Documento open as a quote.
    TFrmPsEstCaptura& AbrirCotizacion() {
        TFrmPsEstCaptura& p = Abrir();
        // The quote state is set before the lines go in, as it would be on the screen.
        p.Captura().EnCotizacion = true;
        Documento(p.Captura());
        return p;
    }
    // Two priced lines around a comment, a line of quantity 0 and one without subcode.
    static void Documento(TCapturaVenta& c) {
        // The gross total is 2 x 500.25 + 0 + 0 x 1234.50 + 3 x 800 = 3400.50. With the entry line
        // the detail holds 5 records.
        Linea(c, 101, 1, QStringLiteral("ARROZ"), 2, 500.25);
        Linea(c, 0, 0, QStringLiteral("COMENTARIO"), 0, 0);
        Linea(c, 102, 1, QStringLiteral("ACEITE"), 0, 1234.5);
        Linea(c, 103, 0, QStringLiteral("PANELA"), 3, 800);
        c.TotalizarDocumento();
    }
};

TEST_F(Reservados, LaCotizacionTomaElContadorYGuardaSusLineasConPrecio) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Documento(c);
    ASSERT_TRUE(p.GrabarCotizacion()) << mensajes_.join(u'\n').toStdString();
    // The counter is read as a number, so '0007' gives 7 without its zeros, and the next one
    // stored is 8.
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), QStringLiteral("7"));
    EXPECT_EQ(Contador("CONSECUTIVO_COTIZACION"), QStringLiteral("8"));
    // The reservation row: number 7, register 1, user 2 and the shift 1 set by the fixture.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT NUMERO_FACTURA, CAJA, USUARIO, TURNO FROM CONSECUTIVO")),
              QStringList{QStringLiteral("7|1|2|1")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT ALMACEN, NUMERO_COTIZACION, CAST(TOTAL_BRUTO AS NUMERIC(15,2)) "
                                         "FROM COTIZACIONM")),
              QStringList{QStringLiteral("1|7|3400.5")});
    // The comment is left out, the lines are numbered without gaps, a
    // quantity of 0 has a unit value of 0; the subcode plays no part.
    EXPECT_EQ(
        FilasTienda(QStringLiteral("SELECT CONSECUTIVO, CODIGO_CONCEPTO, CAST(VALOR_UNITARIO AS NUMERIC(15,2)), "
                                   "CLASE_MOVIMIENTO FROM COTIZACIOND ORDER BY CONSECUTIVO")),
        (QStringList{QStringLiteral("1|101|500.25|S"), QStringLiteral("2|102|0|S"), QStringLiteral("3|103|800|S")}));
}

// Unlike a quote, a layaway drops PANELA, whose subcode is 0, together with the comment. The line
// of quantity 0 stays, and the two that remain are numbered 1 and 2.
TEST_F(Reservados, LaSeparacionDejaFueraLasLineasSinSubcodigo) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    c.EnSeparacion = true;
    Documento(c);
    ASSERT_TRUE(p.GrabarSeparacion()) << mensajes_.join(u'\n').toStdString();
    // A successful save takes the screen out of the layaway state.
    EXPECT_FALSE(c.EnSeparacion);
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT SEM_NUMERO_SEPARACION, SEM_ESTADO FROM SEPARACIONM")),
              QStringList{QStringLiteral("7|P")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT SED_CONSECUTIVO, SED_CODIGO_CONCEPTO FROM SEPARACIOND ORDER BY 1")),
              (QStringList{QStringLiteral("1|101"), QStringLiteral("2|102")}));
    EXPECT_EQ(Contador("CONSECUTIVO_SEPARACION"), QStringLiteral("8"));
}

TEST_F(Reservados, UnaCotizacionYUnaSeparacionNoTomanElMismoNumero) {
    // The counters are separate but the reservations in CONSECUTIVO are shared. The quote reserves
    // 15; the layaway finds 15 taken, goes on to 16 and leaves its counter at 17.
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_COTIZACION = '15', CONSECUTIVO_SEPARACION = '15'"));
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Documento(c);
    ASSERT_TRUE(p.GrabarCotizacion());
    // Empties the capture, so the layaway does not carry the quote's lines or number.
    p.LimpiarCaptura();
    c.EnSeparacion = true;
    Documento(c);
    ASSERT_TRUE(p.GrabarSeparacion());
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), QStringLiteral("16"));
    EXPECT_EQ(Contador("CONSECUTIVO_SEPARACION"), QStringLiteral("17"));
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT NUMERO_FACTURA FROM CONSECUTIVO ORDER BY 1")),
              (QStringList{QStringLiteral("15"), QStringLiteral("16")}));
}

TEST_F(Reservados, UnaCajaFueraDeLineaNoGuardaNada) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Documento(c);
    const QString numero = c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    // The register goes offline after the screen is open, so just the save meets that state. It is
    // set back right after the call because RegRutas is global and the rest of the test and
    // TearDown use it.
    RegRutas.Tipo = u'L';
    EXPECT_FALSE(p.GrabarCotizacion());
    RegRutas.Tipo = u'C';
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), numero);
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM COTIZACIONM")), QStringList{QStringLiteral("0")});
    // The refusal must not be reported as a failure of the quote; the filter lets unrelated
    // messages pass.
    EXPECT_EQ(mensajes_.filter(QStringLiteral("cotización")), QStringList{});
}

TEST_F(Reservados, SinContadorAvisaYEmpiezaDeNuevo) {
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_COTIZACION = NULL"));
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Documento(c);
    EXPECT_FALSE(p.GrabarCotizacion());
    EXPECT_EQ(Veces(kSinConsecutivoCotizacion), 1);
    // One record is the empty entry line: without a counter the document is discarded, not kept
    // for another try.
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 1);
}

TEST_F(Reservados, UnErrorAlGuardarSeAvisaYLaCotizacionQuedaEnPantalla) {
    // Regression: a failing quote save ended the program and left the rows it had written.
    // Quote 7 is already there (without its reservation): the header is refused.
    Tienda(QStringLiteral("INSERT INTO COTIZACIONM (ALMACEN, NUMERO_COTIZACION) VALUES (1, '7')"));
    TFrmPsEstCaptura& p = AbrirCotizacion();
    TCapturaVenta& c = p.Captura();
    mensajes_.clear();
    // GuardarCotizacion is the whole screen action: it stores through the save, prints, reports
    // errors and clears the capture. GrabarCotizacion, used in the tests above, leaves the printed
    // document out.
    p.GuardarCotizacion();
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | Error: \r"))) << mensajes_[0].toStdString();
    EXPECT_EQ(terminados_, 0);
    EXPECT_TRUE(c.EnCotizacion);
    // The four typed lines and the entry line are still there, so the cashier can try again.
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 5);
    // Nothing of it stored: neither its reservation nor the counter moved.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM CONSECUTIVO")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM COTIZACIOND")), QStringList{QStringLiteral("0")});
    // Still with its zeros: the counter's change was undone with the rest of the save.
    EXPECT_EQ(Contador("CONSECUTIVO_COTIZACION"), QStringLiteral("0007"));
}

TEST_F(Reservados, LaReservaRechazadaSeRepiteHastaUnLimiteYSeAvisa) {
    // Regression: a reservation refused again and again repeated the save for ever.
    for (int n = 7; n < 7 + kIntentosReserva; ++n)
        Tienda(QStringLiteral("INSERT INTO CONSECUTIVO (NUMERO_FACTURA, CAJA) VALUES ('%1', 9)").arg(n));
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    Documento(c);
    // All the numbers the save may try are taken by register 9. It has to stop at the limit, say
    // so once, store no quote and keep the lines on screen.
    EXPECT_FALSE(p.GrabarCotizacion());
    EXPECT_EQ(Veces(kMensajeSinConsecutivo), 1);
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM COTIZACIONM")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 5);
    // One number more and it is found.
    Tienda(QStringLiteral("DELETE FROM CONSECUTIVO WHERE NUMERO_FACTURA = '%1'").arg(6 + kIntentosReserva));
    // The number freed is the last one of the range. If the limit were 3, then 7 and 8 would stay
    // refused and 9 would be taken.
    ASSERT_TRUE(p.GrabarCotizacion());
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(),
              QString::number(6 + kIntentosReserva));
}

TEST_F(Reservados, SinFormatoDeCotizacionSeGuardaYSeAvisa) {
    Estacion(QStringLiteral("UPDATE ALMACEN SET FORMATO_COTIZACION = NULL"));
    TFrmPsEstCaptura& p = AbrirCotizacion();
    TCapturaVenta& c = p.Captura();
    mensajes_.clear();
    p.GuardarCotizacion();
    EXPECT_EQ(Veces(QStringLiteral("No es posible imprimir la cotización.\rLige un formato en la cartilla de "
                                   "almacenes del Administrador POS.")),
              1);
    // Printing comes after storing, so a missing layout costs the paper but not the quote, and the
    // screen is cleared as after a normal save.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM COTIZACIONM")), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(c.EnCotizacion);
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 1);
}

TEST_F(Reservados, UnaCotizacionGuardadaCuyaImpresionFallaSeRetiraDeLaPantalla) {
    // Regression: a stored quote whose print failed stayed on screen, where it could be saved again.
    TFrmPsEstCaptura& p = AbrirCotizacion();
    TCapturaVenta& c = p.Captura();
    // Changed in memory once the screen is open, so the layout code is present but leads nowhere.
    // This is another path than the NULL layout of the test above, which is noticed beforehand.
    DatosAlmacen.FormatoCotizacion = QStringLiteral("4242");  // no such layout: the print fails
    p.GuardarCotizacion();
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM COTIZACIONM")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(impresora_->archivosPdf.isEmpty());
    EXPECT_FALSE(c.EnCotizacion);
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 1);
}

TEST_F(Reservados, LaCotizacionGuardadaSeImprime) {
    TFrmPsEstCaptura& p = AbrirCotizacion();
    TCapturaVenta& c = p.Captura();
    // Has to come before the save, which prints straight away from these lines.
    LineasCotizacion(c);
    p.GuardarCotizacion();
    ASSERT_EQ(impresora_->archivosPdf.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(prueba::TextoPaginaPdf(impresora_->archivosPdf[0], 1).contains(QStringLiteral("ARROZ")));
    EXPECT_EQ(dialogos_, 1);
}

// ---- Line counter, data update, pole display --------------------------------------------

TEST_F(Captura, ElContadorDeLineasDiceLaActualYElTotal) {
    TFrmPsEstCaptura& p = Abrir();
    auto* etiqueta = p.findChild<QLabel*>(QStringLiteral("LbMensaje1"));
    ASSERT_NE(etiqueta, nullptr);
    EXPECT_EQ(etiqueta->text(), QStringLiteral("Transacción 1 de 1"));
    TCapturaVenta& c = p.Captura();
    for (int i = 1; i <= 4; ++i)
        Linea(c, 100 + i, 0, QStringLiteral("L%1").arg(i), 1, 10);
    // Four lines and the entry line make 5; from the first, two steps lead to the third. The label
    // must follow the cursor without any call to refresh it.
    c.CdsDetalle.First();
    c.CdsDetalle.Next();
    c.CdsDetalle.Next();
    EXPECT_EQ(etiqueta->text(), QStringLiteral("Transacción 3 de 5"));
}

TEST_F(Captura, LaActualizacionDeDatosReabreLasListasAunQueFalle) {
    TFrmPsEstCaptura& p = Abrir();
    // A reference to the dataset of the list the screen keeps, so the count at the end is of the
    // same object.
    auto& articulos = p.ListaArticulos()->Lista().CdsArticulos;
    const int antes = articulos.RecordCount();
    // Inserted behind the back of the open list: the article shows up there just if the list is
    // closed and opened again.
    Estacion(
        QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, TIPO, "
                       "PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE) VALUES (10, 1, 'ARROZ', '01', '7701', "
                       "'N', 'N', 2500, 19, 'S')"));
    int mostrada = 0;
    // Takes the place of the update window and fails the way a lost connection would. The
    // exception must be caught by the screen and must not keep it from reopening the lists.
    p.MostrarActualizaDatos = [&mostrada] {
        ++mostrada;
        throw plataforma::Error(QStringLiteral("sin conexión con el administrador"));
    };
    // Item 12 of the options menu.
    p.ElegirOpcion(12);
    EXPECT_EQ(mostrada, 1);
    EXPECT_EQ(Veces(QStringLiteral("Error | ") + kMensajeTransferenciaFallida), 1)
        << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(articulos.RecordCount(), antes + 1);
}

// Amounts carry the sign, commas for thousands and two decimals; zero is a bare "0" without any of
// them.
TEST(TextoTotalVisor, ConSeparadoresYDosDecimalesYCeroSolo) {
    EXPECT_EQ(TextoTotalVisor(1234.5), QStringLiteral("$1,234.50"));
    EXPECT_EQ(TextoTotalVisor(0), QStringLiteral("0"));
    EXPECT_EQ(TextoTotalVisor(1000000), QStringLiteral("$1,000,000.00"));
}

TEST_F(Captura, ElVisorMuestraElTituloDelPagoYElValor) {
    // The pole display on COM3, a pseudo-terminal pair.
    prueba::VisorEnCable visor(carpeta_);
    ASSERT_TRUE(visor.Listo()) << visor.Error().toStdString();
    // The display settings are stored before the screen opens, like the other station settings of
    // these tests.
    Estacion(QStringLiteral("UPDATE CAJA SET VISOR = 'S', PARAMETROS_VISOR = '2;6;3;2;0;3;'"));
    TFrmPsEstCaptura& p = Abrir();
    // The title comes from a callback, so it is asked for when the amount is shown and not fixed
    // at opening.
    p.TituloPago = [] { return QStringLiteral("TOTAL"); };
    p.MostrarTotalVisor(1234.5);
    const QByteArray llegado = visor.Recibido(QByteArrayLiteral("$1,234.50"));
    EXPECT_TRUE(llegado.contains("TOTAL")) << llegado.toStdString();
    EXPECT_TRUE(llegado.contains("$1,234.50")) << llegado.toStdString();
    p.reject();
    // The port belongs to the data module, which outlives this test body. It is closed here while
    // the other end of the cable, the local visor, still exists.
    dm_->CmPrtDisplay.close();
}

}  // namespace
