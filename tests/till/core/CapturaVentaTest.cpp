// The open sale without a database: totals copied into the header, payment
// codes, pending numbers, sub-modes, line numbering, the 5-UVT warning, the
// header's calculated fields while paying, and the crash-safe copy in a
// temporary folder (whole, partial, damaged, per cashier).
#include "till/capture/CopiaCaptura.h"
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include "common/FncQuorvi.h"
#include "platform/Moneda.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

class Captura : public ::testing::Test {
public:
    void SetUp() override {
        DatosAlmacen = TAlmacen{};
        TipoNumeracion = u'C';
        c_.LeerConsecutivo = [this] { return consecutivo_; };
        c_.Crear();
        c_.NuevoDocumento();
    }
    // A product line typed into the entry line, and a new entry line.
    void Linea(double cantidad, double base, double iva = 0) {
        datos::TClientDataSet& d = c_.CdsDetalle;
        d.Last();
        d.Edit();
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        d.FieldByName(QStringLiteral("VR_BRUTO")).SetAsFloat(base);
        d.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(base);
        d.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(iva);
        for (const char* n : {"VR_CONSUMO", "VR_RETEICA", "VR_RETEIVA", "VR_RETEFUENTE"})
            d.FieldByName(QString::fromLatin1(n)).SetAsFloat(0);
        d.Post();
        c_.AgregarLineaVacia();
    }
    double Maestro(const char* campo) { return c_.CdsMaestro.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QStringList Consecutivos() {
        QStringList r;
        for (int i = 0; i < c_.CdsDetalle.RecordCount(); ++i)
            r << c_.CdsDetalle.ValorRegistro(i, c_.CdsDetalle.IndiceCampo(QStringLiteral("CONSECUTIVO"))).toString();
        return r;
    }

    TCapturaVenta c_;
    QString consecutivo_ = QStringLiteral("41");
};

TEST_F(Captura, TotalCantidadDescuentaLaLineaVacia) {
    // The empty document keeps its quantity.
    c_.CdsMaestro.Edit();
    c_.CdsMaestro.FieldByName(QStringLiteral("TOTAL_CANTIDAD")).SetAsFloat(7);
    c_.CdsMaestro.Post();
    c_.TotalizarDocumento();
    EXPECT_EQ(Maestro("TOTAL_CANTIDAD"), 7);
    EXPECT_EQ(Maestro("TOTAL_NETO"), 0);

    Linea(3, 1000, 190);
    c_.TotalizarDocumento();
    EXPECT_EQ(Maestro("TOTAL_CANTIDAD"), 3);
    EXPECT_EQ(Maestro("TOTAL_NETO"), 1190);
    EXPECT_EQ(Maestro("TOTAL_BRUTO"), 1000);
    EXPECT_EQ(Maestro("TOTALAIMPUESTOS"), 1000);

    c_.NuevoDocumento();
    Linea(-3, -1000);
    c_.TotalizarDocumento();
    EXPECT_EQ(Maestro("TOTAL_CANTIDAD"), 3);
    EXPECT_EQ(Maestro("TOTAL_NETO"), -1000);
}

TEST(FormasPago, UnCodigoVacioTomaElDeDefecto) {
    TAlmacen a;
    a.Columnas.insert(QStringLiteral("CODIGO_FORMA_PAGO_6"), QStringLiteral("  "));
    a.Columnas.insert(QStringLiteral("CODIGO_FORMA_PAGO_2"), QStringLiteral("XY"));
    a.Columnas.insert(QStringLiteral("NOMBRE_FORMA_PAGO_1"), QStringLiteral("Efectivo"));
    LeerFormasPago(a);
    EXPECT_EQ(a.CodigoFormaPago[5], QStringLiteral("ZZZ"));
    EXPECT_EQ(a.CodigoFormaPago[1], QStringLiteral("XY"));
    EXPECT_EQ(a.NombreFormaPago[0], QStringLiteral("Efectivo"));
    const QStringList esperados{"10", "49", "48", "20", "71", "ZZZ", "34", "72"};
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(CodigoFormaPagoDefecto(i), esperados.at(i - 1)) << i;
}

TEST_F(Captura, NumerosDelDocumento) {
    EXPECT_EQ(c_.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), QStringLiteral("41"));
    // Two pending numbers: the second shows and both are cleared.
    c_.FijarNumeroPendiente(0, QStringLiteral("P-1"));
    c_.FijarNumeroPendiente(1, QStringLiteral("P-2"));
    c_.NuevoDocumento();
    EXPECT_EQ(c_.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), QStringLiteral("P-2"));
    EXPECT_TRUE(c_.NumeroPendiente(0).isEmpty());
    EXPECT_TRUE(c_.NumeroPendiente(1).isEmpty());
    c_.NuevoDocumento();
    EXPECT_EQ(c_.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), QStringLiteral("41"));
    // By parts: the till's prefix before the counter.
    DatosCaja.ConsecutivoXPartes = QStringLiteral("S");
    DatosCaja.PrefijoFactura = QStringLiteral("POS");
    EXPECT_EQ(c_.NumeroCalculado(), QStringLiteral("POS41"));
    DatosCaja = TCaja{};
    // Only the digits count for the number in force.
    consecutivo_ = QStringLiteral("A-000");
    EXPECT_FALSE(c_.ConsecutivoVigente());
    consecutivo_ = QStringLiteral("A-0-1");
    EXPECT_TRUE(c_.ConsecutivoVigente());
    EXPECT_EQ(DigitosNumero(QStringLiteral("F1-02x3")), 1023);
    EXPECT_EQ(SiguienteNumero(QStringLiteral("0099")), QStringLiteral("100"));
    EXPECT_THROW(SiguienteNumero(QStringLiteral("9A")), ErrorConversion);
}

TEST_F(Captura, ModosYColumnaDeBusqueda) {
    c_.FijarModoCaptura(1);
    EXPECT_EQ(c_.SignoCantidad, -1);
    EXPECT_EQ(c_.TextoModoCaptura(), QStringLiteral("(Devolución Productos)"));
    c_.FijarModoCaptura(6);
    EXPECT_EQ(c_.SignoCantidad, -1);  // other sub-modes keep the sign
    c_.FijarModoCaptura(0);
    EXPECT_EQ(c_.SignoCantidad, 1);
    EXPECT_EQ(c_.TextoModoCaptura(), QStringLiteral("(Captura Productos)"));
    c_.CapturaConValores = true;
    EXPECT_EQ(c_.TextoModoCaptura(), QStringLiteral("(Captura Productos y valores)"));
    c_.FijarModoCaptura(9);
    EXPECT_TRUE(c_.TextoModoCaptura().isEmpty());
    EXPECT_EQ(ColumnaBusquedaCaja(u'N'), QStringLiteral("NOMBRE"));
    EXPECT_EQ(ColumnaBusquedaCaja(u'R'), QStringLiteral("REFERENCIA"));
    EXPECT_EQ(ColumnaBusquedaCaja(u' '), QStringLiteral("CODIGO_BARRAS"));
}

TEST_F(Captura, LaLineaNuevaSigueAlMayorConsecutivo) {
    // The row count after a deletion gave a number a line still had.
    Linea(1, 10);
    Linea(1, 20);
    Linea(1, 30);
    EXPECT_EQ(Consecutivos(), (QStringList{"1", "2", "3", "4"}));
    c_.CdsDetalle.First();
    c_.CdsDetalle.Delete();
    Linea(1, 40);
    EXPECT_EQ(Consecutivos(), (QStringList{"2", "3", "4", "5"}));
    // Documents loaded from elsewhere keep their numbers.
    c_.ConservarConsecutivo = true;
    c_.CdsDetalle.Append();
    EXPECT_TRUE(c_.CdsDetalle.FieldByName(QStringLiteral("CONSECUTIVO")).IsNull());
    c_.CdsDetalle.Cancel();
}

TEST_F(Captura, AvisoDeCincoUvt) {
    const struct {
        const char* nombre;
        QString etiqueta;
        bool electronico;
        qint32 uvt;
        double neto;
        bool avisa;
    } casos[] = {
        {"FacturaPos", kEtiquetaFactura, false, 100, 501, true},
        {"JustoCincoUvt", kEtiquetaFactura, false, 100, 500, false},
        {"SinUvt", kEtiquetaFactura, false, 0, 501, false},
        {"Electronica", kEtiquetaFactura, true, 100, 501, false},
        {"Cotizacion", kEtiquetaCotizacion, false, 100, 501, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        c_.NuevoDocumento();
        c_.EtiquetaDocumento = caso.etiqueta;
        c_.ElectronicoAlIdentificar = caso.electronico;
        c_.ValorUvt = caso.uvt;
        Linea(1, caso.neto);
        EXPECT_EQ(c_.TomarAvisoUvt(), caso.avisa);
        if (caso.avisa) {
            // Once per document.
            Linea(1, caso.neto);
            EXPECT_FALSE(c_.TomarAvisoUvt());
        }
    }
    // A new document may warn again.
    c_.NuevoDocumento();
    c_.EtiquetaDocumento = kEtiquetaFactura;
    c_.ElectronicoAlIdentificar = false;
    Linea(1, 600);
    EXPECT_TRUE(c_.TomarAvisoUvt());
}

TEST_F(Captura, PantallaDePago) {
    std::vector<double> visor;
    c_.OnTotalVisor = [&visor](double v) { visor.push_back(v); };
    Linea(1, 1000);
    c_.TotalizarDocumento();
    c_.PagoEnPantalla = true;
    datos::TClientDataSet& m = c_.CdsMaestro;
    const struct {
        double pagado;
        TEstadoPago estado;
        double vueltas;
    } casos[] = {
        {400, TEstadoPago::FaltaPorPagar, 600}, {1000, TEstadoPago::Exacto, 0}, {1500, TEstadoPago::Devolver, 500}};
    for (const auto& caso : casos) {
        m.Edit();
        m.FieldByName(QStringLiteral("MODALIDAD1")).SetAsFloat(caso.pagado);
        m.Post();
        EXPECT_EQ(c_.EstadoPago, caso.estado) << caso.pagado;
        EXPECT_EQ(Maestro("TOTAL_VUELTAS"), caso.vueltas);
        EXPECT_EQ(Maestro("TotalCancelado"), caso.pagado);
        ASSERT_FALSE(visor.empty());
        EXPECT_EQ(visor.back(), caso.vueltas);
    }
    EXPECT_EQ(TextoEstadoPago(TEstadoPago::FaltaPorPagar), QStringLiteral("FALTA POR PAGAR:"));
    EXPECT_EQ(TextoEstadoPago(TEstadoPago::Devolver), QStringLiteral("VALOR A DEVOLVER:"));
    // The refund screen: what is left to give back.
    c_.PagoEnPantalla = false;
    c_.ReembolsoEnPantalla = true;
    m.Edit();
    m.FieldByName(QStringLiteral("DEV_EFECTIVO")).SetAsFloat(200);
    m.Post();
    EXPECT_EQ(m.FieldByName(QStringLiteral("FaltaPorDevolver")).AsCurrency(), Moneda::DesdeDouble(300));
}

// ---- The crash-safe copy ---------------------------------------------------------------

class Copia : public Captura {
public:
    QString Archivo(const char* prefijo, qint32 cajero = 7) {
        return ArchivoTemporal(dir_.path(), QString::fromLatin1(prefijo), cajero);
    }
    QString Unica(qint32 cajero = 7) { return ArchivoCopia(dir_.path(), cajero); }
    QStringList Archivos() { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }
    // Another screen's document, empty, numbered without a database.
    static void Preparar(TCapturaVenta& c) {
        c.LeerConsecutivo = [] { return QStringLiteral("1"); };
        c.Crear();
    }
    // The copy as earlier versions wrote it: four files, each set followed
    // by "QVCOPIA" and the writing's generation.
    void EscribirCopiaAntigua(quint64 generacion, qint32 cajero = 7) {
        const std::pair<const char*, datos::TClientDataSet*> partes[] = {
            {"PsM", &c_.CdsMaestro}, {"PsD", &c_.CdsDetalle}, {"PsK", &c_.CdsKit}, {"PsB", &c_.CdsBases}};
        for (const auto& [prefijo, ds] : partes) {
            QFile f(Archivo(prefijo, cajero));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ds->SaveToStream(f);
            char g[8];
            qToBigEndian(generacion, g);
            f.write("QVCOPIA", 7);
            f.write(g, 8);
        }
    }
    // The single file of the version before: "QVCOPIA2", then per set its
    // byte count and the whole data-set file with its SHA-256.
    void EscribirCopiaConResumen(qint32 cajero = 7) {
        QByteArray registro = QByteArrayLiteral("QVCOPIA2");
        for (datos::TClientDataSet* ds : {&c_.CdsMaestro, &c_.CdsDetalle, &c_.CdsKit, &c_.CdsBases}) {
            QByteArray datos;
            QBuffer buffer(&datos);
            buffer.open(QIODevice::WriteOnly);
            ds->SaveToStream(buffer);
            char largo[8];
            qToBigEndian(quint64(datos.size()), largo);
            registro.append(largo, 8);
            registro.append(datos);
        }
        QFile f(Unica(cajero));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(registro), registro.size());
    }
    QTemporaryDir dir_;
};

TEST_F(Copia, SoloLaLineaVaciaNoEscribe) {
    EXPECT_FALSE(GuardarTemporal(c_, dir_.path(), 7));
    EXPECT_TRUE(Archivos().isEmpty());
}

TEST_F(Copia, TresLineasVuelvenConSuNumeracion) {
    Linea(1, 100);
    Linea(2, 200);
    Linea(3, 300);
    c_.CdsDetalle.Edit();  // typing into the entry line
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 7));
    EXPECT_EQ(c_.CdsDetalle.State(), datos::dsEdit);
    EXPECT_EQ(Archivos(), (QStringList{"PsV00007.tmp"}));

    TCapturaVenta otra;
    Preparar(otra);
    otra.NuevoDocumento();
    ASSERT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::Recuperada);
    EXPECT_EQ(otra.CdsDetalle.RecordCount(), 4);
    EXPECT_EQ(otra.UltimoConsecutivoLinea, 4);
    EXPECT_EQ(otra.CdsDetalle.RecNo(), 4);
    EXPECT_EQ(otra.CdsDetalle.AggregateByName(QStringLiteral("TOTAL_NETO")).Value().toDouble(), 600);
    EXPECT_FALSE(otra.DevolucionEnCurso);
    otra.AgregarLineaVacia();
    EXPECT_EQ(otra.CdsDetalle.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 5);
    // Another cashier has no copy; deleting removes it.
    TCapturaVenta tercera;
    Preparar(tercera);
    EXPECT_EQ(RecuperarTemporal(tercera, dir_.path(), 8), TRecuperacion::SinCopia);
    BorrarTemporal(dir_.path(), 7);
    EXPECT_TRUE(Archivos().isEmpty());
    BorrarTemporal(dir_.path(), 7);  // nothing there: no error
}

TEST_F(Copia, TrasBorrarUnaLineaTomaElMayorConsecutivo) {
    Linea(1, 100);
    Linea(1, 200);
    Linea(1, 300);
    c_.CdsDetalle.First();
    c_.CdsDetalle.Delete();
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 7));
    TCapturaVenta otra;
    Preparar(otra);
    ASSERT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::Recuperada);
    EXPECT_EQ(otra.CdsDetalle.RecordCount(), 3);
    EXPECT_EQ(otra.UltimoConsecutivoLinea, 4);
}

TEST_F(Copia, UnaDevolucionRecuperadaSigueEnCurso) {
    Linea(-2, -500);
    c_.TotalizarDocumento();
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 7));
    TCapturaVenta otra;
    Preparar(otra);
    ASSERT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::Recuperada);
    EXPECT_TRUE(otra.DevolucionEnCurso);
}

TEST_F(Copia, CadaCajeroTieneSuCopia) {
    Linea(1, 100);
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 1));
    Linea(1, 200);
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 2));
    TCapturaVenta uno, dos;
    Preparar(uno);
    Preparar(dos);
    ASSERT_EQ(RecuperarTemporal(uno, dir_.path(), 1), TRecuperacion::Recuperada);
    ASSERT_EQ(RecuperarTemporal(dos, dir_.path(), 2), TRecuperacion::Recuperada);
    EXPECT_EQ(uno.CdsDetalle.RecordCount(), 2);
    EXPECT_EQ(dos.CdsDetalle.RecordCount(), 3);
}

TEST_F(Copia, UnaEscrituraNuevaCompletaGanaYUnaCortadaSeDescarta) {
    // Killed after the new writing was on the disk and before the move, or
    // half-way through it: the newest whole copy comes back.
    Linea(1, 100);
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 7));
    ASSERT_TRUE(QFile::copy(Unica(), Unica() + QStringLiteral(".anterior")));
    Linea(1, 200);
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 7));
    ASSERT_TRUE(QFile::rename(Unica(), Unica() + QStringLiteral(".nuevo")));
    ASSERT_TRUE(QFile::rename(Unica() + QStringLiteral(".anterior"), Unica()));
    TCapturaVenta otra;
    Preparar(otra);
    ASSERT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::Recuperada);
    EXPECT_EQ(otra.CdsDetalle.RecordCount(), 3);
    EXPECT_EQ(Archivos(), (QStringList{"PsV00007.tmp"}));

    ASSERT_TRUE(QFile::copy(Unica(), Unica() + QStringLiteral(".nuevo")));
    QFile cortada(Unica() + QStringLiteral(".nuevo"));
    ASSERT_TRUE(cortada.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cortada.resize(cortada.size() - 10));
    cortada.close();
    TCapturaVenta tercera;
    Preparar(tercera);
    ASSERT_EQ(RecuperarTemporal(tercera, dir_.path(), 7), TRecuperacion::Recuperada);
    EXPECT_EQ(tercera.CdsDetalle.RecordCount(), 3);
    EXPECT_EQ(Archivos(), (QStringList{"PsV00007.tmp"}));
}

TEST_F(Copia, LaCopiaDeCuatroArchivosSeLeeUnaVez) {
    // Regression: reading an earlier version's four files deleted them before any single file held the sale, so
    // a till killed right after the start lost it.
    // A till updated in the middle of a sale finds the copy an earlier
    // version left in four files: the sale comes back, written as the single
    // file, which a start after a kill at once reads again.
    Linea(1, 100);
    Linea(1, 200);
    EscribirCopiaAntigua(41);
    TCapturaVenta otra;
    Preparar(otra);
    ASSERT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::Recuperada);
    EXPECT_EQ(otra.CdsDetalle.RecordCount(), 3);
    EXPECT_EQ(otra.UltimoConsecutivoLinea, 3);
    EXPECT_EQ(Archivos(), (QStringList{"PsV00007.tmp"}));
    TCapturaVenta tras;
    Preparar(tras);
    ASSERT_EQ(RecuperarTemporal(tras, dir_.path(), 7), TRecuperacion::Recuperada);
    EXPECT_EQ(tras.CdsDetalle.RecordCount(), 3);
    EXPECT_EQ(tras.UltimoConsecutivoLinea, 3);
    EXPECT_EQ(tras.CdsDetalle.AggregateByName(QStringLiteral("TOTAL_NETO")).Value().toDouble(), 300);
    ASSERT_TRUE(GuardarTemporal(otra, dir_.path(), 7));
    EXPECT_EQ(Archivos(), (QStringList{"PsV00007.tmp"}));
}

TEST_F(Copia, CadaLineaCambiadaLlegaALaCopia) {
    // The sets keep each row's bytes between writings: a line changed,
    // deleted or added after a writing, and the header's totals, reach the
    // next one.
    Linea(1, 100);
    Linea(2, 200);
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 7));
    datos::TDataSet& l = c_.CdsDetalle;
    l.First();
    l.Edit();
    l.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(3);
    l.Post();
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 7));
    Linea(1, 50);
    ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 7));
    TCapturaVenta otra;
    Preparar(otra);
    ASSERT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::Recuperada);
    auto filas = [](datos::TDataSet& ds) {
        std::vector<QVariantList> r;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QVariantList f;
            for (int i = 0; i < ds.FieldCount(); ++i)
                if (!ds.Fields(i).Calculated())
                    f << ds.Fields(i).Value();
            r.push_back(f);
        }
        return r;
    };
    EXPECT_EQ(filas(otra.CdsDetalle), filas(c_.CdsDetalle));
    EXPECT_EQ(filas(otra.CdsMaestro), filas(c_.CdsMaestro));
    EXPECT_EQ(filas(otra.CdsBases), filas(c_.CdsBases));
}

TEST_F(Copia, LaCopiaDeLaVersionAnteriorSeLee) {
    // A till updated in the middle of a sale finds the single file of the
    // version before: the sale comes back, and the next writing is of this one.
    Linea(1, 100);
    Linea(1, 200);
    EscribirCopiaConResumen();
    TCapturaVenta otra;
    Preparar(otra);
    ASSERT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::Recuperada);
    EXPECT_EQ(otra.CdsDetalle.RecordCount(), 3);
    EXPECT_EQ(otra.UltimoConsecutivoLinea, 3);
    EXPECT_EQ(otra.CdsDetalle.AggregateByName(QStringLiteral("TOTAL_NETO")).Value().toDouble(), 300);
    ASSERT_TRUE(GuardarTemporal(otra, dir_.path(), 7));
    QFile f(Unica());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("QVCOPIA3"));
    EXPECT_EQ(Archivos(), (QStringList{"PsV00007.tmp"}));
}

TEST_F(Copia, UnBorradoCortadoNoPareceUnaCopiaDanada) {
    // A till stopped while deleting the copy of a stored sale left parts
    // of an earlier version's copy without the header, and the next start
    // called them damaged.
    const char* const orden[] = {"PsM", "PsD", "PsK", "PsB"};
    for (int borrados = 1; borrados < 4; ++borrados) {
        SCOPED_TRACE(borrados);
        c_.NuevoDocumento();
        Linea(1, 100);
        EscribirCopiaAntigua(quint64(borrados));
        for (int i = 0; i < borrados; ++i)
            ASSERT_TRUE(QFile::remove(Archivo(orden[i])));
        TCapturaVenta otra;
        Preparar(otra);
        EXPECT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::SinCopia);
        // The rest of the deletion done, nothing set aside.
        EXPECT_TRUE(Archivos().isEmpty()) << Archivos().join(u' ').toStdString();
    }
}

TEST_F(Copia, UnaCopiaDanadaOMezcladaSeApartaYNoCarga) {
    // A copy cut short or made of two writings locked the cashier out, or
    // loaded lines that did not belong to the header.
    // The copy as this version writes it, the single file of the version
    // before, the four files of earlier ones.
    enum class Forma { Actual, ConResumen, Antigua };
    auto alterar = [](qint64 (*donde)(qint64 largo)) {
        return [donde](Copia& t) {
            QFile f(t.Unica());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const qint64 lugar = donde(f.size());
            ASSERT_TRUE(f.seek(lugar));
            char b = 0;
            ASSERT_TRUE(f.getChar(&b));
            ASSERT_TRUE(f.seek(lugar));
            ASSERT_TRUE(f.putChar(char(b ^ 0x10)));
        };
    };
    auto cortar = [](qint64 (*largo)(qint64 largo)) {
        return [largo](Copia& t) {
            QFile f(t.Unica());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(largo(f.size())));
        };
    };
    const struct {
        const char* nombre;
        Forma forma;
        std::function<void(Copia&)> danar;
    } casos[] = {
        {"Cortada", Forma::Actual, cortar([](qint64 n) { return n / 2; })},
        {"SinSuUltimoByte", Forma::Actual, cortar([](qint64 n) { return n - 1; })},
        {"SoloLaMarca", Forma::Actual, cortar([](qint64) { return qint64(8); })},
        {"Alterada", Forma::Actual, alterar([](qint64 n) { return n / 2; })},
        {"AlteradaEnSuCrc", Forma::Actual, alterar([](qint64 n) { return n - 1; })},
        {"AlteradaEnUnLargo", Forma::Actual, alterar([](qint64) { return qint64(9); })},
        {"ConResumenCortada", Forma::ConResumen, cortar([](qint64 n) { return n / 2; })},
        {"ConResumenAlterada", Forma::ConResumen, alterar([](qint64 n) { return n / 2; })},
        {"AntiguaCortada", Forma::Antigua,
         [](Copia& t) {
             QFile f(t.Archivo("PsD"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.resize(f.size() / 2);
         }},
        {"AntiguaFaltante", Forma::Antigua, [](Copia& t) { QFile::remove(t.Archivo("PsB")); }},
        {"AntiguaMezclada", Forma::Antigua,
         [](Copia& t) {
             // The lines of a later writing beside the older header.
             QFile::rename(t.Archivo("PsM"), t.Archivo("PsM") + QStringLiteral(".viejo"));
             t.Linea(1, 999);
             t.EscribirCopiaAntigua(2);
             QFile::remove(t.Archivo("PsM"));
             QFile::rename(t.Archivo("PsM") + QStringLiteral(".viejo"), t.Archivo("PsM"));
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        c_.NuevoDocumento();
        Linea(1, 100);
        Linea(1, 200);
        if (caso.forma == Forma::Antigua)
            EscribirCopiaAntigua(1);
        else if (caso.forma == Forma::ConResumen)
            EscribirCopiaConResumen();
        else
            ASSERT_TRUE(GuardarTemporal(c_, dir_.path(), 7));
        caso.danar(*this);
        TCapturaVenta otra;
        Preparar(otra);
        otra.NuevoDocumento();
        EXPECT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::Danada);
        // Left as it was: one header, the entry line.
        EXPECT_EQ(otra.CdsMaestro.RecordCount(), 1);
        EXPECT_EQ(otra.CdsDetalle.RecordCount(), 1);
        // Set aside, so the next start opens empty without a second report.
        EXPECT_FALSE(QFile::exists(Archivo("PsM")));
        EXPECT_FALSE(QFile::exists(Unica()));
        EXPECT_FALSE(Archivos().filter(QStringLiteral(".danada-")).isEmpty());
        EXPECT_EQ(RecuperarTemporal(otra, dir_.path(), 7), TRecuperacion::SinCopia);
        for (const QString& f : Archivos())
            QFile::remove(QDir(dir_.path()).filePath(f));
    }
}

}  // namespace
