// The return form's load of an invoice into a real capture screen on a
// started till (embedded engine): the labels it copies and the disabled
// customer box; the partial dialog it opens (the note's twin for
// adjustment notes), its quantities and its cancelling.
#include "common/RutasRegistro.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/returns/DevolucionFacturas.h"
#include "till/returns/FrmPsEstDevFacturas.h"
#include "till/returns/FrmPsEstDevolucion.h"
#include "till/returns/FrmPsEstDevolucionParcial.h"

#include "common/DBCaptura.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

class DevFacturas : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        plataforma::FijarReloj(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        CajaIniciada::SetUp();
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        for (const char* sql :
             {"INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE, TIPO, REFERENCIA) "
              "VALUES (9001, 1, 1, 'JABON', 'N', 'REF-J')",
              "INSERT INTO USUARIO (CODIGO, NOMBRES, APELLIDOS) VALUES (901, 'LUIS', 'PAZ')",
              "INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('7001', 'ANA', 'RIOS')",
              "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, VENDEDOR, CLIENTE, "
              "TIPO_FACTURA) VALUES (1, 'F-8', 1, 1, 1, 901, '7001', 1)",
              // 3 soaps worth 300, and 2 more worth 40.
              "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
              "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, VALOR_TOTAL_CAPTURA, VALOR_IVA) "
              "VALUES (1, 'F-8', 1, 1, 9001, 1, 1, 'JABON', 3, 300, 300, 57)",
              "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
              "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, VALOR_TOTAL_CAPTURA) "
              "VALUES (1, 'F-8', 1, 2, 9001, 1, 1, 'JABON', 2, 40, 40)",
              "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, ITEM, MODALIDAD_PAGO) "
              "VALUES (1, 'F-8', 1, 1, 1)"})
            Estacion(QString::fromLatin1(sql));
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        prueba::ResponderConGuion(mensajes_, respuestas_);
        forma_ = std::make_unique<TFrmPsEstDevFacturas>(pantalla_->Captura(), *pantalla_, pantalla_.get());
        forma_->IBDatabase.Open(dm_->ConexionEstacion());
        forma_->FacturaEnfocada.Numero = QStringLiteral("F-8");
        forma_->FacturaEnfocada.Tipo = 1;
        forma_->FacturaEnfocada.Fecha = QDate(2026, 12, 16);
    }
    void TearDown() override {
        forma_.reset();
        pantalla_.reset();
        CajaIniciada::TearDown();
        plataforma::LiberarReloj();
    }
    template <class T>
    T* Control(const char* nombre) {
        T* c = pantalla_->findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    QString Texto(const char* etiqueta) { return Control<QLabel>(etiqueta)->text(); }
    QLineEdit* Cliente() { return Control<QLineEdit>("EdtCliente"); }
    datos::TClientDataSet& D() { return pantalla_->Captura().CdsDetalle; }
    // The quantities of the capture lines, in order.
    std::vector<double> Cantidades() {
        std::vector<double> r;
        for (D().First(); !D().Eof(); D().Next())
            r.push_back(D().FieldByName(QStringLiteral("CANTIDAD")).AsFloat());
        return r;
    }
    // On the partial dialog when it shows: its class name, and what hacer does.
    void EnParcial(std::function<void(TFrmPsEstDevolucionParcial&)> hacer) {
        prueba::EnModal([this, hacer](QWidget* w) {
            clase_ = w->metaObject()->className();
            auto* d = qobject_cast<TFrmPsEstDevolucionParcial*>(w);
            ASSERT_NE(d, nullptr);
            hacer(*d);
        });
    }

    prueba::ImpresionCaja impresion_;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    std::unique_ptr<TFrmPsEstDevFacturas> forma_;
    QString clase_;
};

TEST_F(DevFacturas, CompletaCopiaEtiquetasYBloqueaCliente) {
    EXPECT_EQ(forma_->windowTitle(), QStringLiteral(" Devolución de factura Nota Crédito"));
    EXPECT_EQ(forma_->CmbMotivo().count(), 5);
    EXPECT_EQ(forma_->FechaElegida(), QDate(2026, 12, 16));
    forma_->CmbMotivo().setCurrentIndex(1);
    forma_->CargarFacturaEnCaptura();
    EXPECT_EQ(forma_->Tag, 1);
    EXPECT_EQ(Texto("Label1"), QStringLiteral("Devolución"));
    EXPECT_EQ(Texto("LbVendedor"), QStringLiteral("Vendedor: LUIS PAZ"));
    EXPECT_EQ(Cliente()->text(), QStringLiteral("ANA RIOS"));
    EXPECT_FALSE(Cliente()->isEnabled());
    datos::TClientDataSet& m = pantalla_->Captura().CdsMaestro;
    EXPECT_EQ(m.FieldByName(QStringLiteral("DEVOLUCION_TAG")).AsInteger(), 2);
    EXPECT_EQ(m.FieldByName(QStringLiteral("DEVOLUCION_DESC")).AsString(),
              QStringLiteral("Anulación de factura electrónica"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("CADENA_FPAGO_DEV")).AsString(), QStringLiteral("- Efectivo"));
    EXPECT_EQ(Cantidades(), (std::vector<double>{-3, -2}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(DevFacturas, ParcialPorElDialogoDeLaForma) {
    // The return's dialog, and the note's twin for an adjustment note.
    for (const bool nota : {false, true}) {
        SCOPED_TRACE(nota);
        if (nota) {
            // The note's screen: the same form with the note's differences.
            const TFacturaElegida factura = forma_->FacturaEnfocada;
            forma_ = std::make_unique<TFrmPsEstNotaEquivalente>(pantalla_->Captura(), *pantalla_, pantalla_.get());
            forma_->IBDatabase.Open(dm_->ConexionEstacion());
            forma_->FacturaEnfocada = factura;
        }
        forma_->ModoDevolucion = 2;
        EnParcial([](TFrmPsEstDevolucionParcial& d) {
            datos::TClientDataSet& ds = *static_cast<datos::TClientDataSet*>(d.Grid()->DataSet());
            ds.First();
            ds.Edit();
            ds.FieldByName(QStringLiteral("ADEVOLVER")).SetAsFloat(1);
            ds.Post();
            d.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
        });
        forma_->CargarFacturaEnCaptura();
        EXPECT_EQ(clase_, nota ? QStringLiteral("TFrmPsEstNotaParcial") : QStringLiteral("TFrmPsEstDevolucionParcial"));
        EXPECT_EQ(forma_->Tag, 1);
        EXPECT_EQ(Cantidades(), (std::vector<double>{-1}));
        EXPECT_DOUBLE_EQ(D().FieldByName(QStringLiteral("VR_TOTAL")).AsFloat(), -100);
        EXPECT_EQ(pantalla_->Captura().DiaOrigen, QStringLiteral("161226"));
        EXPECT_TRUE(pantalla_->Captura().MarcaDevolucionParcial);
        EXPECT_EQ(Texto("Label1"), nota ? QStringLiteral("Nota Ajuste") : QStringLiteral("Devolución"));
    }
}

TEST_F(DevFacturas, ParcialCanceladoNoCargaNada) {
    forma_->ModoDevolucion = 2;
    forma_->TieneDevParcial = true;
    QString vacio;
    EnParcial([&vacio](TFrmPsEstDevolucionParcial& d) {
        // Every balance proposed when the invoice has partial returns.
        datos::TDataSet& ds = *d.Grid()->DataSet();
        ds.First();
        EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("ADEVOLVER")).AsFloat(), 3);
        vacio = d.Grid()->TextoVacio();
        d.findChild<QPushButton*>(QStringLiteral("BtnCancelar"))->click();
    });
    const QString etiqueta = Texto("Label1");
    forma_->CargarFacturaEnCaptura();
    EXPECT_EQ(forma_->Tag, 2);
    EXPECT_EQ(D().RecordCount(), 0);
    EXPECT_FALSE(pantalla_->Captura().MarcaDevolucionParcial);
    EXPECT_EQ(vacio, datos::TDBLista::kSinInformacion);
    // The screen is left as it was: the capture drops the return.
    EXPECT_EQ(Texto("Label1"), etiqueta);
    EXPECT_TRUE(Cliente()->isEnabled());
}

// ---- The list and the pick's steps -------------------------------------------------------------

// Documents of today's file as the two screens list them and pick them:
// the return screen (nota false) or the adjustment note's (nota true).
class EleccionDevolucion : public DevFacturas {
protected:
    void SetUp() override {
        DevFacturas::SetUp();
        if (HasFatalFailure())
            return;
        DatosCaja.PruebasFE = QStringLiteral("N");
        DatosCaja.PruebasFEE = QStringLiteral("N");
        RegRutas.Tipo = u'C';
        // Definitions: "ZQ" an electronic sales invoice; "ZP" an equivalent
        // document in module 1 and a sales invoice in module 2 (either
        // standard lists it in the note screen).
        for (const char* sql :
             {"INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_PREFIJO, FDO_MODULO, "
              "FDO_CLASE_FACTURA, FDO_ESTANDAR_DIAN) VALUES ('ZQ', 1, 1, 1, 'ZQ', 1, 0, '01')",
              "INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_PREFIJO, FDO_MODULO, "
              "FDO_CLASE_FACTURA, FDO_ESTANDAR_DIAN) VALUES ('ZP', 1, 1, 1, 'ZP', 1, 0, '20')",
              "INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_PREFIJO, FDO_MODULO, "
              "FDO_CLASE_FACTURA, FDO_ESTANDAR_DIAN) VALUES ('ZP', 2, 1, 1, 'ZP', 2, 0, '01')"})
            Estacion(QString::fromLatin1(sql));
        Estacion(QStringLiteral("UPDATE MOVIMIENTOM SET FECHA = '2026-12-16' WHERE NUMERO_FACTURA = 'F-8'"));
    }
    void TearDown() override {
        RegRutas.Tipo = u'C';
        DevFacturas::TearDown();
    }
    struct Doc {
        const char* numero;
        const char* prefijo = "";
        int modulo = 0;
        const char* operacion = "";
        const char* relacion = "";
        double reteica = 0;
        std::vector<const char*> devParcial = {""};  // one line each
    };
    void Documento(const Doc& d) {
        Estacion(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, "
                                "CLIENTE, TIPO_FACTURA, PREFIJO_FE, MODULO_FE, CLASE_FE, OPERATION_TYPE, DOC_RELACION, "
                                "TOTAL_RETEICA, TOTAL_RETEIVA, TOTAL_RETEFUENTE) VALUES (1, '%1', '2026-12-16', "
                                "'2026-12-16 08:00:00', 1, 1, 1, '7001', 1, NULLIF('%2', ''), %3, 0, NULLIF('%4', ''), "
                                "NULLIF('%5', ''), %6, 0, 0)")
                     .arg(QLatin1String(d.numero), QLatin1String(d.prefijo))
                     .arg(d.modulo)
                     .arg(QLatin1String(d.operacion), QLatin1String(d.relacion))
                     .arg(d.reteica));
        int consecutivo = 0;
        for (const char* dev : d.devParcial)
            Estacion(
                QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, "
                               "CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, "
                               "DEV_PARCIAL) VALUES (1, '%1', 1, %2, 9001, 1, 1, 'JABON', 1, 100, NULLIF('%3', ''))")
                    .arg(QLatin1String(d.numero))
                    .arg(++consecutivo)
                    .arg(QLatin1String(dev)));
    }
    std::unique_ptr<TDevolucionFactura> Abrir(bool nota) {
        auto d = std::make_unique<TDevolucionFactura>(
            nota ? TDiferenciasDevolucion::NotaAjuste() : TDiferenciasDevolucion::Devolucion(), pantalla_->Captura());
        d->Dia.AbrirBaseFecha(QDate(2026, 12, 16), &pantalla_->Captura());
        return d;
    }
    static QStringList Numeros(TDevolucionFactura& d) {
        QStringList r;
        datos::TClientDataSet& l = d.Dia.CdsFacturas;
        for (l.First(); !l.Eof(); l.Next())
            r << l.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
        r.sort();
        return r;
    }
    bool Elegir(TDevolucionFactura& d, const char* numero) {
        EXPECT_TRUE(d.Dia.CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {QString::fromLatin1(numero)}));
        return d.Elegir(QDate(2026, 12, 16));
    }
    QString M(const char* campo) {
        return pantalla_->Captura().CdsMaestro.FieldByName(QString::fromLatin1(campo)).AsString();
    }
};

TEST_F(EleccionDevolucion, CadaPantallaListaLoQueAunPuedeDevolver) {
    Documento({"DEV-01-00000001"});
    Documento({"F-9", "", 0, "", "DEV-01-00000001"});              // returned whole
    Documento({"F-10", "", 0, "", "DEV-PARCIAL", 0, {"S", ""}});   // a line still returnable
    Documento({"F-11", "", 0, "", "DEV-PARCIAL", 0, {"S", "S"}});  // every line returned
    Documento({"ZQ-1", "ZQ", 1, "10"});                            // electronic sales invoice
    Documento({"ZP-1", "ZP", 3, "10"});                            // equivalent document
    Documento({"ZX-1", "ZX", 1, "10"});                            // no definition
    auto devolucion = Abrir(false);
    EXPECT_EQ(Numeros(*devolucion), (QStringList{"F-10", "F-8", "ZQ-1"}));
    auto nota = Abrir(true);
    EXPECT_EQ(Numeros(*nota), (QStringList{"ZP-1"}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(EleccionDevolucion, ListaVaciaYArchivoFaltante) {
    Estacion(QStringLiteral("DELETE FROM MOVIMIENTOD"));
    for (const bool nota : {false, true}) {
        mensajes_.clear();
        auto d = Abrir(nota);
        EXPECT_FALSE(d->Elegir(QDate(2026, 12, 16)));
        ASSERT_EQ(mensajes_.size(), 1);
        EXPECT_TRUE(mensajes_.at(0).endsWith(d->Diferencias.SinDocumentos)) << mensajes_.at(0).toStdString();
        d->Dia.AbrirBaseFecha(QDate(2026, 12, 10), &pantalla_->Captura());
        EXPECT_EQ(d->Dia.MensajeEstado(),
                  QStringLiteral(" No existe el archivo con los datos de la fecha - 10/dic/2026 (01101226.PJQ)."));
        EXPECT_FALSE(d->Dia.CdsFacturas.Active());
    }
    EXPECT_EQ(TDiferenciasDevolucion::NotaAjuste().SinDocumentos,
              QStringLiteral("No existen documentos equivalentes en esta fecha para realizar una nota de ajuste."));
}

TEST_F(EleccionDevolucion, PasosDeLaEleccion) {
    Documento({"ZQ-1", "ZQ", 1, "10"});       // no CUFE stored nor logged
    Documento({"F-12", "", 0, "", "", 500});  // a withholding
    Documento({"F-10", "", 0, "", "DEV-PARCIAL", 0, {"S", ""}});
    const struct {
        const char* caso;
        const char* numero;
        QString permiso;
        bool cufe, autoriza;
        std::deque<int> respuestas;
        bool carga;
        QString mensaje;  // the last box's text ("" none)
        int modo;
        const char* tipoDev;  // "" not written
        bool completa, parcial;
    } casos[] = {
        {"sin cufe",
         "ZQ-1",
         "S",
         false,
         false,
         {},
         false,
         "el valor del CUFE es requerido para realizar la devolución de la factura.",
         1,
         "",
         false,
         false},
        {"cufe digitado",
         "ZQ-1",
         "S",
         true,
         false,
         {mrYes},
         true,
         "¿Va a realizar la devolución completa de la factura?",
         1,
         "1",
         true,
         false},
        {"sin permiso",
         "F-8",
         "N",
         false,
         false,
         {},
         false,
         "No tiene permiso para realizar devolución de factura. Por favor contacte al administrador.",
         1,
         "",
         false,
         false},
        {"autorizado",
         "F-8",
         "N",
         false,
         true,
         {mrNo},
         true,
         "¿Va a realizar la devolución completa de la factura?",
         2,
         "2",
         false,
         false},
        {"con retención", "F-12", "S", false, false, {}, true, "", 1, "", true, false},
        {"completa con parciales",
         "F-10",
         "S",
         false,
         false,
         {mrYes},
         true,
         "¿Va a realizar la devolución completa de la factura?",
         2,
         "1",
         false,
         true},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        pantalla_->Captura().NuevoDocumento();
        mensajes_.clear();
        respuestas_ = k.respuestas;
        auto d = Abrir(false);
        d->DevolverFactura = k.permiso;
        d->PedirCufe = [&k](QString& cufe) {
            cufe = QStringLiteral("CUFE-TECLEADO");
            return k.cufe;
        };
        d->Autorizar = [&k] { return k.autoriza; };
        EXPECT_EQ(Elegir(*d, k.numero), k.carga);
        if (k.mensaje.isEmpty())
            EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        else
            EXPECT_TRUE(!mensajes_.isEmpty() && mensajes_.last().endsWith(k.mensaje))
                << mensajes_.join(u'\n').toStdString();
        if (!k.carga)
            continue;
        EXPECT_EQ(d->ModoDevolucion, k.modo);
        EXPECT_EQ(M("TIPO_DEV"), QLatin1String(k.tipoDev));
        EXPECT_EQ(d->CufeDigitado, k.cufe ? QStringLiteral("CUFE-TECLEADO") : QString());
        EXPECT_EQ(pantalla_->Captura().MarcaDevolucionCompleta, k.completa);
        EXPECT_EQ(pantalla_->Captura().MarcaDevolucionParcial, k.parcial);
        EXPECT_EQ(d->TieneDevParcial, k.parcial);
        EXPECT_EQ(pantalla_->Captura().DiaOrigen, k.parcial ? QStringLiteral("161226") : QString());
    }
}

TEST_F(EleccionDevolucion, FacturaACredito) {
    // F-8 sold on credit: two instalments of 150,000.
    Tienda(
        QStringLiteral("INSERT INTO CARTERAM (CAM_TIPO_FACTURA, CAM_NUMERO_FACTURA, CAM_IDENTIDAD, "
                       "CAM_VR_CUOTA_INICIAL) VALUES (1, 'F-8', '7001', 0)"));
    for (int cuota : {1, 2})
        Tienda(QStringLiteral("INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, "
                              "CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (1, 'F-8', '7001', %1, 150000, 'P')")
                   .arg(cuota));
    auto pagar = [this](double capital, double total) {
        Tienda(QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, "
                              "CAP_IDENTIDAD, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_VR_TOTAL_PAGADO, CAP_VR_PAGADO_MORA, "
                              "CAP_ESTADO) VALUES ('RC1', 1, 'F-8', '7001', 1, %1, %2, 0, 'P')")
                   .arg(capital)
                   .arg(total));
    };
    auto elegir = [this](std::deque<int> respuestas, QChar tipo = u'C') {
        pantalla_->Captura().NuevoDocumento();
        mensajes_.clear();
        respuestas_ = std::move(respuestas);
        auto d = Abrir(false);
        d->DevolverFactura = QStringLiteral("S");
        d->TipoConexion = tipo;
        const bool r = Elegir(*d, "F-8");
        return std::make_pair(r, d->AbonosDevolver);
    };
    const QString pregunta = TDiferenciasDevolucion::Devolucion().PreguntaCredito;
    EXPECT_TRUE(pregunta.contains(QStringLiteral("valor a devolver.\r\n\rLa factura sera")));

    // Nothing paid: the whole return against the credit.
    Tienda(QStringLiteral("UPDATE CARTERAM SET CAM_VR_CUOTA_INICIAL = 0"));
    auto [carga, abonos] = elegir({mrYes});
    EXPECT_TRUE(carga);
    EXPECT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.value(0).endsWith(pregunta));
    EXPECT_EQ(M("TIPO_DEV"), QStringLiteral("3"));
    EXPECT_EQ(M("DEV_CARTERA"), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(abonos, 0);
    EXPECT_TRUE(pantalla_->Captura().MarcaDevolucionCompleta);

    // No keeps the form open with nothing written.
    std::tie(carga, abonos) = elegir({mrNo});
    EXPECT_FALSE(carga);
    EXPECT_EQ(M("TIPO_DEV"), QString());

    // A down payment and a payment: what was paid is refunded.
    Tienda(QStringLiteral("UPDATE CARTERAM SET CAM_VR_CUOTA_INICIAL = 50000"));
    pagar(50000, 50000);
    std::tie(carga, abonos) = elegir({mrYes});
    EXPECT_TRUE(carga);
    EXPECT_EQ(M("DEV_CARTERA"), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(abonos, 100000);
    EXPECT_DOUBLE_EQ(pantalla_->Captura().CdsMaestro.FieldByName(QStringLiteral("VR_DEV_ABONOS")).AsFloat(), 100000);

    // An offline till never looks at the receivables: the complete question.
    std::tie(carga, abonos) = elegir({mrYes}, u'L');
    EXPECT_TRUE(carga);
    EXPECT_TRUE(mensajes_.value(0).endsWith(QStringLiteral("¿Va a realizar la devolución completa de la factura?")));
    EXPECT_EQ(M("TIPO_DEV"), QStringLiteral("1"));

    // More paid than owed: refused, nothing written.
    pagar(0, 400000);
    std::tie(carga, abonos) = elegir({});
    EXPECT_FALSE(carga);
    EXPECT_TRUE(mensajes_.value(0).endsWith(
        QStringLiteral("El saldo del crédito de la factura es negativo. No es posible realizar la devolución.")));
    EXPECT_EQ(M("TIPO_DEV"), QString());
    EXPECT_FALSE(pantalla_->Captura().MarcaDevolucionCompleta);
}

// ---- The refund split's screen --------------------------------------------------------------------

class PantallaDevolucion : public DevFacturas {
protected:
    void TearDown() override {
        dialogo_.reset();  // before the capture screen that owns it
        DevFacturas::TearDown();
    }
    // The key bound to codigo in the store's bindings (an F key, Enter or a
    // letter, without modifiers).
    int Tecla(int codigo) {
        const QStringList f = FilasEstacion(
            QStringLiteral("SELECT TECLA_COMBINACION || '|' || TECLA_PRINCIPAL FROM FUNCIONXTECLA WHERE CODIGO = %1")
                .arg(codigo));
        EXPECT_EQ(f.size(), 1) << codigo;
        const QStringList t = f.value(0).split(u'|');
        const int vk = t.value(1).toInt();
        EXPECT_EQ(t.value(0), QStringLiteral("0"));
        if (vk == 13)
            return Qt::Key_Return;
        if (vk >= 0x41 && vk <= 0x5A)
            return Qt::Key_A + (vk - 0x41);
        EXPECT_TRUE(vk >= 0x70 && vk <= 0x7B) << f.value(0).toStdString();
        return Qt::Key_F1 + (vk - 0x70);
    }
    // A return of valor (50,000) paid in cash, on screen.
    void Mostrar(int cartera = 0, double valor = 50000) {
        TCapturaVenta& c = pantalla_->Captura();
        datos::TClientDataSet& d = c.CdsDetalle;
        d.Last();
        d.Edit();
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(9001);
        d.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("JABON"));
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(-1);
        d.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(-valor);
        for (const char* n : {"VR_IVA", "VR_CONSUMO", "VR_RETEICA", "VR_RETEIVA", "VR_RETEFUENTE"})
            d.FieldByName(QString::fromLatin1(n)).SetAsFloat(0);
        d.Post();
        c.TotalizarDocumento();
        c.CdsMaestro.Edit();
        c.CdsMaestro.FieldByName(QStringLiteral("DEV_CARTERA")).SetAsInteger(cartera);
        c.CdsMaestro.FieldByName(QStringLiteral("TIPO_DEV")).SetAsInteger(cartera ? 3 : 1);
        c.CdsMaestro.FieldByName(QStringLiteral("CADENA_FPAGO_DEV")).SetAsString(QStringLiteral("- Efectivo"));
        c.CdsMaestro.Post();
        dialogo_ = std::make_unique<TFrmPsEstDevolucion>(c, pantalla_.get());
        std::array<QString, 8> nombres;
        nombres[1] = QStringLiteral("Débito Redeban");
        dialogo_->PonerTitulos(nombres);
        dialogo_->show();
        QApplication::setActiveWindow(dialogo_.get());
    }
    QString Etiqueta(const char* nombre) { return dialogo_->findChild<QLabel*>(QString::fromLatin1(nombre))->text(); }
    std::unique_ptr<TFrmPsEstDevolucion> dialogo_;
};

TEST_F(PantallaDevolucion, TeclasYAceptacion) {
    Mostrar();
    EXPECT_EQ(dialogo_->windowTitle(), QStringLiteral("Devolución de factura"));
    EXPECT_EQ(Etiqueta("LblMedioDePago1"), QStringLiteral("Efectivo:"));
    EXPECT_EQ(Etiqueta("LblMedioDePago2"), QStringLiteral("Débito Redeban:"));
    EXPECT_EQ(Etiqueta("LblMedioDePago8"), QStringLiteral("Vales:"));
    EXPECT_EQ(Etiqueta("LblFaltaPorDevolver"), QStringLiteral("50,000.00"));
    QLineEdit* efectivo = dialogo_->Edicion(1);
    EXPECT_TRUE(efectivo->hasFocus());
    // Up from the cash edit stays there; the minus sign is dropped.
    QTest::keyClick(efectivo, Qt::Key_Up);
    EXPECT_TRUE(efectivo->hasFocus());
    efectivo->selectAll();
    QTest::keyClicks(efectivo, QStringLiteral("-30000"));
    EXPECT_EQ(efectivo->text(), QStringLiteral("30000"));
    // Code 15 leaves an edit showing an amount alone, and fills an empty one.
    QTest::keyClick(efectivo, Qt::Key(Tecla(15)));
    EXPECT_EQ(efectivo->text(), QStringLiteral("30000"));
    QTest::keyClick(efectivo, Qt::Key_Down);
    QLineEdit* debito = dialogo_->Edicion(2);
    EXPECT_TRUE(debito->hasFocus());
    QTest::keyClick(debito, Qt::Key(Tecla(15)));
    EXPECT_EQ(debito->text(), QStringLiteral("20000.00"));
    EXPECT_EQ(Etiqueta("LblFaltaPorDevolver"), QStringLiteral("0.00"));
    // Code 12 walks on; from the last edit to "Aceptar".
    for (int p = 2; p <= 6; ++p)
        QTest::keyClick(dialogo_->Edicion(p), Qt::Key(Tecla(12)));
    EXPECT_TRUE(dialogo_->findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->hasFocus());
    dialogo_->findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
    EXPECT_EQ(dialogo_->Tag, 1);
    EXPECT_FALSE(pantalla_->Captura().ReembolsoEnPantalla);
    datos::TClientDataSet& m = pantalla_->Captura().CdsMaestro;
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("DEV_EFECTIVO")).AsFloat(), 30000);
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("DEV_TDEBITO")).AsFloat(), 20000);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Regression: the amount still to refund showed "21160.00", without its
// thousands separator, and in red when nothing was left.
TEST_F(PantallaDevolucion, LoQueFaltaPorDevolverConSeparadoresYEnRojoSoloSiFalta) {
    Mostrar(0, 21160);
    const auto rojo = [this] {
        const QColor c = dialogo_->ColorFalta();
        return c.red() > 150 && c.green() < 80 && c.blue() < 80;
    };
    EXPECT_EQ(dialogo_->TextoFalta(), QStringLiteral("21,160.00"));
    EXPECT_TRUE(rojo());
    const struct {
        const char* efectivo;
        const char* falta;
        bool enRojo;
    } casos[] = {
        {"21000", "160.00", true},
        {"21160", "0.00", false},
        {"21161", "-1.00", true},  // more than the return: still wrong
        {"", "21,160.00", true},
    };
    QLineEdit* efectivo = dialogo_->Edicion(1);
    for (const auto& c : casos) {
        efectivo->selectAll();
        QTest::keyClick(efectivo, Qt::Key_Backspace);
        QTest::keyClicks(efectivo, QLatin1String(c.efectivo));
        EXPECT_EQ(dialogo_->TextoFalta(), QLatin1String(c.falta)) << c.efectivo;
        EXPECT_EQ(rojo(), c.enRojo) << c.efectivo;
        EXPECT_EQ(dialogo_->ColorFalta(), c.enRojo ? QColor(0xb0, 0, 0) : QColor(Qt::black)) << c.efectivo;
        // The screen as a user sees it, for a look under a real display.
        if (qEnvironmentVariableIsSet("QUORVI_CAPTURA_DEVOLUCION"))
            dialogo_->grab().save(qEnvironmentVariable("QUORVI_CAPTURA_DEVOLUCION") + QLatin1Char('-') +
                                  QLatin1String(c.efectivo) + QStringLiteral(".png"));
    }
}

TEST_F(PantallaDevolucion, RechazoYCreditoSinAbonos) {
    Mostrar();
    QLineEdit* efectivo = dialogo_->Edicion(1);
    efectivo->selectAll();
    QTest::keyClicks(efectivo, QStringLiteral("30000"));
    dialogo_->Aceptar();
    EXPECT_EQ(dialogo_->Tag, 0);
    EXPECT_EQ(efectivo->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(efectivo->hasFocus());
    // Closing without acceptance leaves every refund at 0.
    dialogo_->reject();
    dialogo_.reset();
    pantalla_->Captura().NuevoDocumento();
    Mostrar(1);
    for (int p = 1; p <= 6; ++p)
        EXPECT_FALSE(dialogo_->Edicion(p)->isEnabled()) << p;
    datos::TClientDataSet& m = pantalla_->Captura().CdsMaestro;
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("DEV_CREDITO")).AsFloat(), 50000);
    dialogo_->Aceptar();
    EXPECT_EQ(dialogo_->Tag, 1);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(EleccionDevolucion, Codigos32y42DesdeLaCaptura) {
    Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET ESTADO = 'A'"));
    Documento({"ZP-1", "ZP", 3, "10"});
    Estacion(QStringLiteral("UPDATE MOVIMIENTOM SET CUFE_ORIGEN = 'CUFE-ZP-1' WHERE NUMERO_FACTURA = 'ZP-1'"));
    DatosVenta.DevolverFactura = QStringLiteral("S");
    TCapturaVenta& c = pantalla_->Captura();
    ASSERT_NE(pantalla_->Devolucion(), nullptr);
    const struct {
        int codigo;
        const char* numero;
        int tipoNota;
        QString etiqueta, titulo;
        int lineas;  // of the document
    } casos[] = {
        {32, "F-8", 1, QStringLiteral("Devolución"), QStringLiteral(" Devolución de factura Nota Crédito"), 2},
        {42, "ZP-1", 2, QStringLiteral("Nota Ajuste"), QStringLiteral(" Nota de Ajuste de tipo crédito al D. E."), 1}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.codigo);
        pantalla_->ReiniciarDocumento();
        c.ArchivoDiaOrigen = QStringLiteral("VIEJO.PJQ");
        mensajes_.clear();
        respuestas_ = {mrYes};
        QString titulo, listado;
        prueba::EnModal([&](QWidget* w) {
            auto* f = qobject_cast<TFrmPsEstDevFacturas*>(w);
            ASSERT_NE(f, nullptr);
            titulo = f->windowTitle();
            listado = f->Devolucion.Dia.CdsFacturas.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
            f->ElegirFactura();  // code 12 on the list
            if (f->isVisible())
                f->reject();
        });
        pantalla_->EjecutarFuncion(k.codigo);
        EXPECT_EQ(titulo, k.titulo);
        EXPECT_EQ(listado, QLatin1String(k.numero));
        EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger(), k.tipoNota);
        EXPECT_EQ(c.ModoCaptura, 9);
        EXPECT_EQ(c.EtiquetaDocumento, k.etiqueta);
        EXPECT_EQ(Texto("Label1"), k.etiqueta);
        EXPECT_TRUE(c.ArchivoDiaOrigen.isEmpty());
        // The loaded line, then the empty entry line; numbering goes on from it.
        EXPECT_EQ(Cantidades().size(), size_t(k.lineas + 1));
        EXPECT_TRUE(c.CdsDetalle.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty());
        EXPECT_EQ(c.CdsDetalle.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), k.lineas + 1);
        EXPECT_EQ(c.UltimoConsecutivoLinea, k.lineas + 1);
        EXPECT_FALSE(c.MarcaDevolucionCompleta);
    }
    // Code 32 with a document of lines under way is refused.
    mensajes_.clear();
    pantalla_->EjecutarFuncion(32);
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.at(0).endsWith(QStringLiteral(
        "Debe terminar la factura que esta realizando o enviarla a espera antes de llamar la devolución de factura.")));

    // A dropped note restarts the capture, the number on screen kept for
    // the next document.
    pantalla_->ReiniciarDocumento();
    const QString numero = c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    pantalla_->ReiniciarDocumentoRechazado(false);
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger(), 0);
    EXPECT_NE(c.ModoCaptura, 9);
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), numero);
    EXPECT_TRUE(Cliente()->isEnabled());
}

}  // namespace
