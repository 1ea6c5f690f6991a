// The till's routines that need no database: rounding by class and code,
// the transfer lists and their captions, the till's message box, the
// negotiation margin with a scripted administrator, the bound on wrong
// passwords and the centring of display texts.
#include "till/capture/VisorBascula.h"
#include "till/core/Redondeo.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/transfer/TablasTransferencia.h"

#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Each row gives a value and what its rounding code must make of it. Codes 2, 3, 5 and 6 round to
// units, tens, thousands and ten thousands, with halves going to the even step: 10.5 gives 10 and
// 1597.5 gives 1598, 45 gives 40 and 55 gives 60. Code 4 rounds to fifties and differs at the
// half, since 1225 goes up to 1250. Small amounts take a finer step than their code says, which is
// why 7.6 under code 3 gives 8 and 9.4 under code 4 gives 9.
TEST(Redondeo, PorClaseYCodigo) {
    const struct {
        char clase;
        qint16 codigo;
        double valor;
        double esperado;
    } casos[] = {
        {'V', 1, 1234.567, 1234.567},
        {'I', 2, 1596.64, 1597},
        {'I', 2, -1596.5, -1596},
        {'I', 2, 1597.5, 1598},
        {'V', 3, 1234.4, 1230},
        {'V', 3, 7.6, 8},
        {'D', 3, -1234, -1230},
        {'C', 4, 1224.99, 1200},
        {'C', 4, 1225, 1250},
        {'C', 4, 1274, 1250},
        {'C', 4, 1275, 1300},
        {'C', 4, 9.4, 9},
        {'C', 4, 99, 100},
        {'R', 5, 450, 0},
        {'R', 5, 1500, 2000},
        {'R', 5, 95, 100},
        {'A', 6, 15000, 20000},
        {'A', 6, 999, 1000},
        {'A', 6, 1024, 0},
        {'F', 2, 10.5, 10},
        {'T', 3, 45, 40},
        {'E', 3, 55, 60},
        // Codes outside 1 to 6 (0 is an empty column) round nothing.
        {'V', 0, 12.7, 12.7},
        {'V', 7, 12.7, 12.7},
        {'V', -1, 12.7, 12.7},
    };
    for (const auto& c : casos) {
        // The nine fields get the same code, so a row tests the code alone and would not notice a
        // class letter that reads the wrong field. The next test covers that pairing.
        TRedondeo r;
        qint16* campos[] = {&r.RedondeoVenta,      &r.RedondeoDescuento, &r.RedondeoIva,
                            &r.RedondeoConsumo,    &r.RedondeoReteica,   &r.RedondeoReteiva,
                            &r.RedondeoRetefuente, &r.RedondeoDtos,      &r.RedondeoCree};
        for (qint16* campo : campos)
            *campo = c.codigo;
        EXPECT_DOUBLE_EQ(RedondearValor(r, QChar(c.clase), c.valor), c.esperado)
            << c.clase << " código " << c.codigo << " " << c.valor;
    }
}

// Two fields get different codes and the rest keep their defaults, so a letter tied to the wrong
// field shows in the result: 1234.4 becomes 1234 for V under code 2 and 1230 for T under code 3. A
// class left at its default, an unknown letter and a lower case letter return the value as it
// came.
TEST(Redondeo, CadaClaseTomaSuCodigoYLasDemasLetrasNoRedondean) {
    TRedondeo r;
    r.RedondeoVenta = 2;
    r.RedondeoDtos = 3;
    // The overload without a record reads this global, which outlives the test. It is set back
    // below so that later tests do not inherit these codes.
    DatosRedondeo = r;
    EXPECT_DOUBLE_EQ(RedondearValor(u'V', 1234.4), 1234);
    EXPECT_DOUBLE_EQ(RedondearValor(u'T', 1234.4), 1230);
    EXPECT_DOUBLE_EQ(RedondearValor(u'I', 1234.4), 1234.4);
    EXPECT_DOUBLE_EQ(RedondearValor(u'X', 1234.4), 1234.4);
    EXPECT_DOUBLE_EQ(RedondearValor(u'v', 1234.4), 1234.4);
    DatosRedondeo = TRedondeo{};
    EXPECT_DOUBLE_EQ(RedondearModo(9, 12.5), 12.5);
}

TEST(TablasTransferencia, ListasYTitulos) {
    // The sizes are asserted, not just expected, because the lines below take the first, last and
    // fourteenth entries, and indexing a shorter list would be undefined.
    ASSERT_EQ(TablasCatalogo().size(), 37);
    ASSERT_EQ(TablasMovimiento().size(), 18);
    EXPECT_EQ(TablasCatalogo().front(), QStringLiteral("ALMACEN"));
    EXPECT_EQ(TablasCatalogo().back(), QStringLiteral("FECHA_EXENCION_IVA"));
    // Each table once: a table listed twice would be copied twice.
    EXPECT_EQ(QSet<QString>(TablasCatalogo().begin(), TablasCatalogo().end()).size(), 37);
    EXPECT_TRUE(TablasCatalogo().contains(QStringLiteral("FEL_DATOS_ADICIONALES")));
    EXPECT_TRUE(TablasCatalogo().contains(QStringLiteral("FEL_NOTIFICACIONES")));
    // The lists count from 0 and the caption routines from 1, so position 13 here is the table
    // that index 14 names below as "Movimiento Detalle Ventas".
    EXPECT_EQ(TablasMovimiento()[13], QStringLiteral("MOVIMIENTOD"));

    const struct {
        bool catalogo;
        qint16 indice;
        const char* esperado;
    } casos[] = {
        {true, 4, "Estructura Formatos de Impresión"},
        {true, 1, "Almacen"},
        {true, 22, "Parámetros para envio de correo"},
        {true, 24, "Impuestos"},
        {true, 19, "antes"},
        {true, 25, "antes"},
        {true, 37, "antes"},
        {true, 0, "antes"},
        {true, 38, "antes"},
        {false, 1, "Movimiento Maestro Ventas"},
        {false, 14, "Movimiento Detalle Ventas"},
        {false, 8, "Información Clientes"},
        {false, 15, "antes"},
        {false, 18, "antes"},
        {false, 0, "antes"},
        {false, 19, "antes"},
        {false, -1, "antes"},
    };
    for (const auto& c : casos) {
        // The starting text serves as a marker. An index without a caption, inside the list (19 or
        // 25) or outside it (0, 38, -1), must leave the caller's text untouched instead of
        // clearing it.
        QString titulo = QStringLiteral("antes");
        if (c.catalogo)
            NombreTablaCatalogo(c.indice, titulo);
        else
            NombreTablaMovimiento(c.indice, titulo);
        EXPECT_EQ(titulo, QString::fromUtf8(c.esperado)) << c.catalogo << " " << c.indice;
    }
}

// Records the box and answers with the result of the button whose caption
// is asked for.
class Opciones : public ::testing::Test {
protected:
    void SetUp() override {
        plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
            visto = m;
            // Captions and results run in parallel, so the position of the caption gives the
            // result to return. A caption that is not in the box falls back to the default
            // button's result, and a test that expects another button then fails on its result.
            const qsizetype i = m.botones.indexOf(pulsar);
            return i >= 0 ? m.resultados[i] : m.resultados.value(m.porDefecto);
        });
    }
    // The responder keeps a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { plataforma::InstalarRespondedor({}); }

    plataforma::Mensaje visto;
    QString pulsar;
};

// The letter changes the captions only, and callers can go on testing mrYes, mrNo and mrAbort
// whatever the buttons say. With set E, for example, "&Misma Caja" still returns mrAbort. The
// unknown letter Z gets the same captions as N.
TEST_F(Opciones, JuegosDeTitulosConservanElResultado) {
    const struct {
        char juego;
        const char* si;
        const char* no;
        const char* abortar;
    } casos[] = {
        {'A', "&Ahora", "Al &Final", "A&bortar"},
        {'B', "&Adicionar", "A&bonos", "&Llevar"},
        {'C', "&Suspender", "&Cerrar", "A&bortar"},
        {'E', "&Eliminar", "&Otra Caja", "&Misma Caja"},
        {'F', "&Ocasional", "&Frecuente", "A&bortar"},
        {'R', "&Reabrir", "Al &Final", "A&bortar"},
        {'N', "&Si", "&No", "A&bortar"},
        {'Z', "&Si", "&No", "A&bortar"},
    };
    for (const auto& c : casos) {
        const QStringList esperados{QString::fromUtf8(c.si), QString::fromUtf8(c.no), QString::fromUtf8(c.abortar)};
        const qint16 resultados[] = {mrYes, mrNo, mrAbort};
        for (int i = 0; i < 3; ++i) {
            pulsar = esperados[i];
            const qint16 r = MensajeOpciones(QStringLiteral("¿Qué desea hacer?"), QStringLiteral("Turno"),
                                             mtConfirmation, mbYes | mbNo | mbAbort, 0, QChar(c.juego));
            EXPECT_EQ(visto.botones, esperados) << c.juego;
            EXPECT_EQ(r, resultados[i]) << c.juego << " " << c.si;
        }
    }
    EXPECT_EQ(visto.titulo, QStringLiteral("Turno"));
    EXPECT_EQ(visto.tipo, mtConfirmation);
}

// An empty title is replaced by the till's own, and the caption set C, which renames Yes and No,
// leaves OK and Cancel as they are. The second call omits the last arguments and so also covers
// their defaults.
TEST_F(Opciones, TituloDeLaCajaYBotonesAceptarCancelar) {
    pulsar = QStringLiteral("C&ancelar");
    EXPECT_EQ(MensajeOpciones(QStringLiteral("x"), QString(), mtWarning, mbOK | mbCancel, 0, u'C'), mrCancel);
    EXPECT_EQ(visto.titulo, QStringLiteral("Quorvi Punto de Venta"));
    EXPECT_EQ(visto.botones, (QStringList{QStringLiteral("&Aceptar"), QStringLiteral("C&ancelar")}));
    EXPECT_EQ(visto.porDefecto, 0);
    pulsar = QStringLiteral("&Reintentar");
    EXPECT_EQ(MensajeOpciones(QStringLiteral("x"), QString(), mtError, mbRetry | mbIgnore | mbAll | mbHelp), mrRetry);
    EXPECT_EQ(visto.botones, (QStringList{QStringLiteral("&Reintentar"), QStringLiteral("&Ignorar"),
                                          QStringLiteral("&Todo"), QStringLiteral("A&yuda")}));
}

// An administrator who answers as told and keeps what was asked.
class AdministradorGuionado : public TAutorizacionAdmin {
public:
    bool Autorizar(const QString& texto) override {
        preguntas << texto;
        return autoriza;
    }
    bool autoriza = false;
    QStringList preguntas;
};

// With 10 percent down and 5 percent up, a base of 1000 accepts 900 to 1050, both ends included,
// and 899.99 already needs the administrator. For a negative base the range is mirrored, from
// -1050 to -900. A base of 0 sets no limits, so no price leads to a question.
TEST(MargenNegociacion, LimitesIncluidosYLaPreguntaAlAdministrador) {
    const struct {
        double base;
        double precio;
        bool pregunta;
    } casos[] = {
        {1000, 900, false},     {1000, 1050, false},   {1000, 1000, false},  {1000, 899.99, true},
        {1000, 1050.01, true},  {-1000, -1050, false}, {-1000, -900, false}, {-1000, -1050.01, true},
        {-1000, -899.99, true}, {0, 123456, false},    {0, -5, false},
    };
    for (const auto& c : casos) {
        // Both answers are tried on every row. Where nothing is asked the answer must make no
        // difference, and where the question is put it decides both the result and the price that
        // remains.
        for (const bool autoriza : {false, true}) {
            AdministradorGuionado admin;
            admin.autoriza = autoriza;
            double precio = c.precio;
            const bool valido = ValidarMargenNegociacion(precio, 10, 5, c.base, admin);
            EXPECT_EQ(admin.preguntas.size(), c.pregunta ? 1 : 0) << c.base << " " << c.precio;
            EXPECT_EQ(valido, !c.pregunta || autoriza) << c.base << " " << c.precio;
            // A refusal sets the base price back.
            EXPECT_DOUBLE_EQ(precio, c.pregunta && !autoriza ? c.base : c.precio);
        }
    }
    AdministradorGuionado admin;
    double precio = 1200;
    // A price of 1200 is far below the lower limit of 9,000.00, so the question is put and its
    // text can be compared whole, including the thousands separators and two decimals.
    ValidarMargenNegociacion(precio, 10, 5, 10000, admin);
    ASSERT_EQ(admin.preguntas.size(), 1);
    EXPECT_EQ(
        admin.preguntas[0],
        QStringLiteral("El valor debe estar dentro del margen de negociación. (Disminuar hasta 10.00% = 9,000.00 - "
                       "Incrementar hasta 5.00% = 10,500.00). Digite la clave de administrador para cambiar el "
                       "precio."));
}

TEST(IntentosClave, ElQuintoFalloAgota) {
    TIntentosClave intentos;
    // The loop makes four failures, one short of the maximum, and none may report exhaustion. The
    // fifth does, both in its own return value and in Agotados, until Reiniciar clears the count.
    for (int i = 1; i < TIntentosClave::kMaximo; ++i) {
        EXPECT_FALSE(intentos.Fallo()) << i;
        EXPECT_FALSE(intentos.Agotados());
    }
    EXPECT_TRUE(intentos.Fallo());
    EXPECT_TRUE(intentos.Agotados());
    EXPECT_EQ(intentos.Fallos(), 5);
    intentos.Reiniciar();
    EXPECT_FALSE(intentos.Agotados());
}

TEST(TextoVisor, CentrarTexto) {
    const struct {
        const char* texto;
        qint16 ancho;
        int delante;
    } casos[] = {{"HASTA PRONTO", 40, 14}, {"ABCDEF", 20, 7}, {"ABCDE", 20, 7}, {"", 4, 2}, {"X", 2, 0}};
    for (const auto& c : casos) {
        const QString texto = QString::fromLatin1(c.texto);
        const QString r = CentrarTexto(texto, c.ancho);
        // The result must fill the width exactly. When the spare space is odd the extra blank goes
        // behind: ABCDE in 20 leaves 15, split as 7 in front and 8 after.
        EXPECT_EQ(r, QString(c.delante, u' ') + texto + QString(c.ancho - c.delante - texto.size(), u' '))
            << c.texto << " " << c.ancho;
    }
    // A text of 21 characters in a width of 10 keeps its beginning and loses the rest, with no
    // blanks added.
    EXPECT_EQ(CentrarTexto(QStringLiteral("GRACIAS POR SU COMPRA"), 10), QStringLiteral("GRACIAS PO"));
}

}  // namespace
