// The product, service and classification imports through the menu, on
// copies of the shared install: the rows each screen refuses and lists, what
// "Guardar" stores or updates, the same rows from every kind of file, a row
// the database refuses while writing, and what another screen keeps.
#include "backoffice/interchange/UntPsImportacionClasificacion.h"
#include "backoffice/interchange/UntPsImportacionProductos.h"
#include "backoffice/interchange/UntPsImportacionServicios.h"
#include "tests/backoffice/interchange/PruebaImportacion.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QToolButton>

namespace {

using prueba::Dato;
using prueba::Esperar;
using prueba::Linea;
using prueba::Valores;
using prueba::VigiaContadores;

QUORVI_ENTORNO(new prueba::EntornoQt);

// A product row that passes every check: code, unit 1, name, classification
// 101 and a reference of its own, with what the case gives on top.
QByteArray Producto(int codigo, Valores valores = {}) {
    // emplace leaves a key that is already there untouched, so what the case passed wins over
    // these defaults. Producto(12, SUBCODIGO 99) keeps 99 and still gets the default name,
    // classification and reference. Assigning with an index instead would erase the case's values.
    valores.emplace("CODIGO", QString::number(codigo));
    valores.emplace("SUBCODIGO", QStringLiteral("1"));
    valores.emplace("NOMBRE", QStringLiteral("PRODUCTO %1").arg(codigo));
    valores.emplace("CLASIFICACION", QStringLiteral("101"));
    // Derived from the code, so rows with different codes do not share a reference unless a case
    // asks for it.
    valores.emplace("REFERENCIA", QStringLiteral("REF-%1").arg(codigo));
    // The import's own layout places the values in the line, so these tests do not repeat column
    // positions.
    return Linea(DisenoImportacionProductos(), valores);
}

// A service row needs just a code and a name to be accepted; a case's values win over both, as in
// Producto.
QByteArray Servicio(int codigo, Valores valores = {}) {
    valores.emplace("CODIGO", QString::number(codigo));
    valores.emplace("NOMBRE", QStringLiteral("SERVICIO %1").arg(codigo));
    return Linea(DisenoImportacionServicios(), valores);
}

// A classification with every account given as digits.
QByteArray Clasificacion(const QString& codigo, Valores valores = {}) {
    // The code is a string here, unlike the products' int, because its length gives the level and
    // one case needs 41 digits.
    valores.emplace("CODIGO", codigo);
    valores.emplace("DESCRIPCION", QStringLiteral("CLASE ") + codigo);
    // All ten accounts are filled because a row without them is refused, as the case sin_cuentas
    // shows. A case that passes its own account keeps it and gets the other nine.
    for (const char* cuenta :
         {"CUENTA_VENTA", "CUENTA_DESCUENTO", "CUENTA_IVA", "CUENTA_CONSUMO", "CUENTA_DEVOLUCION", "CUENTA_VENTA_NIIF",
          "CUENTA_DESCUENTO_NIIF", "CUENTA_IVA_NIIF", "CUENTA_CONSUMO_NIIF", "CUENTA_DEVOLUCION_NIIF"})
        valores.emplace(cuenta, QStringLiteral("413505"));
    return Linea(DisenoImportacionClasificacion(), valores);
}

// Adds to the import fixture the least data that lets a product row pass: a two-level
// classification and one standard unit of measure.
class ImportacionCatalogosTest : public prueba::PruebaImportacion {
protected:
    // The digits of the levels add up, so valid classification codes have 1 or 3 digits: 1 and 101
    // fit and 1011 does not. Code 1 is inserted before its child 101. The unit NIU is the one that
    // the CODE_UNIT cases look for.
    void SetUp() override {
        PruebaImportacion::SetUp();
        // Levels of one and two digits; 1 has the child 101, products hang from 101.
        for (const char* sql : {
                 "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1)",
                 "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (2, 2)",
                 "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('1', 'ALIMENTOS')",
                 "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('101', 'GRANOS')",
                 "INSERT INTO FEL_UNITS_QUANTITY (FUQ_CODE, FUQ_CODE_UNIT, FUQ_DESCRIPCION, FUQ_ACTIVE) "
                 "VALUES (900001, 'NIU', 'unidad', 'S')",
             })
            Ejecutar(QString::fromUtf8(sql));
    }

    // Opens the product import (menu option 1255) with its options set. In the cases below llave 0
    // matches products by code and subcode, 1 by reference and 2 by barcode. Returns null if the
    // screen did not open, so callers assert on it before use.
    TFrmPsImportacionProductos* Productos(int llave = 0, bool actualizar = false, const QStringList& columnas = {}) {
        auto* f = AbrirPantalla<TFrmPsImportacionProductos>(1255);
        if (f) {
            f->SetLlave(static_cast<TLlaveProducto>(llave));
            // A click toggles the box, and the screen comes up with updating off, so one click
            // turns it on. It comes before Marcar because the column boxes belong to the update
            // group, which is hidden until then.
            if (actualizar)
                f->ChkUpdate()->click();
            Marcar(f->CasillasActualizacion(), columnas);
        }
        return f;
    }
};

// Follows one file from reading to the store: six product rows, four of them refused for different
// reasons, and two saved.
TEST_F(ImportacionCatalogosTest, ProductosListaLosRechazadosYGuardaLosDemas) {
    TFrmPsImportacionProductos* f = Productos();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Importación de cartilla de productos");
    EXPECT_EQ(f->ArchivoOmision, u"ImportaCartillaProductos.txt");
    EXPECT_EQ(f->CasillasActualizacion().size(), 26);
    // isVisibleTo asks whether the group would show if the screen were shown, so the answer does
    // not depend on the window being on display at that moment.
    EXPECT_FALSE(prueba::H<QGroupBox>(f, "GrpUpdate")->isVisibleTo(f));
    const QString ruta =
        Archivo("\r\n\r\n" + Producto(10) + Producto(10, {{"REFERENCIA", QStringLiteral("OTRA")}}) +
                Producto(11, {{"TIPO", QStringLiteral("X")}}) + Producto(12, {{"SUBCODIGO", QStringLiteral("99")}}) +
                Producto(13, {{"CLASIFICACION", QStringLiteral("1")}}) + Producto(14));
    Leer(f, ruta);
    const QString errores = Errores(f);
    for (const char* linea : {"Linea No 4: Este registro ya se encuentra en el archivo",
                              "Linea No 5: El valor del campo Tipo no es valido 'X'",
                              "Linea No 6: El Subcodigo no esta creado en la base de datos '99'",
                              "Linea No 7: El código de la Clasificacion tiene subclasificaciones creadas '1'"})
        EXPECT_TRUE(errores.contains(QString::fromUtf8(linea))) << linea << "\n" << errores.toStdString();
    // Counting the prefix proves that no other row was reported, which the four searches above
    // cannot show.
    EXPECT_EQ(errores.count(QStringLiteral("Linea No")), 4) << errores.toStdString();
    // Products 10 (its first row) and 14 remain; refused rows do not enter the data set that
    // Guardar writes.
    EXPECT_EQ(f->CdsImportacion.RecordCount(), 2);
    // The hidden marker stays out of the grid.
    EXPECT_FALSE(f->CdsImportacion.FieldByName(QStringLiteral("EXISTE")).Visible());

    // Moves the main window to another module, so that option 1255 reappearing at the end can be
    // put down to the import screen closing. The assertion below makes sure that it was really
    // gone.
    Principal()->BtnConsultas()->click();
    Esperar();
    ASSERT_FALSE(Principal()->OpcionesArbol().contains(1255));
    // Created before Guardar because it is read afterwards for the counters of this save: two rows
    // added, shown as 2.00, and two steps of the progress bar.
    VigiaContadores vigia;
    Guardar(f);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(vigia.adicionados, u"2.00");
    EXPECT_EQ(vigia.barra, 2);
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO FROM PRODUCTO ORDER BY CODIGO")),
              (QStringList{QStringLiteral("10"), QStringLiteral("14")}));
    // Closing shows the products module again.
    EXPECT_TRUE(Principal()->OpcionesArbol().contains(1255));
}

// Each case: the products in the store before, the screen's options, the
// file's rows, then what PRODUCTO (or the package table) holds after
// "Guardar" and what the error list says.
TEST_F(ImportacionCatalogosTest, CasosDeProductos) {
    // The fields follow the order of use: previas are SQL statements run first, llave, actualizar
    // and casillas go to Productos(), filas is the whole file, and consulta is run after saving
    // and compared with esperado.
    struct Caso {
        const char* nombre;
        QStringList previas;
        int llave;
        bool actualizar;
        QStringList casillas;
        QByteArray filas;
        const char* consulta;
        QStringList esperado;
        // Null means that the list must report no line at all. With a text, that text must appear,
        // and other lines may be refused as well.
        const char* error = nullptr;
    };
    // Filled in two steps: arg(30) replaces both %1, giving code 30 and name VIEJO 30, and then
    // the two-string arg puts the reference in %2 and the barcode in %3. The price starts at 100,
    // so a change to it is easy to see.
    const QString existentes = QStringLiteral(
        "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, REFERENCIA, CODIGO_BARRAS, PRECIO_UNITARIO) "
        "VALUES (%1, 1, 'VIEJO %1', '101', '%2', '%3', 100)");
    // With key 1 the file's code plays no part: row 39 matches products 30 and 31 by R-COMUN and
    // sets both prices to 250.50, while their names stay because that box is not ticked. With key
    // 2, row 65 likewise updates product 64. EXCLUIDO S stores a null rate even though the row
    // gives 19. A package quantity of 0 stores the product without a package row and without an
    // error. Blank flags become N for TIPO and PESABLE and S for ES_PROPIO and FACTURABLE.
    const Caso casos[] = {
        {"banderas_vacias_por_omision",
         {},
         0,
         false,
         {},
         Producto(20),
         "SELECT TIPO || PESABLE || ES_PROPIO || FACTURABLE FROM PRODUCTO WHERE CODIGO = 20",
         {QStringLiteral("NNSS")}},
        {"excluido_sin_tarifa",
         {},
         0,
         false,
         {},
         Producto(21, {{"TARIFA_IVA", QStringLiteral("19")}, {"EXCLUIDO", QStringLiteral("S")}}) +
             Producto(22, {{"TARIFA_IVA", QStringLiteral("19")}, {"EXCLUIDO", QStringLiteral("N")}}),
         "SELECT CODIGO || ':' || COALESCE(CAST(TARIFA_IVA AS VARCHAR(20)), 'NULL') FROM PRODUCTO WHERE CODIGO IN "
         "(21, 22) ORDER BY CODIGO",
         {QStringLiteral("21:NULL"), QStringLiteral("22:19.00")}},
        {"referencia_compartida_actualiza_ambos",
         {existentes.arg(30).arg(QStringLiteral("R-COMUN"), QStringLiteral("B30")),
          existentes.arg(31).arg(QStringLiteral("R-COMUN"), QStringLiteral("B31"))},
         1,
         true,
         {QStringLiteral("PRECIO_UNITARIO")},
         Producto(39, {{"REFERENCIA", QStringLiteral("R-COMUN")},
                       {"PRECIO_UNITARIO", QStringLiteral("250.5")},
                       {"NOMBRE", QStringLiteral("NUEVO")}}),
         "SELECT CODIGO || ' ' || NOMBRE || ' ' || PRECIO_UNITARIO FROM PRODUCTO ORDER BY CODIGO",
         {QStringLiteral("30 VIEJO 30 250.50"), QStringLiteral("31 VIEJO 31 250.50")}},
        {"actualizar_sin_casillas_no_cambia_nada",
         {existentes.arg(32).arg(QStringLiteral("R32"), QStringLiteral("B32"))},
         0,
         true,
         {},
         Producto(32, {{"PRECIO_UNITARIO", QStringLiteral("999")}, {"NOMBRE", QStringLiteral("NUEVO")}}),
         "SELECT CODIGO || ' ' || NOMBRE || ' ' || PRECIO_UNITARIO FROM PRODUCTO ORDER BY CODIGO",
         {QStringLiteral("32 VIEJO 32 100.00")}},
        {"empaque_solo_con_cantidad",
         {},
         0,
         false,
         {},
         Producto(40, {{"UTILIZA_EMPAQUE", QStringLiteral("S")},
                       {"CUE_CODIGO_EMPAQUE", QStringLiteral("2")},
                       {"CUE_CANTIDAD_EMPAQUE", QStringLiteral("0")}}) +
             Producto(41, {{"UTILIZA_EMPAQUE", QStringLiteral("S")},
                           {"CUE_CODIGO_EMPAQUE", QStringLiteral("2")},
                           {"CUE_CANTIDAD_EMPAQUE", QStringLiteral("12")}}),
         "SELECT CUE_CODIGO_ARTICULO || ' ' || CUE_CODIGO_EMPAQUE || ' ' || CAST(CUE_CANTIDAD_EMPAQUE AS INTEGER) "
         "FROM CANTIDADXUNIDAD_EMPAQUE",
         {QStringLiteral("41 2 12")}},
        // Regression: two new rows of one file with one barcode were both stored.
        {"dos_nuevos_con_un_codigo_de_barras",
         {},
         0,
         false,
         {},
         Producto(50, {{"CODIGO_BARRAS", QStringLiteral("7709999")}}) +
             Producto(51, {{"CODIGO_BARRAS", QStringLiteral("7709999")}}),
         "SELECT CODIGO FROM PRODUCTO WHERE CODIGO_BARRAS = '7709999'",
         {QStringLiteral("50")},
         "Linea No 2: El valor del campo código de barras ya esta asignado a otro artículo del archivo '7709999'"},
        // Regression: a product's own unchanged barcode refused its own update.
        {"su_propio_codigo_de_barras",
         {existentes.arg(60).arg(QStringLiteral("R60"), QStringLiteral("7706060"))},
         0,
         true,
         {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("PRECIO_UNITARIO")},
         Producto(60, {{"CODIGO_BARRAS", QStringLiteral("7706060")}, {"PRECIO_UNITARIO", QStringLiteral("70")}}),
         "SELECT CODIGO_BARRAS || ' ' || PRECIO_UNITARIO FROM PRODUCTO WHERE CODIGO = 60",
         {QStringLiteral("7706060 70.00")}},
        {"codigo_de_barras_de_otro_producto_rechaza_la_actualizacion",
         {existentes.arg(61).arg(QStringLiteral("R61"), QStringLiteral("7706161")),
          existentes.arg(62).arg(QStringLiteral("R62"), QStringLiteral("7706262"))},
         0,
         true,
         {QStringLiteral("CODIGO_BARRAS")},
         Producto(61, {{"CODIGO_BARRAS", QStringLiteral("7706262")}}),
         "SELECT CODIGO_BARRAS FROM PRODUCTO WHERE CODIGO = 61",
         {QStringLiteral("7706161")},
         "Linea No 1: El valor del campo código de barras ya esta asignado a un artículo en la base de datos "
         "'7706262'"},
        {"existente_sin_actualizar",
         {existentes.arg(63).arg(QStringLiteral("R63"), QStringLiteral("B63"))},
         0,
         false,
         {},
         Producto(63),
         "SELECT NOMBRE FROM PRODUCTO WHERE CODIGO = 63",
         {QStringLiteral("VIEJO 63")},
         "Linea No 1: El Artículo ya se encuentra creado en la base de datos '63  1'"},
        {"por_codigo_de_barras",
         {existentes.arg(64).arg(QStringLiteral("R64"), QStringLiteral("7706464"))},
         2,
         true,
         {QStringLiteral("MODEL")},
         Producto(65, {{"CODIGO_BARRAS", QStringLiteral("7706464")}, {"MODEL", QStringLiteral("M-2024")}}),
         "SELECT CODIGO || ' ' || MODEL FROM PRODUCTO",
         {QStringLiteral("64 M-2024")}},
        {"codigos_estandar",
         {},
         0,
         false,
         {},
         Producto(66, {{"CODE_UNIT", QStringLiteral("NIU")}, {"PRODUCT_TYPE", QStringLiteral("010")}}) +
             Producto(67, {{"CODE_UNIT", QStringLiteral("XXX")}}) +
             Producto(68, {{"PRODUCT_TYPE", QStringLiteral("002")}}),
         "SELECT CODIGO || ' ' || CODE_UNIT || ' ' || PRODUCT_TYPE FROM PRODUCTO",
         {QStringLiteral("66 NIU 010")},
         "Linea No 2: La Unidad de Medida Estándar no esta creada en la base de datos 'XXX'"},
    };
    // The cases share one database and one fixture, so each pass has to undo what the one before
    // it left.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Package rows go first because they refer to the products deleted next.
        Ejecutar(QStringLiteral("DELETE FROM CANTIDADXUNIDAD_EMPAQUE"));
        Ejecutar(QStringLiteral("DELETE FROM PRODUCTO"));
        for (const QString& sql : c.previas)
            Ejecutar(sql);
        // Messages pile up in the fixture for the whole test; without this a warning from one case
        // would also fail the later ones.
        mensajes_.clear();
        TFrmPsImportacionProductos* f = Productos(c.llave, c.actualizar, c.casillas);
        ASSERT_NE(f, nullptr);
        Leer(f, Archivo(c.filas));
        const QString errores = Errores(f);
        // Saving goes ahead in both branches, so the query at the end also proves that a reported
        // row left the store as it was.
        if (c.error)
            EXPECT_TRUE(errores.contains(QString::fromUtf8(c.error))) << errores.toStdString();
        else
            EXPECT_EQ(errores.count(QStringLiteral("Linea No")), 0) << errores.toStdString();
        Guardar(f);
        // Rows refused while reading belong in the error list; saving the rest must not raise a
        // message about them.
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        // Prices joined with || come back with the column's two decimals, hence 250.50 for a file
        // value of 250.5.
        EXPECT_EQ(Filas(QString::fromUtf8(c.consulta)), c.esperado);
    }
}

// Checks that the barcode cannot be both the key that finds a product and a column to update:
// choosing one undoes the other.
TEST_F(ImportacionCatalogosTest, LaLlaveCodigoDeBarrasYSuCasilla) {
    TFrmPsImportacionProductos* f = Productos(0, true, {QStringLiteral("CODIGO_BARRAS")});
    ASSERT_NE(f, nullptr);
    auto* casilla = prueba::H<QCheckBox>(f, "EdtCODIGO_BARRAS");
    EXPECT_TRUE(prueba::H<QGroupBox>(f, "GrpUpdate")->isVisibleTo(f));
    ASSERT_TRUE(casilla->isChecked());
    // Choosing the barcode as key clears its update box, which was ticked when the screen was
    // opened.
    prueba::H<QRadioButton>(f, "RdbCodigoBarras")->click();
    EXPECT_FALSE(casilla->isChecked());
    // Ticking the box again while the barcode is the key goes the other way: the box stays ticked
    // and the key falls back to code and subcode.
    casilla->click();
    EXPECT_TRUE(casilla->isChecked());
    EXPECT_EQ(f->Llave(), TLlaveProducto::CodigoSubcodigo);
    // Updating was on from the start, so this click turns it off and the group must hide again.
    f->ChkUpdate()->click();
    EXPECT_FALSE(prueba::H<QGroupBox>(f, "GrpUpdate")->isVisibleTo(f));
}

// The same rows read from each kind of file store the same products.
TEST_F(ImportacionCatalogosTest, LasMismasFilasDeCadaClaseDeArchivo) {
    // Filled by the first file, the .txt, and then the yardstick for the .csv, .xls and .xlsx, so
    // the formats are compared with each other and not just with fixed texts.
    QStringList primera;
    for (const char* archivo : {"productos.txt", "productos.csv", "productos.xls", "productos.xlsx"}) {
        SCOPED_TRACE(archivo);
        // Both tables are emptied before each file; otherwise the second one would find its
        // products already stored and have its rows refused, since updating is off.
        Ejecutar(QStringLiteral("DELETE FROM CANTIDADXUNIDAD_EMPAQUE"));
        Ejecutar(QStringLiteral("DELETE FROM PRODUCTO"));
        TFrmPsImportacionProductos* f = Productos();
        ASSERT_NE(f, nullptr);
        Leer(f, Dato(archivo));
        EXPECT_EQ(Errores(f).count(QStringLiteral("Linea No")), 0) << Errores(f).toStdString();
        Guardar(f);
        const QStringList filas =
            Filas(QStringLiteral("SELECT CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, REFERENCIA, TIPO, "
                                 "PRECIO_UNITARIO, PRECIO_UNITARIO1, TARIFA_IVA, PESABLE, TOPE_MINIMO, TOPE_MAXIMO, "
                                 "ES_PROPIO, FACTURABLE, BRAND, CODE_UNIT, PRODUCT_TYPE, UTILIZA_EMPAQUE "
                                 "FROM PRODUCTO ORDER BY CODIGO"));
        // Stops here if the count is wrong, because rows 0 and 2 are indexed below.
        ASSERT_EQ(filas.size(), 3);
        // Of the three products just 502 has a package, with code 2, so this also shows that the
        // other two wrote no package row.
        EXPECT_EQ(Filas(QStringLiteral("SELECT CUE_CODIGO_ARTICULO || ' ' || CUE_CODIGO_EMPAQUE FROM "
                                       "CANTIDADXUNIDAD_EMPAQUE")),
                  QStringList{QStringLiteral("502 2")});
        if (primera.isEmpty()) {
            primera = filas;
            // Filas joins the columns with a bar and writes the price as 2500.5, without the
            // padding that a price joined inside the SQL gets. The comma in the name matters for
            // the .csv, where it must not split the field, and the accents of product 503 check
            // that each format's text is decoded alike.
            EXPECT_EQ(filas[0], QStringLiteral("501|1|ARROZ, BLANCO|101|7700501|REF-501|N|2500.5|0|19|N|"
                                               "1|100|S|S|DIANA|NIU|999|N"));
            EXPECT_TRUE(filas[2].startsWith(QStringLiteral("503|2|CAFÉ NÚÑEZ|101|7700503|"))) << filas[2].toStdString();
        } else {
            EXPECT_EQ(filas, primera);
        }
    }
}

// A row the database refuses while writing (a trigger of the test) shows
// one warning; the rows before and after it are stored.
TEST_F(ImportacionCatalogosTest, UnaFilaQueLaBaseRechazaNoDetieneLasDemas) {
    // The refusal has to come from the database and not from the screen's checks, which would drop
    // the row while reading; a trigger that raises an exception does that.
    Ejecutar(QStringLiteral("CREATE EXCEPTION EXC_PRUEBA_IMPORTACION 'producto vetado'"));
    // Fires for code 71 alone, so 70 and 72 show what happens to the rows on either side of the
    // failure.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER PRODUCTO_PRUEBA_IMPORTACION FOR PRODUCTO ACTIVE BEFORE INSERT POSITION 9 "
                       "AS BEGIN IF (NEW.CODIGO = 71) THEN EXCEPTION EXC_PRUEBA_IMPORTACION; END"));
    TFrmPsImportacionProductos* f = Productos();
    ASSERT_NE(f, nullptr);
    // Row 71 has a package row, written after the product: it goes back with it.
    Leer(f, Archivo(Producto(70) +
                    Producto(71, {{"UTILIZA_EMPAQUE", QStringLiteral("S")},
                                  {"CUE_CODIGO_EMPAQUE", QStringLiteral("2")},
                                  {"CUE_CANTIDAD_EMPAQUE", QStringLiteral("6")}}) +
                    Producto(72)));
    Guardar(f);
    // Exactly one message for the one failed row; the test stops otherwise, because the element is
    // read below.
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    // The fixture records each message as its kind, a bar and the text. The text must carry the
    // database's own exception and end with the code and subcode, so the user can tell which row
    // failed.
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Advertencia | "))) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].contains(QStringLiteral("producto vetado"))) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].endsWith(QStringLiteral(" - El código 71, subcódigo 1 ya existe.")))
        << mensajes_[0].toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO FROM PRODUCTO ORDER BY CODIGO")),
              (QStringList{QStringLiteral("70"), QStringLiteral("72")}));
    // Row 71 is the one row with a package, so any count above 0 would mean that its package was
    // stored without its product.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CANTIDADXUNIDAD_EMPAQUE")), u"0");
}

// Regression: a package row that failed after its product was inserted
// left the product stored without it.
TEST_F(ImportacionCatalogosTest, UnaFilaSeGuardaEnteraONada) {
    // The mirror of the previous test: here the product goes in and its package row is what fails,
    // so the insert already made has to be undone.
    Ejecutar(QStringLiteral("CREATE EXCEPTION EXC_PRUEBA_EMPAQUE 'empaque vetado'"));
    // Refuses every package row without a condition. Product 74 has no package, so it never
    // reaches this trigger and must be stored.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER EMPAQUE_PRUEBA FOR CANTIDADXUNIDAD_EMPAQUE ACTIVE BEFORE INSERT POSITION 9 "
                       "AS BEGIN EXCEPTION EXC_PRUEBA_EMPAQUE; END"));
    TFrmPsImportacionProductos* f = Productos();
    ASSERT_NE(f, nullptr);
    Leer(f, Archivo(Producto(73, {{"UTILIZA_EMPAQUE", QStringLiteral("S")},
                                  {"CUE_CODIGO_EMPAQUE", QStringLiteral("2")},
                                  {"CUE_CANTIDAD_EMPAQUE", QStringLiteral("6")}}) +
                    Producto(74)));
    Guardar(f);
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    // Finding 73 here would mean that the product and its package were not written as one unit.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO FROM PRODUCTO ORDER BY CODIGO")), QStringList{QStringLiteral("74")});
}

// When every row is refused there is nothing left to write, and pressing Guardar must still be
// harmless.
TEST_F(ImportacionCatalogosTest, ArchivoSoloDeRechazadosNoEscribeNada) {
    TFrmPsImportacionProductos* f = Productos();
    ASSERT_NE(f, nullptr);
    // Each row breaks a single rule: an empty name, a classification that does not exist, a
    // negative price and an account with a hyphen. The empty name is passed explicitly, since
    // leaving it out would bring in Producto's default.
    Leer(f, Archivo(Producto(80, {{"NOMBRE", QString()}}) + Producto(81, {{"CLASIFICACION", QStringLiteral("9")}}) +
                    Producto(82, {{"PRECIO_UNITARIO1", QStringLiteral("-1")}}) +
                    Producto(83, {{"CUENTA_IVA", QStringLiteral("24-08")}})));
    const QString errores = Errores(f);
    // The messages use the caption of the field and not its column name: PRECIO_UNITARIO1 is
    // reported as Precio de Venta 2.
    for (const char* linea : {"Linea No 1: El valor del campo Nombre no puede ser vacio ''",
                              "Linea No 2: El código de la Clasificacion no esta creado en la base de datos '9'",
                              "Linea No 3: El valor del campo Precio de Venta 2 no es valido '-1'",
                              "Linea No 4: El valor del campo Cuenta Local IVA no es valido '24-08'"})
        EXPECT_TRUE(errores.contains(QString::fromUtf8(linea))) << linea << "\n" << errores.toStdString();
    EXPECT_TRUE(f->CdsImportacion.IsEmpty());
    Guardar(f);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PRODUCTO")), u"0");
}

// Another screen's pending work survives an import saved and one cancelled.
TEST_F(ImportacionCatalogosTest, OtraPantallaConservaSuTrabajo) {
    Principal();
    // Plays the part of another open screen: a transaction of its own that stays unconfirmed while
    // both imports run.
    TTransaccionPantalla otra(DMGlobal());
    {
        // The inner block ends the query's life before the transaction it uses is confirmed
        // further down.
        fb::Query q(otra.Base(), otra.Transaccion(),
                    QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES (950, 'PENDIENTE', 'PE')"));
        q.ExecQuery();
    }
    TFrmPsImportacionProductos* f = Productos();
    ASSERT_NE(f, nullptr);
    Leer(f, Archivo(Producto(90)));
    Guardar(f);
    // The second import ends by cancelling, after its row has been read, so both ways of closing a
    // screen are tried against the pending insert.
    TFrmPsImportacionServicios* g = AbrirPantalla<TFrmPsImportacionServicios>(1256);
    ASSERT_NE(g, nullptr);
    Leer(g, Archivo(Servicio(91)));
    g->BtBtnCancelar()->click();
    Esperar();
    // Confirmed after both imports are over. Had either of them rolled back the pending insert,
    // there would be nothing to confirm and the count for 950 would be 0.
    otra.Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 950")), u"1");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PRODUCTO WHERE CODIGO = 90")), u"1");
    // Reading a file writes nothing to SERVICIO that outlives a cancel.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SERVICIO WHERE CODIGO = 91")), u"0");
}

// Runs the service import twice on service 5: first without updating, where the row is refused,
// and then with updating on and one column ticked.
TEST_F(ImportacionCatalogosTest, Servicios) {
    Ejecutar(
        QStringLiteral("INSERT INTO SERVICIO (CODIGO, NOMBRE, PRECIO_UNITARIO, TARIFA_IVA, CUENTA_VENTA) "
                       "VALUES (5, 'VIEJO', 100, 19, '4135')"));
    {
        // Declared in a block of its own because this screen is done with once it has saved, and
        // the second half opens another under the same name.
        TFrmPsImportacionServicios* f = AbrirPantalla<TFrmPsImportacionServicios>(1256);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), u"Importacion de cartilla de servicios");
        EXPECT_EQ(f->ArchivoOmision, u"ImportaCartillaServicios.txt");
        EXPECT_EQ(f->CasillasActualizacion().size(), 14);
        EXPECT_EQ(prueba::H<QGroupBox>(f, "RdGrpImportar")->title(), u" Validar existencia del servicio por : ");
        // Service 5 is already stored, 6 has a negative price, and 7 gives a rate of 5 but is
        // marked EXCLUIDO, so it must be stored with a null rate.
        Leer(f, Archivo(Servicio(5) + Servicio(6, {{"PRECIO_UNITARIO", QStringLiteral("-3")}}) +
                        Servicio(7, {{"PRECIO_UNITARIO", QStringLiteral("80")},
                                     {"TARIFA_IVA", QStringLiteral("5")},
                                     {"EXCLUIDO", QStringLiteral("S")}})));
        const QString errores = Errores(f);
        EXPECT_TRUE(
            errores.contains(QStringLiteral("Linea No 1: El Servicio ya se encuentra creado en la base de datos '5'")))
            << errores.toStdString();
        EXPECT_TRUE(
            errores.contains(QStringLiteral("Linea No 2: El valor del campo Precio de Venta no es valido '-3'")))
            << errores.toStdString();
        Guardar(f);
    }
    // Service 5 is unchanged, 6 is missing and 7 is added. The rate comes out as 19.000000 because
    // this column has six decimals, against two in PRODUCTO.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CODIGO || ' ' || NOMBRE || ' ' || CAST(PRECIO_UNITARIO AS INTEGER) || ' ' "
                             "|| COALESCE(CAST(TARIFA_IVA AS VARCHAR(20)), 'NULL') FROM SERVICIO ORDER BY CODIGO")),
        (QStringList{QStringLiteral("5 VIEJO 100 19.000000"), QStringLiteral("7 SERVICIO 7 80 NULL")}));
    // Updating the price only.
    TFrmPsImportacionServicios* f = AbrirPantalla<TFrmPsImportacionServicios>(1256);
    ASSERT_NE(f, nullptr);
    // Turns updating on before the column is ticked, in the same order as Productos().
    f->ChkUpdate()->click();
    Marcar(f->CasillasActualizacion(), {QStringLiteral("PRECIO_UNITARIO")});
    // The row differs from the stored service in four columns while one is ticked, so a column
    // written by mistake would show in the query below.
    Leer(f, Archivo(Servicio(5, {{"NOMBRE", QStringLiteral("NUEVO")},
                                 {"PRECIO_UNITARIO", QStringLiteral("150")},
                                 {"TARIFA_IVA", QStringLiteral("0")},
                                 {"CUENTA_VENTA", QStringLiteral("4170")}})));
    // The same code 5 that was refused in the first half is accepted now, because updating is on.
    EXPECT_EQ(Errores(f).count(QStringLiteral("Linea No")), 0) << Errores(f).toStdString();
    Guardar(f);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The price moves from 100 to 150; the name, the rate of 19 and the account 4135 keep their
    // stored values.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT NOMBRE || ' ' || CAST(PRECIO_UNITARIO AS INTEGER) || ' ' || "
                             "CAST(TARIFA_IVA AS INTEGER) || ' ' || CUENTA_VENTA FROM SERVICIO WHERE CODIGO = 5")),
        QStringList{QStringLiteral("VIEJO 150 19 4135")});
}

// Each case: the file's rows with updating off (or on), what the list says
// and which classifications are stored.
TEST_F(ImportacionCatalogosTest, CasosDeClasificacion) {
    // There is no previas field as in the products' cases: every case starts from the
    // classifications 1 and 101 of SetUp.
    struct Caso {
        const char* nombre;
        bool actualizar;
        QStringList casillas;
        QByteArray filas;
        // Null means that no line may be reported; otherwise this text must be somewhere in the
        // list.
        const char* error;
        const char* consulta;
        QStringList esperado;
    };
    // One digit over the limit of 40, so the length rule is tried right at its edge.
    const QString cuarentaYUno(41, u'1');
    // The row for 301 comes before its parent 3 in the file, yet both are stored, with 3 at level
    // 1 and 301 and 302 at level 2 under parent 3, so the order of the rows does not matter.
    // Accounts take digits alone: 4135-05 and 4135.05 are both refused, and of those three rows
    // only 4 is stored. Code 1011 has four digits while the structure ends at three, so it fits no
    // level. In the last case DESCRIPCION comes in the file but is not ticked, and GRANOS stays.
    const Caso casos[] = {
        {"sin_cuentas",
         false,
         {},
         Linea(DisenoImportacionClasificacion(),
               {{"CODIGO", QStringLiteral("2")}, {"DESCRIPCION", QStringLiteral("X")}}),
         "Linea No 1: El valor del campo CUENTA VENTA no es valido ''",
         "SELECT CODIGO FROM CLASIFICACION ORDER BY 1",
         {QStringLiteral("1"), QStringLiteral("101")}},
        {"cuentas_con_guion_o_punto",
         false,
         {},
         Clasificacion(QStringLiteral("2"), {{"CUENTA_VENTA", QStringLiteral("4135-05")}}) +
             Clasificacion(QStringLiteral("3"), {{"CUENTA_IVA", QStringLiteral("4135.05")}}) +
             Clasificacion(QStringLiteral("4")),
         "Linea No 2: El valor del campo CUENTA IVA no es valido '4135.05'",
         "SELECT CODIGO FROM CLASIFICACION ORDER BY 1",
         {QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("4")}},
        {"codigo_de_41_digitos",
         false,
         {},
         Clasificacion(cuarentaYUno),
         "El código de la clasificación '11111111111111111111111111111111111111111'  'CLASE "
         "11111111111111111111111111111111111111111' es invalido. El código no puede exceder mas de 40 caracteres.",
         "SELECT COUNT(*) FROM CLASIFICACION",
         {QStringLiteral("2")}},
        {"codigo_mas_largo_que_la_estructura_al_actualizar",
         true,
         {},
         Clasificacion(QStringLiteral("1011")),
         "Linea No 1: El código de la clasificación '1011' no referencia a un nivel valido de la estructura actual.",
         "SELECT COUNT(*) FROM CLASIFICACION",
         {QStringLiteral("2")}},
        {"el_padre_antes_que_el_hijo",
         false,
         {},
         Clasificacion(QStringLiteral("301")) + Clasificacion(QStringLiteral("3")) +
             Clasificacion(QStringLiteral("302"), {{"TARIFA_IVA", QStringLiteral("2.5")}}),
         nullptr,
         "SELECT C.CODIGO || ' ' || C.NIVEL || ' ' || COALESCE(S.PADRE, '-') || ' ' || C.TARIFA_IVA FROM "
         "CLASIFICACION C LEFT JOIN SUBCLASIFICACIONES S ON S.CLASIFICACION = C.CODIGO WHERE C.CODIGO STARTING "
         "WITH '3' ORDER BY 1",
         {QStringLiteral("3 1 - 0.00"), QStringLiteral("301 2 3 0.00"), QStringLiteral("302 2 3 2.50")}},
        {"existente_sin_actualizar",
         false,
         {},
         Clasificacion(QStringLiteral("101")),
         "Linea No 1: El codigo ya es utilizado por otra clasificación '101'",
         "SELECT DESCRIPCION FROM CLASIFICACION WHERE CODIGO = '101'",
         {QStringLiteral("GRANOS")}},
        {"actualiza_solo_lo_marcado",
         true,
         {QStringLiteral("TARIFA_IVA"), QStringLiteral("NOM_CAR2")},
         Clasificacion(QStringLiteral("101"), {{"TARIFA_IVA", QStringLiteral("2.5")},
                                               {"NOM_CAR2", QStringLiteral("COLOR")},
                                               {"DESCRIPCION", QStringLiteral("OTRA")}}),
         nullptr,
         "SELECT DESCRIPCION || ' ' || TARIFA_IVA || ' ' || NOM_CAR2 FROM CLASIFICACION WHERE CODIGO = '101'",
         {QStringLiteral("GRANOS 2.50 COLOR")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Children before their parents.
        Ejecutar(QStringLiteral("DELETE FROM CLASIFICACION WHERE CHAR_LENGTH(CODIGO) > 1 AND CODIGO <> '101'"));
        // Clears the one-digit codes that a case added, such as 3 or 4. The statement before it
        // has already removed their children, and 1 and 101 stay for the next case.
        Ejecutar(QStringLiteral("DELETE FROM CLASIFICACION WHERE CODIGO NOT IN ('1', '101')"));
        // Needed because the check after saving compares the whole list, which must hold the
        // message of this case alone.
        mensajes_.clear();
        auto* f = AbrirPantalla<TFrmPsImportacionClasificacion>(1254);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), u"Importación de clasificación");
        EXPECT_EQ(f->CasillasActualizacion().size(), 22);
        // Clicked just for the cases that update, since a click toggles the box and the new screen
        // has it off.
        if (c.actualizar)
            f->ChkUpdate()->click();
        Marcar(f->CasillasActualizacion(), c.casillas);
        Leer(f, Archivo(c.filas));
        const QString errores = Errores(f);
        // A refused row does not stop the flow: Guardar still runs, and the query shows what was
        // stored in spite of it.
        if (c.error)
            EXPECT_TRUE(errores.contains(QString::fromUtf8(c.error))) << errores.toStdString();
        else
            EXPECT_EQ(errores.count(QStringLiteral("Linea No")), 0) << errores.toStdString();
        Guardar(f);
        // Unlike the product import, which must stay silent, this screen reports success after
        // saving, even in the cases where every row was refused.
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Proceso concluido con exito.")});
        EXPECT_EQ(Filas(QString::fromUtf8(c.consulta)), c.esperado);
    }
}

}  // namespace
