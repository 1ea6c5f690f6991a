// The capture keys without a database: the document-kind filter of the
// grid's keys, the codes that pass the cursor guard or are checked for
// being active, the numbers typed into quantities and prices, the column
// titles and the grid layout from the cashier's CONFIGURACION rows.
#include "till/capture/TeclasCaptura.h"
#include "till/core/CapturaVenta.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<int> Rango(int desde, int hasta) {
    std::set<int> r;
    for (int i = desde; i <= hasta; ++i)
        r.insert(i);
    return r;
}

std::set<int> Union(std::initializer_list<std::set<int>> partes) {
    std::set<int> r;
    for (const auto& p : partes)
        r.insert(p.begin(), p.end());
    return r;
}

TEST(FiltroFunciones, CadaEtiquetaBloqueaSuConjuntoSinMensaje) {
    struct Caso {
        QString etiqueta;
        std::set<int> bloqueados;
    };
    const Caso casos[] = {
        {kEtiquetaDevolucion, Union({Rango(1, 8), {10, 11}, Rango(13, 38)})},
        {kEtiquetaCotizacion, Union({{1, 2, 6, 7, 10}, Rango(14, 27), {29, 30, 32, 33}, Rango(36, 38)})},
        {kEtiquetaSeparacion, Union({{1, 2, 6, 7, 8, 10, 11}, Rango(14, 27), {29, 30, 32, 33}, Rango(36, 38)})},
        {kEtiquetaFactura, {1, 2, 14, 15, 16, 18, 24, 25, 27, 30, 32, 36, 38}},
        {kEtiquetaNotaDebito, Union({Rango(1, 8), {10, 11}, Rango(14, 27), Rango(29, 39)})},
        {kEtiquetaAbono, {}},
    };
    for (const Caso& caso : casos)
        for (int codigo = 0; codigo <= 45; ++codigo) {
            const TFiltroFuncion esperado =
                caso.bloqueados.count(codigo) ? TFiltroFuncion::Ignorar : TFiltroFuncion::Ejecutar;
            EXPECT_EQ(FiltrarFuncionCaptura(codigo, false, caso.etiqueta), esperado)
                << caso.etiqueta.toStdString() << " " << codigo;
        }
    // In a debit note only these act; the quote's and layaway's sets never
    // reach codes 40 to 42.
    std::set<int> pasan;
    for (int codigo = 1; codigo <= 42; ++codigo)
        if (FiltrarFuncionCaptura(codigo, false, kEtiquetaNotaDebito) == TFiltroFuncion::Ejecutar)
            pasan.insert(codigo);
    EXPECT_EQ(pasan, (std::set<int>{9, 12, 13, 28, 40, 41, 42}));
    for (const QString& e : {kEtiquetaCotizacion, kEtiquetaSeparacion, kEtiquetaFactura})
        for (int codigo : {40, 41, 42})
            EXPECT_EQ(FiltrarFuncionCaptura(codigo, false, e), TFiltroFuncion::Ejecutar) << codigo;
}

TEST(FiltroFunciones, UnaDevolucionEnCursoSoloDejaCuatroCodigos) {
    for (const QString& e : {kEtiquetaFactura, kEtiquetaDevolucion, kEtiquetaCotizacion})
        for (int codigo = 1; codigo <= 42; ++codigo) {
            const bool pasa = codigo == 9 || codigo == 12 || codigo == 14 || codigo == 25;
            EXPECT_EQ(FiltrarFuncionCaptura(codigo, true, e),
                      pasa ? TFiltroFuncion::Ejecutar : TFiltroFuncion::RechazarDevolucion)
                << codigo;
        }
}

TEST(FiltroFunciones, CursorAccionYRevisionActiva) {
    std::set<int> cursor, accion, revisa;
    for (int codigo = 0; codigo <= 45; ++codigo) {
        if (FuncionPasaCursor(codigo))
            cursor.insert(codigo);
        if (FuncionConAccion(codigo))
            accion.insert(codigo);
        if (FuncionRevisaActiva(codigo))
            revisa.insert(codigo);
    }
    // The scale's code 34 acts only on the quantity cell: the guard refused it there.
    EXPECT_EQ(cursor, (std::set<int>{12, 19, 34}));
    EXPECT_EQ(accion, Union({Rango(1, 14), {16, 17}, Rango(20, 29), {32, 34, 35}, Rango(37, 42)}));
    EXPECT_EQ(revisa, (std::set<int>{1, 2, 6, 7, 8, 10, 13, 16, 22, 23, 24, 26, 27, 28, 29, 32, 34, 35, 37, 38}));
    // Every checked code has an action.
    for (int codigo : revisa)
        EXPECT_TRUE(accion.count(codigo)) << codigo;
}

TEST(NumerosCaptura, SeparadoresExponenteYTextosNoValidos) {
    struct Caso {
        const char* texto;
        TNumeroCaptura resultado;
        double valor;
        double otroFactor = 0;  // the line's other factor of its total
    };
    const Caso casos[] = {
        {"1,250.5", TNumeroCaptura::Valido, 1250.5},
        {"2e3", TNumeroCaptura::Valido, 2000},
        {"12", TNumeroCaptura::Valido, 12},
        {"0.75", TNumeroCaptura::Valido, 0.75},
        {"2E3", TNumeroCaptura::Exponente, 1},
        {"1.2.3", TNumeroCaptura::NoValido, 0},
        {"1,2.3.4", TNumeroCaptura::NoValido, 0},
        {"abc", TNumeroCaptura::NoValido, 0},
        {"", TNumeroCaptura::NoValido, 0},
        // A ',' that was no thousands separator was dropped ("1,5" became
        // 15), and values past the line's columns stayed in the line until
        // the save refused them.
        {"1,5", TNumeroCaptura::NoValido, 0},
        {"1,2a3", TNumeroCaptura::NoValido, 0},
        {",5", TNumeroCaptura::NoValido, 0},
        {"1,250,000", TNumeroCaptura::Valido, 1250000},
        {"-1,250.5", TNumeroCaptura::Valido, -1250.5},
        {"-5", TNumeroCaptura::Valido, -5},
        {"999999999.5", TNumeroCaptura::Valido, 999999999.5},
        {"1000000000", TNumeroCaptura::NoValido, 0},
        {"1e15", TNumeroCaptura::NoValido, 0},
        {"12345678901234567890", TNumeroCaptura::NoValido, 0},
        {"inf", TNumeroCaptura::NoValido, 0},
        {"nan", TNumeroCaptura::NoValido, 0},
        // A quantity whose total with the line's price, or a price whose
        // total with its quantity, is past VALOR_TOTAL's NUMERIC(15,6), and
        // decimals the columns round away, were kept until the save refused
        // or changed them.
        {"399999", TNumeroCaptura::Valido, 399999, 2500},
        {"400000", TNumeroCaptura::NoValido, 0, 2500},
        {"-400000", TNumeroCaptura::NoValido, 0, 2500},
        {"999999999", TNumeroCaptura::NoValido, 0, 2},
        {"999999999", TNumeroCaptura::Valido, 999999999, 1},
        {"1.123456", TNumeroCaptura::Valido, 1.123456},
        {"1.1234560", TNumeroCaptura::Valido, 1.123456},
        {"1.1234567", TNumeroCaptura::NoValido, 0},
    };
    for (const Caso& c : casos) {
        const TLecturaNumero r = LeerNumeroCaptura(QString::fromLatin1(c.texto), c.otroFactor);
        SCOPED_TRACE(c.otroFactor);
        EXPECT_EQ(r.Resultado, c.resultado) << c.texto;
        if (c.resultado != TNumeroCaptura::NoValido) {
            EXPECT_DOUBLE_EQ(r.Valor, c.valor) << c.texto;
        }
        EXPECT_EQ(r.Mensaje.isEmpty(), c.resultado == TNumeroCaptura::Valido) << c.texto;
    }
    EXPECT_TRUE(LeerNumeroCaptura(QStringLiteral("1.2.3")).Mensaje.contains(QStringLiteral("doble punto")));
    EXPECT_EQ(LeerNumeroCaptura(QStringLiteral("2E3")).Mensaje,
              QStringLiteral("El valor NO es válido: \nPuede haber digitado un valor muy grande. Por favor revise."));
    EXPECT_EQ(LeerNumeroCaptura(QStringLiteral("1e15")).Mensaje, LeerNumeroCaptura(QStringLiteral("2E3")).Mensaje);
}

TEST(GrillaCaptura, TitulosPorCampo) {
    EXPECT_EQ(TituloColumnaCaptura(QStringLiteral("VR_UNITARIO")).Titulo, QStringLiteral("VR. UNIDAD"));
    EXPECT_TRUE(TituloColumnaCaptura(QStringLiteral("VR_UNITARIO")).Derecha);
    EXPECT_EQ(TituloColumnaCaptura(QStringLiteral("PESABLE")).Titulo, QStringLiteral("¿PESABLE?"));
    EXPECT_FALSE(TituloColumnaCaptura(QStringLiteral("PESABLE")).Derecha);
    EXPECT_TRUE(TituloColumnaCaptura(QStringLiteral("NOMBRE_UNIDAD")).Derecha);
    EXPECT_TRUE(TituloColumnaCaptura(QStringLiteral("OTRO")).Titulo.isEmpty());
    EXPECT_FALSE(TituloColumnaCaptura(QStringLiteral("OTRO")).Derecha);
}

TEST(GrillaCaptura, DisenoDesdeConfiguracion) {
    // No rows: the default set on a 608-pixel screen.
    const TDisenoGrilla vacia = DisenarGrillaCaptura({});
    EXPECT_EQ(vacia.AnchoDescripcion, 330);
    EXPECT_EQ(vacia.AnchoCantidad, 80);
    ASSERT_EQ(vacia.Columnas.size(), 2u);
    EXPECT_EQ(vacia.Columnas[0].Campo, QStringLiteral("VR_UNITARIO"));
    EXPECT_EQ(vacia.Columnas[0].Ancho, 90);
    EXPECT_EQ(vacia.Columnas[1].Campo, QStringLiteral("VR_TOTAL"));
    EXPECT_EQ(vacia.Columnas[1].Ancho, 100);
    EXPECT_EQ(vacia.ColumnaPrecio, 2);
    EXPECT_TRUE(vacia.ConPrecio);
    EXPECT_EQ(vacia.AnchoTotal, 608);

    // A hidden row before VR_UNITARIO does not shift the price column; a
    // SUBCODIGO row shows the unit's name; the widths add up with the frame.
    const TDisenoGrilla d = DisenarGrillaCaptura({
        {0, QStringLiteral("TEXTO"), 300, true},
        {1, QStringLiteral("CANTIDAD"), 70, true},
        {2, QStringLiteral("CODIGO_BARRAS"), 120, false},
        {3, QStringLiteral("SUBCODIGO"), 60, true},
        {4, QStringLiteral("VR_UNITARIO"), 90, true},
        {5, QStringLiteral("VR_TOTAL"), 100, true},
    });
    EXPECT_EQ(d.AnchoDescripcion, 300);
    EXPECT_EQ(d.AnchoCantidad, 70);
    ASSERT_EQ(d.Columnas.size(), 3u);
    EXPECT_EQ(d.Columnas[0].Campo, QStringLiteral("NOMBRE_UNIDAD"));
    EXPECT_EQ(d.ColumnaPrecio, 3);
    EXPECT_TRUE(d.ConPrecio);
    EXPECT_EQ(d.AnchoTotal, 8 + 300 + 70 + 60 + 90 + 100);

    // Narrower than 608: widened, with the description at 330; without a
    // unit-price row the price column is not laid out.
    const TDisenoGrilla estrecha = DisenarGrillaCaptura({
        {0, QStringLiteral("TEXTO"), 200, true},
        {1, QStringLiteral("CANTIDAD"), 60, true},
        {2, QStringLiteral("VR_TOTAL"), 100, true},
    });
    EXPECT_EQ(estrecha.AnchoDescripcion, 330);
    EXPECT_EQ(estrecha.AnchoTotal, 608);
    EXPECT_FALSE(estrecha.ConPrecio);
    EXPECT_EQ(estrecha.ColumnaPrecio, 2);
}

}  // namespace
