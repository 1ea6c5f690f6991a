// The customer and supplier account queries (options 2234, 3233) and the
// notebook payment pickers (2233, 3232) offscreen through the menu on
// copies of the shared install, the clock on 20 June 2024, with the
// notebooks of kCuadernos:
//   MARIA (1001) owes 100 due 10 June and 50 due 15 July in store 1 and paid
//   120 on 12 June, and owes 40 due 25 June in store 2; PEDRO (1002) owes 40
//   from January and 80 from March; ANA (1000) owes 10 due 1 July;
//   the supplier 800100 is owed 500 due 31 May, paid 200, and 300 in store 2;
//   800200 is owed 70 due 1 July.
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/reports/FrmPsConCuaderno.h"
#include "backoffice/reports/FrmPsEntradaAbonoCuaderno.h"
#include "common/DBLista.h"
#include "common/EdicionNumerica.h"
#include "common/QVChComboBox.h"
#include "platform/FirebirdScript.h"
#include "platform/Reloj.h"
#include "printing/ExportacionGrilla.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/reports/AyudasConsulta.h"
#include "tests/support/EntornoQt.h"
#include "till/receivables/FrmPsEstCuadernoAbono.h"
#include "till/tender/FrmPsEstDatosAdicionales.h"
#include "till/tender/FrmPsEstDatosAdicionalesPrincipal.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

// Checks the account queries and payment pickers for customers and suppliers with balances small
// enough to add up by hand. The fixture fixes the clock, loads the notebooks and registers the
// screens, in that order, because default dates and balances depend on the day. The query screens
// keep a party list whose current row feeds the kinds that have a detail, so tests place that
// cursor before running a kind. The last test drives a whole payment by keys through nested modal
// forms, then reads the database to see what was written.
QUORVI_ENTORNO(new prueba::EntornoQt);

// Stores, cities and card entities come before the rows that name their codes. Store 1 leaves
// MARIA at 100 + 50 - 120 = 30. The customers differ on purpose: PEDRO has an empty class and no
// surname, and MARIA has every field that the record card shows. Changing an amount or a date here
// changes the golden files too.
const char kCuadernos[] = R"(
INSERT INTO ALMACEN (CODIGO, DESCRIPCION, IDENTIFICACION) VALUES (2, 'TIENDA NORTE', '900123457');
INSERT INTO CIUDAD (CODIGO, NOMBRE, CIU_CODIGO, CIU_NOMBRE) VALUES ('05001', 'MEDELLIN', '05001', 'MEDELLIN');
INSERT INTO ENTIDAD (CODIGO, DESCRIPCION, TIPO, CLASE_TARJETA) VALUES (3, 'VISA', 'T', 'C');
INSERT INTO CLIENTE (IDENTIFICACION, VERIFICACION, CLASE, NOMBRES, APELLIDOS, DIRECCION, CIUDAD, TELEFONOS,
  FECHA_NACIMIENTO, EMAIL, CODIGO_BARRAS, SEXO, ESTADO_CIVIL, TIPO_CLIENTE, CLASE_DESCUENTO, VALOR_DESCUENTO,
  CAMPOLIBRE1)
  VALUES ('1001', '7', 'O', 'MARIA', 'LOPEZ', 'CALLE 10', '05001', '3001234567', '1980-03-15', 'maria@correo.co',
          '770001', 'F', 'C', 'F', 'P', 5, 'VIP');
INSERT INTO CLIENTE (IDENTIFICACION, CLASE, NOMBRES, SEXO, TIPO_CLIENTE) VALUES ('1002', '', 'PEDRO', 'M', 'F');
INSERT INTO CLIENTE (IDENTIFICACION, CLASE, NOMBRES, APELLIDOS, TIPO_CLIENTE) VALUES ('1000', 'C', 'ANA', 'ROJAS', 'F');
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO,
  CONCEPTO, CAJA, USUARIO, TURNO)
  VALUES (1, '1001', '2024-05-01 09:15:00', '2024-05-01', 'POS-10', '2024-06-10', 100, 0, 'Compra a credito', 1, 2, 1);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO,
  CONCEPTO, CAJA, USUARIO, TURNO)
  VALUES (1, '1001', '2024-06-05 11:00:00', '2024-06-05', 'POS-11', '2024-07-15', 50, 0, 'Compra a credito', 1, 2, 1);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, DEBITO, CREDITO, CONCEPTO,
  USUARIO)
  VALUES (1, '1001', '2024-06-12 16:30:00', '2024-06-12', 'RC-1', 0, 120, 'Abono', 1);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO,
  CONCEPTO)
  VALUES (2, '1001', '2024-06-15 10:00:00', '2024-06-15', 'N-1', '2024-06-25', 40, 0, 'Compra a credito');
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO)
  VALUES (1, '1002', '2024-01-15 10:00:00', '2024-01-15', 'POS-1', '2024-02-15', 40, 0);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO)
  VALUES (1, '1002', '2024-03-10 10:00:00', '2024-03-10', 'POS-5', '2024-04-10', 80, 0);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO)
  VALUES (1, '1000', '2024-06-01 08:00:00', '2024-06-01', 'POS-9', '2024-07-01', 10, 0);
INSERT INTO PROVEEDOR (IDENTIFICACION, VERIFICACION, CLASE, NOMBRE, DIRECCION, CIUDAD, TELEFONOS, FAX, EMAIL, CONTACTO)
  VALUES ('800100', '3', 'N', 'DISTRIBUIDORA ANDINA', 'CARRERA 50', '05001', '6044440000', '6044440001',
          'ventas@andina.co', 'JUAN');
INSERT INTO PROVEEDOR (IDENTIFICACION, NOMBRE) VALUES ('800200', 'LACTEOS DEL VALLE');
INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, FECHA_MOVIMIENTO, USUARIO, FECHA_VENCE, DOCUMENTO_ORIGEN,
  DEBITO, CREDITO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CONCEPTO)
  VALUES (1, '800100', '2024-05-01 09:00:00', '2024-05-01', 2, '2024-05-31', 'EB  00000007', 500, 0, 'FC', '00000123',
          'Factura de compra');
INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, FECHA_MOVIMIENTO, USUARIO, FECHA_VENCE, DOCUMENTO_ORIGEN,
  DEBITO, CREDITO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CONCEPTO)
  VALUES (1, '800100', '2024-06-05 09:00:00', '2024-06-05', 2, '2024-06-05', '', 0, 200, 'CE', '00000001', 'Pago');
INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, FECHA_MOVIMIENTO, USUARIO, FECHA_VENCE, DOCUMENTO_ORIGEN,
  DEBITO, CREDITO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CONCEPTO)
  VALUES (1, '800200', '2024-06-20 09:00:00', '2024-06-20', 2, '2024-07-01', 'EB  00000008', 70, 0, 'FC', '00000124',
          'Factura de compra');
INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, FECHA_MOVIMIENTO, USUARIO, FECHA_VENCE, DOCUMENTO_ORIGEN,
  DEBITO, CREDITO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CONCEPTO)
  VALUES (2, '800100', '2024-06-10 09:00:00', '2024-06-10', 2, '2024-07-10', 'EB  00000009', 300, 0, 'FC', '00000125',
          'Factura de compra');
)";

// Shared by the account queries and the payment pickers; it differs from the inventory fixture in
// working with a fixed day.
class CuentasTerceros : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        // Fixed before any screen is opened. The queries take the month of this day as their
        // period, 1 to 30 June, and the pickers show balances up to the 20th.
        plataforma::FijarReloj(QDateTime(QDate(2024, 6, 20), QTime(10, 0)));
        prueba::CopiaDiariaYaHecha(inst_);
        Guion(kCuadernos);
        RegistrarPantallasBackroom();
    }
    // The clock is released last, so whatever the base class does while tearing down still sees
    // the fixed date.
    void TearDown() override {
        PruebaBackroom::TearDown();
        plataforma::LiberarReloj();
    }
    // Runs the script on a connection of its own, which is gone when the function returns, before
    // any screen reads the data.
    void Guion(const char* texto) {
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        fb::Script(db).Ejecutar(QString::fromUtf8(texto));
    }
    // The stores checked (by their place in the list) and a kind run.
    static void Marcar(TFrmPsConCuaderno* f, const QList<int>& marcados) {
        // The list holds positions from 0 and not store codes, so {0, 1} means stores 1 and 2.
        // Every item is set one way or the other, which clears the marks of an earlier call; an
        // empty list unchecks them all.
        for (int i = 0; i < int(f->CbAlmacen()->Items().size()); ++i)
            f->CbAlmacen()->MarcarItem(i, marcados.contains(i));
    }
    // The shown text of a column in the data row whose key column shows clave.
    static QString Celda(TModeloConsulta& m, const char* clave, const QString& valor, const char* campo) {
        const QStringList claves = prueba::TextosColumna(m, clave);
        const int fila = int(claves.indexOf(valor));
        // A missing row gives a text that names the key, so the comparison fails with a readable
        // message rather than with an empty value.
        if (fila < 0)
            return QStringLiteral("<sin fila %1>").arg(valor);
        return prueba::TextosColumna(m, campo).value(fila);
    }
    // Returns an empty string when the files are equal and otherwise a message with the text that
    // was written, so comparing the result with QString() prints the difference. A file that
    // cannot be opened also counts as a failure.
    static QString Golden(const QString& archivo, const char* nombre) {
        QFile escrito(archivo), esperado(QStringLiteral(ESPERADO_DIR "/") + QLatin1String(nombre));
        if (!escrito.open(QIODevice::ReadOnly) || !esperado.open(QIODevice::ReadOnly))
            return QStringLiteral("no se pudo leer ") + QLatin1String(nombre);
        const QString a = QString::fromLatin1(escrito.readAll()), b = QString::fromLatin1(esperado.readAll());
        return a == b ? QString() : QStringLiteral("%1 difiere:\n%2").arg(QLatin1String(nombre), a);
    }
};

// ---- The account queries --------------------------------------------------------

TEST_F(CuentasTerceros, AbreConElMesYElPrimerAlmacenYConsulta) {
    auto* f = AbrirPantalla<TFrmPsConCuaderno>(2234);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(f->windowTitle(), u"Consulta de clientes");
    // The first and last day of the month of the fixed clock.
    EXPECT_EQ(f->CxFechaInicio()->date(), QDate(2024, 6, 1));
    EXPECT_EQ(f->CxFechaFinal()->date(), QDate(2024, 6, 30));
    EXPECT_EQ(f->CbAlmacen()->Items(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The checked items are given by position, so "0" is the first store, whose code is 1.
    EXPECT_EQ(f->CbAlmacen()->ItemsMarcados(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(f->DxTvConsultas()->topLevelItem(0)->text(0), u"Clientes");
    EXPECT_EQ(f->DxTvConsultas()->topLevelItem(0)->childCount(), 6);
    // Opening the screen already runs the general kind; nothing was pressed.
    EXPECT_TRUE(f->Consultado());
    EXPECT_EQ(f->TipoActual(), kEstadoGeneral);
    TModeloConsulta& m = f->Modelo(kEstadoGeneral);
    // The ageing: 120 paid against 100 overdue leaves 30 of the 50 not yet due.
    EXPECT_EQ(Celda(m, "IDENTIFICACION", QStringLiteral("1001"), "VENCIDO"), u"0.00");
    // The payment covers the older debt first: 120 - 100 = 20 is left over, and 50 - 20 = 30
    // remains, due on 15 July.
    EXPECT_EQ(Celda(m, "IDENTIFICACION", QStringLiteral("1001"), "NO_VENCIDO"), u"30.00");
    EXPECT_EQ(Celda(m, "IDENTIFICACION", QStringLiteral("1001"), "SALDO"), u"30.00");
    // Both of PEDRO's debts, 40 + 80, were due before 30 June.
    EXPECT_EQ(Celda(m, "IDENTIFICACION", QStringLiteral("1002"), "VENCIDO"), u"120.00");
    // The title carries the final date of the period, so it has to follow when that date changes.
    EXPECT_EQ(m.headerData(m.ColumnaDeCampo(QStringLiteral("SALDO")), Qt::Horizontal).toString(),
              u"SALDO A 30/JUN/2024");
    EXPECT_EQ(m.headerData(m.ColumnaDeCampo(QStringLiteral("SALDO")), Qt::Horizontal, RolBanda).toString(), u"Valores");
    // The column exists for customers but starts hidden; for suppliers the field is missing
    // altogether.
    EXPECT_FALSE(m.ColumnaVisible(m.ColumnaDeCampo(QStringLiteral("CAMPOLIBRE1"))));
    // 30 of MARIA, 120 of PEDRO and 10 of ANA.
    EXPECT_EQ(m.TextoPie(QStringLiteral("SALDO")), u"160.00");
    // The general kind has no detail, so the lower grid is hidden.
    EXPECT_FALSE(f->GrillaDetalle()->isVisibleTo(f));
    prueba::CapturarConsulta(f->window(), "cuaderno_clientes");
}

TEST_F(CuentasTerceros, SinAlmacenesAvisaYSeCierra) {
    for (int opcion : {2234, 3233}) {
        SCOPED_TRACE(opcion);
        mensajes_.clear();
        TFrmPsPrincipal* p = Principal();
        ASSERT_NE(p, nullptr);
        // Negative codes take the stores out of the list without deleting rows. The update at the
        // end of the pass turns them back, so that the second option starts from the same data.
        Ejecutar(QStringLiteral("UPDATE ALMACEN SET CODIGO = -CODIGO WHERE CODIGO > 0"));
        // The screen is opened directly through AbrirOpcion here, because a null result is
        // expected; the global option therefore has to be set by hand first.
        OpcionSeleccionada = opcion;
        // Held in a QPointer because the screen closes itself while opening, and a raw pointer
        // could be left dangling.
        QPointer<QWidget> w = p->AbrirOpcion(opcion);
        prueba::Esperar();
        EXPECT_EQ(mensajes_,
                  QStringList{QStringLiteral("Información | No posee almacenes. Por favor revise la cartilla")});
        EXPECT_TRUE(w.isNull());
        Ejecutar(QStringLiteral("UPDATE ALMACEN SET CODIGO = -CODIGO WHERE CODIGO < 0"));
    }
}

// Each kind shows its grid, and a second store adds its movements to every kind.
TEST_F(CuentasTerceros, CadaTipoYUnSegundoAlmacen) {
    auto* f = AbrirPantalla<TFrmPsConCuaderno>(2234);
    ASSERT_NE(f, nullptr);
    f->show();
    prueba::Esperar();
    // MARIA is the party list's current row for the kinds with a detail.
    datos::TClientDataSet& t = f->Consulta().QryTerceros;
    // Locate moves the data set's cursor, and the next line puts the grid's current row on the
    // same record so that the two agree. The kinds share this party list, so MARIA stays current
    // when another kind is run.
    ASSERT_TRUE(t.Locate(QStringLiteral("IDENTIFICACION"), {QStringLiteral("1001")}));
    f->Grilla(kEstadoCuenta)->setCurrentIndex(f->Modelo(kEstadoCuenta).index(t.FilaActual(), 0));
    struct Caso {
        int tipo;
        const char* campo;
        // For the kinds with a detail the row of the party is not in the model that is read, so
        // they use the footer.
        const char* clave;  // the row whose value is read (empty: the footer)
        const char* uno;
        const char* dos;
    };
    // Worked for June. General: 30, plus 40 in store 2, gives 70. Detailed and account: MARIA's
    // 50, then 90. Movements: her 50 plus ANA's 10 gives 60, then 100. The summary by periods
    // starts in January, so May's 100 counts as well: 150, then 190. The account kind writes its
    // footer with a currency sign.
    const Caso casos[] = {
        {kEstadoGeneral, "SALDO", "1001", "30.00", "70.00"},  {kEstadoDetallado, "DEBITO", "1001", "50.00", "90.00"},
        {kEstadoCuenta, "DEBITO", "", "$50.00", "$90.00"},    {kMovimientos, "DEBITO", "", "60.00", "100.00"},
        {kResumenPeriodos, "DEBITO", "", "150.00", "190.00"},
    };
    // The first pass checks store 1 and the second both stores, which selects the column uno or
    // dos below.
    for (const QList<int>& almacenes : {QList<int>{0}, QList<int>{0, 1}}) {
        Marcar(f, almacenes);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.tipo);
            f->EjecutarConsulta(c.tipo);
            EXPECT_EQ(f->TipoActual(), c.tipo);
            // The stacked widget has to show the grid of the kind that was run, not just record
            // its number.
            EXPECT_EQ(f->CxGridConsulta()->currentWidget(), f->Grilla(c.tipo));
            // A kind with a detail keeps its figures in the detail model, while its main model is
            // the party list; the other kinds have their figures in the main model.
            TModeloConsulta& m = ConDetalleTercero(c.tipo) ? *f->ModeloDetalle(c.tipo) : f->Modelo(c.tipo);
            EXPECT_EQ(f->GrillaDetalle()->isVisibleTo(f), ConDetalleTercero(c.tipo));
            const QString esperado = QLatin1String(almacenes.size() == 1 ? c.uno : c.dos);
            // Tests the first character: an empty key means that the footer is read.
            if (*c.clave)
                EXPECT_EQ(Celda(m, "IDENTIFICACION", QLatin1String(c.clave), c.campo), esperado);
            else
                EXPECT_EQ(m.TextoPie(QLatin1String(c.campo)), esperado);
        }
    }
    // Regression: with no store checked the procedures were given "-1", which
    // their list check refuses; now every balance is 0 and nothing moves.
    Marcar(f, {});
    f->EjecutarConsulta(kEstadoGeneral);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(f->Modelo(kEstadoGeneral).TextoPie(QStringLiteral("SALDO")), u"0.00");
    f->EjecutarConsulta(kMovimientos);
    // With no store there is not a single movement, so the list is empty and not filled with
    // zeros.
    EXPECT_EQ(f->Consulta().QryMovimiento.RecordCount(), 0);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(CuentasTerceros, ResumenDesdeEneroYLaHojaDeVida) {
    auto* f = AbrirPantalla<TFrmPsConCuaderno>(2234);
    ASSERT_NE(f, nullptr);
    f->show();
    prueba::Esperar();
    datos::TClientDataSet& t = f->Consulta().QryTerceros;
    ASSERT_TRUE(t.Locate(QStringLiteral("IDENTIFICACION"), {QStringLiteral("1002")}));
    // Puts PEDRO's row in the grid of the kind that is about to run, on the same record as the
    // data set.
    f->Grilla(kResumenPeriodos)->setCurrentIndex(f->Modelo(kResumenPeriodos).index(t.FilaActual(), 0));
    // Starts in March, yet the summary below begins in January: it goes back to the start of the
    // year so that the running balance is complete.
    f->CxFechaInicio()->setDate(QDate(2024, 3, 1));
    // A click on the node runs its kind and gives the grid the focus.
    f->MostrarPanel(true);
    // The panel is opened before this, because the tree has to be on view for the node to have a
    // rectangle that can be clicked.
    QTreeWidgetItem* nodo = f->Nodo(kResumenPeriodos);
    ASSERT_NE(nodo, nullptr);
    QTreeWidget* arbol = f->DxTvConsultas();
    // Sent to the viewport, since that is the widget that receives the mouse in an item view and
    // visualItemRect is measured in its coordinates.
    QTest::mouseClick(arbol->viewport(), Qt::LeftButton, {}, arbol->visualItemRect(nodo).center());
    prueba::Esperar();
    EXPECT_EQ(f->TipoActual(), kResumenPeriodos);
    TModeloConsulta& r = *f->ModeloDetalle(kResumenPeriodos);
    // February has no movement and gets no row.
    EXPECT_EQ(prueba::TextosColumna(r, "PERIODO"),
              (QStringList{QStringLiteral("Enero de 2024"), QStringLiteral("Marzo de 2024")}));
    // The balance runs on from one period to the next: 40, then 40 + 80 = 120.
    EXPECT_EQ(prueba::TextosColumna(r, "SALDO_FINAL"),
              (QStringList{QStringLiteral("40.00"), QStringLiteral("120.00")}));

    // The record card: PEDRO's empty class is "Cédula", MARIA's "O" is "Otro".
    f->EjecutarConsulta(kHojaVida);
    // The reference stays in use after the party changes below; the same model is filled again
    // with MARIA's card.
    TModeloConsulta& h = *f->ModeloDetalle(kHojaVida);
    EXPECT_EQ(Celda(h, "CAMPO", QStringLiteral("CLASE IDENTIFICACIÓN"), "VALOR"), u"Cédula");
    EXPECT_EQ(Celda(h, "CAMPO", QStringLiteral("SEXO"), "VALOR"), u"Masculino");
    // Changing the current party is enough to refresh the card; the kind is not run a second time.
    ASSERT_TRUE(t.Locate(QStringLiteral("IDENTIFICACION"), {QStringLiteral("1001")}));
    f->Grilla(kHojaVida)->setCurrentIndex(f->Modelo(kHojaVida).index(t.FilaActual(), 0));
    prueba::Esperar();
    // The stored codes have to come out as texts: O, F, C and P become words, city 05001 becomes
    // its name, and the date is written day first.
    const std::pair<const char*, const char*> tarjeta[] = {{"CLASE IDENTIFICACIÓN", "Otro"},
                                                           {"NOMBRES/RAZON SOCIAL", "MARIA"},
                                                           {"CIUDAD", "MEDELLIN"},
                                                           {"FECHA NACIMIENTO", "15/03/1980"},
                                                           {"SEXO", "Femenino"},
                                                           {"ESTADO CIVIL", "Casado"},
                                                           {"CLASE DESCUENTO", "Porcentaje"},
                                                           {"VALOR/TARIFA DESCUENTO", "5.00"}};
    for (const auto& [campo, valor] : tarjeta)
        EXPECT_EQ(Celda(h, "CAMPO", QString::fromUtf8(campo), "VALOR"), QString::fromUtf8(valor)) << campo;
    prueba::CapturarConsulta(f->window(), "cuaderno_hoja_vida");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(CuentasTerceros, LaTarjetaYSusTextos) {
    struct Caso {
        const char* codigo;
        const char* texto;
    };
    // The last two rows are the fallback: an unknown code such as A and an empty one both read
    // "Cédula".
    const Caso clases[] = {{"C", "Cédula de ciudadanía"},
                           {"E", "Tarjeta de extranjería"},
                           {"F", "Documento de identificación extranjero"},
                           {"N", "NIT"},
                           {"O", "Otro"},
                           {"P", "Pasaporte"},
                           {"R", "Registro civil"},
                           {"S", "NIT de otro país"},
                           {"T", "Tarjeta de identidad"},
                           {"X", "Cédula de extranjería"},
                           {"A", "Cédula"},
                           {"", "Cédula"}};
    for (const Caso& c : clases)
        EXPECT_EQ(TextoClaseIdentificacion(QLatin1String(c.codigo)), QString::fromUtf8(c.texto)) << c.codigo;
    EXPECT_EQ(TextoClaseDescuento(QStringLiteral("V")), u"Valor");
    // No class of discount has a text of its own, "Ninguno".
    EXPECT_EQ(TextoClaseDescuento(QString()), u"Ninguno");
    EXPECT_EQ(TextoSexo(QStringLiteral("F")), u"Femenino");
    EXPECT_EQ(TextoEstadoCivil(QStringLiteral("U")), u"Unión Libre");
    EXPECT_EQ(TextoEstadoCivil(QStringLiteral("D")), u"Divorciado");
    // For the marital status an unknown code gives an empty text, unlike the identification class,
    // which falls back to a default.
    EXPECT_EQ(TextoEstadoCivil(QStringLiteral("X")), QString());
}

// Each kind's text export against its golden file (June, store 1, MARIA's detail).
TEST_F(CuentasTerceros, ExportacionDeCadaTipo) {
    auto* f = AbrirPantalla<TFrmPsConCuaderno>(2234);
    ASSERT_NE(f, nullptr);
    datos::TClientDataSet& t = f->Consulta().QryTerceros;
    ASSERT_TRUE(t.Locate(QStringLiteral("IDENTIFICACION"), {QStringLiteral("1001")}));
    // One placement is enough for the whole loop, because the kinds with a detail read the same
    // party list.
    f->Grilla(kEstadoCuenta)->setCurrentIndex(f->Modelo(kEstadoCuenta).index(t.FilaActual(), 0));
    // Relies on the kinds being consecutive numbers from kEstadoGeneral to kHojaVida. The number
    // is also part of the golden file's name, so renumbering the constants means renaming those
    // files.
    for (int tipo = kEstadoGeneral; tipo <= kHojaVida; ++tipo) {
        SCOPED_TRACE(tipo);
        f->EjecutarConsulta(tipo);
        const QString archivo = carpeta_ + QStringLiteral("/tipo%1.txt").arg(tipo);
        // The cast gives both branches of the conditional a common pointer type. Kinds with a
        // detail export the lower grid, where their figures are.
        ExportarModelo(OrigenDeGrilla(ConDetalleTercero(tipo) ? static_cast<QAbstractItemView*>(f->GrillaDetalle())
                                                              : f->Grilla(tipo)),
                       FormatoExportacion::Texto, archivo);
        const QString nombre = QStringLiteral("cuaderno_clientes_%1.txt").arg(tipo);
        // Golden answers with an empty string when the files agree; otherwise the failure shows
        // the text that was exported.
        EXPECT_EQ(Golden(archivo, nombre.toLatin1().constData()), QString());
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(CuentasTerceros, ProveedoresAlDiaSiguienteYSuMovimiento) {
    auto* f = AbrirPantalla<TFrmPsConCuadernoProv>(3233);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(f->windowTitle(), u"Consulta Proveedores");
    EXPECT_EQ(f->DxTvConsultas()->topLevelItem(0)->text(0), u"Proveedores");
    TModeloConsulta& m = f->Modelo(kEstadoGeneral);
    // Read at the day after "Hasta": 70 due on 1 July is overdue for the suppliers.
    EXPECT_EQ(Celda(m, "IDENTIFICACION", QStringLiteral("800200"), "VENCIDO"), u"70.00");
    // Store 1 alone: 500 - 200 = 300. The 300 owed in store 2 is a separate debt, and counting it
    // would give 600.
    EXPECT_EQ(Celda(m, "IDENTIFICACION", QStringLiteral("800100"), "SALDO"), u"300.00");
    // ColumnaDeCampo gives -1 for a field that the grid does not have. For customers the same
    // field exists and is merely hidden.
    EXPECT_EQ(m.ColumnaDeCampo(QStringLiteral("CAMPOLIBRE1")), -1);
    f->EjecutarConsulta(kMovimientos);
    prueba::CapturarConsulta(f->window(), "cuaderno_proveedores");
    TModeloConsulta& mv = f->Modelo(kMovimientos);
    // The document joins the type and the number, 'CE' and '00000001'. The invoice of 1 May is
    // outside the period and the one of store 2 is not checked, so two rows remain.
    EXPECT_EQ(prueba::TextosColumna(mv, "DOCUMENTO"),
              (QStringList{QStringLiteral("CE00000001"), QStringLiteral("FC00000124")}));
    // A payment voucher has no due date.
    EXPECT_EQ(prueba::TextosColumna(mv, "FECHA_VENCE").value(0), QString());
    // The time is taken from the full timestamp in FECHA, 09:00:00 for the voucher.
    EXPECT_EQ(prueba::TextosColumna(mv, "HORA").value(0), u"09:00:00");
    // The detail has a popup of its own.
    f->EjecutarConsulta(kEstadoCuenta);
    // Checked first because the loop below goes through its actions.
    ASSERT_NE(f->PumDetalle(), nullptr);
    QStringList textos;
    for (QAction* a : f->PumDetalle()->actions())
        textos << a->text();
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Vista preliminar"), QStringLiteral("Vista preliminar color"),
                                   QStringLiteral("Guardar como"), QStringLiteral("Imprimir")}));
    QStringList principal;
    for (QAction* a : f->PumConsulta()->actions())
        principal << a->text();
    // The main popup has two entries more than the detail's: the saved configurations and the
    // expansion of groups.
    EXPECT_EQ(principal, (QStringList{QStringLiteral("Vista preliminar"), QStringLiteral("Vista preliminar color"),
                                      QStringLiteral("Guardar como"), QStringLiteral("Imprimir"),
                                      QStringLiteral("Configuración ..."), QStringLiteral("Expandir grupos")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(CuentasTerceros, EnterPasaDeAlmacenADesdeAHastaAConsultarYEscapeCierra) {
    auto* f = AbrirPantalla<TFrmPsConCuaderno>(2234);
    ASSERT_NE(f, nullptr);
    f->show();
    f->MostrarPanel(true);
    // Without an active window hasFocus() stays false, so the checks on the focus would fail
    // offscreen even with the right order. The panel is opened first because a hidden field cannot
    // take the focus.
    QApplication::setActiveWindow(f->window());
    prueba::Esperar();
    f->CbAlmacen()->setFocus();
    // Each Return goes to the field that should have the focus at that point, so the first wrong
    // step fails on its own line.
    QTest::keyClick(f->CbAlmacen(), Qt::Key_Return);
    EXPECT_TRUE(f->CxFechaInicio()->hasFocus());
    QTest::keyClick(f->CxFechaInicio(), Qt::Key_Return);
    EXPECT_TRUE(f->CxFechaFinal()->hasFocus());
    QTest::keyClick(f->CxFechaFinal(), Qt::Key_Return);
    EXPECT_TRUE(f->CxBtnConsultar()->hasFocus());
    QPointer<QWidget> w = f;
    // Sent to the grid this time, so Escape has to close the screen from there and not just from
    // the fields of the panel.
    QTest::keyClick(f->Grilla(kEstadoGeneral), Qt::Key_Escape);
    prueba::Esperar();
    EXPECT_TRUE(w.isNull());
}

// ---- The payment pickers ---------------------------------------------------------

TEST_F(CuentasTerceros, SinCuadernoElSelectorAvisaYSeCierra) {
    // With both notebooks empty nobody owes anything, though the customers and suppliers
    // themselves remain.
    Ejecutar(QStringLiteral("DELETE FROM CUADERNO_CLIENTES"));
    Ejecutar(QStringLiteral("DELETE FROM CUADERNO_PROVEEDORES"));
    // The expected texts are the constants that the screens share with the test, so their wording
    // is not checked here, just which one appears.
    const std::pair<int, QString> casos[] = {{2233, kMensajeSinCreditosClientes},
                                             {3232, kMensajeSinProveedoresRecaudo}};
    for (const auto& [opcion, mensaje] : casos) {
        SCOPED_TRACE(opcion);
        mensajes_.clear();
        TFrmPsPrincipal* p = Principal();
        ASSERT_NE(p, nullptr);
        // Same steps as in the test without stores: the option is set by hand and the screen is
        // held in a QPointer, because it closes while opening.
        OpcionSeleccionada = opcion;
        QPointer<QWidget> w = p->AbrirOpcion(opcion);
        prueba::Esperar();
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + mensaje});
        EXPECT_TRUE(w.isNull());
    }
}

TEST_F(CuentasTerceros, ListasDeLosSelectores) {
    auto* c = AbrirPantalla<TFrmPsEntradaAbonoCuaderno>(2233);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle(), u"Recaudo clientes");
    datos::TClientDataSet& t = c->Terceros();
    QStringList filas;
    // Walks the data set itself, so the result also proves the order, which is by name.
    // DisplayText takes the balance as shown, with its two decimals.
    for (t.First(); !t.Eof(); t.Next())
        filas << t.FieldByName(QStringLiteral("NOMBRE_COMPLETO")).AsString() + u'|' +
                     t.FieldByName(QStringLiteral("SALDO")).DisplayText();
    // Store 1 only, up to today: MARIA's 40 of store 2 is not there.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("ANA ROJAS|10.00"), QStringLiteral("MARIA LOPEZ|30.00"),
                                  QStringLiteral("PEDRO|120.00")}));
    // The title shows the day of the fixed clock and not the end of the month, as the account
    // query does.
    EXPECT_EQ(c->Grid()->model()->headerData(2, Qt::Horizontal).toString(), u"SALDO A 20/JUN/2024");
    prueba::CapturarConsulta(c->window(), "abono_clientes");
    auto* p = AbrirPantalla<TFrmPsEntradaAbonoCuadernoP>(3232);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"Elija el proveedor a recaudar con enter");
    datos::TClientDataSet& pr = p->Terceros();
    // The cursor is put on the first record because the check is about the order: 800100 with 300
    // comes before 800200 with 70.
    pr.First();
    EXPECT_EQ(pr.FieldByName(QStringLiteral("IDENTIFICACION")).AsString(), u"800100");  // the highest balance first
    EXPECT_EQ(p->Grid()->model()->headerData(0, Qt::Horizontal).toString(), u"RAZON SOCIAL");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// A customer pays 60 in cash and 40 by credit card through the till's form,
// driven by its keys; the payment commits nothing another screen left pending.
TEST_F(CuentasTerceros, AbonoDeClienteEnEfectivoYTarjeta) {
    auto* c = AbrirPantalla<TFrmPsEntradaAbonoCuaderno>(2233);
    ASSERT_NE(c, nullptr);
    c->show();
    prueba::Esperar();
    // Another screen's pending work on the store.
    TTransaccionPantalla otra(DMGlobal());
    {
        // The insert stays uncommitted in a transaction of its own. The inner block ends the query
        // before the payment begins, while the transaction stays open.
        fb::Query q(otra.Base(), otra.Transaccion(),
                    QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('9999', 'PENDIENTE')"));
        q.ExecQuery();
    }
    datos::TClientDataSet& t = c->Terceros();
    ASSERT_TRUE(t.Locate(QStringLiteral("IDENTIFICACION"), {QStringLiteral("1001")}));
    // The answer has to be prepared now, because the dialogs run inside the key press further down
    // and the test cannot step in between.
    Responder(QStringLiteral("&No"));
    // These record that the callbacks ran. If a form did not open, the checks inside its lambda
    // would be skipped without a failure.
    bool mostrado = false, dividido = false;
    int detalles = 0;
    // The handlers are nested like the forms. Each has to be set up before the key or the change
    // of focus that opens its form, since that call does not return until the form closes.
    prueba::EnModalDe<TFrmPsEstCuadernoAbono>([&](TFrmPsEstCuadernoAbono* a) {
        mostrado = true;
        QApplication::setActiveWindow(a);
        prueba::Esperar();
        EXPECT_EQ(a->Abono().Modo, u'A');
        EXPECT_EQ(a->Abono().Tercero, u'C');
        EXPECT_EQ(a->Abono().Identificacion, u"1001");
        EXPECT_EQ(a->Abono().Formato, 1003);
        EXPECT_EQ(a->Abono().Linea, -2);
        // The form works in the transaction of the picker's own data module, not in the one left
        // pending above; that is what keeps the other screen's row out of the commit.
        EXPECT_EQ(a->Transaccion, &c->Datos()->Transaccion());
        // The amounts go in by key so that the fields' own handlers run. Field 1 ends up as
        // payment mode 1 and field 3 as mode 3 in the rows read at the end.
        a->Valor(1)->setFocus();
        QTest::keyClicks(a->Valor(1), QStringLiteral("60"));
        a->Valor(3)->setFocus();
        QTest::keyClicks(a->Valor(3), QStringLiteral("40"));
        prueba::CapturarConsulta(a, "abono_cuaderno");
        // Leaving the card's amount opens the split, and its Enter the card's details.
        prueba::EnModalDe<TFrmPsEstDatosAdicionalesPrincipal>([&](TFrmPsEstDatosAdicionalesPrincipal* d) {
            dividido = true;
            QApplication::setActiveWindow(d);
            prueba::Esperar();
            prueba::EnModalDe<TFrmPsEstDatosAdicionales>([&](TFrmPsEstDatosAdicionales* e) {
                // A counter and not a flag, so that details asked for twice would be noticed.
                ++detalles;
                QApplication::setActiveWindow(e);
                // Enter accepts the rows one by one as they stand. The form may close before the
                // fifth, and then no more keys are sent to it.
                for (int fila = 1; fila <= 5 && e->isVisible(); ++fila)
                    QTest::keyClick(e->ControlFila(fila), Qt::Key_Return);
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The details form took the activation, so it is given back before the focus is asked
            // for again.
            QApplication::setActiveWindow(d);
            prueba::Esperar();
            // The split may already have closed by itself; the second Enter is for the case in
            // which it is still open.
            if (d->isVisible())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        // Taking the focus away from the card's amount is what opens the split, so the handler
        // above runs during this step.
        a->Valor(4)->setFocus();
        prueba::Esperar();
        QApplication::setActiveWindow(a);
        a->Valor(5)->setFocus();
        prueba::Esperar();
        // The last key that the form receives; the payment is finished from here.
        QTest::keyClick(a->Valor(5), Qt::Key_Down);
    });
    // Enter on the grid opens the payment form for the current customer. The whole exchange above
    // takes place inside this call.
    QTest::keyClick(c->Grid(), Qt::Key_Return);
    prueba::Esperar();
    EXPECT_TRUE(mostrado);
    EXPECT_TRUE(dividido);
    EXPECT_EQ(detalles, 1);
    // last() needs at least one message, so the test stops here if none came.
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.last().contains(QStringLiteral("Abono a cliente fue efectuado con exito.")))
        << mensajes_.join(u'\n').toStdString();
    // One credit for the whole payment, 60 + 40 = 100. The prefix with its two spaces leaves out
    // the seeded 'RC-1', so the new row is found alone.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CLIENTE || '|' || TRIM(DOCUMENTO) || '|' || CAST(CREDITO AS INTEGER) FROM "
                                   "CUADERNO_CLIENTES WHERE DOCUMENTO STARTING WITH 'RC  '")),
              QStringList{QStringLiteral("1001|RC  00000001|100")});
    // Two rows under the same document: cash without an entity, read as 0 by COALESCE, and the
    // card with entity 3, the VISA of the script.
    EXPECT_EQ(Filas(QStringLiteral("SELECT MODALIDAD_PAGO || '|' || CAST(VALOR AS INTEGER) || '|' || "
                                   "COALESCE(ENTIDAD, 0) FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA = "
                                   "'RC  00000001' ORDER BY MODALIDAD_PAGO")),
              (QStringList{QStringLiteral("1|60|0"), QStringLiteral("3|40|3")}));
    // The list comes back with the cursor on the customer just paid, his balance down.
    ASSERT_TRUE(t.Active());
    EXPECT_EQ(t.FieldByName(QStringLiteral("IDENTIFICACION")).AsString(), u"1001");
    // MARIA comes after ANA in the list, so her row is not 0. A list merely reopened on its first
    // record would not pass.
    EXPECT_NE(t.FilaActual(), 0);
    // 30 owed less the 100 paid leaves -70, a balance in the customer's favour.
    EXPECT_EQ(t.FieldByName(QStringLiteral("SALDO")).DisplayText(), u"-70.00");
    // The other screen's row was not committed with the payment.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE WHERE IDENTIFICACION = '9999'")), u"0");
    // The pending insert is undone after the count, since undoing it earlier would make the check
    // pass in any case.
    otra.Deshacer();
}

}  // namespace
