// The customer and user imports through the menu, on copies of the shared
// install: defaults and refusals of the rows, updates of the ticked columns
// only, the enciphered password an imported user logs in with, a cipher that
// fails, and a row the database refuses while writing.
#include "backoffice/interchange/UntPsImportacionClientes.h"
#include "backoffice/interchange/UntPsImportacionUsuarios.h"
#include "common/FncQuorvi.h"
#include "platform/ZvqEncripta/ClaveCifrado.h"
#include "tests/backoffice/interchange/PruebaImportacion.h"

#include <QGroupBox>
#include <QToolButton>

namespace {

using prueba::Dato;
using prueba::Esperar;
using prueba::Linea;
using prueba::Valores;

QUORVI_ENTORNO(new prueba::EntornoQt);

// A customer's CSV line (fiscal responsibilities hold ';').
QByteArray Cliente(const QString& identificacion, Valores valores = {}) {
    // Assumes emplace leaves a key that is already present alone, so whatever the caller passes in
    // valores wins over these fillers. UsuariosRechazadosYActualizados relies on the same rule in
    // Usuario, where a CARGO of Supervisor has to survive the default Cajero.
    valores.emplace("IDENTIFICACION", identificacion);
    valores.emplace("NOMBRES", QStringLiteral("CLIENTE ") + identificacion);
    return Linea(DisenoImportacionClientes(), valores, true);
}

// A new user's whole record.
QByteArray Usuario(int codigo, const QString& login, const QString& clave, Valores valores = {}) {
    valores.emplace("CODIGO", QString::number(codigo));
    // Derives the identification from the code, so two users with different codes never share one:
    // code 41 gives 1041. The hand-written row for code 46 follows the same pattern with 1046.
    valores.emplace("IDENTIFICACION", QStringLiteral("10%1").arg(codigo));
    valores.emplace("USUARIO", login);
    // An empty clave is still put in the row as an empty value, which is how the user without a
    // password is built.
    valores.emplace("CLAVE", clave);
    valores.emplace("NOMBRES", QStringLiteral("NOMBRE ") + login);
    valores.emplace("APELLIDOS", QStringLiteral("APELLIDO"));
    valores.emplace("CARGO", QStringLiteral("Cajero"));
    return Linea(DisenoImportacionUsuarios(), valores);
}

class ImportacionClientesTest : public prueba::PruebaImportacion {
protected:
    // Seeds rows the tests compare against. The two cities differ in name, department code and
    // department name, so a test can tell which city a customer's names were taken from. Customer
    // 700 starts in the first city, 99001, and 9911 is the one economic activity added here. The
    // base SetUp runs first because Ejecutar needs what it prepares.
    void SetUp() override {
        PruebaImportacion::SetUp();
        for (const char* sql : {
                 "INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE, CIU_CODIGO_DEPARTAMENTO, "
                 "CIU_NOMBRE_DEPARTAMENTO) VALUES ('99001', '99001', 'CIUDAD UNO', '99001', '99', 'DEPTO UNO')",
                 "INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE, CIU_CODIGO_DEPARTAMENTO, "
                 "CIU_NOMBRE_DEPARTAMENTO) VALUES ('99002', '99002', 'CIUDAD DOS', '99002', '98', 'DEPTO DOS')",
                 "INSERT INTO RETE_CREE (CODIGO_ACT_ECONOMICA, NOMBRE_ACT_ECONOMICA) VALUES (9911, 'COMERCIO')",
                 "INSERT INTO CLIENTE (IDENTIFICACION, CLASE, NOMBRES, APELLIDOS, TELEFONOS, CITY_CODE, CITY, "
                 "STATE_CODE, STATE) VALUES ('700', 'C', 'VIEJO', 'CLIENTE', '111', '99001', 'CIUDAD UNO', '99', "
                 "'DEPTO UNO')",
             })
            Ejecutar(QString::fromUtf8(sql));
    }
    // Opens the import screen under menu option 2203. The update box is clicked before the columns
    // are ticked, and columnas is ignored when actualizar is false. The result can be null, so
    // each test asserts on it before use.
    TFrmPsImportacionClientes* Clientes(bool actualizar = false, const QStringList& columnas = {}) {
        auto* f = AbrirPantalla<TFrmPsImportacionClientes>(2203);
        if (f && actualizar) {
            f->ChkUpdate()->click();
            Marcar(f->CasillasActualizacion(), columnas);
        }
        return f;
    }
    // Same steps as Clientes, for menu option 4243 and the user columns.
    TFrmPsImportacionUsuarios* Usuarios(bool actualizar = false, const QStringList& columnas = {}) {
        auto* f = AbrirPantalla<TFrmPsImportacionUsuarios>(4243);
        if (f && actualizar) {
            f->ChkUpdate()->click();
            Marcar(f->CasillasActualizacion(), columnas);
        }
        return f;
    }
    // Returns the stored, still enciphered password of one user, trimmed so that padding around it
    // affects neither DesEncriptar nor the comparisons.
    QString Cipher(int codigo) {
        return Valor(QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = %1").arg(codigo)).trimmed();
    }
};

// Nine rows go in: 801 with nothing but its key and name, 802 with valid values, 803 to 808 with
// one bad field each, and 700, which already exists. Reading must refuse exactly the six bad ones,
// and saving must still store the good ones.
TEST_F(ImportacionClientesTest, ClientesNuevosSusValoresPorOmisionYLosRechazados) {
    TFrmPsImportacionClientes* f = Clientes();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Importación de clientes");
    EXPECT_EQ(f->ArchivoOmision, u"CartillaClientes.txt");
    EXPECT_EQ(f->CasillasActualizacion().size(), 34);
    // 802 and 803 carry the same two responsibilities in opposite order, and only O-13;O-15 is
    // accepted. 802 also gives CITY_CODE and CIUDAD different cities, so the saved CITY and STATE
    // show which of the two they are derived from.
    Leer(f, Archivo(Cliente(QStringLiteral("801")) +
                        Cliente(QStringLiteral("802"), {{"CODE_RESPONSIBILITY", QStringLiteral("O-13;O-15")},
                                                        {"CITY_CODE", QStringLiteral("99002")},
                                                        {"CIUDAD", QStringLiteral("99001")},
                                                        {"ECONOMIC_ACTIVITY", QStringLiteral("9911")},
                                                        {"SEXO", QStringLiteral("F")}}) +
                        Cliente(QStringLiteral("803"), {{"CODE_RESPONSIBILITY", QStringLiteral("O-15;O-13")}}) +
                        Cliente(QStringLiteral("804"), {{"NATURALEZA", QStringLiteral("2")}}) +
                        Cliente(QStringLiteral("805"), {{"CIUDAD", QStringLiteral("12345")}}) +
                        Cliente(QStringLiteral("806"), {{"TAX_REGIME", QStringLiteral("47")}}) +
                        Cliente(QStringLiteral("807"), {{"ECONOMIC_ACTIVITY", QStringLiteral("1234")}}) +
                        Cliente(QStringLiteral("808"), {{"CITY_CODE", QStringLiteral("12345")}}) +
                        Cliente(QStringLiteral("700"), {{"TELEFONOS", QStringLiteral("999")}}),
                    QStringLiteral("clientes.csv")));
    const QString errores = Errores(f);
    for (const char* linea :
         {"Linea No 3: El valor del campo responsabilidad fiscal no es valido 'O-15;O-13'. Debe ser  O-13, O-15, "
          "O-23, O-47, R-99-PN",
          "Linea No 4: El valor del campo valor naturaleza no es valido '2'",
          "Linea No 5: El código DANE para la ciudad no esta definido en la lista de ciudades '12345'",
          "Linea No 6: El valor del campo regimen fiscal no es valido '47'. Debe ser  48, 49",
          "Linea No 7: El código de la actividad económica no valido '1234'",
          "Linea No 8: El código DANE para la ciudad del contacto no esta definido en la lista de ciudades '12345'"})
        EXPECT_TRUE(errores.contains(QString::fromUtf8(linea))) << linea << "\n" << errores.toStdString();
    // The exact count proves that 801, 802 and the existing customer 700 raise no error; the
    // contains checks alone would let extra refusals through.
    EXPECT_EQ(errores.count(QStringLiteral("Linea No")), 6) << errores.toStdString();
    // The grid shows the letters' texts.
    f->CdsImportacion.First();
    // The first row is 801, which gave none of these fields, so the texts also prove that the
    // defaults are in place before saving. The database later holds the letters C, M and P, not
    // the texts.
    EXPECT_EQ(f->CdsImportacion.FieldByName(QStringLiteral("CLASE")).DisplayText(), u"Cédula");
    EXPECT_EQ(f->CdsImportacion.FieldByName(QStringLiteral("SEXO")).DisplayText(), u"Masculino");
    EXPECT_EQ(f->CdsImportacion.FieldByName(QStringLiteral("CLASE_DESCUENTO")).DisplayText(), u"Porcentaje");
    // CITY is kept out of the grid although the saved row receives it, filled from CITY_CODE.
    EXPECT_FALSE(f->CdsImportacion.FieldByName(QStringLiteral("CITY")).Visible());
    // Leaves for the products module before saving; otherwise the last check could pass just
    // because the customers module had been showing all along.
    Principal()->BtnProductos()->click();
    Esperar();
    Guardar(f);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // 802 ends with CIUDAD DOS and department 98, which belong to its CITY_CODE 99002 and not to
    // its CIUDAD 99001. 801 gets P and an economic activity of 0 from the import, while 700 has
    // neither because it was inserted by plain SQL and the import didn't touch it.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT IDENTIFICACION, CLASE, ESTADO_CIVIL, SEXO, CLASE_DESCUENTO, NATURALEZA, REGIMEN, "
                             "TYPE_IDENTIFICATION, TIPO_CLIENTE, CODE_RESPONSIBILITY, CIUDAD, CITY_CODE, CITY, "
                             "STATE_CODE, STATE, ECONOMIC_ACTIVITY FROM CLIENTE ORDER BY IDENTIFICACION")),
        (QStringList{QStringLiteral("700|C|S|M||0|C||F|||99001|CIUDAD UNO|99|DEPTO UNO|"),
                     QStringLiteral("801|C|S|M|P|0|C|C|F|||||||0"),
                     QStringLiteral("802|C|S|F|P|0|C|C|F|O-13;O-15|99001|99002|CIUDAD DOS|98|DEPTO DOS|9911")}));
    // The existing customer without updating: counted, left as it was.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TELEFONOS FROM CLIENTE WHERE IDENTIFICACION = '700'")), u"111");
    // Closing shows the customers module.
    EXPECT_TRUE(Principal()->OpcionesArbol().contains(2203));
}

// Each case: the ticked boxes, the existing customer's row in the file, and
// customer 700 afterwards.
TEST_F(ImportacionClientesTest, ActualizacionDeClientes) {
    // The values in valores go into the file whether or not their box is in casillas, so each case
    // can show that an unticked column is ignored. The expected text joins seven columns with '|',
    // in the order of the SELECT at the end of the loop.
    struct Caso {
        const char* nombre;
        QStringList casillas;
        Valores valores;
        const char* esperado;
    };
    // In the first case APELLIDOS arrives as OTRO but stays CLIENTE, since only TELEFONOS is
    // ticked. In the second, ticking CITY_CODE alone must also bring CIUDAD DOS, 98 and DEPTO DOS.
    // In the third nothing is ticked, so the row is read without error and changes nothing.
    const Caso casos[] = {
        {"solo_telefonos",
         {QStringLiteral("TELEFONOS")},
         {{"TELEFONOS", QStringLiteral("555")}, {"APELLIDOS", QStringLiteral("OTRO")}},
         "VIEJO|CLIENTE|555|99001|CIUDAD UNO|99|DEPTO UNO"},
        // Regression: updating the contact's city code alone left the names of the old one.
        {"solo_codigo_ciudad_contacto",
         {QStringLiteral("CITY_CODE")},
         {{"CITY_CODE", QStringLiteral("99002")}, {"TELEFONOS", QStringLiteral("000")}},
         "VIEJO|CLIENTE|111|99002|CIUDAD DOS|98|DEPTO DOS"},
        {"sin_casillas", {}, {{"TELEFONOS", QStringLiteral("000")}}, "VIEJO|CLIENTE|111|99001|CIUDAD UNO|99|DEPTO UNO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Puts back the columns an earlier case may have changed, so the cases don't depend on
        // their order. NOMBRES and APELLIDOS are not restored because no case ticks them; a case
        // that does must add them here.
        Ejecutar(
            QStringLiteral("UPDATE CLIENTE SET TELEFONOS = '111', CITY_CODE = '99001', CITY = 'CIUDAD UNO', "
                           "STATE_CODE = '99', STATE = 'DEPTO UNO' WHERE IDENTIFICACION = '700'"));
        // Keeps a message left by one case from failing the next one too.
        mensajes_.clear();
        TFrmPsImportacionClientes* f = Clientes(true, c.casillas);
        ASSERT_NE(f, nullptr);
        Valores v = c.valores;
        // Every case sends a new name that is never ticked, so VIEJO must survive in all three.
        // Being added before the call to Cliente, it takes the place of the usual CLIENTE 700.
        v.emplace("NOMBRES", QStringLiteral("NUEVO"));
        Leer(f, Archivo(Cliente(QStringLiteral("700"), v), QStringLiteral("clientes.csv")));
        EXPECT_EQ(Errores(f).count(QStringLiteral("Linea No")), 0) << Errores(f).toStdString();
        Guardar(f);
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        // In SQL, joining with || gives null as soon as one part is null, so all seven columns
        // must be filled; the seed insert sees to that.
        EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRES || '|' || APELLIDOS || '|' || TELEFONOS || '|' || CITY_CODE || "
                                       "'|' || CITY || '|' || STATE_CODE || '|' || STATE FROM CLIENTE WHERE "
                                       "IDENTIFICACION = '700'")),
                  QString::fromUtf8(c.esperado));
    }
}

// Two passes over the same database: first without updating, where an existing code is an error,
// then with updating, where it selects the user to change. User 40 is inserted by SQL so that its
// login and password are known beforehand.
TEST_F(ImportacionClientesTest, UsuariosRechazadosYActualizados) {
    Ejecutar(QStringLiteral("INSERT INTO USUARIO (CODIGO, IDENTIFICACION, CLASE, USUARIO, CLAVE, NOMBRES, APELLIDOS, "
                            "CARGO) VALUES (40, '40', 'C', 'VIEJO40', '%1', 'VIEJO', 'USUARIO', 'Cajero')")
                 .arg(Encriptar(QStringLiteral("guardada-40"))));
    // Keeps the enciphered text itself, so the last comparison shows that the column was not
    // rewritten, not merely that it still deciphers to the same password.
    const QString guardada = Cipher(40);
    {
        TFrmPsImportacionUsuarios* f = Usuarios();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), u"Importación de usuarios");
        EXPECT_EQ(f->ArchivoOmision, u"Exportacion de usuarios.XLSX");
        EXPECT_EQ(f->CasillasActualizacion().size(), 21);
        // The password must not be offered among the columns to update.
        for (QCheckBox* c : f->CasillasActualizacion())
            EXPECT_NE(c->objectName(), u"EdtCLAVE");
        // Only row 2 is good. Row 1 reuses code 40, row 3 repeats the login ANA from row 2 of the
        // same file, row 4 repeats a login already in the database, row 5 has an empty password
        // and row 6 has no code.
        Leer(f, Archivo(Usuario(40, QStringLiteral("OTRO40"), QStringLiteral("secreto-a")) +
                        Usuario(41, QStringLiteral("ANA"), QStringLiteral("secreto-b")) +
                        Usuario(42, QStringLiteral("ANA"), QStringLiteral("secreto-c")) +
                        Usuario(43, QStringLiteral("VIEJO40"), QStringLiteral("secreto-d")) +
                        Usuario(44, QStringLiteral("SINCLAVE"), QString()) +
                        Linea(DisenoImportacionUsuarios(), {{"USUARIO", QStringLiteral("SINCODIGO")}})));
        const QString errores = Errores(f);
        for (const char* linea :
             {"Linea No 1: El codigo ya es utilizado por otro usuario '40'", "Linea No 3: El usuario ya existe 'ANA'",
              "Linea No 4: El usuario ya existe 'VIEJO40'",
              "Linea No 5: La clave del usuario SINCLAVE (código 44) es obligatoria.",
              "Linea No 6: El valor del campo código es obligatorio. No debe estar vacio ''"})
            EXPECT_TRUE(errores.contains(QString::fromUtf8(linea))) << linea << "\n" << errores.toStdString();
        // Every password here contains "secreto", so one search covers all the rows.
        EXPECT_FALSE(errores.contains(QStringLiteral("secreto"))) << errores.toStdString();
        Guardar(f);
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        // The good row is stored although five others were refused. Its password must decipher to
        // the one in the file and must not be stored as plain text.
        EXPECT_EQ(DesEncriptar(Cipher(41)), u"secreto-b");
        EXPECT_NE(Cipher(41), u"secreto-b");
    }
    // Updating: only CARGO changes, the password stays; the login repeated in
    // the file is refused here too; a new code passes the new user's checks.
    TFrmPsImportacionUsuarios* f = Usuarios(true, {QStringLiteral("CARGO")});
    ASSERT_NE(f, nullptr);
    // Row 1 updates user 40. Its login CAMBIADO is not ticked and so is never written, yet it
    // still counts as used within the file, which is why row 2 is refused. Row 3 has the new code
    // 46 but no login, and row 4 has no code at all.
    Leer(f, Archivo(Usuario(40, QStringLiteral("CAMBIADO"), QStringLiteral("nueva-clave"),
                            {{"CARGO", QStringLiteral("Supervisor")}}) +
                    Usuario(45, QStringLiteral("CAMBIADO"), QStringLiteral("secreto-e")) +
                    Linea(DisenoImportacionUsuarios(), {{"CODIGO", QStringLiteral("46")},
                                                        {"IDENTIFICACION", QStringLiteral("1046")},
                                                        {"CLAVE", QStringLiteral("secreto-f")},
                                                        {"CARGO", QStringLiteral("Administrador")}}) +
                    Linea(DisenoImportacionUsuarios(), {{"USUARIO", QStringLiteral("SINCODIGO")}})));
    const QString errores = Errores(f);
    for (const char* linea : {"Linea No 2: El usuario ya existe 'CAMBIADO'",
                              // Regression: a new code was inserted with no check at all when updating.
                              "Linea No 3: El valor del campo usuario es obligatorio. No debe estar vacio ''",
                              "Linea No 4: Para Actualizar debe seleccionar el campo codigo del Usuario ''"})
        EXPECT_TRUE(errores.contains(QString::fromUtf8(linea))) << linea << "\n" << errores.toStdString();
    EXPECT_FALSE(errores.contains(QStringLiteral("secreto")) || errores.contains(QStringLiteral("nueva-clave")));
    Principal()->BtnProductos()->click();
    Esperar();
    Guardar(f);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The file also brought the login CAMBIADO and the name NOMBRE CAMBIADO; both must be ignored,
    // since only CARGO was ticked.
    EXPECT_EQ(Valor(QStringLiteral("SELECT USUARIO || '|' || CARGO || '|' || NOMBRES FROM USUARIO WHERE CODIGO = 40")),
              u"VIEJO40|Supervisor|VIEJO");
    EXPECT_EQ(Cipher(40), guardada);
    // The refused rows had codes that didn't exist yet, so neither may have been inserted.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE CODIGO IN (45, 46)")), u"0");
    EXPECT_TRUE(Principal()->OpcionesArbol().contains(4243));
}

// Checks the whole path of a password: read from a workbook, enciphered on saving, then accepted
// by the real login window.
TEST_F(ImportacionClientesTest, UnUsuarioImportadoDeUnLibroIngresaConSuClave) {
    TFrmPsImportacionUsuarios* f = Usuarios();
    ASSERT_NE(f, nullptr);
    Leer(f, Dato("usuarios.xlsx"));
    EXPECT_EQ(Errores(f).count(QStringLiteral("Linea No")), 0) << Errores(f).toStdString();
    Guardar(f);
    // The cast drops any decimals, so the limit compares as plain 50000.
    EXPECT_EQ(Valor(QStringLiteral("SELECT USUARIO || '|' || SEXO || '|' || CAST(TOPE_DEVOLUCION AS INTEGER) FROM "
                                   "USUARIO WHERE CODIGO = 30")),
              u"MARIA|F|50000");
    // The back office's login, typed as a user types it.
    marco_.reset();
    // Starts a fresh session. The window goes before the data module, and the new module exists
    // before the new window is shown. Clearing UsuarioSystema makes sure that the code 30 checked
    // below comes from this login and not from the earlier one.
    LiberarDMGlobal();
    UsuarioSystema = {};
    CrearDMGlobal();
    marco_ = prueba::MarcoMostrado();
    // Name first, then password, each ended with Return; the Return after the password is what
    // submits the login, as no button is clicked.
    for (const auto& [campo, texto] : {std::pair{marco_->EdtNombre(), QStringLiteral("MARIA")},
                                       std::pair{marco_->EdtClave(), QStringLiteral("Clave.30")}}) {
        campo->setFocus();
        Esperar();
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Return);
        Esperar();
    }
    EXPECT_EQ(UsuarioSystema.Codigo, 30);
    EXPECT_NE(marco_->Principal(), nullptr);
}

// With the cipher failing, no user is stored and every row says why,
// without its password.
TEST_F(ImportacionClientesTest, SinCifradoNoSeGuardaNingunUsuario) {
    // Logged in first: the login itself deciphers.
    TFrmPsImportacionUsuarios* f = Usuarios(true);
    ASSERT_NE(f, nullptr);
    {
        // Replaces the key file with text that is not a key. The inner block matters: leaving it
        // destroys the QFile, which flushes and closes it before Encriptar is called.
        QFile clave(plataforma::ArchivoClaveCifrado());
        ASSERT_TRUE(clave.open(QIODevice::WriteOnly | QIODevice::Truncate));
        clave.write("no-es-una-clave\n");
    }
    // Confirms that the cipher really fails now, which Encriptar reports with an empty result.
    // Without this check the test could run with a working key and mean nothing.
    ASSERT_TRUE(Encriptar(QStringLiteral("x")).isEmpty());
    const QString antes = Valor(QStringLiteral("SELECT COUNT(*) FROM USUARIO"));
    // Codes 50 and 51 are new, so even with updating on they are handled as new users and need
    // their password enciphered. The errors are already there after reading, before anything is
    // saved.
    Leer(f, Archivo(Usuario(50, QStringLiteral("PRIMERO"), QStringLiteral("secreto-1")) +
                    Usuario(51, QStringLiteral("SEGUNDO"), QStringLiteral("secreto-2"))));
    const QString errores = Errores(f);
    EXPECT_TRUE(
        errores.contains(QStringLiteral("Linea No 1: No se pudo cifrar la clave del usuario PRIMERO (código 50)")))
        << errores.toStdString();
    EXPECT_TRUE(
        errores.contains(QStringLiteral("Linea No 2: No se pudo cifrar la clave del usuario SEGUNDO (código 51)")))
        << errores.toStdString();
    EXPECT_FALSE(errores.contains(QStringLiteral("secreto"))) << errores.toStdString();
    // Saving is still run, to show that the refused rows are skipped and the count stays the same.
    Guardar(f);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM USUARIO")), antes);
}

// A row the database refuses while writing shows its warning with its key;
// the others are written; another screen's pending work survives.
TEST_F(ImportacionClientesTest, UnaFilaRechazadaAlGuardarYOtraPantalla) {
    Principal();
    // Stands for another open screen: its insert stays uncommitted in its own transaction while
    // the import writes.
    TTransaccionPantalla otra(DMGlobal());
    {
        // The inner block ends the query before its transaction is confirmed further down.
        fb::Query q(otra.Base(), otra.Transaccion(),
                    QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES (951, 'PENDIENTE', 'PE')"));
        q.ExecQuery();
    }
    Ejecutar(QStringLiteral("CREATE EXCEPTION EXC_PRUEBA_CLIENTE 'cliente vetado'"));
    // The exception has to exist before the trigger that names it. The trigger fires on insert, so
    // row 902 passes every check while reading and fails only when it is written.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER CLIENTE_PRUEBA_IMPORTACION FOR CLIENTE ACTIVE BEFORE INSERT POSITION 9 "
                       "AS BEGIN IF (NEW.IDENTIFICACION = '902') THEN EXCEPTION EXC_PRUEBA_CLIENTE; END"));
    TFrmPsImportacionClientes* f = Clientes();
    ASSERT_NE(f, nullptr);
    Leer(f, Archivo(Cliente(QStringLiteral("901")) + Cliente(QStringLiteral("902")) + Cliente(QStringLiteral("903")),
                    QStringLiteral("clientes.csv")));
    // Created before Guardar so that it sees the whole save.
    prueba::VigiaContadores vigia;
    Guardar(f);
    // Stops the test here if there is no message, because the next lines index mensajes_[0].
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Advertencia | "))) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].endsWith(QStringLiteral(" - El numero de identificación 902 ya existe.")))
        << mensajes_[0].toStdString();
    // The count reaches 3, so the refused row is counted along with the two that are written.
    EXPECT_EQ(vigia.barra, 3);
    // 903 comes after the refused row, so its presence shows that one failure neither stops the
    // loop nor undoes 901. The comparison is between texts, and it leaves out customer 700.
    EXPECT_EQ(Filas(QStringLiteral("SELECT IDENTIFICACION FROM CLIENTE WHERE IDENTIFICACION > '900' ORDER BY 1")),
              (QStringList{QStringLiteral("901"), QStringLiteral("903")}));
    // Commits the other transaction only now. The row can be found afterwards only if the import,
    // with its failed row, did not roll that work back.
    otra.Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 951")), u"1");
}

}  // namespace
