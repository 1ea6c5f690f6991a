// The daily copy of the store database through the loopback server's
// service manager, for a table of days: the archive holds a database that
// opens and answers, one archive per day, an older archive of the same name
// replaced, the folder's message, a failure that leaves nothing, and a
// database on another machine.
#include "backoffice/core/CopiaDiaria.h"

#include "common/RutasRegistro.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Reloj.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace {

using Estado = TResultadoCopia::Estado;

// The names of the archive's entries; the first one written to destino.
QStringList ExtraerZip(const QString& archivo, const QString& destino) {
    int codigo = 0;
    // An archive that cannot be opened gives an empty list, so the caller's comparison of names
    // fails instead of the helper crashing.
    zip_t* z = zip_open(QFile::encodeName(archivo).constData(), ZIP_RDONLY, &codigo);
    if (!z)
        return {};
    QStringList nombres;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        nombres << QString::fromUtf8(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    // Entry 0 is the one unpacked. If it cannot be opened, destino is not created, though the
    // names are still returned.
    if (zip_file_t* f = zip_fopen_index(z, 0, 0)) {
        QFile salida(destino);
        salida.open(QIODevice::WriteOnly);
        char bloque[65536];
        zip_int64_t n = 0;
        // zip_fread gives 0 at the end and a negative number on error, and both end the loop. A
        // cut-off file then shows when the caller opens it as a database.
        while ((n = zip_fread(f, bloque, sizeof bloque)) > 0)
            salida.write(bloque, n);
        zip_fclose(f);
    }
    // Closes the archive without writing anything back, as it was only read.
    zip_discard(z);
    return nombres;
}

// Runs each test on its own copy of the install, with the server on this machine pointed at the
// test's. With no server SetUp stops early and rutas_ stays empty, so every test of this fixture
// begins with QUORVI_REQUIERE_SERVIDOR.
class CopiaDiaria : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        // The other-machine notice is given once per run and remembered by the program, so it is
        // reset here. Otherwise the result would depend on which test ran first.
        ReiniciarAvisoCopiaEnServidor();
        if (!prueba::HayServidor())
            return;
        inst_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
        // The install's "127.0.0.1" is this machine's server: the test's.
        qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
        rutas_ = LeerRutasPos();
    }
    void TearDown() override {
        qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
        PruebaConMensajes::TearDown();
    }
    // What is left in the folder besides the archives.
    static QStringList Sobrantes(const QString& carpeta) {
        // Hidden entries are listed too, so a temporary file left under a dotted name counts as a
        // leftover.
        QStringList s = QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        s.removeIf([](const QString& n) { return n.startsWith(u"CP") && n.endsWith(u".zip"); });
        return s;
    }

    prueba::Instalacion inst_;
    TRutasPos rutas_;
};

TEST_F(CopiaDiaria, UnaCopiaPorDiaQueAbreYResponde) {
    QUORVI_REQUIERE_SERVIDOR();
    ASSERT_FALSE(rutas_.ServidorConexion.isEmpty());
    const QString cpseg = inst_.administrador + QStringLiteral("/cpseg");
    // The cases run in order on one folder and build on each other: the second finds the archive
    // the first made, and the fourth finds the one the third made.
    const struct {
        const char* caso;
        QDate dia;
        QDate antigua;  // an archive of that name already there, of this day
        Estado estado;
        QString archivo;
    } casos[] = {
        {"primera_del_dia", {2025, 3, 5}, {}, Estado::Hecha, QStringLiteral("CP202535.zip")},
        {"segunda_del_dia", {2025, 3, 5}, {}, Estado::Existente, QStringLiteral("CP202535.zip")},
        {"once_de_enero", {2025, 1, 11}, {}, Estado::Hecha, QStringLiteral("CP2025111.zip")},
        {"uno_de_noviembre_reemplaza", {2025, 11, 1}, {2025, 1, 11}, Estado::Hecha, QStringLiteral("CP2025111.zip")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The copy takes its day from the program's clock, held here at 8:30 of the case's day
        // until the end of the pass.
        const plataforma::RelojFijo reloj(QDateTime(c.dia, QTime(8, 30)));
        const QString ruta = cpseg + u'/' + c.archivo;
        // 11 January and 1 November both give CP2025111.zip, so the name alone cannot tell the
        // days apart. The archive left by the third case is dated 11 January, and the copy of 1
        // November must replace it. ReadWrite opens the file without emptying it.
        if (c.antigua.isValid()) {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime(c.antigua, QTime(9, 0)), QFileDevice::FileModificationTime));
        }
        const QDateTime antes = QFileInfo(ruta).lastModified();
        QList<int> avances;
        const TResultadoCopia r = HacerCopiaDiaria({}, rutas_, [&](int a) { avances << a; });
        EXPECT_EQ(r.Resultado, c.estado) << r.Mensaje.toStdString();
        EXPECT_TRUE(r.Mensaje.isEmpty()) << r.Mensaje.toStdString();
        EXPECT_EQ(r.Archivo, ruta);
        EXPECT_TRUE(Sobrantes(cpseg).isEmpty()) << Sobrantes(cpseg).join(u' ').toStdString();
        // A copy already made that day is left as it was: same modification time, and no call to
        // the progress function.
        if (c.estado == Estado::Existente) {
            EXPECT_EQ(QFileInfo(ruta).lastModified(), antes);
            EXPECT_TRUE(avances.isEmpty());
            continue;
        }
        EXPECT_FALSE(avances.isEmpty());
        const QString extraida = carpeta_ + QStringLiteral("/extraida.PJQ");
        // The same path serves every case. Removing the file makes sure that a failed extraction
        // cannot pass with the database of the case before.
        QFile::remove(extraida);
        // The entry carries the database's bare file name, without folders.
        EXPECT_EQ(ExtraerZip(ruta, extraida), QStringList{QStringLiteral("QVADPS01.PJQ")});
        fb::Database db;
        db.Open(prueba::ConexionLocal(extraida));
        EXPECT_EQ(prueba::Valor(db, QStringLiteral("SELECT DESCRIPCION FROM ALMACEN")), u"TIENDA CENTRO");
    }
}

TEST_F(CopiaDiaria, LaCarpetaDesignadaQueNoExisteAvisaSinCopia) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString falta = carpeta_ + QStringLiteral("/no/existe");
    // Asked twice because this message comes every time, unlike the other-machine notice, which
    // comes once per run.
    for (int vez = 0; vez < 2; ++vez) {
        const TResultadoCopia r = HacerCopiaDiaria(falta, rutas_);
        EXPECT_EQ(r.Resultado, Estado::CarpetaInexistente);
        EXPECT_EQ(r.Mensaje, kMensajeCarpetaCopiaInexistente);
    }
    // The missing folder is reported and not created.
    EXPECT_FALSE(QFileInfo::exists(falta));
    // A folder that exists takes the copy.
    const QString designada = carpeta_ + QStringLiteral("/copias");
    QDir().mkpath(designada);
    const plataforma::RelojFijo reloj(QDateTime(QDate(2025, 12, 31), QTime(8, 0)));
    EXPECT_EQ(HacerCopiaDiaria(designada, rutas_).Resultado, Estado::Hecha);
    EXPECT_TRUE(QFileInfo::exists(designada + QStringLiteral("/CP20251231.zip")));
}

TEST_F(CopiaDiaria, UnaCopiaQueFallaAvisaYNoDejaNada) {
    QUORVI_REQUIERE_SERVIDOR();
    const plataforma::RelojFijo reloj(QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
    TRutasPos otra = rutas_;
    // The install has the database of store 01, so a copy asked for store 77 has nothing to read
    // and must fail.
    otra.Almacen = QStringLiteral("77");
    const TResultadoCopia r = HacerCopiaDiaria({}, otra);
    EXPECT_EQ(r.Resultado, Estado::Fallida);
    EXPECT_TRUE(r.Mensaje.startsWith(kMensajeCopiaFallida)) << r.Mensaje.toStdString();
    // Longer than the fixed text: the message also carries a detail of the failure.
    EXPECT_GT(r.Mensaje.size(), kMensajeCopiaFallida.size());
    const QString cpseg = inst_.administrador + QStringLiteral("/cpseg");
    EXPECT_TRUE(QDir(cpseg).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << QDir(cpseg).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
}

TEST_F(CopiaDiaria, EnOtroEquipoNoHayCopiaYElAvisoEsUnoPorEjecucion) {
    QUORVI_REQUIERE_SERVIDOR();
    TRutasPos remota = rutas_;
    // An address reserved for documentation, so it is never this machine's.
    remota.ServidorConexion = QStringLiteral("192.0.2.10");
    const TResultadoCopia primera = HacerCopiaDiaria({}, remota);
    EXPECT_EQ(primera.Resultado, Estado::EnOtroEquipo);
    EXPECT_EQ(primera.Mensaje, kMensajeCopiaEnServidor);
    const TResultadoCopia segunda = HacerCopiaDiaria({}, remota);
    EXPECT_EQ(segunda.Resultado, Estado::EnOtroEquipo);
    // The state is the same on the second call, and only the text is left out.
    EXPECT_TRUE(segunda.Mensaje.isEmpty());
    EXPECT_TRUE(QDir(inst_.administrador + QStringLiteral("/cpseg")).isEmpty());
}

TEST_F(CopiaDiaria, SinPoderCrearCpsegLaCreacionSeDetiene) {
    QUORVI_REQUIERE_SERVIDOR();
    TRutasPos r = rutas_;
    // A file where the program folder should be.
    r.Programa = carpeta_ + QStringLiteral("/archivo");
    // A folder cannot be made below a plain file, so creating cpseg fails whatever permissions the
    // test runs with.
    QFile f(r.Programa);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    try {
        HacerCopiaDiaria({}, r);
        ADD_FAILURE() << "sin error";
    } catch (const ErrorCarpetaCopia& e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("No se puede crear el directorio ") + r.Programa +
                                   QStringLiteral("\\cpseg. Es n directorio necesario para el programa."));
    }
}

// Month and day are written without padding, so 5 March 2025 is 2025, 3, 5. The second and third
// dates show two days sharing one name.
TEST(NombreCopiaDiaria, SinCerosALaIzquierda) {
    EXPECT_EQ(NombreCopiaDiaria({2025, 3, 5}), u"CP202535.zip");
    EXPECT_EQ(NombreCopiaDiaria({2025, 1, 11}), u"CP2025111.zip");
    EXPECT_EQ(NombreCopiaDiaria({2025, 11, 1}), u"CP2025111.zip");
    EXPECT_EQ(NombreCopiaDiaria({2024, 12, 31}), u"CP20241231.zip");
}

}  // namespace
