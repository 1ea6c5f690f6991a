// The product list read back through the data-set interface the screens
// use, against the same catalogue rows read into an ordinary client data
// set sorted the way the list was sorted before it was kept compact: every
// value of every row in each of the three orders, the searches by typing and
// by code, and the same edits, insertions and deletions applied to both.
// The Qt environment is ListasBusquedaTest.cpp's, in the same program.
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/lists/ListasBusqueda.h"

#include "tests/till/core/ArticulosPrueba.h"

#include <cstring>

using namespace datos;

namespace {

using columnas::kBarras;
using columnas::kNombre;
using columnas::kReferencia;
const QString kLargo60 = QStringLiteral("ÁRBOL DE NAVIDAD CON LUCES DE COLORES Y ESTRELLA DORADA ÑÚ");
const QString kBarras128 = QString(128, u'9');
const QString kReferencia40 = QStringLiteral("ÑANDÚ-") + QString(34, u'z');

class ListaArticulos : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        const char* columnas =
            "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, REFERENCIA, TIPO, "
            "PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, UBICACION, IVA_INCLUIDO, CLASE_CONSUMO) VALUES ";
        const QString filas[] = {
            // The barcode of ARROZ twice more, names equal but for case, nulls.
            QStringLiteral("(101, 1, 'ÑAME ÁCIDO', '01', '7701', NULL, 'N', 'N', 1200.25, NULL, 'S', NULL, NULL, "
                           "NULL)"),
            QStringLiteral("(102, 1, 'ñame ácido', '01', '7701', 'ref-102', 'N', 'S', 0.1, 5, 'S', 'BODEGA', 'N', "
                           "'V')"),
            // The longest texts the columns hold.
            QStringLiteral("(103, 1, '%1', '01', '%2', '%3', 'N', 'N', 99999999.99, 19, 'S', '%4', 'S', 'P')")
                .arg(kLargo60, kBarras128, kReferencia40, QString(30, u'U')),
            // Empty texts, not null.
            QStringLiteral("(104, 1, '', '01', '', '', 'N', 'N', 0, 0, 'S', '', 'S', 'P')"),
            // No name, no barcode ("@"), no reference.
            QStringLiteral("(105, 1, NULL, '01', NULL, NULL, 'N', 'N', -15.5, 19, 'S', NULL, 'S', 'P')"),
            // Latin-1 letters whose case folds outside Latin-1 or not at all.
            QStringLiteral("(106, 1, 'µ MICRO ÿ', '01', '7701X', 'µ', 'N', 'N', 3, 19, 'S', 'ß', 'S', 'P')"),
            QStringLiteral("(107, 1, 'Ärger', '01', '7706', 'Ä', 'N', 'N', 4, 19, 'S', NULL, 'S', 'P')"),
            QStringLiteral("(108, 1, 'ärger', '01', '7707', 'ä', 'N', 'N', 5, 19, 'S', NULL, 'S', 'P')"),
            QStringLiteral("(109, 2, 'AZÚCAR', '01', '77', 'ABCDEFG', 'N', 'S', 1234.56, 19, 'S', 'ABCDEFGH', 'S', "
                           "'P')"),
        };
        for (const QString& f : filas)
            Estacion(QString::fromLatin1(columnas) + f);
        // More distinct short references than a column keeps once.
        Estacion(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1100) DO BEGIN "
            "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, REFERENCIA, TIPO, "
            "PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, UBICACION) VALUES (1000 + :I, 1, 'GENERADO ' || "
            ":I, '01', '88' || :I, 'R' || :I, 'N', 'N', :I * 1.5, 19, 'S', CASE MOD(:I, 3) WHEN 0 THEN 'A1' WHEN "
            "1 THEN 'B2' ELSE NULL END); I = I + 1; END END"));
    }

    // The catalogue read the way the list was read before: an ordinary data
    // set of the list's fields, sorted by an index without regard to case.
    void Referencia(TClientDataSet& r, const TDataSet& lista) {
        r.CopiarEstructura(lista);
        TParTransaccion par(DMPrincipal->IBTranEstacion);
        fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, ConsultaCatalogoArticulos());
        r.CreateDataSet();
        q.ExecQuery();
        r.CargarConsulta(q);
    }
    static void Ordenar(TClientDataSet& r, const QString& campo) {
        const bool enUso = r.IndexName() == QLatin1String("ORDEN");
        r.AddIndex(QStringLiteral("ORDEN"), campo, ixCaseInsensitive);
        if (!enUso)
            r.SetIndexName(QStringLiteral("ORDEN"));
    }

    // Every row of both, in their order, every field, through the view and
    // through the cursor. A kit's Precio is the list's own work (its
    // components' value), left out.
    static void Iguales(TDataSet& lista, TDataSet& ref, const QString& donde) {
        ASSERT_EQ(lista.RecordCount(), ref.RecordCount()) << donde.toStdString();
        const int precio = ref.IndiceCampo(QStringLiteral("Precio"));
        const int tipo = ref.IndiceCampo(QStringLiteral("TIPO"));
        auto comparable = [&](int fila, int campo) {
            return campo != precio || !ref.ValorRegistro(fila, tipo).toString().startsWith(u'K');
        };
        int distintos = 0;
        for (int f = 0; f < ref.RecordCount(); ++f)
            for (int c = 0; c < ref.FieldCount(); ++c)
                if (comparable(f, c) && !datos::ValoresIdenticos(lista.ValorVisible(f, c), ref.ValorVisible(f, c)) &&
                    ++distintos <= 5)
                    ADD_FAILURE() << donde.toStdString() << ": row " << f << " "
                                  << ref.Fields(c).FieldName().toStdString() << " is "
                                  << lista.ValorVisible(f, c).toString().toStdString() << ", expected "
                                  << ref.ValorVisible(f, c).toString().toStdString();
        EXPECT_EQ(distintos, 0) << donde.toStdString();
        int fila = 0;
        for (lista.First(), ref.First(); !ref.Eof(); lista.Next(), ref.Next(), ++fila) {
            ASSERT_FALSE(lista.Eof()) << donde.toStdString();
            for (int c = 0; c < ref.FieldCount(); ++c) {
                if (comparable(fila, c)) {
                    EXPECT_EQ(lista.Fields(c).AsString(), ref.Fields(c).AsString())
                        << donde.toStdString() << ": " << ref.Fields(c).FieldName().toStdString();
                }
            }
        }
        EXPECT_TRUE(lista.Eof()) << donde.toStdString();
    }
};

}  // namespace

TEST_F(ListaArticulos, CadaValorEnCadaOrdenComoAntes) {
    TListaArticulos lista(captura_);
    lista.Cargar();
    TClientDataSet ref;
    Referencia(ref, lista.CdsArticulos);
    EXPECT_EQ(lista.CdsArticulos.RecordCount(), 6 + 9 + 1100);
    for (const QString& campo : {kNombre, kBarras, kReferencia, kNombre}) {
        ASSERT_TRUE(lista.OrdenarArticulos(campo));
        Ordenar(ref, campo);
        Iguales(lista.CdsArticulos, ref, campo);
    }
    // What a grid cell shows: a barcode of "@" empty, the long texts whole.
    TDataSet& d = lista.CdsArticulos;
    ASSERT_TRUE(d.Locate(QStringLiteral("CODIGO"), {105}));
    EXPECT_EQ(d.TextoVisible(d.FilaActual(), d.IndiceCampo(kBarras), true), QString());
    EXPECT_TRUE(d.FieldByName(kNombre).IsNull());
    ASSERT_TRUE(d.Locate(QStringLiteral("CODIGO"), {103}));
    EXPECT_EQ(d.FieldByName(kNombre).AsString(), kLargo60);
    EXPECT_EQ(d.FieldByName(kBarras).AsString(), kBarras128);
    EXPECT_EQ(d.FieldByName(kReferencia).AsString(), kReferencia40);
}

TEST_F(ListaArticulos, BusquedasComoAntes) {
    TListaArticulos lista(captura_);
    lista.Cargar();
    TClientDataSet ref;
    Referencia(ref, lista.CdsArticulos);
    TDataSet& d = lista.CdsArticulos;
    const QString codigo = QStringLiteral("CODIGO");
    // Typed texts in each order: found or not, and the row it stands on.
    const char* const textos[] = {"7701", "770",    "7701x",       "77", "@",   "9999", "8",   "88105",
                                  "ñame", "ÑAME Á", "Á",           "µ",  "Μ",   "ÿ",    "ärg", "Ä",
                                  "z",    "gen",    "generado 10", "R1", "r10", "",     "ß"};
    for (const QString& campo : {kNombre, kBarras, kReferencia}) {
        lista.OrdenarArticulos(campo);
        Ordenar(ref, campo);
        for (const char* t : textos) {
            const QString texto = QString::fromUtf8(t);
            d.First();
            ref.First();
            const bool hallado = lista.BuscarTexto(texto);
            EXPECT_EQ(hallado, ref.LocalizarInicio(campo, texto)) << campo.toStdString() << " " << t;
            EXPECT_EQ(d.FieldByName(codigo).AsInteger(), ref.FieldByName(codigo).AsInteger())
                << campo.toStdString() << " " << t;
        }
    }
    // Codes looked up exactly: the first row in the list's order, a
    // repeated barcode included; a code that is not there leaves the row.
    struct Caso {
        const char* campos;
        QVariantList valores;
    } casos[] = {
        {"CODIGO_BARRAS", {QStringLiteral("7701")}},
        {"CODIGO_BARRAS", {QStringLiteral("@")}},
        {"CODIGO_BARRAS", {QString()}},
        {"CODIGO_BARRAS", {QStringLiteral("")}},
        {"CODIGO_BARRAS", {kBarras128}},
        {"CODIGO_BARRAS", {QStringLiteral("8899")}},
        {"CODIGO;SUBCODIGO", {109, 2}},
        {"CODIGO;SUBCODIGO", {109, 1}},
        {"CODIGO;SUBCODIGO", {2099, 1}},
        {"CODIGO", {QStringLiteral("1050")}},
        {"REFERENCIA", {QStringLiteral("µ")}},
        {"NOMBRE", {QStringLiteral("ärger")}},
        {"REFERENCIA", {QStringLiteral("R1099")}},
    };
    for (const QString& campo : {kNombre, kBarras}) {
        lista.OrdenarArticulos(campo);
        Ordenar(ref, campo);
        for (const Caso& c : casos) {
            d.Last();
            ref.Last();
            const QString campos = QString::fromLatin1(c.campos);
            EXPECT_EQ(d.Locate(campos, c.valores), ref.Locate(campos, c.valores)) << c.campos;
            EXPECT_EQ(d.FieldByName(codigo).AsInteger(), ref.FieldByName(codigo).AsInteger()) << c.campos;
            EXPECT_EQ(d.Lookup(campos, c.valores, codigo), ref.Lookup(campos, c.valores, codigo)) << c.campos;
        }
    }
    // The line entry's search of a typed code, in the barcode order.
    lista.OrdenarArticulos(kBarras);
    EXPECT_TRUE(lista.BuscarArticulo(kBarras, kBarras, QStringLiteral("7701")));
    EXPECT_EQ(d.FieldByName(codigo).AsInteger(), 10);
    EXPECT_TRUE(lista.BuscarArticulo(kBarras, kBarras, kBarras128));
    EXPECT_EQ(d.FieldByName(codigo).AsInteger(), 103);
    EXPECT_FALSE(lista.BuscarArticulo(kBarras, kBarras, QStringLiteral("770")));
}

TEST_F(ListaArticulos, CambiosDespuesDeCargarComoAntes) {
    TListaArticulos lista(captura_);
    lista.Cargar();
    TClientDataSet ref;
    Referencia(ref, lista.CdsArticulos);
    Ordenar(ref, kNombre);
    TDataSet& d = lista.CdsArticulos;
    const QString codigo = QStringLiteral("CODIGO");
    ASSERT_TRUE(d.Locate(codigo, {1500}));
    const TBookmark marca = d.GetBookmark();
    // Each change applied to both: a field, the row's code and values.
    struct Cambio {
        int fila;
        const char* campo;
        QVariant valor;  // invalid: delete the row; fila 0: append a row of that code
    } cambios[] = {
        {10, "NOMBRE", QStringLiteral("AAA PRIMERO")},      // moves in the name order
        {11, "NOMBRE", QStringLiteral("Café ☕ Ωmega")},     // a text beyond Latin-1
        {12, "CODIGO_BARRAS", QStringLiteral("7701")},      // one more repeated barcode
        {10, "CODIGO_BARRAS", QStringLiteral("NUEVO-10")},  // the old barcode no longer finds it
        {13, "TARIFA_IVA", -0.0},                           // a double to the bit
        {101, "REFERENCIA", QVariant()},                    // back to null
        {102, "", QVariant()},                              // deleted
        {1001, "", QVariant()},                             // deleted
        {0, "CODIGO", 3000},                                // appended
        {3000, "NOMBRE", QStringLiteral("ñu")},
        {3000, "CODIGO_BARRAS", QStringLiteral("NUEVO-3000")},
    };
    for (TDataSet* ds : {static_cast<TDataSet*>(&d), static_cast<TDataSet*>(&ref)}) {
        ds->SetReadOnly(false);
        for (const Cambio& c : cambios) {
            const QString campo = QString::fromLatin1(c.campo);
            if (c.fila == 0) {
                ds->Append();
                ds->FieldByName(campo).SetValue(c.valor);
                ds->FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(1);
                ds->Post();
                continue;
            }
            ASSERT_TRUE(ds->Locate(codigo, {c.fila})) << c.fila;
            if (campo.isEmpty()) {
                ds->Delete();
                continue;
            }
            ds->Edit();
            ds->FieldByName(campo).SetValue(c.valor);
            ds->Post();
        }
        ds->SetReadOnly(true);
    }
    ASSERT_EQ(ref.IndexName(), QStringLiteral("ORDEN"));
    for (const QString& campo : {kNombre, kBarras, kReferencia}) {
        lista.OrdenarArticulos(campo);
        Ordenar(ref, campo);
        Iguales(d, ref, QStringLiteral("tras los cambios, ") + campo);
    }
    // The code lookups follow the changes.
    for (const QString& b : {QStringLiteral("7701"), QStringLiteral("7702"), QStringLiteral("NUEVO-10"),
                             QStringLiteral("NUEVO-3000"), QStringLiteral("8802")}) {
        EXPECT_EQ(d.Locate(kBarras, {b}), ref.Locate(kBarras, {b})) << b.toStdString();
        EXPECT_EQ(d.FieldByName(codigo).AsInteger(), ref.FieldByName(codigo).AsInteger()) << b.toStdString();
    }
    EXPECT_FALSE(d.Locate(codigo, {102}));
    EXPECT_TRUE(d.Locate(QStringLiteral("CODIGO;SUBCODIGO"), {3000, 1}));
    // A bookmark outlives the changes and the orders.
    d.GotoBookmark(marca);
    EXPECT_EQ(d.FieldByName(codigo).AsInteger(), 1500);
}
