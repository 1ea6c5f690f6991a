/*
 * Checks the registry store: named string and integer values kept under backslash-separated keys
 * in a text file. A test usually opens a key with AbrirClave, whose second argument says whether
 * to create it, and then reads or writes values in that current key. Many tests write through one
 * Registro and read through another on the same path, so what they compare has passed through the
 * file and not just through memory. The rest covers lookup without regard to case, wrong types,
 * damaged lines, a store that cannot be written, and several processes writing at once.
 */
#include "platform/Registro.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using plataforma::ErrorRegistro;
using plataforma::Registro;

// Has no leading backslash, so it is taken from the root only while no other key is open.
const QString kCajas = QStringLiteral("Software\\Quorvi\\Software Voviri De Venta Cajas");

// Tests that need the store twice keep this path in a variable or ask the object for it with
// Archivo(), so both objects surely share one file.
QString Archivo() { return prueba::CarpetaPrueba() + QStringLiteral("/registry.ini"); }

// Gives the raw text, for checking what is really stored. A file that cannot be opened gives an
// empty string.
QString Contenido(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct CasoCadena {
    const char* descripcion;
    QString nombre;
    QString valor;
};

TEST(Registro, CadenasSobrevivenAlArchivo) {
    // The names and values hold the characters the file format itself uses: quotes, backslashes,
    // '=', brackets, a leading ';' and line breaks. Stored unescaped, they would split a line or
    // change its meaning when read back.
    const CasoCadena casos[] = {
        {"ruta con barras", QStringLiteral("BaseDatosServidor"), QStringLiteral("C:\\Quorvi\\BaseDeDatos\\")},
        {"nombre con blancos", QStringLiteral("Base de datos"), QStringLiteral("/srv/quorvi/Base De Datos")},
        {"nombre con barra", QStringLiteral("Ruta\\Caja"), QStringLiteral("x")},
        {"comillas", QStringLiteral("\"raro\""), QStringLiteral("dice \"hola\" \\\" fin")},
        {"saltos y tabulador", QStringLiteral("Nota"), QStringLiteral("uno\r\ndos\nres\ttres")},
        {"texto no ASCII", QStringLiteral("Información"), QStringLiteral("Peña € ñandú")},
        {"igual y corchetes", QStringLiteral("a=b"), QStringLiteral("[no es clave]")},
        {"valor vacío", QStringLiteral("Vacio"), QString()},
        {"nombre vacío (valor por defecto)", QString(), QStringLiteral("por defecto")},
        {"punto y coma inicial", QStringLiteral(";comentario"), QStringLiteral(";x")},
    };
    const QString archivo = Archivo();
    {
        Registro r(archivo);
        ASSERT_TRUE(r.AbrirClave(kCajas, true));
        for (const auto& c : casos)
            r.EscribirCadena(c.nombre, c.valor);
    }
    Registro lectura(archivo);
    ASSERT_TRUE(lectura.AbrirClave(kCajas, false));
    for (const auto& c : casos) {
        // Existence is checked apart from the text, because LeerCadena also gives an empty string
        // for a value that is absent, and the "valor vacío" row could not tell the two apart.
        EXPECT_TRUE(lectura.ExisteValor(c.nombre)) << c.descripcion;
        EXPECT_EQ(lectura.LeerCadena(c.nombre), c.valor) << c.descripcion;
    }
    // The count shows that no two names were merged and that no line was read as an extra value.
    EXPECT_EQ(lectura.NombresValores().size(), qsizetype(std::size(casos)));
}

TEST(Registro, EnterosSobrevivenAlArchivo) {
    // The smallest qint32 is written as a subtraction because 2147483648 does not fit an int, and
    // the minus sign is applied only after the literal is read.
    const qint32 valores[] = {0, 1, -1, 2147483647, -2147483647 - 1, 12};
    const QString archivo = Archivo();
    Registro r(archivo);
    ASSERT_TRUE(r.AbrirClave(kCajas, true));
    for (qint32 v : valores)
        r.EscribirEntero(QStringLiteral("N%1").arg(v), v);
    // The writer is still open here, so each value must have reached the file when it was written,
    // not when r is destroyed.
    Registro lectura(archivo);
    ASSERT_TRUE(lectura.AbrirClave(kCajas, false));
    for (qint32 v : valores)
        EXPECT_EQ(lectura.LeerEntero(QStringLiteral("N%1").arg(v)), v);
}

TEST(Registro, BuscaSinDistinguirMayusculasYConservaLaEscritura) {
    const QString archivo = Archivo();
    Registro r(archivo);
    ASSERT_TRUE(r.AbrirClave(kCajas, true));
    r.EscribirCadena(QStringLiteral("BaseDatosServidor"), QStringLiteral("uno"));

    Registro otro(archivo);
    ASSERT_TRUE(otro.AbrirClave(QStringLiteral("SOFTWARE\\quorvi\\software voviri de venta CAJAS"), false));
    // The key is reported in its stored spelling, not in the one used to open it.
    EXPECT_EQ(otro.ClaveActual(), kCajas);
    EXPECT_EQ(otro.LeerCadena(QStringLiteral("basedatosservidor")), QStringLiteral("uno"));
    otro.EscribirCadena(QStringLiteral("BASEDATOSSERVIDOR"), QStringLiteral("dos"));
    // Writing under another spelling replaced the value and kept the first name; a second entry
    // would make the list two names long.
    EXPECT_EQ(otro.NombresValores(), QStringList{QStringLiteral("BaseDatosServidor")});

    // A new key under an existing one takes the existing spelling of its parents.
    ASSERT_TRUE(otro.AbrirClave(QStringLiteral("\\SOFTWARE\\QUORVI\\Seguridad"), true));
    EXPECT_EQ(otro.ClaveActual(), QStringLiteral("Software\\Quorvi\\Seguridad"));
    EXPECT_TRUE(Contenido(archivo).contains(QStringLiteral("\"BaseDatosServidor\"=\"dos\"")));
}

TEST(Registro, ArchivoAusenteSeLeeVacioYNoSeCrea) {
    const QString archivo = Archivo();
    Registro r(archivo);
    EXPECT_FALSE(r.ExisteClave(kCajas));
    // Without the create flag a missing key is an ordinary false, not an exception, and no key
    // becomes current. The reads that follow therefore run with no key open and still give empty
    // answers.
    EXPECT_FALSE(r.AbrirClave(kCajas, false));
    EXPECT_TRUE(r.ClaveActual().isEmpty());
    EXPECT_FALSE(r.ExisteValor(QStringLiteral("Caja")));
    EXPECT_EQ(r.LeerCadena(QStringLiteral("Caja")), QString());
    EXPECT_TRUE(r.NombresSubclaves(QStringLiteral("Software")).isEmpty());
    EXPECT_FALSE(QFile::exists(archivo));
}

TEST(Registro, LeerUsaElArchivoDelEntorno) {
    const QString archivo = Archivo();
    qputenv("QUORVI_REGISTRY", archivo.toUtf8());
    // Leer is static and takes the key itself, so no key has to be open. The third argument comes
    // back because the file does not hold the value yet.
    EXPECT_EQ(Registro::Leer(kCajas, QStringLiteral("Servidor"), QStringLiteral("127.0.0.1")),
              QStringLiteral("127.0.0.1"));
    Registro r;
    EXPECT_EQ(r.Archivo(), archivo);
    ASSERT_TRUE(r.AbrirClave(kCajas, true));
    r.EscribirCadena(QStringLiteral("Servidor"), QStringLiteral("10.0.0.5"));
    r.EscribirEntero(QStringLiteral("Consecutivo"), 41);
    EXPECT_EQ(Registro::Leer(kCajas, QStringLiteral("servidor"), QStringLiteral("127.0.0.1")),
              QStringLiteral("10.0.0.5"));
    // Leer turns an integer into text, whereas LeerCadena throws on one.
    EXPECT_EQ(Registro::Leer(kCajas, QStringLiteral("Consecutivo")), QStringLiteral("41"));
    qunsetenv("QUORVI_REGISTRY");
    EXPECT_EQ(Registro::ArchivoPorDefecto(), QStringLiteral("/etc/quorvi/registry.ini"));
}

TEST(Registro, TipoEquivocadoOValorAusenteLevantaError) {
    Registro r(Archivo());
    ASSERT_TRUE(r.AbrirClave(kCajas, true));
    r.EscribirCadena(QStringLiteral("Tipo"), QStringLiteral("C"));
    r.EscribirEntero(QStringLiteral("Recibo"), 3);
    EXPECT_THROW(r.LeerEntero(QStringLiteral("Tipo")), ErrorRegistro);
    // An absent integer is an error, unlike an absent string, which LeerCadena reads as empty.
    EXPECT_THROW(r.LeerEntero(QStringLiteral("NoExiste")), ErrorRegistro);
    EXPECT_THROW(r.LeerCadena(QStringLiteral("Recibo")), ErrorRegistro);
    // The name is taken, though by an integer, so there is no string to return and the call throws
    // instead of replacing it.
    EXPECT_THROW(r.EscribirCadenaSiFalta(QStringLiteral("Recibo"), QStringLiteral("x")), ErrorRegistro);
    // Rewriting with the other type is allowed, as in the registry.
    r.EscribirCadena(QStringLiteral("Recibo"), QStringLiteral("tres"));
    EXPECT_EQ(r.LeerCadena(QStringLiteral("Recibo")), QStringLiteral("tres"));
}

TEST(Registro, ClavesRelativasYAbsolutas) {
    Registro r(Archivo());
    ASSERT_TRUE(r.AbrirClave(QStringLiteral("Software\\Quorvi"), true));
    // Taken relative to the current key Software\Quorvi, which is why the result is the full
    // kCajas path.
    ASSERT_TRUE(r.AbrirClave(QStringLiteral("Software Voviri De Venta Cajas"), true));
    EXPECT_EQ(r.ClaveActual(), kCajas);
    // A leading backslash starts again from the root, and the trailing one is ignored.
    ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\"), false));
    EXPECT_EQ(r.ClaveActual(), QStringLiteral("Software\\Quorvi"));
    EXPECT_FALSE(r.AbrirClave(QStringLiteral("NoExiste"), false));
    // A line break in a key name is refused even when creating. Neither failed call moves the
    // current key, as the next check shows.
    EXPECT_FALSE(r.AbrirClave(QStringLiteral("Dos\nLineas"), true));
    EXPECT_EQ(r.ClaveActual(), QStringLiteral("Software\\Quorvi"));
    // The ']' inside the name must not end the key's header line early when the second object
    // reads the file.
    ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\[Corchetes] raros]"), true));
    r.EscribirCadena(QStringLiteral("v"), QStringLiteral("1"));
    Registro otro(r.Archivo());
    ASSERT_TRUE(otro.AbrirClave(QStringLiteral("Software\\Quorvi\\[corchetes] RAROS]"), false));
    EXPECT_EQ(otro.LeerCadena(QStringLiteral("v")), QStringLiteral("1"));
    ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi"), false));
    // The path counts from the root even though Software\Quorvi is the current key. Names come
    // back without their parent path and in their stored spelling.
    EXPECT_EQ(r.NombresSubclaves(QStringLiteral("Software\\Quorvi")),
              (QStringList{QStringLiteral("Software Voviri De Venta Cajas"), QStringLiteral("[Corchetes] raros]")}));
    r.CerrarClave();
    EXPECT_TRUE(r.ClaveActual().isEmpty());
    // Software was never opened on its own; it exists because keys were created below it.
    EXPECT_TRUE(r.ExisteClave(QStringLiteral("software")));
}

TEST(Registro, BorrarClaveQuitaSubclavesPeroNoVecinas) {
    Registro r(Archivo());
    // AB begins with the same text as A, so it catches a deletion that compares plain prefixes
    // instead of whole path parts. The backslash put before each key makes it absolute; otherwise
    // the second would be created below the first.
    for (const char* clave : {"Software\\Quorvi\\A", "Software\\Quorvi\\A\\Hija", "Software\\Quorvi\\AB"}) {
        ASSERT_TRUE(r.AbrirClave(QLatin1String("\\") + QLatin1String(clave), true));
        r.EscribirCadena(QStringLiteral("v"), QLatin1String(clave));
    }
    EXPECT_TRUE(r.BorrarClave(QStringLiteral("software\\quorvi\\a")));
    EXPECT_FALSE(r.ExisteClave(QStringLiteral("Software\\Quorvi\\A")));
    EXPECT_FALSE(r.ExisteClave(QStringLiteral("Software\\Quorvi\\A\\Hija")));
    EXPECT_TRUE(r.ExisteClave(QStringLiteral("Software\\Quorvi\\AB")));
    // Deleting a key that is already gone gives false and does not throw.
    EXPECT_FALSE(r.BorrarClave(QStringLiteral("Software\\Quorvi\\A")));

    ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\AB"), false));
    EXPECT_TRUE(r.BorrarValor(QStringLiteral("V")));
    EXPECT_FALSE(r.BorrarValor(QStringLiteral("v")));
    EXPECT_FALSE(r.ExisteValor(QStringLiteral("v")));
    // Removing the last value leaves its key in place.
    EXPECT_TRUE(r.ExisteClave(QStringLiteral("Software\\Quorvi\\AB")));
}

TEST(Registro, EscribirSiFaltaGuardaSoloElPrimero) {
    const QString archivo = Archivo();
    Registro a(archivo);
    Registro b(archivo);
    // Both objects open the key before either writes, so b can only return "primera" by looking at
    // the file again at the moment it writes. The caller must go on with the returned string,
    // which may not be the one it passed.
    ASSERT_TRUE(a.AbrirClave(QStringLiteral("Software\\Quorvi\\Seguridad"), true));
    ASSERT_TRUE(b.AbrirClave(QStringLiteral("Software\\Quorvi\\Seguridad"), true));
    EXPECT_EQ(a.EscribirCadenaSiFalta(QStringLiteral("ClaveCifrado"), QStringLiteral("primera")),
              QStringLiteral("primera"));
    EXPECT_EQ(b.EscribirCadenaSiFalta(QStringLiteral("ClaveCifrado"), QStringLiteral("segunda")),
              QStringLiteral("primera"));
    EXPECT_EQ(b.LeerCadena(QStringLiteral("ClaveCifrado")), QStringLiteral("primera"));
}

TEST(Registro, LineasIlegiblesNoImpidenLeerLasDemas) {
    const QString archivo = Archivo();
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two lines are unreadable: one has no quotes and the other has an integer that is not a
    // number. They lie between good lines, so reading has to go on after them, and Recibo counts
    // as absent instead of raising an error.
    f.write(
        "; a mano\r\n"
        "[Software\\Quorvi\\Software Voviri De Venta Cajas]\r\n"
        "\"Caja\"=\"01\"\r\n"
        "basura sin comillas\r\n"
        "\"Recibo\"=entero:xx\r\n"
        "\"Tipo\"=\"L\"\r\n");
    f.close();
    Registro r(archivo);
    ASSERT_TRUE(r.AbrirClave(kCajas, false));
    EXPECT_EQ(r.LeerCadena(QStringLiteral("Caja")), QStringLiteral("01"));
    EXPECT_EQ(r.LeerCadena(QStringLiteral("Tipo")), QStringLiteral("L"));
    EXPECT_FALSE(r.ExisteValor(QStringLiteral("Recibo")));
}

TEST(Registro, AlmacenQueNoSePuedeEscribirLevantaError) {
    const QString carpeta = prueba::CarpetaPrueba();
    QFile bloqueo(carpeta + QStringLiteral("/archivo"));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    // Its folder is a regular file, so nothing can be written there.
    Registro r(carpeta + QStringLiteral("/archivo/registry.ini"));
    // Looking for a key in an unusable store only gives false; creating it has to write, and so
    // throws.
    EXPECT_FALSE(r.AbrirClave(kCajas, false));
    EXPECT_THROW((void)r.AbrirClave(kCajas, true), ErrorRegistro);
    EXPECT_THROW(r.EscribirCadena(QStringLiteral("Caja"), QStringLiteral("01")), ErrorRegistro);
}

// Two programs writing at once must not lose each other's values.
TEST(Registro, EscriturasSimultaneasDeVariosProcesosNoSePierden) {
    // Every child builds its own Registro after the fork, so the processes share only the file.
    // Each one creates the key and writes 25 values under its own prefix, P0_ to P3_, which makes
    // a lost write visible as a missing name.
    const QString archivo = Archivo();
    constexpr int kProcesos = 4;
    constexpr int kValores = 25;
    pid_t hijos[kProcesos];
    for (int p = 0; p < kProcesos; ++p) {
        hijos[p] = fork();
        ASSERT_GE(hijos[p], 0);
        if (hijos[p] == 0) {
            int estado = 0;
            // No exception may leave the child, or it would carry on inside the test runner's
            // copy. _exit ends it without running the parent's exit handlers, and the status tells
            // a refused key (2) from an exception (3).
            try {
                Registro r(archivo);
                if (!r.AbrirClave(kCajas, true))
                    _exit(2);
                for (int i = 0; i < kValores; ++i)
                    r.EscribirEntero(QStringLiteral("P%1_%2").arg(p).arg(i), i);
            } catch (...) {
                estado = 3;
            }
            _exit(estado);
        }
    }
    for (pid_t hijo : hijos) {
        int estado = 0;
        // The parent waits for the children before reading, so the count of 4 * 25 = 100 is taken
        // after the last write.
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    }
    Registro r(archivo);
    ASSERT_TRUE(r.AbrirClave(kCajas, false));
    EXPECT_EQ(r.NombresValores().size(), kProcesos * kValores);
    for (int p = 0; p < kProcesos; ++p)
        for (int i = 0; i < kValores; ++i)
            EXPECT_EQ(r.LeerEntero(QStringLiteral("p%1_%2").arg(p).arg(i)), i);
}

}  // namespace
