// The detailed accounting export (5234) offscreen through the menu on copies
// of the shared install with a day of work (5 March 2024: invoices, a card
// sale with its commission, a return, receipts, inventory documents, cash
// withdrawals): its dialog, the day against its golden file, a missing
// account; its posting to Quorvi NIIF against the loopback fake of the
// service (the document's JSON against its golden bytes, a stalled service,
// an unvouched certificate, plain http, a redirect to http); and the store
// detail's settings of the service with the signing key kept enciphered.
#include "backoffice/catalogs/UntPsCartillaAlmacenes.h"
#include "backoffice/interchange/ContabilidadEnLinea.h"
#include "backoffice/interchange/GrupoFormatos.h"
#include "backoffice/interchange/UntPsExportacionMovDetContabilidad.h"
#include "backoffice/interchange/UntPsParamTrasferencia.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "tests/backoffice/interchange/PantallasExportacion.h"
#include "tests/backoffice/interchange/ServicioEnLinea.h"
#include "tests/relay/ProveedorFalso.h"

#include "ui_UntPsDetalleCartillaAlmacenes.h"
#include "ui_UntPsParamTrasferenciaMovDetContabilidad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

using prueba::Esperado;
using prueba::Esperar;

QUORVI_ENTORNO(new prueba::EntornoQt);

using Dialogo = TFrmPsParamTrasferenciaMovDetContabilidad;
using Pantalla = TFrmPsExportacionMovDetContabilidad;

// What the day adds to the accounting day of the other exports: the
// accounts of the card, the vouchers, the returns and the interest, a card
// sale of a customer of class X with its commission, a return paid back in
// cash and a voucher, a sale 0.01 off balance, and the withdrawals of the
// day (one with a concept, one without) and of another day.
const QStringList kDiaDetallado = {
    QStringLiteral("INSERT INTO ALMACENXMODALIDAD_PAGO (ALMACEN, MODALIDAD_PAGO, CUENTA_CONTABLE) VALUES (1, 3, "
                   "'11100502')"),
    QStringLiteral("INSERT INTO ALMACENXMODALIDAD_PAGO (ALMACEN, MODALIDAD_PAGO, CUENTA_CONTABLE) VALUES (1, 5, "
                   "'11050510')"),
    QStringLiteral("UPDATE ALMACEN SET CUENTA_INTCTE = '41502000'"),
    QStringLiteral("UPDATE CLASIFICACION SET CUENTA_DEVOLUCION = '41750501' WHERE CODIGO = '5'"),
    QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, CLASE, VERIFICACION, NOMBRES, APELLIDOS) VALUES ('1003', 'X', "
                   "'4', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ1234', 'GIL')"),
    QStringLiteral("INSERT INTO ENTIDAD (CODIGO, DESCRIPCION, NIT_BANCO, CUENTA_BANCARIA, CUENTA_CONTABLE, "
                   "CUENTA_COMISION, CUENTA_RETEFUENTE, CUENTA_RETEIVA, CUENTA_RETEICA) VALUES (7, 'BANCO DE PRUEBA', "
                   "'860000001', 'CTA-77', '11100501', '53051501', '13551501', '13551701', '13551801')"),
    QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, CLIENTE, "
                   "TIPO_FACTURA, TOTAL_NETO, TOTAL_PAGO) VALUES (1, '125', '2024-03-05 12:00:00', '2024-03-05 "
                   "12:00:00', 1, 1, 2, '1003', 1, 100000, 100000)"),
    QStringLiteral(
        "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
        "CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_UNITARIO, VALOR_TOTAL, TARIFA_IVA, VALOR_IVA, VALOR_CONSUMO, "
        "VALOR_DESCUENTO, VALOR_BASE, VALOR_TOTAL_CAPTURA, CLASIFICACION, CLASE_MOVIMIENTO, TIPO_FACTURA) "
        "VALUES (1, '125', 1, 101, 1, 1, 'PANELA', 1, 100000, 100000, 0, 0, 0, 0, 100000, 100000, '5', 'S', "
        "1)"),
    QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, "
                   "TIPO_FACTURA) VALUES (1, '125', 3, 1, 100000, 1)"),
    QStringLiteral("INSERT INTO COMISION_TARJETA (COT_NUMERO_FACTURA, COT_TIPO_FACTURA, COT_FECHA, COT_CAJA, "
                   "COT_MODALIDAD_PAGO, COT_ENTIDAD, COT_VALOR_PAGADO, COT_COMISION, COT_RETEFUENTE, COT_RETEIVA, "
                   "COT_RETEICA, COT_VALOR_FINAL) VALUES ('125', 1, '2024-03-05 12:00:00', 1, 3, 7, 100000, 2000, 500, "
                   "0, 300, 97200)"),
    QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, "
                   "TIPO_FACTURA, TOTAL_NETO, TOTAL_PAGO) VALUES (1, 'DEV-01-00000045', '2024-03-05 17:00:00', "
                   "'2024-03-05 17:00:00', 1, 1, 2, 1, -1190, -1190.01)"),
    QStringLiteral(
        "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
        "CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_UNITARIO, VALOR_TOTAL, TARIFA_IVA, VALOR_IVA, VALOR_CONSUMO, "
        "VALOR_DESCUENTO, VALOR_BASE, VALOR_TOTAL_CAPTURA, CLASIFICACION, CLASE_MOVIMIENTO, TIPO_FACTURA) "
        "VALUES (1, 'DEV-01-00000045', 1, 100, 1, 1, 'ARROZ', -1, 1000, -1000, 19, -190, 0, 0, -1000, -1190, "
        "'5', 'E', 1)"),
    QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, "
                   "TIPO_FACTURA) VALUES (1, 'DEV-01-00000045', 1, 1, -1000.01, 1)"),
    QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, "
                   "TIPO_FACTURA) VALUES (1, 'DEV-01-00000045', 5, 2, -190, 1)"),
    QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, "
                   "TIPO_FACTURA, TOTAL_NETO, TOTAL_PAGO) VALUES (1, '126', '2024-03-05 16:30:00', '2024-03-05 "
                   "16:30:00', 1, 1, 2, 1, 1000.01, 1000)"),
    QStringLiteral(
        "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
        "CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_UNITARIO, VALOR_TOTAL, TARIFA_IVA, VALOR_IVA, VALOR_CONSUMO, "
        "VALOR_DESCUENTO, VALOR_BASE, VALOR_TOTAL_CAPTURA, CLASIFICACION, CLASE_MOVIMIENTO, TIPO_FACTURA) "
        "VALUES (1, '126', 1, 101, 1, 1, 'PANELA', 1, 1000.01, 1000.01, 0, 0, 0, 0, 1000.01, 1000.01, '5', "
        "'S', 1)"),
    QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, "
                   "TIPO_FACTURA) VALUES (1, '126', 1, 1, 1000, 1)"),
    QStringLiteral("INSERT INTO CONCEPTOS_RETIRO (CRE_CODIGO, CRE_DESCRIPCION, CRE_CUENTAD, CRE_CUENTAC, "
                   "CRE_CUENTAD_NIIF, CRE_CUENTAC_NIIF) VALUES (91, 'PAGO TRANSPORTE', '51359501', '11050501', "
                   "'N51359501', 'N11050501')"),
    QStringLiteral("INSERT INTO RETIRO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, VALOR, "
                   "CONCEPTO_RETIRO, NIT, BENEFICIARIO) VALUES (1, 1, 1, '2024-03-05 16:00:00', 1, 25000, 91, "
                   "'79000111', 'TRANSPORTES SAS')"),
    QStringLiteral("INSERT INTO RETIRO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, VALOR, "
                   "CONCEPTO_RETIRO) VALUES (1, 1, 1, '2024-03-05 16:10:00', 1, 5000, 0)"),
    QStringLiteral("INSERT INTO RETIRO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, VALOR, "
                   "CONCEPTO_RETIRO, NIT, BENEFICIARIO) VALUES (1, 1, 1, '2024-03-07 09:00:00', 1, 7000, 91, "
                   "'79000111', 'TRANSPORTES SAS')"),
};

// The dialog as a user fills it for the day.
void Llenar(Dialogo* d, bool retiros = true) {
    // Fills six of the seven fields that enable the accept button, plus the optional cost centre
    // and bank account. The seventh, CurDigitos, already holds 8 when the dialog opens.
    auto& u = d->Controles();
    for (const auto& [e, t] :
         {std::pair{u.EdtTipoFac, "FE"}, std::pair{u.EdtTipoFacD, "FV"}, std::pair{u.EdtNitOc, "222222222222"},
          std::pair{u.EdtDesOc, "CLIENTE OCASIONAL"}, std::pair{u.EdtCc, "CC01"}, std::pair{u.EdtTipoDev, "DV"},
          std::pair{u.EdtTipoRc, "RC"}, std::pair{u.EdtCb, "BANCO-1"}})
        e->setText(QLatin1String(t));
    if (retiros) {
        // The two withdrawal fields are disabled until this box is checked, so it comes first, as
        // it would for a user.
        u.cxCheckBox->setChecked(true);
        u.EdtTipoEgr->setText(QStringLiteral("EGR"));
        u.EdtNumEgr->setText(QStringLiteral("15"));
    }
}

using prueba::CampoFormulario;
using prueba::kClaveEnLinea;
const QString& kTerceroContable = prueba::kRutaTercero;
const QString& kCrearTerceroContable = prueba::kRutaCrearTercero;
const QString& kDocumentoContable = prueba::kRutaDocumento;

// The signature the service expects for some bytes, worked out by the test support and not by the
// code under test.
QString FirmaHmac(const QByteArray& datos) { return prueba::FirmaEnLinea(datos); }

class ContabilidadDetallada : public prueba::PruebaExportaciones {
protected:
    void SetUp() override {
        PruebaExportaciones::SetUp();
        // The statements run in list order on top of the base day. Card sale 125 settles as 100000
        // - 2000 - 500 - 0 - 300 = 97200. Return 45 pays back 1000.01 in cash and 190 in a
        // voucher, 1190.01 against a net of 1190. Sale 126 is 1000.01 with 1000 paid.
        for (const QString& s : kDiaDetallado)
            Ejecutar(s);
        // Lets the client accept the fake service's certificate. SoloHttpsVerificado takes it away
        // again to see the connection refused.
        qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    }
    void TearDown() override {
        // The variable would outlive the fixture, since it belongs to the process, and change how
        // later tests verify certificates.
        qunsetenv("QUORVI_CA_FILE");
        PruebaExportaciones::TearDown();
    }
    // The screen built for the day.
    QPointer<Pantalla> Construida(bool retiros = true) {
        // Abrir hands the parameter dialog to the callback, which fills and accepts it. The
        // QPointer turns null if the screen deletes itself, so a test can tell a screen that
        // closed from one that stayed open.
        QPointer<TFrmExportaciones> f = Abrir<Dialogo>(5234, [retiros](Dialogo* d) {
            Llenar(d, retiros);
            d->BtnAceptarClick();
        });
        // A null pointer passes through the cast as null, which is the result
        // UnaCuentaQueFaltaCierraLaPantalla waits for.
        return qobject_cast<Pantalla*>(f.data());
    }
    // The store's settings of the service, the key enciphered as the store
    // detail keeps it.
    void AjustesEnLinea(const QString& url) {
        // Both values go in one call to arg(), which replaces the two markers in a single pass.
        // With chained calls, a percent sign and digit inside the enciphered key could be taken
        // for a marker.
        Ejecutar(QStringLiteral("UPDATE ALMACEN SET EN_LINEA = 'S', EN_LINEA_ID = 'CLI-9', EN_LINEA_KEY = '%1', "
                                "EN_LINEA_URL = '%2'")
                     .arg(CifrarClave(QString::fromLatin1(kClaveEnLinea), QStringLiteral("de prueba")), url));
    }
    // The fake service with its script, the store pointed at it.
    void Servicio(const QMap<QString, std::vector<prueba::RespuestaFalsa>>& guion) {
        // The service has to be running before the store is pointed at it, because its address is
        // known only then. A second call replaces the earlier service and its record of requests.
        falso_ = std::make_unique<prueba::ProveedorFalso>(carpeta_ + QStringLiteral("/falso"), guion);
        AjustesEnLinea(falso_->Base({}).mid(8));
    }
    // The requests received at one path, in order of arrival. Servicio must have been called
    // before, since falso_ is null until then.
    std::vector<prueba::PeticionRecibida> Peticiones(const QString& ruta) const {
        std::vector<prueba::PeticionRecibida> r;
        for (const prueba::PeticionRecibida& p : falso_->Peticiones())
            if (p.ruta == ruta)
                r.push_back(p);
        return r;
    }

    std::unique_ptr<prueba::ProveedorFalso> falso_;
};

// ---- The dialog and the day ----------------------------------------------------------------------

TEST_F(ContabilidadDetallada, ElDialogoYSusReglas) {
    for (const bool niif : {false, true}) {
        SCOPED_TRACE(niif);
        // Changed before the screen is opened, because the dialog decides on opening whether the
        // choice of accounting is enabled.
        Ejecutar(QStringLiteral("UPDATE ALMACEN SET APLICA_NIIF = '%1'").arg(QLatin1String(niif ? "S" : "N")));
        // Filled inside the callback and compared after the dialog has closed, so one comparison
        // covers all nine fields.
        QStringList vistos;
        QPointer<TFrmExportaciones> f = Abrir<Dialogo>(5234, [&](Dialogo* d) {
            auto& u = d->Controles();
            EXPECT_EQ(d->windowTitle(), u"Parámetros movimiento detallado a contabilidad");
            EXPECT_EQ(u.cxComboBox1->isEnabled(), niif);
            EXPECT_EQ(u.cxComboBox1->currentText(), u"Local");
            // The initial focus is checked after the pending events have run. It falls on the
            // accounting choice when NIIF applies and otherwise on the initial date, as a disabled
            // combo box cannot take it.
            Esperar();
            EXPECT_EQ(d->focusWidget(), niif ? static_cast<QWidget*>(u.cxComboBox1) : u.cxDateEditI);
            EXPECT_EQ(FechaDe(u.cxDateEditI), prueba::kDiaContable);
            EXPECT_EQ(FechaDe(u.cxDateEditF), prueba::kDiaContable);
            // Eight is the number of digits an invoice number is padded to: 125 appears as
            // 00000125 in the document that the posting test looks for.
            EXPECT_EQ(u.CurDigitos->text(), u"8");
            EXPECT_FALSE(u.BtnAceptar->isEnabled());
            EXPECT_FALSE(u.EdtTipoEgr->isEnabled());
            Llenar(d, false);
            EXPECT_TRUE(u.BtnAceptar->isEnabled());
            prueba::Capturar(d, niif ? "DetalladoDialogoNiif.png" : "DetalladoDialogo.png");
            // Each of the seven holds it back; the cost centre and the bank account do not.
            for (QLineEdit* e : {u.EdtTipoFac, u.CurDigitos, u.EdtTipoDev, u.EdtTipoRc, u.EdtNitOc, u.EdtDesOc,
                                 u.EdtTipoFacD, u.EdtCc, u.EdtCb}) {
                // Each field is emptied alone and then restored, so the state of the button
                // answers for that field and not for an earlier one.
                const QString antes = e->text();
                e->clear();
                vistos << e->objectName() + (u.BtnAceptar->isEnabled() ? QStringLiteral(" si") : QStringLiteral(" no"));
                e->setText(antes);
            }
            u.cxCheckBox->setChecked(true);
            EXPECT_TRUE(u.EdtTipoEgr->isEnabled());
            EXPECT_TRUE(u.EdtNumEgr->isEnabled());
            // Delete and Backspace do nothing in the initial date.
            u.cxDateEditI->setFocus();
            // The date must still be the accounting day after both keys, so a stray keystroke
            // cannot leave the range without a valid start.
            QTest::keyClick(u.cxDateEditI, Qt::Key_Backspace);
            QTest::keyClick(u.cxDateEditI, Qt::Key_Delete);
            EXPECT_EQ(FechaDe(u.cxDateEditI), prueba::kDiaContable);
            // Leaves the dialog as "Cancelar" does; the screen behind it must go too, which the
            // null pointer shows after Abrir returns.
            d->reject();
        });
        EXPECT_EQ(vistos, (QStringList{"EdtTipoFac no", "CurDigitos no", "EdtTipoDev no", "EdtTipoRc no", "EdtNitOc no",
                                       "EdtDesOc no", "EdtTipoFacD no", "EdtCc si", "EdtCb si"}));
        // "Cancelar" closes the screen.
        EXPECT_TRUE(f.isNull());
    }
}

// The day, local, with its withdrawals: the golden file; the card sale split,
// the return's refund and the sale off balance by 0.01 mended.
TEST_F(ContabilidadDetallada, ElDiaContraSuArchivo) {
    QPointer<Pantalla> f = Construida();
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(f->windowTitle(), u"Exportación Detallada de  Contabilidad");
    EXPECT_EQ(f->VistaExportada(), f->VstExportacion());
    EXPECT_EQ(f->GbFormat()->SpinCantidad()->maximum(), 4);
    QStringList titulos;
    QStringList ocultos;
    const QAbstractItemModel* m = f->VstExportacion()->model();
    // Walks all the columns of the model and sorts each title into the visible or the hidden list,
    // so a column that is added, moved or hidden shows up in one of the two comparisons.
    for (int c = 0; c < m->columnCount(); ++c)
        (f->VstExportacion()->isColumnHidden(c) ? ocultos : titulos) << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos,
              (QStringList{"DOCUMENTO", "FECHA", "NIT", "CUENTA", "VALOR", "BENEFICIARIO", "DETALLE", "NATURALEZA",
                           "CENTRO COSTO", "CLASE CONTABILIDAD", "CONSECUTIVO", "TIPO", "NUMERO"}));
    // Hidden in the grid but present in the model: the bank account is still part of the data
    // although the user does not see it.
    EXPECT_EQ(ocultos, QStringList{QStringLiteral("CUENTA BANCARIA")});
    // The golden file was taken with this value, so it must be set before exporting.
    f->GbFormat()->SpinCantidad()->setValue(2);
    QString propuesto;
    // Compares the whole content with the golden file, so a change in order, padding or rounding
    // fails here as well as a wrong amount.
    EXPECT_EQ(Exportar(f, "detallado.txt", &propuesto), Esperado("asiento_detallado.txt"));
    EXPECT_TRUE(propuesto.endsWith(QStringLiteral("/ContaDetallada.TXT"))) << propuesto.toStdString();
}

// A missing account: the procedure's text with the request to check the
// accounts, and the screen closes without rows.
TEST_F(ContabilidadDetallada, UnaCuentaQueFaltaCierraLaPantalla) {
    // Payment form 5 pays back 190 of the day's return, so the day cannot be posted without its
    // account. The form itself stays; just the account is blank.
    Ejecutar(QStringLiteral("UPDATE ALMACENXMODALIDAD_PAGO SET CUENTA_CONTABLE = '' WHERE MODALIDAD_PAGO = 5"));
    QPointer<Pantalla> f = Construida();
    EXPECT_TRUE(f.isNull());
    // The first part is the procedure's own text, ended by a carriage return, and the constant
    // adds the request. Both arrive as one message, not two.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | FALTAN CUENTAS EN LAS FORMAS DE PAGO\r") +
                                     kVerifiqueCuentasContables});
}

// ---- The posting ----------------------------------------------------------------------------------------

TEST_F(ContabilidadDetallada, EnLineaSoloConSusCuatroAjustes) {
    // No service is started: this test looks at whether the posting is offered and sends nothing.
    AjustesEnLinea(QStringLiteral("127.0.0.1:1"));
    QPointer<Pantalla> f = Construida();
    ASSERT_FALSE(f.isNull());
    EXPECT_FALSE(f->PnlMsjEnLinea()->isHidden());
    EXPECT_TRUE(f->BtnEnLinea()->isEnabled());
    EXPECT_EQ(f->BtnEnLinea()->text(), u"En Linea");
    EXPECT_TRUE(f->LblMsjEnLinea()->isHidden());
    prueba::Capturar(f, "DetalladoFormatos.png");
    f->PCTransferencias()->setCurrentIndex(1);
    prueba::Capturar(f, "DetalladoDatos.png");
    f->PCTransferencias()->setCurrentIndex(0);
    // Each setting is taken away in a different manner, by 'N', by an empty text, by null and by a
    // single blank, and each counts as not set.
    for (const char* cambio : {"EN_LINEA = 'N'", "EN_LINEA_ID = ''", "EN_LINEA_KEY = NULL", "EN_LINEA_URL = ' '"}) {
        Ejecutar(QStringLiteral("UPDATE ALMACEN SET ") + QLatin1String(cambio));
        // The screen reads the store's settings again when it is activated. The test calls the
        // handler itself because the update happens behind the open screen.
        f->FormActivate();
        EXPECT_TRUE(f->PnlMsjEnLinea()->isHidden()) << cambio;
        EXPECT_FALSE(f->BtnEnLinea()->isEnabled()) << cambio;
        // Restores all four, so the next case again lacks just one, and shows that the button
        // comes back without reopening the screen.
        AjustesEnLinea(QStringLiteral("127.0.0.1:1"));
        f->FormActivate();
        EXPECT_TRUE(f->BtnEnLinea()->isEnabled()) << cambio;
    }
}

// The day posted: every third party looked up and created, every document
// recorded; the card sale's document as its golden bytes.
TEST_F(ContabilidadDetallada, ElDiaSePublicaEnQuorviNiif) {
    // One scripted answer per path serves every request made to it. The lookup's answer has an
    // empty body, which the run takes as a third party that does not exist yet, so a creation
    // follows.
    Servicio(
        {{kTerceroContable, {{200, {}}}}, {kCrearTerceroContable, {{200, {}}}}, {kDocumentoContable, {{200, {}}}}});
    QPointer<Pantalla> f = Construida();
    ASSERT_FALSE(f.isNull());
    // Only messages of the posting count from here on.
    mensajes_.clear();
    f->BtnEnLineaClick();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    const TAsientoDetallado& a = f->Asiento();
    // One lookup and one creation per third party, however many entries name it. The expected
    // number comes from the screen's own entry, not from a constant, so added rows of the day do
    // not break it.
    EXPECT_EQ(Peticiones(kTerceroContable).size(), a.Terceros().size());
    EXPECT_EQ(Peticiones(kCrearTerceroContable).size(), a.Terceros().size());
    ASSERT_EQ(Peticiones(kDocumentoContable).size(), a.Documentos().size());
    // The label is not cleared at the end: it keeps the number of the last document sent, which
    // also shows the documents went in order.
    EXPECT_EQ(f->LblMsjEnLinea()->text(),
              QStringLiteral("Verificando y/o insertando documento: ") + a.Documentos().back().NumeroFactura);
    prueba::Capturar(f, "DetalladoPublicado.png");
    QByteArray tarjeta;
    for (const prueba::PeticionRecibida& p : Peticiones(kDocumentoContable)) {
        // The signature covers the JSON as UTF-8 bytes, after the form field has been decoded;
        // signing the encoded form would give another value.
        const QString json = CampoFormulario(p.cuerpo, "json");
        EXPECT_EQ(CampoFormulario(p.cuerpo, "sign"), FirmaHmac(json.toUtf8()));
        // Picks out card sale 125. The added line break matches the one that ends the golden file,
        // and if no document matched, the empty text would fail the comparison.
        if (json.contains(QStringLiteral("\"originDocument\":\"FE  00000125\"")))
            tarjeta = json.toUtf8() + '\n';
    }
    EXPECT_EQ(tarjeta, Esperado("documento_en_linea.json"));
    // The customer of class X and the store.
    QStringList creados;
    // The creations arrive in the order of the run, so they are collected first and then searched
    // by id and not by position.
    for (const prueba::PeticionRecibida& p : Peticiones(kCrearTerceroContable))
        creados << CampoFormulario(p.cuerpo, "json");
    // value(0) gives an empty text when nothing matches, so an absent creation fails the check and
    // does not crash it. Customer 1003, of class X, goes out with tag E and nature 0; the store,
    // 900123456, with tag A and nature 1.
    EXPECT_TRUE(
        creados.filter(QStringLiteral("\"id\":\"1003\""))
            .value(0)
            .contains(QStringLiteral("\"documentType\":{\"tag\":\"E\"},\"year\":2024,\"nature\":{\"value\":0}")));
    EXPECT_TRUE(
        creados.filter(QStringLiteral("\"id\":\"900123456\""))
            .value(0)
            .contains(QStringLiteral("\"documentType\":{\"tag\":\"A\"},\"year\":2024,\"nature\":{\"value\":1}")));
}

// A service that answers slowly: the screen paints while it waits, and
// closing the screen stops the run after the request under way.
TEST_F(ContabilidadDetallada, UnServicioLentoNoCongelaLaPantalla) {
    // The third value delays the answer by two seconds, long enough for the timers below to act
    // while the request is open.
    Servicio({{kTerceroContable, {{200, "{\"id\":1}", 2}}}});
    QPointer<Pantalla> f = Construida();
    ASSERT_FALSE(f.isNull());
    int pulsos = 0;
    QTimer reloj;
    // These ticks arrive only if events are processed during the wait. Two seconds at 50 ms allow
    // about 40, so asking for more than 3 leaves wide room for a slow machine.
    QObject::connect(&reloj, &QTimer::timeout, [&] { ++pulsos; });
    reloj.start(50);
    // Fires about 300 ms into the wait of two seconds, so the cancellation meets a request still
    // under way. With the screen as context the call is dropped if the screen no longer exists.
    QTimer::singleShot(300, f.data(), [&] {
        EXPECT_TRUE(f->Publicando());
        f->BtBtnCancelarClick();
    });
    // Returns only when the run has ended; the cancellation above happens inside this call.
    f->BtnEnLineaClick();
    reloj.stop();
    // The screen is deleted through the event loop, so its pointer turns null only after pending
    // events have run.
    Esperar();
    EXPECT_GT(pulsos, 3);
    EXPECT_TRUE(f.isNull());
    // One lookup and nothing after it: the request under way was finished, and neither the
    // creation nor the next third party was started.
    EXPECT_EQ(falso_->Rutas(), QStringList{kTerceroContable});
}

// A service that stalls: the run ends at the read time-out with its message.
TEST_F(ContabilidadDetallada, UnServicioDetenidoTerminaEnElPlazo) {
    // The answer would take 20 seconds, far beyond the limit of one second set below, so the
    // client has to end the wait.
    Servicio({{kTerceroContable, {{200, {}, 20}}}});
    QPointer<Pantalla> f = Construida();
    ASSERT_FALSE(f.isNull());
    plataforma::AjustesHttps ajustes;
    ajustes.segundosLectura = 1;
    // Has to precede the click, since the run takes its time-outs from these settings.
    f->SetAjustesHttps(ajustes);
    mensajes_.clear();
    f->BtnEnLineaClick();
    ASSERT_EQ(mensajes_.size(), 1);
    // The message names the full address and the limit in force. The base loses its last character
    // before the path is joined to it.
    EXPECT_EQ(mensajes_[0],
              QStringLiteral("Error | Tiempo de espera agotado: Quorvi NIIF (%1) no respondió en 1 segundos.")
                  .arg(falso_->Base({}).chopped(1) + kTerceroContable));
    // A failed run must leave the screen ready for another attempt: no longer publishing, and the
    // button enabled.
    EXPECT_FALSE(f->Publicando());
    EXPECT_TRUE(f->BtnEnLinea()->isEnabled());
}

// Nothing reaches a service whose certificate nobody vouches for, nothing
// goes over plain http, and a redirect to http is not followed.
TEST_F(ContabilidadDetallada, SoloHttpsVerificado) {
    // A plain listener that counts the connections it gets. It is the target of both the redirect
    // and the http address, so its count at the end covers the two cases.
    prueba::ServidorMudo plano;
    ASSERT_GT(plano.Puerto(), 0);
    Servicio(
        {{kTerceroContable, {{302, {}, 0, {QStringLiteral("Location: http://127.0.0.1:%1/x").arg(plano.Puerto())}}}}});
    QPointer<Pantalla> f = Construida();
    ASSERT_FALSE(f.isNull());
    // One attempt: it clears the earlier messages, posts, requires exactly one message and returns
    // it, so the three attempts are judged in the same way.
    const auto publicar = [&] {
        mensajes_.clear();
        f->BtnEnLineaClick();
        EXPECT_EQ(mensajes_.size(), 1);
        return mensajes_.value(0);
    };
    qunsetenv("QUORVI_CA_FILE");
    QString m = publicar();
    EXPECT_TRUE(m.startsWith(QStringLiteral("Error | Error de comunicación con Quorvi NIIF"))) << m.toStdString();
    // The refusal comes during the TLS handshake, before any request is written, so the service
    // has recorded nothing.
    EXPECT_TRUE(falso_->Peticiones().empty());

    // Vouched for (the settings written again, a new connection): the
    // redirect to http is refused.
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    AjustesEnLinea(falso_->Base({}).mid(8));
    m = publicar();
    EXPECT_TRUE(m.startsWith(QStringLiteral("Error | Error de comunicación con Quorvi NIIF"))) << m.toStdString();
    // The single lookup is the one answered with the redirect. The first attempt added none, and
    // the run did not go on to create anything.
    EXPECT_EQ(falso_->Rutas(), QStringList{kTerceroContable});

    // An address that carries its own http scheme. The refusal names the https rule and comes
    // before a connection is opened, as the count below shows.
    AjustesEnLinea(QStringLiteral("http://127.0.0.1:%1").arg(plano.Puerto()));
    m = publicar();
    EXPECT_TRUE(m.contains(QStringLiteral("solo se envían por https"))) << m.toStdString();
    EXPECT_EQ(plano.Conexiones(), 0);
}

// ---- The store's settings --------------------------------------------------------------------------------

using AjustesDelAlmacen = prueba::PruebaExportaciones;

// A 64-digit key is stored enciphered in the widened column and never
// shown; an edit that leaves it keeps it; deciphered, it signs.
TEST_F(AjustesDelAlmacen, LaClaveSeGuardaCifrada) {
    TFrmPsDetalleCartillaAlmacenes* d = DetalleAlmacen();
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    u.ChkEnLinea->click();
    // Types the text and leaves the field, so whatever the form does when a field loses the focus
    // happens as it would for a user.
    prueba::TeclearYSalir(u.EdtEnLineaId, QStringLiteral("CLI-9"));
    prueba::TeclearYSalir(u.EdtEnLineaKey, QString::fromLatin1(kClaveEnLinea));
    prueba::TeclearYSalir(u.EdtEnLineaUrl, QStringLiteral("quorvi.co:8443/api"));
    u.PgAlmacenes->setCurrentWidget(u.TabCuentas);
    prueba::Capturar(d, "AlmacenQuorviNiif.png");
    d->cxBtnAceptarClick();
    // Saving and closing finish in the event loop, so the stored values are read after it has run.
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    const QString guardada = Valor(QStringLiteral("SELECT EN_LINEA_KEY FROM ALMACEN"));
    EXPECT_NE(guardada, QString::fromLatin1(kClaveEnLinea));
    // The enciphered text is longer than the 64 digits it comes from, which is why the column
    // needs more room than the key itself.
    EXPECT_GT(guardada.size(), 100);
    EXPECT_EQ(DesEncriptar(guardada), QString::fromLatin1(kClaveEnLinea));
    // In SQL a null in a concatenation makes the whole result null, so this one comparison also
    // shows that none of the three settings is null.
    EXPECT_EQ(Valor(QStringLiteral("SELECT EN_LINEA || '|' || EN_LINEA_ID || '|' || EN_LINEA_URL FROM ALMACEN")),
              u"S|CLI-9|quorvi.co:8443/api");
    EXPECT_EQ(Valor(QStringLiteral("SELECT F.RDB$FIELD_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                                   "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = 'ALMACEN' AND "
                                   "R.RDB$FIELD_NAME = 'EN_LINEA_KEY'")),
              u"256");

    d = DetalleAlmacen();
    ASSERT_NE(d, nullptr);
    // The empty field is how the form avoids showing the key, so on accepting, an empty field has
    // to mean "unchanged" and not "erase".
    EXPECT_TRUE(d->Controles().EdtEnLineaKey->text().isEmpty());
    prueba::TeclearYSalir(d->Controles().EdtEnLineaUrl, QStringLiteral("quorvi.co:9443/api"));
    d->cxBtnAceptarClick();
    Esperar();
    // Exactly the same text as before, so the key was not written again in another form either.
    EXPECT_EQ(Valor(QStringLiteral("SELECT EN_LINEA_KEY FROM ALMACEN")), guardada);
    // The configuration is read back from the database, as the posting reads it. An equal
    // signature shows that the key was deciphered to the original digits.
    std::unique_ptr<fb::Transaction> tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
    EXPECT_EQ(TPublicacionEnLinea(LeerConfiguracionEnLinea(*tr)).Firmar("2024|1001|123456"),
              FirmaHmac("2024|1001|123456"));

    // A key longer than the cipher takes is refused with its message.
    d = DetalleAlmacen();
    ASSERT_NE(d, nullptr);
    // 200 characters exceed the 161 that the message gives as the limit, so the check must stop
    // the key before it is stored.
    prueba::TeclearYSalir(d->Controles().EdtEnLineaKey, QString(200, u'a'));
    mensajes_.clear();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral(
                             "Error | La clave de Quorvi NIIF es demasiado larga: admite hasta 161 caracteres.")});
    // The refusal leaves the dialog open for a correction, so the test has to cancel it. The
    // stored key must then be the one from the first save.
    d->cxBtnCancelarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT EN_LINEA_KEY FROM ALMACEN")), guardada);
}

}  // namespace
