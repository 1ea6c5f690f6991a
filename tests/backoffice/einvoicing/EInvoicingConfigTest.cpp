// The e-invoicing configuration (6201) and its definition dialogs offscreen
// through the menu, on copies of the shared install with fixture providers,
// connection definitions and tills.
#include "backoffice/catalogs/Cajas.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/einvoicing/ConfiguracionFel.h"
#include "backoffice/einvoicing/UntEInvoicingConfig.h"
#include "backoffice/einvoicing/UntEInvoicingDocDefsDetail.h"
#include "common/FncQuorvi.h"
#include "common/UtilidadesBaseDatos.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "ui_UntEInvoicingConfig.h"
#include "ui_UntEInvoicingDocDefsDetail.h"
#include "ui_UntEInvoicingDocDefsDetailNote.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace {

// Drives the e-invoicing configuration screen as a user would and then reads the store database to
// see what was kept. The fixture puts two providers with their connection fields in the common
// database and tills 3 and 10 in the store; a test then opens the screen with Abrir, calling
// ActivoUno first when it needs a provider in force. Changes stay in the screen's own transaction
// until OK, so checks made midway query through f->Datos() and those after OK or Cancel use
// Parametro. A modal dialog holds up the click that opens it, so its handler and the answers to
// messages are set up before that click.
QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace fel;
using prueba::Esperar;

// Must stay equal to the FEP_URL that SetUp gives provider 1: the tests compare both the address
// on screen and the stored one with it.
const QString kUrlOficial = QStringLiteral("https://oficial.uno.invalid/ws.asmx");

using prueba::Capturar;

void Clic(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    Esperar();
}

// SetUp adds no FEL_PARAMETROS row, so a test starts without an active provider unless it calls
// ActivoUno before Abrir.
class ConfiguracionFE : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        const QString comun = inst_.administrador + QStringLiteral("/BaseDeDatos/QUORVIXX.ZVQ");
        for (const char* p : {"1, 'PROVEEDOR UNO', 'https://oficial.uno.invalid/ws.asmx'",
                              "2, 'PROVEEDOR DOS', 'https://oficial.dos.invalid/ws.asmx'"})
            prueba::Ejecutar(comun, QStringLiteral("INSERT INTO FEL_PROVEEDORES (FEP_CODIGO, FEP_NOMBRE, FEP_URL) "
                                                   "VALUES (%1)")
                                        .arg(QString::fromUtf8(p)));
        // The first two values are the provider and the field's code. Provider 1 gets three fields
        // and provider 2 just one, none of them named Clave, which lets a test tell whose fields
        // are on screen.
        for (const char* d : {"1, 1, 'Token', 'Token empresa'", "1, 2, 'Usuario', 'Usuario'",
                              "1, 3, 'Clave', 'Contraseña'", "2, 1, 'Llave', 'Llave'"})
            prueba::Ejecutar(comun, QStringLiteral("INSERT INTO FEL_PAR_CONEXION (FPC_COD_PROVEEDOR, FPC_CODIGO, "
                                                   "FPC_NOMBRE, FPC_MASCARA) VALUES (%1)")
                                        .arg(QString::fromUtf8(d)));
        // Runs before the two inserts below, so it touches just the tills of the installed copy.
        // Till 3 states its own 'S', while till 10 names no test flag at all.
        Ejecutar(QStringLiteral("UPDATE CAJA SET PRUEBAS_FE = 'S'"));
        Ejecutar(
            QStringLiteral("INSERT INTO CAJA (CODIGO, PREFIJO_FACTURA, PRUEBAS_FE, PRUEBAS_PREF_FACT_FE) VALUES "
                           "(3, 'FC3', 'S', 'PF3')"));
        Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO, PREFIJO_FACTURA) VALUES (10, 'FC10')"));
        Responder(QList<int>{mrYes, mrOk});
    }
    // Provider 1 already in force: state 1, acknowledgements every 15, both modes 0 (initial
    // tests). The 15 and the start date of 2 January 2025 differ from what an unconfigured screen
    // shows, so finding them on screen proves that the row was read. Call it before Abrir, which
    // loads the configuration.
    void ActivoUno() {
        Ejecutar(QStringLiteral("INSERT INTO FEL_PARAMETROS (FPA_COD_PROVEEDOR, FPA_ESTADO, FPA_FECHA_INICIO, "
                                "FPA_DESCARGA_ACUSES, FPA_MODO, FPA_MODO_EQUIVALENTE) VALUES (1, 1, %1, 15, 0, 0)")
                     .arg(FechaAPeriodo(QDate(2025, 1, 2))));
    }
    TFrmEInvoicingConfig* Abrir() {
        // Cleared before opening, so that warnings raised while the screen loads are kept for the
        // test to check.
        mensajes_.clear();
        return AbrirPantalla<TFrmEInvoicingConfig>(6201);
    }
    // Chooses the provider as the user does.
    static void ElegirProveedor(TFrmEInvoicingConfig* f, int codigo) {
        QComboBox* c = f->Controles().CbProveedor;
        const int i = c->findData(codigo);
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand. The ASSERT above leaves just this helper; the calling
        // test goes on.
        emit c->activated(i);
        Esperar();
    }
    // The row of CdsDocs of that name, made current in the grid.
    static void ElegirDocumento(TFrmEInvoicingConfig* f, const QString& nombre) {
        ASSERT_TRUE(f->CdsDocs().Locate(QStringLiteral("NOMBRE"), {nombre})) << nombre.toStdString();
        // RecNo counts from 1 and the grid's rows from 0, hence the subtraction. Selecting the row
        // as well as locating the record keeps the grid and CdsDocs on the same document.
        f->Controles().GrdDocumentos->selectRow(f->CdsDocs().RecNo() - 1);
        Esperar();
    }
    QString Parametro(const char* sql) { return Valor(QString::fromUtf8(sql)); }
};

TEST_F(ConfiguracionFE, SinProveedorActivoSoloAvisa) {
    TFrmEInvoicingConfig* f = Abrir();
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    EXPECT_EQ(f->Proveedor(), 0);
    EXPECT_EQ(u.LblEstado->text(), QStringLiteral("Inactivo"));
    EXPECT_EQ(f->Estado(), TFrmEInvoicingConfig::kInactivo);
    EXPECT_EQ(u.CbModoFactura->currentText(), QStringLiteral("Pruebas iniciales"));
    EXPECT_EQ(u.CbModoEquivalente->currentText(), QStringLiteral("Pruebas iniciales"));
    EXPECT_EQ(u.CbIntervalo->currentText(), QStringLiteral("5"));
    EXPECT_FALSE(f->PaginaDocumentosVisible());
    EXPECT_EQ(u.LblTitulo->text(), QStringLiteral(" Parámetros de documentos electrónicos"));
    EXPECT_EQ(u.CbProveedor->count(), 2);
    Clic(u.cxLblOk);
    // The whole list is compared, so OK must give this one warning and nothing else; the screen
    // then stays open and no row is written.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kDebeActivarProveedor});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Parametro("SELECT COUNT(*) FROM FEL_PARAMETROS"), QStringLiteral("0"));
}

// Follows one configuration from activation through official invoicing to a second opening. The
// order matters: the reopening at the end depends on the password and the mode that the first OK
// stored.
TEST_F(ConfiguracionFE, ActivacionYFacturacionOficial) {
    TFrmEInvoicingConfig* f = Abrir();
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    ElegirProveedor(f, 1);
    Clic(u.LblEstado);
    EXPECT_EQ(u.LblEstado->text(), QStringLiteral("Activo"));
    EXPECT_TRUE(f->PaginaDocumentosVisible());
    {
        // Read through the screen's own transaction, because the click on the state has written
        // the row but OK has not committed it yet; another transaction would not see it.
        fb::Query q(f->Datos().Base(), f->Datos().Transaccion(),
                    QStringLiteral("SELECT FPA_ESTADO, FPA_DESCARGA_ACUSES, FPA_COPIAR_XML, FPA_RUTA_XML FROM "
                                   "FEL_PARAMETROS WHERE FPA_COD_PROVEEDOR = 1"));
        q.ExecQuery();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
        EXPECT_EQ(q.FieldAt(1).AsInteger(), 30);
        EXPECT_EQ(q.FieldAt(2).AsInteger(), 0);
        EXPECT_TRUE(q.FieldAt(3).IsNull());
    }
    // Tests without a stored address: the installation's test address.
    EXPECT_EQ(u.EdtUrl->text(), UrlPruebasDefecto());
    ASSERT_NE(f->CampoConexion(QStringLiteral("Clave")), nullptr);
    QLineEdit* clave = f->CampoConexion(QStringLiteral("Clave"));
    EXPECT_EQ(clave->echoMode(), QLineEdit::Password);
    // The field's Tag carries the FPC_CODIGO of its definition, 3 for Clave in SetUp, which is
    // also the parameter number its value is stored under further down.
    EXPECT_EQ(clave->property("Tag").toInt(), 3);
    // The group grows one step per connection field, and provider 1 has three.
    EXPECT_EQ(u.GrpConexion->height(), TFrmEInvoicingConfig::kAltoConexion + 3 * TFrmEInvoicingConfig::kPasoConexion);
    EXPECT_EQ(clave->font().family(), QStringLiteral("Roboto Light"));
    Capturar(f, "ConfiguracionFE-General.png");

    // Official invoicing: the official address; back to tests is refused.
    Responder(QList<int>{mrYes});
    u.CbModoFactura->setCurrentIndex(1);
    Esperar();
    EXPECT_EQ(u.EdtUrl->text(), kUrlOficial);
    // Drops the messages of the move to official invoicing, so that the refusal is compared alone.
    mensajes_.clear();
    u.CbModoFactura->setCurrentIndex(0);
    Esperar();
    EXPECT_EQ(u.CbModoFactura->currentIndex(), 1);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kNoRetornarPruebas});

    prueba::TeclearYSalir(f->CampoConexion(QStringLiteral("Token")), QStringLiteral("TK-77"));
    prueba::TeclearYSalir(clave, QStringLiteral("s3creta"));
    Clic(u.cxLblOk);
    Esperar();
    // Parameter -1 holds the provider's address. Nobody typed it here: it was filled in by the
    // change to official invoicing and must be stored like the typed fields.
    EXPECT_EQ(Parametro("SELECT FPC_VALOR FROM FEL_PAR_CONEXION WHERE FPC_COD_PARAMETRO = -1"), kUrlOficial);
    EXPECT_EQ(Parametro("SELECT FPC_VALOR FROM FEL_PAR_CONEXION WHERE FPC_COD_PARAMETRO = 1"), QStringLiteral("TK-77"));
    // The raw column must not hold the typed text; the block below shows that
    // LeerParametroConexion still gives it back.
    EXPECT_NE(Parametro("SELECT FPC_VALOR FROM FEL_PAR_CONEXION WHERE FPC_COD_PARAMETRO = 3"),
              QStringLiteral("s3creta"));
    {
        fb::Database db;
        // A separate connection sees committed data only, so this also proves that OK committed.
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        fb::Transaction tr(db);
        EXPECT_EQ(LeerParametroConexion(1, kParametroClave, tr), QStringLiteral("s3creta"));
    }
    // IS DISTINCT FROM treats null as a value, so a till with an empty flag would be counted too;
    // a plain <> would pass over it.
    EXPECT_EQ(Parametro("SELECT COUNT(*) FROM CAJA WHERE PRUEBAS_FE IS DISTINCT FROM 'N'"), QStringLiteral("0"));
    // The two modes joined as text: 1 for invoices, now official, and 0 for equivalent documents,
    // which stay in initial tests because the change touched one combo only.
    EXPECT_EQ(Parametro("SELECT FPA_MODO || FPA_MODO_EQUIVALENTE FROM FEL_PARAMETROS"), QStringLiteral("10"));

    // Opened again: the password field never shows the stored text and,
    // untouched, keeps it.
    f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CampoConexion(QStringLiteral("Clave"))->text(), QString());
    EXPECT_FALSE(f->Controles().EdtUrl->isEnabled());
    // OK with the password field blank. Blank has to mean unchanged here, or reopening the screen
    // and accepting would wipe the stored password.
    Clic(f->Controles().cxLblOk);
    fb::Database db;
    db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    fb::Transaction tr(db);
    EXPECT_EQ(LeerParametroConexion(1, kParametroClave, tr), QStringLiteral("s3creta"));
}

// A password of 170 characters makes OK fail with a single error. The failure must be complete: no
// half-saved provider, and the screen still open for the user to correct the value.
TEST_F(ConfiguracionFE, ClaveQueNoSeCifraNoGrabaNada) {
    TFrmEInvoicingConfig* f = Abrir();
    ASSERT_NE(f, nullptr);
    ElegirProveedor(f, 1);
    Clic(f->Controles().LblEstado);
    prueba::TeclearYSalir(f->CampoConexion(QStringLiteral("Clave")), QString(170, QLatin1Char('k')));
    mensajes_.clear();
    Clic(f->Controles().cxLblOk);
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | "))) << mensajes_[0].toStdString();
    EXPECT_TRUE(f->isVisible());
    Clic(f->Controles().cxLblCancel);
    // The activation had already put a row in FEL_PARAMETROS within the screen's transaction; both
    // counts at 0 show that cancelling took it back along with the connection values.
    EXPECT_EQ(Parametro("SELECT COUNT(*) FROM FEL_PARAMETROS"), QStringLiteral("0"));
    EXPECT_EQ(Parametro("SELECT COUNT(*) FROM FEL_PAR_CONEXION"), QStringLiteral("0"));
}

// Cancelling must undo the change of provider and nothing else. The uncommitted UNIDAD row of a
// second transaction is the witness: it has to survive the screen's rollback and still be there to
// commit.
TEST_F(ConfiguracionFE, CambioDeProveedorCanceladoNoQueda) {
    ActivoUno();
    TFrmEInvoicingConfig* f = Abrir();
    ASSERT_NE(f, nullptr);
    // Another screen's pending work.
    auto otra = std::make_unique<TTransaccionPantalla>(DMGlobal());
    otra->Base().ExecuteImmediate(otra->Transaccion(),
                                  QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE) VALUES (977, 'PENDIENTE')"));
    EXPECT_EQ(f->Proveedor(), 1);
    EXPECT_EQ(f->Controles().CbIntervalo->currentText(), QStringLiteral("15"));
    EXPECT_EQ(f->Controles().DtpFechaInicio->date(), QDate(2025, 1, 2));
    Responder(QList<int>{mrYes});
    ElegirProveedor(f, 2);
    EXPECT_EQ(f->Estado(), TFrmEInvoicingConfig::kInactivo);
    EXPECT_FALSE(f->PaginaDocumentosVisible());
    // Provider 2 defines only Llave, so the missing Clave field shows that the connection fields
    // were rebuilt for the new provider.
    EXPECT_EQ(f->CampoConexion(QStringLiteral("Clave")), nullptr);
    Clic(f->Controles().cxLblCancel);
    // Provider and state joined: provider 1, still active, as ActivoUno left it.
    EXPECT_EQ(Parametro("SELECT FPA_COD_PROVEEDOR || ':' || FPA_ESTADO FROM FEL_PARAMETROS"), QStringLiteral("1:1"));
    otra->Confirmar();
    EXPECT_EQ(Parametro("SELECT NOMBRE FROM UNIDAD WHERE CODIGO = 977"), QStringLiteral("PENDIENTE"));
}

// Goes through the documents page row by row, creating definitions and meeting each refusal. The
// FC10-0001 control row inserted first makes till 10's invoice type count as already sent, which
// the deletion near the end relies on.
TEST_F(ConfiguracionFE, DefinicionesDeLosDocumentos) {
    ActivoUno();
    Ejecutar(
        QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_APROBADO, FCD_TIPO_DOC) "
                       "VALUES ('FC10-0001', 1, 1, 1)"));
    TFrmEInvoicingConfig* f = Abrir();
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    ASSERT_TRUE(f->PaginaDocumentosVisible());
    u.PgcPaginas->setCurrentIndex(TFrmEInvoicingConfig::kPaginaDocumentos);
    Esperar();

    // Invoice definitions: the second leaves exactly one active.
    ElegirDocumento(f, QStringLiteral("Factura Electrónica POS Caja 3"));
    // The first turn creates till 3's definition. The second finds it active, so the user is asked
    // and answers Yes; both rows remain, but only one may keep FDO_ACTIVO = 1.
    for (int vez = 0; vez < 2; ++vez) {
        prueba::EnModalDe<TFrmEInvoicingDocDefsDetail>([](TFrmEInvoicingDocDefsDetail* d) {
            EXPECT_EQ(d->Controles().LblTitulo->text(), QStringLiteral("Crear una definición"));
            Capturar(d, "ConfiguracionFE-Definicion.png");
            d->Controles().EdtResolucion->setText(QStringLiteral("18760000001"));
            d->cxLblOkClick();
        });
        Responder(QList<int>{mrYes});
        mensajes_.clear();
        Clic(u.BtnCrear);
        if (vez == 1) {
            EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Confirmación | ") + kYaExisteActiva});
        }
    }
    EXPECT_EQ(f->Definiciones().RecordCount(), 2);
    {
        fb::Query q(
            f->Datos().Base(), f->Datos().Transaccion(),
            QStringLiteral("SELECT COUNT(*) FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC = 'FC3' AND FDO_ACTIVO = 1"));
        q.ExecQuery();
        EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
    }

    // Without a standard the dialog stays open.
    prueba::EnModalDe<TFrmEInvoicingDocDefsDetail>([this](TFrmEInvoicingDocDefsDetail* d) {
        d->Controles().CbEstandar->setCurrentIndex(-1);
        mensajes_.clear();
        d->cxLblOkClick();
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kEstandarRequerido});
        EXPECT_TRUE(d->isVisible());
        d->cxLblCancelClick();
    });
    // Till 3 already has an active definition, so Yes is ready again for this third creation,
    // which the dialog then cancels.
    Responder(QList<int>{mrYes});
    Clic(u.BtnCrear);
    EXPECT_EQ(f->Definiciones().RecordCount(), 2);

    // The note of till 10, once only, found by the till's type.
    ElegirDocumento(f, QStringLiteral("Devolución de Factura Caja 10"));
    EXPECT_EQ(f->CdsDocs().FieldByName(QStringLiteral("TIPO")).AsString(), TipoNotaCaja(10, kNotaDevolucion));
    prueba::EnModalDe<TFrmEInvoicingDocDefsDetailNote>([](TFrmEInvoicingDocDefsDetailNote* d) {
        EXPECT_EQ(d->Controles().CbEstandar->currentData().toString(), QStringLiteral("02"));
        Capturar(d, "ConfiguracionFE-Nota.png");
        d->cxLblOkClick();
    });
    Clic(u.BtnCrear);
    // The list follows the chosen document: it held 2 rows for till 3's invoice and holds 1 for
    // this note.
    EXPECT_EQ(f->Definiciones().RecordCount(), 1);
    mensajes_.clear();
    // No handler is set for a dialog this time: the warning has to come instead of it.
    Clic(u.BtnCrear);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kNotaYaDefinida});

    // A row without a type.
    ElegirDocumento(f, QStringLiteral("Contingencia Factura E. POS Caja 3"));
    mensajes_.clear();
    Clic(u.BtnCrear);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kTipoVacio});

    // Till 10's invoice was already sent: its definition stays.
    ElegirDocumento(f, QStringLiteral("Factura Electrónica POS Caja 10"));
    prueba::EnModalDe<TFrmEInvoicingDocDefsDetail>([](TFrmEInvoicingDocDefsDetail* d) { d->cxLblOkClick(); });
    Clic(u.BtnCrear);
    ASSERT_EQ(f->Definiciones().RecordCount(), 1);
    mensajes_.clear();
    Clic(u.BtnEliminar);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kTipoUtilizado});
    EXPECT_EQ(f->Definiciones().RecordCount(), 1);

    Capturar(f, "ConfiguracionFE-Documentos.png");
    Clic(u.cxLblOk);
    // Read after OK, so it is the committed row: till 10's return note is stored as DE10 with
    // class 4, once in spite of the two clicks.
    EXPECT_EQ(Parametro("SELECT COUNT(*) FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC = 'DE10' AND FDO_CLASE = 4"),
              QStringLiteral("1"));
}

// Till 100 has no return-note type: opening the screen warns about it and its row stays with an
// empty type, where till 10 gets DE10. The loop then checks document types 5 and 6, which offer a
// single standard and lock the choice.
TEST_F(ConfiguracionFE, EstandaresDeLasPruebasYCajaSinTipoDeNota) {
    ActivoUno();
    Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO) VALUES (100)"));
    TFrmEInvoicingConfig* f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(mensajes_.contains(QStringLiteral("Advertencia | ") + AvisoTipoNotaCaja(100)));
    ElegirDocumento(f, QStringLiteral("Devolución de Factura Caja 100"));
    EXPECT_EQ(f->CdsDocs().FieldByName(QStringLiteral("TIPO")).AsString(), QString());
    for (int tipo : {5, 6}) {
        // Built directly rather than through the button, so the type can be set to 5 or 6 without
        // a row for it in the documents list.
        auto* d = new TFrmEInvoicingDocDefsDetail(f->Definiciones(), f->Datos().Transaccion(), QStringLiteral("PF3"),
                                                  tipo, kModuloCaja, kDefinicionCrear, f);
        QComboBox* c = d->Controles().CbEstandar;
        ASSERT_EQ(c->count(), 1);
        EXPECT_EQ(c->itemData(0).toString(), tipo == 5 ? QStringLiteral("01") : QStringLiteral("20"));
        EXPECT_FALSE(c->isEnabled());
        // Cancelling may already destroy the dialog. The QPointer turns null in that case, so
        // deleteLater is reached only while the object still exists.
        QPointer<TFrmEInvoicingDocDefsDetail> vivo(d);
        d->cxLblCancelClick();
        Esperar();
        if (vivo)
            vivo->deleteLater();
        Esperar();
    }
    // Both dialogs were opened to create and then cancelled; the shared dataset must be back to
    // browsing, with no insert left pending.
    EXPECT_EQ(f->Definiciones().State(), datos::dsBrowse);
}

}  // namespace
