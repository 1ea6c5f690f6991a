// The e-invoicing repair utilities on a started networked till (embedded
// engine) with the clock on 7 March 2024: the recognition of saved
// documents, the gift repairs, the documents without customer, the
// connection data and options item 15 of the capture screen; last, the
// catalog refills through the loopback server.
#include "till/capture/FrmPsEstCaptura.h"
#include "till/einvoice/FrmPsEstDatosConexion.h"
#include "till/einvoice/FrmPsEstDocumentosSinCliente.h"
#include "till/einvoice/FrmPsEstUtilitariosFE.h"
#include "till/einvoice/UtilitariosFE.h"

#include "common/FncQuorvi.h"
#include "common/UtilidadesBaseDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/CajaPrueba.h"
#include "tests/till/core/CierresPrueba.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// The inserts in Documento and the control row of the first test write 2024-03-07 as text, so a
// change of this date must be made there too.
const QDate kHoy(2024, 3, 7);
// Information boxes are captioned by their kind.
const QString kCaption = QStringLiteral("Información | ");

// A wrong name records a failure but does not stop the test: the null pointer is returned, and a
// caller that uses it directly would crash right after the message.
template <class T>
T* Hijo(QWidget& forma, const char* nombre) {
    T* w = forma.findChild<T*>(QString::fromLatin1(nombre));
    EXPECT_NE(w, nullptr) << nombre;
    return w;
}

// The test objects live between the start and the end of the base fixture's till. mensajes_
// gathers the boxes shown, and the tests compare it whole, so it has to be cleared between two
// steps of one test.
class Utilitarios : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        // The clock is set ahead of the base fixture, so that a date read while the till starts is
        // already 7 March and not the day of the test run.
        plataforma::FijarReloj(QDateTime(kHoy, QTime(10, 0)));
        CajaIniciada::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the lines below would go on with a till that did not start.
        if (HasFatalFailure())
            return;
        // These two set the values in memory. The same flags in the CAJA table are set by
        // Definiciones, and the tests of the return's name change them there.
        DatosCaja.PruebasFE = QStringLiteral("N");
        DatosCaja.PruebasFEE = QStringLiteral("N");
        u_ = std::make_unique<TUtilitariosFE>();
    }
    void TearDown() override {
        // The utilities go before the base fixture takes the till down, the reverse of the order
        // in SetUp.
        u_.reset();
        plataforma::LiberarReloj();
        CajaIniciada::TearDown();
    }
    // A saved document of today.
    void Documento(const QString& numero, int tipo, int caja, double neto, const QString& prefijo = {},
                   const QString& modulo = QStringLiteral("NULL"), const QString& cliente = {}) {
        // The net amount fills both totals. The module goes in without quotes, so the default text
        // NULL becomes a real null, while prefix and customer are quoted and default to an empty
        // string. Each chained arg takes the lowest number left, which is why the till precedes
        // the type here although the parameters come the other way round.
        Estacion(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, "
                                "TIPO_FACTURA, TOTAL_BRUTO, TOTAL_NETO, PREFIJO_FE, MODULO_FE, OPERATION_TYPE, "
                                "CLIENTE) VALUES (1, '%1', '2024-03-07', '2024-03-07 10:00:00', %2, 1, 2, %3, %4, %4, "
                                "'%5', %6, '10', '%7')")
                     .arg(numero)
                     .arg(caja)
                     .arg(tipo)
                     .arg(neto)
                     .arg(prefijo, modulo, cliente));
    }
    // Ordered by the control document's name, so the expected lists do not depend on the order of
    // insertion. The columns come joined with bars: document, period, class, approved, document
    // type, till, number and invoice type.
    QStringList Controles() {
        return FilasEstacion(
            QStringLiteral("SELECT FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_APROBADO, FCD_TIPO_DOC, "
                           "CAJA, NUMERO_FACTURA, TIPO_FACTURA FROM FEL_CONTROL_DOCS ORDER BY 1"));
    }
    // Number, type, prefix and module of the saved documents, the columns that the recognition
    // fills in. A row such as C300|3||0 has an empty prefix and module 0.
    QStringList Marcas() {
        return FilasEstacion(
            QStringLiteral("SELECT NUMERO_FACTURA, TIPO_FACTURA, PREFIJO_FE, MODULO_FE FROM "
                           "MOVIMIENTOM ORDER BY 1, 2"));
    }
    // The return definition DEV1 of module 2 with prefix NC; till 3
    // numbering its invoices with " FE3 ".
    void Definiciones() {
        // With this row the return DEV-01-00000042 is marked DEV1 with module 2, while its control
        // document takes the prefix NC and becomes NC42.
        Estacion(
            QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                           "FDO_PREFIJO, FDO_MODULO, FDO_CLASE_FACTURA) VALUES ('DEV1', 1, 1, 0, 'NC', 2, 0)"));
        // The blanks around FE3 are deliberate: the marks are expected without them. The
        // consecutive is filled, which makes the till number its own invoices; the store's prefix
        // applies when it is empty.
        Estacion(
            QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION, PREFIJO_FACTURA, CONSECUTIVO_FACTURA, "
                           "PRUEBAS_FE, PRUEBAS_FEE) VALUES (3, 'CAJA TRES', ' FE3 ', '100', 'N', 'N')"));
        // The flags of till 1 must be N in the table, because with PRUEBAS_FEE at S the control
        // document of a return keeps its full number instead of NC42.
        Estacion(QStringLiteral("UPDATE CAJA SET PRUEBAS_FE = 'N', PRUEBAS_FEE = 'N' WHERE CODIGO = 1"));
    }
    // The period is calculated with the program's own function, so the inserted control row and
    // the expected ones agree with it whatever its format.
    QString Periodo() const { return QString::number(FechaAPeriodo(kHoy)); }

    std::unique_ptr<TUtilitariosFE> u_;
};

// The five documents take different ways through the recognition: an invoice of a till with its
// own prefix, a return, the types 3 and 4, and one that was marked earlier. The second run then
// has to find nothing left to change.
TEST_F(Utilitarios, ReconoceDocumentosYUnaSegundaVueltaDejaLoMismo) {
    Definiciones();
    Documento(QStringLiteral("FE3100"), 1, 3, 1000);
    // The negative net amount is what makes this type 1 document a return: document type 4 in its
    // control row, where the others have 1.
    Documento(QStringLiteral("DEV-01-00000042"), 1, 1, -500);
    // Types 3 and 4 get no prefix and module 0, yet they do receive a control row under their own
    // number.
    Documento(QStringLiteral("C300"), 3, 1, 300);
    Documento(QStringLiteral("C400"), 4, 1, 400);
    // Marked already, with an unsent control row of class 0.
    Documento(QStringLiteral("FE90"), 1, 1, 90, QStringLiteral("FE"), QStringLiteral("2"));
    Estacion(QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_APROBADO, "
                            "FCD_TIPO_DOC, CAJA, FECHA_DOCUMENTO, NUMERO_FACTURA, TIPO_FACTURA) VALUES ('FE90', %1, 0, "
                            "0, 1, 1, '2024-03-07', 'FE90', 1)")
                 .arg(Periodo()));

    // The date passed to Abrir chooses the day file. The connection is closed again before the
    // tables are read back for the comparison.
    u_->Abrir(kHoy);
    ASSERT_TRUE(u_->ReconocerDocumentos()) << mensajes_.join(u'\n').toStdString();
    u_->CerrarConexion();
    EXPECT_EQ(mensajes_, QStringList{kCaption + QStringLiteral("Se reconocieron los documentos como electrónicos. Ya "
                                                               "se puede hacer el reenvió de los documentos.")});
    // FE3100 takes the trimmed prefix of till 3 and the return the definition's code, both with
    // module 2. FE90 keeps the mark it came with.
    const QStringList marcas{QStringLiteral("C300|3||0"), QStringLiteral("C400|4||0"),
                             QStringLiteral("DEV-01-00000042|1|DEV1|2"), QStringLiteral("FE3100|1|FE3|2"),
                             QStringLiteral("FE90|1|FE|2")};
    EXPECT_EQ(Marcas(), marcas);
    const QString p = Periodo();
    // The class is 2 in the five rows. For FE90 that means its existing row went from 0 to 2
    // instead of a second row being added. The return sorts last because its control name begins
    // with NC.
    const QStringList controles{
        QStringLiteral("C300|%1|2|0|1|1|C300|3").arg(p), QStringLiteral("C400|%1|2|0|1|1|C400|4").arg(p),
        QStringLiteral("FE3100|%1|2|0|1|3|FE3100|1").arg(p), QStringLiteral("FE90|%1|2|0|1|1|FE90|1").arg(p),
        QStringLiteral("NC42|%1|2|0|4|1|DEV-01-00000042|1").arg(p)};
    EXPECT_EQ(Controles(), controles);

    // A second run inserts nothing again and fails on no key.
    mensajes_.clear();
    // Now the five documents are marked and have their control rows, so this run meets existing
    // keys throughout. Both lists must come out identical to those of the first run.
    u_->Abrir(kHoy);
    EXPECT_TRUE(u_->ReconocerDocumentos()) << mensajes_.join(u'\n').toStdString();
    u_->CerrarConexion();
    EXPECT_EQ(Marcas(), marcas);
    EXPECT_EQ(Controles(), controles);
}

TEST_F(Utilitarios, NombreDeLaDevolucionSegunModoPruebas) {
    Definiciones();
    // With N the control name is the definition's prefix and the number without its leading zeros,
    // NC and 42. With S the document's number is kept whole. Type, prefix and module are the same
    // in both.
    const struct {
        const char* pruebas;
        const char* nombre;
    } casos[] = {{"N", "NC42"}, {"S", "DEV-01-00000042"}};
    for (const auto& c : casos) {
        Estacion(QStringLiteral("UPDATE CAJA SET PRUEBAS_FEE = '%1' WHERE CODIGO = 1").arg(QLatin1String(c.pruebas)));
        u_->Abrir(kHoy);
        // The arguments are till, invoice type, net amount and number. The results stay in public
        // fields of the object, which the next call overwrites.
        u_->CalcularDatosFE(1, 1, -500, QStringLiteral("DEV-01-00000042"));
        EXPECT_EQ(u_->DocumentoControl, QLatin1String(c.nombre));
        EXPECT_EQ(u_->TipoDocumentoControl, 4);
        EXPECT_EQ(u_->PrefijoFE, QStringLiteral("DEV1"));
        EXPECT_EQ(u_->ModuloFE, 2);
        u_->CerrarConexion();
    }
    // A sale numbered by the store: its prefix, module 1; invoice kind 2
    // the store's sales prefix.
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '' WHERE CODIGO = 1"));
    // The prefixes are stored with blanks on both sides and must come out trimmed. With the
    // consecutive of till 1 emptied above, the store's own prefix and module 1 apply.
    Estacion(
        QStringLiteral("UPDATE ALMACEN SET PREFIJO_FACTURA = ' TDA ', CONSECUTIVO_FACTURA = '7', "
                       "PREFIJO_FACTURAD = ' FV '"));
    u_->Abrir(kHoy);
    u_->CalcularDatosFE(1, 1, 10, QStringLiteral("TDA7"));
    // Prefix and module are checked in one string: TDA followed by 1.
    EXPECT_EQ(u_->PrefijoFE + QString::number(u_->ModuloFE), QStringLiteral("TDA1"));
    // The same till and store with invoice type 2: the prefix now comes from PREFIJO_FACTURAD,
    // again with module 1.
    u_->CalcularDatosFE(1, 2, 10, QStringLiteral("FV7"));
    EXPECT_EQ(u_->PrefijoFE + QString::number(u_->ModuloFE), QStringLiteral("FV1"));
    // A net amount of zero is neither sale nor return. Type and control name have to be emptied,
    // even though the call before was for a sale of 10.
    u_->CalcularDatosFE(1, 1, 0, QStringLiteral("CERO"));
    EXPECT_EQ(u_->TipoDocumentoControl, 0);
    EXPECT_TRUE(u_->DocumentoControl.isEmpty());
    u_->CerrarConexion();
}

// Rows committed one by one were left behind by an error half-way.
TEST_F(Utilitarios, UnErrorDejaElArchivoComoEstaba) {
    Definiciones();
    // This document has no mark yet and nothing rejects it. It would be left changed if the work
    // done before the error on Z7 were kept.
    Documento(QStringLiteral("FE3100"), 1, 3, 1000);
    // Marked but without a control row: reached by the second pass.
    Documento(QStringLiteral("Z7"), 1, 1, 70, QStringLiteral("FE"), QStringLiteral("2"));
    // The exception has to exist before the trigger below can name it.
    Estacion(QStringLiteral("CREATE EXCEPTION QV_PRUEBA 'control rechazado'"));
    // The trigger refuses the control row of Z7 and lets the others pass, so the error comes with
    // part of the work possibly done already.
    Estacion(
        QStringLiteral("CREATE TRIGGER QV_PRUEBA_CONTROL FOR FEL_CONTROL_DOCS BEFORE INSERT AS BEGIN "
                       "IF (NEW.NUMERO_FACTURA = 'Z7') THEN EXCEPTION QV_PRUEBA; END"));
    // Read after both documents are in and before the run, when FE3100 still has an empty prefix
    // and a null module.
    const QStringList antes = Marcas();
    u_->Abrir(kHoy);
    EXPECT_FALSE(u_->ReconocerDocumentos());
    u_->CerrarConexion();
    EXPECT_EQ(mensajes_, QStringList{kCaption + QStringLiteral("Se presentó un error al reconocer el documento: Z7 "
                                                               "como electrónico. No fue posible hacer el ajuste.")});
    // Both tables are checked, since the recognition writes to both: the marks are those from
    // before, and not even the accepted documents keep a control row.
    EXPECT_EQ(Marcas(), antes);
    EXPECT_TRUE(Controles().isEmpty());
}

// The gift repair may turn nulls into 0 and fill empty units with 94. Sales amounts and units that
// are already set must come through untouched, so the queries read those next to the repaired
// columns.
TEST_F(Utilitarios, ObsequiosSoloCambiaNulosYUnidades) {
    Documento(QStringLiteral("A1"), 1, 1, 100);
    // No condition is needed, as A1 is the one document in the file at this point.
    Estacion(QStringLiteral("UPDATE MOVIMIENTOM SET TOTAL_BRUTO_OFE = NULL"));
    Estacion(
        QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
                       "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, TIPO_FACTURA) VALUES (1, 'A1', "
                       "1, 900, 1, 1, 'ARTICULO', 1, 100, 1)"));
    // The gift columns are set to null by hand, so the test does not depend on the defaults the
    // insert above leaves in them.
    Estacion(
        QStringLiteral("UPDATE MOVIMIENTOD SET VALOR_UNITARIO_OFE = NULL, VALOR_TOTAL_OFE = NULL, VALOR_BASE_OFE "
                       "= NULL, VALOR_TOTAL_CAPTURA_OFE = NULL"));
    // Products with an even code lose their unit and the odd ones get KGM, which gives the repair
    // both rows to change and rows to leave alone.
    Estacion(QStringLiteral("UPDATE PRODUCTO SET CODE_UNIT = CASE WHEN MOD(CODIGO, 2) = 0 THEN '' ELSE 'KGM' END"));
    Estacion(QStringLiteral("UPDATE SERVICIO SET CODE_UNIT = NULL"));
    // The expected list is worked out by the query with the same parity rule, so it holds for
    // whatever products the file brings.
    const QStringList productos = FilasEstacion(
        QStringLiteral("SELECT CODIGO, SUBCODIGO, CASE WHEN MOD(CODIGO, 2) = 0 THEN '94' ELSE 'KGM' END FROM "
                       "PRODUCTO ORDER BY 1, 2"));
    u_->Abrir(kHoy);
    ASSERT_TRUE(u_->RevisarObsequios());
    u_->CerrarConexion();
    EXPECT_EQ(mensajes_, QStringList{kCaption + QStringLiteral("Se han revisado y corregido posibles inconvenientes "
                                                               "con los documentos electrónicos.")});
    // The null gift total has become 0 and the net total is still 100.
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT TOTAL_BRUTO_OFE, TOTAL_NETO FROM MOVIMIENTOM")),
              QStringList{QStringLiteral("0|100")});
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT VALOR_UNITARIO_OFE, VALOR_TOTAL_OFE, VALOR_BASE_OFE, "
                                           "VALOR_TOTAL_CAPTURA_OFE, VALOR_TOTAL FROM MOVIMIENTOD")),
              QStringList{QStringLiteral("0|0|0|0|100")});
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CODIGO, SUBCODIGO, CODE_UNIT FROM PRODUCTO ORDER BY 1, 2")),
              productos);
    // IS DISTINCT FROM also counts a unit that is still null, which a plain inequality would pass
    // over.
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM SERVICIO WHERE CODE_UNIT IS DISTINCT FROM '94'")),
              QStringList{QStringLiteral("0")});

    // A gift total whose lines carry no gift value goes to 0; one whose
    // lines do stays.
    Documento(QStringLiteral("A2"), 1, 1, 100);
    // This sets 50 on A1 as well. The first run left 0 as the gift value of the line of A1, so its
    // total has no line behind it and must go back to 0.
    Estacion(QStringLiteral("UPDATE MOVIMIENTOM SET TOTAL_BRUTO_OFE = 50"));
    // The line of A2 carries a gift value of 50, equal to the document's gift total, so the second
    // run must keep that total.
    Estacion(
        QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
                       "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, TIPO_FACTURA, VALOR_TOTAL_OFE) "
                       "VALUES (1, 'A2', 1, 900, 1, 1, 'OBSEQUIO', 1, 0, 1, 50)"));
    u_->Abrir(kHoy);
    ASSERT_TRUE(u_->RevisarObsequios());
    u_->CerrarConexion();
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT NUMERO_FACTURA, TOTAL_BRUTO_OFE FROM MOVIMIENTOM ORDER BY 1")),
              (QStringList{QStringLiteral("A1|0"), QStringLiteral("A2|50")}));
}

TEST_F(Utilitarios, DocumentosSinCliente) {
    // The identification that the last attempt in the dialog below will find.
    Estacion(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('1234', 'ANA')"));
    u_->Abrir(kHoy);
    u_->CargarDocumentosSinCliente();
    {
        // The inner block destroys this dialog before the connection it works on is closed.
        TFrmPsEstDocumentosSinCliente d(*u_);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Documentos Sin Cliente"));
        d.ElegirDocumento();
        EXPECT_EQ(mensajes_, QStringList{kCaption + QStringLiteral("No existendocumentos electónicos sin cliente.")});
        // The dialog was not shown, so isVisible would be false in either case. isVisibleTo tells
        // whether the panel would appear once the dialog does.
        EXPECT_FALSE(Hijo<QWidget>(d, "PnlIdCliente")->isVisibleTo(&d));
    }
    u_->CerrarConexion();

    Documento(QStringLiteral("S1"), 1, 1, 100);
    // This one has a customer, so it must stay off the list, which is expected to hold S1 alone.
    Documento(QStringLiteral("S2"), 1, 1, 200, {}, QStringLiteral("NULL"), QStringLiteral("555"));
    mensajes_.clear();
    u_->Abrir(kHoy);
    u_->CargarDocumentosSinCliente();
    ASSERT_EQ(u_->CdsDocumentosSc.RecordCount(), 1);
    TFrmPsEstDocumentosSinCliente d(*u_);
    // From here on the dialog is really shown, so isVisible can tell an open panel and an open
    // dialog from closed ones.
    d.show();
    d.ElegirDocumento();
    EXPECT_TRUE(Hijo<QWidget>(d, "PnlIdCliente")->isVisible());
    QLineEdit* id = Hijo<QLineEdit>(d, "EdtIdCliente");
    // First attempt, with the box still empty: it gives the message that asks for the identity.
    d.IdentificacionDigitada();
    // Only digits reach the box.
    QTest::keyClicks(id, QStringLiteral("9a-8.7"));
    EXPECT_EQ(id->text(), QStringLiteral("987"));
    // Second attempt: 987 is a valid number but no customer of the file, so the dialog reports it
    // and stays open for another try.
    d.IdentificacionDigitada();
    EXPECT_TRUE(d.isVisible());
    id->setText(QStringLiteral("1234"));
    // Third attempt, by the Enter key instead of a direct call: it finds the customer, writes it
    // to the document and accepts the dialog.
    QTest::keyClick(id, Qt::Key_Return);
    EXPECT_EQ(mensajes_,
              (QStringList{kCaption + QStringLiteral("Debe digitar la identidad del cliente."),
                           kCaption + QStringLiteral("La identidad del cliente no existe en la base de datos de la "
                                                     "caja. Por favor revisé."),
                           kCaption + QStringLiteral("Se agrego el cliente a al documento electrónico.")}));
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    u_->CerrarConexion();
    // S1 received the customer, and S2 keeps 555.
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT NUMERO_FACTURA, CLIENTE FROM MOVIMIENTOM ORDER BY 1")),
              (QStringList{QStringLiteral("S1|1234"), QStringLiteral("S2|555")}));
}

// The dialog said it changed the data when no row was there, and kept the
// password in the clear.
TEST_F(Utilitarios, DatosDeConexionEnElArchivoDelDia) {
    const QString hoy = plataforma::Ruta({RegRutas.BaseDatos, RegRutas.ArchivoDiario});
    const QString anterior = plataforma::Ruta({RegRutas.BaseDatos, NombreArchivoDia(RegRutas.Caja, kHoy.addDays(-1))});
    // The copy gives the previous day a complete file of its own. QFile::copy does not overwrite,
    // so it would fail if that file were there already.
    ASSERT_TRUE(QFile::copy(hoy, anterior));
    // The previous day's connection table is emptied, so the dialog has to insert its rows; an
    // update alone would change nothing.
    prueba::CajaIniciada::Ejecutar(prueba::ConexionLocal(anterior), QStringLiteral("DELETE FROM FEL_PAR_CONEXION"));
    // A picture of today's rows, compared at the end to show that the dialog wrote to the file
    // that was opened and to no other.
    const QStringList conexionHoy = FilasEstacion(QStringLiteral("SELECT * FROM FEL_PAR_CONEXION ORDER BY 1, 2"));

    u_->Abrir(kHoy.addDays(-1));
    TFrmPsEstDatosConexion d(*u_);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Datos de conexión"));
    EXPECT_EQ(Hijo<QLineEdit>(d, "EdtPassword")->echoMode(), QLineEdit::Password);
    Hijo<QLineEdit>(d, "EdtEmpresa")->setText(QStringLiteral("EMPRESA"));
    // The blanks around the user are expected to be trimmed when it is stored.
    Hijo<QLineEdit>(d, "EdtUsuario")->setText(QStringLiteral(" usuario "));
    // The password is still empty, so the dialog refuses with a message and remains usable for the
    // second attempt.
    d.Aceptar();
    EXPECT_EQ(mensajes_, QStringList{kCaption + QStringLiteral("Debe digitar la informacion correspondiente a los "
                                                               "datos de conexión.")});
    Hijo<QLineEdit>(d, "EdtPassword")->setText(QStringLiteral("clave 1"));
    d.Aceptar();
    // value gives an empty string when there is no second message, so the comparison fails instead
    // of crashing.
    EXPECT_EQ(mensajes_.value(1), kCaption + QStringLiteral("Se han cambiado los datos de conexión para FE"));
    EXPECT_EQ(d.result(), int(QDialog::Accepted));

    // Parameters 1, 2 and 3 are company, user and password. Read through this function the
    // password comes back in clear, inner blank included.
    EXPECT_EQ(LeerParametroConexion(1, 1, u_->IBTransaction()), QStringLiteral("EMPRESA"));
    EXPECT_EQ(LeerParametroConexion(1, 2, u_->IBTransaction()), QStringLiteral("usuario"));
    EXPECT_EQ(LeerParametroConexion(1, 3, u_->IBTransaction()), QStringLiteral("clave 1"));
    u_->CerrarConexion();
    // Now the column itself is read, without the function that gives the password back. It must
    // hold something, but not the text that was typed.
    const QStringList guardada =
        prueba::Filas(anterior, QStringLiteral("SELECT FPC_VALOR FROM FEL_PAR_CONEXION WHERE FPC_COD_PARAMETRO = 3"));
    ASSERT_EQ(guardada.size(), 1);
    EXPECT_NE(guardada.first().trimmed(), QStringLiteral("clave 1"));
    EXPECT_FALSE(guardada.first().trimmed().isEmpty());
    // Today's file keeps its data.
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT * FROM FEL_PAR_CONEXION ORDER BY 1, 2")), conexionHoy);
}

TEST_F(Utilitarios, PantallaDescribeCadaUtilidad) {
    TFrmPsEstUtilitariosFE f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Utilitarios facturación electrónica"));
    // Fatal on purpose: the next check uses an item of the list without testing its pointer.
    ASSERT_EQ(Hijo<QListWidget>(f, "RgUtilidades")->count(), 7);
    EXPECT_EQ(Hijo<QListWidget>(f, "RgUtilidades")->item(4)->text(),
              QStringLiteral(" Reconocer Documentos Electrónicos "));
    EXPECT_EQ(Hijo<QLabel>(f, "cxLblOk")->text(), QStringLiteral("  Aceptar  "));
    EXPECT_EQ(Hijo<QLabel>(f, "cxLblCancel")->text(), QStringLiteral("  Cancelar  "));
    EXPECT_TRUE(Hijo<QTextEdit>(f, "RichDescripcion")->toPlainText().isEmpty());
    f.ElegirUtilidad(1);
    EXPECT_EQ(Hijo<QTextEdit>(f, "RichDescripcion")->toPlainText(),
              QStringLiteral("Esta utilidad permite actualizar los datos de los Clientes trayendo la información de la "
                             "cartilla de Clientes del administrador."));
    f.show();
    EXPECT_EQ(f.Fecha(), kHoy);
    // The date cannot go past today: one day forward leaves it as it was, one day back is
    // accepted.
    f.CambiarFecha(1);
    EXPECT_EQ(f.Fecha(), kHoy);
    f.CambiarFecha(-1);
    EXPECT_EQ(f.Fecha(), kHoy.addDays(-1));

    // Utility 6 from the screen on a day without its file: the error of the
    // closed connection, nothing more.
    mensajes_.clear();
    f.ElegirUtilidad(6);
    f.Aceptar();
    EXPECT_EQ(mensajes_.size(), 1);
    EXPECT_FALSE(mensajes_.value(0).contains(QLatin1String("Se han revisado")));
    // Today's file: the screen runs it.
    mensajes_.clear();
    // Back to today, with utility 6 still chosen. The run succeeds and has to leave the connection
    // closed.
    f.SetFecha(kHoy);
    f.Aceptar();
    EXPECT_EQ(mensajes_, QStringList{kCaption + QStringLiteral("Se han revisado y corregido posibles inconvenientes "
                                                               "con los documentos electrónicos.")});
    EXPECT_FALSE(f.Utilitarios().IBDatabase().Connected());
}

TEST_F(Utilitarios, OpcionQuinceDeLaCaptura) {
    PrepararCaptura();
    Estacion(QStringLiteral("UPDATE ALMACEN SET CLIENTE_OBLIGATORIO = 'N'"));
    prueba::ImpresionCaja impresion;
    auto pantalla = std::make_unique<TFrmPsEstCaptura>(nullptr);
    // Replaced by an empty function, so the screen cannot end the test process.
    pantalla->TerminarPrograma = [] {};
    QList<QChar> modos;
    bool concede = false;
    // Records the mode asked for and answers with the current value of concede, which is captured
    // by reference and changed between the two calls.
    pantalla->AutorizacionAdministrador = [&](QChar modo) {
        modos << modo;
        return concede;
    };
    QDate abierta;
    int vistas = 0;
    // Anything else modal is closed too, so that nothing waits.
    prueba::VigiaModal vigia([&](QDialog* w) {
        if (auto* f = qobject_cast<TFrmPsEstUtilitariosFE*>(w)) {
            ++vistas;
            abierta = f->Fecha();
        }
        w->done(QDialog::Rejected);
    });
    // Refused: the authorisation is asked for once with mode U, and the utilities screen must not
    // open.
    pantalla->ElegirOpcion(15);
    // Gives an opening that was merely queued the chance to happen before the screens are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(modos, QList<QChar>{u'U'});
    EXPECT_EQ(vistas, 0);
    concede = true;
    pantalla->ElegirOpcion(15);
    // The authorisation is asked for again the second time; an earlier answer is not reused.
    EXPECT_EQ(modos, (QList<QChar>{u'U', u'U'}));
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(abierta, kHoy);
    // The screen was declared before the variables its function refers to, so at the end of the
    // scope it would outlive them. It is destroyed here while they still exist.
    pantalla.reset();
}

// ---- The catalog refills, through the loopback server -------------------------------

class Cartillas : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        // Without a server nothing below is prepared and u_ stays empty. The tests of this fixture
        // therefore begin with the requirement of a server.
        if (!prueba::HayServidor())
            return;
        instalacion_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
        const QString clave = QStringLiteral("clave-utilitarios");
        // The password stored here for the administrator account has to be the one given to the
        // server's user below.
        basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, clave);
        {
            // Creating a user needs a connection to some database. This one exists for that
            // statement and is dropped at once.
            fb::Database db;
            db.Create(prueba::ConexionServidor(carpeta_ + QStringLiteral("/cuentas.fdb")));
            db.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD '%1'").arg(clave));
            db.Drop();
        }
        tienda_.Open(prueba::ConexionServidor(instalacion_.BaseTienda()));
        tienda_.ExecuteImmediate(
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('100', 'CLIENTE TIENDA')"));
        tienda_.ExecuteImmediate(
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('200', 'OTRO CLIENTE')"));
        // The rows go in from the top down: a first level of one digit, the class 5 that fits it,
        // and the product that belongs to that class.
        tienda_.ExecuteImmediate(
            QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) "
                           "VALUES (1, 1)"));
        tienda_.ExecuteImmediate(
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('5', 'PANES')"));
        tienda_.ExecuteImmediate(
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, TIPO, CLASIFICACION) "
                           "VALUES (10, 1, 'PAN', 'N', '5')"));
        tienda_.ExecuteImmediate(QStringLiteral("INSERT INTO SERVICIO (CODIGO, NOMBRE) VALUES (7, 'DOMICILIO')"));
        estacion_ = instalacion_.ArchivoDiario();
        u_ = std::make_unique<TUtilitariosFE>();
        u_->Tienda = &tienda_;
        u_->RefrescarListas = [this](int utilidad) { refrescos_ << utilidad; };
        // This customer is in the day file and not in the store. A refill must make it disappear,
        // which tells a replacement from a mere addition.
        Dia(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('900', 'SOLO EN LA CAJA')"));
    }
    void TearDown() override {
        // The utilities hold a pointer to tienda_, so they are destroyed before that database is
        // closed.
        u_.reset();
        tienda_.Close();
        PruebaConMensajes::TearDown();
    }
    void Dia(const QString& sql) {
        fb::Database db;
        db.Open(prueba::ConexionServidor(estacion_));
        db.ExecuteImmediate(sql);
    }
    // Reads through a connection of its own, separate from the one the utilities use for the
    // refill.
    QStringList FilasDia(const QString& sql) {
        fb::Database db;
        db.Open(prueba::ConexionServidor(estacion_));
        return prueba::Filas(db, sql);
    }
    // The day file as the utilities screen opens it, on the server.
    bool Ejecutar(int utilidad) {
        // The file is opened here directly instead of through Abrir. The result is kept first, so
        // the connection is closed after a failed refill too.
        u_->IBDatabase().Open(prueba::ConexionServidor(estacion_));
        const bool bien = u_->ActualizarCartilla(utilidad);
        u_->CerrarConexion();
        return bien;
    }

    prueba::Instalacion instalacion_;
    fb::Database tienda_;
    QString estacion_;
    std::unique_ptr<TUtilitariosFE> u_;
    QList<int> refrescos_;
};

TEST_F(Cartillas, RellenanDesdeLaTienda) {
    QUORVI_REQUIERE_SERVIDOR();
    const struct {
        int utilidad;
        const char* consulta;
        QStringList filas;
    } casos[] = {
        {1,
         "SELECT IDENTIFICACION, NOMBRES FROM CLIENTE ORDER BY 1",
         {QStringLiteral("100|CLIENTE TIENDA"), QStringLiteral("200|OTRO CLIENTE")}},
        {2, "SELECT CODIGO, NOMBRE FROM PRODUCTO ORDER BY 1", {QStringLiteral("10|PAN")}},
        {3, "SELECT CODIGO, NOMBRE FROM SERVICIO ORDER BY 1", {QStringLiteral("7|DOMICILIO")}},
    };
    for (const auto& c : casos) {
        mensajes_.clear();
        ASSERT_TRUE(Ejecutar(c.utilidad)) << mensajes_.join(u'\n').toStdString();
        EXPECT_EQ(FilasDia(QLatin1String(c.consulta)), c.filas) << c.utilidad;
        // One message for a run, the success text of that utility and nothing else.
        EXPECT_EQ(mensajes_, QStringList{kCaption + MensajeCartillaActualizada(c.utilidad)});
    }
    EXPECT_EQ(MensajeCartillaActualizada(1),
              QStringLiteral("Se han actualizado con éxito los datos de la cartilla de Clientes."));
    // Products and services ask for their lists to be refreshed, in the order they ran; customers
    // do not.
    EXPECT_EQ(refrescos_, (QList<int>{2, 3}));
}

// The table was emptied and the refill's failure hidden behind the success
// message: the day file was left without customers.
TEST_F(Cartillas, UnaCopiaFallidaDejaLosClientesDelDia) {
    QUORVI_REQUIERE_SERVIDOR();
    Dia(QStringLiteral("CREATE EXCEPTION QV_PRUEBA 'cliente rechazado'"));
    // One of the store's two customers is refused, so the copy breaks although the other could be
    // stored.
    Dia(
        QStringLiteral("CREATE TRIGGER QV_PRUEBA_CLIENTE FOR CLIENTE BEFORE INSERT AS BEGIN "
                       "IF (NEW.IDENTIFICACION = '200') THEN EXCEPTION QV_PRUEBA; END"));
    const QStringList antes = FilasDia(QStringLiteral("SELECT IDENTIFICACION, NOMBRES FROM CLIENTE ORDER BY 1"));
    // The comparison below would mean nothing if the day file had no customers to begin with.
    ASSERT_FALSE(antes.isEmpty());
    EXPECT_FALSE(Ejecutar(1));
    EXPECT_EQ(FilasDia(QStringLiteral("SELECT IDENTIFICACION, NOMBRES FROM CLIENTE ORDER BY 1")), antes);
    ASSERT_EQ(mensajes_.size(), 1);
    // The box has a fixed beginning followed by the database's own text, so both parts are looked
    // for separately.
    EXPECT_TRUE(mensajes_.first().startsWith(kCaption + QStringLiteral("Error transfiriendo datos a la caja:")))
        << mensajes_.first().toStdString();
    EXPECT_TRUE(mensajes_.first().contains(QLatin1String("cliente rechazado"))) << mensajes_.first().toStdString();
    EXPECT_TRUE(refrescos_.isEmpty());
}

}  // namespace
