/*
 * Supports the other tests with folders, database connections, short query helpers, names for
 * parameterised cases and a fixture that answers message boxes. The helpers that take a path open
 * a ConexionLocal connection for that one call; the row and value readers then pass it to their
 * overloads on an open database, which read in a transaction of their own. CarpetaPrueba and the
 * clean-up listener build the folder path with the same function, so what one creates the other
 * finds. The fixture's message responder refers to the fixture itself, so it is installed in SetUp
 * and has to be taken out in TearDown.
 */
#include "tests/support/TestSupport.h"

#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdScript.h"
#include "platform/Mensajes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>

namespace prueba {

QString CarpetaTemporal() {
    const QString base = qEnvironmentVariable("QUORVI_TEST_TMP");
    return base.isEmpty() ? QDir::tempPath() + QStringLiteral("/quorvi-tests") : base;
}

namespace {

QString RutaCarpetaPrueba(const ::testing::TestInfo* info) {
    QString nombre = info ? QString::fromLatin1(info->test_suite_name()) + u'.' + QString::fromLatin1(info->name())
                          : QStringLiteral("global");
    // Parameterised tests carry slashes in their names, which would nest folders:
    // "Suite/Caso.Prueba/0" becomes the single folder "Suite_Caso.Prueba_0". Without a running
    // test the name is "global", a folder the listener does not remove.
    nombre.replace(u'/', u'_');
    return CarpetaTemporal() + u'/' + nombre;
}

// A passed test's folder goes as the test ends, so a whole run does not pile
// up every test's database copies; a failed test's folder stays to be looked at.
class LimpiezaCarpetas : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override {
        // GoogleTest sends this event after the fixture object is destroyed, so its members no
        // longer use the folder. A skipped test does not count as passed and keeps its folder too.
        if (info.result() && info.result()->Passed())
            QDir(RutaCarpetaPrueba(&info)).removeRecursively();
    }
};

// The constant exists for its initialiser, which registers the listener before main runs;
// GoogleTest's list then owns the object.
const bool limpiezaRegistrada = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LimpiezaCarpetas);
    return true;
}();

}  // namespace

// Empties what an earlier run left before creating the folder. A second call within the same test
// wipes what the first one's folder holds, so call it once, before opening files there.
QString CarpetaPrueba() {
    QDir carpeta(RutaCarpetaPrueba(::testing::UnitTest::GetInstance()->current_test_info()));
    carpeta.removeRecursively();
    QDir().mkpath(carpeta.path());
    return carpeta.absolutePath();
}

bool HayServidor() { return !qEnvironmentVariableIsEmpty("QUORVI_TEST_SERVIDOR"); }

bool BajoComandoDePruebas() { return !qEnvironmentVariableIsEmpty("QUORVI_COMANDO_PRUEBAS"); }

fb::Conexion ConexionServidor(const QString& ruta) {
    // The path is made absolute because the server is another process with its own working
    // directory. Check HayServidor first: without the variable the server argument is empty, as in
    // ConexionLocal.
    return basedatos::ConexionCuenta(qEnvironmentVariable("QUORVI_TEST_SERVIDOR"), QDir(ruta).absolutePath(),
                                     QStringLiteral("SYSDBA"), qEnvironmentVariable("ISC_PASSWORD"));
}

fb::Conexion ConexionLocal(const QString& ruta) {
    // A test's file need not survive a crash, and a commit that waits for
    // the disk costs a test far more than its work.
    return basedatos::ConexionCuenta({}, ruta, QStringLiteral("SYSDBA"), {}, 0);
}

QString MensajeDeError(const std::function<void()>& accion) {
    try {
        accion();
    } catch (const fb::ErrorScript& e) {
        // The script error has its own handler ahead of the general one, so that the engine's text
        // is returned. Exceptions of other types pass through to the test.
        return e.MensajeFirebird();
    } catch (const plataforma::Error& e) {
        return e.Mensaje();
    }
    return {};
}

QStringList Filas(fb::Database& db, const QString& sql, const std::function<QString(const fb::Field&)>& texto) {
    fb::Transaction tr(db);
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    QStringList filas;
    for (; !q.Eof(); q.Next()) {
        QStringList valores;
        for (int i = 0; i < q.FieldCount(); ++i)
            valores << (texto ? texto(q.FieldAt(i)) : q.FieldAt(i).AsString());
        filas << valores.join(u'|');
    }
    // The query is closed while its transaction is still active; the commit comes after.
    q.Close();
    tr.Commit();
    return filas;
}

QString Valor(fb::Database& db, const QString& sql) {
    fb::Transaction tr(db);
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    // No row and a null value both give "", so a test that must tell them apart needs Filas.
    const QString valor = q.Eof() ? QString() : q.FieldAt(0).AsString();
    q.Close();
    tr.Commit();
    return valor;
}

QStringList Filas(const QString& ruta, const QString& sql) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    return Filas(db, sql);
}

QString Valor(const QString& ruta, const QString& sql) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    return Valor(db, sql);
}

void Ejecutar(const QString& ruta, const QString& sql) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    db.ExecuteImmediate(sql);
}

void EjecutarGuion(const QString& ruta, const QString& guion) {
    // Only a ";" directly before a newline separates, so a procedure body with such line ends
    // would be cut. Each piece runs on its own connection, and nothing tied to a session carries
    // over to the next.
    for (const QString& s : guion.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            Ejecutar(ruta, s.trimmed());
}

std::string NombreDeFila(const QString& texto) {
    // GoogleTest names take only ASCII letters, digits and underscores. Decomposing splits "ñ"
    // into "n" and a combining mark, which the loop drops. Different texts can end up equal ("a,b"
    // and "a b" both give "a_b"), while names within a suite must be unique.
    const QString simple = texto.normalized(QString::NormalizationForm_D);
    std::string nombre;
    const auto separar = [&nombre] {
        if (!nombre.empty() && nombre.back() != '_')
            nombre += '_';
    };
    const auto palabra = [&](const char* p) {
        separar();
        nombre += p;
        nombre += '_';
    };
    // "A >= -1" becomes "A_mayor_igual_menos_1". In "5-1" the minus follows a digit, so it is only
    // a separator: "5_1".
    for (qsizetype i = 0; i < simple.size(); ++i) {
        const QChar c = simple[i];
        if (c.unicode() < 128 && c.isLetterOrNumber())
            nombre += char(c.unicode());
        else if (c.category() == QChar::Mark_NonSpacing)
            continue;
        else if (c == u'<')
            palabra("menor");
        else if (c == u'>')
            palabra("mayor");
        else if (c == u'=')
            palabra("igual");
        else if (c == u'*')
            palabra("por");
        else if (c == u'+')
            palabra("mas");
        else if (c == u'-' && i + 1 < simple.size() && simple[i + 1].isDigit() &&
                 (i == 0 || !simple[i - 1].isLetterOrNumber()))
            palabra("menos");
        else
            separar();
    }
    while (!nombre.empty() && nombre.back() == '_')
        nombre.pop_back();
    return nombre.empty() ? std::string("vacio") : nombre;
}

std::string NombreDeFila(const char* texto) { return NombreDeFila(QString::fromUtf8(texto ? texto : "")); }

std::string NombreDeConsulta(const char* sql) {
    const QString texto = QString::fromUtf8(sql);
    // The offset of 5 skips "FROM " itself: "select X from CAJA" gives "CAJA". A FROM followed by
    // a line break is not matched.
    const qsizetype desde = texto.indexOf(QLatin1String("FROM "), 0, Qt::CaseInsensitive);
    return NombreDeFila(desde < 0 ? texto : texto.mid(desde + 5));
}

void PruebaConMensajes::SetUp() {
    carpeta_ = CarpetaPrueba();
    plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
        mensajes_ << m.titulo + QStringLiteral(" | ") + m.texto;
        return m.resultados.value(m.porDefecto);
    });
}

// The installed lambda holds this fixture's address, so a derived TearDown must still call this
// one.
void PruebaConMensajes::TearDown() { plataforma::InstalarRespondedor({}); }

void PruebaConMensajes::Responder(const QString& boton) { Responder(QStringList{boton}); }

void PruebaConMensajes::Responder(const QStringList& botones) {
    // The responder may be copied before each call: the count is shared.
    auto siguiente = std::make_shared<qsizetype>(0);
    plataforma::InstalarRespondedor([this, botones, siguiente](const plataforma::Mensaje& m) {
        mensajes_ << m.titulo + QStringLiteral(" | ") + m.texto;
        // With two captions the index runs 0, 1, 1, 1: the minimum holds it at the last one.
        const QString boton = botones.value(std::min((*siguiente)++, botones.size() - 1));
        const int i = int(m.botones.indexOf(boton));
        return m.resultados.value(i >= 0 ? i : m.porDefecto);
    });
}

void PruebaConMensajes::Responder(QList<int> resultados) {
    plataforma::InstalarRespondedor([this, resultados](const plataforma::Mensaje& m) {
        mensajes_ << m.titulo + QStringLiteral(" | ") + m.texto;
        // The order of resultados decides, not the order of the box's buttons.
        for (int r : resultados)
            if (m.resultados.contains(r))
                return r;
        return m.resultados.value(m.porDefecto);
    });
}

}  // namespace prueba
