// The tills (4232), the document types (4235) and the directory (4236)
// offscreen through the menu on copies of the shared install.
#include "backoffice/catalogs/Cajas.h"
#include "backoffice/catalogs/Consecutivos.h"
#include "backoffice/catalogs/Documentos.h"
#include "backoffice/catalogs/UntPsCartillaCajas.h"
#include "backoffice/catalogs/UntPsCartillaDirectorio.h"
#include "backoffice/catalogs/UntPsCartillaDocumentos.h"
#include "backoffice/catalogs/UntPsMantenimientoConsecutivos.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "database/BasesDatos.h"
#include "platform/Mensajes.h"
#include "platform/Registro.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "ui_UntPsCartillaDirectorio.h"
#include "ui_UntPsDetalleCartillaCajas.h"
#include "ui_UntPsDetalleCartillaDirectorio.h"
#include "ui_UntPsDetalleCartillaDocumentos.h"
#include "ui_UntPsPanelDispositivo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Elegir;
using prueba::Esperar;

class CatalogosCaja : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        Responder(QList<int>{mrYes, mrOk});
    }
    QWidget* AbrirOpcion(int opcion) {
        TFrmPsPrincipal* p = Principal();
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        OpcionSeleccionada = opcion;
        QWidget* w = p->AbrirOpcion(opcion);
        Esperar();
        return w;
    }
    template <class T>
    T* Abrir(int opcion) {
        auto* l = qobject_cast<T*>(AbrirOpcion(opcion));
        EXPECT_NE(l, nullptr);
        if (l) {
            l->Grilla()->setFocus();
            Esperar();
        }
        return l;
    }
    template <class T>
    static T* Detalle(TFrmPsCartilla* l) {
        const auto d = l->findChildren<T*>(Qt::FindDirectChildrenOnly);
        return d.size() == 1 ? d.front() : nullptr;
    }
    template <class T>
    T* Crear(TFrmPsCartilla* l) {
        mensajes_.clear();
        l->MnuInsertarClick();
        Esperar();
        return Detalle<T>(l);
    }
    template <class T>
    T* Modificar(TFrmPsCartilla* l, int columna, const QString& texto) {
        IrA(l, columna, texto);
        mensajes_.clear();
        l->MnuModificarClick();
        Esperar();
        return Detalle<T>(l);
    }
    static void IrA(TFrmPsCartilla* l, int columna, const QString& texto) {
        for (int f = 0; f < l->Modelo().rowCount(); ++f)
            if (l->Modelo().index(f, columna).data().toString().trimmed() == texto) {
                l->Grilla()->setCurrentIndex(l->Modelo().index(f, columna));
                Esperar();
                return;
            }
        ADD_FAILURE() << "sin fila " << texto.toStdString();
    }
    void Borrar(TFrmPsCartilla* l, int columna, const QString& texto) {
        IrA(l, columna, texto);
        mensajes_.clear();
        l->MnuBorrarClick();
        Esperar();
    }
    static QString Error(const QString& texto) { return QStringLiteral("Error | ") + texto; }
    static QString Informacion(const QString& texto) { return QStringLiteral("Información | ") + texto; }
    const QString confirmacion_ = QStringLiteral("Confirmación | Esta seguro que desea borrar el registro");
};

// ---- Tills --------------------------------------------------------------------------------------------

class Cajas : public CatalogosCaja {
protected:
    TFrmPsDetalleCartillaCajas* ModificarCaja(TFrmPsCartillaCajas* l, int caja) {
        return Modificar<TFrmPsDetalleCartillaCajas>(l, 0, QString::number(caja));
    }
};

TEST_F(Cajas, SinTurnosOUsuariosLaListaSeCierra) {
    const struct {
        bool turnos, usuarios;
        QString mensaje;
    } casos[] = {{false, false, kFaltanTurnosYUsuarios}, {true, false, kFaltanUsuarios}, {false, true, kFaltanTurnos}};
    Ejecutar(QStringLiteral("DELETE FROM CAJAXUSUARIOXTURNO"));
    Ejecutar(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje.toStdString());
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        fb::Transaction tr(db);
        tr.StartTransaction();
        fb::Query q(db, tr);
        q.SetSQL(QStringLiteral("SAVEPOINT S"));
        q.ExecQuery();
        if (!c.turnos) {
            q.SetSQL(QStringLiteral("DELETE FROM TURNO"));
            q.ExecQuery();
        }
        if (!c.usuarios) {
            q.SetSQL(QStringLiteral("DELETE FROM USUARIO WHERE CODIGO <> 1"));
            q.ExecQuery();
        }
        EXPECT_EQ(PrerrequisitosCajas(tr), c.mensaje);
        tr.Rollback();
    }
    Ejecutar(QStringLiteral("DELETE FROM TURNO"));
    Ejecutar(QStringLiteral("DELETE FROM USUARIO WHERE CODIGO <> 1"));
    mensajes_.clear();
    AbrirOpcion(4232);
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{Informacion(kFaltanTurnosYUsuarios)});
    EXPECT_TRUE(marco_->findChildren<TFrmPsCartillaCajas*>().isEmpty());
}

TEST_F(Cajas, ListaYGuardasDeBorrado) {
    Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION, INSTALADA) VALUES (2, 'CON VENTAS', 'S')"));
    Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (3, 'CON TURNOS')"));
    Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (4, 'LIBRE')"));
    Ejecutar(
        QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, USUARIO, TURNO, "
                       "TIPO_FACTURA) VALUES (1, 'X1', '2025-03-05', 2, 1, 1, 1)"));
    Ejecutar(QStringLiteral("INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (3, 2, 1)"));
    auto* l = Abrir<TFrmPsCartillaCajas>(4232);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Cartilla de cajas");
    EXPECT_EQ(l->TituloImpresion(), u"Cartilla de cajas");
    QStringList titulos;
    for (int c = 0; c < l->Modelo().columnCount(); ++c)
        titulos << l->Modelo().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIPCIÓN"),
                                    QStringLiteral("CONSECUTIVO FACTURA"), QStringLiteral("ESTADO")}));
    IrA(l, 0, QStringLiteral("2"));
    EXPECT_EQ(l->Modelo().index(l->Grilla()->currentIndex().row(), 3).data().toString(), u"INSTALADA");
    IrA(l, 0, QStringLiteral("4"));
    EXPECT_EQ(l->Modelo().index(l->Grilla()->currentIndex().row(), 3).data().toString(), u"NO INSTALADA");

    const struct {
        int caja;
        QString error;
    } casos[] = {{2, kCajaConMovimiento}, {3, kCajaConProgramacion}};
    for (const auto& c : casos) {
        Borrar(l, 0, QString::number(c.caja));
        EXPECT_EQ(mensajes_, (QStringList{confirmacion_, Error(c.error)}));
    }
    Borrar(l, 0, QStringLiteral("4"));
    EXPECT_EQ(mensajes_, QStringList{confirmacion_});
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(CODIGO) FROM (SELECT CODIGO FROM CAJA ORDER BY CODIGO)")), u"1,2,3");
}

// Regression: the till the installer, qvdb till or the demo installs was
// listed "NO INSTALADA": the demo and qvdb never marked it.
TEST_F(Cajas, LaCajaQueMarcaLaInstalacionSeVeInstalada) {
    Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (4, 'NUEVA')"));
    {
        fb::Database tienda;
        tienda.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        basedatos::MarcarCajaInstalada(tienda, 4);
        // A till the store lacks is said; nothing is written.
        EXPECT_THROW(basedatos::MarcarCajaInstalada(tienda, 98), plataforma::Error);
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, INSTALADA FROM CAJA WHERE CODIGO IN (4, 98)")),
              QStringList{QStringLiteral("4|S")});
    auto* l = Abrir<TFrmPsCartillaCajas>(4232);
    ASSERT_NE(l, nullptr);
    IrA(l, 0, QStringLiteral("4"));
    EXPECT_EQ(l->Modelo().index(l->Grilla()->currentIndex().row(), 3).data().toString(), u"INSTALADA");
}

TEST_F(Cajas, ModosDePruebaDireccionYBloqueoPorFacturacionElectronica) {
    Ejecutar(QStringLiteral("UPDATE CAJA SET URL_PRUEBAS_FE_DE = NULL, PRUEBAS_FE = 'N', PRUEBAS_FEE = 'S'"));
    Ejecutar(QStringLiteral("DELETE FROM FEL_PARAMETROS"));
    // The installation's address of the test service.
    const QString url = QStringLiteral("https://pruebas.tienda.test/fe");
    {
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroAdministrador, true));
        r.EscribirCadena(kValorUrlPruebas, url);
    }
    auto* l = Abrir<TFrmPsCartillaCajas>(4232);
    ASSERT_NE(l, nullptr);
    auto* d = ModificarCaja(l, 1);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    // No FEL_PARAMETROS row counts as mode 0: both test settings are free.
    EXPECT_TRUE(u.CmbPruebasFe->isEnabled());
    EXPECT_TRUE(u.GrpPruebasFee->isEnabled());
    EXPECT_EQ(u.EdtUrlPruebasFeDe->text(), url);
    Elegir(u.CmbPruebasFe, QStringLiteral("S"));
    EXPECT_EQ(mensajes_, QStringList{Informacion(kPruebasExcluyentes)});
    EXPECT_EQ(u.CmbPruebasFe->Valor(), u"N");
    EXPECT_EQ(u.CmbPruebasFee->Valor(), u"S");
    Elegir(u.CmbPruebasFee, QStringLiteral("N"));
    Elegir(u.CmbPruebasFe, QStringLiteral("S"));
    mensajes_.clear();
    Elegir(u.CmbPruebasFee, QStringLiteral("S"));
    EXPECT_EQ(mensajes_, QStringList{Informacion(kPruebasExcluyentes)});
    EXPECT_EQ(u.CmbPruebasFee->Valor(), u"N");
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRUEBAS_FE || PRUEBAS_FEE || URL_PRUEBAS_FE_DE FROM CAJA WHERE CODIGO = 1")),
              QStringLiteral("SN") + url);

    // In production (mode 1) the invoice's test fields are locked; the
    // equivalent document's (mode 0) stay free.
    Ejecutar(
        QStringLiteral("INSERT INTO FEL_PARAMETROS (FPA_COD_PROVEEDOR, FPA_ESTADO, FPA_MODO, "
                       "FPA_MODO_EQUIVALENTE) VALUES (1, 1, 1, 0)"));
    d = ModificarCaja(l, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Controles().CmbPruebasFe->isEnabled());
    EXPECT_FALSE(d->Controles().GrpPruebasFe->isEnabled());
    EXPECT_TRUE(d->Controles().CmbPruebasFee->isEnabled());
    EXPECT_TRUE(d->Controles().GrpPruebasFee->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();
}

TEST_F(Cajas, CodigoInstaladoYCodigoExistente) {
    Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION, INSTALADA) VALUES (2, 'INSTALADA', 'S')"));
    Ejecutar(
        QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION, INSTALADA, TAMANO_FUENTE) VALUES (3, 'NUEVA', 'N', 0)"));
    auto* l = Abrir<TFrmPsCartillaCajas>(4232);
    ASSERT_NE(l, nullptr);
    auto* d = ModificarCaja(l, 2);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Controles().EdtCodigo->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();
    // Modifying a till and typing another till's code: that till is modified.
    d = ModificarCaja(l, 3);
    ASSERT_NE(d, nullptr);
    prueba::TeclearYSalir(d->Controles().EdtCodigo, QStringLiteral("2"));
    EXPECT_EQ(d->Controles().EdtDescripcion->text(), u"INSTALADA");
    EXPECT_FALSE(d->Controles().EdtCodigo->isEnabled());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    d->cxBtnCancelarClick();
    Esperar();
    // An uninstalled till may be renumbered; a missing font size becomes 8.
    d = ModificarCaja(l, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Controles().EdtCodigo->isEnabled());
    EXPECT_EQ(d->Controles().EdtTamanoFuente->text(), u"8");
    prueba::TeclearYSalir(d->Controles().EdtCodigo, QStringLiteral("7"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRIPCION || TAMANO_FUENTE FROM CAJA WHERE CODIGO = 7")), u"NUEVA8");
    // A new till typed with an existing code opens that till, without a message.
    d = Crear<TFrmPsDetalleCartillaCajas>(l);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    prueba::TeclearYSalir(d->Controles().EdtCodigo, QStringLiteral("2"));
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(d->Controles().EdtDescripcion->text(), u"INSTALADA");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    d->cxBtnCancelarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CAJA")), u"3");
}

TEST_F(Cajas, RangosDeDescuento) {
    auto* l = Abrir<TFrmPsCartillaCajas>(4232);
    ASSERT_NE(l, nullptr);
    auto* d = ModificarCaja(l, 1);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    u.PgCajas->setCurrentWidget(u.TabDescuentos);
    Esperar();
    TTablaBD& ds = d->Descuentos();
    ASSERT_EQ(ds.State(), datos::dsInsert);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DTF_CAJA")).AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DTF_VR_FINAL")).AsInteger(), 1);
    datos::TModeloDataSet& m = d->ModeloDescuentos();
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), u"Valor Inicial");
    const int fila = m.rowCount() - 1;
    ASSERT_TRUE(m.setData(m.index(fila, 1), QStringLiteral("100000")));
    ASSERT_TRUE(m.setData(m.index(fila, 2), QStringLiteral("5")));
    EXPECT_EQ(m.index(fila, 1).data().toString(), u"100,000");
    // The cells' validators: empty gives 1, negative gives empty.
    const struct {
        const char* texto;
        QString mensaje;
        const char* queda;
    } validaciones[] = {{"", QStringLiteral("En campo solo permite valores numericos"), "1"},
                        {"-3", kDescuentoCajaNegativo, ""}};
    for (const auto& v : validaciones) {
        SCOPED_TRACE(v.texto);
        const QModelIndex celda = m.index(fila, 2);
        u.GrdDescuentos->setCurrentIndex(celda);
        u.GrdDescuentos->edit(celda);
        Esperar();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(QLatin1String(v.texto));
        mensajes_.clear();
        QTest::keyClick(editor, Qt::Key_Return);
        Esperar();
        EXPECT_EQ(mensajes_, QStringList{Error(v.mensaje)});
        EXPECT_EQ(m.index(fila, 2).data().toString(), QLatin1String(v.queda));
    }
    ASSERT_TRUE(m.setData(m.index(fila, 2), QStringLiteral("5")));
    // A second row with the same initial value is refused by the key.
    ds.Append();
    EXPECT_FALSE(m.setData(m.index(m.rowCount() - 1, 2), QStringLiteral("7")));
    EXPECT_EQ(m.UltimoError(), kDescuentoRepetido);
    EXPECT_EQ(ds.State(), datos::dsInsert);
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(DTF_VR_INICIAL || ':' || DTF_VR_FINAL || ':' || DTF_PORCENTAJE) "
                                   "FROM DESCUENTO_TOTAL_FACTURA")),
              u"0.000000:100000.000000:5.00");
}

TEST_F(Cajas, PanelDeDispositivos) {
    Ejecutar(QStringLiteral("UPDATE CAJA SET PARAMETROS_BASCULA = '', PARAMETROS_VISOR = '', VISOR = 'S'"));
    auto* l = Abrir<TFrmPsCartillaCajas>(4232);
    ASSERT_NE(l, nullptr);
    auto* d = ModificarCaja(l, 1);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    auto& p = d->Panel();
    // The scale closed unchanged: its default.
    ASSERT_TRUE(d->DesplegarDispositivo(true));
    EXPECT_TRUE(p.EdtFactor->isEnabled());
    EXPECT_EQ(p.CmbBits->currentText(), u"9600");
    d->PnlDispositivo()->hide();
    Esperar();
    EXPECT_EQ(u.EdtParametrosBascula->text(), u"0;6;3;2;0;3;,;1;");
    EXPECT_FALSE(p.EdtFactor->isEnabled());
    // The display on COM3 at 57600.
    ASSERT_TRUE(d->DesplegarDispositivo(false));
    EXPECT_FALSE(p.EdtSeparador->isEnabled());
    p.CmbPuerto->setCurrentIndex(p.CmbPuerto->findText(QStringLiteral("COM3")));
    p.CmbBits->setCurrentIndex(p.CmbBits->findText(QStringLiteral("57600")));
    d->PnlDispositivo()->hide();
    Esperar();
    EXPECT_EQ(u.EdtParametrosVisor->text(), u"2;10;3;2;0;3;");
    // A field that is not a number: the error, and the panel keeps its values.
    datos::TField& bascula = l->Tabla().FieldByName(QStringLiteral("PARAMETROS_BASCULA"));
    bascula.SetAsString(QStringLiteral("0;x;3;2;0;3;,;1;"));
    mensajes_.clear();
    EXPECT_FALSE(d->DesplegarDispositivo(true));
    EXPECT_EQ(mensajes_, QStringList{Error(QStringLiteral("'x' no es un valor entero válido"))});
    EXPECT_FALSE(d->PnlDispositivo()->isVisible());
    EXPECT_EQ(p.CmbPuerto->currentText(), u"COM3");
    EXPECT_EQ(p.CmbBits->currentText(), u"57600");
    bascula.SetAsString(QStringLiteral("0;6;3;2;0;3;,;1;"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT PARAMETROS_BASCULA || '|' || PARAMETROS_VISOR FROM CAJA WHERE CODIGO = 1")),
              u"0;6;3;2;0;3;,;1;|2;10;3;2;0;3;");

    d = ModificarCaja(l, 1);
    ASSERT_NE(d, nullptr);
    // The display's controls follow "Habilitar visor".
    d->Controles().ChkVisor->setChecked(false);
    EXPECT_FALSE(d->Controles().CmbComandoPole->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();
}

// The contingency counter was checked against the POS counter and prefix:
// its own repeated number went through.
TEST_F(Cajas, CadaContadorSeCompruebaConSuPrefijoYCambiarAbreElDialogo) {
    Ejecutar(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
    Ejecutar(
        QStringLiteral("UPDATE CAJA SET CONSECUTIVOXPARTES = 'N', PREFIJO_FACTURA = 'CP', CONSECUTIVO_FACTURA = "
                       "'10', PREFIJO_FACTURA_FE = 'CC', CONSECUTIVO_FACTURA_FE = '20' WHERE CODIGO = 1"));
    for (const char* numero : {"CP500", "CC700"})
        Ejecutar(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, USUARIO, TURNO, "
                                "TIPO_FACTURA) VALUES (1, '%1', '2025-03-05', 1, 1, 1, 1)")
                     .arg(QLatin1String(numero)));
    auto* l = Abrir<TFrmPsCartillaCajas>(4232);
    ASSERT_NE(l, nullptr);
    auto* d = ModificarCaja(l, 1);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    const QString usado = Informacion(kConsecutivoFacturaExiste);
    const struct {
        QLineEdit* editor;
        const char* tecleado;
        const char* queda;
        bool rechazo;
    } casos[] = {{u.EdtConsecutivoFactura, "500", "10", true},
                 {u.EdtConsecutivoFactura, "700", "700", false},
                 {u.EdtConsecutivoFacturaFe, "700", "20", true},
                 {u.EdtConsecutivoFacturaFe, "500", "500", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        u.PgCajas->setCurrentWidget(c.editor == u.EdtConsecutivoFactura ? u.TabConsecutivos : u.TabContingencia);
        Esperar();
        mensajes_.clear();
        prueba::TeclearYSalir(c.editor, QLatin1String(c.tecleado));
        EXPECT_EQ(c.editor->text(), QLatin1String(c.queda));
        EXPECT_EQ(mensajes_, c.rechazo ? QStringList{usado} : QStringList());
    }
    // With a shift open no counter changes, neither as it is left nor on "Aceptar".
    Ejecutar(
        QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, ESTADO) "
                       "VALUES (1, '2025-03-05', 1, 1, 1, 'A')"));
    u.PgCajas->setCurrentWidget(u.TabConsecutivos);
    Esperar();
    mensajes_.clear();
    prueba::TeclearYSalir(u.EdtConsecutivoFactura, QStringLiteral("900"));
    EXPECT_EQ(mensajes_, QStringList{Informacion(kTurnosAbiertosConsecutivo)});
    EXPECT_EQ(u.EdtConsecutivoFactura->text(), u"10");
    mensajes_.clear();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{Informacion(kTurnosAbiertosConsecutivo)});
    EXPECT_EQ(d->Tag(), kModoModificar);
    d->cxBtnCancelarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO_FACTURA || CONSECUTIVO_FACTURA_FE FROM CAJA WHERE CODIGO = 1")),
              u"1020");

    // "Cambiar" of the contingency group: module 2, the till, class 1, contingency 1.
    Ejecutar(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
    Ejecutar(QStringLiteral("UPDATE CAJA SET CONSECUTIVOXPARTES = 'S' WHERE CODIGO = 1"));
    l->Tabla().Refrescar();
    d = ModificarCaja(l, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Controles().EdtConsecutivoFacturaFe->isEnabled());
    std::array<int, 4> entradas{};
    QTimer::singleShot(0, [&entradas] {
        auto* m = qobject_cast<TFrmPsMantenimientoConsecutivos*>(QApplication::activeModalWidget());
        ASSERT_NE(m, nullptr);
        entradas = {m->Modulo, m->CodigoCaja, m->Clase, m->Contingencia};
        m->BtnCancelarClick();
    });
    mensajes_.clear();
    d->BtnCambiarClick(kNumeracionContingencia);
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Confirmación | ") + kPreguntaCambiarConsecutivos});
    EXPECT_EQ(entradas, (std::array<int, 4>{kModuloCaja, 1, kClasePos, kNumeracionContingencia}));
    d->cxBtnCancelarClick();
    Esperar();
}

// ---- Document types ------------------------------------------------------------------------------------

class Documentos : public CatalogosCaja {
protected:
    void SetUp() override {
        CatalogosCaja::SetUp();
        Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'GENERAL', 1)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('02', 'OTRA', 1)"));
    }
    int Cuentas(const QString& tipo) {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM CUENTA_DOCUMENTO WHERE TIPO = '%1'").arg(tipo)).toInt();
    }
};

TEST_F(Documentos, CrearConsecutivoClasesYCuentas) {
    auto* l = Abrir<TFrmPsCartillaDocumentos>(4235);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Documentos");
    EXPECT_EQ(l->TituloImpresion(), u"Lista de documentos");
    EXPECT_EQ(l->Modelo().headerData(3, Qt::Horizontal).toString(), u"INC.");
    IrA(l, 0, QStringLiteral("RC"));
    EXPECT_EQ(l->Modelo().index(l->Grilla()->currentIndex().row(), 4).data().toString(), u"RECIBO DE CAJA");

    auto* d = Crear<TFrmPsDetalleCartillaDocumentos>(l);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    // The class list never offers EC nor SC.
    const QStringList clases = u.CmbClase->Properties().Items();
    EXPECT_FALSE(clases.contains(QStringLiteral("EC")));
    EXPECT_FALSE(clases.contains(QStringLiteral("SC")));
    EXPECT_TRUE(clases.contains(QStringLiteral("SB")));
    prueba::TeclearYSalir(u.EdtTipo, QStringLiteral("RC2"));
    // The class list drops down only once its editor has the focus.
    prueba::TeclearYSalir(u.EdtConsecutivo, QStringLiteral("1"));
    prueba::TeclearYSalir(u.EdtNombre, QStringLiteral("X"));
    u.EdtTipo->setFocus();
    Esperar();
    QTest::mouseClick(u.CmbClase, Qt::LeftButton);
    Esperar();
    EXPECT_TRUE(u.CmbClase->hasFocus());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mouseClick(u.CmbClase, Qt::LeftButton);
    Esperar();
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    u.CmbClase->hidePopup();
    Esperar();
    prueba::TeclearYSalir(u.EdtConsecutivo, QStringLiteral("25"));
    EXPECT_EQ(u.EdtConsecutivo->text(), u"00000025");
    prueba::TeclearYSalir(u.EdtNombre, QStringLiteral("OTRO RECIBO"));
    u.CmbClase->setFocus();
    Esperar();
    Elegir(u.CmbClase, QStringLiteral("RC"));
    mensajes_.clear();
    u.EdtNombre->setFocus();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{Informacion(kDocumentoClaseUnica)});
    // Refused on "Aceptar" too.
    mensajes_.clear();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{Informacion(kDocumentoClaseUnica)});
    EXPECT_EQ(d->Tag(), kModoCrear);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM LISTA_DOCUMENTOS WHERE TIPO = 'RC2'")), u"0");
    // Another class: stored, with its accounts.
    Elegir(u.CmbClase, QStringLiteral("SB"));
    mensajes_.clear();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO || TIPO_DOCUMENTO FROM LISTA_DOCUMENTOS WHERE TIPO = 'RC2'")),
              u"00000025SB");
    EXPECT_EQ(Cuentas(QStringLiteral("RC2")), 2);
}

TEST_F(Documentos, MovimientosYCuentasAlBorrar) {
    Ejecutar(
        QStringLiteral("INSERT INTO LISTA_DOCUMENTOS (TIPO, NOMBRE, CONSECUTIVO, TIPO_DOCUMENTO) "
                       "VALUES ('SB2', 'SALIDA DOS', '00000001', 'SB')"));
    Ejecutar(QStringLiteral("EXECUTE PROCEDURE CREA_CUENTA_DOCUMENTO('SB2')"));
    Ejecutar(QStringLiteral("EXECUTE PROCEDURE CREA_CUENTA_DOCUMENTO('SB')"));
    // Movements of a product gone since.
    Ejecutar(QStringLiteral("ALTER TABLE TRANSACCIONES_INVENTARIO DROP CONSTRAINT FK_TRANSACCIONES_INVENTARIO"));
    Ejecutar(QStringLiteral("ALTER TABLE SALDOS_INVENTARIO DROP CONSTRAINT FK_SALDOS_INVENTARIO_2"));
    Ejecutar(
        QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CODIGO, SUBCODIGO, "
                       "CLASE, CANTIDAD) VALUES ('EB  00000001', '2025-03-05', 1, 11, 2, 'E', 4)"));
    // A receipt of a type that only begins like RC does not count for RC.
    Ejecutar(
        QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CODIGO, SUBCODIGO, "
                       "CLASE, CANTIDAD) VALUES ('ETX 00000001', '2025-03-05', 1, 11, 2, 'E', 4)"));
    auto* l = Abrir<TFrmPsCartillaDocumentos>(4235);
    ASSERT_NE(l, nullptr);
    Borrar(l, 0, QStringLiteral("EB"));
    EXPECT_EQ(mensajes_, (QStringList{confirmacion_, Error(kDocumentoConMovimiento)}));
    auto* d = Modificar<TFrmPsDetalleCartillaDocumentos>(l, 0, QStringLiteral("EB"));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Controles().EdtTipo->isEnabled());
    EXPECT_FALSE(d->Controles().CmbClase->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();
    d = Modificar<TFrmPsDetalleCartillaDocumentos>(l, 0, QStringLiteral("ET"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Controles().EdtTipo->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();

    Borrar(l, 0, QStringLiteral("SB2"));
    EXPECT_EQ(mensajes_, QStringList{confirmacion_});
    EXPECT_EQ(Cuentas(QStringLiteral("SB2")), 0);
    Borrar(l, 0, QStringLiteral("SB"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM LISTA_DOCUMENTOS WHERE TIPO = 'SB'")), u"0");
    EXPECT_EQ(Cuentas(QStringLiteral("SB")), 2);
}

TEST(TiposDocumento, ReglasSinPantalla) {
    EXPECT_EQ(ConsecutivoDocumento(QStringLiteral("25")), u"00000025");
    EXPECT_EQ(ConsecutivoDocumento(QStringLiteral("123456789")), u"23456789");
    const struct {
        const char *tipo, *clase;
        bool borra;
    } casos[] = {
        {"SB2", "SB", true}, {"SB", "SB", false}, {"EB1", "EB", true}, {"ET1", "ET", false}, {"EB", "EB", false}};
    for (const auto& c : casos)
        EXPECT_EQ(BorraCuentasConTipo(QLatin1String(c.tipo), QLatin1String(c.clase)), c.borra) << c.tipo;
    EXPECT_TRUE(ClaseDeTipoUnico(QStringLiteral("RC")));
    EXPECT_FALSE(ClaseDeTipoUnico(QStringLiteral("SB")));
}

// ---- Directory -----------------------------------------------------------------------------------------

TEST_F(CatalogosCaja, DirectorioTrasladoCodigoCeroYCodigoExistente) {
    Ejecutar(QStringLiteral("DELETE FROM DIRECTORIO"));
    Ejecutar(QStringLiteral("INSERT INTO DIRECTORIO (CODIGO, DESCRIPCION, TELEFONOS) VALUES (5, 'NORTE', '555-1')"));
    Ejecutar(QStringLiteral("UPDATE PARAMETROS_GENERALES SET PARAMETROS_TRASFERENCIA = 3"));
    auto* l = Abrir<TFrmPsCartillaDirectorio>(4236);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Directorio rerurizuvirez ozidur ez arera");
    EXPECT_EQ(l->TituloImpresion(), u"Directorio");
    EXPECT_TRUE(l->Controles().RbArchivo->isChecked());

    auto* d = Crear<TFrmPsDetalleCartillaDirectorio>(l);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    prueba::TeclearYSalir(u.EdtCodigo, QStringLiteral("0"));
    prueba::TeclearYSalir(u.EdtDescripcion, QStringLiteral("SUR"));
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    prueba::TeclearYSalir(u.EdtCodigo, QStringLiteral("5"));
    u.EdtDescripcion->setFocus();
    Esperar();
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(u.EdtDescripcion->text(), u"NORTE");
    EXPECT_EQ(u.EdtTelefonos->text(), u"555-1");
    d->cxBtnCancelarClick();
    Esperar();

    l->Controles().RbCorreo->click();
    Esperar();
    l->Cerrar();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT PARAMETROS_TRASFERENCIA FROM PARAMETROS_GENERALES")), u"1");
}

}  // namespace
