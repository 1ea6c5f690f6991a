// The back office's global data module on a copy of the shared install:
// its creation, the rules of new rows, the translated post errors, the users'
// passwords, its small services and the screens' own transactions.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/core/UntPsDmglobal.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Registro.h"
#include "platform/ZvqEncripta/ClaveCifrado.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace datos;
using prueba::Base;

namespace {

// Gives each test a copied install, a module made on first use and as many screens as it asks for.
// Ejecutar and Valor work through connections of their own, so they see what the screens have
// committed and nothing else.
class ModuloGlobal : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        inst_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
    }
    void TearDown() override {
        // The screens work on the module's connection, so they go first, then the module, and last
        // what the base fixture set up.
        pantallas_.clear();
        modulo_.reset();
        PruebaConMensajes::TearDown();
    }
    TDMGlobal& Modulo() {
        // Made on first use, so that a test can change the store or the registry before the module
        // reads them.
        if (!modulo_)
            modulo_ = std::make_unique<TDMGlobal>();
        return *modulo_;
    }
    TTransaccionPantalla& Pantalla() {
        // Each call makes a new screen with its own transaction. The screens are held by pointer,
        // so a reference already handed out stays valid when the vector grows.
        pantallas_.push_back(std::make_unique<TTransaccionPantalla>(Modulo()));
        return *pantallas_.back();
    }
    // Runs a statement on the store through a connection of its own.
    void Ejecutar(const QString& sql) { prueba::Ejecutar(inst_.BaseTienda(), sql); }
    QString Valor(const QString& sql) { return prueba::Valor(inst_.BaseTienda(), sql); }

    prueba::Instalacion inst_;
    std::unique_ptr<TDMGlobal> modulo_;
    std::vector<std::unique_ptr<TTransaccionPantalla>> pantallas_;
};

// ---- Creation --------------------------------------------------------------------------------

TEST_F(ModuloGlobal, SinLaClaveDeInstalacionPideTerminar) {
    // Installs without the administrator's key, in place of the one SetUp made. The module is then
    // a local one, so its constructor runs after the change.
    prueba::Instalar(carpeta_ + QStringLiteral("/sinadmin"), false, {});
    TDMGlobal m;
    EXPECT_EQ(mensajes_, QStringList{kTituloBackroom + QStringLiteral(" | ") + kMensajeNoInstalado});
    EXPECT_TRUE(m.TerminacionSolicitada());
    EXPECT_FALSE(m.Listo());
    // With no install there is no path to open, so asking for the connection throws.
    EXPECT_THROW(m.IBDtbGlobal(), plataforma::Error);
}

// Store 07: its file QVADPS07.PJQ and the common database beside it.
TEST_F(ModuloGlobal, AbreAmbasBasesYLlenaLaVersion) {
    const prueba::Instalacion i = prueba::Instalar(carpeta_ + QStringLiteral("/siete"), true, {});
    {
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroAdministrador, false));
        // The store number is kept encrypted in the registry. The module has to decrypt it to "07"
        // to arrive at the file name QVADPS07.PJQ.
        r.EscribirCadena(QStringLiteral("Almacen"), Encriptar(QStringLiteral("07")));
    }
    const QString carpetaBases = i.administrador + QStringLiteral("/BaseDeDatos/");
    const QString tienda = prueba::CopiarBase(Base::TiendaCompleta, carpetaBases + QStringLiteral("QVADPS07.PJQ"));
    prueba::CopiarBase(Base::Comun, carpetaBases + QStringLiteral("QUORVIXX.ZVQ"));
    QString version;
    {
        // This connection closes at the end of the block, before the module reads the row it
        // wrote.
        fb::Database db;
        db.Open(prueba::ConexionLocal(tienda));
        db.ExecuteImmediate(QStringLiteral("INSERT INTO PARAMETROS_GENERALES (PERIODO_INICIAL) VALUES ('2024-01-01')"));
        // The expected version is put together from the row's four numbers, so the test does not
        // change when the seed moves to a new version.
        version = prueba::Valor(db, QStringLiteral("SELECT MAYOR || '.' || MENOR || '.' || VERSION || '.' || "
                                                   "CONSTRUCCION FROM VERSION"));
    }
    TDMGlobal m;
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(m.Listo());
    EXPECT_FALSE(m.TerminacionSolicitada());
    const TDatosVersion& v = m.DatosVersion();
    EXPECT_EQ(v.Version, version);
    // The store must be at the last change the project defines, whatever its number is.
    EXPECT_EQ(v.Cambio, int(prueba::CambiosProyecto(QStringLiteral("tienda")).back().numero));
    EXPECT_TRUE(v.FechaActualizacion.isValid());
    EXPECT_EQ(v.Empresa, u"Almacén de prueba");
    EXPECT_EQ(v.Nit, u"900123456-7");
    EXPECT_EQ(v.PeriodoInicial, QDate(2024, 1, 1));
    EXPECT_EQ(v.VersionPrograma, u"1.0.0.0");
    // The store connection waits for the first screen; the common one stays.
    EXPECT_FALSE(m.TiendaConectada());
    EXPECT_TRUE(m.ComunConectada());
    EXPECT_TRUE(m.IBDtbXX().DatosConexion().ruta.endsWith(u"/BaseDeDatos/QUORVIXX.ZVQ"));
    // Creating a screen is what opens the store connection, at the path worked out from the
    // registry.
    TTransaccionPantalla p(m);
    EXPECT_TRUE(m.TiendaConectada());
    EXPECT_EQ(p.Base().DatosConexion().ruta, tienda);
    EXPECT_EQ(p.Base().DatosConexion().usuario, u"QUORVIADMON");
}

TEST_F(ModuloGlobal, UnaBaseQueFaltaMuestraElMensajeDelMotor) {
    // Only the store's file goes; the install and its registry key stay, which makes this an
    // engine error and not a missing install.
    QFile::remove(inst_.BaseTienda());
    TDMGlobal m;
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(u"Error | ")) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].contains(u"QVADPS01.PJQ")) << mensajes_[0].toStdString();
    // A database that does not open is reported, but the program is not asked to end as it is when
    // the install is missing.
    EXPECT_TRUE(m.Listo());
    EXPECT_FALSE(m.TerminacionSolicitada());
    // Every later use reports the engine's error again.
    EXPECT_THROW(TTransaccionPantalla{m}, fb::Error);
}

// Every table of the module is described and read on the store as it is.
TEST_F(ModuloGlobal, LasCuarentaTablasSeAbren) {
    TTransaccionPantalla& p = Pantalla();
    QStringList nombres;
    // Walks the enumeration by number, so a table added to it is covered without touching the
    // test.
    for (int i = 0; i < kTablasGlobales; ++i) {
        const auto tabla = TTablaGlobal(i);
        TTablaBD& t = p.Tabla(tabla);
        EXPECT_EQ(t.TableName(), NombreTabla(tabla));
        EXPECT_EQ(t.Name, NombreComponente(tabla));
        EXPECT_NO_THROW(t.Open()) << NombreComponente(tabla).toStdString();
        nombres << NombreComponente(tabla);
    }
    EXPECT_EQ(nombres.first(), u"TblTurno");
    EXPECT_EQ(nombres.last(), u"TblFechaExencion");
    // removeDuplicates returns how many names it took out, so 0 means that no two tables share a
    // component name.
    EXPECT_EQ(nombres.removeDuplicates(), 0);
}

// ---- New rows ----------------------------------------------------------------------------------

// Fills the required fields a test leaves empty.
void Completar(TTablaBD& t) {
    // Touches only required fields that are still empty, so the code a new row was given stays as
    // it was. Numbers get 1 and the rest "X", short enough for a one-character column.
    for (int i = 0; i < t.FieldCount(); ++i) {
        TField& f = t.Fields(i);
        if (f.Required() && f.IsNull())
            f.SetValue(f.EsNumerico() ? QVariant(1) : QVariant(QStringLiteral("X")));
    }
}

// The same rule is checked on each table of the list below. Every one is run as a test of its own,
// on a fresh copy of the store.
class SiguienteCodigoTabla : public ModuloGlobal, public ::testing::WithParamInterface<TTablaGlobal> {};

TEST_P(SiguienteCodigoTabla, EmpiezaEnUnoYReusaElMayorBorrado) {
    TTransaccionPantalla& p = Pantalla();
    TTablaBD& t = p.Tabla(GetParam());
    // Emptied inside the screen's own transaction and never committed, so the table opened
    // afterwards on that transaction starts with no rows.
    fb::Query(p.Base(), p.Transaccion(), QStringLiteral("DELETE FROM ") + t.TableName()).ExecQuery();
    // Most of these tables call their code CODIGO. Three have a prefixed name, and the FEL_ tables
    // keep it in their first column.
    const QString campo = t.TableName() == u"IMPUESTOS"          ? QStringLiteral("IMP_CODIGO")
                          : t.TableName() == u"MONEDA"           ? QStringLiteral("MON_CODIGO")
                          : t.TableName() == u"CONCEPTOS_RETIRO" ? QStringLiteral("CRE_CODIGO")
                          : t.TableName().startsWith(u"FEL_")    ? t.Fields(0).FieldName()
                                                                 : QStringLiteral("CODIGO");
    t.Open();
    t.Append();
    EXPECT_EQ(t.FieldByName(campo).AsInteger(), 1);
    Completar(t);
    t.Post();
    t.Append();
    EXPECT_EQ(t.FieldByName(campo).AsInteger(), 2);
    Completar(t);
    t.Post();
    // With rows 1 and 2 posted, deleting row 2 leaves 1 as the highest code, so the next new row
    // is given 2 again.
    t.Delete();
    t.Append();
    EXPECT_EQ(t.FieldByName(campo).AsInteger(), 2);
    t.Cancel();
}

// The component's name becomes the test's name. It has to be unique in the suite and made of
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Tablas, SiguienteCodigoTabla,
                         ::testing::Values(TTablaGlobal::Fundacion, TTablaGlobal::Entidad, TTablaGlobal::Servicio,
                                           TTablaGlobal::Promocion, TTablaGlobal::Impuestos, TTablaGlobal::Moneda,
                                           TTablaGlobal::Conceptos, TTablaGlobal::Unspsc, TTablaGlobal::Gtin,
                                           TTablaGlobal::THeading),
                         [](const auto& info) { return NombreComponente(info.param).toStdString(); });

// The level is the count of rows plus one, whatever the highest level is.
TEST_F(ModuloGlobal, NivelNuevoDeLaEstructura) {
    // One row, of level 5: the count plus one gives 2, where the highest level plus one would give
    // 6.
    Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (5, 2)"));
    TTablaBD& t = Pantalla().Tabla(TTablaGlobal::Estructura);
    t.Open();
    t.Append();
    EXPECT_EQ(t.FieldByName(QStringLiteral("NIVEL")).AsInteger(), 2);
}

// One default: the field of a new row and its value as text. An array of these is read in order by
// the test below.
struct Defecto {
    TTablaGlobal tabla;
    const char* campo;
    const char* valor;
};

TEST_F(ModuloGlobal, ValoresDeUnaFilaNueva) {
    // The values for CODIGO depend on the rows of the seeded store: the next user is 3, the next
    // register 2 and the first product 1. A change in the seed changes these lines.
    const Defecto casos[] = {
        {TTablaGlobal::Usuario, "CIUDAD", "11001"},
        {TTablaGlobal::Usuario, "PUEDE_ANULAR", "N"},
        {TTablaGlobal::Usuario, "PUEDE_BORRAR", "N"},
        {TTablaGlobal::Usuario, "TOPE_DEVOLUCION", "0"},
        {TTablaGlobal::Usuario, "ANULACION", "S"},
        {TTablaGlobal::Usuario, "MONTO_INICIAL_TURNO", "0"},
        {TTablaGlobal::Usuario, "ABRIR_TURNO", "S"},
        {TTablaGlobal::Usuario, "CAMBIAR_MONTO", "N"},
        {TTablaGlobal::Usuario, "ELIMINAR_FAC_ESP", "S"},
        {TTablaGlobal::Usuario, "EXTRA_TURNO", "S"},
        {TTablaGlobal::Usuario, "MODALIDAD_ARQUEO", "C"},
        {TTablaGlobal::Usuario, "AFECTAR_PUEDE", ";0"},
        {TTablaGlobal::Usuario, "CODIGO", "3"},
        {TTablaGlobal::Caja, "INSTALADA", "N"},
        {TTablaGlobal::Caja, "VER_IMAGEN", "S"},
        {TTablaGlobal::Caja, "CODIGO", "2"},
        {TTablaGlobal::Cliente, "TIPO_CLIENTE", "F"},
        {TTablaGlobal::Cliente, "SEXO", "M"},
        {TTablaGlobal::Cliente, "ESTADO_CIVIL", "S"},
        {TTablaGlobal::Producto, "PESABLE", "N"},
        {TTablaGlobal::Producto, "FACTURABLE", "S"},
        {TTablaGlobal::Producto, "TIPO", "N"},
        {TTablaGlobal::Producto, "IVA_INCLUIDO", "N"},
        {TTablaGlobal::Producto, "CONSUMO_INCLUIDO", "N"},
        {TTablaGlobal::Producto, "ENTRADAS", "0"},
        {TTablaGlobal::Producto, "SALIDAS", "0"},
        {TTablaGlobal::Producto, "PRECIO_UNITARIO", "0"},
        {TTablaGlobal::Producto, "CLASE_CONSUMO", "V"},
        {TTablaGlobal::Producto, "VALOR_CONSUMO", "0"},
        {TTablaGlobal::Producto, "TOPE_MINIMO", "0"},
        {TTablaGlobal::Producto, "TOPE_MAXIMO", "0"},
        {TTablaGlobal::Producto, "PUNTO_REORDEN", "0"},
        {TTablaGlobal::Producto, "ES_PROPIO", "S"},
        {TTablaGlobal::Producto, "PRODUCT_TYPE", "999"},
        {TTablaGlobal::Producto, "CODIGO", "1"},
        {TTablaGlobal::Servicio, "IVA_INCLUIDO", "N"},
        {TTablaGlobal::Servicio, "TARIFA_IVA", "0"},
        {TTablaGlobal::Servicio, "PRECIO_UNITARIO", "0"},
        {TTablaGlobal::Promocion, "APLICA_CLIENTES", "S"},
        {TTablaGlobal::Promocion, "CODIGO", "1"},
    };
    TTransaccionPantalla& p = Pantalla();
    for (const Defecto& c : casos) {
        TTablaBD& t = p.Tabla(c.tabla);
        // The first case of a table opens it and appends the row. The later ones read that same
        // row, which is never posted.
        if (!t.Active()) {
            t.Open();
            t.Append();
        }
        EXPECT_EQ(t.FieldByName(QLatin1String(c.campo)).AsString(), QLatin1String(c.valor))
            << NombreComponente(c.tabla).toStdString() << "." << c.campo;
    }
    TTablaBD& caja = p.Tabla(TTablaGlobal::Caja);
    // Compared as a value, because the field must hold an empty text and not be left null; as text
    // the two would look alike.
    EXPECT_EQ(caja.FieldByName(QStringLiteral("MAIL_REPORTE")).Value(), QVariant(QStringLiteral("")));
    // The seeded store's city gives no default here; the test of the new customer's city sets one
    // and sees it copied.
    EXPECT_TRUE(p.Tabla(TTablaGlobal::Cliente).FieldByName(QStringLiteral("CIUDAD")).IsNull());
}

// Regression: the new user's MODALIDAD_ARQUEO "Caja" did not fit CHAR(1), so
// no new user could be saved.
TEST_F(ModuloGlobal, UnUsuarioNuevoSeGuarda) {
    TTransaccionPantalla& p = Pantalla();
    TTablaBD& u = p.Tabla(TTablaGlobal::Usuario);
    u.Open();
    u.Append();
    u.FieldByName(QStringLiteral("USUARIO")).SetAsString(QStringLiteral("NUEVO"));
    // Typed as in an editor, with SetText, because the password takes its own path from there to
    // its encrypted form.
    u.FieldByName(QStringLiteral("CLAVE")).SetText(QStringLiteral("nuevo-3"));
    ASSERT_TRUE(u.Grabar()) << mensajes_.join(u'\n').toStdString();
    // Valor reads through another connection, so the row has to be committed first.
    p.Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT MODALIDAD_ARQUEO FROM USUARIO WHERE USUARIO = 'NUEVO'")), u"C");
}

TEST_F(ModuloGlobal, ElCajonDeUnaCajaNuevaEsElGuionDeSiempre) {
    QFile esperado(QStringLiteral(ESPERADO_DIR "/cajon_monedero.bat"));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    const QByteArray guion = esperado.readAll();
    // The size is checked first, so that a reference file whose line ends were converted is
    // noticed here and not taken for an error in the program.
    ASSERT_EQ(guion.size(), 181);
    EXPECT_EQ(CajonMonederoInicial(), guion);
    TTransaccionPantalla& p = Pantalla();
    TTablaBD& c = p.Tabla(TTablaGlobal::Caja);
    c.Open();
    c.Append();
    EXPECT_EQ(c.FieldByName(QStringLiteral("CAJON_MONEDERO")).AsBytes(), guion);
    c.FieldByName(QStringLiteral("DESCRIPCION")).SetAsString(QStringLiteral("Caja 2"));
    c.Post();
    p.Confirmar();
    // Read back as bytes through a new connection, to show that the script is stored unchanged and
    // not just held in the row's memory.
    fb::Database db;
    db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    fb::Transaction tr(db);
    fb::Query q(db, tr, QStringLiteral("SELECT CAJON_MONEDERO FROM CAJA WHERE CODIGO = 2"));
    q.ExecQuery();
    EXPECT_EQ(q.FieldAt(0).AsBytes(), guion);
}

// The store's city, kept as written (a leading zero is part of the code).
TEST_F(ModuloGlobal, LaCiudadDeUnClienteNuevoEsLaDelAlmacen) {
    TTransaccionPantalla& p = Pantalla();
    TTablaBD& c = p.Tabla(TTablaGlobal::Cliente);
    c.Open();
    // "05001" must come through with its zero, which a passage through a number would lose. "BOG"
    // is not a numeric code, so the customer's city stays empty.
    for (const auto& [almacen, cliente] : {std::pair{"05001", "05001"}, std::pair{"BOG", ""}}) {
        // The change is not committed, so the default can see it only by reading the store's row
        // within this same transaction.
        fb::Query(p.Base(), p.Transaccion(),
                  QStringLiteral("UPDATE ALMACEN SET CIUDAD = '%1'").arg(QLatin1String(almacen)))
            .ExecQuery();
        c.Append();
        EXPECT_EQ(c.FieldByName(QStringLiteral("CIUDAD")).AsString(), QLatin1String(cliente)) << almacen;
        c.Cancel();
    }
}

// ---- Post errors ----------------------------------------------------------------------------------

// Level 1 of two digits, level 2 of three, and the classification "10".
void Estructura(TTransaccionPantalla& p) {
    // The levels add up: "10" has the two digits of level 1, and "10001" those two plus the three
    // of level 2, which makes it a child of "10".
    for (const char* sql : {"INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)",
                            "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (2, 3)",
                            "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('10', 'Granos')",
                            "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('10001', 'Arroz')"})
        fb::Query(p.Base(), p.Transaccion(), QLatin1String(sql)).ExecQuery();
}

// A refused post: the row to prepare and the exact message to expect. The name says which case
// failed.
struct ErrorPosteo {
    const char* nombre;
    TTablaGlobal tabla;
    std::function<void(TTablaBD&)> fila;  // leaves the table editing the row to post
    const char* mensaje;
};

TEST_F(ModuloGlobal, ErroresConocidosDanSuMensajeYLaFilaSigueEnEdicion) {
    auto nueva = [](std::initializer_list<std::pair<const char*, QVariant>> valores) {
        // The values are copied into a vector because the braced list does not outlive the call,
        // while the returned function runs later, from the loop.
        return [valores = std::vector(valores)](TTablaBD& t) {
            t.Append();
            for (const auto& [campo, valor] : valores)
                t.FieldByName(QLatin1String(campo)).SetValue(valor);
        };
    };
    auto cambio = [](const char* clave, QVariant valor, const char* campo, QVariant nuevo) {
        // Captures by copy, since the arguments are gone by the time the loop calls it. A row that
        // is not found ends the preparation there, before anything is edited.
        return [=](TTablaBD& t) {
            ASSERT_TRUE(t.Locate(QLatin1String(clave), {valor}));
            t.Edit();
            t.FieldByName(QLatin1String(campo)).SetValue(nuevo);
        };
    };
    // Each row breaks one rule of the structure made by Estructura. The lengths would be 2 + 3 +
    // 36 = 41, over 40. Level 1 already has classifications, so its digits are fixed. "1234" has
    // four characters, and only two or five fit. "20001" would need a parent "20". "10" cannot be
    // renamed while "10001" hangs from it, nor take a product, as it is not of the last level. The
    // last two repeat a row inserted below.
    const ErrorPosteo casos[] = {
        {"longitud", TTablaGlobal::Estructura, nueva({{"NIVEL", 3}, {"NUMERO_DIGITOS", 36}}),
         "La longitud de la estructura no puede superar los 40 caracteres. Por favor verifique."},
        {"nivel", TTablaGlobal::Estructura, cambio("NIVEL", 1, "NUMERO_DIGITOS", 4),
         "No es posible cambiar el número de digitos para el nivel ya que existen clasificaciones creadas. Por "
         "favor verifique."},
        {"codigo", TTablaGlobal::Clasificacion, nueva({{"CODIGO", QStringLiteral("1234")}}),
         "El código de la clasificación no es valido debido a que no cumple con lo definido en la estructura. Por "
         "favor verifique."},
        {"cuenta", TTablaGlobal::Clasificacion, nueva({{"CODIGO", QStringLiteral("20001")}}),
         "El código no es valido debido a que no existe la clasificación de nivel anterior. Por favor verifique."},
        {"referencias", TTablaGlobal::Clasificacion,
         cambio("CODIGO", QStringLiteral("10"), "CODIGO", QStringLiteral("11")),
         "El código no se puede modificar debido a tiene subclasificaciones creadas. Por favor verifique."},
        {"producto", TTablaGlobal::Producto,
         nueva({{"SUBCODIGO", 1}, {"CLASIFICACION", QStringLiteral("10")}, {"NOMBRE", QStringLiteral("Arroz")}}),
         "La clasificación que selecciono para el producto no es de nivel afectable. Por favor verifique."},
        {"proveedor", TTablaGlobal::Proveedor, nueva({{"IDENTIFICACION", QStringLiteral("800100200")}}),
         "Ya existe un proveedor creado con ese número de identificación. Por favor verifique."},
        {"descuento", TTablaGlobal::DescuentoLote,
         nueva({{"CODIGO_ARTICULO", 1}, {"SUBCODIGO", 1}, {"RANGO_INICIAL", 10}}),
         "Ya existe el rango inicial que intenta crear. Por favor verifique."},
    };
    TTransaccionPantalla& p = Pantalla();
    // Inserted in the screen's own transaction, so the tables see these rows without a commit and
    // nothing is left in the store.
    Estructura(p);
    for (const char* sql : {"INSERT INTO PROVEEDOR (IDENTIFICACION, NOMBRE) VALUES ('800100200', 'Granos SAS')",
                            "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE) VALUES (1, 1, '10001', "
                            "'Arroz')",
                            "INSERT INTO DESCUENTO_LOTE (CODIGO_ARTICULO, SUBCODIGO, RANGO_INICIAL) VALUES (1, 1, 10)"})
        fb::Query(p.Base(), p.Transaccion(), QLatin1String(sql)).ExecQuery();
    for (const ErrorPosteo& c : casos) {
        mensajes_.clear();
        TTablaBD& t = p.Tabla(c.tabla);
        if (!t.Active())
            t.Open();
        c.fila(t);
        // dsInsert or dsEdit, according to how the case prepared its row; a refused save must not
        // change it.
        const TDataSetState estado = t.State();
        EXPECT_FALSE(t.Grabar()) << c.nombre;
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + QString::fromUtf8(c.mensaje)}) << c.nombre;
        EXPECT_EQ(t.State(), estado) << c.nombre;
        // Drops the refused row. The next case may use the same table and has to start outside an
        // edit.
        t.Cancel();
    }
    // An error no table knows comes as the engine raised it.
    TTablaBD& e = p.Tabla(TTablaGlobal::Estructura);
    e.Append();
    e.FieldByName(QStringLiteral("NIVEL")).SetAsInteger(1);
    try {
        // Post throws, where Grabar shows the message and returns false. The kind of the exception
        // can be checked only this way: a repeated level 1 must arrive as the engine's duplicate
        // and not as the translated ErrorGrabacion.
        e.Post();
        ADD_FAILURE() << "sin error";
    } catch (const ErrorGrabacion& x) {
        ADD_FAILURE() << x.Mensaje().toStdString();
    } catch (const fb::Error& x) {
        EXPECT_TRUE(fb::EsDuplicado(x)) << x.Mensaje().toStdString();
    }
    EXPECT_EQ(e.State(), dsInsert);
}

// ---- Passwords ---------------------------------------------------------------------------------------

class Claves : public ModuloGlobal {
protected:
    // Opens a new screen on each call and leaves its user table on user 2, the one Guardada reads.
    TTablaBD& Usuarios() {
        TTablaBD& u = Pantalla().Tabla(TTablaGlobal::Usuario);
        u.Open();
        // An ASSERT would not compile here, as it needs a function that returns nothing.
        EXPECT_TRUE(u.Locate(QStringLiteral("CODIGO"), {2}));
        return u;
    }
    QString Guardada() { return Valor(QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = 2")); }
    // Commits the screen opened last, which is the one of the latest call to Usuarios.
    void Confirmar() { pantallas_.back()->Confirmar(); }
};

TEST_F(Claves, GuardadaCifradaYNuncaEnUnEditor) {
    TTablaBD& u = Usuarios();
    TModeloDataSet m;
    m.SetDataSet(&u);
    const int columna = m.ColumnaDeCampo(QStringLiteral("CLAVE"));
    const TField& clave = u.FieldByName(QStringLiteral("CLAVE"));
    // AsString gives the stored, encrypted text, while Text is what an editor gets. The test rests
    // on that difference: the first is filled and the second empty.
    EXPECT_FALSE(clave.AsString().isEmpty());
    // RecNo counts from 1 and the model's rows from 0.
    EXPECT_EQ(m.data(m.index(u.RecNo() - 1, columna), Qt::DisplayRole).toString(), u"");
    u.Edit();
    EXPECT_EQ(clave.Text(), u"");
    // Asked again while editing, because the edit role is the one that fills an editor in a grid.
    EXPECT_EQ(m.data(m.index(u.RecNo() - 1, columna), Qt::EditRole).toString(), u"");
    EXPECT_EQ(DesEncriptar(Guardada()), prueba::kClaveCajero);
}

TEST_F(Claves, UnaEdicionSinTocarlaOCanceladaLaConserva) {
    const QString antes = Guardada();
    TTablaBD& u = Usuarios();
    u.Edit();
    u.FieldByName(QStringLiteral("NOMBRES")).SetAsString(QStringLiteral("Pedro"));
    // An emptied editor is no new password either.
    u.FieldByName(QStringLiteral("CLAVE")).SetText(QString());
    // The name is saved and the emptied password is ignored: an empty text means "not changed",
    // not "no password".
    ASSERT_TRUE(u.Grabar());
    u.Edit();
    u.FieldByName(QStringLiteral("CLAVE")).SetText(QStringLiteral("otra-clave"));
    // A password being typed can be read back until the row is saved or cancelled.
    EXPECT_EQ(u.FieldByName(QStringLiteral("CLAVE")).Text(), u"otra-clave");
    u.Cancel();
    Confirmar();
    // Compared in its encrypted form, so even the same password encrypted afresh into another text
    // would be noticed.
    EXPECT_EQ(Guardada(), antes);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRES FROM USUARIO WHERE CODIGO = 2")), u"Pedro");
    // The row in memory must be back to the stored text too, not just the database.
    EXPECT_EQ(u.FieldByName(QStringLiteral("CLAVE")).AsString(), antes);
}

TEST_F(Claves, UnaClaveTecleadaLaReemplazaCifrada) {
    const QString larga = QStringLiteral("clave-de-cuarenta-caracteres-0123456789");
    // The long text has 39 characters and the added letter makes 40. Its encrypted form has to fit
    // the column and come back whole.
    ASSERT_EQ(QString(larga + u'x').size(), 40);
    for (const QString& nueva : {QStringLiteral("nueva-2"), larga + u'x'}) {
        TTablaBD& u = Usuarios();
        u.Edit();
        u.FieldByName(QStringLiteral("CLAVE")).SetText(nueva);
        ASSERT_TRUE(u.Grabar()) << mensajes_.join(u'\n').toStdString();
        Confirmar();
        // Two checks are needed: the stored text is not what was typed, and it decrypts to exactly
        // that.
        EXPECT_NE(Guardada(), nueva);
        EXPECT_EQ(DesEncriptar(Guardada()), nueva);
        // Once saved, the editor's text is empty again, as for a password that was there before.
        EXPECT_EQ(u.FieldByName(QStringLiteral("CLAVE")).Text(), u"");
    }
}

TEST_F(Claves, SinLaLibreriaDeCifradoNoSeGuarda) {
    const QString antes = Guardada();
    TTablaBD& u = Usuarios();
    // A key the cipher library cannot use: it gives the empty text, as when
    // it is missing.
    {
        // The block closes the file, and so writes it out, before the next call to Encriptar needs
        // the key.
        QFile clave(plataforma::ArchivoClaveCifrado());
        ASSERT_TRUE(clave.open(QIODevice::WriteOnly | QIODevice::Truncate));
        clave.write("no-es-una-clave\n");
    }
    // Makes sure the damaged key has its effect; otherwise the refusal below would prove nothing.
    ASSERT_TRUE(Encriptar(QStringLiteral("x")).isEmpty());
    u.Edit();
    u.FieldByName(QStringLiteral("CLAVE")).SetText(QStringLiteral("sin-cifrar"));
    // An empty result from the cipher must stop the save. Going on would store an empty password
    // or a readable one.
    EXPECT_FALSE(u.Grabar());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeSinCifrado});
    EXPECT_EQ(u.State(), dsEdit);
    u.Cancel();
    Confirmar();
    // The stored texts are compared as they are, since with the damaged key they can no longer be
    // decrypted.
    EXPECT_EQ(Guardada(), antes);
}

// ---- Services -----------------------------------------------------------------------------------------

TEST_F(ModuloGlobal, EncabezadoDeLaEmpresa) {
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET IDENTIFICACION = '900123456', VERIFICACION = '7'"));
    TDMGlobal& m = Modulo();
    // The number is grouped by thousands with commas, 900123456 becoming 900,123,456, and the
    // check digit follows a hyphen. The one-line form separates with spaces and the other with
    // carriage returns.
    EXPECT_EQ(m.EncabezadoEmpresa(false), u"TIENDA CENTRO Nit: 900,123,456-7 ");
    EXPECT_EQ(m.EncabezadoEmpresa(true), u"TIENDA CENTRO\rNit: 900,123,456-7\r");
    // Changed from another connection while the module is in use: the heading is read from the
    // store at each call and not kept.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET IDENTIFICACION = ''"));
    // Without a number the hyphen and the check digit are left out as well, so just the two spaces
    // remain after the label.
    EXPECT_EQ(m.EncabezadoEmpresa(false), u"TIENDA CENTRO Nit:  ");
    // The text has to convert to a whole number before it is grouped, and a point in it makes the
    // conversion fail.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET IDENTIFICACION = '900.123'"));
    EXPECT_THROW(m.EncabezadoEmpresa(false), ErrorConversion);
}

TEST_F(ModuloGlobal, NitCompletoDelAlmacen) {
    TTablaBD& a = Pantalla().Tabla(TTablaGlobal::Almacen);
    a.Open();
    // A computed field: the number and the check digit of the store's row, joined by a hyphen.
    EXPECT_EQ(a.FieldByName(QStringLiteral("NitCompleto")).AsString(), u"900123456-1");
    // The hyphen is put in even when both parts are empty.
    EXPECT_EQ(NitCompleto({}, {}), u"-");
}

TEST_F(ModuloGlobal, NombreDeCiudadPorSuCodigoExacto) {
    Ejecutar(QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE) VALUES ('11001', '11001', 'BOGOTA')"));
    TDMGlobal& m = Modulo();
    EXPECT_EQ(m.NombreCiudad(QStringLiteral("11001")), u"BOGOTA");
    // Codes are compared as text, so a leading zero makes another code. One that is not found
    // gives an empty name and no error.
    EXPECT_EQ(m.NombreCiudad(QStringLiteral("011001")), u"");
    EXPECT_EQ(m.NombreCiudad(QStringLiteral("05001")), u"");
}

TEST_F(ModuloGlobal, ExcepcionDePermisoDosVeces) {
    const QString ruta = carpeta_ + QStringLiteral("/transferencia.fdb");
    {
        fb::Database db;
        // Starts from a new database without the exception. The block closes the connection before
        // the function opens the file with its own.
        db.Create(prueba::ConexionLocal(ruta));
    }
    // The second pass finds the exception already there and must still report success.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_TRUE(TDMGlobal::CrearExcepcionPermiso({}, ruta, QStringLiteral("SYSDBA"), {})) << vez;
    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta));
    EXPECT_EQ(prueba::Valor(db, QStringLiteral("SELECT TRIM(RDB$MESSAGE) FROM RDB$EXCEPTIONS "
                                               "WHERE RDB$EXCEPTION_NAME = 'RDB$QVPERMISO'")),
              u"La operacion no se puede realizar.");
    // A database that cannot be opened is an error that is thrown, not a false result.
    EXPECT_THROW(
        TDMGlobal::CrearExcepcionPermiso({}, carpeta_ + QStringLiteral("/no-existe.fdb"), QStringLiteral("SYSDBA"), {}),
        fb::Error);
}

TEST_F(ModuloGlobal, BusquedasDeLosCatalogosEstandar) {
    // One catalogue: how to insert a row, which lookup of the module reads it and the column of
    // its code. The four tables have the same columns under different prefixes, so one pair of
    // rows serves them all.
    struct Caso {
        const char* insercion;
        std::function<TClientDataSet&(TDMGlobal&)> busqueda;
        const char* codigo;
    } casos[] = {
        {"INSERT INTO FEL_UNITS_QUANTITY (FUQ_CODE, FUQ_CODE_UNIT, FUQ_DESCRIPCION, FUQ_ACTIVE) VALUES (%1, '%2', "
         "'%3', '%4')",
         [](TDMGlobal& m) -> TClientDataSet& { return m.QryUQuantity(); }, "FUQ_CODE_UNIT"},
        {"INSERT INTO FEL_STANDARD_UNSPSC (FSU_CODE, FSU_CODE_UNSPSC, FSU_DESCRIPCION, FSU_ACTIVE) VALUES (%1, '%2', "
         "'%3', '%4')",
         [](TDMGlobal& m) -> TClientDataSet& { return m.QryUnspsc(); }, "FSU_CODE_UNSPSC"},
        {"INSERT INTO FEL_STANDARD_GTIN (FSG_CODE, FSG_CODE_GTIN, FSG_DESCRIPCION, FSG_ACTIVE) VALUES (%1, '%2', "
         "'%3', '%4')",
         [](TDMGlobal& m) -> TClientDataSet& { return m.QryGtin(); }, "FSG_CODE_GTIN"},
        {"INSERT INTO FEL_STANDARD_PARANCELARIAS (FSP_CODE, FSP_CODE_PARANCEL, FSP_DESCRIPCION, FSP_ACTIVE) VALUES "
         "(%1, '%2', '%3', '%4')",
         [](TDMGlobal& m) -> TClientDataSet& { return m.QryTHeading(); }, "FSP_CODE_PARANCEL"},
    };
    // Only these codes: the store's copy of the published units is emptied.
    for (const char* tabla :
         {"FEL_UNITS_QUANTITY", "FEL_STANDARD_UNSPSC", "FEL_STANDARD_GTIN", "FEL_STANDARD_PARANCELARIAS"})
        Ejecutar(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
    for (const Caso& c : casos) {
        Ejecutar(QLatin1String(c.insercion)
                     .arg(QStringLiteral("1"), QStringLiteral("94"), QStringLiteral("Unidad"), QStringLiteral("S")));
        // The second row is marked "N" in the active column. It is there to be left out, so each
        // lookup must return one row.
        Ejecutar(QLatin1String(c.insercion)
                     .arg(QStringLiteral("2"), QStringLiteral("KG"), QStringLiteral("Kilo"), QStringLiteral("N")));
    }
    // Made once the rows are in, so the lookups are filled from the finished tables.
    TDMGlobal& m = Modulo();
    for (const Caso& c : casos) {
        TClientDataSet& ds = c.busqueda(m);
        ASSERT_EQ(ds.RecordCount(), 1) << c.codigo;
        EXPECT_EQ(ds.FieldByName(QLatin1String(c.codigo)).AsString(), u"94");
        // The text shown joins the code and the description with two spaces.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("CODE_DESC")).AsString(), u"94  Unidad");
        EXPECT_FALSE(ds.CanModify());
    }
}

// Checks that the procedure exists in the store and accepts a year; its effect on the stock is not
// looked at.
TEST_F(ModuloGlobal, InicializaInventario) { EXPECT_NO_THROW(Modulo().IBSpInicializaInv(2024)); }

// ---- The screens' own transactions -------------------------------------------------------------------------

TEST_F(ModuloGlobal, CadaPantallaConfirmaODeshaceSoloLoSuyo) {
    TTransaccionPantalla& a = Pantalla();
    TTransaccionPantalla& b = Pantalla();
    TTablaBD& ua = a.Tabla(TTablaGlobal::Unidad);
    TTablaBD& ub = b.Tabla(TTablaGlobal::Unidad);
    ua.Open();
    ub.Open();
    // AppendRecord posts the row at once, so both screens have a change pending in their own
    // transaction.
    ua.AppendRecord({80, QStringLiteral("A80")});
    ub.AppendRecord({81, QStringLiteral("B81")});
    // A rollback in b leaves a's posted row.
    b.Deshacer();
    // After the rollback the table must no longer find the row it had posted, so its rows in
    // memory follow the transaction.
    EXPECT_FALSE(ub.Locate(QStringLiteral("CODIGO"), {81}));
    a.Confirmar();
    // LIST joins the codes into one text: "80" alone shows that a's row was committed and that 81
    // is nowhere.
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(CODIGO) FROM UNIDAD WHERE CODIGO >= 80")), u"80");
    // A commit in a does not commit b's.
    ub.AppendRecord({83, QStringLiteral("B83")});
    ua.AppendRecord({82, QStringLiteral("A82")});
    a.Confirmar();
    // Ordered in the inner query, as LIST does not promise an order by itself. Code 83 is missing
    // because b has not committed yet.
    EXPECT_EQ(Valor(QStringLiteral(
                  "SELECT LIST(CODIGO) FROM (SELECT CODIGO FROM UNIDAD WHERE CODIGO >= 80 ORDER BY CODIGO)")),
              u"80,82");
    b.Confirmar();
    // The three are 80, 82 and now 83.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO >= 80")), u"3");
}

TEST_F(ModuloGlobal, UnaFilaRetenidaPorOtraPantallaDaElMensajeAlInstante) {
    TTransaccionPantalla& a = Pantalla();
    TTransaccionPantalla& b = Pantalla();
    TTablaBD& ta = a.Tabla(TTablaGlobal::Turno);
    TTablaBD& tb = b.Tabla(TTablaGlobal::Turno);
    ta.Open();
    tb.Open();
    ta.Edit();
    ta.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("De a"));
    // Posted but not committed, so a's transaction holds the row until it ends.
    ta.Post();
    tb.Edit();
    tb.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("De b"));
    // At once: the screen's transaction does not wait for the row.
    EXPECT_EQ(b.Transaccion().EsperaBloqueo(), fb::Transaction::kSinEspera);
    EXPECT_FALSE(tb.Grabar());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeBloqueo});
    EXPECT_EQ(tb.State(), dsEdit);
    // Once a has committed, b's post goes through.
    a.Confirmar();
    // The row was still being edited with its new name, so the same save can be tried again
    // without typing anything.
    EXPECT_TRUE(tb.Grabar());
    b.Confirmar();
    // The later commit stays: b's name replaces the one a had saved.
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE FROM TURNO WHERE CODIGO = 1")), u"De b");
}

TEST_F(ModuloGlobal, UnaPantallaDeSoloLecturaNoEdita) {
    // Built here because Pantalla makes its screens with the default mode.
    TTransaccionPantalla p(Modulo(), fb::Transaction::Modo::SoloLectura);
    TTablaBD& t = p.Tabla(TTablaGlobal::Turno);
    t.Open();
    // Refused on entering the edit, before the user could type anything that could not be saved.
    EXPECT_THROW(t.Edit(), ErrorDatos);
}

}  // namespace
