/*
 * Checks how MostrarMensaje answers a message box without a user. With QUORVI_MENSAJES set it logs
 * the box as one line in that file and takes the next line of the QUORVI_RESPUESTAS file as the
 * answer, or else the default button. Without that variable the installed responder answers, and
 * with no responder the line goes to standard error and the default button is returned. The
 * variables and the responder belong to the whole process, so the fixture sets them before each
 * test and clears them after it.
 */
#include "platform/Mensajes.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using plataforma::Mensaje;

// The box most tests show. Its default button is the second, so an unanswered box gives 7 and a
// chosen "Si" gives 6, and the result alone tells which path was taken.
Mensaje Pregunta() {
    Mensaje m;
    m.texto = QStringLiteral("¿Desea crear el Cliente?");
    m.titulo = QStringLiteral("Confirmación");
    m.tipo = 3;
    m.botones = {QStringLiteral("&Si"), QStringLiteral("&No")};
    // Parallel to botones: the code at an index is the result of the button at that index.
    // porDefecto is such an index, not a code.
    m.resultados = {6, 7};
    m.porDefecto = 1;
    return m;
}

// The file is closed on return, so the answers are on disk before a box asks for them. ASSERT_TRUE
// needs a void function and leaves only this helper, not the test that called it.
void Escribir(const QString& archivo, const QByteArray& datos) {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

QStringList Lineas(const QString& archivo) {
    QFile f(archivo);
    // A log that was never created counts as one without lines.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class MensajesDesatendidos : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta = prueba::CarpetaPrueba();
        mensajes = carpeta + QStringLiteral("/mensajes.txt");
        respuestas = carpeta + QStringLiteral("/respuestas.txt");
        qputenv("QUORVI_MENSAJES", mensajes.toUtf8());
        qputenv("QUORVI_RESPUESTAS", respuestas.toUtf8());
    }
    void TearDown() override {
        qunsetenv("QUORVI_MENSAJES");
        qunsetenv("QUORVI_RESPUESTAS");
        // The responders installed by the tests capture local variables by reference, so none may
        // outlive its test.
        plataforma::InstalarRespondedor({});
    }
    QString carpeta, mensajes, respuestas;
};

TEST_F(MensajesDesatendidos, CadaCajaEsUnaLineaConSaltosEscapados) {
    Mensaje error;
    // Holds the three kinds of line break, \r, \r\n and \n. Each must come out as a single escaped
    // \n, or one box would take up several lines of the log.
    error.texto = QStringLiteral("No fue posible la conexión.\rRevise el programa\r\ny repita.\nFin");
    error.titulo = QStringLiteral("Error");
    error.tipo = 1;
    error.botones = {QStringLiteral("&Aceptar")};
    error.resultados = {1};
    EXPECT_EQ(plataforma::MostrarMensaje(error), 1);
    EXPECT_EQ(plataforma::MostrarMensaje(Pregunta()), 7);
    // The order is title, text and captions, with the '&' of the captions kept. The type of the
    // box is not written.
    EXPECT_EQ(Lineas(mensajes),
              (QStringList{QStringLiteral(
                               "Error | No fue posible la conexión.\\nRevise el programa\\ny repita.\\nFin | &Aceptar"),
                           QStringLiteral("Confirmación | ¿Desea crear el Cliente? | &Si,&No")}));
}

TEST_F(MensajesDesatendidos, RespuestasSeConsumenEnOrden) {
    struct Caso {
        const char* respuesta;
        int esperado;
    };
    const Caso casos[] = {
        {"&Si", 6},     // caption as shown
        {"si", 6},      // without '&', other case
        {"  NO  ", 7},  // blanks around
        {"6", 6},       // result code
        {"", 7},        // empty line: default button
        {"Quizás", 7},  // no such button: default
        {"1", 7},       // code of a button the box does not have: default
        {"&no", 7},
    };
    QByteArray archivo;
    for (const auto& c : casos)
        archivo += QByteArray(c.respuesta) + "\r\n";
    // Lines end in \r\n, so the \r must not count as part of the answer. The empty line still uses
    // up its turn; if it were skipped, the later answers would shift by one.
    Escribir(respuestas, archivo);
    for (const auto& c : casos)
        EXPECT_EQ(plataforma::MostrarMensaje(Pregunta()), c.esperado) << c.respuesta;
    // No answers left: the default button.
    EXPECT_EQ(plataforma::MostrarMensaje(Pregunta()), 7);
    // The box asked after the answers ran out is logged too, hence the one extra line.
    EXPECT_EQ(Lineas(mensajes).size(), qsizetype(std::size(casos)) + 1);
}

// The reading position belongs to one file and starts again when the variable names another. Had
// it carried over, the first answer from the second file would be its "Si" and give 6 instead of
// 7.
TEST_F(MensajesDesatendidos, OtroArchivoDeRespuestasEmpiezaDesdeElPrincipio) {
    Escribir(respuestas, "Si\nSi\n");
    EXPECT_EQ(plataforma::MostrarMensaje(Pregunta()), 6);
    const QString otro = carpeta + QStringLiteral("/otras.txt");
    Escribir(otro, "No\nSi\n");
    qputenv("QUORVI_RESPUESTAS", otro.toUtf8());
    EXPECT_EQ(plataforma::MostrarMensaje(Pregunta()), 7);
    EXPECT_EQ(plataforma::MostrarMensaje(Pregunta()), 6);
}

TEST_F(MensajesDesatendidos, SinArchivoDeRespuestasContestaElBotonPorDefecto) {
    qunsetenv("QUORVI_RESPUESTAS");
    Mensaje m = Pregunta();
    m.porDefecto = 0;
    EXPECT_EQ(plataforma::MostrarMensaje(m), 6);
    m.porDefecto = 5;  // out of range: the first button
    EXPECT_EQ(plataforma::MostrarMensaje(m), 6);
}

TEST_F(MensajesDesatendidos, ElModoDesatendidoPasaPorEncimaDelRespondedor) {
    int llamadas = 0;
    // Answers 6 where the default button gives 7, so the result shows who answered.
    plataforma::InstalarRespondedor([&](const Mensaje&) {
        ++llamadas;
        return 6;
    });
    EXPECT_EQ(plataforma::MostrarMensaje(Pregunta()), 7);
    EXPECT_EQ(llamadas, 0);

    // The variable is looked up again for each box, so the responder already installed takes over
    // at once.
    qunsetenv("QUORVI_MENSAJES");
    EXPECT_EQ(plataforma::MostrarMensaje(Pregunta()), 6);
    EXPECT_EQ(llamadas, 1);
}

TEST_F(MensajesDesatendidos, SinRespondedorNiArchivoVaAErrorEstandar) {
    qunsetenv("QUORVI_MENSAJES");
    plataforma::InstalarRespondedor({});
    ::testing::internal::CaptureStderr();
    // The capture is closed before anything is checked, so that a failure is still reported on the
    // real standard error.
    const int resultado = plataforma::MostrarMensaje(Pregunta());
    const std::string salida = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(resultado, 7);
    EXPECT_EQ(salida, "Confirmación | ¿Desea crear el Cliente? | &Si,&No\n");
    EXPECT_FALSE(QFile::exists(mensajes));
}

TEST_F(MensajesDesatendidos, ElRespondedorRecibeLaCajaEntera) {
    qunsetenv("QUORVI_MENSAJES");
    Mensaje recibido;
    plataforma::InstalarRespondedor([&](const Mensaje& m) {
        // Copied, because the checks run after the call has returned. What the responder returns
        // is a result code, not the index of a button.
        recibido = m;
        return m.resultados[0];
    });
    EXPECT_EQ(plataforma::MostrarMensaje(Pregunta()), 6);
    EXPECT_EQ(recibido.texto, Pregunta().texto);
    EXPECT_EQ(recibido.titulo, Pregunta().titulo);
    EXPECT_EQ(recibido.tipo, 3);
    EXPECT_EQ(recibido.botones, Pregunta().botones);
    EXPECT_EQ(recibido.porDefecto, 1);
}

}  // namespace
